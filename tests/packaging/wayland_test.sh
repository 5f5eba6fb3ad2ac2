#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed game on a Wayland compositor with no X server at all: weston,
# headless, in a runtime directory of its own. The game must come up natively
# on Qt's Wayland platform, show its table, and open the dialog. What the game
# asks of the compositor is read from the Wayland protocol log of the client;
# what shows, from weston's screenshots. The headless compositor has no seat,
# so the menus are driven over AT-SPI, as a screen reader drives them.
# Usage: wayland_test.sh BUILD_DIR; exit 77 (skipped) without weston.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../wait_for.sh"
for program in weston weston-screenshooter dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/bin/python3 convert compare; do
    command -v "$program" >/dev/null || { echo "skipped: $program is not installed" >&2; exit 77; }
done
plugin=$(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland-generic.so' -print -quit)
[ -n "$plugin" ] || { echo "skipped: Qt's Wayland platform plugin (qt6-wayland) is not installed" >&2; exit 77; }

dir=$(mktemp -d /tmp/sumwin-wayland-XXXXXX)
chmod 700 "$dir"
pids=()
cleanup() {
    local status=$?
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    if [ "$status" -ne 0 ]; then
        for log in "$dir"/*.log; do
            [ -f "$log" ] && { echo "--- ${log##*/}" >&2; tail -n 40 "$log" >&2; }
        done
    fi
    rm -rf "$dir"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

cmake --install "$build" --prefix "$dir/root/usr" >/dev/null

# Nothing of the test's own session reaches the programs: no X display, no
# bus; only the sanitizers' settings.
session=(env -i PATH=/usr/bin:/bin HOME="$dir" LANG=C.UTF-8 XDG_RUNTIME_DIR="$dir")
for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!variable-}" ] && session+=("$variable=${!variable}")
done
# The screenshooter works only with --debug; pixman, so that there is a picture.
"${session[@]}" weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 \
    --socket=wayland-sumwin --idle-time=0 --debug >"$dir/weston.log" 2>&1 &
pids+=($!)
wait_for "weston did not start" test -S "$dir/wayland-sumwin"

"${session[@]}" dbus-daemon --session --nofork --address="unix:path=$dir/bus" --print-address=3 \
    3>"$dir/bus-address" 2>"$dir/bus.log" &
pids+=($!)
wait_for "the session bus did not start" test -s "$dir/bus-address"
session+=(WAYLAND_DISPLAY=wayland-sumwin DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus")
"${session[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/at-spi.log" 2>&1 &
pids+=($!)

# WAYLAND_DEBUG logs every request the client sends, with its arguments. The
# game paints without GL, so Qt is given no GL buffer integration: it would
# load Mesa's software GL driver, which leaves at exit an allocation that the
# leak checker cannot tell apart from the game's own.
"${session[@]}" QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 WAYLAND_DEBUG=client \
    QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none "$dir/root/usr/games/sumwin" >"$dir/game.log" 2>&1 &
game=$!
pids+=("$game")

title="Sumaro for Win $SUMWIN_VERSION /Max=13"
requested() { grep -F -- "$1" "$dir/game.log"; }
wait_for "the main window never asked for its title" requested "set_title(\"$title\")"
kill -0 "$game" || fail "the game ended: $(grep -v '^\[' "$dir/game.log" | head)"

# A fixed size is a minimum size equal to the maximum size.
sizes=$(grep -Eo 'xdg_toplevel@[0-9]+\.set_(min|max)_size\([0-9]+, [0-9]+\)' "$dir/game.log" | sed 's/.*(//' | sort -u)
[ "$(wc -l <<<"$sizes")" -eq 1 ] || fail "the main window's size is not fixed: $sizes"
# The window is as wide as the table: no title bar of Qt's own (with its
# buttons and borders) around it. Its own caption lies inside.
widths() { grep -Eo 'set_window_geometry\(0, 0, [0-9]+, [0-9]+\)' "$dir/game.log" | sed 's/.*(0, 0, //; s/,.*//' | sort -u; }
wait_for "the main window never gave its geometry" requested 'set_window_geometry('
[ "$(widths)" = 398 ] || fail "the main window's geometry is not the table's width: $(widths)"

# Yellow pixels on the screen: the four discard rows and the stock's cell.
shot() {  # name
    (cd "$dir" && rm -f wayland-screenshot-*.png && "${session[@]}" weston-screenshooter >/dev/null 2>&1)
    local file
    file=$(ls "$dir"/wayland-screenshot-*.png)
    mv "$file" "$dir/$1.png"
    [ -n "${SUMWIN_CAPTURE_DIR-}" ] && cp "$dir/$1.png" "$SUMWIN_CAPTURE_DIR/wayland-$1.png"
    convert "$dir/$1.png" -alpha off -fill black +opaque '#ffff00' -fill white -opaque '#ffff00' \
        -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}
yellow() {
    local seen
    seen=$(shot "$1")
    [ "$seen" -ge $((4 * 337 * 20)) ] && [ "$seen" -le $((4 * 337 * 20 + 24 * 20)) ]
}
wait_for "the table never showed" yellow table

# Help > About: the dialog asks for its title, as a window of the main
# window's, and shows.
client() { "${session[@]}" /usr/bin/python3 "$here/wayland_atspi_client.py" "$game" "$1" >>"$dir/atspi.log" 2>&1; }
client open-about || fail "AT-SPI, Help > About: $(tail -n 3 "$dir/atspi.log")"
wait_for "the dialog never asked for its title" requested 'set_title("Sumaro for Win DIALOG")'
requested 'set_parent(xdg_toplevel@' >/dev/null || fail "the dialog is not the main window's"
# The compositor places it where it likes: somewhere the screen changes by
# at least the dialog's client area.
changed() {
    shot dialog >/dev/null
    [ "$(compare -metric AE "$dir/table.png" "$dir/dialog.png" null: 2>&1)" -ge $((271 * 120)) ]
}
wait_for "the dialog never showed" changed
[ "$(widths | tr '\n' ' ')" = "271 398 " ] || fail "the dialog's geometry is not its client area's width: $(widths)"

# OK closes it, and Game > Exit ends the game with status 0.
client close-and-exit || fail "AT-SPI, OK and Game > Exit: $(tail -n 3 "$dir/atspi.log")"
for _ in $(seq 300); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
status=0
wait "$game" || status=$?
[ "$status" -eq 0 ] || fail "the game ended with status $status"
# The title bars' buttons and moving a window by its title bar need a pointer,
# which the headless compositor has not.
echo "not checked: the title bars' buttons, with no seat on the headless compositor"
exit $failed
