// SPDX-License-Identifier: GPL-3.0-or-later
// The cross-check: independent exact searches side by side, so that a bug in
// one shows as a disagreement rather than a wrong "lost".
#include "cross_check.h"

#include "moves.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

constexpr int Searches = CheckSearches;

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

bool& DecidedBySearch(TDecidedBy& decided, int search)
{
    return search == 0 ? decided.DepthFirst : search == 1 ? decided.PlayTimes : search == 2 ? decided.EventOrder
                                                                                            : decided.SlotMerge;
}

const char* CheckSearchName(int search)
{
    constexpr const char* names[] = {"the depth-first search", "the play-times problem", "the event-order problem",
                                     "the slot-merge problem"};
    return names[search];
}

TCrossCheck CombineAnswers(const TGame& game, RuleType ruleType, TSearchAnswer depthFirst, TSearchAnswer playTimes,
                           TSearchAnswer eventOrder, TSearchAnswer slotMerge)
{
    TCrossCheck check;
    check.DepthFirst = std::move(depthFirst);
    check.PlayTimes = std::move(playTimes);
    check.EventOrder = std::move(eventOrder);
    check.SlotMerge = std::move(slotMerge);
    const std::array<const TSearchAnswer*, Searches> answers{&check.DepthFirst, &check.PlayTimes, &check.EventOrder,
                                                             &check.SlotMerge};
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
        DecidedBySearch(won, k) = answers[k]->Result == TSolveResult::Won;
        DecidedBySearch(lost, k) = answers[k]->Result == TSolveResult::Lost;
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

TCrossChecker::TCrossChecker(const TSolverOptions& options, TCheckEnd end) : Settings(options), End(end)
{
    TSolverOptions depthFirst = options;
    depthFirst.UseSatisfiability = false;
    // The caller's cancel reaches it through Stop, as does a settled answer.
    depthFirst.Cancel = &Stop;
    DepthFirst = std::make_unique<TSolver>(depthFirst);
}

TCrossChecker::~TCrossChecker() = default;

TCrossCheck TCrossChecker::Check(const TGame& game, RuleType ruleType)
{
    Stop.store(false);
    const auto start = std::chrono::steady_clock::now();
    std::array<TSearchAnswer, Searches> answers;
    std::array<std::exception_ptr, Searches> failures;
    std::mutex lock;
    std::condition_variable answered;
    int done = 0;
    bool settledFirst = false;  // by the answers before this one
    // Settled: a win that replays, or a loss proved twice; what the searches
    // still running would say could only be a disagreement.
    const auto settled = [&] {
        int lost = 0;
        for (int k = 0; k < Searches; ++k) {
            if (answers[k].Result == TSolveResult::Won && ReplayFault(game, ruleType, answers[k].Moves).empty())
                return true;
            lost += answers[k].Result == TSolveResult::Lost ? 1 : 0;
        }
        return lost >= 2;
    };
    const auto finish = [&](int search, TSearchAnswer answer, std::exception_ptr failure) {
        std::lock_guard guard(lock);
        answer.Ms = MsSince(start);
        // With no answer once the others had settled it: stopped, not beaten.
        answer.Stopped = settledFirst && answer.Result == TSolveResult::Unknown;
        answers[search] = std::move(answer);
        failures[search] = failure;
        ++done;
        settledFirst = End == TCheckEnd::OnceSettled && settled();
        if (failure || settledFirst)
            Stop.store(true);
        answered.notify_one();
    };

    const auto depthFirst = [&] {
        TSearchAnswer answer;
        try {
            TSolution solution = DepthFirst->Solve(game, ruleType);
            answer.Result = solution.Result;
            answer.Moves = std::move(solution.Moves);
            answer.Positions = solution.Nodes;
        } catch (...) {
            return finish(0, std::move(answer), std::current_exception());
        }
        finish(0, std::move(answer), nullptr);
    };
    // Each problem has a third of what the table leaves of the bound, whatever
    // the others hold; none keeps its problem, which may be large, for the
    // next solve.
    const std::size_t tableBytes = TableBytes(Settings);
    TSatLimits limits = SatLimits(Settings, start);
    limits.Stop = &Stop;
    limits.MemoryShare = Settings.MemoryLimit > tableBytes ? (Settings.MemoryLimit - tableBytes) / 3 : 0;
    const auto satisfiability = [&](int search, auto& solver) {
        TSearchAnswer answer;
        try {
            answer.Result = solver.Solve(game, ruleType, limits, answer.Moves);
            answer.Conflicts = solver.Conflicts();
            solver.Release();
        } catch (...) {
            return finish(search, std::move(answer), std::current_exception());
        }
        finish(search, std::move(answer), nullptr);
    };
    {
        std::jthread first(depthFirst);
        std::jthread second([&] { satisfiability(1, PlayTimes); });
        std::jthread third([&] { satisfiability(2, EventOrder); });
        std::jthread fourth([&] { satisfiability(3, SlotMerge); });
        // The caller's cancel, which the searches read through Stop.
        std::unique_lock wait(lock);
        while (done < Searches)
            if (!answered.wait_for(wait, std::chrono::milliseconds(20), [&] { return done == Searches; }) &&
                Settings.Cancel != nullptr && Settings.Cancel->load(std::memory_order_relaxed))
                Stop.store(true);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return CombineAnswers(game, ruleType, std::move(answers[0]), std::move(answers[1]), std::move(answers[2]),
                          std::move(answers[3]));
}

TCrossCheck CrossCheck(const TGame& game, RuleType ruleType, const TSolverOptions& options)
{
    TCrossChecker checker(options);
    return checker.Check(game, ruleType);
}
