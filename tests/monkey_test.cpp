// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded random player on the real main window, dialog and menu: every
// gesture a person can make, and after each the game's invariants and the
// table checked against the game. SUMWIN_MONKEY_STEPS, SUMWIN_MONKEY_SECONDS
// and SUMWIN_MONKEY_SEED turn it into a soak that reports what it did;
// SUMWIN_MONKEY_TRACE=1 tells each gesture as it is made.
#include "about_box.h"
#include "cursor_table.h"
#include "drag_cursor_fixture.h"
#include "drag_service.h"
#include "engine_fixture.h"
#include "menu_commands.h"
#include "solver.h"
#include "table_check.h"
#include "window_test_access.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#ifdef SUMWIN_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace {

#ifdef SUMWIN_SANITIZED
// Plays random mouse gestures and menu commands on a live window and checks the game after each
// one. TMonkey draws every choice from one seeded generator; Run makes a step, then Check compares
// the engine's state, the table and the drag, and the first failure stops the run and prints how
// to replay it. Dialogs block the step that opened them, so a timer calls AnswerDialog from inside
// their loop. Purely random play would seldom win, so now and then the monkey follows a solver's
// plan. Signal handlers print the same replay when the process dies. Sanitized builds take fewer
// steps by default.
constexpr long DefaultSteps = 1500;
#else
constexpr long DefaultSteps = 6000;
#endif
constexpr std::uint32_t DefaultSeed = 20261220;

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// and 12abc gives 12.
long EnvNumber(const char* name, long fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// How many cards of each value the deal holds: its stock and the four base cards.
std::vector<int> DealtCounts(const TGame& game)
{
    // Values run from 0 to MaxNumber - 1, with the max number itself counted as 0. at() throws on
    // a card outside that range instead of writing past the vector. For max number 5 the 16 stock
    // cards and the base cards 1 to 4 make 20, four of each value.
    std::vector<int> counts(game.MaxNumber, 0);
    for (int k = 1; k <= game.SavedStock.Count; ++k)
        ++counts.at(game.SavedStock.Cards[k]);
    for (int i = 1; i <= 4; ++i)
        ++counts[i % game.MaxNumber];
    return counts;
}

// A shuffled deal holds four cards of each value; a reverse-play deal those of
// the four complete foundations.
std::vector<int> DeckCounts(int n, bool reversePlay)
{
    if (!reversePlay)
        return std::vector<int>(n, 4);
    // Foundation i climbs in steps of i, modulo n. With n = 5 each foundation meets every value
    // once, so the counts are again 4 each. With n = 9 the third one runs through 3, 6 and 0 three
    // times, giving six cards each of those values and three of the others.
    std::vector<int> counts(n, 0);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= n; ++j)
            ++counts[(i * j) % n];
    return counts;
}

// An assertion or a crash ends the process: the replay is told first.
volatile std::sig_atomic_t CurrentSeed = 0;
// Both are volatile sig_atomic_t because a signal handler reads them. A step of -1 means that no
// step has begun, and the replay then asks for 0 steps.
volatile std::sig_atomic_t CurrentStep = -1;

// Only write() is safe here, so the numbers are spelt out by hand.
void WriteNumber(long value)
{
    // Digits are filled in from the end: for -7 the 7 goes into the last slot, the sign before it,
    // and two bytes are written. A 64-bit long needs at most 19 digits and a sign, so 24 is
    // enough.
    char digits[24];
    int k = sizeof digits;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long, whose positive counterpart
    // does not fit in a long.
    unsigned long rest = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // The body runs at least once, so that 0 is written as a digit and not as nothing.
    do {
        digits[--k] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative)
        digits[--k] = '-';
    [[maybe_unused]] const auto written = write(STDERR_FILENO, digits + k, sizeof digits - static_cast<std::size_t>(k));
}

void WriteText(const char* text)
{
    [[maybe_unused]] const auto written = write(STDERR_FILENO, text, std::strlen(text));
}

// Steps count from 0, so reaching step 41 again takes 42 steps. A seed above the range of a signed
// int is printed as negative; read back and cast to 32 bits unsigned, it gives the same seed.
void TellReplay()
{
    WriteText("\nmonkey stopped at seed ");
    WriteNumber(CurrentSeed);
    WriteText(", step ");
    WriteNumber(CurrentStep);
    WriteText("; replay with SUMWIN_MONKEY_SEED=");
    WriteNumber(CurrentSeed);
    WriteText(" SUMWIN_MONKEY_STEPS=");
    WriteNumber(CurrentStep + 1);
    WriteText("\n");
}

// The default action is restored before the signal is raised again, so the handler is not entered
// a second time and the process still ends by the original signal, which the caller sees in its
// exit status.
void TellReplayAndDie(int signal)
{
    TellReplay();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

enum class TPlace { Control, Background, MenuBar, Outside };

// Owns the window under test and the record of what has been done to it. All choices come from
// Rng, so adding, removing or reordering a single draw changes everything that a given seed plays
// from there on.
class TMonkey {
public:
    explicit TMonkey(std::uint32_t seed) : Seed(seed), Rng(seed)
    {
        Form.ShowCongratulation = [this] { Box.ShowCongratulationUse(); };
        // The clock seeded the first deal; a fixed stream from here replays.
        TForm1TestAccess::Seed(Form, seed);
        // Must follow the seeding, as it replaces the first deal with one from the fixed stream.
        Form.DealAndShow();
        Form.move(40, 40);
        Form.show();
        // Only remembered here, because a fatal assertion cannot be used in a constructor; Run
        // asserts it before the first step.
        Exposed = QTest::qWaitForWindowExposed(&Form);
        // The native window is fetched after show(), and mouse events are sent to it rather than
        // to single widgets, so that Qt itself decides which control receives them.
        Window = Form.windowHandle();
        for (const char* name : {"card1", "card2", "card3", "card4", "card5", "sute1", "sute2", "sute3", "sute4",
                                 "Hint1", "Hint2", "Hint3", "Hint4", "l_point", "l_rest", "Info", "Bevel1", "Backbtn"})
            Controls.push_back(Control(Form, name));
        for (const char* name : {"New1", "Restart1", "Exit1", "Chojin1", "Sumaro1", "Max1", "Regular1", "InfoBox1",
                                 "HintBox1", "Index1", "About1", "EmptyItem"})
            Actions.push_back(Item(name));
        // Fires every millisecond in whatever event loop is running, the nested loop of a dialog
        // included. That is the only way to act while the gesture that opened the dialog is still
        // waiting for it.
        Answerer.setInterval(1);
        QObject::connect(&Answerer, &QTimer::timeout, [this] { AnswerDialog(); });
        Answerer.start();
    }

    ~TMonkey()
    {
        // The timer is stopped before the popup is closed, so that no answer is tried during the
        // teardown. A menu may still be open from the last click.
        Answerer.stop();
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Runs until steps are done or seconds have passed (0: no time limit).
    void Run(long steps, double seconds)
    {
        ASSERT_TRUE(Exposed);
        const auto start = std::chrono::steady_clock::now();
        CurrentSeed = static_cast<std::sig_atomic_t>(Seed);
        for (Step = 0; Step < steps; ++Step) {
            // Set before the step, so that a crash in the middle of it names the right one.
            CurrentStep = static_cast<std::sig_atomic_t>(Step);
            if (seconds > 0 &&
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
                break;
            OneStep();
            // After a failed expectation inside the step the full check is skipped, since its
            // messages would only bury the first cause.
            if (!::testing::Test::HasFailure())
                Check();
            if (::testing::Test::HasFailure()) {
                std::cerr << Replay() << "\n";
                return;
            }
        }
        // The last drag is let go, so that nothing is left grabbed.
        if (Drags().Dragging())
            Release(Qt::LeftButton, PointIn(Control(Form, "Bevel1")), "final release");
        // Repeated because letting go of the last drag may have changed the table since the check
        // in the loop.
        Check();
        if (::testing::Test::HasFailure())
            std::cerr << Replay() << "\n";
    }

    std::string Summary() const
    {
        std::ostringstream text;
        text << "monkey: seed " << Seed << ", " << Step << " steps, " << Wins << " games won\n";
        for (const auto& [name, count] : Counts)
            text << "  " << name << ": " << count << "\n";
        return text.str();
    }

    // Counts congratulation dialogs at their first look, so a dialog that takes several answers
    // counts once.
    long Wins = 0;

private:
    std::string Replay() const
    {
        std::ostringstream text;
        text << "monkey failed at seed " << Seed << ", step " << Step << "; replay with SUMWIN_MONKEY_SEED=" << Seed
             << " SUMWIN_MONKEY_STEPS=" << Step + 1 << "\nlast gestures:";
        for (const std::string& g : Recent)
            text << "\n  " << g;
        return text.str();
    }

    void Note(const std::string& gesture)
    {
        // Counted by kind: the first two words, such as "press left" or "command Max1".
        ++Counts[gesture.substr(0, gesture.find(' ', gesture.find(' ') + 1))];
        Recent.push_back("step " + std::to_string(Step) + ": " + gesture);
        if (Trace)
            std::cerr << Recent.back() << "\n";
        // Keeps the last 16 gestures, enough for the failure report without growing during a long
        // soak. Counts still covers the whole run.
        if (Recent.size() > 16)
            Recent.pop_front();
    }

    // Gives 0 to n - 1, so n must be at least 1; a control without width or height would break
    // this in PointIn.
    int Uniform(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(Rng); }

    QPoint PointIn(const QWidget* control)
    {
        const QRect r = control->rect();
        // Braces fix the order of the two draws, so that a seed replays everywhere.
        const QPoint local{Uniform(r.width()), Uniform(r.height())};
        return control->mapTo(&Form, local);
    }

    // A point in window coordinates and what lies there, in words.
    std::pair<QPoint, std::string> AnyPlace()
    {
        // Background places are measured from the central widget, whereas events use window
        // coordinates, hence the offset. The name returned with a point is only for the log; Press
        // finds out for itself which control lies there.
        const QWidget* table = Form.centralWidget();
        const QPoint tableAt = table->mapTo(&Form, QPoint(0, 0));
        switch (static_cast<TPlace>(Uniform(4))) {
        case TPlace::Control: {
            const QWidget* control = Controls[Uniform(static_cast<int>(Controls.size()))];
            return {PointIn(control), control->objectName().toStdString()};
        }
        case TPlace::Background: {
            // Places where no control lies: left of the foundations, between
            // rows, right of the rows, under the last row.
            const QPoint spots[] = {{2 + Uniform(5), Uniform(166)}, {44 + Uniform(340), 29 + Uniform(9)},
                                    {386 + Uniform(12), Uniform(170)}, {80 + Uniform(90), 165 + Uniform(5)}};
            // All four spots are drawn before one is picked, so this case uses the same number of
            // draws whichever is chosen. The second one, for instance, covers x from 44 to 383 and
            // y from 29 to 37.
            return {tableAt + spots[Uniform(4)], "background"};
        }
        case TPlace::MenuBar: {
            const QRect bar = Control<QMenuBar>(Form, "MainMenu1")->geometry();
            return {QPoint{bar.left() + Uniform(bar.width()), bar.top() + Uniform(bar.height())}, "menu bar"};
        }
        case TPlace::Outside:
            break;
        }
        // Each point lies just beyond one edge. The last column inside is Form.width() - 1, so
        // Form.width() is already outside, and on the left -1 is the nearest.
        const QPoint outside[] = {{-1 - Uniform(60), Uniform(Form.height())},
                                  {Form.width() + Uniform(60), Uniform(Form.height())},
                                  {Uniform(Form.width()), Form.height() + Uniform(60)},
                                  {Uniform(Form.width()), -1 - Uniform(30)}};
        return {outside[Uniform(4)], "outside"};
    }

    static const char* ButtonName(Qt::MouseButton button)
    {
        return button == Qt::LeftButton ? "left" : button == Qt::RightButton ? "right" : "middle";
    }

    Qt::MouseButton AnyButton()
    {
        const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        return buttons[Uniform(3)];
    }

    Qt::KeyboardModifiers AnyModifiers()
    {
        // No modifier is listed twice and so comes up two times in five; each of the others comes
        // up once in five.
        const Qt::KeyboardModifiers sets[] = {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier,
                                              Qt::ControlModifier, Qt::AltModifier};
        return sets[Uniform(5)];
    }

    // The face number of the card a drag from source takes in the game as it stood.
    std::optional<std::string> CardOf(const QWidget* source, const TGame& game) const
    {
        // Codes 1 to 5 cover the discard piles and the stock. A foundation, or any other control,
        // matches none of them and gives nothing, just as an empty pile does.
        for (int code = 1; code <= 5; ++code) {
            if (source != LabelOf(code))
                continue;
            const TCardPile& pile = code == StockCode ? game.Stock : game.DiscardPiles[code];
            return pile.Count > 0 ? std::optional(CardText(game, pile.Top())) : std::nullopt;
        }
        return std::nullopt;
    }

    void Press(Qt::MouseButton button, QPoint at, const std::string& where)
    {
        // A press outside lands in another program.
        if (!Form.rect().contains(at)) {
            Move(at, where);
            return;
        }
        Note(std::string("press ") + ButtonName(button) + " on " + where);
        // With a button held or a menu open, the press goes where that began.
        const bool wasDragging = Drags().Dragging();
        // The expectations at the end hold only for a press that starts from rest. With another
        // button held, a drag under way or a menu open, Qt sends the press elsewhere, so only the
        // bookkeeping is done.
        const bool plain = !wasDragging && !QApplication::activePopupWidget() && !Held;
        // Copied before the press, so that the card expected under the mouse does not depend on
        // what the press did to the game.
        const TGame before = Game().Game;
        QWidget* under = Form.childAt(at);
        QTest::mousePress(Window, button, AnyModifiers(), at);
        // Held is the test's own record of the buttons that are down; OneStep uses it to choose
        // between pressing and releasing.
        Held |= button;
        if (!wasDragging && Drags().Dragging())
            DraggedCard = CardOf(Drags().DragSource(), before);
        if (!plain)
            return;
        // Holds for each of the three buttons: a drag begins exactly when the control under the
        // mouse is a pile with a card on it.
        if (under && CardOf(under, before)) {
            EXPECT_TRUE(Drags().Dragging()) << "a press on a card starts a drag";
            EXPECT_EQ(Drags().DragSource(), under) << "the pressed control is the drag source";
        } else {
            EXPECT_FALSE(Drags().Dragging()) << "a press where there is no card starts no drag";
        }
    }

    void Release(Qt::MouseButton button, QPoint at, const std::string& where)
    {
        Note(std::string("release ") + ButtonName(button) + " over " + where);
        const bool wasDragging = Drags().Dragging();
        QTest::mouseRelease(Window, button, AnyModifiers(), at);
        Held &= ~Qt::MouseButtons(button);
        if (wasDragging) {
            // After a right or middle release the drag must still be going on, and after a left
            // one it must be over, even if another button began it.
            EXPECT_EQ(Drags().Dragging(), button != Qt::LeftButton)
                << "only the left button's release ends a drag";
        }
        if (!Drags().Dragging())
            DraggedCard.reset();
    }

    void Move(QPoint at, const std::string& where)
    {
        Note("move over " + where);
        QTest::mouseMove(Window, at);
    }

    void Command(QAction* action, const std::string& why = {})
    {
        Note("command " + action->objectName().toStdString() + why);
        // Triggered from a zero timer, so that the action runs inside the loop it has to end. The
        // watchdog is a local object and is destroyed on return, so it cannot stop a later loop;
        // its code 7 makes a hang fail the expectation.
        if (action == Item("Exit1")) {
            // Exit ends the message loop with 0; the test's own loop stands in for the program's.
            QTimer::singleShot(0, action, &QAction::trigger);
            QTimer watchdog;
            watchdog.setSingleShot(true);
            QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
            watchdog.start(5000);
            EXPECT_EQ(QApplication::exec(), 0) << "Exit ends the message loop with 0";
            return;
        }
        // For a command that opens the dialog this returns only after AnswerDialog has closed it.
        action->trigger();
        // A confirmed max number sets the normal title, also in the middle of a drag.
        if (action == Item("Max1") && Box.result() == ResultOK)
            DraggedCard.reset();
    }

    TTableLabel* LabelOf(int code) const
    {
        // Foundation codes follow the stock's, so StockCode + 2 is card2. The stock itself is
        // card5, and a discard code is its own number in sute1 and so on.
        const std::string name = IsFoundationCode(code) ? "card" + std::to_string(code - StockCode)
                                 : code == StockCode    ? std::string("card5")
                                                        : "sute" + std::to_string(code);
        return Cell(Form, name);
    }

    // A move played as a person plays it: press on the source, wander, drop on the target.
    void Play(TMove move)
    {
        // About one move in seven is begun with the right button. Its release does not end the
        // drag, so the card stays in hand until the left release below drops it.
        const Qt::MouseButton button = Chance(0.85) ? Qt::LeftButton : Qt::RightButton;
        Press(button, PointIn(LabelOf(move.Source)), "a card to play");
        // Wanders over up to two random places first, which must not affect where the card lands.
        for (int k = Uniform(3); k > 0; --k) {
            const auto [at, where] = AnyPlace();
            Move(at, where);
        }
        if (Held & Qt::RightButton)
            Release(Qt::RightButton, PointIn(LabelOf(move.Target)), "its target");
        const QPoint target = PointIn(LabelOf(move.Target));
        Move(target, "its target");
        Release(Qt::LeftButton, target, "its target");
    }

    // Sets up a game that can be won quickly: Regular Sort, max number 5.
    bool PrepareWinnableGame()
    {
        if (!Item("Regular1")->isChecked()) {
            Command(Item("Regular1"), " (to win)");
            return true;
        }
        if (Game().Game.MaxNumber != 5) {
            // The flag is up only while Command runs, dialog loop included. AnswerDialog then sets
            // the bar to 2, which means max number 5, and presses OK instead of choosing at
            // random.
            ForceMaxOK = true;
            Command(Item("Max1"), " (to win)");
            ForceMaxOK = false;
            return true;
        }
        return false;
    }

    void PlayToWin()
    {
        if (PrepareWinnableGame())
            return;
        const RuleType rule = Form.CurrentRuleType();
        // A plan is good only as long as the game is byte for byte what the last planned move
        // should have produced. Any gesture in between that changed the game, such as a random
        // move or a new deal, leads to a fresh solve.
        if (Plan.empty() || std::memcmp(&Planned, &Game(), sizeof Planned) != 0) {
            Plan.clear();
            TSolverOptions options;
            // Limits the time of one step. A search that runs out of nodes without finding a win
            // leaves the plan empty and is handled like a lost game.
            options.MaxNodes = 20000;
            const TSolution solution = Solve(Game().Game, rule, options);
            if (solution.Result == TSolveResult::Won)
                Plan.assign(solution.Moves.begin(), solution.Moves.end());
        }
        if (Plan.empty()) {
            // Lost: take it back or start again.
            if (BackButton(Form)->isEnabled() && Chance(0.5))
                ClickBack();
            else
                Command(Chance(0.5) ? Item("Restart1") : Item("New1"), " (lost)");
            return;
        }
        const TMove move = Plan.front();
        Plan.pop_front();
        // The move is first played by the engine on a copy, which becomes the state expected next
        // time, and then by mouse on the window. If the two differ, the next call notices and
        // plans again.
        Planned = Game();
        PlayMove(Planned, rule, move);
        Play(move);
        if (Plan.empty())
            std::memset(&Planned, 0, sizeof Planned);
    }

    void ClickBack()
    {
        // Press and release share one point, so the click begins and ends on the button. It is
        // made whether or not the button is enabled.
        const QPoint at = PointIn(BackButton(Form));
        Press(Qt::LeftButton, at, "Backbtn");
        Release(Qt::LeftButton, at, "Backbtn");
    }

    void OneStep()
    {
        // Winning mode lasts 150 steps and begins with a chance of 1 in 100 per step. Within it
        // four steps in five follow the plan, unless a drag is under way; the rest fall through to
        // random gestures.
        if (WinMode > 0) {
            --WinMode;
            if (!Drags().Dragging() && Chance(0.8)) {
                PlayToWin();
                return;
            }
        } else if (Chance(0.01)) {
            WinMode = 150;
        }
        // Of 100 rolls, 30 press or release, 20 favour releasing, 25 move, 5 click Back, 10 play a
        // legal move and 10 give a command. During a drag no legal move is played, so 80 to 99 all
        // give commands.
        const int roll = Uniform(100);
        if (roll < 30) {
            const auto [at, where] = AnyPlace();
            const Qt::MouseButton button = AnyButton();
            // A button that is already down is released instead, as a mouse cannot press the same
            // button twice.
            if (!(Held & button))
                Press(button, at, where);
            else
                Release(button, at, where);
        } else if (roll < 50) {
            const auto [at, where] = AnyPlace();
            if (Held) {
                // Leans towards the left button when it is held. If the button drawn is not held,
                // the step becomes a move.
                const Qt::MouseButton button = (Held & Qt::LeftButton) && Chance(0.6) ? Qt::LeftButton : AnyButton();
                if (Held & button) {
                    Release(button, at, where);
                    return;
                }
            }
            Move(at, where);
        } else if (roll < 75) {
            const auto [at, where] = AnyPlace();
            Move(at, where);
        } else if (roll < 80) {
            ClickBack();
        } else if (roll < 90 && !Drags().Dragging()) {
            const TMoveList moves = LegalMoves(Game().Game, Form.CurrentRuleType());
            // With a menu open the press would go to the menu and not to the card.
            if (!moves.empty() && !QApplication::activePopupWidget())
                Play(moves[Uniform(moves.size())]);
        } else {
            // Commands may come from the keyboard's menu keys, during a drag too.
            QAction* action = Actions[Uniform(static_cast<int>(Actions.size()))];
            if (action == Item("Exit1") && Drags().Dragging())
                return;  // no loop to end while the press is held in the test
            // Hidden first, so that the command has to bring the viewer up again. Help() is null
            // until a viewer exists under the form.
            if (action == Item("Index1") && Help())
                Help()->hide();
            Command(action);
        }
    }

    QWidget* Help() const { return Form.findChild<QWidget*>(QStringLiteral("HelpViewer")); }
    const TGameState& Game() const { return TForm1TestAccess::State(Form); }
    const TDragService& Drags() const { return *Form.findChild<TDragService*>(); }
    QAction* Item(const char* name) const { return MenuItem(Form, name); }

    // Runs inside the dialog's own loop: looks, tries the blocked window, then answers.
    void AnswerDialog()
    {
        if (!Box.isVisible() || QApplication::activeModalWidget() != &Box)
            return;
        // Check sets the count back to zero after each step, so the limit of 40 applies to the
        // dialogs of one step. Beyond it the dialog is closed by force, and the run ends with a
        // failure instead of hanging.
        if (++DialogTurns > 40) {
            ADD_FAILURE() << "the dialog did not close after 40 answers";
            Box.done(ResultCancel);
            return;
        }
        const bool congratulation = Box.Comments->text() == QStringLiteral("Conglatulations !");
        if (DialogTurns == 1) {
            if (congratulation) {
                ++Wins;
                Note("dialog congratulation");
                EXPECT_TRUE(IsWon(Game().Game)) << "congratulated on a game not won";
                EXPECT_FALSE(Box.Cancelbtn->isVisible());
                EXPECT_EQ(Form.windowTitle().toStdString(), "Now dragging " + std::to_string(Game().Game.MaxNumber));
            }
            // Check runs only after the step, when a won game has already been replaced by a new
            // deal, so the state behind the dialog is examined here. The winning Release has not
            // returned yet, and DraggedCard still names the card that was dropped.
            for (const std::string& line : TableMismatches(Form, DraggedCard))
                ADD_FAILURE() << "behind the dialog: " << line;
            CheckEngine();
        }
        if (Chance(0.15)) {
            // The main window is disabled: nothing a person does there reaches the game.
            const Qt::MouseButton button = AnyButton();
            // A button still held from before the dialog cannot be pressed again, so this turn
            // passes without an answer.
            if (Held & button)
                return;
            const TGameState before = Game();
            const QString title = Form.windowTitle();
            const QPoint at = PointIn(Controls[Uniform(static_cast<int>(Controls.size()))]);
            Note(std::string("dialog blocked ") + ButtonName(button) + " click");
            // Sent directly and not through Press and Release, since those would record the button
            // in Held and expect a drag to start.
            QTest::mousePress(Window, button, {}, at);
            QTest::mouseRelease(Window, button, {}, at);
            EXPECT_EQ(std::memcmp(&before, &Game(), sizeof before), 0) << "a press behind the dialog changed the game";
            EXPECT_EQ(Form.windowTitle(), title);
            return;
        }
        // Keys go to the focused widget, as they would for a person, but only if it belongs to the
        // dialog; otherwise they go to the dialog itself.
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != &Box)
            focused = &Box;
        if (ForceMaxOK && Box.Bar1->isVisible()) {
            Box.Bar1->setValue(2);
            Note("dialog OK at 5");
            QTest::mouseClick(Box.OKbutton, Qt::LeftButton);
            return;
        }
        switch (Uniform(6)) {
        case 0:
            Note("dialog OK");
            QTest::mouseClick(Box.OKbutton, Qt::LeftButton);
            break;
        case 1:
            if (Box.Cancelbtn->isVisible()) {
                Note("dialog Cancel");
                QTest::mouseClick(Box.Cancelbtn, Qt::LeftButton);
            }
            break;
        case 2:
            Note("dialog Enter");
            QTest::keyClick(focused, Uniform(2) ? Qt::Key_Return : Qt::Key_Enter);
            break;
        case 3: {
            Note("dialog Escape");
            // Read before the key is sent, because closing the dialog hides its button too.
            const bool cancellable = Box.Cancelbtn->isVisible();
            QTest::keyClick(focused, Qt::Key_Escape);
            if (!cancellable) {
                EXPECT_TRUE(Box.isVisible()) << "Escape closed a dialog that has no Cancel";
            }
            break;
        }
        case 4:
            Note("dialog Tab");
            QTest::keyClick(focused, Qt::Key_Tab);
            break;
        default:
            // Moves the bar without closing the dialog, so that a later OK confirms various max
            // numbers.
            if (Box.Bar1->isVisible()) {
                Note("dialog bar key");
                QTest::keyClick(Box.Bar1, Uniform(2) ? Qt::Key_Left : Qt::Key_Right);
            }
        }
    }

    void CheckEngine()
    {
        const TGame& game = Game().Game;
        // These come first because the counting below sizes its vector by MaxNumber and walks
        // SavedStock by its Count. A failed ASSERT leaves only this function, so callers look at
        // the failure state themselves.
        ASSERT_TRUE(IsValidMaxNumber(game.MaxNumber)) << int(game.MaxNumber);
        ASSERT_EQ(game.StockSize, 4 * game.MaxNumber - 4);
        ASSERT_EQ(game.SavedStock.Count, game.StockSize);
        ExpectInvariants(game, DealtCounts(game));
        // A fatal failure inside ExpectInvariants returns from that helper alone, so it has to be
        // asked for here.
        if (::testing::Test::HasFatalFailure())
            return;
        // The tick of Regular Sort tells which way of dealing applies, so the tick and the deal
        // must always change together.
        EXPECT_EQ(DealtCounts(game), DeckCounts(game.MaxNumber, Item("Regular1")->isChecked()))
            << "the deal's cards do not match how it was dealt";
        if (Game().UndoAvailable) {
            EXPECT_TRUE(game.LastSource >= 1 && game.LastSource <= 5) << int(game.LastSource);
            EXPECT_TRUE(IsDiscardCode(game.LastTarget) || IsFoundationCode(game.LastTarget)) << int(game.LastTarget);
        }
    }

    void Check()
    {
        DialogTurns = 0;
        CheckEngine();
        if (::testing::Test::HasFailure())
            return;
        const bool dragging = Drags().Dragging();
        // Forgets the card also when a drag ended by some way other than Release, such as a
        // command.
        if (!dragging)
            DraggedCard.reset();
        for (const std::string& line : TableMismatches(Form, dragging ? DraggedCard : std::nullopt))
            ADD_FAILURE() << line;
        EXPECT_FALSE(Box.isVisible()) << "a dialog was left open";
        if (!dragging) {
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a drag cursor outlived its drag";
            if (!QApplication::activePopupWidget()) {
                // An open menu grabs the mouse for itself, so a grabber is a leftover of the drag
                // only when no popup is up.
                EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the mouse is still grabbed after the drag";
            }
        }
    }

    std::uint32_t Seed;
    std::mt19937 Rng;
    // Form comes before Box and Commands, which refer to it, and Answerer after all three, so the
    // timer is destroyed before the dialog it looks at.
    TForm1 Form;
    TAboutBox Box{&Form};
    TMenuCommands Commands{Form, Box};
    QWindow* Window = nullptr;
    bool Exposed = false;
    std::vector<QWidget*> Controls;
    std::vector<QAction*> Actions;
    QTimer Answerer;
    int DialogTurns = 0;
    bool ForceMaxOK = false;
    Qt::MouseButtons Held;
    std::optional<std::string> DraggedCard;
    int WinMode = 0;
    std::deque<TMove> Plan;
    TGameState Planned{};
    long Step = 0;
    std::map<std::string, long> Counts;
    std::deque<std::string> Recent;
    // SUMWIN_MONKEY_TRACE=1 tells every gesture as it is made, for a replay.
    const bool Trace = EnvNumber("SUMWIN_MONKEY_TRACE", 0) != 0;
};

// Qt tells of every event sent outside the window and of what the offscreen
// platform cannot do (grabs, raising a window); neither is a fault.
void QuietAboutGestures(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QStringLiteral("Mouse event at")) ||
        message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    // Only the two prefixes above are dropped; any other message is still printed.
    qt_message_output(type, context, message);
}

class MonkeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qInstallMessageHandler(QuietAboutGestures);
#ifdef SUMWIN_SANITIZED
        // The sanitizers report crashes themselves; the replay follows their report.
        std::signal(SIGABRT, TellReplayAndDie);
        // The sanitizer ends the process itself after this callback, so unlike the signal handler
        // it only prints.
        __sanitizer_set_death_callback([] { TellReplay(); });
#else
        for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
            std::signal(signal, TellReplayAndDie);
#endif
    }
};

TEST_F(MonkeyTest, EveryGestureKeepsTheGameAndTheTableInStep)
{
    const auto seed = static_cast<std::uint32_t>(EnvNumber("SUMWIN_MONKEY_SEED", DefaultSeed));
    const long seconds = EnvNumber("SUMWIN_MONKEY_SECONDS", 0);
    // With a time limit and no step count the steps are unbounded and the clock alone ends the
    // run. If both are given, whichever is reached first does.
    const long steps = EnvNumber("SUMWIN_MONKEY_STEPS", seconds > 0 ? std::numeric_limits<long>::max() : DefaultSteps);
    auto monkey = std::make_unique<TMonkey>(seed);
    monkey->Run(steps, static_cast<double>(seconds));
    std::cout << monkey->Summary();
    // A bounded run long enough to win shows that winning games was played through too.
    if (steps >= DefaultSteps && !HasFailure()) {
        // A replay that stops at, say, step 40 is shorter than the default and is not required to
        // win. A run limited only by time counts as long enough, as its step count is the largest
        // long.
        EXPECT_GT(monkey->Wins, 0) << "no game was won";
    }
}

}  // namespace
