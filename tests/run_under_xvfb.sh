#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program on a private Xvfb server of its own, on the xcb platform.
# Usage: run_under_xvfb.sh [--accessibility] PROGRAM [ARGUMENTS...]; with
# --accessibility also on private session and accessibility buses, with Qt's
# accessibility bridge on as if a screen reader were running.
set -euo pipefail
. "$(dirname "$0")/wait_for.sh"
accessibility=false
if [ "${1-}" = --accessibility ]; then
    accessibility=true
    shift
fi
dir=$(mktemp -d)
chmod 700 "$dir"
pids=()
started=false
cleanup() {
    # What the servers said, when one of them did not start.
    if ! $started; then
        cat "$dir"/*.log >&2 2>/dev/null || true
    fi
    # Newest first: the buses hang on the X server.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$dir"
}
trap cleanup EXIT
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
wait_for "Xvfb did not start" test -s "$dir/display"
export DISPLAY=":$(head -n1 "$dir/display")"
export XDG_RUNTIME_DIR="$dir" QT_QPA_PLATFORM=xcb
if $accessibility; then
    unset AT_SPI_BUS_ADDRESS
    dbus-daemon --session --nofork --address="unix:path=$dir/session-bus" --print-address=3 \
        3>"$dir/session-bus-address" 2>"$dir/session-bus.log" &
    pids+=($!)
    wait_for "the session bus did not start" test -s "$dir/session-bus-address"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/session-bus-address")
    export DBUS_SESSION_BUS_ADDRESS
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/at-spi.log" 2>&1 &
    pids+=($!)
    wait_for "the accessibility bus did not start" sh -c 'xprop -root AT_SPI_BUS | grep -q unix:'
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
else
    # No session bus: keeps Qt from autolaunching one that would outlive the test.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus"
fi
started=true
"$@"
