// SPDX-License-Identifier: GPL-3.0-or-later
// A move in words, in positions reached by legal play: what is read names the
// top card of its source, and its words read back as the same move.
#include "deal.h"
#include "move_text.h"
#include "moves.h"
#include "random_source.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void Finding(const char* what)
{
    std::fprintf(stderr, "move text fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // The first bytes choose the deal, the rule type and how far to play it;
    // the rest is the text.
    const int n = MinMaxNumber + 2 * (data[0] % ((MaxMaxNumber - MinMaxNumber) / 2 + 1));
    const RuleType rule = data[1] & 1 ? RuleType::Chojin : RuleType::Standard;
    TStdRandom random(data[1] >> 1);
    TGameState state{};
    SetMaxNumber(state.Game, n);
    NewDeal(state, RegularSort::Off, rule, random);
    for (int k = 0; k < data[2]; ++k) {
        const TMoveList legal = LegalMoves(state.Game, rule);
        if (legal.empty())
            break;
        if (PlayMove(state, rule, legal[(k * 7 + data[2]) % legal.size()]) == TMoveOutcome::Won)
            return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::optional<TMove> move = ParseMove(state.Game, text);
    if (!move)
        return 0;
    const std::optional<TMove> again = ParseMove(state.Game, MoveText(state.Game, *move));
    if (!again || again->Source != move->Source || again->Target != move->Target)
        Finding("the words of a move read do not read back as the same move");
    PlayMove(state, rule, *move);  // legal or not, it may be tried
    return 0;
}
