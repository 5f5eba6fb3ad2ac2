// SPDX-License-Identifier: GPL-3.0-or-later
#include "thread_pool.h"

#include <bit>
#include <cassert>

// Runs each member's work on a thread of its own, once for each round queued. Wake sets bits in
// Queued and raises Busy; a thread clears its bit, works outside the lock and lowers Busy, and
// WaitIdle returns at zero. Lock guards these fields but not Threads, so Add must not overlap
// Wake.
TSearchPool::~TSearchPool()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        Quit = true;
    }
    WakeUp.notify_all();
    for (std::thread& thread : Threads)
        thread.join();
}

void TSearchPool::Add(std::function<void()> work, std::function<void()> afterwards)
{
    const std::size_t member = Threads.size();
    assert(member < MaxMembers);
    const std::uint64_t bit = std::uint64_t{1} << member;
    Threads.emplace_back([this, bit, work = std::move(work), afterwards = std::move(afterwards)] {
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(Lock);
                WakeUp.wait(guard, [&] { return Quit || (Queued & bit) != 0; });
                if (Quit)
                    return;
                Queued &= ~bit;
            }
            work();
            {
                std::lock_guard<std::mutex> guard(Lock);
                if (--Busy == 0)
                    Idle.notify_one();
            }
            // Busy has already dropped, so WaitIdle may return while this still runs.
            afterwards();
        }
    });
}

void TSearchPool::Wake(std::uint64_t members)
{
    // With 3 threads the mask is 7, dropping bits that no thread would clear; shifting by 64 would
    // be undefined.
    if (Threads.size() < MaxMembers)
        members &= (std::uint64_t{1} << Threads.size()) - 1;
    if (members == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Busy counts rounds still to finish, so a member already queued adds none.
        Busy += std::popcount(members & ~Queued);
        Queued |= members;
    }
    WakeUp.notify_all();
}

void TSearchPool::WaitIdle()
{
    std::unique_lock<std::mutex> guard(Lock);
    Idle.wait(guard, [&] { return Busy == 0; });
}
