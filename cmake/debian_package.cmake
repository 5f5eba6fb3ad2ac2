# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the install rules:
# cmake --build build --target package

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sumwin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "card puzzle of arithmetic sequences")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Sumaro for Windows is a one-window solitaire: four foundations start with
the cards 1, 2, 3 and 4 and each is built in its own step modulo the max
number. Only the top card of the face-up stock can be played, onto a
foundation that needs it or onto one of the discard piles. Played with the
mouse; a Back button takes back the last move. The package also holds
sumwin-solve, which decides exactly whether a deal or a game in progress can
be won; the game asks it for a hint or a demo (keys H and D).")
# No person is named; the reserved .invalid domain makes plain that the
# address reaches nobody.
set(CPACK_PACKAGE_CONTACT "Sumaro developers <noreply@sumwin.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries come from what the program links; the fonts stand in for Arial.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt's Wayland platform plugin, for a Wayland session without the X server:
# not a library the program links, and most desktops have X as well.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
