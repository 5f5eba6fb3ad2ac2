// SPDX-License-Identifier: GPL-3.0-or-later
// Solver speed on fixed sets of seeded deals. Run by hand: build/bench/bench_solver
#include "engine.h"
#include "solver.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int DealsPerSet = 64;

std::vector<TGame> SeededDeals(int n, RegularSort sort, RuleType rule)
{
    TStdRandom random(1);
    TGameState state{};
    SetMaxNumber(state.Game, n);
    std::vector<TGame> deals;
    for (int i = 0; i < DealsPerSet; ++i) {
        NewDeal(state, sort, rule, random);
        deals.push_back(state.Game);
    }
    return deals;
}

// One solve per iteration, going round the set; the node limit stands for the
// tool's one-second budget, so a hard deal counts as unknown rather than hanging.
// Threaded rows are timed by the clock on the wall, as a player waits.
void SolveBench(benchmark::State& bench, int n, RegularSort sort, RuleType rule, int threads)
{
    const std::vector<TGame> deals = SeededDeals(n, sort, rule);
    TSolverOptions options;
    options.MaxNodes = 2000000;
    options.Threads = threads;
    TSolver solver(options);
    std::size_t next = 0;
    long unknown = 0, nodes = 0;
    for (auto _ : bench) {
        const TSolution solution = solver.Solve(deals[next], rule);
        next = (next + 1) % deals.size();
        unknown += solution.Result == TSolveResult::Unknown;
        nodes += static_cast<long>(solution.Nodes);
        benchmark::DoNotOptimize(solution.Result);
    }
    bench.counters["unknown"] = benchmark::Counter(static_cast<double>(unknown), benchmark::Counter::kAvgIterations);
    bench.counters["threads"] = threads;
    bench.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

struct TRow {
    const char* Name;
    int N;
    RegularSort Sort;
    RuleType Rule;
    int Threads;
};

constexpr TRow Rows[] = {
    {"Shuffled13", 13, RegularSort::Off, RuleType::Standard, 1},
    {"Shuffled13Threads4", 13, RegularSort::Off, RuleType::Standard, 4},
    {"Shuffled13Chojin", 13, RegularSort::Off, RuleType::Chojin, 1},
    {"Shuffled13ChojinThreads4", 13, RegularSort::Off, RuleType::Chojin, 4},
    {"ReversePlay13", 13, RegularSort::On, RuleType::Standard, 1},
    {"ReversePlay13Chojin", 13, RegularSort::On, RuleType::Chojin, 1},
    {"ReversePlay25", 25, RegularSort::On, RuleType::Standard, 1},
    {"Shuffled21", 21, RegularSort::Off, RuleType::Standard, 1},
};

const bool Registered = [] {
    for (const TRow& row : Rows)
        benchmark::RegisterBenchmark((std::string("SolveBench/") + row.Name).c_str(), SolveBench, row.N, row.Sort,
                                     row.Rule, row.Threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

}  // namespace
