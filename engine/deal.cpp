// SPDX-License-Identifier: GPL-3.0-or-later
#include "deal.h"

#include "text_words.h"

#include <vector>

namespace {

// Fills the stock for a new game by a shuffle, by taking a finished game apart at random, or from
// face numbers given as text. Whichever way is used, the stock is copied to SavedStock before
// StartGame resets the other piles, so that RestartGame can deal it again. Reverse play is steered
// by AllAtBase and DiscardsEmpty, which its two step functions keep in line with the pile counts.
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

// The slots first take 5 to 4n modulo n: four of each value, less one each of the base cards 1 to
// 4. For n = 13 that is 5 to 52, 48 cards. Then each slot, from the top down, swaps with a random
// one at or below it, so no card is lost or doubled.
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
    // Draws again until it hits a pile with cards; with all four empty this would never end.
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
    // A foundation with one card holds only its base, which must stay.
    do
        f = random.RandomInt(4) + 1;
    while (game.Foundations[f].Count < 2);
    TFoundationPile& foundation = game.Foundations[f];
    const double y = random.RandomReal();
    if (y <= ToDiscardChance) {
        // Under Chojin this gives 1 to 3, so pile 4 stays empty.
        const int d = random.RandomInt(PilesInPlay(ruleType)) + 1;
        Push(game.DiscardPiles[d], foundation.Top());
        game.DiscardsEmpty = false;
    } else {
        Push(game.Stock, foundation.Top());
    }
    --foundation.Count;
    // No count falls below 1, so a total of 4 means one card on each foundation.
    game.AllAtBase = FoundationTotal(game) <= 4;
}

// Each step is a move of play run backwards, and the last card put on the stock is the first one
// played, so the steps in reverse order win the deal. A card leaves its foundation once and a
// discard pile at most once, so the loop ends with 4n - 4 cards in the stock.
void DealByReversePlay(TGame& game, RuleType ruleType, TRandomSource& random)
{
    const int n = game.MaxNumber;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= n; ++j)
            game.Foundations[i].Cards[j] = FoundationSlotValue(i, j, n);
        game.Foundations[i].Count = static_cast<TByte>(n);
        game.DiscardPiles[i].Count = 0;
    }
    game.Stock.Count = 0;
    game.AllAtBase = false;
    game.DiscardsEmpty = true;
    while (!(game.AllAtBase && game.DiscardsEmpty)) {
        // Together with the loop condition, these tests keep the steps' preconditions: with all at
        // base, some discard pile still holds cards.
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

namespace {

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r';
}

}  // namespace

std::string StockErrorText(const TStockError& error, std::string_view name)
{
    const std::string deal = "a deal for max number " + std::to_string(error.MaxNumber) + " holds ";
    switch (error.Kind) {
    case TStockError::TKind::NotAFace:
        return std::string(name) + ": '" + error.Word + "' is not a face number from 1 to " +
               std::to_string(error.MaxNumber);
    case TStockError::TKind::WrongSize:
        return std::string(name) + " holds " + std::to_string(error.Given) + " cards; " + deal +
               std::to_string(error.Expected);
    case TStockError::TKind::WrongCards:
        break;
    }
    return std::string(name) + " holds " + std::to_string(error.Given) + " cards of face " + std::to_string(error.Face) +
           "; " + deal + std::to_string(error.Expected);
}

std::optional<TStockError> DealFromText(TGameState& state, int n, std::string_view text)
{
    assert(IsValidMaxNumber(n));
    TStockError error;
    error.MaxNumber = n;
    std::vector<int> faces;
    for (const std::string_view word : SplitWords(text, IsSeparator)) {
        const std::optional<int> face = DecimalValue(word, n);
        if (!face || *face < 1) {
            error.Kind = TStockError::TKind::NotAFace;
            error.Word = std::string(word);
            return error;
        }
        faces.push_back(*face);
    }
    const int size = StockSizeFor(n);
    if (static_cast<int>(faces.size()) != size) {
        error.Kind = TStockError::TKind::WrongSize;
        error.Given = static_cast<int>(faces.size());
        error.Expected = size;
        return error;
    }

    // A shuffled deal holds four of each value less the base cards; a reverse-play
    // deal the cards the foundations take.
    std::vector<int> given(static_cast<std::size_t>(n) + 1, 0), shuffled(given), reverse(given);
    for (int face : faces)
        ++given[static_cast<std::size_t>(face)];
    for (int face = 1; face <= n; ++face)
        shuffled[static_cast<std::size_t>(face)] = face <= 4 ? 3 : 4;
    // When 3 divides n, foundation 3 repeats values: for n = 9 it runs 3, 6, 9, 3 and so on, and
    // the stock holds six 9s instead of four.
    for (int f = 1; f <= 4; ++f)
        for (int j = 2; j <= n; ++j)
            ++reverse[static_cast<std::size_t>(FaceNumber(FoundationSlotValue(f, j, n), n))];
    if (given != shuffled && given != reverse) {
        // The counts are known to differ from the shuffled ones here, so the search stops by face
        // n.
        int face = 1;
        while (given[static_cast<std::size_t>(face)] == shuffled[static_cast<std::size_t>(face)])
            ++face;
        error.Kind = TStockError::TKind::WrongCards;
        error.Face = face;
        error.Given = given[static_cast<std::size_t>(face)];
        error.Expected = shuffled[static_cast<std::size_t>(face)];
        return error;
    }

    // Built apart and copied to state only when complete; face n is stored as 0.
    TGameState dealt{};
    SetMaxNumber(dealt.Game, n);
    TCardPile& stock = dealt.Game.Stock;
    for (int face : faces)
        Push(stock, static_cast<TByte>(face % n));
    dealt.Game.SavedStock = stock;
    StartGame(dealt);
    state = dealt;
    return std::nullopt;
}
