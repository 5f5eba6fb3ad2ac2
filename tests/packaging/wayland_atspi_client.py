# SPDX-License-Identifier: GPL-3.0-or-later
# Chooses menu items of the running game over AT-SPI, for the Wayland test,
# where the headless compositor has no seat to send input from.
# Usage: wayland_atspi_client.py GAME_PID open-about | close-and-exit
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

DIALOG_TITLE = "Sumaro for Win DIALOG"


def wait_for(what, condition, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    sys.exit(f"timed out waiting for {what}")


def find(node, role, name):
    if node.get_role() == role and node.get_name() == name:
        return node
    for i in range(node.get_child_count()):
        found = find(node.get_child_at_index(i), role, name)
        if found is not None:
            return found
    return None


def press(node):
    names = [Atspi.Action.get_action_name(node, i).lower() for i in range(Atspi.Action.get_n_actions(node))]
    Atspi.Action.do_action(node, names.index("press"))


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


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
