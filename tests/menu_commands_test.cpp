// SPDX-License-Identifier: GPL-3.0-or-later
// The menu commands: what each does to the options, the game in progress,
// the texts and the Back button, with the dialog answered as a player would.
#include "about_box.h"
#include "help_viewer.h"
#include "menu_commands.h"
#include "table_size.h"
#include "version.h"
#include "widget_fixture.h"
#include "window_test_access.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// OutcomeSince tells these three apart by comparing a snapshot taken before a command with the
// state after it.
enum class Outcome { Kept, Restarted, NewDeal };

// Words for the failure messages: the tests compare these texts instead of the bare enumerators.
// The final return is reached only by a value that is no enumerator.
const char* Name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Kept: return "kept";
    case Outcome::Restarted: return "restarted";
    case Outcome::NewDeal: return "dealt anew";
    }
    return "?";
}

// Compares the cards in use, which sit at 1 to Count. Slot 0 and whatever lies beyond Count are
// ignored, so two empty piles are the same whatever their slots hold.
bool SamePile(const TCardPile& a, const TCardPile& b)
{
    if (a.Count != b.Count)
        return false;
    for (int k = 1; k <= a.Count; ++k)
        if (a.Cards[k] != b.Cards[k])
            return false;
    return true;
}

// A fresh window, dialog and menu commands, with a move made.
class TTable {
public:
    TTable()
    {
        // The hook captures this table's address and leads to the Box below, so it must not be
        // called once the table is gone.
        Form.ShowCongratulation = [this] { Box.ShowCongratulationUse(); };
        // A game in progress whose last move can be taken back.
        TForm1TestAccess::Play(Form, StockCode, 1);
    }

    // Answers the next modal dialog once it is up; a watchdog closes it otherwise.
    void WhenDialogUp(const std::function<void()>& answer)
    {
        // Call this before triggering the command: the trigger does not return while the dialog
        // runs, so the answer has to come from a timer that fires inside the dialog's event loop.
        // The function is copied into the timer because the caller's temporary is gone by then.
        QTimer::singleShot(0, &Box, [this, answer] {
            // The timer can fire before the dialog is the active modal window, hence the wait of
            // up to 3 seconds.
            if (QTest::qWaitFor([this] { return QApplication::activeModalWidget() == &Box; }, 3000))
                answer();
            else
                ADD_FAILURE() << "the dialog never came up";
        });
        // Fires well after the 3-second wait has run out, so a dialog that was never answered ends
        // as a failed test and not as a hang.
        QTimer::singleShot(8000, &Box, [this] {
            if (Box.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                Box.done(2);
            }
        });
    }

    // The snapshot must be a copy. A reference obtained from Game() would follow the live state
    // and make every command look as if it had kept the game.
    Outcome OutcomeSince(const TGameState& before) const
    {
        const TGameState& now = Game();
        // Compares the whole state byte for byte, including slots beyond a pile's Count, so it is
        // stricter than SamePile.
        if (std::memcmp(&before, &now, sizeof now) == 0)
            return Outcome::Kept;
        // A game at its start has no points, nothing to undo and a stock still equal to the one
        // saved at the deal. Restart and a new deal both lead here.
        const bool atStart = now.Game.Points == 0 && !now.UndoAvailable && now.Game.DiscardPiles[1].Count == 0 &&
                             SamePile(now.Game.Stock, now.Game.SavedStock);
        // Only the saved stock separates the two: a restart brings back the same deal, a new deal
        // saves another one.
        if (atStart && SamePile(now.Game.SavedStock, before.Game.SavedStock))
            return Outcome::Restarted;
        if (atStart)
            return Outcome::NewDeal;
        return Outcome::Kept;  // changed, but neither: reported by the caller's check
    }

    // Refers to the live state. Tests that compare before and after copy it, or the pile they
    // need, first.
    const TGameState& Game() const { return TForm1TestAccess::State(Form); }
    QAction* Item(const char* name) const { return MenuItem(Form, name); }
    QPushButton* Back() const { return BackButton(Form); }

    // The order matters: Box is built with the form's address and Commands with both. Destruction
    // runs backwards, so the form outlives the other two.
    TForm1 Form;
    TAboutBox Box{&Form};
    TMenuCommands Commands{Form, Box};
};

// TTable stands apart from the gtest fixture so that a test can also create further tables itself,
// as the table-driven test below does.
class MenuCommandsTest : public ::testing::Test, public TTable {};

struct CommandCase {
    const char* name;
    const char* item;
    // Left empty for commands without a dialog; the loop then arms no answer.
    std::function<void(TAboutBox&)> answer;  // for the dialog, when the command shows it
    Outcome outcome;
    bool backStaysEnabled;
    // Called for every case, so it may not be left empty: calling an empty std::function throws.
    // The lambda named nothing fills the gap.
    std::function<void(const TForm1&)> check;  // the options afterwards
};

void Ok(TAboutBox& box) { box.OKbutton->click(); }

TEST_F(MenuCommandsTest, EachCommandActsOnlyAsItShould)
{
    const auto rule = [](RuleType type, bool sute4) {
        return [type, sute4](const TForm1& form) {
            EXPECT_EQ(form.CurrentRuleType(), type);
            EXPECT_NE(MenuItem(form, "Sumaro1")->isChecked(), MenuItem(form, "Chojin1")->isChecked())
                << "exactly one rule type is ticked";
            // isVisibleTo tells whether the cell would be visible if the form were, so it works
            // although these forms are not shown by the test.
            EXPECT_EQ(Cell(form, "sute4")->isVisibleTo(&form), sute4);
        };
    };
    const auto maxNumber = [](int n) {
        return [n](const TForm1& form) {
            const TGame& game = TForm1TestAccess::State(form).Game;
            EXPECT_EQ(game.MaxNumber, n);
            // The game has 4n cards, and four of them start the foundations. That leaves 48 for
            // 13, 16 for 5 and 96 for 25.
            EXPECT_EQ(game.StockSize, 4 * n - 4);
            EXPECT_EQ(form.windowTitle(), QString::fromStdString(WindowTitle(n)));
            // Compared with the cards now in the stock, not with StockSize, because the cancelled
            // cases keep a game in which a move has been made.
            EXPECT_EQ(Cell(form, "l_rest")->text(), QStringLiteral("Rest:%1").arg(game.Stock.Count));
        };
    };
    const auto nothing = [](const TForm1&) {};
    // The bar stands for the max number as 2 * position + 1: position 2 gives 5, position 12 gives
    // 25, and the default 13 belongs to position 6. Cancel and Escape must leave 13 in force, even
    // after the bar has moved.
    const CommandCase cases[] = {
        {"New", "New1", {}, Outcome::NewDeal, false, rule(RuleType::Standard, true)},
        {"Restart", "Restart1", {}, Outcome::Restarted, false, nothing},
        {"Chojin", "Chojin1", {}, Outcome::NewDeal, false, rule(RuleType::Chojin, false)},
        {"Sumaro while ticked", "Sumaro1", {}, Outcome::Kept, true, rule(RuleType::Standard, true)},
        {"Max, OK, bar untouched", "Max1", Ok, Outcome::NewDeal, false, maxNumber(13)},
        {"Max, bar at 2, OK", "Max1",
         [](TAboutBox& b) { b.Bar1->setValue(b.Bar1->minimum()); b.OKbutton->click(); }, Outcome::NewDeal, false,
         maxNumber(5)},
        {"Max, bar at 12, OK", "Max1",
         [](TAboutBox& b) { b.Bar1->setValue(b.Bar1->maximum()); b.OKbutton->click(); }, Outcome::NewDeal, false,
         maxNumber(25)},
        {"Max, bar moved, Cancel", "Max1",
         [](TAboutBox& b) { b.Bar1->setValue(2); b.Cancelbtn->click(); }, Outcome::Kept, true, maxNumber(13)},
        {"Max, Escape", "Max1",
         [](TAboutBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, Outcome::Kept, true, maxNumber(13)},
        {"Regular Sort", "Regular1", {}, Outcome::NewDeal, false,
         [](const TForm1& f) { EXPECT_EQ(f.CurrentRegularSort(), RegularSort::On); }},
        {"Line Hint", "InfoBox1", {}, Outcome::Kept, true,
         [](const TForm1& f) {
             EXPECT_TRUE(MenuItem(f, "InfoBox1")->isChecked());
             EXPECT_EQ(f.centralWidget()->height(), LineHintHeight);
         }},
        {"HintBox", "HintBox1", {}, Outcome::Kept, true,
         [](const TForm1& f) {
             EXPECT_TRUE(MenuItem(f, "HintBox1")->isChecked());
             for (int i = 1; i <= 4; ++i)
                 EXPECT_TRUE(Cell(f, "Hint" + std::to_string(i))->isVisibleTo(&f)) << "hint line " << i;
             // Foundation 1 starts with card 1 and goes up by one, so 2 to 13 are still to come.
             // The space after the last number is part of the text.
             EXPECT_EQ(Cell(f, "Hint1")->text(), "2 3 4 5 6 7 8 9 10 11 12 13 ");
         }},
        {"About", "About1", Ok, Outcome::Kept, true,
         [](const TForm1&) {}},
        {"Help Index", "Index1", {}, Outcome::Kept, true, nothing},
        {"the empty item", "EmptyItem", {}, Outcome::Kept, true, nothing},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_unique<TTable>();  // each command on a window of its own
        [&](TTable& t) {
            // A copy, since the trigger below changes the state in place.
            const TGameState before = t.Game();
            // Armed first, because the trigger returns only after the dialog has closed. That also
            // keeps the captured references valid while the answer runs.
            if (c.answer)
                t.WhenDialogUp([&t, &c] { c.answer(t.Box); });
            t.Item(c.item)->trigger();
            EXPECT_STREQ(Name(t.OutcomeSince(before)), Name(c.outcome));
            EXPECT_EQ(t.Back()->isEnabled(), c.backStaysEnabled);
            // Checked apart from the table's expectation: the button must agree with the state,
            // whichever way the command went.
            EXPECT_EQ(t.Back()->isEnabled(), t.Game().UndoAvailable);
            c.check(t.Form);
            // The Max cases are the ones that use the bar and Cancel. They must be hidden again
            // afterwards, as the same box also serves About and the congratulation.
            EXPECT_TRUE(t.Box.Bar1->isHidden() && t.Box.Cancelbtn->isHidden());
        }(*fresh);
    }
}

TEST_F(MenuCommandsTest, ChoosingTheTickedRuleTypeChangesNothing)
{
    Item("Chojin1")->trigger();
    // The switch to Chojin dealt anew and left nothing to undo. This move makes the state differ
    // from a fresh deal, so an unwanted restart or deal would be noticed.
    TForm1TestAccess::Play(Form, StockCode, 2);
    const TGameState before = Game();
    Item("Chojin1")->trigger();
    EXPECT_EQ(std::memcmp(&before, &Game(), sizeof before), 0);
    EXPECT_TRUE(Item("Chojin1")->isChecked());
    EXPECT_FALSE(Item("Sumaro1")->isChecked());
    EXPECT_TRUE(Back()->isEnabled());
    // And back to the standard type: pile 4 shown again, empty, with a new deal.
    Item("Sumaro1")->trigger();
    EXPECT_TRUE(Item("Sumaro1")->isChecked());
    EXPECT_FALSE(Item("Chojin1")->isChecked());
    EXPECT_TRUE(Cell(Form, "sute4")->isVisibleTo(&Form));
    EXPECT_EQ(Cell(Form, "sute4")->text(), "");
    EXPECT_FALSE(Back()->isEnabled());
}

TEST_F(MenuCommandsTest, TogglesGoBothWays)
{
    // The window is shown so that its position is a real one when the height changes.
    Form.show();
    const QPoint corner = Form.geometry().topLeft();
    Item("InfoBox1")->trigger();
    Item("InfoBox1")->trigger();
    EXPECT_FALSE(Item("InfoBox1")->isChecked());
    EXPECT_EQ(Form.centralWidget()->height(), TableHeight);
    EXPECT_EQ(Form.geometry().topLeft(), corner) << "the window keeps its left and top edges";

    Item("HintBox1")->trigger();
    TForm1TestAccess::Play(Form, StockCode, 2);  // no foundation change: lines stay as they were
    Item("HintBox1")->trigger();
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(Cell(Form, "Hint" + std::to_string(i))->isHidden());

    const TCardPile first = Game().Game.SavedStock;
    Item("Regular1")->trigger();
    Item("Regular1")->trigger();
    EXPECT_FALSE(Item("Regular1")->isChecked());
    EXPECT_FALSE(SamePile(first, Game().Game.SavedStock)) << "turning Regular Sort off deals anew too";
}

TEST_F(MenuCommandsTest, RestartAfterMaxRestartsTheNewDeal)
{
    WhenDialogUp([this] {
        Box.Bar1->setValue(2);
        Box.OKbutton->click();
    });
    Item("Max1")->trigger();
    // Copied after Max has dealt, so the restart below is measured against the new deal and not
    // against the one the fixture began with.
    const TCardPile dealt = Game().Game.SavedStock;
    TForm1TestAccess::Play(Form, StockCode, 3);
    Item("Restart1")->trigger();
    EXPECT_EQ(Game().Game.MaxNumber, 5);
    EXPECT_TRUE(SamePile(Game().Game.Stock, dealt));
    // 4 * 5 - 4 = 16: the whole stock is back, including what the move took from it.
    EXPECT_EQ(Cell(Form, "l_rest")->text(), "Rest:16");
}

TEST_F(MenuCommandsTest, TheCongratulationShowsItsMessageThenDealsAnew)
{
    QString shownMessage;
    QString titleDuring;
    WhenDialogUp([&] {
        shownMessage = Box.Comments->text();
        titleDuring = Form.windowTitle();
        // The key goes to the widget with the focus, as a real key press would, or to the box
        // itself if nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &Box, Qt::Key_Return);
    });
    const TCardPile before = Game().Game.SavedStock;
    TForm1TestAccess::Congratulate(Form);
    EXPECT_EQ(shownMessage, "Conglatulations !");
    EXPECT_FALSE(SamePile(before, Game().Game.SavedStock));
    EXPECT_EQ(Game().Game.Points, 0);
    EXPECT_FALSE(Back()->isEnabled());
}

TEST_F(MenuCommandsTest, ExitEndsTheMessageLoopWithZero)
{
    // Both timers need a running event loop, so they are set before exec. If Exit fails to end the
    // loop, the second one ends it with 1 and the comparison fails instead of the test hanging.
    QTimer::singleShot(0, Item("Exit1"), &QAction::trigger);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(MenuCommandsTest, HelpIndexOpensTheTopicInItsOwnWindow)
{
    Item("Index1")->trigger();
    ASSERT_NE(Commands.Help, nullptr);
    EXPECT_TRUE(Commands.Help->isVisible());
    EXPECT_TRUE(Commands.Help->isWindow());
    EXPECT_FALSE(Commands.Help->isModal());
    EXPECT_EQ(Commands.Help->parentWidget(), &Form);
    // Reads the text block at the top left of the browser's view. Pending events are handled
    // first, so that layout and scrolling have taken effect.
    const auto topLine = [this] {
        QApplication::processEvents();
        return Commands.Help->Browser->cursorForPosition(QPoint(4, 4)).block().text().toStdString();
    };
    EXPECT_EQ(topLine(), "How to play") << "the contents are shown, then the topic";

    // Again once the reader has scrolled back to the top and closed the window.
    Commands.Help->Browser->verticalScrollBar()->setValue(0);
    Commands.Help->close();
    Item("Index1")->trigger();
    EXPECT_TRUE(Commands.Help->isVisible());
    EXPECT_EQ(topLine(), "How to play");
}

TEST_F(MenuCommandsTest, HelpIndexWithoutTheDocumentShowsNothing)
{
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // Set before the trigger, so that the command meets a viewer whose directory holds no
    // document.
    Commands.Help = new THelpViewer(&Form, empty.path());
    Item("Index1")->trigger();
    // The fixture's form is not shown in this test either, so no top-level window at all may be
    // visible.
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString() << " is shown";
}

}  // namespace
