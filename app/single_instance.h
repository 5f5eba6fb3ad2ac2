// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per user and desktop session, held by a lock file.
#pragma once

// Takes the lock for this user's desktop session and holds it until the process
// ends. False only when another copy holds it; when no lock can be made at all
// the program runs anyway.
bool AcquireSingleInstanceLock();
