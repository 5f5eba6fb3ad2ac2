#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks it as a desktop sees it:
# every file at its place, a valid desktop entry and metainfo, a program that
# needs nothing from the build tree, then the installed program under Xvfb.
# Usage: install_test.sh BUILD_DIR INSTALLED_PROGRAM_TEST
set -euo pipefail
build=$1 program_test=$2
# The prefix is <root>/usr, laid out as a system's tree, so that AppStream can
# check the metainfo together with the desktop entry it launches.
root=$(mktemp -d /tmp/sumwin-install-XXXXXX)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

expected=(
    games/sumwin
    games/sumwin-solve
    share/sumwin/sumwin.html
    share/applications/sumwin.desktop
    share/metainfo/sumwin.metainfo.xml
    share/doc/sumwin/copyright
    share/doc/sumwin/changelog.gz
    share/man/man6/sumwin.6.gz
    share/man/man6/sumwin-solve.6.gz
    share/icons/hicolor/32x32/apps/sumwin.png
    share/icons/hicolor/64x64/apps/sumwin.png
    share/icons/hicolor/128x128/apps/sumwin.png
    share/icons/hicolor/256x256/apps/sumwin.png
)
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$installed" = "$wanted" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$wanted") <(echo "$installed") || true)"
for program in games/sumwin games/sumwin-solve; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done

# Warnings count too: a desktop may ignore an entry it only half understands.
if ! out=$(desktop-file-validate "$prefix/share/applications/sumwin.desktop" 2>&1) || [ -n "$out" ]; then
    fail "desktop-file-validate: $out"
fi
# Pedantic too. The component id is plain "sumwin": the project has no domain
# or hosting account of its own to build a reverse-DNS id from, so that one
# warning, and only that one, is shown as information.
appstreamcli validate-tree --pedantic --no-net --override=cid-desktopapp-is-not-rdns=info "$root" \
    || fail "appstreamcli validate-tree"
# Without the network the validator cannot tell that an address leads nowhere;
# the reserved names for examples and tests never do.
metainfo=$prefix/share/metainfo/sumwin.metainfo.xml
if grep -Eo '[a-z]+://[^<" ]+' "$metainfo" | grep -E '^[a-z]+://([^/]*\.)?(invalid|example|test|localhost|example\.(com|org|net))(/|:|$)'; then
    fail "the metainfo points at an address that cannot exist"
fi

# Libraries come from the system, never from a path into the build tree.
for program in games/sumwin games/sumwin-solve; do
    if readelf -d "$prefix/$program" | grep -E 'RPATH|RUNPATH'; then
        fail "the installed $program carries a library search path"
    fi
done

# The installed tool solves a game on its own.
if ! out=$("$prefix/games/sumwin-solve" --max 5 --stock "5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5" --time-limit 10 2>&1) ||
    ! grep -qE '^(won|lost) in ' <<<"$out"; then
    fail "the installed sumwin-solve: $out"
fi

SUMWIN_INSTALL_PREFIX=$prefix "$program_test" || fail "installed program test"
exit $failed
