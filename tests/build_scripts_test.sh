#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ./run and ./test seen from outside on a machine with no package installed:
# what each asks apt-get for and how each configures build/; then a tree
# configured without tests, which must look for no test library.
# Usage: build_scripts_test.sh SOURCE_DIR SUMWIN_GUI
set -euo pipefail
src=$1 gui=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# Fakes ahead of the real tools: no package is installed, the user is root,
# and apt-get, cmake and ctest only write down how they were called, one
# argument a line and a blank line after each call.
fakes=$work/fakes
mkdir "$fakes"
write_fake() {
    printf '#!/bin/sh\n%s\n' "$2" >"$fakes/$1"
    chmod +x "$fakes/$1"
}
write_fake dpkg-query 'exit 1'
write_fake id '[ "$1" = -u ] && echo 0'
write_fake apt-get 'printf "%s\n" "$@" "" >>"$CALLS/apt-get"'
write_fake cmake 'printf "%s\n" "$@" "" >>"$CALLS/cmake"'
write_fake ctest 'exit 0'

# Runs ./run or ./test in a fresh copy of the scripts; CACHED=1 gives the copy
# a build/ that a previous run configured.
run_script() {
    local script=$1 cached=$2
    tree=$work/tree-$script-$cached
    calls=$tree.calls
    mkdir -p "$tree/build/bin" "$calls"
    cp -r "$src/run" "$src/test" "$src/scripts" "$tree/"
    printf '#!/bin/sh\nexit 0\n' >"$tree/build/bin/sumwin"
    chmod +x "$tree/build/bin/sumwin"
    [ "$cached" = 1 ] && : >"$tree/build/CMakeCache.txt"
    if ! CALLS=$calls PATH=$fakes:$PATH "$tree/$script" >"$calls/output" 2>&1; then
        fail "./$script (build/ configured before: $cached) failed:
$(cat "$calls/output")"
    fi
}

# The packages of the last run's apt-get install calls, sorted, one a line.
installed() {
    awk -v RS= '/(^|\n)install\n/' "$calls/apt-get" 2>/dev/null | grep -v '^-\|^install$' | sort -u
}
# The arguments of the last run's configure of build/, one a line.
build_configure() {
    awk -v RS= -v ORS='\n\n' '/(^|\n)-B\nbuild(\n|$)/' "$calls/cmake" 2>/dev/null
}
# Those arguments without the two switches that only add targets.
compile_settings() {
    build_configure | grep -v '^-DBUILD_TESTING=\|^-DSUMWIN_BENCHMARKS=\|^$'
}

source "$src/scripts/ensure_packages.sh"
build_packages=$(printf '%s\n' "${BUILD_PACKAGES[@]}" | sort -u)
all_packages=$(printf '%s\n' "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" | sort -u)

# What each script installs.
run_script run 0
[ "$(installed)" = "$build_packages" ] || fail "./run installs other packages than the game's:
$(diff <(echo "$build_packages") <(installed) || true)"
for pkg in "${TEST_PACKAGES[@]}"; do
    grep -qx "$pkg" <(installed) && fail "./run installs the test package $pkg"
done
grep -qx -- -DBUILD_TESTING=OFF <(build_configure) \
    || fail "./run's first configure of build/ does not leave the tests out"
run_settings=$(compile_settings)

run_script test 0
[ "$(installed)" = "$all_packages" ] || fail "./test installs other packages than the game's and the tests':
$(diff <(echo "$all_packages") <(installed) || true)"
grep -qx -- -DBUILD_TESTING=ON <(build_configure) || fail "./test does not switch the tests on in build/"
test_settings=$(compile_settings)

# The same compile settings, else each script rebuilds what the other built.
[ -n "$run_settings" ] && [ "$run_settings" = "$test_settings" ] \
    || fail "./run and ./test configure build/ to compile differently:
$(diff <(echo "$run_settings") <(echo "$test_settings") || true)"

# Once ./test has switched the tests on, ./run leaves them on.
run_script run 1
if grep -q '^-DBUILD_TESTING=\|^-DSUMWIN_BENCHMARKS=' <(build_configure); then
    fail "./run changes the tests' switches of a configured build/"
fi
[ "$(compile_settings)" = "$run_settings" ] \
    || fail "./run configures a configured build/ to compile differently"

# A tree without tests configures with every test library hidden; with the
# tests, the same must fail, or hiding them proves nothing.
hide=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
      -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON)
if ! cmake -S "$src" -B "$work/game-only" -DSUMWIN_GUI="$gui" -DBUILD_TESTING=OFF "${hide[@]}" \
        >"$work/game-only.log" 2>&1; then
    fail "a configure without tests looks for a test library:
$(tail -n 20 "$work/game-only.log")"
fi
if cmake -S "$src" -B "$work/with-tests" -DSUMWIN_GUI="$gui" -DBUILD_TESTING=ON "${hide[@]}" \
        >"$work/with-tests.log" 2>&1; then
    fail "a configure with tests succeeds with the test libraries hidden"
fi
exit $failed
