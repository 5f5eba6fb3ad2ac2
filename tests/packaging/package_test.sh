#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a configured build tree into a temporary
# directory and checks its contents, its control fields and what lintian says.
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
out=$(mktemp -d /tmp/sumwin-package-XXXXXX)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log" >&2; exit 1; }
deb=$out/sumwin_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAILED: no $deb" >&2; cat "$out/cpack.log" >&2; exit 1; }

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

dpkg-deb -c "$deb" >"$out/contents"
files=$(awk '$1 !~ /^d/ { print $1, $6 }' "$out/contents" | sort)
wanted=$(sort <<'LIST'
-rwxr-xr-x ./usr/games/sumwin-solve
-rwxr-xr-x ./usr/games/sumwin
-rw-r--r-- ./usr/share/applications/sumwin.desktop
-rw-r--r-- ./usr/share/doc/sumwin/changelog.gz
-rw-r--r-- ./usr/share/doc/sumwin/copyright
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/sumwin.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/sumwin.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/sumwin.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/sumwin.png
-rw-r--r-- ./usr/share/man/man6/sumwin-solve.6.gz
-rw-r--r-- ./usr/share/man/man6/sumwin.6.gz
-rw-r--r-- ./usr/share/metainfo/sumwin.metainfo.xml
-rw-r--r-- ./usr/share/sumwin/sumwin.html
LIST
)
[ "$files" = "$wanted" ] || fail "package contents differ from the expected ones:
$(diff <(echo "$wanted") <(echo "$files") || true)"
if awk '{ print $2 }' "$out/contents" | grep -v '^root/root$'; then
    fail "files not owned by root"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sumwin ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# Depends: the font the layout needs and what dpkg-shlibdeps found.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for pkg in fonts-liberation2 libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    grep -qx "$pkg" <<<"$depends" || fail "Depends lacks $pkg: $(field Depends)"
done

# A Wayland session without the X server needs Qt's Wayland plugin, which
# apt installs with a recommendation.
[ "$(field Recommends)" = qt6-wayland ] || fail "Recommends: $(field Recommends)"

# The history's latest entry is this version, or lintian and apt show an old one.
dpkg-deb -x "$deb" "$out/root"
head=$(zcat "$out/root/usr/share/doc/sumwin/changelog.gz" | head -n1)
[[ $head == "sumwin ($(field Version)) "* ]] || fail "the changelog's latest entry is not $(field Version): $head"
# The manual pages and the software centre name the same version.
for page in sumwin sumwin-solve; do
    title=$(zcat "$out/root/usr/share/man/man6/$page.6.gz" | grep -m1 '^\.TH')
    [[ $title == *"\"sumwin $version\""* ]] || fail "the manual page $page.6 is not of $version: $title"
done
release=$(grep -m1 -o '<release version="[^"]*"' "$out/root/usr/share/metainfo/sumwin.metainfo.xml")
[ "$release" = "<release version=\"$version\"" ] || fail "the metainfo's latest release is not $version: $release"

# Errors, warnings and even pedantic remarks fail; what lintian only
# mentions as information is listed in the README and left as it is.
status=0
report=$(lintian --pedantic --fail-on error,warning,pedantic "$deb" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "lintian (exit $status): $(grep -v 'running with root privileges' <<<"$report" || true)"
exit $failed
