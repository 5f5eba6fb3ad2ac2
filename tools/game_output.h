// SPDX-License-Identifier: GPL-3.0-or-later
// One game's result as sumwin-solve prints it: the stock, the result and its
// time, and the winning moves in the words a player follows.
#pragma once

#include "engine.h"
#include "solve_job.h"

#include <cstdint>
#include <string>

// The stock's face numbers, bottom card first, as --stock takes them.
std::string StockText(const TGame& game);

// The lines for one game: its result, and the moves that win it or why there are none.
void PrintOne(const TGameState& state, RuleType rule, const TTimed& timed, double timeLimit, std::uint64_t nodeLimit);

// "game K of seed S, ": where a fault names a dealt game.
std::string GameText(std::uint64_t game, std::uint32_t seed);
