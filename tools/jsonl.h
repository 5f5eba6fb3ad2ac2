// SPDX-License-Identifier: GPL-3.0-or-later
// One game of a seeded run as one line of JSON, written by a run with
// --format jsonl and read back by --summarize.
#pragma once

#include "cross_check.h"
#include "game.h"
#include "result.h"
#include "solver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The most games a run deals from one seed.
constexpr std::uint64_t MaxGamesOfSeed = 10000000;

struct TGameRecord {
    int MaxNumber = 13;
    bool Chojin = false;
    bool Regular = false;  // dealt by reverse play
    std::uint32_t Seed = 0;
    std::uint64_t Game = 0;  // the game's place in the seed's stream, from 1
    std::string Stock;       // face numbers, bottom card first, as --stock takes them
    TSolveResult Result = TSolveResult::Unknown;
    // Only in a cross-checked run: the searches the result rests on.
    std::optional<TDecidedBy> Decided;
    std::vector<TMove> Moves;
    std::uint64_t Positions = 0;
    std::uint64_t Conflicts = 0;
    double Ms = 0;
};

// "none" or some of "depth-first", "play-times" and "event-order" joined by
// "+": which searches a cross-checked result rests on, as the tool prints it
// and a record holds it.
std::string DecidedWord(TDecidedBy decided);
// The searches of such a word; also the words "both", "satisfiability" and
// "neither" of older records.
std::optional<TDecidedBy> DecidedFromWord(std::string_view word);

// The line, without its end of line.
std::string RecordLine(const TGameRecord& record);

// Milliseconds as a record holds them, so that a run and a summary of its
// records tally the very same times.
double RecordedMs(double ms);

// The record on the line, or what is wrong with it.
TResult<TGameRecord> ParseRecord(std::string_view line);

// The game a well-formed record is of, at its start, or why the record cannot
// be true: its stock is no deal for its max number, a "won" game's moves do
// not win it through the engine's own rules, or a "lost" game has moves.
// Whether the stock is the deal of the record's seed and game is for the
// summary to tell, which deals the seeds' games.
TResult<TGameState> RecordDeal(const TGameRecord& record);
