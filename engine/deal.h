// Dealing a new game: an ordinary shuffle, or a finished game played backwards
// at random so that the deal can always be won.
#pragma once

#include "game.h"
#include "random_source.h"

// Fills the stock by the method RegularSort chooses, saves it and starts the game.
void NewDeal(TGameState& state, RegularSort regularSort, RuleType ruleType, TRandomSource& random);

// The steps of NewDeal, open for tests.
void DealShuffled(TGame& game, TRandomSource& random);
void DealByReversePlay(TGame& game, RuleType ruleType, TRandomSource& random);
// Requires DiscardsEmpty to be false.
void ReturnDiscardTop(TGame& game, TRandomSource& random);
// Requires AllAtBase to be false.
void TakeFoundationTop(TGame& game, RuleType ruleType, TRandomSource& random);
