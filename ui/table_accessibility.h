// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns about the table's cells: which cell it is and
// what it shows now, served to the platform's accessibility bus by Qt.
#pragma once

#include <QAccessibleWidget>

class QWindow;
class TTableLabel;

// A table cell as assistive technology sees it.
//   Name        - the cell's role ("Foundation 1", "Discard pile 2", "Stock", ...),
//                 fixed, so a reader can say which cell it is whatever it shows.
//   Description - the tool-tip, which the foundations use for the card they need next.
//   Text        - exactly what the cell shows ("1", "Rest:48", a discard row).
//   States      - not showing while hidden, or while it lies wholly outside the
//                 window's client area (the Info box with Line Hint off).
// The shown text goes through the Text interface rather than Value, because
// the counters and rows are text, not one number.
class TTableLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TTableLabelAccessible(TTableLabel* label);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    // In the screen's own pixels, where assistive tools point and click.
    QRect rect() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTextInterface: the label's text, read-only, with no caret or selection.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QString Shown() const;
};

// The cell that the keyboard cursor is on, as assistive technology sees the
// focus: it carries the focused state, and a focus event tells of each move.
// Null when the cursor is hidden. Setting the same cell again tells it again,
// as when the window comes back from a dialog.
void SetFocusedCell(TTableLabel* cell);
TTableLabel* FocusedCell();

// Tells assistive technology what a move from the keyboard did, once: an
// accessible notification of the window that appears with the message as
// its name, which screen readers speak as it shows.
void AnnounceToAssistiveTechnology(QWidget& window, const QString& message);
// The last message told, for tests; empty before any.
QString LastAnnouncement();

// A rectangle in Qt's device-independent screen coordinates, in the screen's
// own pixels: Qt hands accessibility clients the former, which differ from
// the pixels the clients work in on a scaled desktop (a scale factor of 2).
QRect ToScreenPixels(const QRect& logical, const QWindow* window);
// A point in the screen's own pixels, in Qt's device-independent coordinates.
QPoint FromScreenPixels(const QPoint& native, const QWindow* window);

// The role of a table cell by its object name; empty for any other name.
QString TableCellRole(const QString& objectName);

// Makes Qt use TTableLabelAccessible for every table cell. Safe to call more than once.
void InstallTableAccessibility();
