#include "moves.h"

namespace {

TCardPile& SourcePile(TGame& game, int source)
{
    assert(source == StockCode || IsDiscardCode(source));
    return source == StockCode ? game.Stock : game.DiscardPiles[source];
}

template <int Capacity>
void Push(TPile<Capacity>& pile, TByte card)
{
    assert(pile.Count < Capacity);
    ++pile.Count;
    pile.Cards[pile.Count] = card;
}

}  // namespace

bool CanMoveToFoundation(const TGame& game, int source, int f)
{
    assert(f >= 1 && f <= 4);
    const TCardPile& pile = source == StockCode ? game.Stock : game.DiscardPiles[source];
    const TByte card = pile.Top();
    if (game.Foundations[f].Count >= game.MaxNumber)
        return false;
    return card == NextNeeded(game, f);
}

bool IsWon(const TGame& game)
{
    for (int f = 1; f <= 4; ++f)
        if (game.Foundations[f].Count != game.MaxNumber)
            return false;
    return true;
}

bool MoveToFoundation(TGameState& state, int source, int f)
{
    TGame& game = state.Game;
    assert(CanMoveToFoundation(game, source, f));
    TCardPile& pile = SourcePile(game, source);
    Push(game.Foundations[f], pile.Top());
    --pile.Count;
    ++game.Points;
    game.LastSource = static_cast<TByte>(source);
    game.LastTarget = FoundationCode(f);
    state.UndoAvailable = true;
    return IsWon(game);
}

void MoveStockToDiscard(TGameState& state, int d)
{
    TGame& game = state.Game;
    assert(IsDiscardCode(d) && game.Stock.Count >= 1);
    Push(game.DiscardPiles[d], game.Stock.Top());
    --game.Stock.Count;
    game.LastSource = StockCode;
    game.LastTarget = static_cast<TByte>(d);
    state.UndoAvailable = true;
}

void UndoLastMove(TGameState& state)
{
    TGame& game = state.Game;
    assert(state.UndoAvailable);
    if (IsDiscardCode(game.LastTarget)) {
        TCardPile& pile = game.DiscardPiles[game.LastTarget];
        Push(game.Stock, pile.Top());
        --pile.Count;
    } else {
        assert(IsFoundationCode(game.LastTarget));
        TFoundationPile& foundation = game.Foundations[game.LastTarget - 5];
        assert(foundation.Count >= 2);
        Push(SourcePile(game, game.LastSource), foundation.Top());
        --foundation.Count;
        --game.Points;
    }
    state.UndoAvailable = false;
}
