// SPDX-License-Identifier: GPL-3.0-or-later
// The moves of play, their legality, points, the win, and the one-level undo.
#pragma once

#include "game.h"

#include <array>

// One move, in the move codes the undo records: stock to discard pile d, stock
// to foundation f, or discard pile d to foundation f.
struct TMove {
    TByte Source;  // 1-4 a discard pile, 5 the stock
    TByte Target;  // 1-4 a discard pile, 6-9 foundation 1-4

    static constexpr TMove StockToDiscard(int d) { return {StockCode, static_cast<TByte>(d)}; }
    static constexpr TMove StockToFoundation(int f) { return {StockCode, FoundationCode(f)}; }
    static constexpr TMove DiscardToFoundation(int d, int f) { return {static_cast<TByte>(d), FoundationCode(f)}; }

    constexpr bool FromStock() const { return Source == StockCode; }
    constexpr bool ToDiscard() const { return IsDiscardCode(Target); }
    // The foundation a move to a foundation goes to.
    constexpr int Foundation() const { return Target - StockCode; }
    friend bool operator==(const TMove&, const TMove&) = default;
};

// Five sources, each onto up to four foundations, and the stock onto four piles.
constexpr int MaxLegalMoves = 5 * 4 + 4;

// A position's legal moves, held in place so that listing them allocates nothing.
struct TMoveList {
    std::array<TMove, MaxLegalMoves> Items{};
    int Count = 0;

    const TMove* begin() const { return Items.data(); }
    const TMove* end() const { return Items.data() + Count; }
    int size() const { return Count; }
    bool empty() const { return Count == 0; }
    const TMove& operator[](int k) const { return Items[static_cast<std::size_t>(k)]; }
};

// Every legal move: to the foundations from the piles in play and then from the
// stock, each onto foundations 1-4 in turn; then the stock onto each pile in play.
TMoveList LegalMoves(const TGame& game, RuleType ruleType);

// Whether move is one of LegalMoves: any codes may be given.
bool IsLegalMove(const TGame& game, RuleType ruleType, TMove move);

enum class TMoveOutcome : TByte { Illegal, Played, Won };

// Plays move if it is legal, by the operations below; an illegal move changes nothing.
TMoveOutcome PlayMove(TGameState& state, RuleType ruleType, TMove move);

// The unchecked operations of the rules, for callers that have checked already.

// Whether the top card of source (move code 1-5) may go on foundation f (1-4).
// Requires the source to hold a card.
bool CanMoveToFoundation(const TGame& game, int source, int f);

// Moves the source's top card to foundation f and reports whether the game is
// now won. Requires CanMoveToFoundation(source, f).
bool MoveToFoundation(TGameState& state, int source, int f);

// Moves the stock's top card to discard pile d (1-4). Requires a card in the
// stock and d in play under the current rule type.
void MoveStockToDiscard(TGameState& state, int d);

// Takes back the last move. Requires UndoAvailable.
void UndoLastMove(TGameState& state);

inline bool UndoAvailable(const TGameState& state) { return state.UndoAvailable; }

// All four foundations complete.
bool IsWon(const TGame& game);
