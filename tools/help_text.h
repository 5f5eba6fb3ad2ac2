// SPDX-License-Identifier: GPL-3.0-or-later
// What sumwin-solve --help prints: every option, the output and the exit statuses.
#pragma once

extern const char* const HelpText;
