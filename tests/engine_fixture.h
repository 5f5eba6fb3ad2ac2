// SPDX-License-Identifier: GPL-3.0-or-later
// Compact positions and the invariants of play, shared by the engine tests.
#pragma once

#include "engine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// Builds a game from text such as "n 13 / stock 5 9 3 / d1 7 2 / f3 3" where
// numbers are face numbers, bottom card first, and "f3 3" gives foundation 3
// a count of 3 (its cards follow from the rules). Unnamed piles are empty or
// at their base card.
inline TGameState Position(const std::string& text)
{
    TGameState state{};
    SetMaxNumber(state.Game, DefaultMaxNumber);
    std::vector<std::pair<std::string, std::vector<int>>> parts;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (word == "/")
            continue;
        if (!std::isdigit(static_cast<unsigned char>(word[0])))
            parts.push_back({word, {}});
        else
            parts.back().second.push_back(std::stoi(word));
    }
    for (auto& [name, numbers] : parts)
        if (name == "n")
            SetMaxNumber(state.Game, numbers.at(0));
    TGame& game = state.Game;
    StartGame(state);
    game.Stock.Count = 0;
    const int n = game.MaxNumber;
    for (auto& [name, numbers] : parts) {
        TCardPile* pile = nullptr;
        if (name == "stock")
            pile = &game.Stock;
        else if (name.size() == 2 && name[0] == 'd')
            pile = &game.DiscardPiles[name[1] - '0'];
        else if (name.size() == 2 && name[0] == 'f') {
            const int f = name[1] - '0';
            auto& foundation = game.Foundations[f];
            foundation.Count = static_cast<TByte>(numbers.at(0));
            for (int j = 1; j <= foundation.Count; ++j)
                foundation.Cards[j] = static_cast<TByte>((f * j) % n);
        }
        if (pile)
            for (int face : numbers)
                pile->Cards[++pile->Count] = static_cast<TByte>(face % n);
    }
    game.Points = 0;
    for (int f = 1; f <= 4; ++f)
        game.Points = static_cast<TByte>(game.Points + game.Foundations[f].Count - 1);
    game.SavedStock = game.Stock;
    return state;
}

// Face numbers of a pile, bottom card first.
template <int Capacity>
std::string Faces(const TGame& game, const TPile<Capacity>& pile)
{
    std::string text;
    for (int k = 1; k <= pile.Count; ++k)
        text += (k > 1 ? " " : "") + CardText(game, pile.Cards[k]);
    return text;
}

// The whole state in words, for comparing after a move.
inline std::string Describe(const TGameState& state)
{
    const TGame& game = state.Game;
    std::string text = "stock " + Faces(game, game.Stock);
    for (int d = 1; d <= 4; ++d)
        text += " / d" + std::to_string(d) + " " + Faces(game, game.DiscardPiles[d]);
    text += " / f";
    for (int f = 1; f <= 4; ++f)
        text += " " + std::to_string(game.Foundations[f].Count);
    text += " / points " + std::to_string(game.Points);
    if (state.UndoAvailable)
        text += " / last " + std::to_string(game.LastSource) + ">" + std::to_string(game.LastTarget);
    return text;
}

// How many cards of each value the whole game holds.
inline std::vector<int> ValueCounts(const TGame& game)
{
    std::vector<int> counts(game.MaxNumber, 0);
    auto add = [&](const auto& pile) {
        for (int k = 1; k <= pile.Count; ++k)
            ++counts.at(pile.Cards[k]);
    };
    for (int i = 1; i <= 4; ++i) {
        add(game.Foundations[i]);
        add(game.DiscardPiles[i]);
    }
    add(game.Stock);
    return counts;
}

// The invariants that every sequence of moves and undos keeps.
inline void ExpectInvariants(const TGame& game, const std::vector<int>& dealtCounts)
{
    const int n = game.MaxNumber;
    int total = game.Stock.Count;
    int foundationCards = 0;
    ASSERT_LE(game.Stock.Count, game.StockSize);
    for (int i = 1; i <= 4; ++i) {
        const auto& foundation = game.Foundations[i];
        ASSERT_GE(foundation.Count, 1);
        ASSERT_LE(foundation.Count, n);
        for (int j = 1; j <= foundation.Count; ++j)
            ASSERT_EQ(foundation.Cards[j], (i * j) % n) << "foundation " << i << " slot " << j;
        ASSERT_LE(game.DiscardPiles[i].Count, game.StockSize);
        total += foundation.Count + game.DiscardPiles[i].Count;
        foundationCards += foundation.Count;
    }
    ASSERT_EQ(total, 4 * n);
    ASSERT_EQ(game.Points, foundationCards - 4);
    ASSERT_EQ(ValueCounts(game), dealtCounts);
}
