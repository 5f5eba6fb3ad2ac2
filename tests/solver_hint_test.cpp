// SPDX-License-Identifier: GPL-3.0-or-later
// The hint and the demo in the window, with a stand-in for the solver tool
// that gives a prepared answer (after a delay, with a status of its choosing),
// and the reading of the tool's answer on its own.
#include "engine_fixture.h"
#include "solver.h"
#include "solver_hint.h"
#include "table_accessibility.h"
#include "table_check.h"
#include "version.h"
#include "widget_fixture.h"
#include "window_test_access.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The tool's words for a solution, as it prints them for one game.
std::string ToolOutput(TGameState state, RuleType rule, const TSolution& solution)
{
    // The heading names max number 5 for each deal, also for the 7 and 9 of the demo tests, which
    // still expect the line to be played; so the reader must not hold this number against the
    // position.
    std::string text = "max number 5, 4 discard piles, given position\n";
    text += std::string(ResultWord(solution.Result)) + " in 1.0 ms (12 positions searched)\n";
    if (solution.Result == TSolveResult::Lost)
        return text + "no sequence of moves wins this game\n";
    if (solution.Result != TSolveResult::Won)
        return text + "not decided within the time limit (5 s), or the memory\n";
    text += "moves:\n";
    int number = 0;
    // The state is a copy, played forward move by move: MoveText takes the table as it stands
    // before the move, so the text has to be made before PlayMove changes it. The caller's
    // position stays as it was.
    for (const TMove move : solution.Moves) {
        char line[80];
        // The number is padded to four places, so the first move's line begins with three spaces,
        // "1." and a space. ReadSolverOutputTest looks for just that text.
        std::snprintf(line, sizeof line, "%4d. %s\n", ++number, MoveText(state.Game, move).c_str());
        text += line;
        PlayMove(state, rule, move);
    }
    return text;
}

// The same four arguments give the same deal, since the random source is made anew from the seed.
// Tests can thus solve a deal here and give the window an equal one.
TGameState Dealt(int n, RegularSort sort, RuleType rule, std::uint32_t seed)
{
    TStdRandom random(seed);
    TGameState state{};
    // The size comes first, because NewDeal deals the cards of the game as it is set up by then.
    SetMaxNumber(state.Game, n);
    NewDeal(state, sort, rule, random);
    return state;
}

TEST(ReadSolverOutputTest, TakesOnlyAnAnswerThatFitsThePosition)
{
    const TGameState deal = Dealt(5, RegularSort::On, RuleType::Standard, 3);
    const TSolution solution = Solve(deal.Game, RuleType::Standard);
    ASSERT_EQ(solution.Result, TSolveResult::Won);
    const std::string won = ToolOutput(deal, RuleType::Standard, solution);
    // Drops the last move's line. The search starts at size - 2 to pass over the final newline and
    // finds the one before it; the + 1 keeps that one. With "a\nb\n" (size 4) it finds index 1 and
    // leaves "a\n".
    std::string shortLine = won.substr(0, won.rfind("\n", won.size() - 2) + 1);
    std::string otherCard = won;
    const std::size_t firstMove = otherCard.find("   1. ");
    // The 6 steps over the padded number, so the digit replaced belongs to the move's text and not
    // to its "1.". No card of this deal is a 9, as the largest is 5, so the changed move cannot
    // match by chance.
    otherCard.replace(otherCard.find_first_of("0123456789", firstMove + 6), 1, "9");
    const struct {
        const char* why;
        std::string output;
        TSolverAnswer::TKind kind;
        const char* detail;
    } cases[] = {
        {"a winning line", won, TSolverAnswer::TKind::Won, ""},
        {"a line that stops short of the win", shortLine, TSolverAnswer::TKind::Failed, "its moves do not win"},
        {"a move naming another card", otherCard, TSolverAnswer::TKind::Failed, "its moves do not fit the table"},
        {"lost", "lost in 2 ms (1 positions searched)\nno sequence of moves wins this game\n",
         TSolverAnswer::TKind::Lost, ""},
        {"unknown", "unknown in 5 s (9 positions searched)\n", TSolverAnswer::TKind::Unknown, ""},
        {"nothing", "", TSolverAnswer::TKind::Failed, "it gave no result"},
        {"another program's words", "usage: something else in here\n", TSolverAnswer::TKind::Failed,
         "it gave no result"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const TSolverAnswer answer = ReadSolverOutput(deal, RuleType::Standard, QString::fromStdString(c.output));
        EXPECT_EQ(answer.Kind, c.kind);
        EXPECT_EQ(answer.Detail.toStdString(), c.detail);
        // The moves are compared for a win only; the other kinds are told apart by Kind and
        // Detail.
        if (c.kind == TSolverAnswer::TKind::Won) {
            EXPECT_EQ(answer.Moves, solution.Moves);
        }
    }
}

// A stand-in for the tool: it writes its arguments down, waits if told to,
// then gives the next prepared answer with its status and message.
class TFakeTool {
public:
    // The script and the files that steer it share one directory, which the script finds from its
    // own path. A run raises "count" to n and uses args.n, pid.n and answer.n; "delay", "crash",
    // "error" and "status" hold for each run while they exist. With none of them set, a run prints
    // nothing and ends with status 0.
    TFakeTool()
    {
        const QString script = Dir.filePath("sumwin-solve");
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The order matters: the arguments and process number are written before the delay, so
        // that a test can read them while the tool still waits. The crash comes before the answer,
        // so a crashing run gives none.
        file.write("#!/bin/sh\n"
                   "d=$(dirname \"$0\")\n"
                   "n=$(($(cat \"$d/count\" 2>/dev/null || echo 0) + 1)); echo $n > \"$d/count\"\n"
                   "printf '%s\\n' \"$@\" > \"$d/args.$n\"\n"
                   "echo $$ > \"$d/pid.$n\"\n"
                   "[ -f \"$d/delay\" ] && sleep \"$(cat \"$d/delay\")\"\n"
                   "[ -f \"$d/crash\" ] && kill -SEGV $$\n"
                   "cat \"$d/answer.$n\" 2>/dev/null\n"
                   "cat \"$d/error\" >&2 2>/dev/null\n"
                   "exit \"$(cat \"$d/status\" 2>/dev/null || echo 0)\"\n");
        // Closing writes out what is still buffered, so the script is whole before anything starts
        // it. A new file has no execute permission, hence the next step.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Path() const { return Dir.filePath("sumwin-solve"); }
    // Replaces what the file held. Empty content still creates the file, which is enough for
    // "crash", where the script only asks whether it exists.
    void Set(const QString& name, const std::string& content)
    {
        QFile file(Dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), static_cast<qint64>(content.size()));
    }
    // A missing file reads as an empty string, so a test can poll for one that the script has yet
    // to write.
    QString Read(const QString& name) const
    {
        QFile file(Dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Before the first run there is no "count", and the empty text converts to 0. The next run's
    // answer therefore belongs in "answer." followed by Runs() + 1.
    int Runs() const { return Read("count").trimmed().toInt(); }

private:
    QTemporaryDir Dir;
};

bool Running(const QString& pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. The empty check is
    // needed: an empty text would become 0, which means the caller's own process group, and the
    // call would succeed.
    return !pid.isEmpty() && ::kill(pid.trimmed().toInt(), 0) == 0;
}

class SolverHintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A win is only counted here, so the tests can wait for one without anything to dismiss.
        Form.ShowCongratulation = [this] { ++Wins; };
        Hint.DemoStepMs = 5;
    }
    void Start(const TGameState& position) { TForm1TestAccess::StartAt(Form, position); }
    void Key(Qt::Key key) { QTest::keyClick(&Form, key); }
    // The answer once the question has been answered.
    QString Answer()
    {
        // Two signs are needed: no question pending, and a message that no longer ends in dots, as
        // the one shown while asking does.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Hint.Client().Pending() && !Hint.Message().endsWith("..."); }, 20000));
        QTest::qWait(20);  // the second question of a lost position, if any
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Hint.Client().Pending(); }, 20000));
        return Hint.Message();
    }
    const TGameState& State() const { return TForm1TestAccess::State(Form); }
    QString Title() const { return Form.windowTitle(); }
    // Made from the number now in play, so it also fits the deals of 7 and 9.
    QString NormalTitle() const { return QString::fromStdString(WindowTitle(State().Game.MaxNumber)); }
    // Whether the hint's rings stand around the cell, without covering it.
    bool Framed(QWidget* cell) const
    {
        for (QWidget* layer : Form.findChildren<QWidget*>("CellFrames")) {
            if (layer->isHidden())
                continue;
            // The layer is drawn on its own, so the pixels found are the frame's and not the
            // cell's. The cell's geometry is used in the image unchanged, which needs the layer
            // and the cells to share one origin.
            const QImage image = layer->grab().toImage();
            // QRect's bottomRight is the last pixel inside, so the corner sampled below adds one
            // to it. For a cell at (10,20) of 30 by 40 the samples are (9,19) and (40,60), both
            // just outside, and (24,39) in the middle, which must be clear.
            const QRect ring = cell->geometry().adjusted(-1, -1, 0, 0);
            const QPoint inside = cell->geometry().center();
            if (image.pixelColor(ring.topLeft()).alpha() > 0 && image.pixelColor(ring.bottomRight() + QPoint(1, 1)).alpha() > 0 &&
                image.pixelColor(inside).alpha() == 0)
                return true;
        }
        return false;
    }

    // The order of these members counts: Hint takes the form and the tool's path, so both must
    // exist first. Destruction runs the other way, ending the hint before the form and before the
    // directory with the script is removed.
    TFakeTool Tool;
    TForm1 Form;
    TSolverHint Hint{Form, Tool.Path()};
    int Wins = 0;
};

TEST_F(SolverHintTest, AWinningMoveIsNamedAndOutlinedUntilTheNextMove)
{
    const TGameState deal = Dealt(5, RegularSort::On, RuleType::Standard, 3);
    const TSolution solution = Solve(deal.Game, RuleType::Standard);
    ASSERT_EQ(solution.Result, TSolveResult::Won);
    Tool.Set("answer.1", ToolOutput(deal, RuleType::Standard, solution));
    Start(deal);
    Key(Qt::Key_H);
    // Checked with no wait between, so this is the title from the key press itself, before the
    // tool's answer is handled.
    EXPECT_EQ(Title(), "Hint: asking the solver...");
    const TMove first = solution.Moves.front();
    const QString expected = "Hint: " + QString::fromStdString(MoveText(deal.Game, first));
    EXPECT_EQ(Answer(), expected);
    EXPECT_EQ(Title(), expected);
    EXPECT_EQ(LastAnnouncement(), expected) << "not told to assistive technology";
    EXPECT_TRUE(Framed(Form.Cell(first.Source))) << "the source is not outlined";
    EXPECT_TRUE(Framed(Form.Cell(first.Target))) << "the target is not outlined";
    // The tool got the position as one argument, with its limits.
    const QStringList args = Tool.Read("args.1").split('\n');
    // The script writes one argument to a line, and the newline after the last adds an empty
    // entry. This stops the test before the indexing below if the file is missing or short.
    ASSERT_GE(args.size(), 6);
    EXPECT_EQ(args[0], "--position");
    EXPECT_EQ(args[1].toStdString(), PositionText(deal.Game, RuleType::Standard));
    EXPECT_TRUE(args.contains("--time-limit") && args.contains("--memory")) << Tool.Read("args.1").toStdString();

    TForm1TestAccess::Play(Form, first.Source, first.Target);
    EXPECT_EQ(Title(), NormalTitle());
    EXPECT_TRUE(Hint.Message().isEmpty());
    EXPECT_FALSE(Framed(Form.Cell(first.Source)) || Framed(Form.Cell(first.Target)));
}

TEST_F(SolverHintTest, AKeyOrClickEndsTheHintWithoutAMove)
{
    Tool.Set("answer.1", "unknown in 5 s (1 positions searched)\n");
    // Each question is a new run of the tool, so the second H needs an answer of its own.
    Tool.Set("answer.2", "unknown in 5 s (1 positions searched)\n");
    Start(Dealt(5, RegularSort::Off, RuleType::Standard, 1));
    Key(Qt::Key_H);
    EXPECT_FALSE(Answer().isEmpty());
    Key(Qt::Key_X);
    EXPECT_EQ(Title(), NormalTitle());
    Key(Qt::Key_H);
    EXPECT_FALSE(Answer().isEmpty());
    QTest::mouseClick(Form.Cell(FoundationCode(2)), Qt::LeftButton);
    EXPECT_EQ(Title(), NormalTitle());
}

TEST_F(SolverHintTest, NoQuestionWhileACardIsHeld)
{
    Tool.Set("answer.1", "unknown in 5 s (1 positions searched)\n");
    Start(Dealt(5, RegularSort::Off, RuleType::Standard, 1));
    Key(Qt::Key_Space);  // the keyboard's cursor, on the stock
    Key(Qt::Key_Space);  // the stock's card picked up
    const QString held = Title();
    ASSERT_TRUE(held.startsWith("Now dragging ")) << held.toStdString();
    Key(Qt::Key_H);
    Key(Qt::Key_D);
    // Gives a tool started by mistake time to raise its count before the checks.
    QTest::qWait(50);
    EXPECT_EQ(Title(), held);
    EXPECT_FALSE(Hint.Client().Pending());
    EXPECT_EQ(Tool.Runs(), 0);
    Key(Qt::Key_Escape);
    // With the card put back the same key asks again. No run was used up before, so this one gets
    // answer.1.
    Key(Qt::Key_H);
    EXPECT_FALSE(Answer().isEmpty());
}

TEST_F(SolverHintTest, AMoveWhileTheToolThinksDiscardsItsAnswer)
{
    const TGameState deal = Dealt(5, RegularSort::On, RuleType::Standard, 3);
    Tool.Set("answer.1", ToolOutput(deal, RuleType::Standard, Solve(deal.Game, RuleType::Standard)));
    // Far longer than any wait in this test: if the process goes within the 5 s allowed below, it
    // was ended and did not finish by itself.
    Tool.Set("delay", "30");
    Start(deal);
    Key(Qt::Key_H);
    // Waits until the script has written its process number, so the move comes while a real child
    // runs and not while it is still being started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Running(Tool.Read("pid.1")); }, 10000));
    ASSERT_TRUE(Hint.Client().Pending());
    TForm1TestAccess::Play(Form, StockCode, 1);
    // The child is ended at once, not left to finish.
    EXPECT_FALSE(Hint.Client().Pending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Running(Tool.Read("pid.1")); }, 5000)) << "the tool still runs";
    EXPECT_EQ(Title(), NormalTitle());
    // Time for a late answer to turn up, which must not bring the message back.
    QTest::qWait(100);
    EXPECT_TRUE(Hint.Message().isEmpty());
}

TEST_F(SolverHintTest, ALostPositionSaysSoAndWhetherBackWouldSaveIt)
{
    const TGameState deal = Dealt(5, RegularSort::On, RuleType::Standard, 3);
    // The deal can in fact be won; the hint passes on the tool's "lost" as given, so any position
    // will do for these messages.
    const std::string lost = "lost in 1 ms (3 positions searched)\nno sequence of moves wins this game\n";
    // Fresh: nothing to take back.
    Tool.Set("answer.1", lost);
    Start(deal);
    Key(Qt::Key_H);
    EXPECT_EQ(Answer(), "Hint: no sequence of moves wins from here");
    EXPECT_EQ(Tool.Runs(), 1);

    // After a move: the position before it is asked about too.
    TForm1TestAccess::Play(Form, StockCode, 2);
    // One key press now uses two answers: run 2 is asked about the present position, run 3 about
    // the one before the move.
    Tool.Set("answer.2", lost);
    Tool.Set("answer.3", ToolOutput(deal, RuleType::Standard, Solve(deal.Game, RuleType::Standard)));
    Key(Qt::Key_H);
    EXPECT_EQ(Answer(), "Hint: no sequence of moves wins from here; Back would save the game");
    EXPECT_EQ(Tool.Read("args.3").split('\n').value(1).toStdString(), PositionText(deal.Game, RuleType::Standard))
        << "not asked about the position before the last move";

    // Both positions are lost now, so the message must leave out the words about Back.
    Tool.Set("answer.4", lost);
    Tool.Set("answer.5", lost);
    Key(Qt::Key_X);
    Key(Qt::Key_H);
    EXPECT_EQ(Answer(), "Hint: no sequence of moves wins from here");
}

TEST_F(SolverHintTest, ATroubledToolGivesAPlainMessage)
{
    // Each case lists the files to set before the run. The message prefers what the tool wrote to
    // its error output, without the closing newline, and names the status when there is no such
    // text.
    const struct {
        const char* why;
        std::vector<std::pair<const char*, std::string>> files;
        const char* message;
    } cases[] = {
        {"limits reached", {{"answer.1", "unknown in 5 s (9 positions searched)\n"}},
         "Hint: the solver could not decide within 5 s"},
        {"bad input", {{"status", "2"}, {"error", "sumwin-solve: unknown option '--position'\n"}},
         "Hint: the solver failed: sumwin-solve: unknown option '--position'"},
        {"out of memory", {{"status", "1"}}, "Hint: the solver failed: it ended with status 1"},
        {"a crash", {{"crash", ""}}, "Hint: the solver failed: it crashed"},
        {"no answer", {{"answer.1", "hello\n"}}, "Hint: the solver failed: it gave no result"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A new tool for each case, so that its runs start at 1 again and no status, error or
        // crash file is left from the case before.
        TFakeTool tool;
        for (const auto& [name, content] : c.files)
            tool.Set(name, content);
        TSolverHint hint(Form, tool.Path());
        Start(Dealt(5, RegularSort::Off, RuleType::Standard, 1));
        Key(Qt::Key_H);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !hint.Client().Pending() && !hint.Message().endsWith("..."); }, 20000));
        EXPECT_EQ(hint.Message().toStdString(), c.message);
        Key(Qt::Key_X);
    }
}

TEST_F(SolverHintTest, NoToolSaysSo)
{
    // An empty path means no tool was found and a wrong one means the start fails; each has its
    // own message.
    for (const QString& path : {QString(), QString("/nonexistent/sumwin-solve")}) {
        TSolverHint hint(Form, path);
        Start(Dealt(5, RegularSort::Off, RuleType::Standard, 1));
        Key(Qt::Key_H);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !hint.Message().endsWith("..."); }, 5000));
        EXPECT_EQ(hint.Message().toStdString(), path.isEmpty() ? "Hint: the solver (sumwin-solve) is not installed"
                                                               : "Hint: the solver failed: it could not be started");
        Key(Qt::Key_X);
    }
}

TEST_F(SolverHintTest, TheDemoPlaysTheWinningLineThroughToTheNextDeal)
{
    for (RuleType rule : {RuleType::Standard, RuleType::Chojin}) {
        SCOPED_TRACE(rule == RuleType::Chojin ? "chojin" : "standard");
        // The window must play by the rule that the deal and its solution were made for, so it is
        // set before the position is.
        Form.SetRuleType(rule);
        const TGameState deal = Dealt(7, RegularSort::On, rule, 11);
        const TSolution solution = Solve(deal.Game, rule);
        ASSERT_EQ(solution.Result, TSolveResult::Won);
        // The tool's count goes on from one rule to the next: the first takes answer.1, the second
        // answer.2.
        const int runs = Tool.Runs();
        Tool.Set("answer." + QString::number(runs + 1), ToolOutput(deal, rule, solution));
        Start(deal);
        const int wins = Wins;
        Key(Qt::Key_D);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Wins > wins; }, 30000)) << Hint.Message().toStdString();
        EXPECT_FALSE(Hint.DemoRunning());
        // The next deal, as after a win by hand.
        EXPECT_EQ(State().Game.Points, 0);
        // A full stock shows that new cards were dealt; the position just won could not have one.
        EXPECT_EQ(State().Game.Stock.Count, State().Game.StockSize);
        EXPECT_EQ(Title(), NormalTitle());
        EXPECT_TRUE(TableMismatches(Form).empty());
    }
}

TEST_F(SolverHintTest, AKeyOrClickStopsTheDemoInALegalPositionTheTableShows)
{
    const TGameState deal = Dealt(9, RegularSort::On, RuleType::Standard, 5);
    const TSolution solution = Solve(deal.Game, RuleType::Standard);
    ASSERT_EQ(solution.Result, TSolveResult::Won);
    // A line this long leaves moves to play after the stop, and the slower steps set next leave
    // time to make it.
    ASSERT_GT(solution.Moves.size(), 20u);
    Hint.DemoStepMs = 20;
    for (int stop = 0; stop < 2; ++stop) {
        SCOPED_TRACE(stop == 0 ? "a key" : "a click");
        Tool.Set("answer." + QString::number(Tool.Runs() + 1), ToolOutput(deal, RuleType::Standard, solution));
        Start(deal);
        Key(Qt::Key_D);
        // The sum starts at 32, with no points and 36 - 4 cards in the stock. Below 29 at least
        // four cards have left the stock, so the stop falls within the line and not before its
        // first move.
        ASSERT_TRUE(QTest::qWaitFor([&] { return State().Game.Points + State().Game.Stock.Count < 4 * 9 - 4 - 3; },
                                    20000));
        ASSERT_TRUE(Hint.DemoRunning());
        if (stop == 0)
            Key(Qt::Key_Space);
        else
            QTest::mouseClick(Form.Cell(FoundationCode(1)), Qt::LeftButton);
        EXPECT_FALSE(Hint.DemoRunning());
        const TGameState stopped = State();
        // Five steps' worth of time, in which a timer still running would play on.
        QTest::qWait(100);
        EXPECT_EQ(std::memcmp(&stopped, &State(), sizeof stopped), 0) << "a move after the stop";
        // What was played is the start of the line, and the table shows it.
        TGameState replay = deal;
        std::size_t played = 0;
        // Plays the line from the deal until the whole state is equal, byte for byte. The loop
        // also ends when the moves run out, so the comparison after it decides whether a match was
        // found, and the count then shows that the line was not finished.
        while (played < solution.Moves.size() && std::memcmp(&replay, &stopped, sizeof replay) != 0)
            PlayMove(replay, RuleType::Standard, solution.Moves[played++]);
        EXPECT_EQ(std::memcmp(&replay, &stopped, sizeof replay), 0) << "not a position of the winning line";
        EXPECT_LT(played, solution.Moves.size());
        EXPECT_TRUE(TableMismatches(Form).empty());
        EXPECT_EQ(Title(), NormalTitle());
        EXPECT_EQ(Wins, 0);
    }
}

TEST_F(SolverHintTest, ADemoOfALostPositionPlaysNothing)
{
    Tool.Set("answer.1", "lost in 1 ms (3 positions searched)\nno sequence of moves wins this game\n");
    const TGameState deal = Dealt(9, RegularSort::Off, RuleType::Standard, 2);
    Start(deal);
    Key(Qt::Key_D);
    EXPECT_EQ(Answer(), "Demo: no sequence of moves wins from here; nothing to play");
    // Ten of the fixture's 5 ms steps, enough for a demo that had started to change the position.
    QTest::qWait(50);
    EXPECT_EQ(std::memcmp(&deal, &State(), sizeof deal), 0);
}

}  // namespace
