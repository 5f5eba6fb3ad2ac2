// SPDX-License-Identifier: GPL-3.0-or-later
// Which search runs on which thread of a solve, and when each starts: the
// solver's whole policy in one place. docs/solver.md gives the reasons.
#pragma once

#include "game.h"

#include <array>
#include <cstdint>

// Searches side by side at most, one thread each.
constexpr int MaxThreads = 64;

// The satisfiability problems a deal can be posed as.
enum class TSatProblem { PlayTimes, EventOrder, SlotMerge };

struct TSearchRole {
    bool Satisfiability = false;  // poses the deal as one satisfiability problem, else depth first
    TSatProblem Problem = TSatProblem::PlayTimes;
    bool TunedForWins = false;    // under the SAT solver's settings for satisfiable problems
    int QuickPlaces = 0;          // places in the satisfiability search's first problem
    bool BoundCrossings = true;   // with the rule on cards crossing on the piles (TSatLimits)
    bool WakesLate = false;       // at the first search's LateWakeAt positions instead of its WakeAt
    bool YieldsMemory = false;    // gives up an eighth below the memory budget, before the others
};

struct TSearchRoles {
    // By thread, the first on the caller's; as many as there are threads.
    // Kept in place, as a solve allocates nothing.
    std::array<TSearchRole, MaxThreads> Searches{};
    std::uint64_t WakeAt = 0;           // positions of the first search that wake the other helpers
    std::uint64_t LateWakeAt = 0;       // and those that wake late
    // The first search poses the exact problem once its positions have run
    // out: the node limit, or at most FirstPositions of it (0: no cap).
    bool FirstGoesOnAsExactProblem = false;
    std::uint64_t FirstPositions = 0;
};

// The roles for a deal of this max number (0: before any deal) and rule type,
// on 1 to MaxThreads threads.
TSearchRoles AssignSearchRoles(int threads, int maxNumber, RuleType ruleType, bool useSatisfiability);

// The first search's role once it goes on as the exact problem.
TSearchRole ExactProblemRole(RuleType ruleType);
