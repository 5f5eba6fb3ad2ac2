// The moves of play, their legality, points, the win, and the one-level undo.
#pragma once

#include "game.h"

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
