# SPDX-License-Identifier: GPL-3.0-or-later
# Chooses menu items of the running game over AT-SPI, for the Wayland test,
# where the headless compositor has no seat to send input from.
# Usage: wayland_atspi_client.py GAME_PID open-about | close-and-exit
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The shared helpers sit in the tests folder, which is kept free of bytecode.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from atspi_reader import application, find, press  # noqa: E402

DIALOG_TITLE = "Sumaro for Win DIALOG"


def wait_for(what, condition, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    sys.exit(f"timed out waiting for {what}")


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def main():
    pid, step = int(sys.argv[1]), sys.argv[2]
    app = wait_for("the game on the accessibility bus", lambda: application(pid))
    if step == "open-about":
        press(wait_for("Help > About", lambda: find(app, Atspi.Role.MENU_ITEM, "About")))
        dialog = wait_for("the dialog", lambda: find(app, Atspi.Role.DIALOG, DIALOG_TITLE))
        wait_for("the dialog to show", lambda: showing(dialog))
    elif step == "close-and-exit":
        dialog = wait_for("the dialog", lambda: find(app, Atspi.Role.DIALOG, DIALOG_TITLE))
        press(wait_for("OK", lambda: find(dialog, Atspi.Role.PUSH_BUTTON, "OK")))
        wait_for("the dialog to close", lambda: not showing(dialog))
        press(wait_for("Game > Exit", lambda: find(app, Atspi.Role.MENU_ITEM, "Exit")))
    else:
        sys.exit(f"unknown step {step!r}")


main()
