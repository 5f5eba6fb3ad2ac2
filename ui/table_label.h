// SPDX-License-Identifier: GPL-3.0-or-later
// A cell of the card table: a label that fills its whole rectangle and writes
// its text from the top edge, wrapped at spaces and clipped to the rectangle.
#pragma once

#include <QWidget>

#include <functional>

// Not a QLabel: its setText is not virtual, so a change made through a QLabel
// could pass by the notice that assistive technology needs.
class TTableLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    TTableLabel(const QString& name, QWidget* parent);

    QString text() const { return Text; }
    // Every change of a cell's text is also told to assistive technology.
    void setText(const QString& text);
    // Only the horizontal part applies: the text always starts at the top.
    Qt::Alignment alignment() const { return Align; }
    void setAlignment(Qt::Alignment alignment);

    int Tag = 0;         // pile number 1..4, 5 for the stock cell, else 0
    int DragCursor = 0;  // index into the screen cursor table; 0 = default arrow

    // The mouse-down event: Sender, Button, Shift, X, Y in the label's coordinates.
    std::function<void(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString Text;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
};
