// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's fixed client area, which the window keeps and the tests of
// the real window measure against. Header-only, so that the tests that start
// the game as a process need not link the window.
#pragma once

constexpr int ClientWidth = 398;
// The table, or with Line Hint the Info box below it too.
constexpr int TableHeight = 170;
constexpr int LineHintHeight = 280;
