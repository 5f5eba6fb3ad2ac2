// SPDX-License-Identifier: GPL-3.0-or-later
// The table cells' accessible interface and the factory that gives it to Qt.
#include "table_accessibility.h"

#include "cell_frame.h"
#include "table_label.h"

#include <QFrame>
#include <QHash>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cmath>

#include <algorithm>

namespace {

// Keyed by object name so the layout code stays free of accessibility details.
const QHash<QString, QString>& CellRoles()
{
    static const QHash<QString, QString> roles = [] {
        QHash<QString, QString> table;
        for (int i = 1; i <= 4; ++i) {
            const QString n = QString::number(i);
            table.insert("card" + n, "Foundation " + n);
            table.insert("sute" + n, "Discard pile " + n);
            table.insert("Hint" + n, "HintBox line " + n);
        }
        table.insert("card5", "Stock");
        table.insert("l_rest", "Rest");
        table.insert("l_point", "Point");
        table.insert("Info", "Line Hint box");
        return table;
    }();
    return roles;
}

QPointer<TTableLabel>& Focused()
{
    static QPointer<TTableLabel> focused;
    return focused;
}

// What the window says of a move: no widget, so nothing on screen changes.
class TAnnouncement : public QObject {
public:
    explicit TAnnouncement(QWidget& window) : QObject(&window) {}
    QString Message;
};

class TAnnouncementAccessible : public QAccessibleObject {
public:
    explicit TAnnouncementAccessible(TAnnouncement* announcement) : QAccessibleObject(announcement) {}

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<const TAnnouncement*>(object())->Message : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }
};

QString& Announced()
{
    static QString last;
    return last;
}

// The main window and the Back button as Qt would describe them, in the
// screen's own pixels as the cells are.
class TScaledWindowAccessible : public QAccessibleWidget {
public:
    explicit TScaledWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
    QRect rect() const override { return ToScreenPixels(QAccessibleWidget::rect(), widget()->windowHandle()); }
    // The point comes in the screen's pixels too; Qt's own children (the menu
    // bar, the table's container) answer in Qt's, so the child is found by
    // the widgets' own geometry.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint logical = FromScreenPixels(QPoint(x, y), widget()->windowHandle());
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface* child = this->child(i);
            const auto* childWidget = child != nullptr ? qobject_cast<const QWidget*>(child->object()) : nullptr;
            if (childWidget != nullptr && childWidget->isVisible() &&
                QRect(childWidget->mapToGlobal(QPoint(0, 0)), childWidget->size()).contains(logical))
                return child;
        }
        return nullptr;
    }
};

class TBackButtonAccessible : public QAccessibleWidget {
public:
    explicit TBackButtonAccessible(QPushButton* button) : QAccessibleWidget(button, QAccessible::Button) {}
    QRect rect() const override
    {
        return ToScreenPixels(QAccessibleWidget::rect(), widget()->window()->windowHandle());
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const QPushButton*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && widget()->isEnabled())
            static_cast<QPushButton*>(widget())->click();
    }
};

// The bevel, in the screen's pixels as the cells beside it are.
class TScaledDecorationAccessible : public QAccessibleWidget {
public:
    explicit TScaledDecorationAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Border) {}
    QRect rect() const override
    {
        return ToScreenPixels(QAccessibleWidget::rect(), widget()->window()->windowHandle());
    }
};

// The keyboard cursor's frame is drawing, not a control: nothing to find or read.
class TCellFramesAccessible : public QAccessibleWidget {
public:
    explicit TCellFramesAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}
    QRect rect() const override { return QRect(); }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

bool OnTheTable(const QObject* object)
{
    return object->parent() != nullptr && object->parent()->objectName() == QLatin1String("Table");
}

QAccessibleInterface* TableCellFactory(const QString& className, QObject* object)
{
    if (auto* frames = qobject_cast<TCellFrames*>(object))
        return new TCellFramesAccessible(frames);
    if (auto* label = qobject_cast<TTableLabel*>(object))
        return new TTableLabelAccessible(label);
    if (className == QLatin1String("TForm1") && object->isWidgetType())
        return new TScaledWindowAccessible(static_cast<QWidget*>(object));
    // Asked for as soon as it is made, before it has its name: the table's one button.
    if (auto* button = qobject_cast<QPushButton*>(object);
        button != nullptr && button->parentWidget() != nullptr && button->parentWidget()->objectName() == "Table")
        return new TBackButtonAccessible(button);
    if (auto* frame = qobject_cast<QFrame*>(object); frame != nullptr && OnTheTable(frame))
        return new TScaledDecorationAccessible(frame);
    if (auto* announcement = dynamic_cast<TAnnouncement*>(object))
        return new TAnnouncementAccessible(announcement);
    return nullptr;
}

}  // namespace

QString TableCellRole(const QString& objectName)
{
    return CellRoles().value(objectName);
}

void InstallTableAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(TableCellFactory);
        return true;
    }();
    (void)installed;
}

void SetFocusedCell(TTableLabel* cell)
{
    QPointer<TTableLabel>& focused = Focused();
    const QPointer<TTableLabel> before = focused;
    focused = cell;
    if (!QAccessible::isActive())
        return;
    if (before && before != cell) {
        QAccessible::State changed;
        changed.focused = true;
        QAccessibleStateChangeEvent lost(before.data(), changed);
        QAccessible::updateAccessibility(&lost);
    }
    if (cell != nullptr) {
        QAccessibleEvent gained(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&gained);
    }
}

TTableLabel* FocusedCell() { return Focused().data(); }

void AnnounceToAssistiveTechnology(QWidget& window, const QString& message)
{
    Announced() = message;
    TAnnouncement* announcement = nullptr;
    for (QObject* child : window.children())
        if ((announcement = dynamic_cast<TAnnouncement*>(child)) != nullptr)
            break;
    if (announcement == nullptr)
        announcement = new TAnnouncement(window);
    announcement->Message = message;
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

QString LastAnnouncement() { return Announced(); }

TTableLabelAccessible::TTableLabelAccessible(TTableLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText)
{
}

QString TTableLabelAccessible::Shown() const
{
    return static_cast<const TTableLabel*>(widget())->text();
}

QString TTableLabelAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString role = TableCellRole(widget()->objectName());
        return role.isEmpty() ? Shown() : role;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State TTableLabelAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The Info box stays a visible child below the client area while Line Hint
    // is off; nobody can see it then, so it must not read as on screen.
    if (!state.invisible && widget()->visibleRegion().isEmpty())
        state.offscreen = true;
    if (widget() == Focused().data()) {
        state.focusable = true;
        state.focused = true;
    }
    return state;
}

QRect ToScreenPixels(const QRect& logical, const QWindow* window)
{
    // A hidden cell has no place at all.
    if (window == nullptr || window->screen() == nullptr || !logical.isValid())
        return logical;
    // Qt scales about the screen's corner, which keeps its place in both systems.
    const qreal factor = window->devicePixelRatio();
    const QPoint origin = window->screen()->geometry().topLeft();
    const auto scaled = [&](int value, int from) { return from + static_cast<int>(std::lround((value - from) * factor)); };
    const QPoint topLeft(scaled(logical.left(), origin.x()), scaled(logical.top(), origin.y()));
    const QPoint end(scaled(logical.left() + logical.width(), origin.x()),
                     scaled(logical.top() + logical.height(), origin.y()));
    return {topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())};
}

QPoint FromScreenPixels(const QPoint& native, const QWindow* window)
{
    if (window == nullptr || window->screen() == nullptr)
        return native;
    const qreal factor = window->devicePixelRatio();
    const QPoint origin = window->screen()->geometry().topLeft();
    const auto unscaled = [&](int value, int from) { return from + static_cast<int>(std::floor((value - from) / factor)); };
    return {unscaled(native.x(), origin.x()), unscaled(native.y(), origin.y())};
}

QRect TTableLabelAccessible::rect() const
{
    return ToScreenPixels(QAccessibleWidget::rect(), widget()->window()->windowHandle());
}

void* TTableLabelAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void TTableLabelAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int TTableLabelAccessible::selectionCount() const { return 0; }
void TTableLabelAccessible::addSelection(int, int) {}
void TTableLabelAccessible::removeSelection(int) {}
void TTableLabelAccessible::setSelection(int, int, int) {}
int TTableLabelAccessible::cursorPosition() const { return 0; }
void TTableLabelAccessible::setCursorPosition(int) {}

QString TTableLabelAccessible::text(int startOffset, int endOffset) const
{
    const QString shown = Shown();
    // Clients pass -1 for "to the end"; anything out of range is clamped rather than trusted.
    if (endOffset < 0 || endOffset > shown.size())
        endOffset = static_cast<int>(shown.size());
    startOffset = std::clamp(startOffset, 0, endOffset);
    return shown.mid(startOffset, endOffset - startOffset);
}

int TTableLabelAccessible::characterCount() const
{
    return static_cast<int>(Shown().size());
}

// Character geometry is not offered: the cells wrap and clip their text themselves.
QRect TTableLabelAccessible::characterRect(int) const { return QRect(); }
int TTableLabelAccessible::offsetAtPoint(const QPoint&) const { return -1; }
void TTableLabelAccessible::scrollToSubstring(int, int) {}

QString TTableLabelAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
