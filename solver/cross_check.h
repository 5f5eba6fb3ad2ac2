// SPDX-License-Identifier: GPL-3.0-or-later
// A result to trust: four searches decide the position each on its own and
// side by side, the depth-first searches and three different satisfiability
// problems, and a loss stands only when two of them prove it.
#pragma once

#include "merge_encoding.h"
#include "order_encoding.h"
#include "sat_search.h"
#include "solver.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The searches whose answers a checked result rests on: for a win those that
// won it, for a loss those that proved it; an unknown result may still have
// one behind it, a loss that no other could confirm.
struct TDecidedBy {
    bool DepthFirst = false;
    bool PlayTimes = false;   // the satisfiability problem of the plays' times
    bool EventOrder = false;  // the satisfiability problem of the events' order
    bool SlotMerge = false;   // the satisfiability problem of the slots' merge
    int Count() const { return int{DepthFirst} + int{PlayTimes} + int{EventOrder} + int{SlotMerge}; }
    friend bool operator==(const TDecidedBy&, const TDecidedBy&) = default;
};

// What one search said on its own.
struct TSearchAnswer {
    TSolveResult Result = TSolveResult::Unknown;
    std::vector<TMove> Moves;     // when won
    std::uint64_t Positions = 0;  // the depth-first searches'
    std::uint64_t Conflicts = 0;  // a satisfiability search's
    double Ms = 0;
    // Unknown because the others had settled the answer first.
    bool Stopped = false;
};

struct TCrossCheck {
    // Won when some search won with moves that replay; Lost only when two
    // proved it; otherwise Unknown, and Unknown whenever Fault is set.
    TSolveResult Result = TSolveResult::Unknown;
    std::vector<TMove> Moves;  // when won: the replayed win
    TDecidedBy DecidedBy;
    TSearchAnswer DepthFirst, PlayTimes, EventOrder, SlotMerge;
    // One search won and another proved it lost: one of them is wrong.
    bool Disagree = false;
    // Empty when the answers are sound; else which search said what, in words.
    std::string Fault;
};

// When a check ends: once its answer is settled (a win replayed, or two
// proofs of a loss), the searches still running stopped; or only once every
// search has answered, for a check of the searches themselves.
enum class TCheckEnd { OnceSettled, EverySearchDone };

// The four searches side by side, each from the same start with the whole
// node and time limits of options, the depth-first ones on options.Threads
// threads and each satisfiability problem on one more. They share the memory
// bound: each problem has a third of what the depth-first table leaves. Made once
// and reused, it keeps its table allocated, but no solve sees what an earlier
// one or another search learnt.
class TCrossChecker {
public:
    explicit TCrossChecker(const TSolverOptions& options, TCheckEnd end = TCheckEnd::OnceSettled);
    ~TCrossChecker();
    TCrossChecker(const TCrossChecker&) = delete;
    TCrossChecker& operator=(const TCrossChecker&) = delete;

    // Requires the invariants of play, as TSolver::Solve does.
    TCrossCheck Check(const TGame& game, RuleType ruleType);

private:
    TSolverOptions Settings;
    TCheckEnd End;
    // Stops the searches still running: the answer is settled, or the caller cancelled.
    std::atomic<bool> Stop{false};
    std::unique_ptr<TSolver> DepthFirst;
    TSatSearch PlayTimes;
    TOrderSearch EventOrder;
    TMergeSearch SlotMerge;
};

// A fresh checker for one position.
TCrossCheck CrossCheck(const TGame& game, RuleType ruleType, const TSolverOptions& options = {});

// The combined answer of the answers already found: each win is replayed
// through the rules before it counts.
TCrossCheck CombineAnswers(const TGame& game, RuleType ruleType, TSearchAnswer depthFirst, TSearchAnswer playTimes,
                           TSearchAnswer eventOrder, TSearchAnswer slotMerge = {});

// The searches of a check, in the order they are named.
constexpr int CheckSearches = 4;
// The member of `decided` for search 0 (depth-first) to CheckSearches - 1.
bool& DecidedBySearch(TDecidedBy& decided, int search);
// "the depth-first search", "the play-times problem", "the event-order
// problem" or "the slot-merge problem".
const char* CheckSearchName(int search);
