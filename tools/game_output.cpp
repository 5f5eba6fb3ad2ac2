// SPDX-License-Identifier: GPL-3.0-or-later
// The lines a game's result takes, for a given stock and a single dealt game.
#include "game_output.h"

#include "run_summary.h"

#include <cstdio>

std::string StockText(const TGame& game)
{
    std::string text;
    for (int k = 1; k <= game.Stock.Count; ++k)
        text += (k > 1 ? " " : "") + CardText(game, game.Stock.Cards[k]);
    return text;
}

namespace {

// Replays the solution through the engine's own moves, writing each in words.
void PrintMoves(TGameState state, RuleType rule, const std::vector<TMove>& moves)
{
    std::printf("moves:\n");
    int number = 0;
    for (const TMove& move : moves) {
        const std::string words = MoveText(state.Game, move);
        PlayMove(state, rule, move);
        std::printf("%4d. %s\n", ++number, words.c_str());
    }
}

// "the depth-first search and the event-order problem": the searches a result rests on.
std::string DecidedText(const TDecidedBy& decided)
{
    const bool member[] = {decided.DepthFirst, decided.PlayTimes, decided.EventOrder, decided.SlotMerge};
    std::vector<std::string> names;
    for (int search = 0; search < CheckSearches; ++search)
        if (member[search])
            names.push_back(CheckSearchName(search));
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return text;
}

// The cross-check's answers in a line, and what they add up to.
std::string CheckText(const TCrossCheck& check)
{
    const auto answer = [](int search, const TSearchAnswer& each, const std::string& spent) {
        // Without its leading "the": the line reads "cross-check: depth-first search lost in ...".
        const std::string said = each.Stopped ? "stopped after " : std::string(ResultWord(each.Result)) + " in ";
        return std::string(CheckSearchName(search) + 4) + " " + said + TimeText(each.Ms) + " (" + spent + ")";
    };
    std::string text = "cross-check: " +
                       answer(0, check.DepthFirst, std::to_string(check.DepthFirst.Positions) + " positions") + ", " +
                       answer(1, check.PlayTimes, std::to_string(check.PlayTimes.Conflicts) + " conflicts") + ", " +
                       answer(2, check.EventOrder, std::to_string(check.EventOrder.Conflicts) + " conflicts") + ", " +
                       answer(3, check.SlotMerge, std::to_string(check.SlotMerge.Conflicts) + " conflicts") + ": ";
    const std::string by = DecidedText(check.DecidedBy);
    if (check.Result == TSolveResult::Won)
        return text + "won by " + by + ", its moves replayed";
    if (check.Result == TSolveResult::Lost)
        return text + "lost, proved by " + by;
    if (check.DecidedBy.Count() == 1)
        return text + "lost to " + by + " only, not trusted";
    return text + "decided by none";
}

// The limits a game left unknown ran into, as the line after the result says them.
std::string LimitsText(double timeLimit, std::uint64_t nodeLimit)
{
    std::string text = "not decided within ";
    if (timeLimit > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", timeLimit);
        text += std::string("the time limit (") + seconds + " s), ";
    }
    if (nodeLimit > 0)
        text += "the node limit (" + std::to_string(nodeLimit) + " positions), ";
    return text + "or the memory";
}

}  // namespace

void PrintOne(const TGameState& state, RuleType rule, const TTimed& timed, double timeLimit, std::uint64_t nodeLimit)
{
    std::printf("%s in %s (%llu positions searched)\n", ResultWord(timed.Solution.Result), TimeText(timed.Ms).c_str(),
                static_cast<unsigned long long>(timed.Solution.Nodes));
    if (timed.Check)
        std::printf("%s\n", CheckText(*timed.Check).c_str());
    if (timed.Solution.Result == TSolveResult::Won)
        PrintMoves(state, rule, timed.Solution.Moves);
    else if (timed.Solution.Result == TSolveResult::Lost)
        std::printf("no sequence of moves wins this game\n");
    else
        std::printf("%s\n", LimitsText(timeLimit, nodeLimit).c_str());
}

std::string GameText(std::uint64_t game, std::uint32_t seed)
{
    return "game " + std::to_string(game) + " of seed " + std::to_string(seed) + ", ";
}
