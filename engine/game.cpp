// SPDX-License-Identifier: GPL-3.0-or-later
#include "game.h"

// Turns stored values into face numbers and puts a game at its beginning, where SetMaxNumber must
// come before StartGame, which asserts that the sizes agree.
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
    // With n = 13, foundation 3 holding 3, 6, 9, 12 needs 3 * 5 mod 13 = 2.
    return FoundationSlotValue(i, foundation.Count + 1, game.MaxNumber);
}

void SetMaxNumber(TGame& game, int n)
{
    assert(IsValidMaxNumber(n));
    game.MaxNumber = static_cast<TByte>(n);
    game.StockSize = static_cast<TByte>(StockSizeFor(n));
}

void StartGame(TGameState& state)
{
    TGame& game = state.Game;
    assert(IsValidMaxNumber(game.MaxNumber) && game.StockSize == StockSizeFor(game.MaxNumber));
    game.Points = 0;
    game.Stock.Count = game.StockSize;
    for (int i = 1; i <= 4; ++i) {
        game.DiscardPiles[i].Count = 0;
        game.Foundations[i].Count = 1;
        game.Foundations[i].Cards[1] = FoundationSlotValue(i, 1, game.MaxNumber);
    }
    state.UndoAvailable = false;
}

void RestartGame(TGameState& state)
{
    // Copied before StartGame, which resets only the stock's count and would keep whatever cards
    // its slots held.
    state.Game.Stock = state.Game.SavedStock;
    StartGame(state);
}
