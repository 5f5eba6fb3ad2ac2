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
    // While a problem is posed, between clauses: terminate(), or its problem
    // has outgrown the search's share of memory already.
    bool Posing(const CaDiCaL::Solver& solver, double clauseLength);
    // The bytes of the search's own problem, as posed and as learnt clauses
    // add to it, none counted as deleted.
    std::size_t OwnBytes = 0;
    bool OverMemory = false;  // gave up because of memory
    bool Stopped = false;     // told to stop, out of time or over the memory bound

private:
    bool Told();
    const TSatLimits& Limits;
    std::chrono::steady_clock::time_point NextLook{};
};

// Bytes a problem posed to CaDiCaL holds, from its counts of variables and
// clauses and the mean length of its clauses. Not while it solves.
std::size_t ProblemBytes(const CaDiCaL::Solver& solver, double clauseLength);

// Solves the problem posed to `solver` within the limits, counting its
// conflicts into `learnt`: CaDiCaL's answer, or 0 when stopped or out of its
// limits. `clauseLength`: the mean length of the problem's clauses.
int SolveWithin(CaDiCaL::Solver& solver, TSatStopper& stopper, const TSatLimits& limits, double clauseLength,
                std::uint64_t& learnt);

// CaDiCaL's answers.
constexpr int SatSatisfiable = 10;
constexpr int SatUnsatisfiable = 20;
