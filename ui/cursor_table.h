// SPDX-License-Identifier: GPL-3.0-or-later
// The screen cursor table: cursors looked up by small integer index, as the drag
// sources carry them; index 0 is the default arrow.
#pragma once

#include <QCursor>

// Indices the program enters in the table.
constexpr int DropNG = 1;   // the dragged card may not go here
constexpr int DropOK = 2;   // the dragged card may go here

// One table for the whole program.
class TCursorTable {
public:
    static void Set(int index, const QCursor& cursor);
    // The arrow for index 0 and for any index never set.
    static QCursor Cursor(int index);
};

// Loads DROPNG and DROPOK from the compiled-in resources into indices 1 and 2.
// Needs the QGuiApplication to exist.
void RegisterDragCursors();
