// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a top-level window is what the screen shows at a point, or another
// window, of this program or any other, is stacked above it there.
#pragma once

#include <QPoint>

class QWidget;

// Asks the X server on xcb. Where the window system cannot be asked (the
// offscreen platform, Wayland), no other window is known to cover it: true.
// False once the window is gone from the server.
bool ShowsOnTop(const QWidget* window, const QPoint& globalPos);
