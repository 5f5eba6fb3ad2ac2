// SPDX-License-Identifier: GPL-3.0-or-later
#include "sat_support.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

// Measured against the process's growth on N = 25 problems of both kinds
// (400,000 to 740,000 clauses, 80 to 160 MiB): a clause's header, its
// watches and its place in CaDiCaL's lists, and its literals twice over, as
// the clause arena is copied when collected.
constexpr double ClauseBytes = 150, LiteralBytes = 8, VariableBytes = 200;

// Counts the clauses learnt, and the bytes they would hold were none ever
// deleted, and takes none of them.
class TLearnCounter : public CaDiCaL::Learner {
public:
    TLearnCounter(std::uint64_t& count, std::size_t& bytes) : Count(count), Bytes(bytes) {}
    bool learning(int size) override
    {
        ++Count;
        Bytes += static_cast<std::size_t>(ClauseBytes + LiteralBytes * size);
        return false;
    }
    void learn(int) override {}

private:
    std::uint64_t& Count;
    std::size_t& Bytes;
};

}  // namespace

std::size_t ResidentBytes()
{
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    unsigned long long size = 0, resident = 0;
    if (got <= 0 || std::sscanf(text, "%llu %llu", &size, &resident) != 2)
        return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t ProblemBytes(const CaDiCaL::Solver& solver, double clauseLength)
{
    return static_cast<std::size_t>(VariableBytes * solver.active() +
                                    (ClauseBytes + LiteralBytes * clauseLength) * static_cast<double>(solver.irredundant()));
}

bool TSatStopper::terminate()
{
    Stopped = Stopped || Told();
    return Stopped;
}

bool TSatStopper::Posing(const CaDiCaL::Solver& solver, double clauseLength)
{
    if (terminate())
        return true;
    if (Limits.MemoryShare > 0 && ProblemBytes(solver, clauseLength) > Limits.MemoryShare) {
        OverMemory = Stopped = true;
        return true;
    }
    return false;
}

bool TSatStopper::Told()
{
    if (Limits.Stop != nullptr && Limits.Stop->load(std::memory_order_relaxed))
        return true;
    if (Limits.Cancel != nullptr && Limits.Cancel->load(std::memory_order_relaxed))
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (Limits.MemoryLimit > 0 && now >= NextLook) {
        // Often enough that the problem cannot grow far past the limit between looks.
        NextLook = now + std::chrono::milliseconds(5);
        // Memory freed by earlier problems may still count as resident until
        // the allocator hands it back.
        if (ResidentBytes() > Limits.MemoryLimit && (TrimFreedMemory(), ResidentBytes() > Limits.MemoryLimit)) {
            // Over the bound, the searches over their shares give up, and a
            // search within its share goes on whatever the others hold: as
            // its own count never forgets a clause, some search is over
            // its share whenever the searches together are over the bound.
            // Far over it, all give up.
            const bool overShare = Limits.MemoryShare == 0 || OwnBytes > Limits.MemoryShare;
            if (overShare || ResidentBytes() > Limits.MemoryLimit + Limits.MemoryLimit / 8) {
                OverMemory = true;
                return true;
            }
        }
    }
    return Limits.UseDeadline && now >= Limits.Deadline;
}

int SolveWithin(CaDiCaL::Solver& solver, TSatStopper& stopper, const TSatLimits& limits, double clauseLength,
                std::uint64_t& learnt)
{
    if (limits.MaxConflicts > 0) {
        const std::int64_t left = limits.MaxConflicts - static_cast<std::int64_t>(learnt);
        if (left <= 0)
            return 0;
        solver.limit("conflicts", static_cast<int>(std::min<std::int64_t>(left, 1 << 30)));
    }
    // Searched in one go: solving in slices, to read the problem's size
    // between them, restarts CaDiCaL's schedules each time and took twice the
    // conflicts on N = 25 deals.
    stopper.OwnBytes = ProblemBytes(solver, clauseLength);
    TLearnCounter counter(learnt, stopper.OwnBytes);
    solver.connect_terminator(&stopper);
    solver.connect_learner(&counter);
    const int answer = solver.solve();
    solver.disconnect_terminator();
    solver.disconnect_learner();
    return answer;
}

void TrimFreedMemory()
{
    static std::mutex trimming;
    const std::lock_guard<std::mutex> guard(trimming);
    malloc_trim(0);
}

bool LineWins(const TGame& game, RuleType ruleType, const std::vector<TMove>& moves)
{
    TGameState state{game, false};
    bool won = IsWon(state.Game);
    for (const TMove move : moves) {
        if (won)
            return false;
        const TMoveOutcome outcome = PlayMove(state, ruleType, move);
        if (outcome == TMoveOutcome::Illegal)
            return false;
        won = outcome == TMoveOutcome::Won;
    }
    return won;
}

std::unique_ptr<CaDiCaL::Solver> NewSatSolver(const TSatLimits& limits)
{
    auto solver = std::make_unique<CaDiCaL::Solver>();
    // A clause that the units before it falsify is an answer, not news for standard output.
    solver->set("quiet", 1);
    if (limits.TunedForWins) {
        solver->configure("sat");
        solver->set("inprocessing", 0);
    }
    return solver;
}

TExactProblemSearch::TExactProblemSearch() = default;
TExactProblemSearch::~TExactProblemSearch() = default;

void TExactProblemSearch::Release()
{
    Kept.reset();
}
