// SPDX-License-Identifier: GPL-3.0-or-later
// The rest of a game as a satisfiability problem of a third kind: the order in
// which the foundations' slots fill, as a merge of their four chains, rather
// than an order of the cards. Behind the same interface as TOrderSearch.
#pragma once

#include "sat_search.h"

#include <cstdint>
#include <memory>
#include <vector>

class TMergeSearch {
public:
    TMergeSearch();
    ~TMergeSearch();
    TMergeSearch(const TMergeSearch&) = delete;
    TMergeSearch& operator=(const TMergeSearch&) = delete;

    // As TSatSearch::Solve; limits.QuickPlaces does not apply.
    TSolveResult Solve(const TGame& game, RuleType ruleType, const TSatLimits& limits, std::vector<TMove>& moves);
    // Frees the last problem, which Solve keeps.
    void Release();
    std::uint64_t Conflicts() const { return Learnt; }

private:
    std::unique_ptr<CaDiCaL::Solver> Kept;
    std::uint64_t Learnt = 0;
};
