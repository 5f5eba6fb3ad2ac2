#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the game and reads its table with an outside AT-SPI client, on the
# private display and buses that run_under_xvfb.sh --accessibility provides.
# Usage: run_under_xvfb.sh --accessibility table_atspi_test.sh GAME
set -euo pipefail
game_program=$1
here=$(cd "$(dirname "$0")" && pwd)

log=$(mktemp)
game=
cleanup() {
    local status=$?
    if [ -n "$game" ]; then
        kill "$game" 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    fi
    if [ "$status" -ne 0 ] && [ -s "$log" ]; then
        echo "--- game.log" >&2
        cat "$log" >&2
    fi
    rm -f "$log"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

"$game_program" >"$log" 2>&1 &
game=$!

/usr/bin/python3 "$here/table_atspi_client.py" "$game"

# The client ended the game through its Exit command; it must end cleanly.
for _ in $(seq 300); do  # 30 s: only a fault takes longer
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$game" 2>/dev/null; then
    echo "timed out waiting for the game to end" >&2
    exit 1
fi
status=0
wait "$game" || status=$?
game=
[ "$status" -eq 0 ] || { echo "the game ended with status $status" >&2; exit 1; }
