// One move of the greedy player that the allocation test and the playout
// benchmark both run, so that both measure the same play.
#pragma once

#include "engine.h"

// The first card that goes to a foundation, else the stock's card onto a
// random discard pile; false when nothing can move.
inline bool PlayGreedyMove(TGameState& state, TRandomSource& random)
{
    const TGame& game = state.Game;
    for (int s = 1; s <= 5; ++s) {
        const TCardPile& pile = s == StockCode ? game.Stock : game.DiscardPiles[s];
        for (int f = 1; f <= 4 && pile.Count > 0; ++f)
            if (CanMoveToFoundation(game, s, f)) {
                MoveToFoundation(state, s, f);
                return true;
            }
    }
    if (game.Stock.Count > 0) {
        MoveStockToDiscard(state, random.RandomInt(4) + 1);
        return true;
    }
    return false;
}
