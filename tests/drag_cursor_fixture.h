// SPDX-License-Identifier: GPL-3.0-or-later
// The drag cursors registered once, right after the one QApplication, for the
// widget tests that link sumwin_ui.
#pragma once

#include "cursor_table.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>

class TDragCursorEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegisterDragCursors(); }
};

// Added after QtEnvironment, so GoogleTest sets it up once the application exists.
inline ::testing::Environment* const DragCursorEnvironment =
    ::testing::AddGlobalTestEnvironment(new TDragCursorEnvironment);
