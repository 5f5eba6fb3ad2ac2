// SPDX-License-Identifier: GPL-3.0-or-later
// Depth-first search over the moves of play, with forced moves, proofs of loss,
// interchangeable discard piles and a bounded table of positions known lost.
#pragma once

#include "loss_proofs.h"
#include "lost_table.h"
#include "move_order.h"
#include "position.h"
#include "solver.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class TDepthFirstSearch {
public:
    // Its share of the table, and the other options as the solver was given them.
    TSolverOptions Options;
    const std::atomic<bool>* Stop = nullptr;  // set once another search has decided

    // Called once the node count reaches WakeAt, and again at LateWakeAt: the
    // first search wakes the others only when a deal is not decided at once.
    std::function<void(bool late)> WakeHelpers;
    std::uint64_t WakeAt = 0;
    std::uint64_t LateWakeAt = 0;

    // Searches the rest of the game. Requires the invariants of play.
    TSolveResult Solve(const TGame& game, RuleType ruleType, std::chrono::steady_clock::time_point deadline);

    void SetFlavor(int flavor) { Order.Flavor = flavor; }
    // After Solve: the moves that win, positions searched, and the shortcuts' counts.
    const std::vector<TMove>& Moves() const { return Path; }
    std::uint64_t Nodes = 0;
    TSolution Counts;  // only its counters

private:
    TPosition Position;
    TLostTable Table;
    TReachProof Reach;
    TMoveOrder Order;
    std::vector<TMove> Path;
    bool Aborted = false;
    bool Cut = false;  // some move went untried for want of budget
    std::chrono::steady_clock::time_point Deadline;

    void Play(const TMove& move)
    {
        Position.Apply(move);
        Path.push_back(move);
    }
    void TakeBack(std::size_t mark)
    {
        while (Path.size() > mark) {
            Position.Undo(Path.back());
            Path.pop_back();
        }
    }
    bool OutOfBudget();
    // A forced move played, or the source whose card only needs trying, or 0.
    int PlayForcedMoves();
    bool Search(int budget);
};
