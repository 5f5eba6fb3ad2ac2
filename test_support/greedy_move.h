// SPDX-License-Identifier: GPL-3.0-or-later
// One move of the greedy player that the allocation test and the playout
// benchmark both run, so that both measure the same play.
#pragma once

#include "engine.h"

// The first legal move to a foundation, else the stock's card onto a random
// discard pile; false when nothing can move.
inline bool PlayGreedyMove(TGameState& state, TRandomSource& random)
{
    const TMoveList moves = LegalMoves(state.Game, RuleType::Standard);
    if (moves.empty())
        return false;
    // Foundation moves come first, so the first move is one when there is any.
    const TMove move = moves[0].ToDiscard() ? TMove::StockToDiscard(random.RandomInt(4) + 1) : moves[0];
    PlayMove(state, RuleType::Standard, move);
    return true;
}
