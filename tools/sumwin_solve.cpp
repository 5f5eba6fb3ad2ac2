// SPDX-License-Identifier: GPL-3.0-or-later
// sumwin-solve: decides exactly whether deals can be won, for a run of seeded
// deals (with the win rate), or for one given stock or game in progress (with
// the winning moves).
#include "game_output.h"
#include "help_text.h"
#include "run_control.h"
#include "run_summary.h"
#include "seeded_run.h"
#include "solve_job.h"
#include "solve_options.h"
#include "summarize.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

namespace {

// Returns the exit status: 130 when an interrupt came before a given game was decided, 0 once one
// is printed, and whatever RunSeeded returns for a run of deals. Faults travel back as values for
// main to print.
TRunResult<int> Run(const TArguments& arguments)
{
    const RuleType rule = arguments.Chojin ? RuleType::Chojin : RuleType::Standard;
    // One given game needs one job, and a run never gets more jobs than deals: --jobs 8 with 3
    // deals plans memory for 3. The minimum is taken as long because Deals is one; it is at most
    // Jobs, so it fits an int again.
    const int jobs = arguments.Stock || arguments.Position ? 1 : static_cast<int>(std::min<long>(arguments.Jobs, arguments.Deals));
    const auto plan = PlanMemory(jobs, arguments.Threads, arguments.MemoryMiB);
    if (!plan)
        return Fail(BadInput(plan.Error()));
    // MemoryLimit covers all jobs together, in bytes. With 1024 MiB a job and 2 jobs, 2048 * 7 / 8
    // gives 1792 MiB, which the shift by 20 turns into bytes.
    TSolverOptions options;
    options.MaxSeconds = arguments.TimeLimit;
    options.MaxNodes = arguments.NodeLimit;
    options.Threads = arguments.Threads;
    options.TableEntries = plan->TableEntries;
    options.Cancel = &Stopping;
    // An eighth to spare: the searches look at the memory held between steps.
    options.MemoryLimit = static_cast<std::size_t>(plan->JobMiB * static_cast<std::uint64_t>(jobs) * 7 / 8) << 20;
    TJob job(options, arguments.CrossCheck);

    if (arguments.Stock || arguments.Position) {
        // A stock is a game at its start under the rule type given; a position names its own.
        TGameState state{};
        RuleType given = rule;
        if (arguments.Stock) {
            auto dealt = StockGame(*arguments.Stock, arguments.MaxNumber);
            if (!dealt)
                return Fail(dealt.Error());
            state = *dealt;
        } else {
            auto position = PositionGame(*arguments.Position);
            if (!position)
                return Fail(position.Error());
            state = position->State;
            given = position->Rule;
        }
        // The max number comes from the state, since a position brings its own and --max-number
        // need not match it.
        std::printf("max number %d, %s, given %s%s\n", state.Game.MaxNumber, PilesText(given == RuleType::Chojin),
                    arguments.Stock ? "stock" : "position", arguments.CrossCheck ? ", cross-checked" : "");
        // Flushed before the search, so the heading is out while the game is being decided and a
        // failing output ends the run before any solving.
        if (auto fault = FlushOrFail(stdout, "the results"))
            return Fail(std::move(*fault));
        const auto timed =
            job.Decide(state.Game, given, arguments.Position ? "position \"" + *arguments.Position + "\", " : "");
        if (!timed)
            return Fail(timed.Error());
        // Asked before PrintOne, so that a search cut off by an interrupt is not printed as a
        // result. 130 is the shell's customary 128 plus SIGINT's 2.
        if (Interrupted.load()) {
            std::printf("interrupted before the game was decided\n");
            if (auto fault = FlushOrFail(stdout, "the results"))
                return Fail(std::move(*fault));
            return 130;
        }
        PrintOne(state, given, *timed, arguments.TimeLimit, arguments.NodeLimit);
        if (auto fault = FlushOrFail(stdout, "the results"))
            return Fail(std::move(*fault));
        return 0;
    }
    return RunSeeded(arguments, options, job, jobs);
}

// The exit status of the run, or the fault that ended it.
TRunResult<int> Main(int argc, char** argv)
{
    const auto arguments = ParseArguments(argc, argv);
    if (!arguments)
        return Fail(arguments.Error());
    if (auto fault = RequireStandardOutput())
        return Fail(std::move(*fault));
    // Help goes before --summarize, and both return before interrupts are caught or memory is
    // planned.
    if (arguments->Help) {
        std::fputs(HelpText, stdout);
        if (auto fault = FlushOrFail(stdout, "the help"))
            return Fail(std::move(*fault));
        return 0;
    }
    if (!arguments->Summarize.empty()) {
        if (auto fault = Summarize(arguments->Summarize))
            return Fail(std::move(*fault));
        return 0;
    }
    CatchInterrupt();
    return Run(*arguments);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const auto status = Main(argc, argv);
        if (status)
            return *status;
        std::fprintf(stderr, "sumwin-solve: %s\n", status.Error().Message.c_str());
        return status.Error().ExitStatus;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler has to stand first for this
        // advice to be printed.
        std::fprintf(stderr, "sumwin-solve: out of memory (try fewer --jobs or --threads, or a smaller --memory)\n");
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sumwin-solve: %s\n", error.what());
        return 1;
    }
}
