// SPDX-License-Identifier: GPL-3.0-or-later
// sumwin-solve --summarize: the summary of the union of runs' game records.
#pragma once

#include <string>
#include <vector>

struct TSummaryError {
    std::string Message;
};

// Prints the summary lines a single run of all the files' games would print;
// throws TSummaryError naming the file and line of the first fault.
void Summarize(const std::vector<std::string>& files);
