#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the game on a private Xvfb, D-Bus session bus and accessibility bus, and
# reads its table with an outside AT-SPI client. Usage: table_atspi_test.sh GAME
set -euo pipefail
game_program=$1
here=$(cd "$(dirname "$0")" && pwd)

dir=$(mktemp -d)
chmod 700 "$dir"
pids=()
cleanup() {
    local status=$? pid
    # Newest first: the game, then the buses, then the X server they hang on.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ "$status" -ne 0 ]; then
        for log in "$dir"/*.log; do
            [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; cat "$log" >&2; }
        done
    fi
    rm -rf "$dir"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

wait_for() {  # what, command...
    local what=$1; shift
    for _ in $(seq 300); do  # 30 s: only a fault takes longer
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "timed out waiting for $what" >&2
    return 1
}

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
wait_for "Xvfb" test -s "$dir/display"
export DISPLAY=":$(head -n1 "$dir/display")"
export XDG_RUNTIME_DIR="$dir"
# Only the private buses below may be used, whatever the caller's session offers.
unset AT_SPI_BUS_ADDRESS

dbus-daemon --session --nofork --address="unix:path=$dir/session-bus" --print-address=3 \
    3>"$dir/session-bus-address" 2>"$dir/session-bus.log" &
pids+=($!)
wait_for "the session bus" test -s "$dir/session-bus-address"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/session-bus-address")
export DBUS_SESSION_BUS_ADDRESS

# The launcher starts the accessibility bus under XDG_RUNTIME_DIR and publishes
# it on the root window, where both Qt and the client look for it.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/at-spi.log" 2>&1 &
pids+=($!)
wait_for "the accessibility bus" sh -c 'xprop -root AT_SPI_BUS | grep -q unix:'

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$game_program" >"$dir/game.log" 2>&1 &
game=$!
pids+=("$game")

/usr/bin/python3 "$here/table_atspi_client.py" "$game"

# The client ended the game through its Exit command; it must end cleanly.
wait_for "the game to end" sh -c "! kill -0 $game"
status=0
wait "$game" || status=$?
unset 'pids[-1]'
[ "$status" -eq 0 ] || { echo "the game ended with status $status" >&2; exit 1; }
