// SPDX-License-Identifier: GPL-3.0-or-later
#include "moves.h"

namespace {

// The stock or a discard pile, of a game or of a const game.
template <typename Game>
auto& SourcePile(Game& game, int source)
{
    assert(source == StockCode || IsDiscardCode(source));
    // Both branches are piles of the same type, so this yields a reference to the pile itself,
    // const when the game is. Callers can change the pile through it.
    return source == StockCode ? game.Stock : game.DiscardPiles[source];
}

}  // namespace

bool CanMoveToFoundation(const TGame& game, int source, int f)
{
    assert(f >= 1 && f <= 4);
    const TByte card = SourcePile(game, source).Top();
    // A full foundation must be ruled out first, since NextNeeded requires room for one more card.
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
    // The card is copied before the source's count drops; the other way round, Top would read the
    // card below it.
    Push(game.Foundations[f], pile.Top());
    --pile.Count;
    ++game.Points;
    // These two codes are all that UndoLastMove has to go by, so each move must record them.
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
    // Only the stock can feed a discard pile, so the target alone tells where the card goes back
    // to. No point is taken off, as that move earned none.
    if (IsDiscardCode(game.LastTarget)) {
        TCardPile& pile = game.DiscardPiles[game.LastTarget];
        Push(game.Stock, pile.Top());
        --pile.Count;
    } else {
        assert(IsFoundationCode(game.LastTarget));
        // Target code 7 gives 7 - 5 = 2, the second foundation.
        TFoundationPile& foundation = game.Foundations[game.LastTarget - StockCode];
        assert(foundation.Count >= 2);
        Push(SourcePile(game, game.LastSource), foundation.Top());
        --foundation.Count;
        --game.Points;
    }
    // Only one move is recorded, so a second undo in a row has nothing to work from.
    state.UndoAvailable = false;
}

TMoveList LegalMoves(const TGame& game, RuleType ruleType)
{
    TMoveList moves;
    const int piles = PilesInPlay(ruleType);
    for (int source = 1; source <= StockCode; ++source) {
        // Under Chojin this skips source 4 but still reaches the stock, code 5.
        if (source > piles && source != StockCode)
            continue;
        if (SourcePile(game, source).Count == 0)
            continue;
        // One card may fit several foundations, and each fit is listed as its own move.
        for (int f = 1; f <= 4; ++f)
            if (CanMoveToFoundation(game, source, f))
                moves.Items[static_cast<std::size_t>(moves.Count++)] = {static_cast<TByte>(source), FoundationCode(f)};
    }
    if (game.Stock.Count > 0)
        for (int d = 1; d <= piles; ++d)
            moves.Items[static_cast<std::size_t>(moves.Count++)] = TMove::StockToDiscard(d);
    return moves;
}

bool IsLegalMove(const TGame& game, RuleType ruleType, TMove move)
{
    const int piles = PilesInPlay(ruleType);
    // Runs before SourcePile, which accepts only codes 1 to 5, so arbitrary codes are turned away
    // here.
    if (!move.FromStock() && !(IsDiscardCode(move.Source) && move.Source <= piles))
        return false;
    if (SourcePile(game, move.Source).Count == 0)
        return false;
    // Refuses moves from one discard pile to another, and under Chojin a move onto pile 4.
    if (move.ToDiscard())
        return move.FromStock() && move.Target <= piles;
    // The target code is checked first because Foundation gives a usable index only for codes 6 to
    // 9.
    return IsFoundationCode(move.Target) && CanMoveToFoundation(game, move.Source, move.Foundation());
}

TMoveOutcome PlayMove(TGameState& state, RuleType ruleType, TMove move)
{
    if (!IsLegalMove(state.Game, ruleType, move))
        return TMoveOutcome::Illegal;
    if (move.ToDiscard()) {
        MoveStockToDiscard(state, move.Target);
        return TMoveOutcome::Played;
    }
    return MoveToFoundation(state, move.Source, move.Foundation()) ? TMoveOutcome::Won : TMoveOutcome::Played;
}
