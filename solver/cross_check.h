// SPDX-License-Identifier: GPL-3.0-or-later
// A result to trust: the depth-first searches and the satisfiability search each
// decide the position on their own, and a loss stands only when both prove it.
#pragma once

#include "sat_search.h"
#include "solver.h"

#include <memory>
#include <string>
#include <vector>

// The searches whose answer a checked result rests on: both, one of them (the
// other ran out of budget), or neither. An unknown result may still have one
// search behind it: a loss that the other could not confirm.
enum class TDecidedBy : TByte { Both, DepthFirst, Satisfiability, Neither };

// What one kind of search said on its own.
struct TSearchAnswer {
    TSolveResult Result = TSolveResult::Unknown;
    std::vector<TMove> Moves;     // when won
    std::uint64_t Positions = 0;  // the depth-first searches'
    std::uint64_t Conflicts = 0;  // the satisfiability search's
    double Ms = 0;
};

struct TCrossCheck {
    // Won when either search won with moves that replay; Lost only when both
    // proved it; otherwise Unknown, and Unknown whenever Fault is set.
    TSolveResult Result = TSolveResult::Unknown;
    std::vector<TMove> Moves;  // when won: the replayed win
    TDecidedBy DecidedBy = TDecidedBy::Neither;
    TSearchAnswer DepthFirst, Satisfiability;
    // One search won and the other proved it lost: one of them is wrong.
    bool Disagree = false;
    // Empty when the answers are sound; else which search said what, in words.
    std::string Fault;
};

// Both searches in turn, each with the whole node, time and memory limits of
// options and the depth-first ones on options.Threads threads. Made once and
// reused, it keeps its table allocated, but no solve sees what an earlier one
// or the other search learnt.
class TCrossChecker {
public:
    explicit TCrossChecker(const TSolverOptions& options);
    ~TCrossChecker();
    TCrossChecker(const TCrossChecker&) = delete;
    TCrossChecker& operator=(const TCrossChecker&) = delete;

    // Requires the invariants of play, as TSolver::Solve does.
    TCrossCheck Check(const TGame& game, RuleType ruleType);

private:
    TSolverOptions Settings;
    std::unique_ptr<TSolver> DepthFirst;
    TSatSearch Sat;
};

// A fresh checker for one position.
TCrossCheck CrossCheck(const TGame& game, RuleType ruleType, const TSolverOptions& options = {});

// The combined answer of two answers already found: each win is replayed
// through the rules before it counts.
TCrossCheck CombineAnswers(const TGame& game, RuleType ruleType, TSearchAnswer depthFirst,
                           TSearchAnswer satisfiability);
