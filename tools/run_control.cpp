// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C, failed writes, a closed pipe and the memory budget of sumwin-solve.
#include "run_control.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Decides when a run stops and how much memory it may take. The signal handler raises the two
// flags below, and long-running code polls them instead of being torn down midway. Output is
// checked by flushing: a failed flush becomes a TWriteError, but a broken pipe goes to
// EndForClosedPipe, which ends the process by signal. PlanMemory takes the tighter of the
// machine's and the cgroup's figures, shares the total evenly among the jobs and derives a table
// size from one share.
std::atomic<bool> Interrupted{false};
std::atomic<bool> Stopping{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

namespace {

void OnInterrupt(int)
{
    Interrupted.store(true);
    Stopping.store(true);
}

// A value in kB from a /proc/meminfo line such as "MemAvailable:  123 kB".
std::optional<std::uint64_t> MemInfoMiB(const char* key)
{
    std::ifstream file("/proc/meminfo");
    std::string name;
    std::uint64_t kb = 0;
    std::string unit;
    // Reads fields in threes, so a line without a unit would put the rest out of step and end the
    // loop; the key must stand before any such line, as MemTotal and MemAvailable do.
    while (file >> name >> kb >> unit)
        if (name == key)
            return kb / 1024;
    return std::nullopt;
}

// A cgroup's limit binds as hard as the machine's memory does.
std::optional<std::uint64_t> CgroupMiB(const char* file)
{
    std::ifstream in(std::string("/sys/fs/cgroup/") + file);
    std::uint64_t bytes = 0;
    // A cgroup without a limit holds the word "max", which fails to parse as a number and so
    // counts as no limit, just like an absent file.
    if (in >> bytes)
        return bytes >> 20;
    return std::nullopt;
}

std::uint64_t MachineMiB()
{
    // An unreadable total becomes the largest value, so that it bounds nothing and the cgroup
    // limit still can.
    std::uint64_t total = MemInfoMiB("MemTotal:").value_or(UINT64_MAX);
    if (const auto limit = CgroupMiB("memory.max"))
        total = std::min(total, *limit);
    return total;
}

std::uint64_t AvailableMiB()
{
    std::uint64_t available = MemInfoMiB("MemAvailable:").value_or(MachineMiB());
    const auto limit = CgroupMiB("memory.max");
    const auto used = CgroupMiB("memory.current");
    // Usage can stand above the limit for a while; the comparison gives 0 then, where the unsigned
    // subtraction would wrap to a huge amount.
    if (limit && used)
        available = std::min(available, *limit > *used ? *limit - *used : 0);
    return available;
}

// What the default leaves to the rest of the machine: the satisfiability
// searches of a large deal use all they are given, so the default is no more
// than the machine can spare.
constexpr std::uint64_t DefaultShareDivisor = 2;
// The table's part of a job: past this its hits barely grow, while the
// satisfiability searches of a large deal take all the rest.
constexpr std::uint64_t MostTableMiB = 1024;
// Each search thread's stack and working vectors, and the rest of a job.
std::uint64_t LeastJobMiB(int threads)
{
    // With 4 threads this is 24 + 32 = 56 MiB.
    return 24 + 8 * static_cast<std::uint64_t>(threads);
}
constexpr std::uint64_t TableEntryBytes = 80;

}  // namespace

std::string Quoted(std::string_view text)
{
    constexpr std::size_t Shown = 40;
    if (text.size() <= Shown)
        return "'" + std::string(text) + "'";
    return "'" + std::string(text.substr(0, Shown)) + "...' (" + std::to_string(text.size()) + " characters)";
}

void CatchInterrupt()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action after the first signal, which is how a second
    // Ctrl+C ends the program; SA_RESTART resumes an interrupted read or write instead of failing
    // it with EINTR.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

TRunOutcome FlushOrFail(std::FILE* out, const char* what)
{
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out))
        return std::nullopt;
    const int error = errno;
    if (error == EPIPE)
        return EndForClosedPipe();
    return RunFailed(std::string("cannot write ") + what + ": " + (error ? std::strerror(error) : "write error"));
}

TRunOutcome RequireStandardOutput()
{
    if (fcntl(STDOUT_FILENO, F_GETFL) == -1)
        return RunFailed("cannot write the results: standard output is closed");
    return std::nullopt;
}

bool ReaderGone(int fd)
{
    // No events are asked for because poll reports POLLERR and POLLHUP regardless; the zero
    // timeout makes it return at once.
    pollfd watch{fd, 0, 0};
    return poll(&watch, 1, 0) == 1 && (watch.revents & (POLLERR | POLLHUP)) != 0;
}

TRunFault EndForClosedPipe()
{
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    // SIGPIPE blocked by whoever started us: end all the same.
    return RunFailed("cannot write the results: the reader has gone");
}

TResult<TMemoryPlan> PlanMemory(int jobs, int threads, std::optional<std::uint64_t> memoryMiB)
{
    const auto count = static_cast<std::uint64_t>(jobs);
    const std::uint64_t least = count * LeastJobMiB(threads);
    std::uint64_t total = 0;
    if (memoryMiB) {
        const std::uint64_t machine = MachineMiB();
        if (*memoryMiB > machine)
            return Fail("--memory " + std::to_string(*memoryMiB) + " is more than the " + std::to_string(machine) +
                        " MiB this machine has");
        total = *memoryMiB;
    } else {
        total = AvailableMiB() / DefaultShareDivisor;
    }
    if (total < least)
        return Fail(std::to_string(jobs) + " job" + (jobs == 1 ? "" : "s") + " of " + std::to_string(threads) +
                    " thread" + (threads == 1 ? "" : "s") + " need at least " + std::to_string(least) +
                    " MiB, more than the " + std::to_string(total) + " MiB " +
                    (memoryMiB ? "of --memory" : "available") + " (fewer --jobs or --threads)");
    TMemoryPlan plan;
    plan.JobMiB = total / count;
    // A good share for the table, the rest for the satisfiability searches.
    const std::uint64_t tableBytes = std::min(plan.JobMiB * 3 / 8, MostTableMiB) << 20;
    plan.TableEntries = 16;
    while (plan.TableEntries * 2 * TableEntryBytes <= tableBytes)
        plan.TableEntries *= 2;
    return plan;
}
