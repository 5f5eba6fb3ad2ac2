// SPDX-License-Identifier: GPL-3.0-or-later
// sumwin-solve --seed: games dealt from one seed, solved by several jobs at
// once, written in the order dealt, with the run's summary at the end.
#pragma once

#include "run_fault.h"
#include "solve_job.h"
#include "solve_options.h"

// The exit status (0, or 130 after Ctrl+C) or the fault that ended the run.
// firstJob is one of the jobs; the others are made for the run.
TRunResult<int> RunSeeded(const TArguments& arguments, const TSolverOptions& options, TJob& firstJob, int jobs);
