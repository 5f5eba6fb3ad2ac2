// SPDX-License-Identifier: GPL-3.0-or-later
#include "thread_pool.h"

#include <bit>
#include <cassert>

// Runs one fixed job per thread, again each time that thread is woken. Wake raises a member's
// entry in Round and adds it to Busy; the thread notices the new number, runs its work and takes
// itself off Busy, and WaitIdle sleeps until Busy is zero. Round, Busy and Quit change only under
// Lock.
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
    Threads.emplace_back([this, member, work = std::move(work), afterwards = std::move(afterwards)] {
        // Starting from zero means a wake that comes before the thread first waits is still
        // noticed.
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(Lock);
                WakeUp.wait(guard, [&] { return Quit || Round[member] != seen; });
                if (Quit)
                    return;
                seen = Round[member];
            }
            work();
            {
                std::lock_guard<std::mutex> guard(Lock);
                if (--Busy == 0)
                    Idle.notify_one();
            }
            afterwards();
        }
    });
}

void TSearchPool::Wake(std::uint64_t members)
{
    // Shifting by 64 would be undefined, so a full pool skips the mask; three threads give 7.
    if (Threads.size() < MaxMembers)
        members &= (std::uint64_t{1} << Threads.size()) - 1;
    if (members == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Busy += std::popcount(members);
        for (std::size_t m = 0; m < Threads.size(); ++m)
            if ((members >> m & 1) != 0)
                ++Round[m];
    }
    WakeUp.notify_all();
}

void TSearchPool::WaitIdle()
{
    std::unique_lock<std::mutex> guard(Lock);
    Idle.wait(guard, [&] { return Busy == 0; });
}
