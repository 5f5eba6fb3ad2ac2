# SPDX-License-Identifier: GPL-3.0-or-later
# How build/ compiles, shared by ./run and ./test: either reuses what the other
# built only while both configure it alike. Assertions stay on, as tested.
# Sourced; the settings are in MAIN_BUILD_SETTINGS.

MAIN_BUILD_SETTINGS=(
    -G "Unix Makefiles"
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g"
    -DSUMWIN_WERROR=ON
)
