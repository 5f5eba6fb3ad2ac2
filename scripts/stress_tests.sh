#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the test suite (or one label of it) K times in a row on a loaded machine
# and reports which tests failed how often: a hunt for tests that lose races.
# A tool for people, run by hand; ./test does not run it.
#
# Usage: scripts/stress_tests.sh [-k RUNS] [-L LABEL] [-b BUILD] [-t TWIN] [-n BUSY]
#   -k RUNS   runs of the suite (default 10)
#   -L LABEL  only the tests with this CTest label, e.g. x11 (default: every test)
#   -b BUILD  the configured and built folder whose tests run (default build)
#   -t TWIN   a second built folder whose whole suite runs over and over beside
#             the measured runs, as a second copy of the suite would (default:
#             none; make one with ./test and copy, or configure a second folder)
#   -n BUSY   busy processes beside the runs (default: one per core)
# Example: scripts/stress_tests.sh -k 20 -L x11 -t build-sanitize
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10 label="" build=build twin="" busy=$(nproc)
while getopts "k:L:b:t:n:" opt; do
    case $opt in
        k) runs=$OPTARG ;;
        L) label=$OPTARG ;;
        b) build=$OPTARG ;;
        t) twin=$OPTARG ;;
        n) busy=$OPTARG ;;
        *) sed -n '7,15p' "$0" >&2; exit 2 ;;
    esac
done
for dir in "$build" ${twin:+"$twin"}; do
    [ -f "$dir/CTestTestfile.cmake" ] || { echo "stress_tests: $dir is not a built test folder" >&2; exit 2; }
done

logs=$(mktemp -d "${TMPDIR:-/tmp}/sumwin-stress-XXXXXX")
helpers=()
stop_helpers() {
    for pid in "${helpers[@]}"; do
        pkill -TERM -P "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap stop_helpers EXIT
trap "exit 130" INT TERM

# Load: busy loops on every core, and the twin suite in a loop of its own.
for _ in $(seq "$busy"); do
    (while :; do :; done) &
    helpers+=($!)
done
if [ -n "$twin" ]; then
    (while :; do ctest --test-dir "$twin" -j"$(nproc)" --timeout 600 >>"$logs/twin.log" 2>&1 || true; done) &
    helpers+=($!)
fi

echo "logs in $logs; $busy busy processes${twin:+, the suite of $twin beside}"
declare -A failures
failed_runs=0
for run in $(seq "$runs"); do
    log="$logs/run-$run.log"
    start=$SECONDS
    if ctest --test-dir "$build" ${label:+-L "$label"} -j"$(nproc)" --timeout 600 --output-on-failure >"$log" 2>&1; then
        echo "run $run of $runs: passed in $((SECONDS - start)) s"
    else
        failed_runs=$((failed_runs + 1))
        # CTest's summary line for each failed test: "  12 - name (Failed)".
        names=$(sed -n 's/^[[:space:]]*[0-9]\+ - \([^ ]*\) (\(.*\))$/\1 (\2)/p' "$log")
        echo "run $run of $runs: FAILED in $((SECONDS - start)) s: $(echo "$names" | tr '\n' ' ')"
        while IFS= read -r name; do
            [ -n "$name" ] && failures[$name]=$((${failures[$name]:-0} + 1))
        done <<<"$names"
    fi
done

echo
echo "$((runs - failed_runs)) of $runs runs passed${label:+ (label $label)}"
for name in "${!failures[@]}"; do
    echo "  ${failures[$name]} x $name"
done
[ "$failed_runs" -eq 0 ]
