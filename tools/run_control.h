// SPDX-License-Identifier: GPL-3.0-or-later
// What keeps a long run in bounds: Ctrl+C, output that can no longer be
// written, and the memory the run's jobs may take.
#pragma once

#include "run_fault.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// Interrupted is set by the first Ctrl+C (a second ends the program at once);
// Stopping by it or by a failure, and tells every search to give up.
extern std::atomic<bool> Interrupted;
extern std::atomic<bool> Stopping;
void CatchInterrupt();

// A bad value as an error line quotes it: no more than its first few dozen
// characters, so a huge argument does not come back as a huge line.
std::string Quoted(std::string_view text);

// A fault once anything written to out could not be.
[[nodiscard]] TRunOutcome FlushOrFail(std::FILE* out, const char* what);
// Standard output must be open before anything is solved for it.
[[nodiscard]] TRunOutcome RequireStandardOutput();
// True once the reader of a pipe on fd has gone; the run then ends as a write
// to it would end it.
bool ReaderGone(int fd);
// Ends the program as SIGPIPE does; where that signal is blocked or ignored,
// the fault to end the run with instead.
[[nodiscard]] TRunFault EndForClosedPipe();

struct TMemoryPlan {
    std::uint64_t JobMiB = 0;         // what each job may hold
    std::size_t TableEntries = 0;     // each job's solver table
};
// Sizes the jobs' tables from memoryMiB for the whole run, or else from the
// memory available; the reason when the jobs cannot fit.
TResult<TMemoryPlan> PlanMemory(int jobs, int threads, std::optional<std::uint64_t> memoryMiB);
