// SPDX-License-Identifier: GPL-3.0-or-later
// sumwin-solve's command line: what it asks for, checked whole before anything
// is solved, each fault named as one line.
#pragma once

#include "engine.h"
#include "run_fault.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TArguments {
    int MaxNumber = DefaultMaxNumber;
    bool Chojin = false;
    bool Regular = false;
    std::optional<std::uint32_t> Seed;
    long Deals = 1;
    long First = 1;
    bool Jsonl = false;
    std::optional<std::uint64_t> MemoryMiB;
    std::vector<std::string> Summarize;
    std::optional<std::string> Stock;
    std::optional<std::string> Position;  // a game in progress, as docs/position-text.md writes it
    double TimeLimit = 10;
    int Jobs = 1;
    int Threads = 4;
    std::uint64_t NodeLimit = 0;
    bool Each = false;
    bool CrossCheck = false;
    bool Help = false;
};

TRunResult<TArguments> ParseArguments(int argc, char** argv);

// The face numbers of --stock as a game ready to play.
TRunResult<TGameState> StockGame(const std::string& text, int n);

// The line of --position as the game it describes, with its rule type.
TRunResult<TGivenPosition> PositionGame(const std::string& text);
