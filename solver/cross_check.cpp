// SPDX-License-Identifier: GPL-3.0-or-later
// The cross-check: two independent kinds of exact search, one after the other,
// so that a bug in either shows as a disagreement rather than a wrong "lost".
#include "cross_check.h"

#include "moves.h"

#include <algorithm>
#include <chrono>

namespace {

const char* SearchName(bool depthFirst)
{
    return depthFirst ? "the depth-first search" : "the satisfiability search";
}

// Empty when the moves, played through the rules from the position, are all
// legal and end in the win; else what goes wrong.
std::string ReplayFault(const TGame& game, RuleType ruleType, const std::vector<TMove>& moves)
{
    TGameState state{game, false};
    bool won = IsWon(state.Game);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const std::string which = "its move " + std::to_string(i + 1) + " [" + std::to_string(moves[i].Source) +
                                  "," + std::to_string(moves[i].Target) + "]";
        if (won)
            return which + " comes after the win";
        const TMoveOutcome outcome = PlayMove(state, ruleType, moves[i]);
        if (outcome == TMoveOutcome::Illegal)
            return which + " is not legal";
        won = outcome == TMoveOutcome::Won;
    }
    return won ? std::string() : "its " + std::to_string(moves.size()) + " moves do not win";
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TCrossCheck CombineAnswers(const TGame& game, RuleType ruleType, TSearchAnswer depthFirst,
                           TSearchAnswer satisfiability)
{
    TCrossCheck check;
    check.DepthFirst = std::move(depthFirst);
    check.Satisfiability = std::move(satisfiability);
    const TSearchAnswer* answers[2] = {&check.DepthFirst, &check.Satisfiability};
    // A win counts only once its moves replay; one that does not is a bug of
    // that search, whatever the other said.
    for (int k = 0; k < 2; ++k)
        if (answers[k]->Result == TSolveResult::Won) {
            const std::string fault = ReplayFault(game, ruleType, answers[k]->Moves);
            if (!fault.empty())
                check.Fault += (check.Fault.empty() ? "" : "; ") + std::string(SearchName(k == 0)) +
                               " says won, but " + fault;
        }
    const TSolveResult a = check.DepthFirst.Result, b = check.Satisfiability.Result;
    if (check.Fault.empty() && a != TSolveResult::Unknown && b != TSolveResult::Unknown && a != b) {
        check.Disagree = true;
        check.Fault = std::string(SearchName(true)) + " says " + ResultWord(a) + ", " + SearchName(false) +
                      " says " + ResultWord(b);
    }
    if (!check.Fault.empty())
        return check;

    if (a == b) {
        check.Result = a;
        check.DecidedBy = a == TSolveResult::Unknown ? TDecidedBy::Neither : TDecidedBy::Both;
    } else {
        // One decided, the other ran out of budget: a win it proved by its moves,
        // a loss not, which therefore stays unknown.
        const bool first = a != TSolveResult::Unknown;
        check.DecidedBy = first ? TDecidedBy::DepthFirst : TDecidedBy::Satisfiability;
        check.Result = (first ? a : b) == TSolveResult::Won ? TSolveResult::Won : TSolveResult::Unknown;
    }
    if (check.Result == TSolveResult::Won)
        check.Moves = a == TSolveResult::Won ? check.DepthFirst.Moves : check.Satisfiability.Moves;
    return check;
}

TCrossChecker::TCrossChecker(const TSolverOptions& options) : Settings(options)
{
    TSolverOptions depthFirst = options;
    depthFirst.UseSatisfiability = false;
    DepthFirst = std::make_unique<TSolver>(depthFirst);
}

TCrossChecker::~TCrossChecker() = default;

TCrossCheck TCrossChecker::Check(const TGame& game, RuleType ruleType)
{
    TSearchAnswer depthFirst;
    auto start = std::chrono::steady_clock::now();
    TSolution solution = DepthFirst->Solve(game, ruleType);
    depthFirst.Ms = MsSince(start);
    depthFirst.Result = solution.Result;
    depthFirst.Moves = std::move(solution.Moves);
    depthFirst.Positions = solution.Nodes;

    TSearchAnswer satisfiability;
    start = std::chrono::steady_clock::now();
    TSatLimits limits;
    if (Settings.MaxNodes != 0)
        limits.MaxConflicts =
            static_cast<std::int64_t>(std::max<std::uint64_t>(1, Settings.MaxNodes / NodesPerConflict));
    // Its own whole time limit, counted from its own start.
    limits.UseDeadline = Settings.MaxSeconds > 0;
    limits.Deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(std::max(0.0, Settings.MaxSeconds)));
    limits.Cancel = Settings.Cancel;
    limits.MemoryLimit = Settings.MemoryLimit;
    satisfiability.Result = Sat.Solve(game, ruleType, limits, satisfiability.Moves);
    satisfiability.Conflicts = Sat.Conflicts();
    // Its problem, which may be large, is not kept for the next solve.
    Sat.Release();
    satisfiability.Ms = MsSince(start);
    return CombineAnswers(game, ruleType, std::move(depthFirst), std::move(satisfiability));
}

TCrossCheck CrossCheck(const TGame& game, RuleType ruleType, const TSolverOptions& options)
{
    TCrossChecker checker(options);
    return checker.Check(game, ruleType);
}
