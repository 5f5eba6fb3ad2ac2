// SPDX-License-Identifier: GPL-3.0-or-later
// What every satisfiability search shares: how it is stopped, what it counts,
// and how one problem is handed to CaDiCaL under a search's limits.
#pragma once

#include "sat_search.h"

#include <cadical.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>

// The process's resident memory as the kernel counts it: what a budget is
// about, whichever search or library holds it.
std::size_t ResidentBytes();

class TSatStopper : public CaDiCaL::Terminator {
public:
    explicit TSatStopper(const TSatLimits& limits) : Limits(limits) {}
    bool terminate() override;
    bool OverMemory = false;  // gave up because of memory

private:
    const TSatLimits& Limits;
    std::chrono::steady_clock::time_point NextLook{};
};

// Counts the clauses learnt and takes none of them.
class TSatLearnCounter : public CaDiCaL::Learner {
public:
    explicit TSatLearnCounter(std::uint64_t& count) : Count(count) {}
    bool learning(int) override
    {
        ++Count;
        return false;
    }
    void learn(int) override {}

private:
    std::uint64_t& Count;
};

// CaDiCaL's answers.
constexpr int SatSatisfiable = 10;
constexpr int SatUnsatisfiable = 20;
