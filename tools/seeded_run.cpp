// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded run: games dealt one after another from the one stream, whichever job
// solves them, so a seed gives the same games for any number of jobs; each
// written as soon as it and every game before it are decided.
#include "seeded_run.h"

#include "game_output.h"
#include "jsonl.h"
#include "run_control.h"
#include "run_summary.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Games finished ahead of the oldest one still being solved wait at most this
// many to be written in order; the jobs wait beyond it, so memory stays bounded.
constexpr std::size_t WriteWindow = 4096;

class TSeededRun {
public:
    explicit TSeededRun(const TArguments& arguments);
    // However the run ends, no job outlives it.
    ~TSeededRun() { StopJobs(); }
    TSeededRun(const TSeededRun&) = delete;
    TSeededRun& operator=(const TSeededRun&) = delete;

    TRunResult<int> Run(const TSolverOptions& options, TJob& firstJob, int jobs);

private:
    const TArguments& Arguments;
    const RuleType Rule;
    const RegularSort Sort;
    const std::uint64_t Deals;
    const std::uint64_t First;
    // With jsonl standard output holds the records alone.
    std::FILE* const Notes;
    TStdRandom Random;
    TGameState Dealer{};
    TRunTally Tally;

    // What the jobs and the writer share.
    std::mutex Lock;
    std::condition_variable Finished, Room;
    std::uint64_t HandedOut = 0, Written = 0;
    std::vector<std::optional<TGameRecord>> Waiting;
    std::optional<TRunFault> Fault;
    std::exception_ptr Failure;  // out of memory, on a job's thread

    std::vector<std::unique_ptr<TJob>> MoreJobs;
    std::vector<std::thread> Workers;

    TRunOutcome FlushNotes();
    TRunResult<int> Interrupted();
    // A run of one game in text: its moves as for a given stock.
    TRunResult<int> SolveOne(TJob& job);
    // On each job's thread: games dealt and decided until none are left.
    void Work(TJob& job);
    void Fails(std::optional<TRunFault> fault, std::exception_ptr failure);
    // On this thread: lines in deal order, and the progress.
    TRunOutcome WriteInOrder();
    void Write(TGameRecord& record);
    void StopJobs();
};

TSeededRun::TSeededRun(const TArguments& arguments)
    : Arguments(arguments),
      Rule(arguments.Chojin ? RuleType::Chojin : RuleType::Standard),
      Sort(arguments.Regular ? RegularSort::On : RegularSort::Off),
      Deals(static_cast<std::uint64_t>(arguments.Deals)),
      First(static_cast<std::uint64_t>(arguments.First)),
      Notes(arguments.Jsonl ? stderr : stdout),
      Random(*arguments.Seed),
      Waiting(WriteWindow)
{
    SetMaxNumber(Dealer.Game, arguments.MaxNumber);
}

TRunOutcome TSeededRun::FlushNotes()
{
    if (Notes == stdout)
        return FlushOrFail(stdout, "the results");
    std::fflush(Notes);
    return std::nullopt;
}

TRunResult<int> TSeededRun::Interrupted()
{
    std::fprintf(Notes, "interrupted: the summary of the %ld game%s finished\n", Tally.Games(),
                 Tally.Games() == 1 ? "" : "s");
    Tally.Print(Notes);
    if (auto fault = FlushNotes())
        return Fail(std::move(*fault));
    return 130;
}

TRunResult<int> TSeededRun::Run(const TSolverOptions& options, TJob& firstJob, int jobs)
{
    std::fprintf(Notes, "max number %d, %s, %s deals, seed %u, %ld game%s", Arguments.MaxNumber,
                 PilesText(Arguments.Chojin), DealText(Arguments.Regular), *Arguments.Seed, Arguments.Deals,
                 Arguments.Deals == 1 ? "" : "s");
    if (First > 1)
        std::fprintf(Notes, " (%llu to %llu)", static_cast<unsigned long long>(First),
                     static_cast<unsigned long long>(First + Deals - 1));
    std::fprintf(Notes, "%s\n", Arguments.CrossCheck ? ", cross-checked" : "");
    if (auto fault = FlushNotes())
        return Fail(std::move(*fault));

    for (std::uint64_t k = 1; k < First && !Stopping.load(); ++k)
        NewDeal(Dealer, Sort, Rule, Random);
    if (Stopping.load())
        return Interrupted();
    if (Deals == 1 && !Arguments.Jsonl)
        return SolveOne(firstJob);

    for (int j = 1; j < jobs; ++j)
        MoreJobs.push_back(std::make_unique<TJob>(options, Arguments.CrossCheck));
    Workers.emplace_back(&TSeededRun::Work, this, std::ref(firstJob));
    for (const auto& job : MoreJobs)
        Workers.emplace_back(&TSeededRun::Work, this, std::ref(*job));

    if (auto fault = WriteInOrder())
        return Fail(std::move(*fault));
    StopJobs();
    if (Failure)
        std::rethrow_exception(Failure);
    if (Fault)
        return Fail(std::move(*Fault));
    if (Written < Deals) {
        // Games finished behind one left unfinished still count.
        for (std::uint64_t deal = Written; deal < HandedOut; ++deal)
            if (Waiting[deal % WriteWindow])
                Write(*Waiting[deal % WriteWindow]);
        if (auto fault = FlushOrFail(stdout, "the results"))
            return Fail(std::move(*fault));
        return Interrupted();
    }
    Tally.Print(Notes);
    if (auto fault = FlushNotes())
        return Fail(std::move(*fault));
    return 0;
}

TRunResult<int> TSeededRun::SolveOne(TJob& job)
{
    NewDeal(Dealer, Sort, Rule, Random);
    const auto timed = job.Decide(Dealer.Game, Rule, GameText(First, *Arguments.Seed));
    if (!timed)
        return Fail(timed.Error());
    if (Stopping.load())
        return Interrupted();
    std::printf("stock (bottom card first): %s\n", StockText(Dealer.Game).c_str());
    PrintOne(Dealer, Rule, *timed, Arguments.TimeLimit, Arguments.NodeLimit);
    Tally.Add(timed->Solution.Result, timed->Ms);
    Tally.Print(stdout);
    if (auto fault = FlushOrFail(stdout, "the results"))
        return Fail(std::move(*fault));
    return 0;
}

void TSeededRun::Work(TJob& job)
{
    try {
        for (;;) {
            TGameState state;
            std::uint64_t deal = 0;
            {
                std::unique_lock<std::mutex> guard(Lock);
                Room.wait(guard,
                          [&] { return Stopping.load() || HandedOut == Deals || HandedOut < Written + WriteWindow; });
                if (Stopping.load() || HandedOut == Deals)
                    return;
                deal = HandedOut++;
                NewDeal(Dealer, Sort, Rule, Random);
                state = Dealer;
            }
            const auto timed = job.Decide(state.Game, Rule, GameText(First + deal, *Arguments.Seed));
            if (!timed)
                return Fails(timed.Error(), nullptr);
            // A game cut short is not finished.
            if (Stopping.load())
                return;
            TGameRecord record;
            record.Game = First + deal;
            record.Result = timed->Solution.Result;
            record.Positions = timed->Solution.Nodes;
            record.Conflicts = timed->Solution.Conflicts;
            record.Ms = RecordedMs(timed->Ms);
            if (timed->Check)
                record.Decided = timed->Check->DecidedBy;
            if (Arguments.Each || Arguments.Jsonl)
                record.Stock = StockText(state.Game);
            if (Arguments.Jsonl)
                record.Moves = timed->Solution.Moves;
            std::lock_guard<std::mutex> guard(Lock);
            Waiting[deal % WriteWindow] = std::move(record);
            // The writer looks every 100 ms anyway; waking it for each of
            // many quick games would cost more than solving them.
            if (deal + 1 - Written >= WriteWindow / 4 || deal + 1 == Deals)
                Finished.notify_one();
        }
    } catch (...) {
        Fails(std::nullopt, std::current_exception());
    }
}

// The first fault of any job ends the run.
void TSeededRun::Fails(std::optional<TRunFault> fault, std::exception_ptr failure)
{
    std::lock_guard<std::mutex> guard(Lock);
    if (!Fault && !Failure) {
        Fault = std::move(fault);
        Failure = std::move(failure);
    }
    Stopping.store(true);
    Finished.notify_one();
}

TRunOutcome TSeededRun::WriteInOrder()
{
    const bool progress = isatty(STDERR_FILENO);
    std::vector<TGameRecord> ready;
    std::unique_lock<std::mutex> guard(Lock);
    while (Written < Deals && !Stopping.load()) {
        Finished.wait_for(guard, std::chrono::milliseconds(100));
        while (Written < Deals && Waiting[Written % WriteWindow]) {
            ready.push_back(std::move(*Waiting[Written % WriteWindow]));
            Waiting[Written % WriteWindow].reset();
            ++Written;
        }
        Room.notify_all();
        guard.unlock();
        if (progress && !ready.empty() && (Arguments.Each || Arguments.Jsonl))
            std::fprintf(stderr, "\r\033[K");
        for (TGameRecord& record : ready)
            Write(record);
        ready.clear();
        if (auto fault = FlushOrFail(stdout, "the results"))
            return fault;
        if (ReaderGone(STDOUT_FILENO))
            return EndForClosedPipe();
        if (progress)
            std::fprintf(stderr, "\r%ld/%llu games, won %ld, lost %ld, unknown %ld ", Tally.Games(),
                         static_cast<unsigned long long>(Deals), Tally.Won, Tally.Lost, Tally.Unknown);
        guard.lock();
    }
    guard.unlock();
    if (progress)
        std::fprintf(stderr, "\r\033[K");
    return std::nullopt;
}

void TSeededRun::Write(TGameRecord& record)
{
    record.MaxNumber = Arguments.MaxNumber;
    record.Chojin = Arguments.Chojin;
    record.Regular = Arguments.Regular;
    record.Seed = *Arguments.Seed;
    Tally.Add(record.Result, record.Ms);
    if (Arguments.Jsonl)
        std::printf("%s\n", RecordLine(record).c_str());
    else if (Arguments.Each)
        std::printf("game %llu: %s in %s%s%s, stock %s\n", static_cast<unsigned long long>(record.Game),
                    ResultWord(record.Result), TimeText(record.Ms).c_str(), record.Decided ? ", decided by " : "",
                    record.Decided ? DecidedWord(*record.Decided).c_str() : "", record.Stock.c_str());
}

void TSeededRun::StopJobs()
{
    if (Workers.empty())
        return;
    {
        // Under the lock, so that no job misses the call between its look and its wait.
        std::lock_guard<std::mutex> guard(Lock);
        Stopping.store(true);
    }
    Room.notify_all();
    for (std::thread& worker : Workers)
        worker.join();
    Workers.clear();
}

}  // namespace

TRunResult<int> RunSeeded(const TArguments& arguments, const TSolverOptions& options, TJob& firstJob, int jobs)
{
    TSeededRun run(arguments);
    return run.Run(options, firstJob, jobs);
}
