// SPDX-License-Identifier: GPL-3.0-or-later
// Gives the keyboard back to a window when another window it opened closes.
#pragma once

class QWidget;

// When window is hidden (closed by its owner's user or by a key), owner is
// activated again if it is on screen. A window manager does this for a closed
// window; without one the keyboard would go nowhere, and the owner's menus
// would not answer their Alt keys until a click.
void ReturnKeyboardOnClose(QWidget& window, QWidget& owner);
