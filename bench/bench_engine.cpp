// SPDX-License-Identifier: GPL-3.0-or-later
// Deal and playout speed of the engine. Run by hand: build/bench/bench_engine
#include "engine.h"
#include "greedy_move.h"

#include <benchmark/benchmark.h>

namespace {

void DealBench(benchmark::State& bench, int n, RegularSort sort)
{
    TStdRandom random(1);
    TGameState state{};
    SetMaxNumber(state.Game, n);
    for (auto _ : bench) {
        NewDeal(state, sort, RuleType::Standard, random);
        benchmark::DoNotOptimize(state.Game.Stock.Cards[1]);
    }
}

// A random playout: legal moves to foundations first, else the stock to a random pile.
void PlayoutBench(benchmark::State& bench, int n)
{
    TStdRandom random(2);
    TGameState state{};
    SetMaxNumber(state.Game, n);
    long moves = 0;
    for (auto _ : bench) {
        NewDeal(state, RegularSort::On, RuleType::Standard, random);
        while (PlayGreedyMove(state, random))
            ++moves;
        benchmark::DoNotOptimize(state.Game.Points);
    }
    bench.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(DealBench, Shuffled13, 13, RegularSort::Off);
BENCHMARK_CAPTURE(DealBench, Shuffled25, 25, RegularSort::Off);
BENCHMARK_CAPTURE(DealBench, ReversePlay13, 13, RegularSort::On);
BENCHMARK_CAPTURE(DealBench, ReversePlay25, 25, RegularSort::On);
BENCHMARK_CAPTURE(PlayoutBench, Playout13, 13);
BENCHMARK_CAPTURE(PlayoutBench, Playout25, 25);
