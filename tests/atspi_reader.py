# SPDX-License-Identifier: GPL-3.0-or-later
# What the AT-SPI clients of the tests share: finding the game and its
# objects on the accessibility bus, and choosing them as a screen reader does.
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(pid):
    """The game's application object on the bus, or None while it has none."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(node, role, name=None):
    """The first object under node of that role (and name)."""
    if node.get_role() == role and (name is None or node.get_name() == name):
        return node
    for i in range(node.get_child_count()):
        found = find(node.get_child_at_index(i), role, name)
        if found is not None:
            return found
    return None


def press(item):
    """Chooses an item as a screen reader's user does: through its action."""
    with warnings.catch_warnings():
        # PyGObject flags the name getter as deprecated only because Accessible shadows it.
        warnings.simplefilter("ignore", DeprecationWarning)
        actions = [Atspi.Action.get_action_name(item, i).lower() for i in range(Atspi.Action.get_n_actions(item))]
    if "press" not in actions:
        sys.exit(f"{item.get_name()} offers only {actions}")
    Atspi.Action.do_action(item, actions.index("press"))
