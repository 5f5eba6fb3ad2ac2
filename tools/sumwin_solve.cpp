// sumwin-solve: decides exactly whether deals can be won, for a run of seeded
// deals (with the win rate) or for one given stock (with the winning moves).
#include "engine.h"
#include "solver.h"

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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* HelpText = R"(Usage:
  sumwin-solve [--max N] [--chojin] [--regular] --seed S [--deals K] [options]
  sumwin-solve [--max N] [--chojin] --stock "5 9 3 ..." [options]

Decides exactly whether a game of Sumaro can be won: "lost" means that no
sequence of legal moves wins; "unknown" means that the time or node limit ran out.

Deals:
  --max N          max number, odd, from 5 to 25 (default 13)
  --chojin         the Chojin rule type: three discard piles instead of four
  --regular        deal by reverse play (Regular Sort), so every deal can be won;
                   without it deals are shuffled
  --seed S         deal K games with the game's own deal, from one random stream
                   seeded with S (a whole number from 0 to 4294967295)
  --deals K        how many games to deal with --seed (default 1, at most 10000000)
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
  --threads T      search each game T ways at once, on T threads, until one
                   decides it (default 4, at most 64): depth first, each way
                   under its own move ordering, and one way (from T = 4 on,
                   two) as a satisfiability problem, with one conflict for
                   each 10 positions of the node limit; the limits hold for
                   each way. Results depend on T, not on the machine, when the
                   node limit is set
  --jobs J         with --seed, solve J games at a time, each with its T
                   threads (default 1, at most 256); the games dealt are the
                   same for any J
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
the solving time per game (median, 99th percentile, maximum). While many games
are solved and standard error is a terminal, it shows the progress there.

Exit status: 0 when the games were solved (whatever the results), 2 for bad
input, with one line on standard error naming the fault.
)";

struct TUsageError {
    std::string Message;
};

struct TArguments {
    int MaxNumber = DefaultMaxNumber;
    bool Chojin = false;
    bool Regular = false;
    std::optional<std::uint32_t> Seed;
    long Deals = 1;
    std::optional<std::string> Stock;
    double TimeLimit = 10;
    int Jobs = 1;
    int Threads = 4;
    std::uint64_t NodeLimit = 0;
    bool Each = false;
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

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// The value of a whole-number option, from low to high, or one line naming the fault.
std::uint64_t WholeOption(const std::string& text, const char* option, std::uint64_t low, std::uint64_t high)
{
    const auto value = ParseWhole(text, high);
    if (!value || *value < low)
        throw TUsageError{std::string(option) + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not " + Quoted(text)};
    return *value;
}

TArguments ParseArguments(int argc, char** argv)
{
    TArguments arguments;
    std::optional<std::string> maxText, seedText, dealsText, timeText, jobsText, nodesText, threadsText;
    bool seenChojin = false, seenRegular = false, seenEach = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            arguments.Help = true;
            continue;
        }
        if (arg.size() < 3 || arg.substr(0, 2) != "--")
            throw TUsageError{"unexpected argument " + Quoted(arg) + " (options start with --)"};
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
        if (flag) {
            if (inlineValue)
                throw TUsageError{"option " + std::string(name) + " takes no value"};
            if (*flag)
                throw TUsageError{"option " + std::string(name) + " given twice"};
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
        if (!slot)
            throw TUsageError{"unknown option " + Quoted(name)};
        if (*slot)
            throw TUsageError{"option " + std::string(name) + " given twice"};
        if (inlineValue) {
            *slot = *inlineValue;
        } else {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).substr(0, 2) == "--")
                throw TUsageError{"option " + std::string(name) + " needs a value"};
            *slot = std::string(argv[++i]);
        }
    }
    if (arguments.Help)
        return arguments;

    arguments.Chojin = seenChojin;
    arguments.Regular = seenRegular;
    arguments.Each = seenEach;
    if (maxText) {
        const auto n = ParseWhole(*maxText, 1000);
        if (!n || !IsValidMaxNumber(static_cast<int>(*n)))
            throw TUsageError{"--max must be an odd number from 5 to 25, not " + Quoted(*maxText)};
        arguments.MaxNumber = static_cast<int>(*n);
    }
    if (seedText)
        arguments.Seed = static_cast<std::uint32_t>(WholeOption(*seedText, "--seed", 0, UINT32_MAX));
    if (dealsText)
        arguments.Deals = static_cast<long>(WholeOption(*dealsText, "--deals", 1, 10000000));
    if (timeText) {
        const auto seconds = ParseSeconds(*timeText, 86400);
        if (!seconds)
            throw TUsageError{"--time-limit must be a number of seconds from 0 to 86400, not " + Quoted(*timeText)};
        arguments.TimeLimit = *seconds;
    }
    if (nodesText)
        arguments.NodeLimit = WholeOption(*nodesText, "--node-limit", 0, 1000000000000ULL);
    if (jobsText)
        arguments.Jobs = static_cast<int>(WholeOption(*jobsText, "--jobs", 1, 256));
    if (threadsText)
        arguments.Threads = static_cast<int>(WholeOption(*threadsText, "--threads", 1, MaxThreads));
    if (arguments.Seed && arguments.Stock)
        throw TUsageError{"--seed and --stock cannot be used together"};
    if (!arguments.Seed && !arguments.Stock)
        throw TUsageError{"give --seed S to deal games or --stock \"...\" to solve one (see --help)"};
    if (arguments.Stock) {
        if (arguments.Regular)
            throw TUsageError{"--regular applies to dealt games only, not to --stock"};
        if (dealsText)
            throw TUsageError{"--deals applies to --seed only, not to --stock"};
        if (arguments.Each)
            throw TUsageError{"--each applies to --seed only, not to --stock"};
        if (jobsText)
            throw TUsageError{"--jobs applies to --seed only, not to --stock"};
    }
    return arguments;
}

// The face numbers of --stock as a game ready to play.
TGameState StockGame(const std::string& text, int n)
{
    std::vector<int> faces;
    std::size_t k = 0;
    while (k < text.size()) {
        const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; };
        if (separator(text[k])) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < text.size() && !separator(text[end]))
            ++end;
        const std::string_view word(text.data() + k, end - k);
        const auto face = ParseWhole(word, 1000);
        if (!face || *face < 1 || *face > static_cast<std::uint64_t>(n))
            throw TUsageError{"--stock: " + Quoted(word) + " is not a face number from 1 to " + std::to_string(n)};
        faces.push_back(static_cast<int>(*face));
        k = end;
    }
    const int size = 4 * n - 4;
    if (static_cast<int>(faces.size()) != size)
        throw TUsageError{"--stock holds " + std::to_string(faces.size()) + " cards; a deal for max number " +
                          std::to_string(n) + " holds " + std::to_string(size)};

    // A shuffled deal holds four of each value less the base cards; a reverse-play
    // deal the cards the foundations take, which differs when 3 divides N.
    std::vector<int> given(static_cast<std::size_t>(n) + 1, 0), shuffled(given), reverse(given);
    for (int face : faces)
        ++given[static_cast<std::size_t>(face)];
    for (int face = 1; face <= n; ++face)
        shuffled[static_cast<std::size_t>(face)] = face <= 4 ? 3 : 4;
    for (int f = 1; f <= 4; ++f)
        for (int j = 2; j <= n; ++j)
            ++reverse[static_cast<std::size_t>((f * j - 1) % n + 1)];
    if (given != shuffled && given != reverse) {
        int face = 1;
        while (given[static_cast<std::size_t>(face)] == shuffled[static_cast<std::size_t>(face)])
            ++face;
        throw TUsageError{"--stock holds " + std::to_string(given[static_cast<std::size_t>(face)]) + " cards of face " +
                          std::to_string(face) + "; a deal for max number " + std::to_string(n) + " holds " +
                          std::to_string(shuffled[static_cast<std::size_t>(face)])};
    }

    TGameState state{};
    SetMaxNumber(state.Game, n);
    for (int i = 0; i < size; ++i)
        state.Game.Stock.Cards[i + 1] = static_cast<TByte>(faces[static_cast<std::size_t>(i)] % n);
    state.Game.Stock.Count = static_cast<TByte>(size);
    state.Game.SavedStock = state.Game.Stock;
    StartGame(state);
    return state;
}

std::string StockText(const TGame& game)
{
    std::string text;
    for (int k = 1; k <= game.Stock.Count; ++k)
        text += (k > 1 ? " " : "") + CardText(game, game.Stock.Cards[k]);
    return text;
}

// Times in milliseconds, three significant figures or so.
std::string TimeText(double ms)
{
    char buffer[32];
    if (ms >= 1000)
        std::snprintf(buffer, sizeof buffer, "%.2f s", ms / 1000);
    else if (ms >= 10)
        std::snprintf(buffer, sizeof buffer, "%.1f ms", ms);
    else if (ms >= 1)
        std::snprintf(buffer, sizeof buffer, "%.2f ms", ms);
    else
        std::snprintf(buffer, sizeof buffer, "%.3f ms", ms);
    return buffer;
}

const char* ResultText(TSolveResult result)
{
    switch (result) {
    case TSolveResult::Won:
        return "won";
    case TSolveResult::Lost:
        return "lost";
    case TSolveResult::Unknown:
        break;
    }
    return "unknown";
}

// Replays the solution through the engine's own moves, writing each in words.
void PrintMoves(TGameState state, const std::vector<TSolverMove>& moves)
{
    std::printf("moves:\n");
    int number = 0;
    for (const TSolverMove& move : moves) {
        TGame& game = state.Game;
        const TCardPile& source = move.Source == StockCode ? game.Stock : game.DiscardPiles[move.Source];
        const std::string card = CardText(game, source.Top());
        std::string words = move.Source == StockCode ? "stock " + card
                                                     : "discard " + std::to_string(move.Source) + " (" + card + ")";
        if (IsDiscardCode(move.Target)) {
            words += " to discard " + std::to_string(move.Target);
            MoveStockToDiscard(state, move.Target);
        } else {
            words += " to foundation " + std::to_string(move.Target - 5);
            MoveToFoundation(state, move.Source, move.Target - 5);
        }
        std::printf("%4d. %s\n", ++number, words.c_str());
    }
}

struct TTimed {
    TSolution Solution;
    double Ms;
};

TTimed TimedSolve(TSolver& solver, const TGame& game, RuleType rule)
{
    const auto start = std::chrono::steady_clock::now();
    TTimed timed{solver.Solve(game, rule), 0};
    timed.Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return timed;
}

void PrintOne(const TGameState& state, const TTimed& timed, double timeLimit)
{
    std::printf("%s in %s (%llu positions searched)\n", ResultText(timed.Solution.Result), TimeText(timed.Ms).c_str(),
                static_cast<unsigned long long>(timed.Solution.Nodes));
    if (timed.Solution.Result == TSolveResult::Won)
        PrintMoves(state, timed.Solution.Moves);
    else if (timed.Solution.Result == TSolveResult::Lost)
        std::printf("no sequence of moves wins this game\n");
    else
        std::printf("not decided within the time or node limit (%g s)\n", timeLimit);
}

double NearestRank(const std::vector<double>& sorted, double share)
{
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// Wilson score interval: sound near 0% and 100% too, where the normal one is not.
void PrintRate(const char* label, long won, long games)
{
    const double z = 1.959963984540054;
    const double n = static_cast<double>(games);
    const double p = static_cast<double>(won) / n;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    std::printf("%s: %.2f%% (95%% confidence interval %.2f%% to %.2f%%)\n", label, 100 * p,
                100 * std::max(0.0, centre - half), 100 * std::min(1.0, centre + half));
}

void PrintSummary(long won, long lost, long unknown, std::vector<double> ms)
{
    std::printf("games: %ld  won: %ld  lost: %ld  unknown: %ld\n", won + lost + unknown, won, lost, unknown);
    if (won + lost > 0)
        PrintRate("win rate of decided games", won, won + lost);
    // Undecided games bound the true rate from both sides.
    if (unknown > 0) {
        PrintRate("won, of all games (unknown counted as lost)", won, won + lost + unknown);
        PrintRate("won or unknown, of all games", won + unknown, won + lost + unknown);
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty())
        std::printf("time per game: median %s, 99th percentile %s, maximum %s\n", TimeText(NearestRank(ms, 0.5)).c_str(),
                    TimeText(NearestRank(ms, 0.99)).c_str(), TimeText(ms.back()).c_str());
}

int Run(const TArguments& arguments)
{
    const RuleType rule = arguments.Chojin ? RuleType::Chojin : RuleType::Standard;
    TSolverOptions options;
    options.MaxSeconds = arguments.TimeLimit;
    options.MaxNodes = arguments.NodeLimit;
    options.Threads = arguments.Threads;
    TSolver solver(options);
    const char* piles = arguments.Chojin ? "3 discard piles (Chojin)" : "4 discard piles";

    if (arguments.Stock) {
        const TGameState state = StockGame(*arguments.Stock, arguments.MaxNumber);
        std::printf("max number %d, %s, given stock\n", arguments.MaxNumber, piles);
        PrintOne(state, TimedSolve(solver, state.Game, rule), arguments.TimeLimit);
        return 0;
    }

    std::printf("max number %d, %s, %s deals, seed %u, %ld game%s\n", arguments.MaxNumber, piles,
                arguments.Regular ? "reverse-play" : "shuffled", *arguments.Seed, arguments.Deals,
                arguments.Deals == 1 ? "" : "s");
    std::fflush(stdout);
    TStdRandom random(*arguments.Seed);
    const RegularSort sort = arguments.Regular ? RegularSort::On : RegularSort::Off;
    if (arguments.Deals == 1) {
        TGameState state{};
        SetMaxNumber(state.Game, arguments.MaxNumber);
        NewDeal(state, sort, rule, random);
        const TTimed timed = TimedSolve(solver, state.Game, rule);
        std::printf("stock (bottom card first): %s\n", StockText(state.Game).c_str());
        PrintOne(state, timed, arguments.TimeLimit);
        PrintSummary(timed.Solution.Result == TSolveResult::Won, timed.Solution.Result == TSolveResult::Lost,
                     timed.Solution.Result == TSolveResult::Unknown, {timed.Ms});
        return 0;
    }

    // Games are dealt one after another from the one stream, whichever worker
    // solves them, so a seed gives the same games for any number of jobs.
    const auto deals = static_cast<std::size_t>(arguments.Deals);
    std::vector<TSolveResult> results(deals);
    std::vector<double> ms(deals);
    std::vector<std::string> stocks(arguments.Each ? deals : 0);
    std::vector<char> done(deals, 0);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t nextDeal = 0;
    long won = 0, lost = 0, unknown = 0;
    TGameState dealer{};
    SetMaxNumber(dealer.Game, arguments.MaxNumber);
    const auto work = [&](TSolver& mine) {
        for (;;) {
            TGameState state;
            std::size_t deal;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (nextDeal == deals)
                    return;
                deal = nextDeal++;
                NewDeal(dealer, sort, rule, random);
                state = dealer;
            }
            const TTimed timed = TimedSolve(mine, state.Game, rule);
            std::lock_guard<std::mutex> guard(lock);
            results[deal] = timed.Solution.Result;
            ms[deal] = timed.Ms;
            if (arguments.Each)
                stocks[deal] = StockText(state.Game);
            done[deal] = 1;
            won += timed.Solution.Result == TSolveResult::Won;
            lost += timed.Solution.Result == TSolveResult::Lost;
            unknown += timed.Solution.Result == TSolveResult::Unknown;
            changed.notify_one();
        }
    };
    std::vector<std::thread> workers;
    std::vector<std::unique_ptr<TSolver>> solvers;
    for (int j = 1; j < arguments.Jobs; ++j) {
        solvers.push_back(std::make_unique<TSolver>(options));
        workers.emplace_back(work, std::ref(*solvers.back()));
    }
    std::thread own(work, std::ref(solver));

    // The main thread only reports: lines in deal order, and the progress.
    const bool progress = isatty(STDERR_FILENO);
    std::size_t printed = 0;
    std::unique_lock<std::mutex> guard(lock);
    while (printed < deals) {
        changed.wait_for(guard, std::chrono::milliseconds(200));
        while (printed < deals && done[printed]) {
            if (arguments.Each) {
                if (progress)
                    std::fprintf(stderr, "\r\033[K");
                std::printf("game %zu: %s in %s, stock %s\n", printed + 1, ResultText(results[printed]),
                            TimeText(ms[printed]).c_str(), stocks[printed].c_str());
            }
            ++printed;
        }
        if (progress) {
            std::fflush(stdout);
            std::fprintf(stderr, "\r%ld/%zu games, won %ld, lost %ld, unknown %ld ", won + lost + unknown, deals, won,
                         lost, unknown);
        }
    }
    guard.unlock();
    for (std::thread& worker : workers)
        worker.join();
    own.join();
    if (progress)
        std::fprintf(stderr, "\r\033[K");
    PrintSummary(won, lost, unknown, std::move(ms));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const TArguments arguments = ParseArguments(argc, argv);
        if (arguments.Help) {
            std::fputs(HelpText, stdout);
            return 0;
        }
        return Run(arguments);
    } catch (const TUsageError& error) {
        std::fprintf(stderr, "sumwin-solve: %s\n", error.Message.c_str());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sumwin-solve: %s\n", error.what());
        return 1;
    }
}
