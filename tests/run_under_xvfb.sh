#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program on a private Xvfb server of its own, on the xcb platform.
set -euo pipefail
dir=$(mktemp -d)
chmod 700 "$dir"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$dir"; }
trap cleanup EXIT
for _ in $(seq 300); do  # 30 s: only a fault takes longer
    [ -s "$dir/display" ] && break
    sleep 0.1
done
[ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"
export XDG_RUNTIME_DIR="$dir" QT_QPA_PLATFORM=xcb
# No session bus: keeps Qt from autolaunching one that would outlive the test.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus"
"$@"
