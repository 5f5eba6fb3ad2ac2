// SPDX-License-Identifier: GPL-3.0-or-later
// What every satisfiability search shares: how it is stopped, what it counts,
// and how one problem is handed to CaDiCaL under a search's limits.
#pragma once

#include "sat_search.h"

#include <cadical.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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

// Whether the moves, played through the rules from the position, are all
// legal and end in the win, and nothing comes after it: a model read back as
// moves is judged by the rules themselves.
bool LineWins(const TGame& game, RuleType ruleType, const std::vector<TMove>& moves);

// A fresh CaDiCaL under a search's settings.
std::unique_ptr<CaDiCaL::Solver> NewSatSolver(const TSatLimits& limits);

// What the searches of an exact problem share around posing it and reading
// it back: TProblem(game, ruleType, solver) with Impossible(), Empty(),
// Encode(stopper, eager, boundCrossings) and Decode(game, ruleType, moves).
// `kept` holds the problem after, `learnt` its conflicts; the eager rule goes
// with the settings for wins.
template <typename TProblem>
TSolveResult SolveExactProblem(const TGame& game, RuleType ruleType, const TSatLimits& limits, double clauseLength,
                               std::unique_ptr<CaDiCaL::Solver>& kept, std::uint64_t& learnt,
                               std::vector<TMove>& moves)
{
    moves.clear();
    kept.reset();
    learnt = 0;
    if (CardsOutOfPlay(game, ruleType))
        return TSolveResult::Lost;
    kept = NewSatSolver(limits);
    TProblem problem(game, ruleType, *kept);
    if (problem.Impossible())
        return TSolveResult::Lost;
    if (problem.Empty())
        return TSolveResult::Won;
    TSatStopper stopper(limits);
    int answer = 0;
    if (problem.Encode(stopper, limits.TunedForWins, limits.BoundCrossings))
        answer = SolveWithin(*kept, stopper, limits, clauseLength, learnt);
    if (answer == SatUnsatisfiable)
        return TSolveResult::Lost;
    if (answer == SatSatisfiable && problem.Decode(game, ruleType, moves))
        return TSolveResult::Won;
    moves.clear();
    if (stopper.OverMemory) {
        // Searches side by side share the memory bound: free it at once for the others.
        kept.reset();
        TrimFreedMemory();
    }
    return TSolveResult::Unknown;
}
