// The screen cursor table: the drag cursors of the card table by index.
#pragma once

// Enters the drag cursors in the cursor table; runs once at start-up, before
// the single-instance test.
void RegisterDragCursors();
