// SPDX-License-Identifier: GPL-3.0-or-later
// A position of play as one line of text, so that a game in progress can be
// handed to the solver's tool and read back from its command line:
//   max: 13; rules: standard; foundation 1: 1 2; foundation 2: 2; foundation 3: 3;
//   foundation 4: 4 8; discard 1: 5 9; discard 2:; discard 3: 11; discard 4:;
//   stock: 5 9 3 7 ...
// (one line; face numbers, every pile bottom card first, the stock as --stock
// gives it, so its last card is the one in play). docs/position-text.md has it all.
#pragma once

#include "game.h"
#include "result.h"

#include <string>
#include <string_view>

// The line for the position. Requires the invariants of play, and discard pile
// 4 empty under Chojin.
std::string PositionText(const TGame& game, RuleType ruleType);

struct TGivenPosition {
    // Points follow from the foundations; there is no move to take back, and
    // the saved stock is the position's stock, since no deal is known.
    TGameState State{};
    RuleType Rule = RuleType::Standard;
};

// The position a line gives, or the one fault that stops it, such as
// "foundation 2 is out of step: its card 3 is 5, where it takes 6". Spaces and
// tabs may be doubled anywhere; every other departure from what PositionText
// writes is a fault, and so is a position no game reaches: a foundation out of
// step, a card under Chojin on discard pile 4, other cards than a deal holds.
TResult<TGivenPosition> PositionFromText(std::string_view text);
