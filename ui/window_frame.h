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

// What goes into _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
struct TMotifHints {
    long Flags = 0;
    long Functions = 0;
    long Decorations = 0;
    long InputMode = 0;
    long Status = 0;
};
TMotifHints MotifHintsFor(TFrame frame);

// Asks for the frame every time the window is shown, on X11 in the form that
// window managers read for both decorations and allowed actions: Qt gives
// decorations only for some combinations of window flags.
void AskForFrame(QWidget& window, TFrame frame);

// While the modal dialog is shown, neither it nor the window it belongs to
// stays minimised: the game waits on the dialog, which would otherwise be out
// of sight. Some window managers minimise a dialog on request whatever its
// hints say, and its owner with it.
void KeepDialogInSight(QWidget& dialog);
