// SPDX-License-Identifier: GPL-3.0-or-later
// Which override cursor the application shows, in words for failure messages.
#pragma once

#include "cursor_table.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

enum class TShown { None, Arrow, NG, OK, NoDrop, Other };

inline const char* ShownName(TShown shown)
{
    switch (shown) {
    case TShown::None: return "no override cursor";
    case TShown::Arrow: return "arrow";
    case TShown::NG: return "NG";
    case TShown::OK: return "OK";
    case TShown::NoDrop: return "no-drop";
    case TShown::Other: return "another cursor";
    }
    return "?";
}

inline TShown ShownCursor()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return TShown::None;
    if (cursor->shape() == Qt::ForbiddenCursor)
        return TShown::NoDrop;
    if (cursor->shape() == Qt::ArrowCursor)
        return TShown::Arrow;
    // The drag cursors are bitmaps, told apart by the pixmaps the table holds.
    if (cursor->shape() == Qt::BitmapCursor) {
        const qint64 key = cursor->pixmap().cacheKey();
        if (key == TCursorTable::Cursor(DropNG).pixmap().cacheKey())
            return TShown::NG;
        if (key == TCursorTable::Cursor(DropOK).pixmap().cacheKey())
            return TShown::OK;
    }
    return TShown::Other;
}
