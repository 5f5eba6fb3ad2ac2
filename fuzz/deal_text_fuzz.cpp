// SPDX-License-Identifier: GPL-3.0-or-later
// A stock given as text, as --stock takes it: either a deal of the max number
// chosen, whose text reads back the same, or a fault that leaves the game as it was.
#include "deal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Finding(const char* what)
{
    std::fprintf(stderr, "deal text fuzz: %s\n", what);
    std::abort();
}

std::string StockText(const TGame& game)
{
    std::string text;
    for (int k = 1; k <= game.Stock.Count; ++k)
        text += (k > 1 ? " " : "") + CardText(game, game.Stock.Cards[k]);
    return text;
}

bool SameStock(const TGame& a, const TGame& b)
{
    if (a.Stock.Count != b.Stock.Count)
        return false;
    for (int k = 1; k <= a.Stock.Count; ++k)
        if (a.Stock.Cards[k] != b.Stock.Cards[k])
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the max number, the rest is the text.
    const int n = MinMaxNumber + 2 * (data[0] % ((MaxMaxNumber - MinMaxNumber) / 2 + 1));
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    TGameState before{};
    SetMaxNumber(before.Game, n);
    std::string plain;
    for (int face = 1; face <= n; ++face)
        for (int copy = face <= 4 ? 1 : 0; copy < 4; ++copy)
            plain += std::to_string(face) + " ";
    if (DealFromText(before, n, plain))
        Finding("the plain deal is refused");

    TGameState state = before;
    if (DealFromText(state, n, text)) {
        if (!SameStock(state.Game, before.Game))
            Finding("a refused stock changed the game");
        return 0;
    }
    if (state.Game.Stock.Count != StockSizeFor(n) || state.Game.MaxNumber != n)
        Finding("a stock of the wrong size was taken");
    TGameState again = before;
    if (DealFromText(again, n, StockText(state.Game)) || !SameStock(again.Game, state.Game))
        Finding("a stock taken does not read back the same");
    return 0;
}
