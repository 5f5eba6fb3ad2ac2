// SPDX-License-Identifier: GPL-3.0-or-later
#include "random_source.h"

#include <cassert>
#include <chrono>

// Supplies random numbers from a seeded generator, or from fixed lists that repeat once used up.
// In both, each call moves the stream on, so the order of calls decides the results.
int TStdRandom::RandomInt(int n)
{
    assert(n >= 1);
    // Rejection keeps every answer equally likely.
    const auto range = static_cast<std::uint32_t>(n);
    // The largest multiple of range that fits. For range 10 it is 4294967290, and the six draws
    // from there up are redrawn.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % range;
    std::uint32_t draw;
    do
        draw = static_cast<std::uint32_t>(Generator());
    while (draw >= limit);
    return static_cast<int>(draw % range);
}

double TStdRandom::RandomReal()
{
    // 53 random bits, the full precision of a double.
    const std::uint64_t high = Generator() >> 5;
    const std::uint64_t low = Generator() >> 6;
    return static_cast<double>((high << 26) | low) * 0x1.0p-53;
}

void TStdRandom::SeedRandom()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // Folds the high half of the tick count into the 32 bits the seed keeps.
    Generator.seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

TScriptedRandom::TScriptedRandom(std::vector<int> ints, std::vector<double> reals)
    : Ints(std::move(ints)), Reals(std::move(reals))
{
}

int TScriptedRandom::RandomInt(int n)
{
    assert(n >= 1 && !Ints.empty());
    int answer = Ints[static_cast<std::size_t>(IntDraws++) % Ints.size()];
    // With n = 4, an entry of -1 becomes 3.
    if (answer < 0)
        answer += n;
    assert(answer >= 0 && answer < n);
    return answer;
}

double TScriptedRandom::RandomReal()
{
    assert(!Reals.empty());
    return Reals[static_cast<std::size_t>(RealDraws++) % Reals.size()];
}
