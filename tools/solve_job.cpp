// SPDX-License-Identifier: GPL-3.0-or-later
// One game decided, timed on the wall clock as a player waits.
#include "solve_job.h"

#include "game_output.h"
#include "run_summary.h"

#include <chrono>
#include <utility>

// Decides one game at a time, with either the plain solver or the cross-checker, built once here
// and kept for every game of the job. Exactly one of the two pointers is set, so Decide picks its
// path by testing Solver. Both paths fill the same TTimed, except that a failed cross-check
// returns a fault with exit status 1.
TJob::TJob(const TSolverOptions& options, bool crossCheck)
{
    if (crossCheck)
        Checker = std::make_unique<TCrossChecker>(options);
    else
        Solver = std::make_unique<TSolver>(options);
}

TRunResult<TTimed> TJob::Decide(const TGame& game, RuleType rule, const std::string& where)
{
    const auto start = std::chrono::steady_clock::now();
    TTimed timed;
    if (Solver) {
        timed.Solution = Solver->Solve(game, rule);
    } else {
        TCrossCheck check = Checker->Check(game, rule);
        if (!check.Fault.empty())
            return Fail(RunFailed(std::string("cross-check: ") +
                                  (check.Disagree ? "the searches disagree on " : "a win that does not replay on ") +
                                  where + "max number " + std::to_string(game.MaxNumber) + ", " +
                                  PilesText(rule == RuleType::Chojin) + ", stock \"" + StockText(game) +
                                  "\": " + check.Fault));
        timed.Solution.Result = check.Result;
        timed.Solution.Moves = check.Moves;
        timed.Solution.Nodes = check.DepthFirst.Positions;
        // Conflicts add up over three searches, while the positions come from the depth-first one
        // alone.
        timed.Solution.Conflicts = check.PlayTimes.Conflicts + check.EventOrder.Conflicts + check.SlotMerge.Conflicts;
        // The move comes last, since the lines before it still read check.
        timed.Check = std::move(check);
    }
    timed.Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return timed;
}
