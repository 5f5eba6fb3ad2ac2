// SPDX-License-Identifier: GPL-3.0-or-later
#include "game.h"

// Turns stored card values into face numbers and text, works out what a foundation takes next, and
// puts a game at its beginning. SetMaxNumber must come first, since the other functions rely on
// MaxNumber and StartGame also on StockSize.
int FaceNumber(const TGame& game, int x)
{
    const int n = game.MaxNumber;
    assert(n >= 1 && x >= 0 && x <= 4 * n);
    // With n = 13, values 0, 13 and 26 give 13, and 14 gives 1. Adding n keeps the remainder from
    // going negative at x = 0.
    return ((x + n - 1) % n) + 1;
}

std::string CardText(const TGame& game, int x)
{
    // At most two digits, so the text stays in the string's own buffer.
    const int face = FaceNumber(game, x);
    std::string text;
    if (face >= 10)
        text.push_back(static_cast<char>('0' + face / 10));
    text.push_back(static_cast<char>('0' + face % 10));
    return text;
}

TByte NextNeeded(const TGame& game, int i)
{
    const TFoundationPile& foundation = game.Foundations[i];
    assert(foundation.Count < game.MaxNumber);
    // Foundation 3 with 4 cards and n = 13 needs 15 % 13 = 2.
    return static_cast<TByte>((i * (foundation.Count + 1)) % game.MaxNumber);
}

void SetMaxNumber(TGame& game, int n)
{
    assert(IsValidMaxNumber(n));
    game.MaxNumber = static_cast<TByte>(n);
    game.StockSize = static_cast<TByte>(4 * n - 4);
}

void StartGame(TGameState& state)
{
    TGame& game = state.Game;
    assert(IsValidMaxNumber(game.MaxNumber) && game.StockSize == 4 * game.MaxNumber - 4);
    game.Points = 0;
    game.Stock.Count = game.StockSize;
    for (int i = 1; i <= 4; ++i) {
        game.DiscardPiles[i].Count = 0;
        game.Foundations[i].Count = 1;
        game.Foundations[i].Cards[1] = static_cast<TByte>(i);
    }
    state.UndoAvailable = false;
}

void RestartGame(TGameState& state)
{
    // The copy comes first because StartGame resets only the stock's count, not its cards.
    state.Game.Stock = state.Game.SavedStock;
    StartGame(state);
}
