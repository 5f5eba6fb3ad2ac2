// SPDX-License-Identifier: GPL-3.0-or-later
// The sumwin-solve tool as a player runs it: bad input, a given stock, seeded runs.
#include "child_process.h"
#include "engine_fixture.h"
#include "move_text.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// Runs the built solver as a child process and judges it by exit status, standard output, standard
// error and sometimes peak memory. Small helpers build argument lists and redirections. RunTool
// carries a run to its end, while the tests that send a signal or close a pipe hold a TChild and
// wait on it themselves. The answers are checked with the game's own engine: a test deals the same
// game from the same seed, then plays the printed moves on it one by one. Texts are compared with
// their times cut out, and runs whose search effort must also match take the options in Exact.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and a tool
// started next sees the whole file. An existing file is replaced. The string carries its length,
// so NUL bytes inside it are written too.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// A directory of this test's own, made fresh and removed afterwards, so copies
// of the suite running at once never share a file.
class TScratch {
public:
    // mkdtemp writes the unique name over the six X's in place, which is why it gets the string's
    // own buffer and why pattern is the real path afterwards. When it fails, Path stays empty.
    TScratch()
    {
        std::string pattern = testing::TempDir() + "solve_tool_XXXXXX";
        if (mkdtemp(pattern.data()))
            Path = pattern;
    }
    // An empty Path means no directory was made, so there is nothing to remove. Otherwise the
    // directory goes with all that the tool wrote into it, also when an ASSERT leaves the test
    // early.
    ~TScratch()
    {
        if (!Path.empty())
            std::filesystem::remove_all(Path);
    }
    // A copy would share the directory, and whichever object died first would delete it under the
    // other.
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    // Gives a plain string, so a path can go straight into an argument list or an expected
    // message.
    std::string operator/(const std::string& name) const { return Path + "/" + name; }
    std::string Path;
};

// Runs the tool (or another program) to its end, with exactly these
// arguments, no shell in between; a run that never stops is killed at a bound
// only such a run reaches.
TRunResult RunTool(const std::vector<std::string>& arguments, const TChildOptions& how = {},
                   std::vector<std::string> program = {SUMWIN_SOLVE_PATH})
{
    // The program comes first and the arguments follow it. A caller that passes another program,
    // as the parallel test does, can put fixed leading arguments there as well.
    program.insert(program.end(), arguments.begin(), arguments.end());
    return RunChild(program, how);
}

// The full command line for a TChild started directly, for tests that must act on the tool while
// it is still running and so cannot use RunTool.
std::vector<std::string> Tool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), SUMWIN_SOLVE_PATH);
    return arguments;
}

// The longest wait for a tool that has been interrupted or has lost its reader. When it passes,
// Wait gives an empty result, which the tests report as still running.
constexpr std::chrono::minutes Bound{2};

// Standard output to a file, or closed; optionally in a working directory.
TChildOptions ToPath(const std::string& path)
{
    TChildOptions how;
    how.Out = TOutput::ToPath(path);
    return how;
}

TChildOptions ClosedOut()
{
    TChildOptions how;
    how.Out = TOutput::Closed();
    return how;
}

// Run from inside the scratch directory, the tool can be given bare file names, and its messages
// then quote 'a.jsonl' and not a path that changes with each run.
TChildOptions InDir(const std::string& dir)
{
    TChildOptions how;
    how.Dir = dir;
    return how;
}

// Newlines are dropped, and one at the very end adds no empty line: "a\nb\n" and "a\nb" both give
// two lines. Empty text gives no lines, so an at(0) on the result throws and fails the test when
// the tool printed nothing.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The summary lines of an output: all but the heading, and but the times,
// which no two runs share.
std::vector<std::string> Counts(const std::string& text)
{
    // rfind with start 0 can match only at the beginning, so it serves as a test for a prefix. The
    // heading has to go because a summary read from files adds how many files it read, which the
    // run's own heading lacks.
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text))
        if (line.rfind("max number ", 0) != 0 && line.rfind("time per game", 0) != 0)
            lines.push_back(line);
    return lines;
}

// A record without its time, which differs from run to run.
std::string Untimed(const std::string& record)
{
    // Everything from the time onwards is cut, including any field written after it. A record
    // without the field is kept whole, since find then gives npos.
    return record.substr(0, record.find(",\"ms\":"));
}

// Each round ends in a space, so a further face can be appended directly. Repeat("1 2 3 4 5", 3) +
// "5" is 3 * 5 + 1 = 16 cards, the 4 * (5 - 1) of a deal for max number 5.
std::string Repeat(const std::string& faces, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += faces + " ";
    return text;
}

// A stock of the right cards for N = 5 in a plain order: three each of 1-4, four 5s.
const std::string Stock5 = Repeat("1 2 3 4 5", 3) + "5";
// A game in progress for N = 5, as the game writes it.
const std::string Position5 = "max: 5; rules: standard; foundation 1: 1 2; foundation 2: 2; foundation 3: 3; "
                              "foundation 4: 4; discard 1: 5 3; discard 2:; discard 3: 4; discard 4:; "
                              "stock: 1 1 1 2 2 3 3 4 4 5 5 5";

// One faulty command line and the complaint it must draw.
struct TBadInput {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    // The text after "sumwin-solve: ", without the newline. A space at its end marks it as a
    // beginning only, to be compared up to there.
    const char* message;
};

// Has no state of its own and exists to give the test its parameter type.
class SolveToolBadInputTest : public testing::TestWithParam<TBadInput> {};

// Runs once for each row of the table below, each row in a tool process of its own.
TEST_P(SolveToolBadInputTest, OneLineNamingTheFaultAndExitCode2)
{
    const TBadInput& c = GetParam();
    const TRunResult run = RunTool(c.arguments);
    // Status 2 stands for input the tool refuses. Output that cannot be written and memory that
    // runs out end with 1, as later tests check.
    EXPECT_EQ(run.Status, TExitStatus::Exited(2));
    const std::string line = std::string("sumwin-solve: ") + c.message;
    // Messages that quote the machine's memory are checked up to it.
    if (line.back() == ' ')
        EXPECT_EQ(run.Err.substr(0, line.size()), line);
    else
        EXPECT_EQ(run.Err, line + "\n");
    // For a message compared only by its beginning, this is what shows that nothing more than the
    // rest of that one line follows.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    EXPECT_EQ(run.Out, "") << "nothing solved on bad input";
}

// Many rows sit just past a limit: 4294967296 is one above the largest seed, and --first 9999999
// with 5 deals reaches 9999999 + 5 - 1 = 10000003. The stock rows rest on a deal of 4 * (N - 1)
// cards, so 16 for N = 5 and 48 for the 13 that holds without --max. In PositionOutOfStep
// foundation 2 climbs by twos, so after its 2 it takes 4 and not 3. The lambda at the end names
// each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, SolveToolBadInputTest,
    testing::Values(
        TBadInput{"EvenMax", {"--max", "12", "--seed", "1"}, "--max must be an odd number from 5 to 25, not '12'"},
        TBadInput{"MaxTooSmall", {"--max", "3", "--seed", "1"}, "--max must be an odd number from 5 to 25, not '3'"},
        TBadInput{"MaxTooLarge", {"--max", "27", "--seed", "1"}, "--max must be an odd number from 5 to 25, not '27'"},
        TBadInput{"MaxHuge", {"--max", "99999999999999999999999", "--seed", "1"},
                  "--max must be an odd number from 5 to 25, not '99999999999999999999999'"},
        TBadInput{"MaxNotANumber", {"--max", "13x", "--seed", "1"}, "--max must be an odd number from 5 to 25, not '13x'"},
        TBadInput{"MaxNegative", {"--max=-13", "--seed", "1"}, "--max must be an odd number from 5 to 25, not '-13'"},
        TBadInput{"MaxEmpty", {"--max=", "--seed", "1"}, "--max must be an odd number from 5 to 25, not ''"},
        TBadInput{"MissingValueAtEnd", {"--seed"}, "option --seed needs a value"},
        TBadInput{"MissingValueBeforeOption", {"--max", "--chojin", "--seed", "1"}, "option --max needs a value"},
        TBadInput{"UnknownOption", {"--seed", "1", "--fast"}, "unknown option '--fast'"},
        TBadInput{"StrayArgument", {"--seed", "1", "13"}, "unexpected argument '13' (options start with --)"},
        TBadInput{"FlagWithValue", {"--chojin=yes", "--seed", "1"}, "option --chojin takes no value"},
        TBadInput{"OptionTwice", {"--seed", "1", "--seed", "2"}, "option --seed given twice"},
        TBadInput{"SeedTooLarge", {"--seed", "4294967296"},
                  "--seed must be a whole number from 0 to 4294967295, not '4294967296'"},
        TBadInput{"DealsZero", {"--seed", "1", "--deals", "0"},
                  "--deals must be a whole number from 1 to 10000000, not '0'"},
        TBadInput{"ThreadsZero", {"--seed", "1", "--threads", "0"},
                  "--threads must be a whole number from 1 to 64, not '0'"},
        TBadInput{"ThreadsTooMany", {"--seed", "1", "--threads", "65"},
                  "--threads must be a whole number from 1 to 64, not '65'"},
        TBadInput{"TimeLimitNotANumber", {"--seed", "1", "--time-limit", "1e3"},
                  "--time-limit must be a number of seconds from 0 to 86400, not '1e3'"},
        TBadInput{"NeitherSeedNorStock", {"--max", "13"},
                  "give --seed S to deal games, --stock \"...\" or --position \"...\" to solve one (see --help)"},
        TBadInput{"SeedAndStock", {"--seed", "1", "--max", "5", "--stock", Stock5},
                  "--seed and --stock cannot be used together"},
        TBadInput{"RegularWithStock", {"--max", "5", "--regular", "--stock", Stock5},
                  "--regular applies to dealt games only, not to --stock"},
        TBadInput{"SeedAndPosition", {"--seed", "1", "--position", Position5},
                  "--seed and --position cannot be used together"},
        TBadInput{"StockAndPosition", {"--max", "5", "--stock", Stock5, "--position", Position5},
                  "--stock and --position cannot be used together"},
        TBadInput{"MaxWithPosition", {"--max", "5", "--position", Position5},
                  "--max does not apply to --position, whose text gives the max number and the rule type"},
        TBadInput{"ChojinWithPosition", {"--chojin", "--position", Position5},
                  "--chojin does not apply to --position, whose text gives the max number and the rule type"},
        TBadInput{"FormatWithPosition", {"--format", "jsonl", "--position", Position5},
                  "--format applies to --seed only, not to --position"},
        TBadInput{"RegularWithPosition", {"--regular", "--position", Position5},
                  "--regular applies to dealt games only, not to --position"},
        TBadInput{"PositionCutShort", {"--position", "max: 5; rules: standard"},
                  "--position: the position ends after rules, before foundation 1"},
        TBadInput{"PositionOutOfStep", {"--position", Position5.substr(0, Position5.find("foundation 2: 2")) +
                                                          "foundation 2: 2 3" +
                                                          Position5.substr(Position5.find("; foundation 3"))},
                  "--position: foundation 2 is out of step: its card 2 is 3, where it takes 4"},
        TBadInput{"StockTooShort", {"--max", "5", "--stock", "1 2 3"},
                  "--stock holds 3 cards; a deal for max number 5 holds 16"},
        TBadInput{"StockTooLong", {"--max", "5", "--stock", Stock5 + " 5"},
                  "--stock holds 17 cards; a deal for max number 5 holds 16"},
        TBadInput{"StockEmpty", {"--stock", ""}, "--stock holds 0 cards; a deal for max number 13 holds 48"},
        TBadInput{"StockFaceTooLarge", {"--max", "5", "--stock", "6 " + Stock5},
                  "--stock: '6' is not a face number from 1 to 5"},
        TBadInput{"StockFaceZero", {"--max", "5", "--stock", "0 " + Stock5},
                  "--stock: '0' is not a face number from 1 to 5"},
        TBadInput{"StockNotANumber", {"--max", "5", "--stock", "x " + Stock5},
                  "--stock: 'x' is not a face number from 1 to 5"},
        TBadInput{"StockWrongCards", {"--max", "5", "--stock", Repeat("1 2 3 4 5", 3) + "4"},
                  "--stock holds 4 cards of face 4; a deal for max number 5 holds 3"},
        TBadInput{"HugeValueQuotedShort", {"--max", std::string(130000, '7'), "--seed", "1"},
                  "--max must be an odd number from 5 to 25, not '7777777777777777777777777777777777777777...' "
                  "(130000 characters)"},
        TBadInput{"RangePastTheSample", {"--seed", "1", "--first", "9999999", "--deals", "5"},
                  "--first 9999999 with --deals 5 reaches game 10000003, past the 10000000 games of a seed"},
        TBadInput{"FirstZero", {"--seed", "1", "--first", "0"},
                  "--first must be a whole number from 1 to 10000000, not '0'"},
        TBadInput{"FirstWithStock", {"--max", "5", "--first", "2", "--stock", Stock5},
                  "--first applies to --seed only, not to --stock"},
        TBadInput{"UnknownFormat", {"--seed", "1", "--format", "csv"}, "--format must be text or jsonl, not 'csv'"},
        TBadInput{"EachWithJsonl", {"--seed", "1", "--each", "--format", "jsonl"},
                  "--each and --format jsonl cannot be used together"},
        TBadInput{"JobsThatCannotFit", {"--seed", "1", "--deals", "10", "--jobs", "8", "--memory", "100"},
                  "8 jobs of 4 threads need at least 448 MiB, more than the 100 MiB of --memory (fewer --jobs or "
                  "--threads)"},
        TBadInput{"MemoryBeyondTheMachine", {"--seed", "1", "--memory", "1073741824"},
                  "--memory 1073741824 is more than the "},
        TBadInput{"CrossCheckWithValue", {"--seed", "1", "--cross-check=yes"}, "option --cross-check takes no value"},
        TBadInput{"SummarizeNoFiles", {"--summarize"}, "--summarize needs the files to read"},
        TBadInput{"SummarizeWithOptions", {"--max", "7", "--summarize", "a.jsonl"},
                  "--summarize takes files only, no other options"},
        TBadInput{"SummarizeMissingFile", {"--summarize", "/nonexistent/a.jsonl"},
                  "--summarize: cannot read '/nonexistent/a.jsonl': No such file or directory"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SolveToolTest, HelpDescribesEveryOption)
{
    const TRunResult run = RunTool({"--help"});
    EXPECT_EQ(run.Status, TExitStatus::Exited(0));
    // The list is written out by hand, so a new option is checked here only once it is added.
    for (const char* option : {"--max", "--chojin", "--regular", "--seed", "--deals", "--stock", "--position", "--time-limit",
                               "--node-limit", "--each", "--threads", "--jobs", "--first", "--format",
                               "--memory", "--cross-check", "--summarize", "--help"})
        EXPECT_NE(run.Out.find(option), std::string::npos) << option;
}

// The printed moves, read back as a player would follow them, win the game.
TEST(SolveToolTest, GivenStockPrintsMovesThatWin)
{
    struct Case {
        int n;
        bool chojin;
        std::uint32_t seed;
    } cases[] = {{5, false, 1}, {7, true, 2}, {13, false, 3}, {9, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N=" << c.n << (c.chojin ? " Chojin" : ""));
        // The test deals the game itself and keeps it in state, which serves both as the source of
        // the stock text and as the board on which the moves are replayed.
        TStdRandom random(c.seed);
        TGameState state{};
        SetMaxNumber(state.Game, c.n);
        // A regular deal can always be won, even with N = 9, so the test may demand a win from
        // every case.
        NewDeal(state, RegularSort::On, c.chojin ? RuleType::Chojin : RuleType::Standard, random);
        std::vector<std::string> arguments{"--max", std::to_string(c.n), "--stock", Faces(state.Game, state.Game.Stock)};
        if (c.chojin)
            arguments.push_back("--chojin");
        const TRunResult run = RunTool(arguments);
        ASSERT_EQ(run.Status, TExitStatus::Exited(0)) << run.Err;
        // The leading newline ties the words to the start of a line. The check also comes before
        // the replay, so a lost or undecided answer fails here with the whole output shown.
        ASSERT_NE(run.Out.find("\nwon in "), std::string::npos) << run.Out;
        // After "moves:", one numbered move a line, in the words the engine reads back.
        const std::vector<std::string> lines = Lines(run.Out);
        auto line = std::find(lines.begin(), lines.end(), "moves:");
        ASSERT_NE(line, lines.end()) << run.Out;
        bool won = false;
        int moves = 0;
        // Every line after the heading "moves:" must be a move, up to the end of the output. Any
        // other text there fails the numbering check.
        for (++line; line != lines.end(); ++line) {
            SCOPED_TRACE(*line);
            const std::string number = std::to_string(moves + 1) + ". ";
            // The numbers may be padded on the left, so the comparison starts at the first
            // character that is not a space. For the third move it must find "3. " there.
            const std::size_t at = line->find_first_not_of(' ');
            ASSERT_TRUE(at != std::string::npos && line->compare(at, number.size(), number) == 0)
                << "not move " << moves + 1;
            // Tested before the move is played, so a winning move that is not the last line is
            // caught when the next line comes up.
            ASSERT_FALSE(won) << "a move after the win";
            // The words are read against the position as it stands, so parsing and playing must
            // alternate. Parsing the whole list first would read later moves against the wrong
            // board.
            const std::optional<TMove> move = ParseMove(state.Game, line->substr(at + number.size()));
            ASSERT_TRUE(move) << "not a move of this position";
            const TMoveOutcome outcome = PlayMove(state, c.chojin ? RuleType::Chojin : RuleType::Standard, *move);
            ASSERT_NE(outcome, TMoveOutcome::Illegal);
            won = outcome == TMoveOutcome::Won;
            ++moves;
        }
        // Together these demand at least one move and a win by the last of them.
        EXPECT_GT(moves, 0);
        EXPECT_TRUE(won);
    }
}

TEST(SolveToolTest, SeededRunEndsWithTheSummary)
{
    const TRunResult run = RunTool({"--max", "7", "--seed", "5", "--deals", "20", "--jobs", "3"});
    ASSERT_EQ(run.Status, TExitStatus::Exited(0)) << run.Err;
    EXPECT_NE(run.Out.find("games: 20  won: "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("95% confidence interval"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("time per game: median "), std::string::npos) << run.Out;
    // The child's standard error is not a terminal, so a progress display would show up here as
    // stray text.
    EXPECT_EQ(run.Err, "") << "progress belongs on a terminal only";
    // The same seed gives the same games whatever the number of jobs.
    const TRunResult alone = RunTool({"--max", "7", "--seed", "5", "--deals", "20", "--each"});
    const TRunResult shared = RunTool({"--max", "7", "--seed", "5", "--deals", "20", "--each", "--jobs", "4"});
    // Keeps the number and the stock of each game and drops the result and time between them. The
    // runs compared use the ordinary limits, under which a result may depend on how fast the
    // machine was. Since the order of the lines is kept, games shared among several jobs must also
    // be printed in the same order as by one job.
    const auto games = [](const std::string& out) {
        std::string stocks;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("game ", 0) == 0)
                stocks += line.substr(0, line.find(':')) + line.substr(line.find(", stock")) + "\n";
        return stocks;
    };
    // Without this, two outputs holding no game lines at all would compare equal.
    EXPECT_FALSE(games(alone.Out).empty());
    EXPECT_EQ(games(alone.Out), games(shared.Out));
}

TEST(SolveToolTest, ShuffledDealWithThreeDividingNIsLost)
{
    // Without --deals a seed gives a single game, and the output then has one result line in place
    // of a table of counts.
    const TRunResult run = RunTool({"--max", "9", "--seed", "1"});
    ASSERT_EQ(run.Status, TExitStatus::Exited(0)) << run.Err;
    EXPECT_NE(run.Out.find("\nlost in "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("no sequence of moves wins this game"), std::string::npos);
}

// Options under which a run's results, moves and positions depend on the games alone.
const std::vector<std::string> Exact{"--threads", "1", "--time-limit", "0", "--node-limit", "200000"};

// Takes its first list by value, so callers can pass a shared or a temporary list unharmed. The
// tool refuses an option given twice, so a list joined with Exact must not already set the
// threads, the time limit or the node limit.
std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The result line's word and positions, and the moves, without the time taken.
std::string Untimed(const TRunResult& run)
{
    std::string kept;
    for (const std::string& line : Lines(run.Out)) {
        // The heading is left out because it says "given stock" in one run and "given position" in
        // the other.
        if (line.rfind("max number ", 0) == 0)
            continue;
        // A line of the form "won in T (P" loses the part from " in " up to " (" and becomes "won
        // (P". Lines without both marks in that order, such as the moves, pass unchanged, so move
        // words are compared in full.
        const std::size_t in = line.find(" in ");
        const std::size_t searched = line.find(" (");
        kept += (in != std::string::npos && searched != std::string::npos && in < searched
                     ? line.substr(0, in) + line.substr(searched)
                     : line) +
                "\n";
    }
    return kept;
}

// A game in progress: the same answer as its stock gives at the start, and
// from later positions moves that win from there, or the loss.
TEST(SolveToolTest, GivenPositionSolvesAGameInProgress)
{
    // Each rule type gets its own seed and so its own deal. At the opening, the stock and the
    // position describe one game, and both runs use Exact, so even their counts of positions must
    // agree.
    for (const RuleType rule : {RuleType::Standard, RuleType::Chojin}) {
        const bool chojin = rule == RuleType::Chojin;
        SCOPED_TRACE(chojin ? "chojin" : "standard");
        TStdRandom random(chojin ? 8 : 9);
        TGameState state{};
        SetMaxNumber(state.Game, 13);
        NewDeal(state, RegularSort::On, rule, random);
        // Taken before any card moves: Faces lists the stock as it is now, which is the whole deal
        // only at the start.
        std::vector<std::string> stock{"--stock", Faces(state.Game, state.Game.Stock)};
        if (chojin)
            stock.push_back("--chojin");
        const TRunResult byStock = RunTool(With(stock, Exact));
        const TRunResult byPosition = RunTool(With({"--position", PositionText(state.Game, rule)}, Exact));
        ASSERT_EQ(byPosition.Status, TExitStatus::Exited(0)) << byPosition.Err;
        EXPECT_EQ(Lines(byPosition.Out).at(0),
                  std::string("max number 13, ") + (chojin ? "3 discard piles (Chojin)" : "4 discard piles") +
                      ", given position");
        // Equal text here means the same result, the same number of positions and the same moves.
        EXPECT_EQ(Untimed(byPosition), Untimed(byStock));

        // Some way into the game, off the winning line: whatever the tool
        // answers, its moves replay from there to the win.
        for (int m = 0; m < 12 && state.Game.Stock.Count > 0; ++m)
            MoveStockToDiscard(state, m % PilesInPlay(rule) + 1);
        // The loop above has put up to 12 stock cards on the discard piles in turn: 1, 2, 3, 4, 1
        // and so on, or 1, 2, 3, 1 under Chojin. No care is taken to keep the game winnable, so
        // both answers are allowed below.
        const TRunResult later = RunTool(With({"--position", PositionText(state.Game, rule)}, Exact));
        ASSERT_EQ(later.Status, TExitStatus::Exited(0)) << later.Err;
        const std::vector<std::string> lines = Lines(later.Out);
        ASSERT_GE(lines.size(), 2u);
        if (lines[1].rfind("won in ", 0) == 0) {
            // The replay runs on a copy, starting from the position the tool was given and not
            // from the opening.
            TGameState replay = state;
            TMoveOutcome outcome = TMoveOutcome::Played;
            for (std::size_t k = 3; k < lines.size(); ++k) {
                const std::optional<TMove> move = ParseMove(replay.Game, lines[k].substr(lines[k].find(". ") + 2));
                ASSERT_TRUE(move) << lines[k];
                outcome = PlayMove(replay, rule, *move);
                ASSERT_NE(outcome, TMoveOutcome::Illegal) << lines[k];
            }
            // The outcome starts as Played, so an empty move list fails here, as does a list whose
            // last move is not the winning one.
            EXPECT_EQ(outcome, TMoveOutcome::Won);
        } else {
            // An "unknown" also lands here and fails, so the node limit in Exact has to be enough
            // for this position.
            EXPECT_EQ(lines[1].substr(0, 8), "lost in ") << later.Out;
        }
    }
    // A shuffled N = 9 game holds too few multiples of 3: lost, also in progress.
    TStdRandom random(4);
    TGameState state{};
    SetMaxNumber(state.Game, 9);
    NewDeal(state, RegularSort::Off, RuleType::Standard, random);
    // One card on a discard pile makes this a game in progress and no longer an opening deal.
    MoveStockToDiscard(state, 2);
    const TRunResult lost = RunTool({"--position", PositionText(state.Game, RuleType::Standard)});
    EXPECT_EQ(lost.Status, TExitStatus::Exited(0));
    EXPECT_NE(lost.Out.find("\nlost in "), std::string::npos) << lost.Out;
    EXPECT_NE(lost.Out.find("\nno sequence of moves wins this game\n"), std::string::npos) << lost.Out;
}

TEST(SolveToolTest, RangeSolvesThoseGamesOfTheWholeSample)
{
    // Exact matters because the records are compared with all but their times, including counts of
    // positions that would vary with several threads or a time limit.
    const TRunResult whole = RunTool(With({"--max", "7", "--seed", "3", "--deals", "12", "--format", "jsonl"}, Exact));
    const TRunResult part =
        RunTool(With({"--max", "7", "--seed", "3", "--first", "8", "--deals", "5", "--format", "jsonl"}, Exact));
    ASSERT_EQ(whole.Status, TExitStatus::Exited(0)) << whole.Err;
    ASSERT_EQ(part.Status, TExitStatus::Exited(0)) << part.Err;
    const auto all = Lines(whole.Out), some = Lines(part.Out);
    ASSERT_EQ(all.size(), 12u);
    ASSERT_EQ(some.size(), 5u);
    for (std::size_t i = 0; i < some.size(); ++i)
        EXPECT_EQ(Untimed(some[i]), Untimed(all[7 + i]));
    EXPECT_NE(some[0].find(",\"game\":8,"), std::string::npos) << some[0];

    // In words too: numbered from the range's first game, and one game with its moves.
    const TRunResult each = RunTool({"--max", "7", "--seed", "3", "--first", "8", "--deals", "5", "--each"});
    ASSERT_EQ(each.Status, TExitStatus::Exited(0)) << each.Err;
    // The heading names the range only in its count of games, so 5 games from the eighth on are
    // shown as "(8 to 12)".
    EXPECT_EQ(Lines(each.Out).at(0), "max number 7, 4 discard piles, shuffled deals, seed 3, 5 games (8 to 12)");
    EXPECT_EQ(Lines(each.Out).at(1).rfind("game 8: ", 0), 0u) << each.Out;
    const TRunResult one = RunTool({"--max", "7", "--seed", "3", "--first", "12", "--deals", "1"});
    ASSERT_EQ(one.Status, TExitStatus::Exited(0)) << one.Err;
    // The 9 is the length of "stock":" with its quotes and colon, so the text starts at the first
    // card and is cut at the closing quote below.
    const std::string stock = all[11].substr(all[11].find("\"stock\":\"") + 9);
    EXPECT_NE(one.Out.find("stock (bottom card first): " + stock.substr(0, stock.find('"')) + "\n"), std::string::npos)
        << one.Out;
}

// A record's moves played through the rules from the game dealt: "" when they
// win it, else what went wrong.
std::string ReplayFault(const std::string& record, TGameState state)
{
    // The 9 is the length of "moves":[ with its quotes, which puts the reading position on the
    // first pair. The state is taken by value, so the caller's deal is left as it was.
    std::size_t at = record.find("\"moves\":[") + 9;
    bool done = false;
    int source = 0, target = 0, length = 0;
    // %n stores how many characters were read and does not count in the result, so a complete pair
    // gives 2. The loop ends at the closing bracket, where no pair begins.
    while (std::sscanf(record.c_str() + at, "[%d,%d]%n", &source, &target, &length) == 2) {
        // Reached only when another pair was read, so a win on the last move is fine and one with
        // moves behind it is a fault.
        if (done)
            return "moves after the win";
        // Targets up to 4 are discard piles, which take cards only from the stock. A higher target
        // less 5 is the foundation number, so 6 gives 1.
        if (target <= 4) {
            if (source != StockCode)
                return "a move onto a discard pile not from the stock";
            MoveStockToDiscard(state, target);
        } else {
            if (!CanMoveToFoundation(state.Game, source, target - 5))
                return "an illegal move from " + std::to_string(source) + " to " + std::to_string(target);
            done = MoveToFoundation(state, source, target - 5);
        }
        // Moves past the pair and past a comma if one follows. "[5,1]," is 5 characters and the
        // comma, so the position advances by 6. After the last pair it advances by 5 and stops on
        // the closing bracket.
        at += static_cast<std::size_t>(length) + (record[at + static_cast<std::size_t>(length)] == ',');
    }
    // An empty move list never sets done and so counts as not winning.
    return done ? "" : "the moves do not win";
}

// Each record names the game dealt, and its moves, replayed through the rules, win it.
TEST(SolveToolTest, JsonlRecordsHoldTheDealtGamesAndMovesThatWin)
{
    struct Case {
        int n;
        bool chojin, regular;
        std::uint32_t seed;
    } cases[] = {{7, false, false, 4}, {9, true, true, 2}, {9, false, false, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N=" << c.n << (c.chojin ? " Chojin" : "") << (c.regular ? " regular" : ""));
        std::vector<std::string> arguments{"--max", std::to_string(c.n), "--seed", std::to_string(c.seed),
                                           "--deals", "15", "--format", "jsonl"};
        if (c.chojin)
            arguments.push_back("--chojin");
        if (c.regular)
            arguments.push_back("--regular");
        const TRunResult run = RunTool(arguments);
        ASSERT_EQ(run.Status, TExitStatus::Exited(0)) << run.Err;
        const auto records = Lines(run.Out);
        ASSERT_EQ(records.size(), 15u) << run.Out;
        const RuleType rule = c.chojin ? RuleType::Chojin : RuleType::Standard;
        // One generator serves all 15 games, as in the tool: each deal takes up the random numbers
        // where the one before left off. Seeding it anew for each record would deal the first game
        // every time.
        TStdRandom random(c.seed);
        TGameState dealer{};
        SetMaxNumber(dealer.Game, c.n);
        long won = 0;
        for (std::size_t k = 0; k < records.size(); ++k) {
            const std::string& record = records[k];
            // Must run for every record, lost ones too, before anything can skip to the next. A
            // deal left out would shift all the games after it.
            NewDeal(dealer, c.regular ? RegularSort::On : RegularSort::Off, rule, random);
            const std::string head = "{\"max\":" + std::to_string(c.n) + ",\"rules\":\"" +
                                     (c.chojin ? "chojin" : "standard") + "\",\"deal\":\"" +
                                     (c.regular ? "reverse-play" : "shuffled") + "\",\"seed\":" +
                                     std::to_string(c.seed) + ",\"game\":" + std::to_string(k + 1) + ",\"stock\":\"" +
                                     Faces(dealer.Game, dealer.Game.Stock) + "\",\"result\":\"";
            // The expected beginning fixes the order of the fields as well as their values, and
            // ends just where the result word starts.
            ASSERT_EQ(record.substr(0, head.size()), head);
            EXPECT_NE(record.find(",\"positions\":"), std::string::npos) << record;
            EXPECT_NE(record.find(",\"conflicts\":"), std::string::npos) << record;
            EXPECT_NE(record.find(",\"ms\":"), std::string::npos) << record;
            // The closing quote is part of the comparison, so the four characters are the whole
            // word and not the start of a longer one.
            if (record.compare(head.size(), 4, "won\"") != 0) {
                EXPECT_FALSE(c.regular) << "a reverse-play deal can always be won: " << record;
                continue;
            }
            ++won;
            // The dealer still holds the opening position of this very game, since ReplayFault
            // plays on a copy.
            EXPECT_EQ(ReplayFault(record, dealer), "") << record;
        }
        // Under the rules no shuffled deal of N = 9 can be won.
        if (c.n == 9 && !c.regular)
            EXPECT_EQ(won, 0);
        else
            EXPECT_GT(won, 0);
        // With jsonl the records have standard output to themselves, and the summary goes to
        // standard error. The two spaces after the number keep a count of 1 from matching 12.
        EXPECT_NE(run.Err.find("games: 15  won: " + std::to_string(won) + "  "), std::string::npos) << run.Err;
    }
}

// Stocks lost to a card count and by search, and won, each through both searches.
TEST(SolveToolTest, CrossCheckSaysWhichSearchesDecidedAStock)
{
    // Builds a stock from seed 1. Shuffled for N = 9 it is lost to a card count, while sorted for
    // N = 7 it can be won.
    const auto stock = [](int n, RegularSort sort) {
        TStdRandom random(1);
        TGameState state{};
        SetMaxNumber(state.Game, n);
        NewDeal(state, sort, RuleType::Standard, random);
        return Faces(state.Game, state.Game.Stock);
    };
    // The satisfiability problems prove it lost within their 100,000
    // conflicts, and within 1 GiB even under the sanitizers, the slot-merge
    // one within 2,000; the depth-first search needs billions of positions.
    const std::string hard = "2 6 6 2 6 2 6 7 7 7 7 5 5 5 5 4 4 4 3 3 3 1 1 1";
    const std::string all =
        "the depth-first search, the play-times problem, the event-order problem and the slot-merge problem";
    // The expected words are given only where they do not depend on timing. The searches can be
    // stopped once the game is settled, so for such rows a search's own answer is left open and
    // only the verdict is checked.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> lines;  // each the start of a line of the output, in order
        const char* playTimes;           // the satisfiability problems' answers ("": any)
        const char* eventOrder;
        const char* slotMerge;
        std::string verdict;  // the end of the cross-check's line, a regular expression
    } cases[] = {
        {"lost to a card count",
         {"--max", "9", "--stock", stock(9, RegularSort::Off)},
         {"max number 9, 4 discard piles, given stock, cross-checked", "lost in ",
          "cross-check: depth-first search lost in ", "no sequence of moves wins this game"},
         "lost",
         "lost",
         "lost",
         "lost, proved by " + all},
        // The first win to replay settles it: the others may have been stopped.
        {"won",
         {"--max", "7", "--stock", stock(7, RegularSort::On)},
         {"won in ", "cross-check: depth-first search ", "moves:", "   1. "},
         "",
         "",
         "",
         "won by .*, its moves replayed"},
        // The first two proofs settle it before the depth-first search could finish.
        {"lost to two problems",
         {"--max", "7", "--chojin", "--stock", hard, "--node-limit", "0", "--time-limit", "0", "--threads", "1",
          "--memory", "1024"},
         {"lost in ", "cross-check: depth-first search stopped after ", "no sequence of moves wins this game"},
         "",
         "",
         "",
         "lost, proved by the (play-times|event-order) problem and the (event-order|slot-merge) problem"},
        {"lost to one problem only",
         {"--max", "7", "--chojin", "--stock", hard, "--node-limit", "4500", "--time-limit", "0", "--threads", "1",
          "--memory", "1024"},
         {"unknown in ", "cross-check: depth-first search unknown in ", "not decided"},
         "unknown",
         "unknown",
         "lost",
         "lost to the slot-merge problem only, not trusted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The option is added to every case here, so the rows must not carry it themselves.
        const TRunResult run = RunTool(With(c.arguments, {"--cross-check"}));
        ASSERT_EQ(run.Status, TExitStatus::Exited(0)) << run.Err;
        EXPECT_EQ(run.Err, "");
        const std::vector<std::string> lines = Lines(run.Out);
        // The position is shared by all the expected beginnings, so each is sought from where the
        // last was found, and other lines may lie between. If one is missing, the position runs to
        // the end and the later ones fail too.
        std::size_t at = 0;
        for (const std::string& start : c.lines) {
            while (at < lines.size() && lines[at].rfind(start, 0) != 0)
                ++at;
            EXPECT_LT(at, lines.size()) << "no line starting \"" << start << "\" in order in\n" << run.Out;
        }
        const std::string check = run.Out.substr(run.Out.find("cross-check: "));
        const std::string checkLine = check.substr(0, check.find('\n'));
        for (const auto& [search, said] : {std::pair{"play-times", c.playTimes}, std::pair{"event-order", c.eventOrder},
                                           std::pair{"slot-merge", c.slotMerge}})
            if (*said != '\0') {
                // The comma before the name and the " in " after the answer enclose the whole
                // phrase, as in ", slot-merge problem lost in ". A bare "lost" could match another
                // search on the same line.
                EXPECT_NE(checkLine.find(", " + std::string(search) + " problem " + said + " in "), std::string::npos)
                    << checkLine;
            }
        // The verdict follows the last colon and space of the line, so it must not contain that
        // pair itself.
        const std::string verdict = checkLine.substr(checkLine.rfind(": ") + 2);
        // regex_match needs the whole verdict to fit. "lost, proved by" one problem alone would
        // not pass where two are demanded.
        EXPECT_TRUE(std::regex_match(verdict, std::regex(c.verdict))) << checkLine;
    }
}

// Seeded runs, lost and won: each record says the searches decided it, its
// moves win, and the records summarise as the run did. A card count is a
// loss every search proves at once; a win is settled by whichever search
// replays first.
TEST(SolveToolTest, CrossCheckedRecordsSayWhoDecidedAndSummarise)
{
    // Returns the word right after the given text, up to a quote, a comma or a space, whichever is
    // first. That suits both forms: a record closes the word with a quote, a line of text with a
    // comma, a space or its end.
    const auto decidedBy = [](const std::string& text, const std::string& before) {
        const std::size_t from = text.find(before);
        return from == std::string::npos ? std::string("(none given)")
                                         : text.substr(from + before.size(), text.find_first_of("\", ", from + before.size()) -
                                                                                 from - before.size());
    };
    // A loss must name all four searches in this fixed order. A win needs one name at least, with
    // any others joined by "+", and depth-first can stand only in first place.
    const auto fits = [](const std::string& result, const std::string& decided) {
        return result == "lost" ? decided == "depth-first+play-times+event-order+slot-merge"
                                : std::regex_match(decided, std::regex("(depth-first|play-times|event-order|slot-merge)"
                                                                       "(\\+(play-times|event-order|slot-merge))*"));
    };
    struct Case {
        int n;
        std::uint32_t seed;
        const char* result;
    } cases[] = {{9, 2, "lost"}, {7, 5, "won"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N=" << c.n);
        TScratch scratch;
        const std::string records = scratch / "run.jsonl";
        // The records go to a file, which leaves the heading and the summary of the run in run.Err
        // for the comparisons below.
        const TRunResult run = RunTool(With({"--max", std::to_string(c.n), "--seed", std::to_string(c.seed), "--deals", "6",
                                       "--jobs", "2", "--format", "jsonl", "--cross-check"},
                                      Exact),
                                 ToPath(records));
        ASSERT_EQ(run.Status, TExitStatus::Exited(0)) << run.Err;
        EXPECT_EQ(Lines(run.Err).at(0), "max number " + std::to_string(c.n) +
                                            ", 4 discard piles, shuffled deals, seed " + std::to_string(c.seed) +
                                            ", 6 games, cross-checked");
        ASSERT_EQ(Lines(ReadFile(records)).size(), 6u);
        TStdRandom random(c.seed);
        TGameState dealer{};
        SetMaxNumber(dealer.Game, c.n);
        // The records are walked in the order of the games, with one deal made for each, so dealer
        // always holds the opening of the record in hand.
        for (const std::string& record : Lines(ReadFile(records))) {
            NewDeal(dealer, RegularSort::Off, RuleType::Standard, random);
            // The expected text runs from the stock through the result to the opening quote of
            // "decided". A record with another stock or another result does not contain it, so
            // decidedBy gives "(none given)" and fits rejects that.
            const std::string start = ",\"stock\":\"" + Faces(dealer.Game, dealer.Game.Stock) + "\",\"result\":\"" +
                                      c.result + "\",\"decided\":\"";
            EXPECT_TRUE(fits(c.result, decidedBy(record, start))) << record;
            if (std::string(c.result) == "won") {
                EXPECT_EQ(ReplayFault(record, dealer), "") << record;
            }
        }
        const TRunResult summary = RunTool({"--summarize", records});
        ASSERT_EQ(summary.Status, TExitStatus::Exited(0)) << summary.Err;
        // One summary was counted while solving and the other from the file, so equal lines show
        // that the records keep all that the counts need.
        EXPECT_EQ(Counts(summary.Out), Counts(run.Err));

        // In words, game for game.
        const TRunResult each = RunTool(With({"--max", std::to_string(c.n), "--seed", std::to_string(c.seed), "--deals", "2",
                                        "--each", "--cross-check"},
                                       Exact));
        ASSERT_EQ(each.Status, TExitStatus::Exited(0)) << each.Err;
        EXPECT_EQ(Lines(each.Out).at(1).rfind("game 1: " + std::string(c.result) + " in ", 0), 0u) << each.Out;
        EXPECT_TRUE(fits(c.result, decidedBy(Lines(each.Out).at(1), ", decided by "))) << each.Out;
    }
}

TEST(SolveToolTest, SummaryOfRecordsIsTheRunsOwn)
{
    TScratch scratch;
    const TRunResult run =
        RunTool({"--max", "7", "--seed", "7", "--deals", "40", "--jobs", "3", "--format", "jsonl"}, ToPath(scratch / "run.jsonl"));
    ASSERT_EQ(run.Status, TExitStatus::Exited(0)) << run.Err;
    const TRunResult summary = RunTool({"--summarize", scratch / "run.jsonl"});
    ASSERT_EQ(summary.Status, TExitStatus::Exited(0)) << summary.Err;
    EXPECT_EQ(summary.Err, "");
    // The times as well: the summary reads the very times the run tallied.
    auto ran = Lines(run.Err), read = Lines(summary.Out);
    // Makes begin() + 1 valid below and keeps the comparison from passing on two outputs that hold
    // little but a heading.
    ASSERT_GE(ran.size(), 3u) << run.Err;
    ASSERT_GE(read.size(), 3u) << summary.Out;
    EXPECT_EQ(ran[0], "max number 7, 4 discard piles, shuffled deals, seed 7, 40 games");
    EXPECT_EQ(read[0], "max number 7, 4 discard piles, shuffled deals, seed 7, 40 games, from 1 file");
    // Only the headings may differ, as the second one adds ", from 1 file".
    EXPECT_EQ(std::vector(ran.begin() + 1, ran.end()), std::vector(read.begin() + 1, read.end()));
}

TEST(SolveToolTest, ShardsRunByParallelSumUpToOneRun)
{
    // The shell's "command -v" gives status 0 only when it finds the program, so the test is
    // skipped and not failed on a machine without it.
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed";
    TScratch scratch;
    // parallel puts 1, 11 and 21 in place of {}, so with 10 deals each the shards hold games 1 to
    // 10, 11 to 20 and 21 to 30, with no gap and no overlap.
    std::string command = std::string(SUMWIN_SOLVE_PATH) + " --max 7 --chojin --seed 11 --first {} --deals 10 --format jsonl";
    for (const std::string& word : Exact)
        command += " " + word;
    TChildOptions how = ToPath(scratch / "parallel.txt");
    // The shard files are named without a directory, so the working directory is what puts them
    // into the scratch directory.
    how.Dir = scratch.Path;
    // {#} is the number of the job, which gives shard1 to shard3. The redirection is part of the
    // command text and is carried out by the shell that parallel starts. --will-cite keeps its
    // citation notice out of the output.
    const TRunResult shards =
        RunTool({"--will-cite", "--jobs", "3", command + " > shard{#}.jsonl", ":::", "1", "11", "21"}, how, {"parallel"});
    ASSERT_EQ(shards.Status, TExitStatus::Exited(0)) << shards.Err;
    const TRunResult whole = RunTool(With({"--max", "7", "--chojin", "--seed", "11", "--deals", "30", "--format", "jsonl"}, Exact),
                                     ToPath(scratch / "whole.jsonl"));
    ASSERT_EQ(whole.Status, TExitStatus::Exited(0)) << whole.Err;

    const TRunResult ofShards =
        RunTool({"--summarize", scratch / "shard1.jsonl", scratch / "shard2.jsonl", scratch / "shard3.jsonl"});
    const TRunResult ofWhole = RunTool({"--summarize", scratch / "whole.jsonl"});
    ASSERT_EQ(ofShards.Status, TExitStatus::Exited(0)) << ofShards.Err;
    ASSERT_EQ(ofWhole.Status, TExitStatus::Exited(0)) << ofWhole.Err;
    EXPECT_EQ(Lines(ofShards.Out).at(0),
              "max number 7, 3 discard piles (Chojin), shuffled deals, seed 11, 30 games, from 3 files");
    // Three files against one, then the file against the run that wrote it: all three ways to the
    // summary must give the same counts.
    EXPECT_EQ(Counts(ofShards.Out), Counts(ofWhole.Out));
    EXPECT_EQ(Counts(ofWhole.Out), Counts(whole.Err));

    // Game for game, whichever shard holds it.
    std::vector<std::string> fromShards, fromWhole;
    for (const char* name : {"shard1.jsonl", "shard2.jsonl", "shard3.jsonl"})
        for (const std::string& record : Lines(ReadFile(scratch / name)))
            fromShards.push_back(Untimed(record));
    for (const std::string& record : Lines(ReadFile(scratch / "whole.jsonl")))
        fromWhole.push_back(Untimed(record));
    // The 7 is the length of "game": with its quotes, and stol stops at the comma after the
    // number.
    const auto game = [](const std::string& record) { return std::stol(record.substr(record.find("\"game\":") + 7)); };
    // Sorted by number and not as text, where game 10 would come before game 2. After this it does
    // not matter which shard held a game.
    std::sort(fromShards.begin(), fromShards.end(),
              [&](const std::string& a, const std::string& b) { return game(a) < game(b); });
    EXPECT_EQ(fromShards, fromWhole);
}

// A true record, as the tool writes it for game `game` of seed 3, for the
// files --summarize must refuse; with another result word when one is given.
std::string Record(int n, const char* rules, const char* deal, int game, const char* result = nullptr)
{
    // The tool runs once for each game asked for, and later calls take the stored line. Without
    // this the memory test, which asks for the same record 3000 times, would start 3000 processes.
    static std::map<std::string, std::string> made;
    const std::string key = std::to_string(n) + rules + deal + std::to_string(game);
    if (!made.count(key)) {
        std::vector<std::string> arguments{"--max", std::to_string(n), "--seed", "3", "--first", std::to_string(game),
                                           "--deals", "1", "--format", "jsonl"};
        if (std::string(rules) == "chojin")
            arguments.push_back("--chojin");
        if (std::string(deal) == "reverse-play")
            arguments.push_back("--regular");
        const TRunResult run = RunTool(arguments);
        made[key] = Lines(run.Out).at(0);
    }
    // A copy, so that changing the result below leaves the stored true record alone.
    std::string record = made[key];
    if (result) {
        // The 10 is the length of "result":" with its quotes, and the word is replaced up to its
        // closing quote. The other fields stay as they were, the moves included.
        const std::size_t at = record.find("\"result\":\"") + 10;
        record.replace(at, record.find('"', at) - at, result);
    }
    return record;
}

// The record with the value of one field replaced, written as JSON.
std::string Set(std::string record, const std::string& key, const std::string& value)
{
    // Two quotes and a colon make the 3, so for "max" the value starts 6 characters after the
    // field's opening quote. The field must exist in the record, and a string value must be passed
    // with its own quotes.
    const std::size_t at = record.find("\"" + key + "\":") + key.size() + 3;
    // A value ends where a comma is followed by a quote, the start of the next key. The commas
    // inside a move list are followed by brackets or digits, so the whole list counts as one
    // value.
    std::size_t end = record.find(",\"", at);
    if (end == std::string::npos)
        end = record.size() - 1;
    return record.replace(at, end - at, value);
}

// Gives the value just as it is written, quotes and brackets included, so it can be handed to Set
// to plant one record's field in another.
std::string Field(const std::string& record, const std::string& key)
{
    const std::size_t at = record.find("\"" + key + "\":") + key.size() + 3;
    const std::size_t end = record.find(",\"", at);
    return record.substr(at, (end == std::string::npos ? record.size() - 1 : end) - at);
}

// For simple values only, since the value is taken to end at the first comma or brace after the
// colon and a move list would be cut in its middle. The comma before the key goes with it, so the
// first field of a record cannot be removed this way.
std::string Without(std::string record, const std::string& key)
{
    const std::size_t at = record.find(",\"" + key + "\":");
    const std::size_t end = record.find_first_of(",}", record.find(':', at + 1) + 1);
    return record.erase(at, end - at);
}

// The record as a cross-checked run writes it, with the searches that decided it.
std::string Decided(std::string record, const std::string& word)
{
    // The new field goes in directly before the moves, which the record must therefore have. The
    // word is not checked here, so that false ones can be planted.
    return record.insert(record.find(",\"moves\":"), ",\"decided\":\"" + word + "\"");
}

using TFiles = std::vector<std::pair<std::string, std::string>>;  // name and contents

// A set of files that must be refused as a whole, with the complaint that names the first fault.
struct TBadRecords {
    const char* name;
    std::function<TFiles()> files;  // made when the test runs, as true records come from the tool
    // The text after "sumwin-solve: --summarize: ", without the newline and always compared in
    // full.
    std::string message;
};

// Empty, like the fixture for bad options: it only carries the row.
class SolveToolBadRecordsTest : public testing::TestWithParam<TBadRecords> {};

TEST_P(SolveToolBadRecordsTest, OneLineNamingFileLineAndFault)
{
    const TBadRecords& c = GetParam();
    TScratch scratch;
    std::vector<std::string> arguments{"--summarize"};
    // The files are named on the command line in the order of the row. That order decides which
    // record sets the standard when two files disagree, and so which of them the message blames.
    for (const auto& [name, contents] : c.files()) {
        WriteFile(scratch / name, contents);
        arguments.push_back(name);
    }
    // The names are relative to the scratch directory, so the tool has to be run in it to find
    // them.
    const TRunResult run = RunTool(arguments, InDir(scratch.Path));
    EXPECT_EQ(run.Status, TExitStatus::Exited(2));
    EXPECT_EQ(run.Err, "sumwin-solve: --summarize: " + c.message + "\n");
    EXPECT_EQ(run.Out, "") << "no summary of a sample with a fault in it";
}

std::string Good()
{
    return Record(7, "standard", "shuffled", 1) + "\n" + Record(7, "standard", "shuffled", 2) + "\n";
}

// Each row spoils one thing in otherwise true records, so only the check meant for it can object.
// Rows that need a won game use reverse-play deals, which can always be won. For moves that do not
// win, the last pair is cut off at the last ",[" and the list closed again, while for moves after
// the win the last bracket gives way to ",[5,1]]".
INSTANTIATE_TEST_SUITE_P(
    Table, SolveToolBadRecordsTest,
    testing::Values(
        TBadRecords{"NotJson", [] { return TFiles{{"a.jsonl", Good() + "hello\n"}}; }, "'a.jsonl' line 3: not a game record (a record starts with '{')"},
        TBadRecords{"TextOutput", [] { return TFiles{{"a.txt", "max number 7, 4 discard piles, shuffled deals, seed 3, 2 games\n"}}; },
                    "'a.txt' line 1: not a game record (a record starts with '{')"},
        TBadRecords{"Malformed", [] { return TFiles{{"a.jsonl", Good() + "{\"max\":7,\"rules\" \"standard\"}\n"}}; },
                    "'a.jsonl' line 3: not a game record (expected \"key\": value)"},
        TBadRecords{"CutShort", [] { return TFiles{{"a.jsonl", Good() + Record(7, "standard", "shuffled", 3).substr(0, 60)}}; },
                    "'a.jsonl' line 3: not a game record (cut short)"},
        TBadRecords{"CutShortMidLine", [] { return TFiles{{"a.jsonl", Record(7, "standard", "shuffled", 3).substr(0, 60) + "\n" + Good()}}; },
                    "'a.jsonl' line 1: not a game record (cut short)"},
        TBadRecords{"MissingField", [] { return TFiles{{"a.jsonl", Good() + Without(Record(7, "standard", "shuffled", 3), "result") + "\n"}}; },
                    "'a.jsonl' line 3: not a game record (no field \"result\")"},
        TBadRecords{"UnknownResult", [] { return TFiles{{"a.jsonl", Record(7, "standard", "shuffled", 3, "maybe") + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (field \"result\" must be \"won\", \"lost\" or \"unknown\")"},
        TBadRecords{"EvenMaxNumber", [] { return TFiles{{"a.jsonl", Set(Record(7, "standard", "shuffled", 3), "max", "8") + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (field \"max\" must be an odd number from 5 to 25)"},
        TBadRecords{"MixedMaxNumbers", [] { return TFiles{{"a.jsonl", Good()}, {"b.jsonl", Record(9, "standard", "shuffled", 3) + "\n"}}; },
                    "'b.jsonl' line 1: max number 9, but 'a.jsonl' line 1 has 7"},
        TBadRecords{"MixedRuleTypes", [] { return TFiles{{"a.jsonl", Good()}, {"b.jsonl", Record(7, "chojin", "shuffled", 3) + "\n"}}; },
                    "'b.jsonl' line 1: 3 discard piles (Chojin), but 'a.jsonl' line 1 has 4 discard piles"},
        TBadRecords{"MixedDeals", [] { return TFiles{{"a.jsonl", Good()}, {"b.jsonl", Record(7, "standard", "reverse-play", 3) + "\n"}}; },
                    "'b.jsonl' line 1: reverse-play deals, but 'a.jsonl' line 1 has shuffled ones"},
        TBadRecords{"SameShardTwice", [] { return TFiles{{"a.jsonl", Good()}, {"b.jsonl", Good()}}; },
                    "'b.jsonl' line 1: game 1 of seed 3 is there twice"},
        TBadRecords{"UnknownDecider",
                    [] { return TFiles{{"a.jsonl", Good() + Decided(Record(7, "standard", "shuffled", 3), "nobody") + "\n"}}; },
                    "'a.jsonl' line 3: not a game record (field \"decided\" must be \"none\" or some of "
                    "\"depth-first\", \"play-times\", \"event-order\" and \"slot-merge\" joined by \"+\")"},
        TBadRecords{"DeciderTwice",
                    [] {
                        // The loss names two searches, but they are the same one. Counted by words
                        // it would pass for a loss proved twice.
                        return TFiles{{"a.jsonl", Good() +
                                                      Decided(Record(7, "standard", "shuffled", 3, "lost"),
                                                              "event-order+event-order") +
                                                      "\n"}};
                    },
                    "'a.jsonl' line 3: not a game record (field \"decided\" must be \"none\" or some of "
                    "\"depth-first\", \"play-times\", \"event-order\" and \"slot-merge\" joined by \"+\")"},
        // A loss stands only when two searches proved it.
        TBadRecords{"LossDecidedByOneSearch",
                    [] { return TFiles{{"a.jsonl", Good() + Decided(Record(7, "standard", "shuffled", 3, "lost"), "depth-first") + "\n"}}; },
                    "'a.jsonl' line 3: not a game record (field \"decided\" does not fit the result)"},
        TBadRecords{"NoRecords", [] { return TFiles{{"a.jsonl", ""}, {"b.jsonl", "\n"}}; }, "no game records in the files given"},
        // Bytes as read: a NUL neither ends a line nor hides what follows it.
        TBadRecords{"NulByte", [] { return TFiles{{"a.jsonl", Good() + std::string("x\0y\n", 4) + Good()}}; },
                    "'a.jsonl' line 3: not a game record (a NUL byte)"},
        TBadRecords{"NulAfterARecord",
                    [] { return TFiles{{"a.jsonl", Record(7, "standard", "shuffled", 1) + std::string("\0", 1) + "\n" + "hello\n"}}; },
                    "'a.jsonl' line 1: not a game record (a NUL byte)"},
        // What a record says must be true of its game.
        TBadRecords{"StockNotADeck", [] { return TFiles{{"a.jsonl", Good() + Set(Record(7, "standard", "shuffled", 3), "stock", "\"1 2 3\"") + "\n"}}; },
                    "'a.jsonl' line 3: not a game record (field \"stock\" holds 3 cards; a deal for max number 7 holds 24)"},
        TBadRecords{"StockOfAnotherMaxNumber",
                    [] { return TFiles{{"a.jsonl", Set(Record(7, "standard", "shuffled", 1), "max", "9") + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (field \"stock\" holds 24 cards; a deal for max number 9 holds 32)"},
        TBadRecords{"StockOfAnotherGame",
                    [] { return TFiles{{"a.jsonl", Set(Set(Record(7, "standard", "shuffled", 1, "unknown"), "moves", "[]"), "stock",
                                     Field(Record(7, "standard", "shuffled", 2), "stock")) + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (field \"stock\" is not game 1 of seed 3)"},
        TBadRecords{"StockOfAnotherDealType",
                    [] { return TFiles{{"a.jsonl", Set(Record(7, "standard", "shuffled", 1), "deal", "\"reverse-play\"") + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (field \"stock\" is not game 1 of seed 3)"},
        TBadRecords{"WonWithoutMoves", [] { return TFiles{{"a.jsonl", Set(Record(7, "standard", "reverse-play", 1), "moves", "[]") + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (a won game without the moves that win it)"},
        TBadRecords{"WonByMovesThatDoNotWin",
                    [] { return TFiles{{"a.jsonl", Set(Record(7, "standard", "reverse-play", 1), "moves", Field(Record(7, "standard", "reverse-play", 1), "moves").substr(0, Field(Record(7, "standard", "reverse-play", 1), "moves").rfind(",[")) + "]") + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (field \"moves\" does not win the game)"},
        TBadRecords{"MovesAfterTheWin",
                    [] { return TFiles{{"a.jsonl", Set(Record(7, "standard", "reverse-play", 1), "moves", Field(Record(7, "standard", "reverse-play", 1), "moves").substr(0, Field(Record(7, "standard", "reverse-play", 1), "moves").size() - 1) + ",[5,1]]") + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (field \"moves\" goes on after the game is won)"},
        TBadRecords{"ChojinMoveOnPileFour",
                    [] { return TFiles{{"a.jsonl", Set(Record(7, "chojin", "reverse-play", 1), "moves",
                                     "[[5,4]," + Field(Record(7, "chojin", "reverse-play", 1), "moves").substr(1)) + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (move 1 of field \"moves\" is not legal there)"},
        TBadRecords{"LostWithWinningMoves", [] { return TFiles{{"a.jsonl", Set(Record(7, "standard", "reverse-play", 1), "result", "\"lost\"") + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (a lost game with moves)"},
        TBadRecords{"NegativeTime", [] { return TFiles{{"a.jsonl", Set(Record(7, "standard", "reverse-play", 1), "ms", "-1.5") + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (field \"ms\" must be a number of milliseconds)"},
        TBadRecords{"MinusZeroTime", [] { return TFiles{{"a.jsonl", Set(Record(7, "standard", "reverse-play", 1), "ms", "-0") + "\n"}}; },
                    "'a.jsonl' line 1: not a game record (field \"ms\" must be a number of milliseconds)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SolveToolTest, SummarizeEndsOnAFileOfNulBytes)
{
    // /dev/zero never ends and never gives a newline, so a reader that waited for a whole line
    // would grow until it was killed. The NUL has to be refused as it is read.
    const TRunResult run = RunTool({"--summarize", "/dev/zero"});
    EXPECT_EQ(run.Status, TExitStatus::Exited(2));
    EXPECT_EQ(run.Err, "sumwin-solve: --summarize: '/dev/zero' line 1: not a game record (a NUL byte)\n");
}

// A record costs the summary the same memory whatever game number it names.
TEST(SolveToolTest, SummaryMemoryDoesNotFollowTheGameNumbersNamed)
{
    TScratch scratch;
    std::string records;
    // Every record names another seed and a very high game. Keeping even one bit for each game up
    // to 1000000 would take 125000 bytes a seed, or 375 MB for 3000 seeds, far above the limit
    // below.
    for (int seed = 1; seed <= 3000; ++seed)
        records += Set(Set(Record(5, "standard", "shuffled", 1), "seed", std::to_string(seed)), "game", "1000000") +
                   "\n";
    WriteFile(scratch / "a.jsonl", records);
    const TRunResult run = RunTool({"--summarize", scratch / "a.jsonl"});
    // PeakKb is in units of 1024 bytes, so the limit is 64 MiB. It is checked although the run
    // ends in a refusal, because the memory is what this test is about.
    EXPECT_LT(run.PeakKb, 64 * 1024) << "held " << run.PeakKb / 1024 << " MiB";
    // The stock is that of game 1 of seed 3, so the records are false and the first line is named
    // even though 3000 were given.
    EXPECT_EQ(run.Status, TExitStatus::Exited(2));
    EXPECT_EQ(run.Err, "sumwin-solve: --summarize: '" + (scratch / "a.jsonl") +
                           "' line 1: not a game record (field \"stock\" is not game 1000000 of seed 1)\n");
}

TEST(SolveToolTest, SummarizeReadsADirectoryAsAFault)
{
    TScratch scratch;
    // On Linux a directory can be opened for reading and only the read fails, so this fault shows
    // up later than that of a missing file.
    const TRunResult run = RunTool({"--summarize", "."}, InDir(scratch.Path));
    EXPECT_EQ(run.Status, TExitStatus::Exited(2));
    EXPECT_EQ(run.Err, "sumwin-solve: --summarize: cannot read '.': Is a directory\n");
}

// Ctrl+C in the middle of a long run: the games finished so far, written and summarised.
TEST(SolveToolTest, InterruptPrintsTheSummarySoFarAndExits130)
{
    for (const bool jsonl : {false, true}) {
        SCOPED_TRACE(jsonl ? "jsonl" : "text");
        TScratch scratch;
        const std::string results = scratch / "out.txt";
        // Ten million deals cannot be finished before the signal comes. In text form --each is
        // needed, because otherwise no line would be written for each game to wait for or count.
        TChild tool(Tool({"--max", "13", "--seed", "1", "--deals", "10000000", "--jobs", "2", "--format",
                          jsonl ? "jsonl" : "text", jsonl ? "--time-limit=10" : "--each"}),
                    ToPath(results));
        // Once some games are written, so the handler is in place.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // The file is read again every 20 ms until it has 5 lines. If the time runs out, the
        // signal is sent anyway and the checks below decide.
        while (Lines(ReadFile(results)).size() < 5 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tool.Signal(SIGINT);
        const auto status = tool.Wait(Bound);
        ASSERT_TRUE(status) << "still running after Ctrl+C";
        EXPECT_EQ(*status, TExitStatus::Exited(130));
        // In text form the summary follows the games in the same output. With jsonl it goes to
        // standard error, so the records file stays fit to be read again.
        const std::string out = ReadFile(results), notes = jsonl ? tool.Err() : out;
        const std::size_t mark = notes.find("interrupted: the summary of the ");
        ASSERT_NE(mark, std::string::npos) << notes;
        // The text searched for is 32 characters long, so the number of finished games starts
        // right behind it.
        const long finished = std::stol(notes.substr(mark + 32));
        long written = 0;
        // The space in "game " matters: the summary's own line begins with "games: " and must not
        // be counted as a game.
        for (const std::string& line : Lines(out))
            written += line.rfind(jsonl ? "{" : "game ", 0) == 0;
        EXPECT_EQ(written, finished) << "every game finished is written, and no other";
        EXPECT_NE(notes.find("\ngames: " + std::to_string(finished) + "  won: "), std::string::npos) << notes;
        if (jsonl) {
            // Even a run cut off in the middle must leave a file of whole records, since a last
            // line cut short would be refused here.
            const TRunResult summary = RunTool({"--summarize", results});
            ASSERT_EQ(summary.Status, TExitStatus::Exited(0)) << summary.Err;
            // The run's text is taken from after the "interrupted" line, which the summary made
            // from the file does not have.
            EXPECT_EQ(Counts(summary.Out), Counts(notes.substr(notes.find('\n', mark) + 1)));
        }
    }
}

TEST(SolveToolTest, InterruptWhileSolvingOneStockExits130)
{
    // A shuffled Chojin deal at the largest max number, without a time limit, so that the search
    // is still under way when the signal comes.
    TStdRandom random(1);
    TGameState state{};
    SetMaxNumber(state.Game, 25);
    NewDeal(state, RegularSort::Off, RuleType::Chojin, random);
    TChild tool(Tool({"--max", "25", "--chojin", "--time-limit", "0", "--stock", Faces(state.Game, state.Game.Stock)}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The heading is the sign that the tool has started, so it must be sent out before the solving
    // and not held in a buffer until the end.
    while (tool.Out().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tool.Signal(SIGINT);
    const auto status = tool.Wait(Bound);
    ASSERT_TRUE(status) << "still solving after Ctrl+C";
    EXPECT_EQ(*status, TExitStatus::Exited(130));
    // The whole output is compared, so neither a result line nor a list of moves may appear for a
    // game left undecided.
    EXPECT_EQ(tool.Out(), "max number 25, 3 discard piles (Chojin), given stock\n"
                                 "interrupted before the game was decided\n");
}

TEST(SolveToolTest, OutputThatCannotBeWrittenIsOneLineAndExit1)
{
    TScratch scratch;
    // The summary cases need a true file to read, so that the only fault left is in the writing.
    WriteFile(scratch / "run.jsonl", Good());
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Where standard output goes. /dev/full opens like any file and fails each write for lack
        // of space, so buffered output may show the fault only when it is flushed. A closed output
        // fails in another way and has its own message.
        TChildOptions how;
        const char* message;
    } cases[] = {
        {"full disk", {"--max", "7", "--seed", "5", "--deals", "50"}, ToPath("/dev/full"),
         "cannot write the results: No space left on device"},
        {"full disk, each game", {"--max", "7", "--seed", "5", "--deals", "50", "--each"}, ToPath("/dev/full"),
         "cannot write the results: No space left on device"},
        {"full disk, jsonl", {"--max", "7", "--seed", "5", "--deals", "50", "--format", "jsonl"}, ToPath("/dev/full"),
         "cannot write the results: No space left on device"},
        {"full disk, one stock", {"--max", "5", "--stock", Stock5}, ToPath("/dev/full"),
         "cannot write the results: No space left on device"},
        {"full disk, summary", {"--summarize", scratch / "run.jsonl"}, ToPath("/dev/full"),
         "cannot write the summary: No space left on device"},
        {"closed", {"--max", "7", "--seed", "5", "--deals", "50"}, ClosedOut(),
         "cannot write the results: standard output is closed"},
        {"closed, summary", {"--summarize", scratch / "run.jsonl"}, ClosedOut(),
         "cannot write the results: standard output is closed"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRunResult run = RunTool(c.arguments, c.how);
        // Status 1 and not 2, as the command line itself was in order.
        EXPECT_EQ(run.Status, TExitStatus::Exited(1));
        // With jsonl the heading goes to standard error before the fault.
        const auto lines = Lines(run.Err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::string("sumwin-solve: ") + c.message);
        // Several writes may fail in one run, yet the complaint may appear only once.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.rfind("sumwin-solve: ", 0) == 0; }),
                  1);
    }
}

// With the reader of its pipe gone the run ends, rather than solving ten million games for nobody.
TEST(SolveToolTest, ClosedPipeStopsTheRunAtOnce)
{
    // With --each the next game written meets the closed pipe. Without it the tool writes nothing
    // more for ten million games, so it has to notice the missing reader without writing.
    for (const bool each : {true, false}) {
        SCOPED_TRACE(each ? "each game written" : "nothing written until the summary");
        int pipeEnds[2];
        // O_CLOEXEC keeps the child from inheriting the reading end. Holding it, the tool would be
        // a reader of its own pipe, and the pipe would never count as abandoned.
        ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
        TChildOptions how;
        how.Out = TOutput::ToDescriptor(pipeEnds[1]);
        std::vector<std::string> arguments{"--max", "13", "--seed", "1", "--deals", "10000000"};
        if (each)
            arguments.push_back("--each");
        TChild tool(Tool(arguments), how);
        // With this copy of the writing end closed only the tool holds one, so the read below ends
        // instead of hanging if the tool dies early.
        close(pipeEnds[1]);
        char c = 0;
        // Reads byte by byte to the end of the heading, so the tool is known to be running and
        // past its first output before its reader goes away.
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
        }
        close(pipeEnds[0]);
        const auto status = tool.Wait(Bound);
        ASSERT_TRUE(status) << "still solving after its reader had gone";
        // The tool must die of the signal itself, the way other programs in a shell pipeline do,
        // and not turn it into an exit code of its own.
        EXPECT_EQ(*status, TExitStatus::Killed(SIGPIPE));
        EXPECT_EQ(tool.Err(), "");
    }
}

TEST(SolveToolTest, AllocationFailureIsOneLineAndNonZeroExit)
{
#ifdef SUMWIN_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#else
    // The tables do not fit in the address space left: the searches that
    // allocate them run on threads of their own.
    TChildOptions how;
    // 400 shifted by 20 bits is 400 MiB in bytes. rlim_t gives the shift the limit's own width.
    how.AddressSpace = rlim_t{400} << 20;
    // --memory allows 2048 MiB, well above the 400 MiB of address space, so the tool's own budget
    // does not hold it back and the allocation really fails.
    const TRunResult run = RunTool({"--max", "25", "--seed", "1", "--deals", "4", "--jobs", "2", "--memory", "2048"}, how);
    EXPECT_EQ(run.Status, TExitStatus::Exited(1));
    // The failure happens on another thread, where an exception nobody catches would end the
    // process with a signal and no such line.
    EXPECT_EQ(run.Err, "sumwin-solve: out of memory (try fewer --jobs or --threads, or a smaller --memory)\n");
#endif
}

// A hard deal at the largest N: the searches that would outgrow the budget
// give up, and the deal is unknown.
TEST(SolveToolTest, DealThatMeetsItsMemoryBudgetIsUnknown)
{
#ifdef SUMWIN_SANITIZED
    GTEST_SKIP() << "the sanitizers' own memory counts as the tool's";
#else
    // Running into a budget is an ordinary end, so the status is 0 and the result says unknown.
    // This differs from the test above, where the system itself refuses the memory.
    const TRunResult run = RunTool({"--max", "25", "--seed", "1", "--memory", "160", "--time-limit", "3"});
    ASSERT_EQ(run.Status, TExitStatus::Exited(0)) << run.Err;
    EXPECT_NE(run.Out.find("\nunknown in "), std::string::npos) << run.Out;
    // The limits in force, and no other.
    EXPECT_NE(run.Out.find("\nnot decided within the time limit (3 s), or the memory\n"), std::string::npos) << run.Out;
    // 160 * 1024 is the budget in the units of PeakKb. It is held against the whole process and
    // not just the tables of the searches.
    EXPECT_LE(run.PeakKb, 160 * 1024) << "held more than its budget";
#endif
}

TEST(SolveToolTest, JobsBeyondTheMachinesMemoryAreRefused)
{
    // Multiplied as floating point, so the product of pages and page size cannot overflow.
    const double machine = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
    // 137216 MiB is what the message below says these jobs need, 536 MiB for each of the 256. A
    // machine with that much would not refuse them for this reason.
    if (machine >= 137216.0 * (1 << 20))
        GTEST_SKIP() << "this machine could hold them";
    const TRunResult run = RunTool({"--seed", "1", "--deals", "1000", "--jobs", "256", "--threads", "64"});
    EXPECT_EQ(run.Status, TExitStatus::Exited(2));
    const std::string start = "sumwin-solve: 256 jobs of 64 threads need at least 137216 MiB, more than the ";
    // This has to hold before going on, because the number parsed further down is read from right
    // behind this text.
    ASSERT_EQ(run.Err.rfind(start, 0), 0u) << run.Err;
    EXPECT_EQ(run.Out, "");
    // By default the run may take half of what is available, whatever its jobs.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double availableKb = 0;
    // Each line begins with its key. When it is another one, the rest of the line is skipped, and
    // the loop ends with the stream standing just before the number wanted, or at the end of the
    // file.
    while (meminfo >> key && key != "MemAvailable:")
        meminfo.ignore(1 << 10, '\n');
    meminfo >> availableKb;
    // The number stays 0 when the key was not found. A memory limit set for a group of processes
    // can lie below what the machine has, and then the two figures need not agree.
    if (availableKb == 0 || std::ifstream("/sys/fs/cgroup/memory.max"))
        GTEST_SKIP() << "the memory available is not the machine's alone";
    const double offeredMiB = std::stod(run.Err.substr(start.size()));
    // The units are MiB, with a tenth of the available memory allowed either way because it
    // changes between the two readings. With 16777216 kB available, that is 16384 MiB, the tool
    // should offer 8192 MiB, give or take 1638.
    EXPECT_NEAR(offeredMiB, availableKb / 1024 / 2, availableKb / 1024 / 10) << run.Err;
}

}  // namespace
