// SPDX-License-Identifier: GPL-3.0-or-later
// The frames the program's two kinds of top-level window ask the window
// manager for, and a dialog that cannot be minimised away from its owner.
#pragma once

class QWidget;

enum class TFrame {
    // A title with the system menu and a minimise box; no maximise box, no resizing.
    Main,
    // A title only: no system menu, no minimise, maximise or close box.
    Dialog,
};

// Asks for the frame every time the window is shown, on X11 in the form that
// window managers read for both decorations and allowed actions: Qt gives
// decorations only for some combinations of window flags. On Wayland the
// window draws its own title bar instead of Qt's. Called from the window's
// constructor, before the window is first shown.
void AskForFrame(QWidget& window, TFrame frame);

// While the modal dialog is shown, neither it nor the window it belongs to
// stays minimised: the game waits on the dialog, which would otherwise be out
// of sight. Some window managers minimise a dialog on request whatever its
// hints say, and its owner with it.
void KeepDialogInSight(QWidget& dialog);
