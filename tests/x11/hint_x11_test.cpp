// SPDX-License-Identifier: GPL-3.0-or-later
// The solver's hint and demo on the built game in a real X session. The game
// runs from a folder of its own, so that what lies beside it is the test's
// choice: the built solver tool behind a wrapper that notes each question, a
// stand-in that answers when the test says, a failing one, or none.
#include "engine.h"
#include "solver.h"
#include "version.h"
#include "game_x11_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>


namespace {

constexpr int Timeout = PatienceMs;
const std::string Asking = "Hint: asking the solver...";

QRect Cell(int code)
{
    return code == StockCode ? Place::Stock : IsDiscardCode(code) ? Place::Row(code) : Place::Foundation(code - 5);
}
using Place::Row;

bool Alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

// What lies beside the game: how the stand-in for the tool behaves is set by
// files next to it, and it notes each question's arguments and process id.
class TToolFolder {
public:
    // Wrapper: the built tool, each question noted; Oracle: a stand-in that the
    // test answers with the solver's own answer; StandIn: one it answers as it
    // likes, or never; Nothing: no tool at all.
    enum class TKind { Wrapper, Oracle, StandIn, Nothing };

    TToolFolder(TKind kind, const std::string& builtGame)
    {
        const std::string game = Path("sumwin");
        std::filesystem::copy_file(builtGame, game);
        if (kind == TKind::Nothing)
            return;
        Write("sumwin-solve",
              "#!/bin/sh\n"
              "d=$(dirname \"$0\")\n"
              "n=$(($(cat \"$d/count\" 2>/dev/null || echo 0) + 1)); echo $n > \"$d/count\"\n"
              "printf '%s\\n' \"$@\" > \"$d/args.$n\"\n"
              "echo $$ > \"$d/pid.$n\"\n"
              "[ -f \"$d/real\" ] && exec \"$(cat \"$d/real\")\" \"$@\"\n"
              "[ -f \"$d/status\" ] && { cat \"$d/error\" >&2; exit \"$(cat \"$d/status\")\"; }\n"
              "i=0; while [ ! -f \"$d/answer.$n\" ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n"
              "cat \"$d/answer.$n\"\n");
        std::filesystem::permissions(Path("sumwin-solve"), std::filesystem::perms::owner_all);
        if (kind == TKind::Wrapper)
            Write("real", SUMWIN_SOLVE_PATH);
    }
    std::string Game() const { return Path("sumwin"); }
    std::string Path(const std::string& name) const { return Dir.filePath(QString::fromStdString(name)).toStdString(); }
    void Write(const std::string& name, const std::string& text) const
    {
        QFile file(QString::fromStdString(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::string Read(const std::string& name) const
    {
        QFile file(QString::fromStdString(Path(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    // Questions asked so far.
    int Asked() const { return std::atoi(Read("count").c_str()); }
    pid_t Child(int question) const { return static_cast<pid_t>(std::atoi(Read("pid." + std::to_string(question)).c_str())); }
    // The position of a question, as the game gave it.
    TGivenPosition Position(int question) const
    {
        const std::string args = Read("args." + std::to_string(question));
        const std::size_t first = args.find('\n');
        const std::size_t second = args.find('\n', first + 1);
        TResult<TGivenPosition> given = PositionFromText(args.substr(first + 1, second - first - 1));
        EXPECT_TRUE(given) << args;
        return given ? *given : TGivenPosition{};
    }
    // The stand-in's answer to a question: the solver's own, in the tool's words.
    void AnswerFromSolver(int question) const
    {
        const TGivenPosition given = Position(question);
        TSolverOptions options;
        options.Threads = 4;
        const TSolution solution = Solve(given.State.Game, given.Rule, options);
        std::string text = std::string(ResultWord(solution.Result)) + " in 1 ms (1 positions searched)\n";
        if (solution.Result == TSolveResult::Won) {
            text += "moves:\n";
            TGameState state = given.State;
            for (const TMove move : solution.Moves) {
                text += "   1. " + MoveText(state.Game, move) + "\n";
                PlayMove(state, given.Rule, move);
            }
        }
        Write("answer." + std::to_string(question), text);
    }

private:
    QTemporaryDir Dir;
};

class HintX11Test : public GameX11Test {
protected:
    void Start(TToolFolder::TKind kind)
    {
        Tools = std::make_unique<TToolFolder>(kind, BuiltGame);
        Kind = kind;
        Served = 0;
        GameProgram = Tools->Game();
        ASSERT_NO_FATAL_FAILURE(StartGame());
        ASSERT_TRUE(WaitForTable());
        ASSERT_NO_FATAL_FAILURE(Focus());
    }
    // Without a window manager only a click makes the window active and gives it the keys.
    void Focus()
    {
        const QPoint background = At(Place::Background);
        X.Click(background.x(), background.y());
        ASSERT_TRUE(WaitUntil([&] { return X.FocusedWindow() == Main; }, Timeout)) << "the window has no keyboard";
    }

    // Waits as WaitUntil does, answering the oracle's questions meanwhile.
    bool Until(const std::function<bool()>& cond, int timeoutMs = Timeout)
    {
        return WaitUntil(
            [&] {
                Serve();
                return cond();
            },
            timeoutMs);
    }
    void Serve()
    {
        if (Kind != TToolFolder::TKind::Oracle)
            return;
        for (; Served < Tools->Asked() && !Tools->Read("pid." + std::to_string(Served + 1)).empty(); ++Served)
            Tools->AnswerFromSolver(Served + 1);
    }
    bool TitleIs(const std::string& title) { return Until([&] { return Title() == title; }); }
    // The title once the question is answered.
    std::string Answered(const std::string& prefix)
    {
        std::string title;
        if (!Until([&] { return (title = Title()).rfind(prefix, 0) == 0 && title.find("asking") == std::string::npos; }))
            SaveCapture(X.Grab(QRect(0, 0, 1024, 768)), "hint-unanswered");
        return title;
    }
    unsigned long Dialog() { return WindowTitled(DialogTitle); }
    // The Rule menu opened with the mouse, its items chosen by their letters:
    // after Alt and a letter the menu bar would go on taking letters, H among them.
    void Rule(std::initializer_list<const char*> letters)
    {
        const QRect bar(Outer.left(), Outer.top(), Outer.width(), Client.y() - Outer.top());
        X.Click(bar.left() + 73, bar.center().y());
        ASSERT_TRUE(WaitUntil([&] { return PopupShown(); }, Timeout)) << "the Rule menu did not open";
        for (const char* letter : letters)
            X.Tap(letter);
    }
    void SetMaxNumber(std::initializer_list<const char*> keys, int n)
    {
        ASSERT_NO_FATAL_FAILURE(Rule({"m"}));
        ASSERT_TRUE(WaitUntil([&] { return Dialog() != 0 && X.FocusedWindow() == Dialog(); }, Timeout));
        for (const char* key : keys)
            X.Tap(key);
        ASSERT_TRUE(TitleIs(NormalTitle(n)));
        ASSERT_TRUE(WaitUntil([&] { return Dialog() == 0; }, Timeout));
        ASSERT_NO_FATAL_FAILURE(Focus());
    }
    void RegularSort()
    {
        ASSERT_NO_FATAL_FAILURE(Rule({"s"}));
        ASSERT_TRUE(WaitUntil([&] { return !PopupShown(); }, Timeout));
    }
    // A drag with the real pointer from one cell to another, to its end.
    void Drag(int from, int to)
    {
        ASSERT_GT(PressCard(At(Cell(from))), 0) << Title();
        const QPoint target = At(Cell(to));
        X.MoveTo(target.x() + 3, target.y());
        X.MoveTo(target.x(), target.y());
        X.Release(1);
        ASSERT_TRUE(WaitUntil([&] { return Title().rfind(DraggingTitle, 0) != 0 || Dialog() != 0; }, Timeout));
    }
    void CloseCongratulation()
    {
        bool closed = false;
        for (int k = 0; k < PatienceMs / 2000 && !closed; ++k) {
            X.Tap("Return");
            closed = WaitUntil([&] { return Dialog() == 0; }, 2000);
        }
        ASSERT_TRUE(closed) << "the congratulation did not close";
    }
    // Whether the outline ring just outside a cell is drawn.
    bool Outlined(QRect cell)
    {
        return WaitUntil([&] { return Pixel(cell.topLeft() - QPoint(1, 1)) != Pixel(cell.topLeft() - QPoint(6, 6)); },
                         Timeout);
    }

    const std::string BuiltGame = GameProgram;
    std::unique_ptr<TToolFolder> Tools;
    TToolFolder::TKind Kind = TToolFolder::TKind::Nothing;
    int Served = 0;  // the oracle's questions answered
};

// Hint after hint from the built solver, each move checked against the
// position the game gave it and played with the pointer, to the win.
TEST_F(HintX11Test, HintAfterHintWinsAFreshDealOfEachRuleType)
{
    Start(TToolFolder::TKind::Wrapper);
    // Regular Sort, so that each deal can be won.
    RegularSort();
    for (const RuleType rule : {RuleType::Standard, RuleType::Chojin}) {
        SCOPED_TRACE(rule == RuleType::Chojin ? "chojin" : "standard");
        if (rule == RuleType::Chojin) {
            ASSERT_NO_FATAL_FAILURE(Rule({"t", "c"}));
            ASSERT_TRUE(WaitUntil([&] { return !PopupShown(); }, Timeout));
            ASSERT_TRUE(WaitUntil([&] { return Pixel(Row(4).center()) == qRgb(192, 192, 192); }, Timeout));
        }
        ASSERT_TRUE(TitleIs(NormalTitle(13)));
        for (int hints = 0; Dialog() == 0; ++hints) {
            ASSERT_LT(hints, 200) << "no win after as many hints";
            X.Tap("h");
            const std::string title = Answered("Hint: ");
            const TGivenPosition position = Tools->Position(Tools->Asked());
            ASSERT_EQ(position.Rule, rule);
            ASSERT_EQ(title.substr(0, 6), "Hint: ");
            const std::optional<TMove> move = ParseMove(position.State.Game, title.substr(6));
            ASSERT_TRUE(move) << title;
            ASSERT_TRUE(IsLegalMove(position.State.Game, rule, *move)) << title;
            if (hints == 0) {
                EXPECT_TRUE(Outlined(Cell(move->Source))) << "the source is not outlined";
                EXPECT_TRUE(Outlined(Cell(move->Target))) << "the target is not outlined";
                SaveCapture(SettledShot(Place::Table), rule == RuleType::Chojin ? "hint-chojin" : "hint", 3);
            }
            Drag(move->Source, move->Target);
        }
        CloseCongratulation();
        EXPECT_TRUE(TitleIs(NormalTitle(13)));
    }
}

TEST_F(HintX11Test, AShuffledNineDealIsLostAndSaysSo)
{
    Start(TToolFolder::TKind::Wrapper);
    SetMaxNumber({"Tab", "Left", "Left", "Return"}, 9);
    X.Tap("h");
    EXPECT_EQ(Answered("Hint: "), "Hint: no sequence of moves wins from here");
    // After a move the position before it is asked about too; it is lost as well.
    Drag(StockCode, 1);
    X.Tap("h");
    EXPECT_EQ(Answered("Hint: "), "Hint: no sequence of moves wins from here");
    EXPECT_EQ(Tools->Asked(), 3);
    X.Tap("d");
    EXPECT_EQ(Answered("Demo: "), "Demo: no sequence of moves wins from here; nothing to play");
}

TEST_F(HintX11Test, TheDemoWinsADealAndAKeyStopsItMidWay)
{
    Start(TToolFolder::TKind::Wrapper);
    SetMaxNumber({"Tab", "Home", "Return"}, 5);
    RegularSort();  // a deal that can be won
    X.Tap("d");
    ASSERT_TRUE(Until([&] { return Dialog() != 0; }, 4 * Timeout)) << Title();
    CloseCongratulation();
    ASSERT_TRUE(TitleIs(NormalTitle(5)));
    Focus();

    // Stopped by a key after a few moves: nothing moves after it, and the
    // table shows the game the engine holds, as the next question gives it.
    X.Tap("d");
    const int demoQuestion = Tools->Asked() + 1;
    std::vector<std::string> moves;
    ASSERT_TRUE(Until([&] {
        const std::string title = Title();
        if (title.rfind("Demo: ", 0) == 0 && title.find(" to ") != std::string::npos &&
            (moves.empty() || moves.back() != title))
            moves.push_back(title);
        return moves.size() >= 3;
    })) << Title();
    X.Tap("x");
    ASSERT_TRUE(TitleIs(NormalTitle(5)));
    const QImage stopped = SettledShot(Place::Table);
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(Shot(Place::Table), stopped) << "the demo went on";
    EXPECT_EQ(Dialog(), 0u);
    X.Tap("h");
    ASSERT_TRUE(Until([&] { return Tools->Asked() == demoQuestion + 1; }));
    const TGame before = Tools->Position(demoQuestion).State.Game;
    const TGame after = Tools->Position(demoQuestion + 1).State.Game;
    // Each move takes a card off the stock or lays one on a foundation, or both.
    EXPECT_GE(before.Stock.Count - after.Stock.Count + after.Points - before.Points, 3)
        << "fewer moves made than the titles named";
    for (int d = 1; d <= 4; ++d)
        EXPECT_EQ(AllOneColour(stopped.copy(Row(d))), after.DiscardPiles[d].Count == 0) << "discard row " << d;
    EXPECT_EQ(stopped.pixel(Place::Stock.center()) == qRgb(192, 192, 192), after.Stock.Count == 0);
}

// The stand-in holds its answer back: the table plays on, and a move drops the question.
TEST_F(HintX11Test, TheTablePlaysOnWhileTheToolThinksAndAMoveDropsItsAnswer)
{
    Start(TToolFolder::TKind::StandIn);
    X.Tap("h");
    ASSERT_TRUE(TitleIs(Asking));
    ASSERT_TRUE(WaitUntil([&] { return Alive(Tools->Child(1)); }, Timeout)) << "the tool was not started";
    const QImage emptyRow = Shot(Row(1));
    Drag(StockCode, 1);
    EXPECT_TRUE(TitleIs(NormalTitle(13)));
    EXPECT_TRUE(WaitUntil([&] { return Shot(Row(1)) != emptyRow; }, Timeout))
        << "the drop was not shown while the tool ran";
    EXPECT_TRUE(WaitUntil([&] { return !Alive(Tools->Child(1)); }, Timeout)) << "the tool still runs after the move";
    // Its answer, had it come, would be for a position that is gone.
    Tools->AnswerFromSolver(1);
    WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(Title(), NormalTitle(13));
}

TEST_F(HintX11Test, AMissingOrFailingToolGivesAPlainMessage)
{
    if (QFile::exists(SUMWIN_INSTALLED_SOLVER))
        GTEST_SKIP() << SUMWIN_INSTALLED_SOLVER << " is installed";
    Start(TToolFolder::TKind::Nothing);
    X.Tap("h");
    EXPECT_EQ(Answered("Hint: "), "Hint: the solver (sumwin-solve) is not installed");
    X.Tap("d");
    EXPECT_EQ(Answered("Demo: "), "Demo: the solver (sumwin-solve) is not installed; nothing to play");
    X.Tap("x");
    EXPECT_TRUE(TitleIs(NormalTitle(13)));
}

TEST_F(HintX11Test, AFailingToolGivesAPlainMessage)
{
    Start(TToolFolder::TKind::StandIn);
    Tools->Write("status", "1");
    Tools->Write("error", "sumwin-solve: out of memory\n");
    X.Tap("h");
    EXPECT_EQ(Answered("Hint: "), "Hint: the solver failed: sumwin-solve: out of memory");
    EXPECT_TRUE(Game->Running());
}

// However the game ends, its question's child process ends with it.
TEST_F(HintX11Test, NoChildOutlivesTheGame)
{
    for (const int ending : {0, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(ending == 0 ? "closed" : ending == SIGTERM ? "terminated" : "killed");
        Start(TToolFolder::TKind::StandIn);
        X.Tap("h");
        ASSERT_TRUE(WaitUntil([&] { return Alive(Tools->Child(1)); }, Timeout));
        const pid_t child = Tools->Child(1);
        if (ending == 0)
            X.RequestClose(Main);
        else
            Game->Signal(ending);
        EXPECT_TRUE(Game->Wait(std::chrono::milliseconds(Timeout)).has_value()) << "the game did not end";
        EXPECT_TRUE(WaitUntil([&] { return !Alive(child) && ::kill(-child, 0) != 0; }, 5000))
            << "the tool outlived the game";
    }
}

TEST_F(HintX11Test, NoChildOutlivesAGameClosedDuringADemo)
{
    Start(TToolFolder::TKind::Wrapper);
    RegularSort();
    X.Tap("d");
    ASSERT_TRUE(Until([&] { return Title().rfind("Demo: ", 0) == 0 && Title().find(" to ") != std::string::npos; }));
    const pid_t child = Tools->Child(Tools->Asked());
    X.RequestClose(Main);
    EXPECT_TRUE(Game->Wait(std::chrono::milliseconds(Timeout)).has_value()) << "the game did not end during its demo";
    EXPECT_TRUE(WaitUntil([&] { return !Alive(child); }, 5000));
}

}  // namespace
