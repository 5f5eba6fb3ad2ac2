// SPDX-License-Identifier: GPL-3.0-or-later
// The summary of a run of games: counts, win rates and the spread of solving
// times, kept in fixed memory however many games are added.
#pragma once

#include "solver.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Milliseconds in about three significant figures ("1.23 ms", "4.50 s").
std::string TimeText(double ms);
// The rule type and the way of dealing as a run's first line names them.
const char* PilesText(bool chojin);
const char* DealText(bool regular);

class TRunTally {
public:
    TRunTally();
    void Add(TSolveResult result, double ms);
    long Games() const { return Won + Lost + Unknown; }
    long Won = 0, Lost = 0, Unknown = 0;
    // The summary lines of a run; the same tallies print the same lines.
    void Print(std::FILE* out) const;

private:
    // Times fall in bins of equal ratio, so percentiles are good to about 0.3%
    // without keeping every time; the least and greatest are kept exactly.
    std::vector<std::uint64_t> Bins;
    double Least = 0, Greatest = 0;
    double Percentile(double share) const;
};
