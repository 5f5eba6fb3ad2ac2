#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program on a private Xvfb server of its own, on the xcb platform.
# Usage: run_under_xvfb.sh [--accessibility] PROGRAM [ARGUMENTS...]; with
# --accessibility also on private session and accessibility buses, with Qt's
# accessibility bridge on as if a screen reader were running.
set -euo pipefail
accessibility=false
if [ "${1-}" = --accessibility ]; then
    accessibility=true
    shift
fi
dir=$(mktemp -d)
chmod 700 "$dir"
pids=()
cleanup() {
    # Newest first: the buses hang on the X server.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$dir"
}
trap cleanup EXIT
wait_for() {  # what, command...
    local what=$1; shift
    for _ in $(seq 300); do  # 30 s: only a fault takes longer
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "$what did not start" >&2
    cat "$dir"/*.log >&2 2>/dev/null || true
    exit 1
}
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
wait_for Xvfb test -s "$dir/display"
export DISPLAY=":$(head -n1 "$dir/display")"
export XDG_RUNTIME_DIR="$dir" QT_QPA_PLATFORM=xcb
if $accessibility; then
    unset AT_SPI_BUS_ADDRESS
    dbus-daemon --session --nofork --address="unix:path=$dir/session-bus" --print-address=3 \
        3>"$dir/session-bus-address" 2>"$dir/session-bus.log" &
    pids+=($!)
    wait_for "the session bus" test -s "$dir/session-bus-address"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/session-bus-address")
    export DBUS_SESSION_BUS_ADDRESS
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/at-spi.log" 2>&1 &
    pids+=($!)
    wait_for "the accessibility bus" sh -c 'xprop -root AT_SPI_BUS | grep -q unix:'
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
else
    # No session bus: keeps Qt from autolaunching one that would outlive the test.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus"
fi
"$@"
