// SPDX-License-Identifier: GPL-3.0-or-later
#include "sat_support.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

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

bool TSatStopper::terminate()
{
    Stopped = Stopped || Told();
    return Stopped;
}

bool TSatStopper::Posing(const CaDiCaL::Solver& solver, double clauseLength)
{
    if (terminate())
        return true;
    if (Limits.MemoryShare > 0 && ProblemBytes(solver, clauseLength, 0) > Limits.MemoryShare) {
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
            OverMemory = true;
            return true;
        }
    }
    return Limits.UseDeadline && now >= Limits.Deadline;
}

namespace {

// Counts the clauses learnt and their literals, and takes none of them.
class TLearnCounter : public CaDiCaL::Learner {
public:
    explicit TLearnCounter(std::uint64_t& count) : Count(count) {}
    bool learning(int size) override
    {
        ++Count;
        Literals += static_cast<std::uint64_t>(size);
        return false;
    }
    void learn(int) override {}
    double MeanLength(std::uint64_t since) const
    {
        return Count > since ? static_cast<double>(Literals) / static_cast<double>(Count - since) : 0;
    }

private:
    std::uint64_t& Count;
    std::uint64_t Literals = 0;
};

// Conflicts between two looks at a problem's size: a look costs about as
// much as a few conflicts, and a problem grows by a few megabytes in these.
constexpr int ConflictsPerLook = 4096;

}  // namespace

std::size_t ProblemBytes(const CaDiCaL::Solver& solver, double originalLength, double learntLength)
{
    // Measured against the process's growth on N = 25 problems of both kinds
    // (400,000 to 740,000 clauses, 80 to 160 MiB): a clause's header, its
    // watches and its place in CaDiCaL's lists, and its literals twice over,
    // as the clause arena is copied when collected.
    constexpr double clauseBytes = 150, literalBytes = 8, variableBytes = 200;
    const double bytes = variableBytes * solver.active() +
                         (clauseBytes + literalBytes * originalLength) * static_cast<double>(solver.irredundant()) +
                         (clauseBytes + literalBytes * learntLength) * static_cast<double>(solver.redundant());
    return static_cast<std::size_t>(bytes);
}

int SolveWithin(CaDiCaL::Solver& solver, TSatStopper& stopper, const TSatLimits& limits, double originalLength,
                std::uint64_t& learnt)
{
    const std::uint64_t before = learnt;
    TLearnCounter counter(learnt);
    solver.connect_terminator(&stopper);
    solver.connect_learner(&counter);
    int answer = 0;
    for (;;) {
        std::int64_t slice = limits.MemoryShare > 0 ? ConflictsPerLook : std::int64_t{1} << 30;
        if (limits.MaxConflicts > 0) {
            const std::int64_t left = limits.MaxConflicts - static_cast<std::int64_t>(learnt);
            if (left <= 0)
                break;
            slice = std::min(slice, left);
        }
        solver.limit("conflicts", static_cast<int>(slice));
        answer = solver.solve();
        if (answer != 0 || stopper.Stopped)
            break;
        if (limits.MemoryShare > 0 &&
            ProblemBytes(solver, originalLength, counter.MeanLength(before)) > limits.MemoryShare) {
            stopper.OverMemory = true;
            break;
        }
    }
    solver.disconnect_terminator();
    solver.disconnect_learner();
    return answer;
}
