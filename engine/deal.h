// SPDX-License-Identifier: GPL-3.0-or-later
// Dealing a new game: an ordinary shuffle, or a finished game played backwards
// at random so that the deal can always be won.
#pragma once

#include "game.h"
#include "random_source.h"

#include <optional>
#include <string>
#include <string_view>

// Fills the stock by the method RegularSort chooses, saves it and starts the game.
void NewDeal(TGameState& state, RegularSort regularSort, RuleType ruleType, TRandomSource& random);

// The steps of NewDeal, open for tests.
void DealShuffled(TGame& game, TRandomSource& random);
void DealByReversePlay(TGame& game, RuleType ruleType, TRandomSource& random);
// Requires DiscardsEmpty to be false.
void ReturnDiscardTop(TGame& game, TRandomSource& random);
// Requires AllAtBase to be false.
void TakeFoundationTop(TGame& game, RuleType ruleType, TRandomSource& random);

// What is wrong with a stock given as text.
struct TStockError {
    enum class TKind : TByte {
        NotAFace,   // Word is not a face number from 1 to MaxNumber
        WrongSize,  // Given cards where a deal holds Expected
        WrongCards, // Given cards of Face where a shuffled deal holds Expected
    };
    TKind Kind = TKind::NotAFace;
    int MaxNumber = 0;
    std::string Word;
    int Given = 0;
    int Expected = 0;
    int Face = 0;
};

// The fault in one line, after the name the stock was given under, such as
// "--stock holds 47 cards; a deal for max number 13 holds 48".
std::string StockErrorText(const TStockError& error, std::string_view name);

// A game at its beginning with the stock the text gives: face numbers from 1 to
// n, bottom card first, separated by spaces, tabs, commas or line breaks. The
// stock must hold the cards of a shuffled or a reverse-play deal for n (they
// differ when 3 divides n); the rule type plays no part in that. On a fault,
// names it and leaves state as it was. Requires IsValidMaxNumber(n).
std::optional<TStockError> DealFromText(TGameState& state, int n, std::string_view text);
