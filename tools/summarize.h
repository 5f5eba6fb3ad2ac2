// SPDX-License-Identifier: GPL-3.0-or-later
// sumwin-solve --summarize: the summary of the union of runs' game records.
#pragma once

#include "run_fault.h"

#include <string>
#include <vector>

// Prints the summary lines a single run of all the files' games would print,
// or names the file and line of the first fault.
[[nodiscard]] TRunOutcome Summarize(const std::vector<std::string>& files);
