// SPDX-License-Identifier: GPL-3.0-or-later
// What the solver holds besides its answers: the threads its searches run on,
// the memory it hands back, and the pages of its table.
#include "engine_fixture.h"
#include "sat_search.h"
#include "solver.h"
#include "thread_pool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A member woken again while its round runs, twice before the next one
// starts, runs one more round; the pool then goes idle. A pool that counted
// each wake as a round would wait for one that never runs.
TEST(SearchPoolTest, WakesBeforeARoundStartsAddOneRound)
{
    auto pool = std::make_unique<TSearchPool>();
    std::mutex lock;
    std::condition_variable changed;
    int runs = 0;
    bool release = false;
    pool->Add(
        [&] {
            std::unique_lock<std::mutex> guard(lock);
            ++runs;
            changed.notify_all();
            changed.wait(guard, [&] { return release; });
        },
        [] {});
    pool->Wake(1);
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return runs == 1; });
    }
    pool->Wake(1);
    pool->Wake(1);
    {
        const std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    changed.notify_all();

    // Waited for on a thread of its own, so that a pool that never goes idle
    // fails the test instead of hanging it.
    auto idle = std::make_shared<std::promise<void>>();
    std::future<void> done = idle->get_future();
    TSearchPool* waited = pool.get();
    std::thread waiter([waited, idle] {
        waited->WaitIdle();
        idle->set_value();
    });
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the pool never went idle";
        // The waiter still uses the pool: both are left to the end of the process.
        waiter.detach();
        (void)pool.release();
        return;
    }
    waiter.join();
    const std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(runs, 2);
}

// Several searches that meet the memory budget at once trim at once. Under the
// sanitizers glibc's trimming is set up by its first call, which crashes most
// times when made on several threads at once: each child process makes the
// very first calls, from eight threads started together.
TEST(TrimFreedMemoryTest, ManyThreadsTrimmingAtOnceIsSafe)
{
    constexpr int Processes = 40;
    constexpr int Threads = 8;
    int crashed = 0;
    for (int p = 0; p < Processes; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::atomic<int> ready{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([&ready] {
                    ready.fetch_add(1);
                    while (ready.load() < Threads) {
                    }
                    TrimFreedMemory();
                });
            for (std::thread& thread : threads)
                thread.join();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        crashed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(crashed, 0) << "of " << Processes << " processes";
}

// Memory in large pages, which the kernel clears whole when first touched.
std::uint64_t LargePageKiB()
{
    std::ifstream smaps("/proc/self/smaps_rollup");
    const std::string key = "AnonHugePages:";
    for (std::string line; std::getline(smaps, line);)
        if (line.compare(0, key.size(), key) == 0)
            return std::stoull(line.substr(key.size()));
    ADD_FAILURE() << "no " << key << " in /proc/self/smaps_rollup";
    return 0;
}

// A deal decided within its first few dozen positions touches its table in
// a few small pages: clearing a large page on first touch takes milliseconds,
// a hundred times the whole search, and a trivial deal stalled for each one.
TEST(SolverTableTest, ADealDecidedAtOnceTouchesNoLargePage)
{
    TSolverOptions options;
    options.Threads = 1;
    options.TableEntries = std::size_t{1} << 20;
    TSolver solver(options);
    TGameState state{};
    ASSERT_FALSE(DealFromText(state, 5, "4 2 5 4 1 2 5 3 3 2 1 5 4 5 3 1"));
    const std::uint64_t before = LargePageKiB();
    const TSolution solution = solver.Solve(state.Game, RuleType::Standard);
    const std::uint64_t after = LargePageKiB();
    ASSERT_EQ(solution.Result, TSolveResult::Won);
    ASSERT_LT(solution.Nodes, 100u);
    EXPECT_EQ(after, before) << "KiB in large pages";
}

}  // namespace
