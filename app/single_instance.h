// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per user and desktop session, held by a lock file.
#pragma once

#include <string>

// Takes the lock for this user's desktop session and holds it until the process
// ends. False only when another copy holds it; when no lock can be made at all
// the program runs anyway.
bool AcquireSingleInstanceLock();

// The lock file's name, in the lock directory, for the session shown on the X
// display named by display (DISPLAY), or else on the Wayland display
// waylandDisplay (WAYLAND_DISPLAY) beside runtimeDir (XDG_RUNTIME_DIR): the
// same server however it is named, and a plain file name whatever they hold.
std::string SessionLockFileName(const char* display, const char* waylandDisplay, const char* runtimeDir);
