#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a given
# time: scripts/fuzz.sh SECONDS [TARGET...] (all targets when none is named).
# What a run adds to a target's corpus goes to build-fuzz/corpus/TARGET, what
# it finds to build-fuzz/findings/TARGET; fuzz/corpus/TARGET, the inputs the
# tests replay, is only read. FUZZ_PARALLEL=1 runs the targets side by side
# instead of one after another.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
build=build-fuzz
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSUMWIN_FUZZ=ON -DBUILD_TESTING=OFF -DSUMWIN_BENCHMARKS=OFF -DSUMWIN_WERROR=ON >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]}"

run_one() {
    local target=$1 dict=() status=0
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
    # Qt and fontconfig keep caches for the life of the process, which are no leaks of ours.
    ASAN_OPTIONS=detect_leaks=0:${ASAN_OPTIONS:-} QT_QPA_PLATFORM=offscreen \
        QT_QPA_FONTDIR=/usr/share/fonts/truetype \
        "$build/fuzz/$target" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$build/findings/$target/" -print_final_stats=1 \
        "$build/corpus/$target" "fuzz/corpus/$target" >"$build/findings/$target.log" 2>&1 || status=$?
    echo "$target: exit $status, $(grep -E '^stat::number_of_executed_units' "$build/findings/$target.log" | awk '{print $2}') runs; log $build/findings/$target.log"
    return $status
}

failed=0
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
    pids=()
    for target in "${targets[@]}"; do
        run_one "$target" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
else
    for target in "${targets[@]}"; do
        run_one "$target" || failed=1
    done
fi
exit $failed
