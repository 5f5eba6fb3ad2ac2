// SPDX-License-Identifier: GPL-3.0-or-later
// What ends a run of sumwin-solve early: the one line main writes for it on
// standard error and the exit status it returns.
#pragma once

#include "result.h"

#include <optional>
#include <string>
#include <utility>

struct TRunFault {
    int ExitStatus = 2;
    std::string Message;
};

// Bad input: an option, a stock, a file to summarize.
inline TRunFault BadInput(std::string message)
{
    return {2, std::move(message)};
}

// Input that was fine, but the run could not go on: output, memory, searches that disagree.
inline TRunFault RunFailed(std::string message)
{
    return {1, std::move(message)};
}

template <typename T>
using TRunResult = TResult<T, TRunFault>;
// An operation that only acts: empty when it went well.
using TRunOutcome = std::optional<TRunFault>;
