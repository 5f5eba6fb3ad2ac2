# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the project needs when any is missing.
# Sourced by ./run and ./test; call ensure_packages PKG...

ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
    if [ "$(id -u)" -ne 0 ]; then
        # sudo without a terminal works only where it needs no password.
        if command -v sudo >/dev/null 2>&1 && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
            apt=(sudo env DEBIAN_FRONTEND=noninteractive apt-get)
        else
            echo "Missing Debian packages. Install them with:" >&2
            echo "  sudo apt-get install -y ${missing[*]}" >&2
            exit 1
        fi
    fi
    echo "Installing missing packages: ${missing[*]}" >&2
    "${apt[@]}" update -q >&2
    "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}" >&2
}

# What building and playing the game needs (./run), with the reason for each.
BUILD_PACKAGES=(
    g++ cmake make pkgconf       # compiler and build
    qt6-base-dev                 # the window (Qt 6 Widgets)
    libxcb1-dev                  # which window is under a drag; the main window destroyed from outside
    libcadical-dev               # the SAT solver behind sumwin-solve; configuring looks for it
    fonts-liberation2            # faces metric-compatible with Arial and Times New Roman
)
# What the tests and benchmarks need on top (./test); a build with
# -DBUILD_TESTING=OFF looks for none of them.
TEST_PACKAGES=(
    googletest libgtest-dev      # unit and widget tests
    libbenchmark-dev             # benchmarks
    xvfb xauth                   # a real X server for window tests
    xdotool x11-utils            # real X input and window properties (xprop, xwininfo)
    openbox                      # a window manager for the drag tests that need one
    icewm                        # a window manager that draws the buttons a window's hints ask for
    weston qt6-wayland           # a headless Wayland compositor, and Qt's plugin to run the game on it
    libxtst-dev libxfixes-dev libx11-dev  # XTest input and the shown cursor, from test code
    imagemagick                  # screenshots of the real window
    adwaita-qt6                  # a dark desktop style the window tests run the game under
    desktop-file-utils appstream # validate the installed desktop entry and metainfo
    dpkg-dev                     # dpkg-shlibdeps: the Debian package's library dependencies
    file                         # CPack's Debian generator tells binaries apart with it
    lintian                      # the Debian package checked as Debian checks its own
    dbus-daemon at-spi2-core     # a private session bus and accessibility bus for the screen-reader test
    python3-gi gir1.2-atspi-2.0  # the outside AT-SPI client that reads the table as a screen reader does
    parallel                     # shards of a sumwin-solve run, as the docs run them
    gnuplot-nox                  # the winnability figures (SVG), drawn by scripts/winnability_figures.py
)
