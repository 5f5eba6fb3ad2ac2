// SPDX-License-Identifier: GPL-3.0-or-later
// The cross-check: independent exact searches, one after the other, so that a
// bug in one shows as a disagreement rather than a wrong "lost".
#include "cross_check.h"

#include "moves.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace {

constexpr int Searches = 3;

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

bool& Member(TDecidedBy& decided, int search)
{
    return search == 0 ? decided.DepthFirst : search == 1 ? decided.PlayTimes : decided.EventOrder;
}

// The satisfiability searches' limits: their own whole time, counted from their own start.
TSatLimits SatLimits(const TSolverOptions& options, std::chrono::steady_clock::time_point start)
{
    TSatLimits limits;
    if (options.MaxNodes != 0)
        limits.MaxConflicts =
            static_cast<std::int64_t>(std::max<std::uint64_t>(1, options.MaxNodes / NodesPerConflict));
    limits.UseDeadline = options.MaxSeconds > 0;
    limits.Deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(std::max(0.0, options.MaxSeconds)));
    limits.Cancel = options.Cancel;
    limits.MemoryLimit = options.MemoryLimit;
    return limits;
}

}  // namespace

const char* CheckSearchName(int search)
{
    return search == 0 ? "the depth-first search" : search == 1 ? "the play-times problem" : "the event-order problem";
}

TCrossCheck CombineAnswers(const TGame& game, RuleType ruleType, TSearchAnswer depthFirst, TSearchAnswer playTimes,
                           TSearchAnswer eventOrder)
{
    TCrossCheck check;
    check.DepthFirst = std::move(depthFirst);
    check.PlayTimes = std::move(playTimes);
    check.EventOrder = std::move(eventOrder);
    const std::array<const TSearchAnswer*, Searches> answers{&check.DepthFirst, &check.PlayTimes, &check.EventOrder};
    // A win counts only once its moves replay; one that does not is a bug of
    // that search, whatever the others said.
    for (int k = 0; k < Searches; ++k)
        if (answers[k]->Result == TSolveResult::Won) {
            const std::string fault = ReplayFault(game, ruleType, answers[k]->Moves);
            if (!fault.empty())
                check.Fault += (check.Fault.empty() ? "" : "; ") + std::string(CheckSearchName(k)) + " says won, but " + fault;
        }
    if (!check.Fault.empty())
        return check;
    TDecidedBy won, lost;
    for (int k = 0; k < Searches; ++k) {
        Member(won, k) = answers[k]->Result == TSolveResult::Won;
        Member(lost, k) = answers[k]->Result == TSolveResult::Lost;
    }
    if (won.Count() > 0 && lost.Count() > 0) {
        check.Disagree = true;
        for (int k = 0; k < Searches; ++k)
            if (answers[k]->Result != TSolveResult::Unknown)
                check.Fault += (check.Fault.empty() ? "" : ", ") + std::string(CheckSearchName(k)) + " says " +
                               ResultWord(answers[k]->Result);
        return check;
    }
    if (won.Count() > 0) {
        check.Result = TSolveResult::Won;
        check.DecidedBy = won;
        for (int k = Searches; k-- > 0;)
            if (answers[k]->Result == TSolveResult::Won)
                check.Moves = answers[k]->Moves;
    } else {
        // A loss needs two proofs; one alone stays unknown.
        check.Result = lost.Count() >= 2 ? TSolveResult::Lost : TSolveResult::Unknown;
        check.DecidedBy = lost;
    }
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
    const auto start = std::chrono::steady_clock::now();
    TSolution solution = DepthFirst->Solve(game, ruleType);
    depthFirst.Ms = MsSince(start);
    depthFirst.Result = solution.Result;
    depthFirst.Moves = std::move(solution.Moves);
    depthFirst.Positions = solution.Nodes;

    // Both satisfiability problems answer alike; neither keeps its problem,
    // which may be large, for the next solve.
    const auto satisfiability = [&](auto& search) {
        TSearchAnswer answer;
        const auto begun = std::chrono::steady_clock::now();
        answer.Result = search.Solve(game, ruleType, SatLimits(Settings, begun), answer.Moves);
        answer.Conflicts = search.Conflicts();
        search.Release();
        answer.Ms = MsSince(begun);
        return answer;
    };
    TSearchAnswer playTimes = satisfiability(PlayTimes);
    TSearchAnswer eventOrder = satisfiability(EventOrder);
    return CombineAnswers(game, ruleType, std::move(depthFirst), std::move(playTimes), std::move(eventOrder));
}

TCrossCheck CrossCheck(const TGame& game, RuleType ruleType, const TSolverOptions& options)
{
    TCrossChecker checker(options);
    return checker.Check(game, ruleType);
}
