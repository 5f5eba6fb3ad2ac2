// SPDX-License-Identifier: GPL-3.0-or-later
#include "thread_pool.h"

#include <cassert>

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

void TSearchPool::Add(int group, std::function<void()> work, std::function<void()> afterwards)
{
    assert(group >= 0 && group < Groups);
    Threads.emplace_back([this, group, work = std::move(work), afterwards = std::move(afterwards)] {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(Lock);
                WakeUp.wait(guard, [&] { return Quit || Round[group] != seen; });
                if (Quit)
                    return;
                seen = Round[group];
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
    ++Members[group];
}

void TSearchPool::Wake(int group)
{
    if (Members[group] == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Busy += Members[group];
        ++Round[group];
    }
    WakeUp.notify_all();
}

void TSearchPool::WaitIdle()
{
    std::unique_lock<std::mutex> guard(Lock);
    Idle.wait(guard, [&] { return Busy == 0; });
}
