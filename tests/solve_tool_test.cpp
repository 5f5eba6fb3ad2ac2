// The sumwin-solve tool as a player runs it: bad input, a given stock, seeded runs.
#include "engine_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace {

struct TRun {
    int ExitCode = -1;
    std::string Out, Err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the built tool with exactly these arguments, no shell in between.
TRun RunTool(const std::vector<std::string>& arguments)
{
    const std::string out = testing::TempDir() + "solve_tool_out.txt";
    const std::string err = testing::TempDir() + "solve_tool_err.txt";
    std::vector<std::string> words{SUMWIN_SOLVE_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    TRun run;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Out = ReadFile(out);
    run.Err = ReadFile(err);
    return run;
}

std::string Repeat(const std::string& faces, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += faces + " ";
    return text;
}

// A stock of the right cards for N = 5 in a plain order: three each of 1-4, four 5s.
const std::string Stock5 = Repeat("1 2 3 4 5", 3) + "5";

struct TBadInput {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

class SolveToolBadInputTest : public testing::TestWithParam<TBadInput> {};

TEST_P(SolveToolBadInputTest, OneLineNamingTheFaultAndExitCode2)
{
    const TBadInput& c = GetParam();
    const TRun run = RunTool(c.arguments);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, std::string("sumwin-solve: ") + c.message + "\n");
    EXPECT_EQ(run.Out, "") << "nothing solved on bad input";
}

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
                  "give --seed S to deal games or --stock \"...\" to solve one (see --help)"},
        TBadInput{"SeedAndStock", {"--seed", "1", "--max", "5", "--stock", Stock5},
                  "--seed and --stock cannot be used together"},
        TBadInput{"RegularWithStock", {"--max", "5", "--regular", "--stock", Stock5},
                  "--regular applies to dealt games only, not to --stock"},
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
                  "--stock holds 4 cards of face 4; a deal for max number 5 holds 3"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SolveToolTest, HelpDescribesEveryOption)
{
    const TRun run = RunTool({"--help"});
    EXPECT_EQ(run.ExitCode, 0);
    for (const char* option : {"--max", "--chojin", "--regular", "--seed", "--deals", "--stock", "--time-limit",
                               "--node-limit", "--each", "--threads", "--jobs", "--help"})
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
        TStdRandom random(c.seed);
        TGameState state{};
        SetMaxNumber(state.Game, c.n);
        NewDeal(state, RegularSort::On, c.chojin ? RuleType::Chojin : RuleType::Standard, random);
        std::vector<std::string> arguments{"--max", std::to_string(c.n), "--stock", Faces(state.Game, state.Game.Stock)};
        if (c.chojin)
            arguments.push_back("--chojin");
        const TRun run = RunTool(arguments);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        ASSERT_NE(run.Out.find("\nwon in "), std::string::npos) << run.Out;
        std::istringstream lines(run.Out);
        std::string line;
        bool won = false;
        int moves = 0;
        while (std::getline(lines, line)) {
            int number = 0, card = 0, pile = 0, target = 0;
            char kind[16] = {};
            if (std::sscanf(line.c_str(), "%d. stock %d to %15s %d", &number, &card, kind, &target) == 4) {
                ASSERT_EQ(FaceNumber(state.Game, state.Game.Stock.Top()), card) << line;
                if (std::string(kind) == "discard") {
                    MoveStockToDiscard(state, target);
                } else {
                    ASSERT_TRUE(CanMoveToFoundation(state.Game, StockCode, target)) << line;
                    won = MoveToFoundation(state, StockCode, target);
                }
                ++moves;
            } else if (std::sscanf(line.c_str(), "%d. discard %d (%d) to foundation %d", &number, &pile, &card,
                                   &target) == 4) {
                ASSERT_EQ(FaceNumber(state.Game, state.Game.DiscardPiles[pile].Top()), card) << line;
                ASSERT_TRUE(CanMoveToFoundation(state.Game, pile, target)) << line;
                won = MoveToFoundation(state, pile, target);
                ++moves;
            }
        }
        EXPECT_GT(moves, 0);
        EXPECT_TRUE(won);
    }
}

TEST(SolveToolTest, SeededRunEndsWithTheSummary)
{
    const TRun run = RunTool({"--max", "7", "--seed", "5", "--deals", "20", "--jobs", "3"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("games: 20  won: "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("95% confidence interval"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("time per game: median "), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "") << "progress belongs on a terminal only";
    // The same seed gives the same games whatever the number of jobs.
    const TRun alone = RunTool({"--max", "7", "--seed", "5", "--deals", "20", "--each"});
    const TRun shared = RunTool({"--max", "7", "--seed", "5", "--deals", "20", "--each", "--jobs", "4"});
    const auto games = [](const std::string& out) {
        std::string stocks;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("game ", 0) == 0)
                stocks += line.substr(0, line.find(':')) + line.substr(line.find(", stock")) + "\n";
        return stocks;
    };
    EXPECT_FALSE(games(alone.Out).empty());
    EXPECT_EQ(games(alone.Out), games(shared.Out));
}

TEST(SolveToolTest, ShuffledDealWithThreeDividingNIsLost)
{
    const TRun run = RunTool({"--max", "9", "--seed", "1"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("\nlost in "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("no sequence of moves wins this game"), std::string::npos);
}

}  // namespace
