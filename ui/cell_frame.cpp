// SPDX-License-Identifier: GPL-3.0-or-later
// The ring around a table cell, and the layer that draws it over the table.
#include "cell_frame.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

void OutlineCell(QPainter& painter, const QRect& cell, const QColor& colour, bool dashed)
{
    // Four bands outside the cell's edges, so nothing inside it is ever painted.
    const QRect outer = cell.adjusted(-CellFrameWidth, -CellFrameWidth, CellFrameWidth, CellFrameWidth);
    const QRect bands[] = {
        {outer.left(), outer.top(), outer.width(), CellFrameWidth},
        {outer.left(), cell.bottom() + 1, outer.width(), CellFrameWidth},
        {outer.left(), cell.top(), CellFrameWidth, cell.height()},
        {cell.right() + 1, cell.top(), CellFrameWidth, cell.height()},
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRect& band : bands) {
        if (!dashed) {
            painter.fillRect(band, colour);
            continue;
        }
        // Dashes of four pixels along the band, with gaps that let a ring beneath show.
        const bool across = band.width() >= band.height();
        const int length = across ? band.width() : band.height();
        for (int at = 0; at < length; at += 4) {
            const int run = std::min(4, length - at);
            const QRect dash = across ? QRect(band.left() + at, band.top(), run, band.height())
                                      : QRect(band.left(), band.top() + at, band.width(), run);
            if ((at / 4) % 2 == 0)
                painter.fillRect(dash, colour);
        }
    }
    painter.restore();
}

TCellFrames::TCellFrames(QWidget* table) : QWidget(table)
{
    setObjectName("CellFrames");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(table->rect());
    hide();
}

void TCellFrames::Show(const QRect& cursor, const QRect& held)
{
    if (cursor == Cursor && held == Held && isVisible() == !(cursor.isEmpty() && held.isEmpty()))
        return;
    Cursor = cursor;
    Held = held;
    if (Cursor.isEmpty() && Held.isEmpty()) {
        hide();
        return;
    }
    // The table grows with Line Hint; the layer covers all of it.
    setGeometry(parentWidget()->rect());
    raise();
    show();
    update();
}

void TCellFrames::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor held(192, 0, 0);
    if (!Held.isEmpty())
        OutlineCell(painter, Held, held);
    if (!Cursor.isEmpty())
        // On the held card's own cell the cursor's black shares the ring with the red.
        OutlineCell(painter, Cursor, Qt::black, Cursor == Held);
}
