// SPDX-License-Identifier: GPL-3.0-or-later
// sumwin-solve: decides exactly whether deals can be won, for a run of seeded
// deals (with the win rate) or for one given stock (with the winning moves).
#include "cross_check.h"
#include "engine.h"
#include "jsonl.h"
#include "run_control.h"
#include "run_summary.h"
#include "solver.h"
#include "summarize.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* HelpText = R"(Usage:
  sumwin-solve [--max N] [--chojin] [--regular] --seed S [--deals K] [options]
  sumwin-solve [--max N] [--chojin] --stock "5 9 3 ..." [options]
  sumwin-solve --summarize FILE...

Decides exactly whether a game of Sumaro can be won: "lost" means that no
sequence of legal moves wins; "unknown" means that the time or node limit, or
the memory, ran out.

Deals:
  --max N          max number, odd, from 5 to 25 (default 13)
  --chojin         the Chojin rule type: three discard piles instead of four
  --regular        deal by reverse play (Regular Sort), so every deal can be won;
                   without it deals are shuffled
  --seed S         deal K games with the game's own deal, from one random stream
                   seeded with S (a whole number from 0 to 4294967295)
  --deals K        how many games to deal with --seed (default 1, at most 10000000)
  --first K        with --seed, start at the seed's game K, counted from 1: the
                   games dealt are games K to K + deals - 1 of the seed's
                   10000000, so runs of parts of a sample add up to the whole
  --stock "..."    solve this stock instead: face numbers from 1 to N, bottom card
                   first, separated by spaces or commas; it must hold the 4N - 4
                   cards of a deal for that max number

Options:
  --time-limit T   seconds allowed for each game, a decimal number; 0 means no
                   limit (default 10)
  --node-limit M   positions allowed for each game; 0 means no limit (default 0).
                   Unlike the time limit, it gives the same results on a busy
                   machine
  --each           with --seed, one line for each game: result, time, stock
  --format F       text (default) or jsonl: with --seed, one line of JSON for
                   each game on standard output (max, rules, deal, seed, game,
                   stock, result, moves as [source, target] move codes,
                   positions, conflicts, ms), and the summary on standard error
  --threads T      search each game T ways at once, on T threads, until one
                   decides it (default 4, at most 64): depth first, each way
                   under its own move ordering, and one way (from T = 4 on,
                   two, under Chojin three, and from N = 17 on all ways but
                   the first, which follows once its positions run out) as a
                   satisfiability problem, with one conflict for
                   each 10 positions of the node limit; the limits hold for
                   each way. Results depend on T, not on the machine, when the
                   node limit is set
  --jobs J         with --seed, solve J games at a time, each with its T
                   threads (default 1, at most 256); the games dealt are the
                   same for any J
  --memory M       MiB that the whole run may use (default: the memory
                   available, at most 256 for each job); each job's table is
                   sized from its share, and jobs that cannot fit are refused.
                   A satisfiability search that would need more gives up; a
                   game that no other search decides is then unknown
  --cross-check    trust a "lost" only when both kinds of search prove it, each
                   on its own from the start, one after the other: the
                   depth-first searches alone (on T threads) and the
                   satisfiability search alone, each with the whole time,
                   node and memory limits (for the satisfiability search one
                   conflict for each 10 positions). A win needs one of them, its
                   moves replayed through the rules; a game one proves lost
                   and the other leaves open is unknown. Results say which
                   searches decided them (jsonl: "decided" is "both",
                   "depth-first", "satisfiability" or "neither"); searches
                   that disagree are a fault naming the stock
  --summarize FILE...
                   read the jsonl files of runs and print the summary of all
                   their games, the same lines as one run of them all prints
  --help           show this text

Output: for --stock, and for --seed with a single deal, the result and the
winning moves in the words a player follows, for example
  stock 7 to foundation 2
  stock 11 to discard 3
  discard 3 (11) to foundation 4
For --seed, a summary at the end: games won, lost and unknown, the win rate of
the decided games with its 95% confidence interval (Wilson score interval), when
some games are undecided the same for the share won of all games and for the
share won or undecided, and
the solving time per game (median, 99th percentile to within 0.3%, maximum).
Results are written as each game is decided, in the order dealt. While many
games are solved and standard error is a terminal, it shows the progress there.
Ctrl+C stops the run and prints the summary of the games finished so far.

Exit status: 0 when the games were solved (whatever the results), 2 for bad
input, 1 when the results could not be written, memory ran out or the two
searches of --cross-check disagreed, 130 after Ctrl+C; a fault is one line on
standard error.
)";

struct TArguments {
    int MaxNumber = DefaultMaxNumber;
    bool Chojin = false;
    bool Regular = false;
    std::optional<std::uint32_t> Seed;
    long Deals = 1;
    long First = 1;
    bool Jsonl = false;
    std::optional<std::uint64_t> MemoryMiB;
    std::vector<std::string> Summarize;
    std::optional<std::string> Stock;
    double TimeLimit = 10;
    int Jobs = 1;
    int Threads = 4;
    std::uint64_t NodeLimit = 0;
    bool Each = false;
    bool CrossCheck = false;
    bool Help = false;
};

// A whole number of decimal digits only, at most limit.
std::optional<std::uint64_t> ParseWhole(std::string_view text, std::uint64_t limit)
{
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

// Digits with an optional fraction, such as 2 or 0.25; at most limit.
std::optional<double> ParseSeconds(std::string_view text, double limit)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || whole.size() > 9 || fraction.size() > 9)
        return std::nullopt;
    double value = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    double scale = 0.1;
    for (char c : fraction) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value += scale * (c - '0');
        scale /= 10;
    }
    if (value > limit)
        return std::nullopt;
    return value;
}

// Sets out to the value of a whole-number option given as text, from low to
// high, or names the fault; leaves out as it is for an option not given.
template <typename T>
TRunOutcome ReadWhole(const std::optional<std::string>& text, const char* option, std::uint64_t low,
                      std::uint64_t high, T& out)
{
    if (!text)
        return std::nullopt;
    const auto value = ParseWhole(*text, high);
    if (!value || *value < low)
        return BadInput(std::string(option) + " must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not " + Quoted(*text));
    out = static_cast<T>(*value);
    return std::nullopt;
}

TRunResult<TArguments> ParseArguments(int argc, char** argv)
{
    TArguments arguments;
    std::optional<std::string> maxText, seedText, dealsText, timeText, jobsText, nodesText, threadsText, firstText,
        formatText, memoryText;
    bool summarize = false, otherOptions = false;
    bool seenChojin = false, seenRegular = false, seenEach = false, seenCrossCheck = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            arguments.Help = true;
            continue;
        }
        // Every argument after it is a file, whatever its name.
        if (arg == "--summarize") {
            summarize = true;
            for (++i; i < argc; ++i)
                arguments.Summarize.emplace_back(argv[i]);
            break;
        }
        otherOptions = true;
        if (arg.size() < 3 || arg.substr(0, 2) != "--")
            return Fail(BadInput("unexpected argument " + Quoted(arg) + " (options start with --)"));
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        std::optional<std::string> inlineValue;
        if (equals != std::string_view::npos)
            inlineValue = std::string(arg.substr(equals + 1));

        bool* flag = nullptr;
        if (name == "--chojin")
            flag = &seenChojin;
        else if (name == "--regular")
            flag = &seenRegular;
        else if (name == "--each")
            flag = &seenEach;
        else if (name == "--cross-check")
            flag = &seenCrossCheck;
        if (flag) {
            if (inlineValue)
                return Fail(BadInput("option " + std::string(name) + " takes no value"));
            if (*flag)
                return Fail(BadInput("option " + std::string(name) + " given twice"));
            *flag = true;
            continue;
        }

        std::optional<std::string>* slot = nullptr;
        if (name == "--max")
            slot = &maxText;
        else if (name == "--seed")
            slot = &seedText;
        else if (name == "--deals")
            slot = &dealsText;
        else if (name == "--time-limit")
            slot = &timeText;
        else if (name == "--jobs")
            slot = &jobsText;
        else if (name == "--node-limit")
            slot = &nodesText;
        else if (name == "--threads")
            slot = &threadsText;
        else if (name == "--stock")
            slot = &arguments.Stock;
        else if (name == "--first")
            slot = &firstText;
        else if (name == "--format")
            slot = &formatText;
        else if (name == "--memory")
            slot = &memoryText;
        if (!slot)
            return Fail(BadInput("unknown option " + Quoted(name)));
        if (*slot)
            return Fail(BadInput("option " + std::string(name) + " given twice"));
        if (inlineValue) {
            *slot = *inlineValue;
        } else {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).substr(0, 2) == "--")
                return Fail(BadInput("option " + std::string(name) + " needs a value"));
            *slot = std::string(argv[++i]);
        }
    }
    if (arguments.Help)
        return arguments;
    if (summarize) {
        if (otherOptions)
            return Fail(BadInput("--summarize takes files only, no other options"));
        if (arguments.Summarize.empty())
            return Fail(BadInput("--summarize needs the files to read"));
        return arguments;
    }

    arguments.Chojin = seenChojin;
    arguments.Regular = seenRegular;
    arguments.Each = seenEach;
    arguments.CrossCheck = seenCrossCheck;
    if (maxText) {
        const auto n = ParseWhole(*maxText, 1000);
        if (!n || !IsValidMaxNumber(static_cast<int>(*n)))
            return Fail(BadInput("--max must be an odd number from 5 to 25, not " + Quoted(*maxText)));
        arguments.MaxNumber = static_cast<int>(*n);
    }
    std::uint32_t seed = 0;
    if (auto fault = ReadWhole(seedText, "--seed", 0, UINT32_MAX, seed))
        return Fail(std::move(*fault));
    if (seedText)
        arguments.Seed = seed;
    if (auto fault = ReadWhole(dealsText, "--deals", 1, 10000000, arguments.Deals))
        return Fail(std::move(*fault));
    if (timeText) {
        const auto seconds = ParseSeconds(*timeText, 86400);
        if (!seconds)
            return Fail(BadInput("--time-limit must be a number of seconds from 0 to 86400, not " + Quoted(*timeText)));
        arguments.TimeLimit = *seconds;
    }
    if (auto fault = ReadWhole(nodesText, "--node-limit", 0, 1000000000000ULL, arguments.NodeLimit))
        return Fail(std::move(*fault));
    if (auto fault = ReadWhole(jobsText, "--jobs", 1, 256, arguments.Jobs))
        return Fail(std::move(*fault));
    if (auto fault = ReadWhole(threadsText, "--threads", 1, MaxThreads, arguments.Threads))
        return Fail(std::move(*fault));
    if (auto fault = ReadWhole(firstText, "--first", 1, MaxGamesOfSeed, arguments.First))
        return Fail(std::move(*fault));
    if (arguments.First - 1 + arguments.Deals > static_cast<long>(MaxGamesOfSeed))
        return Fail(BadInput("--first " + std::to_string(arguments.First) + " with --deals " +
                          std::to_string(arguments.Deals) + " reaches game " +
                          std::to_string(arguments.First - 1 + arguments.Deals) + ", past the " +
                          std::to_string(MaxGamesOfSeed) + " games of a seed"));
    if (formatText) {
        if (*formatText != "text" && *formatText != "jsonl")
            return Fail(BadInput("--format must be text or jsonl, not " + Quoted(*formatText)));
        arguments.Jsonl = *formatText == "jsonl";
    }
    std::uint64_t memory = 0;
    if (auto fault = ReadWhole(memoryText, "--memory", 1, std::uint64_t{1} << 30, memory))
        return Fail(std::move(*fault));
    if (memoryText)
        arguments.MemoryMiB = memory;
    if (arguments.Seed && arguments.Stock)
        return Fail(BadInput("--seed and --stock cannot be used together"));
    if (!arguments.Seed && !arguments.Stock)
        return Fail(BadInput("give --seed S to deal games or --stock \"...\" to solve one (see --help)"));
    if (arguments.Stock) {
        if (arguments.Regular)
            return Fail(BadInput("--regular applies to dealt games only, not to --stock"));
        if (dealsText)
            return Fail(BadInput("--deals applies to --seed only, not to --stock"));
        if (arguments.Each)
            return Fail(BadInput("--each applies to --seed only, not to --stock"));
        if (jobsText)
            return Fail(BadInput("--jobs applies to --seed only, not to --stock"));
        if (firstText)
            return Fail(BadInput("--first applies to --seed only, not to --stock"));
        if (formatText)
            return Fail(BadInput("--format applies to --seed only, not to --stock"));
    }
    if (arguments.Each && arguments.Jsonl)
        return Fail(BadInput("--each and --format jsonl cannot be used together"));
    return arguments;
}

// The face numbers of --stock as a game ready to play.
TRunResult<TGameState> StockGame(const std::string& text, int n)
{
    TGameState state{};
    if (const std::optional<TStockError> error = DealFromText(state, n, text))
        return Fail(BadInput(StockErrorText(*error, "--stock")));
    return state;
}

std::string StockText(const TGame& game)
{
    std::string text;
    for (int k = 1; k <= game.Stock.Count; ++k)
        text += (k > 1 ? " " : "") + CardText(game, game.Stock.Cards[k]);
    return text;
}

// Replays the solution through the engine's own moves, writing each in words.
void PrintMoves(TGameState state, RuleType rule, const std::vector<TMove>& moves)
{
    std::printf("moves:\n");
    int number = 0;
    for (const TMove& move : moves) {
        const std::string words = MoveText(state.Game, move);
        PlayMove(state, rule, move);
        std::printf("%4d. %s\n", ++number, words.c_str());
    }
}

struct TTimed {
    TSolution Solution;  // cross-checked: the combined result, its positions and conflicts
    double Ms = 0;
    std::optional<TCrossCheck> Check;
};

// What solves the games of one job: the solver with its searches side by side,
// or, cross-checking, each kind of search on its own.
class TJob {
public:
    TJob(const TSolverOptions& options, bool crossCheck)
    {
        if (crossCheck)
            Checker = std::make_unique<TCrossChecker>(options);
        else
            Solver = std::make_unique<TSolver>(options);
    }

    // Searches that disagree, or a win that does not replay, end the run: one
    // of the searches is wrong, and no result of this run can be trusted. The
    // stock is quoted whole, so that the fault can be looked into.
    TRunResult<TTimed> Decide(const TGame& game, RuleType rule, const std::string& where)
    {
        const auto start = std::chrono::steady_clock::now();
        TTimed timed;
        if (Solver) {
            timed.Solution = Solver->Solve(game, rule);
        } else {
            TCrossCheck check = Checker->Check(game, rule);
            if (!check.Fault.empty())
                return Fail(RunFailed(
                    std::string("cross-check: ") +
                    (check.Disagree ? "the searches disagree on " : "a win that does not replay on ") + where +
                    "max number " + std::to_string(game.MaxNumber) + ", " + PilesText(rule == RuleType::Chojin) +
                    ", stock \"" + StockText(game) + "\": " + check.Fault));
            timed.Solution.Result = check.Result;
            timed.Solution.Moves = check.Moves;
            timed.Solution.Nodes = check.DepthFirst.Positions;
            timed.Solution.Conflicts = check.Satisfiability.Conflicts;
            timed.Check = std::move(check);
        }
        timed.Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return timed;
    }

private:
    std::unique_ptr<TSolver> Solver;
    std::unique_ptr<TCrossChecker> Checker;
};

// The cross-check's two answers in a line, and what they add up to.
std::string CheckText(const TCrossCheck& check)
{
    const auto answer = [](const char* name, const TSearchAnswer& each, const std::string& spent) {
        return std::string(name) + " " + ResultWord(each.Result) + " in " + TimeText(each.Ms) + " (" + spent + ")";
    };
    std::string text = "cross-check: " +
                       answer("depth-first search", check.DepthFirst,
                              std::to_string(check.DepthFirst.Positions) + " positions") +
                       ", " +
                       answer("satisfiability search", check.Satisfiability,
                              std::to_string(check.Satisfiability.Conflicts) + " conflicts") +
                       ": ";
    switch (check.DecidedBy) {
    case TDecidedBy::Both:
        return text + "decided by both";
    case TDecidedBy::DepthFirst:
    case TDecidedBy::Satisfiability:
        return text + (check.Result == TSolveResult::Won ? "won by one search, its moves replayed"
                                                          : "lost by one search only, not trusted");
    case TDecidedBy::Neither:
        break;
    }
    return text + "decided by neither";
}

// The limits a game left unknown ran into, as the line after the result says them.
std::string LimitsText(double timeLimit, std::uint64_t nodeLimit)
{
    std::string text = "not decided within ";
    if (timeLimit > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", timeLimit);
        text += std::string("the time limit (") + seconds + " s), ";
    }
    if (nodeLimit > 0)
        text += "the node limit (" + std::to_string(nodeLimit) + " positions), ";
    return text + "or the memory";
}

void PrintOne(const TGameState& state, RuleType rule, const TTimed& timed, double timeLimit, std::uint64_t nodeLimit)
{
    std::printf("%s in %s (%llu positions searched)\n", ResultWord(timed.Solution.Result), TimeText(timed.Ms).c_str(),
                static_cast<unsigned long long>(timed.Solution.Nodes));
    if (timed.Check)
        std::printf("%s\n", CheckText(*timed.Check).c_str());
    if (timed.Solution.Result == TSolveResult::Won)
        PrintMoves(state, rule, timed.Solution.Moves);
    else if (timed.Solution.Result == TSolveResult::Lost)
        std::printf("no sequence of moves wins this game\n");
    else
        std::printf("%s\n", LimitsText(timeLimit, nodeLimit).c_str());
}

std::string GameText(std::uint64_t game, std::uint32_t seed)
{
    return "game " + std::to_string(game) + " of seed " + std::to_string(seed) + ", ";
}

// Games finished ahead of the oldest one still being solved wait at most this
// many to be written in order; the jobs wait beyond it, so memory stays bounded.
constexpr std::size_t WriteWindow = 4096;

// A seeded run: games dealt one after another from the one stream, whichever job
// solves them, so a seed gives the same games for any number of jobs; each
// written as soon as it and every game before it are decided.
TRunResult<int> RunSeeded(const TArguments& arguments, const TSolverOptions& options, TJob& firstJob, int jobs)
{
    const RuleType rule = arguments.Chojin ? RuleType::Chojin : RuleType::Standard;
    const RegularSort sort = arguments.Regular ? RegularSort::On : RegularSort::Off;
    const auto deals = static_cast<std::uint64_t>(arguments.Deals);
    const auto first = static_cast<std::uint64_t>(arguments.First);
    // With jsonl standard output holds the records alone.
    std::FILE* notes = arguments.Jsonl ? stderr : stdout;
    const auto flushNotes = [&]() -> TRunOutcome {
        if (notes == stdout)
            return FlushOrFail(stdout, "the results");
        std::fflush(notes);
        return std::nullopt;
    };

    std::fprintf(notes, "max number %d, %s, %s deals, seed %u, %ld game%s", arguments.MaxNumber,
                 PilesText(arguments.Chojin), DealText(arguments.Regular), *arguments.Seed,
                 arguments.Deals,
                 arguments.Deals == 1 ? "" : "s");
    if (first > 1)
        std::fprintf(notes, " (%llu to %llu)", static_cast<unsigned long long>(first),
                     static_cast<unsigned long long>(first + deals - 1));
    std::fprintf(notes, "%s\n", arguments.CrossCheck ? ", cross-checked" : "");
    if (auto fault = flushNotes())
        return Fail(std::move(*fault));

    TStdRandom random(*arguments.Seed);
    TGameState dealer{};
    SetMaxNumber(dealer.Game, arguments.MaxNumber);
    for (std::uint64_t k = 1; k < first && !Stopping.load(); ++k)
        NewDeal(dealer, sort, rule, random);

    TRunTally tally;
    const auto interrupted = [&]() -> TRunResult<int> {
        std::fprintf(notes, "interrupted: the summary of the %ld game%s finished\n", tally.Games(),
                     tally.Games() == 1 ? "" : "s");
        tally.Print(notes);
        if (auto fault = flushNotes())
            return Fail(std::move(*fault));
        return 130;
    };
    if (Stopping.load())
        return interrupted();

    if (deals == 1 && !arguments.Jsonl) {
        NewDeal(dealer, sort, rule, random);
        const auto timed = firstJob.Decide(dealer.Game, rule, GameText(first, *arguments.Seed));
        if (!timed)
            return Fail(timed.Error());
        if (Stopping.load())
            return interrupted();
        std::printf("stock (bottom card first): %s\n", StockText(dealer.Game).c_str());
        PrintOne(dealer, rule, *timed, arguments.TimeLimit, arguments.NodeLimit);
        tally.Add(timed->Solution.Result, timed->Ms);
        tally.Print(stdout);
        if (auto fault = FlushOrFail(stdout, "the results"))
            return Fail(std::move(*fault));
        return 0;
    }

    std::mutex lock;
    std::condition_variable finished, room;
    std::uint64_t handedOut = 0, written = 0;
    std::vector<std::optional<TGameRecord>> waiting(WriteWindow);
    std::optional<TRunFault> fault;
    std::exception_ptr failure;  // out of memory, on a job's thread
    const auto work = [&](TJob& mine) {
        try {
            for (;;) {
                TGameState state;
                std::uint64_t deal = 0;
                {
                    std::unique_lock<std::mutex> guard(lock);
                    room.wait(guard, [&] {
                        return Stopping.load() || handedOut == deals || handedOut < written + WriteWindow;
                    });
                    if (Stopping.load() || handedOut == deals)
                        return;
                    deal = handedOut++;
                    NewDeal(dealer, sort, rule, random);
                    state = dealer;
                }
                const auto timed = mine.Decide(state.Game, rule, GameText(first + deal, *arguments.Seed));
                if (!timed) {
                    std::lock_guard<std::mutex> guard(lock);
                    if (!fault && !failure)
                        fault = timed.Error();
                    Stopping.store(true);
                    finished.notify_one();
                    return;
                }
                // A game cut short is not finished.
                if (Stopping.load())
                    return;
                TGameRecord record;
                record.Game = first + deal;
                record.Result = timed->Solution.Result;
                record.Positions = timed->Solution.Nodes;
                record.Conflicts = timed->Solution.Conflicts;
                record.Ms = RecordedMs(timed->Ms);
                if (timed->Check)
                    record.Decided = timed->Check->DecidedBy;
                if (arguments.Each || arguments.Jsonl)
                    record.Stock = StockText(state.Game);
                if (arguments.Jsonl)
                    record.Moves = timed->Solution.Moves;
                std::lock_guard<std::mutex> guard(lock);
                waiting[deal % WriteWindow] = std::move(record);
                // The writer looks every 100 ms anyway; waking it for each of
                // many quick games would cost more than solving them.
                if (deal + 1 - written >= WriteWindow / 4 || deal + 1 == deals)
                    finished.notify_one();
            }
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!fault && !failure)
                failure = std::current_exception();
            Stopping.store(true);
            finished.notify_one();
        }
    };

    const auto write = [&](TGameRecord& record) {
        record.MaxNumber = arguments.MaxNumber;
        record.Chojin = arguments.Chojin;
        record.Regular = arguments.Regular;
        record.Seed = *arguments.Seed;
        tally.Add(record.Result, record.Ms);
        if (arguments.Jsonl)
            std::printf("%s\n", RecordLine(record).c_str());
        else if (arguments.Each)
            std::printf("game %llu: %s in %s%s%s, stock %s\n", static_cast<unsigned long long>(record.Game),
                        ResultWord(record.Result), TimeText(record.Ms).c_str(), record.Decided ? ", decided by " : "",
                        record.Decided ? DecidedWord(*record.Decided) : "", record.Stock.c_str());
    };


    std::vector<std::unique_ptr<TJob>> solvers;
    std::vector<std::thread> workers;
    std::unique_lock<std::mutex> guard(lock, std::defer_lock);
    // However the run ends, no job outlives it.
    struct TJoin {
        std::vector<std::thread>& Workers;
        std::unique_lock<std::mutex>& Guard;
        std::condition_variable& Room;
        ~TJoin()
        {
            if (Guard.owns_lock())
                Guard.unlock();
            if (Workers.empty())
                return;
            Stopping.store(true);
            Room.notify_all();
            for (std::thread& worker : Workers)
                worker.join();
        }
    } join{workers, guard, room};
    for (int j = 1; j < jobs; ++j)
        solvers.push_back(std::make_unique<TJob>(options, arguments.CrossCheck));
    workers.emplace_back(work, std::ref(firstJob));
    for (int j = 1; j < jobs; ++j)
        workers.emplace_back(work, std::ref(*solvers[static_cast<std::size_t>(j - 1)]));

    // This thread only writes: lines in deal order, and the progress.
    const bool progress = isatty(STDERR_FILENO);
    std::vector<TGameRecord> ready;
    guard.lock();
    while (written < deals && !Stopping.load()) {
        finished.wait_for(guard, std::chrono::milliseconds(100));
        while (written < deals && waiting[written % WriteWindow]) {
            ready.push_back(std::move(*waiting[written % WriteWindow]));
            waiting[written % WriteWindow].reset();
            ++written;
        }
        room.notify_all();
        guard.unlock();
        if (progress && !ready.empty() && (arguments.Each || arguments.Jsonl))
            std::fprintf(stderr, "\r\033[K");
        for (TGameRecord& record : ready)
            write(record);
        ready.clear();
        if (auto flushed = FlushOrFail(stdout, "the results"))
            return Fail(std::move(*flushed));
        if (ReaderGone(STDOUT_FILENO))
            return Fail(EndForClosedPipe());
        if (progress)
            std::fprintf(stderr, "\r%ld/%llu games, won %ld, lost %ld, unknown %ld ", tally.Games(),
                         static_cast<unsigned long long>(deals), tally.Won, tally.Lost, tally.Unknown);
        guard.lock();
    }
    guard.unlock();
    Stopping.store(true);
    room.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
    if (progress)
        std::fprintf(stderr, "\r\033[K");
    if (failure)
        std::rethrow_exception(failure);
    if (fault)
        return Fail(std::move(*fault));
    if (written < deals) {
        // Games finished behind one left unfinished still count.
        for (std::uint64_t deal = written; deal < handedOut; ++deal)
            if (waiting[deal % WriteWindow])
                write(*waiting[deal % WriteWindow]);
        if (auto flushed = FlushOrFail(stdout, "the results"))
            return Fail(std::move(*flushed));
        return interrupted();
    }
    tally.Print(notes);
    if (auto flushed = flushNotes())
        return Fail(std::move(*flushed));
    return 0;
}

TRunResult<int> Run(const TArguments& arguments)
{
    const RuleType rule = arguments.Chojin ? RuleType::Chojin : RuleType::Standard;
    const int jobs = arguments.Stock ? 1 : static_cast<int>(std::min<long>(arguments.Jobs, arguments.Deals));
    const auto plan = PlanMemory(jobs, arguments.Threads, arguments.MemoryMiB);
    if (!plan)
        return Fail(BadInput(plan.Error()));
    TSolverOptions options;
    options.MaxSeconds = arguments.TimeLimit;
    options.MaxNodes = arguments.NodeLimit;
    options.Threads = arguments.Threads;
    options.TableEntries = plan->TableEntries;
    options.Cancel = &Stopping;
    // An eighth to spare: the searches look at the memory held between steps.
    options.MemoryLimit = static_cast<std::size_t>(plan->JobMiB * static_cast<std::uint64_t>(jobs) * 7 / 8) << 20;
    TJob job(options, arguments.CrossCheck);

    if (arguments.Stock) {
        const auto state = StockGame(*arguments.Stock, arguments.MaxNumber);
        if (!state)
            return Fail(state.Error());
        std::printf("max number %d, %s, given stock%s\n", arguments.MaxNumber, PilesText(arguments.Chojin),
                    arguments.CrossCheck ? ", cross-checked" : "");
        if (auto fault = FlushOrFail(stdout, "the results"))
            return Fail(std::move(*fault));
        const auto timed = job.Decide(state->Game, rule, "");
        if (!timed)
            return Fail(timed.Error());
        if (Interrupted.load()) {
            std::printf("interrupted before the game was decided\n");
            if (auto fault = FlushOrFail(stdout, "the results"))
                return Fail(std::move(*fault));
            return 130;
        }
        PrintOne(*state, rule, *timed, arguments.TimeLimit, arguments.NodeLimit);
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
        std::fprintf(stderr, "sumwin-solve: out of memory (try fewer --jobs or --threads, or a smaller --memory)\n");
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sumwin-solve: %s\n", error.what());
        return 1;
    }
}
