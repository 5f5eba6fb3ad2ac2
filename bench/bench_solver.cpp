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
    // What sumwin-solve allows one game by default on a machine with 8 GiB
    // available (half of it, an eighth kept spare), so the large rows meet
    // the memory bound the tool's runs meet.
    options.MemoryLimit = std::size_t{3584} << 20;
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

// A deal won in 36 positions, by a solver made for it with the table a job of
// sumwin-solve gets by default: what the first game of a run pays, and every
// game that reaches parts of the table no game before it touched.
void FreshSolverTrivialDeal(benchmark::State& bench)
{
    TGameState state{};
    if (DealFromText(state, 5, "4 2 5 4 1 2 5 3 3 2 1 5 4 5 3 1")) {
        bench.SkipWithError("the deal does not read");
        return;
    }
    TSolverOptions options;
    options.MaxNodes = 2000000;
    options.TableEntries = std::size_t{1} << 19;
    for (auto _ : bench) {
        TSolver solver(options);
        benchmark::DoNotOptimize(solver.Solve(state.Game, RuleType::Standard).Result);
    }
}
BENCHMARK(FreshSolverTrivialDeal)->Unit(benchmark::kMillisecond)->UseRealTime();

struct TRow {
    const char* Name;
    int N;
    RegularSort Sort;
    RuleType Rule;
    int Threads;
    int Iterations;  // 0: as many as the benchmark library chooses
};

constexpr TRow Rows[] = {
    {"Shuffled13", 13, RegularSort::Off, RuleType::Standard, 1, 0},
    {"Shuffled13Threads4", 13, RegularSort::Off, RuleType::Standard, 4, 0},
    {"Shuffled13Chojin", 13, RegularSort::Off, RuleType::Chojin, 1, 0},
    {"Shuffled13ChojinThreads4", 13, RegularSort::Off, RuleType::Chojin, 4, 0},
    {"ReversePlay13", 13, RegularSort::On, RuleType::Standard, 1, 0},
    {"ReversePlay13Chojin", 13, RegularSort::On, RuleType::Chojin, 1, 0},
    {"ReversePlay25", 25, RegularSort::On, RuleType::Standard, 1, 0},
    {"Shuffled21", 21, RegularSort::Off, RuleType::Standard, 1, 0},
    // The large deals take seconds each: a fixed count of the set's first deals
    // keeps a run short and makes before and after solve the same deals.
    {"Shuffled17Threads4", 17, RegularSort::Off, RuleType::Standard, 4, 4},
    {"Shuffled17ChojinThreads4", 17, RegularSort::Off, RuleType::Chojin, 4, 4},
    {"Shuffled19Threads4", 19, RegularSort::Off, RuleType::Standard, 4, 4},
    {"Shuffled19ChojinThreads4", 19, RegularSort::Off, RuleType::Chojin, 4, 4},
    {"Shuffled25Threads4", 25, RegularSort::Off, RuleType::Standard, 4, 4},
    {"Shuffled25ChojinThreads4", 25, RegularSort::Off, RuleType::Chojin, 4, 4},
};

const bool Registered = [] {
    for (const TRow& row : Rows) {
        auto* bench = benchmark::RegisterBenchmark((std::string("SolveBench/") + row.Name).c_str(), SolveBench,
                                                   row.N, row.Sort, row.Rule, row.Threads)
                          ->Unit(benchmark::kMillisecond)
                          ->UseRealTime();
        if (row.Iterations > 0)
            bench->Iterations(row.Iterations);
    }
    return true;
}();

}  // namespace
