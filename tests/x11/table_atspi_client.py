# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the running game's table as a screen reader does, over AT-SPI, while it
# plays from the stock onto discard piles and a foundation with real X input,
# then follows the keyboard cursor and hears keyboard moves told.
# Usage: table_atspi_client.py GAME_PID, with the game's version in SUMWIN_VERSION;
# exits non-zero with the differences found.
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The shared helpers sit in the tests folder, which is kept free of bytecode.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from atspi_reader import application, find, press  # noqa: E402

failures = []
# The title while no card is held, in the default game.
NORMAL_TITLE = f"Sumaro for Win {os.environ['SUMWIN_VERSION']} /Max=13"


def check(what, seen, expected):
    if seen != expected:
        failures.append(f"{what}: {seen!r}, expected {expected!r}")


def wait_for(what, condition, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pump_events()
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    sys.exit(f"timed out waiting for {what}")


def arrives(event, events, timeout=30.0):
    """Whether event is among the events a listener gathers, waiting for it:
    events come over the bus after the change that a reader already sees."""
    deadline = time.monotonic() + timeout
    while event not in events and time.monotonic() < deadline:
        pump_events()
        time.sleep(0.1)
    return event in events


def pump_events():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def controls(node, found):
    """Every named label, button and menu item under node, by its accessible name."""
    role = node.get_role()
    if role in (Atspi.Role.LABEL, Atspi.Role.PUSH_BUTTON, Atspi.Role.MENU_ITEM):
        name = node.get_name()
        if name in found:
            sys.exit(f"two controls are named {name!r}")
        found[name] = node
    for i in range(node.get_child_count()):
        controls(node.get_child_at_index(i), found)
    return found


def shown_text(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def states(node):
    state_set = node.get_state_set()
    return {name for name, state in (("showing", Atspi.StateType.SHOWING),
                                     ("enabled", Atspi.StateType.ENABLED),
                                     ("checked", Atspi.StateType.CHECKED))
            if state_set.contains(state)}


def centre(node):
    box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    return box.x + box.width // 2, box.y + box.height // 2


def drag(source, target):
    """Real X input: press on the source, move onto the target, release there."""
    (x1, y1), (x2, y2) = centre(source), centre(target)
    subprocess.run(["xdotool", "mousemove", str(x1), str(y1), "sleep", "0.2", "mousedown", "1",
                    "sleep", "0.2", "mousemove", str(x2), str(y2), "sleep", "0.2", "mouseup", "1"],
                   check=True)


def read_table(cells, expected, when):
    """expected: name -> (text or None, description or None, showing, enabled or None)."""
    for name, (text, description, showing, enabled) in expected.items():
        node = cells.get(name)
        if node is None:
            failures.append(f"{when}: no control named {name!r}")
            continue
        if text is not None:
            check(f"{when}: text of {name}", shown_text(node), text)
        if description is not None:
            check(f"{when}: description of {name}", node.get_description(), description)
        check(f"{when}: {name} showing", "showing" in states(node), showing)
        if enabled is not None:
            check(f"{when}: {name} enabled", "enabled" in states(node), enabled)


def key(*names):
    """Real X key events, to whichever window has the keyboard."""
    for name in names:
        subprocess.run(["xdotool", "key", name], check=True)


def play_by_keys(pid, frame, cells):
    """Follows the keyboard cursor over the nine places, then hears a move and
    an illegal put-down told, as a screen reader hears them."""
    # A window manager gives a new window the keyboard; there is none here.
    window = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "^Sumaro for Win .*/Max="],
                            check=True, capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)

    focused = []
    focus_listener = Atspi.EventListener.new(
        lambda event: focused.append(event.source.get_name()) if event.detail1 else None)
    focus_listener.register("object:state-changed:focused")
    told = []
    told_listener = Atspi.EventListener.new(
        lambda event: told.append(event.source.get_name())
        if event.detail1 and event.source.get_role() == Atspi.Role.NOTIFICATION else None)
    told_listener.register("object:state-changed:showing")

    def heard(what, condition):
        return wait_for(what, lambda: next((m for m in told if condition(m)), None))

    # Tab shows the cursor on the stock, then goes round in reading order.
    order = ["Stock"] + [name for i in range(1, 5) for name in (f"Foundation {i}", f"Discard pile {i}")]
    for name in order:
        focused.clear()
        told.clear()
        key("Tab")
        wait_for(f"the focus on {name}", lambda: name in focused)
        node = cells[name]
        check(f"{name} focused", node.get_state_set().contains(Atspi.StateType.FOCUSED), True)
        text = shown_text(node)
        expected = {"Stock": f"{text}, {shown_text(cells['Rest'])}"}.get(
            name, f"{text}, {node.get_description()}" if name.startswith("Foundation")
            else text.strip() or "empty")
        check(f"what the cursor tells of {name}", heard(f"what {name} shows", lambda m: True), expected)

    # The stock's card onto discard pile 1: picked up, put down, both told.
    rest = int(shown_text(cells["Rest"]).split(":")[1])
    card = shown_text(cells["Stock"])
    told.clear()
    key("Tab", "space")
    heard("the pick-up", lambda m: m == f"Picked up {card} from Stock")
    check("title while a card is held", frame.get_name(), f"Now dragging {card}")
    key("Tab", "Tab", "space")
    heard("the move", lambda m: m == f"{card} onto Discard pile 1")
    wait_for("the move on the table", lambda: shown_text(cells["Rest"]) == f"Rest:{rest - 1}")
    check("discard pile 1's top card", shown_text(cells["Discard pile 1"]).split()[0], card)

    # The next card onto a foundation that does not need it: nothing moves, and it is said.
    card = shown_text(cells["Stock"])
    wrong = next(f for f in range(1, 5) if cells[f"Foundation {f}"].get_description() != f"Next:{card}")
    told.clear()
    key("shift+Tab", "shift+Tab", "space")
    heard("the second pick-up", lambda m: m.startswith(f"Picked up {card}"))
    key(*["shift+Tab"] * (2 * (5 - wrong)), "space")
    heard("the illegal put-down", lambda m: m.startswith(f"{card} cannot go onto Foundation {wrong}"))
    wait_for("the normal title", lambda: frame.get_name() == NORMAL_TITLE)
    check("stock count after the illegal put-down", shown_text(cells["Rest"]), f"Rest:{rest - 1}")
    check("stock card after the illegal put-down", shown_text(cells["Stock"]), card)

    focus_listener.deregister("object:state-changed:focused")
    told_listener.deregister("object:state-changed:showing")


def open_dialogs(app, cells):
    """About and Max through their accessible actions: each action returns at
    once and the dialog opens just after; the max-number bar tells the number."""
    def chosen(item):
        start = time.monotonic()
        press(cells[item])
        check(f"{item} answered within 5 s", time.monotonic() - start < 5, True)
        return wait_for(f"the dialog of {item}", lambda: find(app, Atspi.Role.DIALOG, "Sumaro for Win DIALOG"))

    dialog = chosen("About")
    press(wait_for("the OK button", lambda: find(dialog, Atspi.Role.PUSH_BUTTON, "OK")))
    wait_for("About to close", lambda: "showing" not in states(dialog))

    dialog = chosen("Max")
    bar = wait_for("the max-number bar", lambda: find(dialog, Atspi.Role.SCROLL_BAR))
    check("the bar's name", bar.get_name(), "Max number")
    check("the bar's value", (Atspi.Value.get_current_value(bar), Atspi.Value.get_minimum_value(bar),
                              Atspi.Value.get_maximum_value(bar)), (13.0, 5.0, 25.0))
    press(wait_for("the Cancel button", lambda: find(dialog, Atspi.Role.PUSH_BUTTON, "Cancel")))
    wait_for("Max to close", lambda: "showing" not in states(dialog))


def main():
    pid = int(sys.argv[1])
    app = wait_for("the game on the accessibility bus", lambda: application(pid))
    frame = wait_for("the main window", lambda: app.get_child_at_index(0) if app.get_child_count() else None)
    check("window name", frame.get_name(), NORMAL_TITLE)
    cells = controls(frame, {})

    # Text changes as a caching reader would learn of them.
    changes = []
    listener = Atspi.EventListener.new(
        lambda event: changes.append((event.source.get_name(), event.type,
                                      event.any_data if isinstance(event.any_data, str) else None)))
    listener.register("object:text-changed")
    listener.register("object:property-change:accessible-description")
    showing = []
    shown_listener = Atspi.EventListener.new(
        lambda event: showing.append((event.source.get_name(), event.type, event.detail1)))
    shown_listener.register("object:state-changed:showing")

    stock = cells["Stock"]
    queue = shown_text(cells["Line Hint box"]).split(" ")
    check("cards in the Line Hint box", len(queue), 48)
    start = {f"Foundation {i}": (str(i), f"Next:{2 * i}", True, None) for i in range(1, 5)}
    start.update({f"Discard pile {d}": ("", "", True, None) for d in range(1, 5)})
    start.update({f"HintBox line {i}": (None, None, False, None) for i in range(1, 5)})
    start.update({
        "Stock": (queue[0], "", True, None),
        "Rest": ("Rest:48", "", True, None),
        "Point": ("Point:0", "", True, None),
        "Line Hint box": (None, None, False, None),  # below the client area with Line Hint off
        "Back": (None, None, True, False),
    })
    read_table(cells, start, "at the start")
    for item, checked in (("Sumaro", True), ("Chojin", False), ("Regular Sort", False),
                          ("Line Hint", False), ("HintBox", False)):
        check(f"menu item {item} checked", "checked" in states(cells[item]), checked)

    # A real drag: the stock's card onto discard pile 2.
    drag(stock, cells["Discard pile 2"])
    wait_for("the move", lambda: shown_text(cells["Rest"]) == "Rest:47")
    wait_for("the text-changed events", lambda: ("Rest", "object:text-changed:insert", "Rest:47") in changes)
    after = dict(start)
    after.update({
        "Discard pile 2": (queue[0] + "  ", "", True, None),
        "Stock": (queue[1], "", True, None),
        "Rest": ("Rest:47", "", True, None),
        "Line Hint box": (" ".join(queue[1:]), None, False, None),
        "Back": (None, None, True, True),
    })
    read_table(cells, after, "after the drag")
    check("inserted into discard pile 2",
          arrives(("Discard pile 2", "object:text-changed:insert", queue[0] + "  "), changes), True)

    # Cards onto discard pile 1 until the stock's card is one a foundation needs
    # next, which the Line Hint box says in advance; then that card onto it.
    rest = 47
    while int(queue[48 - rest]) not in (2, 4, 6, 8):
        drag(stock, cells["Discard pile 1"])
        rest -= 1
        wait_for("a move to discard pile 1", lambda: shown_text(cells["Rest"]) == f"Rest:{rest}")
    card = int(queue[48 - rest])
    f = card // 2
    changes.clear()
    drag(stock, cells[f"Foundation {f}"])
    wait_for("the move to the foundation", lambda: shown_text(cells["Point"]) == "Point:1")
    pump_events()
    read_table(cells, {f"Foundation {f}": (str(card), f"Next:{3 * f}", True, None),
                       "Rest": (f"Rest:{rest - 1}", "", True, None),
                       "Back": (None, None, True, True)}, "after the move to a foundation")
    check(f"Foundation {f} card inserted",
          arrives((f"Foundation {f}", "object:text-changed:insert", str(card)), changes), True)
    check(f"Foundation {f} description changed",
          arrives((f"Foundation {f}", "object:property-change:accessible-description", None), changes), True)

    # Both aids turned on from the menu uncover the Info box and the HintBox lines.
    press(cells["Line Hint"])
    press(cells["HintBox"])
    wait_for("the HintBox lines", lambda: "showing" in states(cells["HintBox line 1"]))
    wait_for("the Line Hint box", lambda: "showing" in states(cells["Line Hint box"]))
    aids = {f"HintBox line {i}": ("".join(f"{i * j % 13 or 13} " for j in range(3 if i == f else 2, 14)),
                                  "", True, None)
            for i in range(1, 5)}
    aids["Line Hint box"] = (" ".join(queue[49 - rest:]), "", True, None)
    read_table(cells, aids, "with both aids on")
    for item in ("Line Hint", "HintBox"):
        check(f"menu item {item} checked", "checked" in states(cells[item]), True)
    check("Line Hint box shown", arrives(("Line Hint box", "object:state-changed:showing", 1), showing), True)

    play_by_keys(pid, frame, cells)
    open_dialogs(app, cells)

    # Leave the way a player does, so the game's own shutdown runs.
    press(cells["Exit"])

    listener.deregister("object:text-changed")
    listener.deregister("object:property-change:accessible-description")
    shown_listener.deregister("object:state-changed:showing")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
