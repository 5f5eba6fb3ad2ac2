// SPDX-License-Identifier: GPL-3.0-or-later
// The rest of a game as a satisfiability problem of a third kind: the order in
// which the foundations' slots fill, as a merge of their four chains, rather
// than an order of the cards. Behind the same interface as TOrderSearch.
#pragma once

#include "sat_search.h"

#include <vector>

class TMergeSearch : public TExactProblemSearch {
public:
    // As TSatSearch::Solve; limits.QuickPlaces does not apply.
    TSolveResult Solve(const TGame& game, RuleType ruleType, const TSatLimits& limits, std::vector<TMove>& moves);
};
