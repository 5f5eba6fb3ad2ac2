// SPDX-License-Identifier: GPL-3.0-or-later
// A cell of the card table: a label that fills its whole rectangle and writes
// its text from the top edge, wrapped at spaces and clipped to the rectangle.
#pragma once

#include <QLabel>

#include <functional>

class TTableLabel : public QLabel {
    Q_OBJECT
public:
    TTableLabel(const QString& name, QWidget* parent);

    // Hides QLabel::setText, which is not virtual, so that every change of a
    // cell's text is also told to assistive technology.
    void setText(const QString& text);

    int Tag = 0;         // pile number 1..4, 5 for the stock cell, else 0
    int DragCursor = 0;  // index into the screen cursor table; 0 = default arrow

    // The mouse-down event: Sender, Button, Shift, X, Y in the label's coordinates.
    std::function<void(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
