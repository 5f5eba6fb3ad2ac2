# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the test scripts that start servers and buses of their own.

# wait_for WHAT COMMAND...: runs COMMAND quietly until it succeeds; after 30 s
# (only a fault takes longer) says WHAT failed and exits 1, leaving the rest
# to the caller's EXIT trap.
wait_for() {
    local what=$1; shift
    for _ in $(seq 300); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "FAILED: $what" >&2
    exit 1
}
