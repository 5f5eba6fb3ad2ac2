// What Rule > Max does with the dialog's answer.
#pragma once

#include "engine.h"

// On OK the bar's position p becomes the max number 2p + 1 and a new deal
// follows, even when p is unchanged; any other result leaves the game alone.
// Returns whether it dealt, so the caller knows to show the new game and title.
bool ApplyMaxNumberResult(int modalResult, int position, TGameState& state,
                          RegularSort regularSort, RuleType ruleType, TRandomSource& random);
