// SPDX-License-Identifier: GPL-3.0-or-later
// A second exact way to decide a position: the whole rest of the game as one
// satisfiability problem, for the deals whose wins depth-first search buries.
#pragma once

#include "game.h"
#include "solver.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

struct TSatLimits {
    std::int64_t MaxConflicts = 0;  // 0: no limit
    bool UseDeadline = false;
    std::chrono::steady_clock::time_point Deadline;
    const std::atomic<bool>* Stop = nullptr;  // gives up once it reads true
    const std::atomic<bool>* Cancel = nullptr;  // and once this does
    // Gives up while the process holds more than this many bytes (0: no limit).
    std::size_t MemoryLimit = 0;
    // Gives up once its own problem, as its clauses count it, holds more than
    // this many bytes (0: no limit): a fixed share of the bound, whatever the
    // searches beside it hold.
    std::size_t MemoryShare = 0;
    // The solver's settings tuned for problems that have a solution, and without
    // its inprocessing (the simplifications between its rounds of search): on
    // most hard deals they find it sooner, on some far later, so searches side
    // by side can run both ways.
    bool TunedForWins = false;
    // Places for the plays of one interval in a first, smaller problem, which
    // wins most deals sooner; when it has no solution, a problem with a place
    // for every card, which is exact, follows.
    int QuickPlaces = 16;
    // Under Chojin the event-order and slot-merge problems bound the cards
    // crossing on the piles by a rule of its own: far quicker proofs of losses,
    // somewhat slower wins on small deals.
    bool BoundCrossings = true;
};

// Hands memory freed by the process back to the system. One thread at a time:
// glibc's malloc_trim set up by several threads at once (as under the
// sanitizers, whose allocator stands in for glibc's) can crash.
void TrimFreedMemory();

namespace CaDiCaL {
class Solver;
}

class TSatSearch {
public:
    TSatSearch();
    ~TSatSearch();
    TSatSearch(const TSatSearch&) = delete;
    TSatSearch& operator=(const TSatSearch&) = delete;

    // Won (with the moves that win from the position), Lost, or Unknown when a
    // limit ran out. Requires the invariants of play, as TSolver::Solve does.
    TSolveResult Solve(const TGame& game, RuleType ruleType, const TSatLimits& limits,
                       std::vector<TMove>& moves);
    // Frees the last problem, which Solve keeps: freeing a large one takes a
    // while, which a caller waiting for the answer need not wait for.
    void Release();
    // Conflicts the last Solve spent: one clause learnt for each.
    std::uint64_t Conflicts() const { return Learnt; }

private:
    void GiveUp(bool overMemory);
    std::unique_ptr<CaDiCaL::Solver> Kept;
    std::uint64_t Learnt = 0;
};

// What a search of one exact problem keeps between solves: the problem of its
// last solve and the conflicts spent on it. The event-order and slot-merge
// searches derive from it, each with its own Solve, as TSatSearch's.
class TExactProblemSearch {
public:
    TExactProblemSearch();
    ~TExactProblemSearch();
    TExactProblemSearch(const TExactProblemSearch&) = delete;
    TExactProblemSearch& operator=(const TExactProblemSearch&) = delete;

    // Frees the last problem, which Solve keeps.
    void Release();
    std::uint64_t Conflicts() const { return Learnt; }

protected:
    std::unique_ptr<CaDiCaL::Solver> Kept;
    std::uint64_t Learnt = 0;
};
