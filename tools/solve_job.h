// SPDX-License-Identifier: GPL-3.0-or-later
// What solves the games of one job of sumwin-solve, and how long each took.
#pragma once

#include "cross_check.h"
#include "run_fault.h"
#include "solver.h"

#include <memory>
#include <optional>
#include <string>

struct TTimed {
    TSolution Solution;  // cross-checked: the combined result, its positions and conflicts
    double Ms = 0;
    std::optional<TCrossCheck> Check;
};

// The solver with its searches side by side, or, cross-checking, each kind of
// search on its own.
class TJob {
public:
    TJob(const TSolverOptions& options, bool crossCheck);

    // Searches that disagree, or a win that does not replay, end the run: one
    // of the searches is wrong, and no result of this run can be trusted. The
    // stock is quoted whole, so that the fault can be looked into; where names
    // the game ("" for a given stock).
    TRunResult<TTimed> Decide(const TGame& game, RuleType rule, const std::string& where);

private:
    std::unique_ptr<TSolver> Solver;
    std::unique_ptr<TCrossChecker> Checker;
};
