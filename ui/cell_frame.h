// SPDX-License-Identifier: GPL-3.0-or-later
// A frame drawn just outside a table cell, to point at the cell without
// covering anything the cell shows.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

class QPainter;

// How far a frame reaches outside its cell: the gap between a foundation
// cell and the bevel is 4 pixels, and the frame must fit there.
constexpr int CellFrameWidth = 2;

// Outlines cell (in the painter's coordinates) with a ring CellFrameWidth
// pixels wide just outside it, in colour; dashed leaves every other four
// pixels unpainted, so a ring drawn before shows through.
// The colours are the caller's, never the desktop's, so the ring reads on the
// table's silver under every style.
void OutlineCell(QPainter& painter, const QRect& cell, const QColor& colour, bool dashed = false);

// A see-through layer over the table that outlines up to two cells: the
// keyboard cursor's and the held card's source. It takes no mouse input, so
// the cells under it behave as without it.
class TCellFrames : public QWidget {
    Q_OBJECT
public:
    explicit TCellFrames(QWidget* table);

    // Empty rectangles draw nothing.
    void Show(const QRect& cursor, const QRect& held);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect Cursor, Held;
};
