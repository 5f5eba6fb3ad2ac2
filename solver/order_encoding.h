// SPDX-License-Identifier: GPL-3.0-or-later
// The rest of a game as a satisfiability problem of a second kind: the order
// of its events, pair by pair, with no count of steps to guess. Posed
// differently from TSatSearch's, so that where both answer "lost", two
// different problems have found no line of play.
#pragma once

#include "sat_search.h"

#include <vector>

class TOrderSearch : public TExactProblemSearch {
public:
    // As TSatSearch::Solve; limits.QuickPlaces does not apply.
    TSolveResult Solve(const TGame& game, RuleType ruleType, const TSatLimits& limits, std::vector<TMove>& moves);
};
