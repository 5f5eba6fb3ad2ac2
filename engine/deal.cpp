#include "deal.h"

namespace {

constexpr double ReturnToStockChance = 0.3;  // reverse play: a discard top back to the stock
constexpr double ToDiscardChance = 0.5;      // reverse play: a foundation top to a discard pile

int DiscardTotal(const TGame& game)
{
    int total = 0;
    for (int d = 1; d <= 4; ++d)
        total += game.DiscardPiles[d].Count;
    return total;
}

int FoundationTotal(const TGame& game)
{
    int total = 0;
    for (int f = 1; f <= 4; ++f)
        total += game.Foundations[f].Count;
    return total;
}

}  // namespace

void DealShuffled(TGame& game, TRandomSource& random)
{
    const int n = game.MaxNumber;
    TCardPile& stock = game.Stock;
    stock.Count = game.StockSize;
    for (int k = 1; k <= game.StockSize; ++k)
        stock.Cards[k] = static_cast<TByte>((k + 4) % n);
    for (int k = game.StockSize; k >= 1; --k) {
        const int r = random.RandomInt(k) + 1;
        const TByte card = stock.Cards[r];
        stock.Cards[r] = stock.Cards[k];
        stock.Cards[k] = card;
    }
}

void ReturnDiscardTop(TGame& game, TRandomSource& random)
{
    assert(!game.DiscardsEmpty);
    int d;
    do
        d = random.RandomInt(4) + 1;
    while (game.DiscardPiles[d].Count == 0);
    TCardPile& pile = game.DiscardPiles[d];
    Push(game.Stock, pile.Top());
    --pile.Count;
    game.DiscardsEmpty = DiscardTotal(game) == 0;
}

void TakeFoundationTop(TGame& game, RuleType ruleType, TRandomSource& random)
{
    assert(!game.AllAtBase);
    int f;
    do
        f = random.RandomInt(4) + 1;
    while (game.Foundations[f].Count < 2);
    TFoundationPile& foundation = game.Foundations[f];
    const double y = random.RandomReal();
    if (y <= ToDiscardChance) {
        const int d = random.RandomInt(PilesInPlay(ruleType)) + 1;
        Push(game.DiscardPiles[d], foundation.Top());
        game.DiscardsEmpty = false;
    } else {
        Push(game.Stock, foundation.Top());
    }
    --foundation.Count;
    game.AllAtBase = FoundationTotal(game) <= 4;
}

void DealByReversePlay(TGame& game, RuleType ruleType, TRandomSource& random)
{
    const int n = game.MaxNumber;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= n; ++j)
            game.Foundations[i].Cards[j] = static_cast<TByte>((i * j) % n);
        game.Foundations[i].Count = static_cast<TByte>(n);
        game.DiscardPiles[i].Count = 0;
    }
    game.Stock.Count = 0;
    game.AllAtBase = false;
    game.DiscardsEmpty = true;
    while (!(game.AllAtBase && game.DiscardsEmpty)) {
        if (game.AllAtBase)
            ReturnDiscardTop(game, random);
        else if (game.DiscardsEmpty)
            TakeFoundationTop(game, ruleType, random);
        else if (random.RandomReal() <= ReturnToStockChance)
            ReturnDiscardTop(game, random);
        else
            TakeFoundationTop(game, ruleType, random);
    }
    assert(game.Stock.Count == game.StockSize);
}

void NewDeal(TGameState& state, RegularSort regularSort, RuleType ruleType, TRandomSource& random)
{
    TGame& game = state.Game;
    if (regularSort == RegularSort::On)
        DealByReversePlay(game, ruleType, random);
    else
        DealShuffled(game, random);
    game.SavedStock = game.Stock;
    StartGame(state);
}
