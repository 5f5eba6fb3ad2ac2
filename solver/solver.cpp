// SPDX-License-Identifier: GPL-3.0-or-later
// The solver: searches side by side on threads, each under its own move
// ordering or as one satisfiability problem, the first to decide stopping the rest.
#include "solver.h"

#include "depth_first_search.h"
#include "sat_search.h"
#include "thread_pool.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The first search wakes the other depth-first searches (on large deals, all
// the others) after this many positions: most reverse-play deals are decided
// sooner, before the others could have started; any other deal gains from
// them from its start.
constexpr std::uint64_t HelpAfter = 64;
// And the satisfiability searches of a smaller deal after this many: posing a
// deal as a problem takes tens of milliseconds, which deals that the
// depth-first searches decide sooner never pay for. With four piles those
// searches decide half the deals of 4,000 positions or more; under Chojin
// far fewer, so the problem is posed sooner. Large deals pay for it at once.
constexpr std::uint64_t SatHelpAfter = 65536;
constexpr std::uint64_t FourPileSatHelpAfter = 4096;
constexpr std::uint64_t ChojinSatHelpAfter = 1024;

// From this max number on, deals go mostly to the satisfiability searches.
constexpr int LargeDeal = 17;
// Places in the first problem of each satisfiability search, by its order
// among them: one problem is solved far sooner with some numbers than with
// others, and which differs from deal to deal.
constexpr int LargeQuickPlaces[] = {12, 16, 20};
constexpr int SmallQuickPlaces[] = {10, 11, 12};

}  // namespace

// One of the searches side by side, of either kind.
struct TSolver::TSearch {
    bool Satisfiability = false;  // poses the position as one satisfiability problem
    bool TunedForWins = false;    // and with the SAT solver's settings for satisfiable problems
    int QuickPlaces = TSatLimits{}.QuickPlaces;
    bool WakesLate = false;  // at the first search's LateWakeAt instead of its WakeAt
    bool YieldsMemory = false;  // gives up an eighth below the memory budget, before the others
    TDepthFirstSearch DepthFirst;
    TSatSearch Sat;
    std::vector<TMove> SatMoves;
    std::uint64_t Conflicts = 0;  // the satisfiability search's
    TSolveResult Result = TSolveResult::Unknown;
    std::exception_ptr Failure;  // on a helper's thread, handed to the caller

    std::uint64_t Nodes() const { return DepthFirst.Nodes; }
    const std::vector<TMove>& Moves() const { return Satisfiability ? SatMoves : DepthFirst.Moves(); }

    // Result and Failure, never an exception.
    void Run(const TGame& game, RuleType ruleType, std::chrono::steady_clock::time_point deadline)
    {
        try {
            Result = Satisfiability ? RunSatisfiability(game, ruleType, deadline)
                                    : DepthFirst.Solve(game, ruleType, deadline);
        } catch (...) {
            Failure = std::current_exception();
        }
    }

    TSolveResult RunSatisfiability(const TGame& game, RuleType ruleType, std::chrono::steady_clock::time_point deadline)
    {
        const TSolverOptions& options = DepthFirst.Options;
        TSatLimits limits;
        if (options.MaxNodes != 0)
            limits.MaxConflicts = static_cast<std::int64_t>(std::max<std::uint64_t>(1, options.MaxNodes / NodesPerConflict));
        limits.UseDeadline = options.MaxSeconds > 0;
        limits.Deadline = deadline;
        limits.Stop = DepthFirst.Stop;
        limits.Cancel = options.Cancel;
        limits.MemoryLimit = YieldsMemory ? options.MemoryLimit - options.MemoryLimit / 8 : options.MemoryLimit;
        limits.TunedForWins = TunedForWins;
        limits.QuickPlaces = QuickPlaces;
        const TSolveResult result = Sat.Solve(game, ruleType, limits, SatMoves);
        Conflicts = Sat.Conflicts();
        return result;
    }
};

TSolver::TSolver(const TSolverOptions& options) : Settings(options)
{
    const int threads = std::clamp(options.Threads, 1, MaxThreads);
    const int depthFirst = threads - SatisfiabilitySearches(threads);
    for (int t = 0; t < threads; ++t) {
        Searches.push_back(std::make_unique<TSearch>());
        TSearch& search = *Searches.back();
        search.DepthFirst.Options = options;
        search.DepthFirst.Options.TableEntries =
            std::max<std::size_t>(16, options.TableEntries / static_cast<std::size_t>(depthFirst));
        search.DepthFirst.SetFlavor(t);
        if (threads > 1)
            search.DepthFirst.Stop = &Decided;
    }
    AssignRoles(0, RuleType::Standard);
    if (threads == 1)
        return;
    Pool = std::make_unique<TSearchPool>();
    Searches[0]->DepthFirst.WakeHelpers = [this](bool sat) { WakeHelpers(sat); };
    for (int t = 1; t < threads; ++t) {
        TSearch& search = *Searches[static_cast<std::size_t>(t)];
        const auto work = [this, &search] {
            search.Run(*Current.Game, Current.Rule, Current.Deadline);
            if (search.Result != TSolveResult::Unknown || search.Failure)
                Decided.store(true, std::memory_order_relaxed);
        };
        // Once the caller has its answer: it reads nothing of this.
        const auto afterwards = [&search] { search.Sat.Release(); };
        Pool->Add(work, afterwards);
    }
}

int TSolver::SatisfiabilitySearches(int threads) const
{
    // From four threads on, two satisfiability searches, whose slow deals
    // differ; with two or three, one.
    return !Settings.UseSatisfiability || threads < 2 ? 0 : threads >= 4 ? 2 : 1;
}

void TSolver::AssignRoles(int maxNumber, RuleType ruleType)
{
    const int threads = static_cast<int>(Searches.size());
    int satisfiability = SatisfiabilitySearches(threads);
    // Large deals bury their wins too deep for the depth-first searches, which
    // rarely decide one, while the satisfiability search under the settings for
    // satisfiable problems wins most: with four threads or more every search
    // but the first is one of those, each with its own number of places in its
    // first problem (1 DFS + 3 such searches won six hard N = 19 to 25 deals in
    // 218 s where 2 + 2 took 274 s for five and left the sixth unknown).
    const bool large = maxNumber >= LargeDeal && satisfiability >= 2;
    LargeRoles = large;
    // Under Chojin the same holds from N = 13 on, less strongly: of the 300
    // slowest of 10,000 N = 13 deals, three such searches beside one
    // depth-first search left 8 over a second, two beside two (with 12 and
    // 20 places and inprocessing, as tried before) left 53.
    const bool small = !large && satisfiability >= 2;
    if (small && ruleType == RuleType::Chojin)
        satisfiability = 3;
    for (int t = 0; t < threads; ++t) {
        TSearch& search = *Searches[static_cast<std::size_t>(t)];
        const int order = t - (large ? 1 : threads - satisfiability);  // among the satisfiability searches
        search.Satisfiability = order >= 0;
        search.TunedForWins = search.Satisfiability && (large || small || t == threads - 1);
        search.QuickPlaces = !search.Satisfiability ? TSatLimits{}.QuickPlaces
                             : large               ? LargeQuickPlaces[order % 3]
                             : small               ? SmallQuickPlaces[order % 3]
                                                   : TSatLimits{}.QuickPlaces;
        search.WakesLate = search.Satisfiability && !large;
        search.YieldsMemory = false;
    }
    // Read only when some helper wakes late, which on large deals none does.
    LateWakeAt = !small                         ? SatHelpAfter
                 : ruleType == RuleType::Chojin ? ChojinSatHelpAfter
                                                : FourPileSatHelpAfter;
}

bool TSolver::GoesOnAsExactProblem(const TSearch& first, std::chrono::steady_clock::time_point deadline) const
{
    // On a large deal the first search's depth-first part rarely decides and
    // ends long before the satisfiability searches beside it: its thread then
    // poses the problem too, rather than idle. Only when the node limit ended
    // it, not another search's answer, a cancel or the clock.
    return LargeRoles && first.Result == TSolveResult::Unknown && !first.Failure &&
           Settings.MaxNodes != 0 && first.DepthFirst.Nodes >= Settings.MaxNodes &&
           !Decided.load(std::memory_order_relaxed) &&
           !(Settings.Cancel != nullptr && Settings.Cancel->load(std::memory_order_relaxed)) &&
           !(Settings.MaxSeconds > 0 && std::chrono::steady_clock::now() >= deadline);
}

TSolver::~TSolver()
{
    // The helpers use the searches: they go first.
    Pool.reset();
}

void TSolver::WakeHelpers(bool late)
{
    if (Decided.load(std::memory_order_relaxed))
        return;
    std::uint64_t members = 0;
    for (std::size_t t = 1; t < Searches.size(); ++t)
        if (Searches[t]->WakesLate == late)
            members |= std::uint64_t{1} << (t - 1);
    Pool->Wake(members);
}

TSolution TSolver::Solve(const TGame& game, RuleType ruleType)
{
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::max(0.0, Settings.MaxSeconds)));
    AssignRoles(game.MaxNumber, ruleType);
    TSearch& first = *Searches[0];
    if (Pool) {
        for (std::size_t t = 1; t < Searches.size(); ++t) {
            Searches[t]->Result = TSolveResult::Unknown;
            Searches[t]->DepthFirst.Nodes = 0;
            Searches[t]->Conflicts = 0;
        }
        Decided.store(false);
        Current = {&game, ruleType, deadline};
        first.DepthFirst.WakeAt = HelpAfter;
        first.DepthFirst.LateWakeAt = LateWakeAt;
    }
    first.Conflicts = 0;
    first.Run(game, ruleType, deadline);
    if (GoesOnAsExactProblem(first, deadline)) {
        // Under the SAT solver's own settings and with a place for every card:
        // the one search of a large deal that can prove it lost, and one that
        // wins some deals the tuned searches bury (an N = 17 Chojin deal left
        // undecided by them after 1,000,000 conflicts was won in 39 s).
        first.Satisfiability = true;
        first.TunedForWins = false;
        first.QuickPlaces = game.MaxNumber * 4;
        // Its problem is the largest, and the tuned searches win more deals:
        // where memory runs short (N = 25), it is the one to give up.
        first.YieldsMemory = true;
        first.Run(game, ruleType, deadline);
    }
    if (Pool) {
        first.DepthFirst.WakeAt = 0;
        first.DepthFirst.LateWakeAt = 0;
        if (first.Result != TSolveResult::Unknown || first.Failure)
            Decided.store(true, std::memory_order_relaxed);
        // The helpers read the caller's game: none may outlive this call.
        Pool->WaitIdle();
    }
    for (auto& search : Searches)
        if (search->Failure)
            std::rethrow_exception(std::exchange(search->Failure, nullptr));
    // The searches are exact, so all that decided agree; the first in order reports.
    std::size_t chosen = 0;
    for (std::size_t t = Searches.size(); t-- > 0;)
        if (Searches[t]->Result != TSolveResult::Unknown)
            chosen = t;
    const TSearch& search = *Searches[chosen];
    TSolution solution;
    solution.Result = search.Result;
    if (!search.Satisfiability) {
        const TSolution& counts = search.DepthFirst.Counts;
        solution.ForcedMoves = counts.ForcedMoves;
        solution.ReachProofs = counts.ReachProofs;
        solution.TableHits = counts.TableHits;
        solution.SymmetrySkips = counts.SymmetrySkips;
        solution.OrderSkips = counts.OrderSkips;
    }
    for (const auto& each : Searches) {
        solution.Nodes += each->Nodes();
        solution.Conflicts += each->Conflicts;
    }
    if (solution.Result == TSolveResult::Won)
        solution.Moves = search.Moves();
    // Its problem would count against the next deal's memory budget, which the
    // helpers' problems, freed once the caller has its answer, do not.
    if (first.Satisfiability)
        first.Sat.Release();
    return solution;
}

const char* ResultWord(TSolveResult result)
{
    switch (result) {
    case TSolveResult::Won:
        return "won";
    case TSolveResult::Lost:
        return "lost";
    case TSolveResult::Unknown:
        break;
    }
    return "unknown";
}

TSolution Solve(const TGame& game, RuleType ruleType, const TSolverOptions& options)
{
    TSolver solver(options);
    return solver.Solve(game, ruleType);
}
