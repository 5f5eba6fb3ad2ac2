// SPDX-License-Identifier: GPL-3.0-or-later
// Exact solver: whether a position can still be won, and a winning sequence of
// moves; several searches side by side, the first to decide answering.
#pragma once

#include "moves.h"
#include "search_roles.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TSearchPool;

enum class TSolveResult : TByte { Won, Lost, Unknown };

// "won", "lost" or "unknown": the word every output of a result uses.
const char* ResultWord(TSolveResult result);

// Conflicts a satisfiability search is allowed for each position of the node
// limit: about as long on the clock as the depth-first searches take for theirs.
constexpr std::uint64_t NodesPerConflict = 10;

struct TSolverOptions {
    std::uint64_t MaxNodes = 0;  // 0: no limit
    double MaxSeconds = 0;       // 0: no limit
    // Once it reads true, from any thread or a signal handler, every search gives
    // up within a few milliseconds and the solve says Unknown.
    const std::atomic<bool>* Cancel = nullptr;
    // Bytes the whole process may hold (0: no limit). The satisfiability
    // searches, whose problems grow as they learn, give up as Unknown once it
    // holds more, or once a search's own problem outgrows its fixed share of
    // what the table leaves; the depth-first ones keep to their table and go on.
    std::size_t MemoryLimit = 0;
    // Lost positions remembered, at the widest key, by all searches together;
    // each search's share is rounded down to a power of two, at least 16. 80 bytes
    // each, allocated once by the solver and reused by later solves; narrower keys
    // (N = 13: 40 bytes) fit more in that space.
    std::size_t TableEntries = std::size_t{1} << 20;
    // Searches run side by side, each on its own thread under its own move
    // ordering, each with its share of the table and the whole node and time
    // limits; the first to decide stops the others. Hard deals that one ordering
    // leaves undecided another often wins at once. 1 to MaxThreads.
    int Threads = 1;
    // From two threads on, some searches pose the position as one
    // satisfiability problem instead of searching depth first: they win at once
    // many deals whose wins the others bury. Which ones, and when they start,
    // AssignSearchRoles (search_roles.h) says. Their limit is MaxNodes / 10
    // conflicts each.
    bool UseSatisfiability = true;
    // Each shortcut can be switched off, so tests can hold it against plain search.
    bool UseTable = true;
    bool UseForcedMoves = true;
    bool UseReachProof = true;   // some card or slot unreachable even with the stock free
    bool UseSymmetry = true;     // one move only onto identical discard piles
    bool UseMoveOrder = true;    // one order only of moves that commute
};

// The bytes the table of options takes: what the memory bound leaves the
// satisfiability problems is the rest.
constexpr std::size_t LostTableEntryBytes = 80;  // at the widest key
constexpr std::size_t TableBytes(const TSolverOptions& options) { return options.TableEntries * LostTableEntryBytes; }

struct TSolution {
    TSolveResult Result = TSolveResult::Unknown;
    std::vector<TMove> Moves;  // when won: from the position to the win
    std::uint64_t Nodes = 0;         // positions searched
    std::uint64_t Conflicts = 0;     // conflicts of the satisfiability searches
    // How often each shortcut applied, so tests can tell that they ran.
    std::uint64_t ForcedMoves = 0;
    std::uint64_t ReachProofs = 0;
    std::uint64_t TableHits = 0;
    std::uint64_t SymmetrySkips = 0;
    std::uint64_t OrderSkips = 0;  // positions searched with moves left to an earlier order
};

class TSolver {
public:
    explicit TSolver(const TSolverOptions& options = {});
    ~TSolver();
    TSolver(const TSolver&) = delete;
    TSolver& operator=(const TSolver&) = delete;

    // Solves the position as play left it. Under Chojin discard pile 4 is not in
    // play. Requires the invariants of play (foundation counts 1..N holding their
    // sequences, a valid MaxNumber).
    TSolution Solve(const TGame& game, RuleType ruleType);

    const TSolverOptions& Options() const { return Settings; }

private:
    struct TSearch;
    TSolverOptions Settings;
    std::atomic<bool> Decided{false};  // some search has decided this solve
    std::vector<std::unique_ptr<TSearch>> Searches;
    std::unique_ptr<TSearchPool> Pool;  // threads for the searches after the first
    // The solve under way, which the helpers read.
    struct TRound {
        const TGame* Game = nullptr;
        RuleType Rule = RuleType::Standard;
        std::chrono::steady_clock::time_point Deadline;
    } Current;
    TSearchRoles Roles;  // this deal's
    void WakeHelpers(bool late);
    // For a deal of this max number (0 before any) and rule type.
    void AssignRoles(int maxNumber, RuleType ruleType);
    bool GoesOnAsExactProblem(const TSearch& first, std::chrono::steady_clock::time_point deadline) const;
};

// A fresh solver for one position.
TSolution Solve(const TGame& game, RuleType ruleType, const TSolverOptions& options = {});
