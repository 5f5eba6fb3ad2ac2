// SPDX-License-Identifier: GPL-3.0-or-later
// Threads made once and kept, each running its own work whenever it is woken:
// making and joining a thread costs about as much as solving an easy deal.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TSearchPool {
public:
    static constexpr int MaxMembers = 64;

    TSearchPool() = default;
    TSearchPool(const TSearchPool&) = delete;
    TSearchPool& operator=(const TSearchPool&) = delete;
    // Lets every thread finish its round, then joins them.
    ~TSearchPool();

    // A thread that sleeps until it is woken, then runs work, which must not
    // throw, and after it has counted as done, afterwards. Members are numbered
    // from 0 in the order they were added, at most MaxMembers.
    void Add(std::function<void()> work, std::function<void()> afterwards);
    // One more round for each member whose bit is set in members. A member
    // woken again before it has started its round runs that round once.
    void Wake(std::uint64_t members);
    // Until every thread woken has done its work.
    void WaitIdle();

private:
    std::mutex Lock;
    std::condition_variable WakeUp, Idle;
    std::uint64_t Queued = 0;  // woken and not yet started, one bit a member
    int Busy = 0;              // members queued or running
    bool Quit = false;
    std::vector<std::thread> Threads;
};
