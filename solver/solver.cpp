// SPDX-License-Identifier: GPL-3.0-or-later
// The solver: searches side by side on threads, each under its own move
// ordering or as one satisfiability problem, the first to decide stopping the rest.
#include "solver.h"

#include "depth_first_search.h"
#include "merge_encoding.h"
#include "order_encoding.h"
#include "sat_search.h"
#include "search_roles.h"
#include "thread_pool.h"

#include <algorithm>
#include <exception>
#include <utility>

// One of the searches side by side, of either kind.
struct TSolver::TSearch {
    TSearchRole Role;
    TDepthFirstSearch DepthFirst;
    TSatSearch Sat;
    TOrderSearch Order;
    TMergeSearch Merge;
    std::size_t MemoryShare = 0;  // bytes its satisfiability problem may hold, 0: no share
    std::vector<TMove> SatMoves;
    std::uint64_t Conflicts = 0;  // the satisfiability search's
    TSolveResult Result = TSolveResult::Unknown;
    std::exception_ptr Failure;  // on a helper's thread, handed to the caller

    std::uint64_t Nodes() const { return DepthFirst.Nodes; }
    const std::vector<TMove>& Moves() const { return Role.Satisfiability ? SatMoves : DepthFirst.Moves(); }

    // Result and Failure, never an exception.
    void Run(const TGame& game, RuleType ruleType, std::chrono::steady_clock::time_point deadline)
    {
        try {
            Result = Role.Satisfiability ? RunSatisfiability(game, ruleType, deadline)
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
        limits.MemoryLimit = Role.YieldsMemory ? options.MemoryLimit - options.MemoryLimit / 8 : options.MemoryLimit;
        limits.MemoryShare = MemoryShare;
        limits.TunedForWins = Role.TunedForWins;
        limits.QuickPlaces = Role.QuickPlaces;
        limits.BoundCrossings = Role.BoundCrossings;
        if (Role.Problem == TSatProblem::EventOrder) {
            const TSolveResult result = Order.Solve(game, ruleType, limits, SatMoves);
            Conflicts = Order.Conflicts();
            return result;
        }
        if (Role.Problem == TSatProblem::SlotMerge) {
            const TSolveResult result = Merge.Solve(game, ruleType, limits, SatMoves);
            Conflicts = Merge.Conflicts();
            return result;
        }
        const TSolveResult result = Sat.Solve(game, ruleType, limits, SatMoves);
        Conflicts = Sat.Conflicts();
        return result;
    }

    void Release()
    {
        Sat.Release();
        Order.Release();
        Merge.Release();
    }
};

TSolver::TSolver(const TSolverOptions& options) : Settings(options)
{
    const int threads = std::clamp(options.Threads, 1, MaxThreads);
    for (int t = 0; t < threads; ++t) {
        Searches.push_back(std::make_unique<TSearch>());
        TSearch& search = *Searches.back();
        search.DepthFirst.Options = options;
        search.DepthFirst.SetFlavor(t);
        if (threads > 1)
            search.DepthFirst.Stop = &Decided;
    }
    // The table is shared out once, among the depth-first searches of the
    // roles before any deal.
    AssignRoles(0, RuleType::Standard);
    const auto depthFirst = std::count_if(Searches.begin(), Searches.end(),
                                          [](const auto& search) { return !search->Role.Satisfiability; });
    for (auto& search : Searches)
        search->DepthFirst.Options.TableEntries =
            std::max<std::size_t>(16, options.TableEntries / static_cast<std::size_t>(depthFirst));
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
        const auto afterwards = [&search] { search.Release(); };
        Pool->Add(work, afterwards);
    }
}

void TSolver::AssignRoles(int maxNumber, RuleType ruleType)
{
    Roles = AssignSearchRoles(static_cast<int>(Searches.size()), maxNumber, ruleType, Settings.UseSatisfiability);
    // Each satisfiability search, the first's later one too, has a fixed share
    // of what the table leaves of the memory bound, whatever the others hold.
    std::size_t problems = Roles.FirstGoesOnAsExactProblem ? 1 : 0;
    for (std::size_t t = 0; t < Searches.size(); ++t)
        problems += Roles.Searches[t].Satisfiability ? 1 : 0;
    const std::size_t tableBytes = TableBytes(Settings);
    const std::size_t share = Settings.MemoryLimit > tableBytes && problems > 0
                                  ? (Settings.MemoryLimit - tableBytes) / problems
                                  : 0;
    for (std::size_t t = 0; t < Searches.size(); ++t) {
        Searches[t]->Role = Roles.Searches[t];
        Searches[t]->MemoryShare = share;
    }
}

bool TSolver::GoesOnAsExactProblem(const TSearch& first, std::chrono::steady_clock::time_point deadline) const
{
    // Only when its positions ran out, not on another search's answer, a cancel or the clock.
    const std::uint64_t budget = first.DepthFirst.Options.MaxNodes;
    return Roles.FirstGoesOnAsExactProblem && first.Result == TSolveResult::Unknown && !first.Failure &&
           budget != 0 && first.DepthFirst.Nodes >= budget &&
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
        if (Searches[t]->Role.WakesLate == late)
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
        first.DepthFirst.WakeAt = Roles.WakeAt;
        first.DepthFirst.LateWakeAt = Roles.LateWakeAt;
    }
    first.Conflicts = 0;
    if (Roles.FirstPositions != 0)
        first.DepthFirst.Options.MaxNodes =
            Settings.MaxNodes == 0 ? Roles.FirstPositions : std::min(Settings.MaxNodes, Roles.FirstPositions);
    first.Run(game, ruleType, deadline);
    const bool goesOn = GoesOnAsExactProblem(first, deadline);
    // Its conflicts are those of the whole node limit.
    first.DepthFirst.Options.MaxNodes = Settings.MaxNodes;
    if (goesOn) {
        first.Role = ExactProblemRole(ruleType);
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
    if (!search.Role.Satisfiability) {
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
    if (first.Role.Satisfiability)
        first.Release();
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
