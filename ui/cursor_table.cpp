// The screen cursor table.
#include "cursor_table.h"

// The drag cursors arrive with mouse play; until then the table holds only the
// default arrow, so there is nothing to enter.
void RegisterDragCursors() {}
