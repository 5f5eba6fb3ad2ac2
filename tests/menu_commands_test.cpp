// The menu commands: what each does to the options, the game in progress,
// the texts and the Back button, with the dialog answered as a player would.
#include "about_box.h"
#include "help_viewer.h"
#include "main_window.h"
#include "menu_commands.h"
#include "widget_fixture.h"

#include <QAction>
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

enum class Outcome { Kept, Restarted, NewDeal };

const char* Name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Kept: return "kept";
    case Outcome::Restarted: return "restarted";
    case Outcome::NewDeal: return "dealt anew";
    }
    return "?";
}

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
        Form.ShowCongratulation = [this] { Box.ShowCongratulationUse(); };
        // A game in progress whose last move can be taken back.
        MoveStockToDiscard(Form.Game, 1);
        Form.ShowStockToDiscard(1);
    }

    // Answers the next modal dialog once it is up; a watchdog closes it otherwise.
    void WhenDialogUp(const std::function<void()>& answer)
    {
        QTimer::singleShot(0, &Box, [this, answer] {
            if (QTest::qWaitFor([this] { return QApplication::activeModalWidget() == &Box; }, 3000))
                answer();
            else
                ADD_FAILURE() << "the dialog never came up";
        });
        QTimer::singleShot(8000, &Box, [this] {
            if (Box.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                Box.done(2);
            }
        });
    }

    Outcome OutcomeSince(const TGameState& before) const
    {
        const TGameState& now = Form.Game;
        if (std::memcmp(&before, &now, sizeof now) == 0)
            return Outcome::Kept;
        const bool atStart = now.Game.Points == 0 && !now.UndoAvailable && now.Game.DiscardPiles[1].Count == 0 &&
                             SamePile(now.Game.Stock, now.Game.SavedStock);
        if (atStart && SamePile(now.Game.SavedStock, before.Game.SavedStock))
            return Outcome::Restarted;
        if (atStart)
            return Outcome::NewDeal;
        return Outcome::Kept;  // changed, but neither: reported by the caller's check
    }

    TForm1 Form;
    TAboutBox Box{&Form};
    TMenuCommands Commands{Form, Box};
};

class MenuCommandsTest : public ::testing::Test, public TTable {};

struct CommandCase {
    const char* name;
    std::function<QAction*(TForm1&)> item;
    std::function<void(TAboutBox&)> answer;  // for the dialog, when the command shows it
    Outcome outcome;
    bool backStaysEnabled;
    std::function<void(const TForm1&)> check;  // the options afterwards
};

void Ok(TAboutBox& box) { box.OKbutton->click(); }

TEST_F(MenuCommandsTest, EachCommandActsOnlyAsItShould)
{
    const auto rule = [](RuleType type, bool sute4) {
        return [type, sute4](const TForm1& form) {
            EXPECT_EQ(form.CurrentRuleType(), type);
            EXPECT_NE(form.Sumaro1->isChecked(), form.Chojin1->isChecked()) << "exactly one rule type is ticked";
            EXPECT_EQ(form.sute4->isVisibleTo(&form), sute4);
        };
    };
    const auto maxNumber = [](int n) {
        return [n](const TForm1& form) {
            EXPECT_EQ(form.Game.Game.MaxNumber, n);
            EXPECT_EQ(form.Game.Game.StockSize, 4 * n - 4);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Sumaro for Win 1.31 /Max=%1").arg(n));
            EXPECT_EQ(form.l_rest->text(), QStringLiteral("Rest:%1").arg(form.Game.Game.Stock.Count));
        };
    };
    const auto nothing = [](const TForm1&) {};
    const CommandCase cases[] = {
        {"New", [](TForm1& f) { return f.New1; }, {}, Outcome::NewDeal, false, rule(RuleType::Standard, true)},
        {"Restart", [](TForm1& f) { return f.Restart1; }, {}, Outcome::Restarted, false, nothing},
        {"Chojin", [](TForm1& f) { return f.Chojin1; }, {}, Outcome::NewDeal, false, rule(RuleType::Chojin, false)},
        {"Sumaro while ticked", [](TForm1& f) { return f.Sumaro1; }, {}, Outcome::Kept, true,
         rule(RuleType::Standard, true)},
        {"Max, OK, bar untouched", [](TForm1& f) { return f.Max1; }, Ok, Outcome::NewDeal, false, maxNumber(13)},
        {"Max, bar at 2, OK", [](TForm1& f) { return f.Max1; },
         [](TAboutBox& b) { b.Bar1->setValue(b.Bar1->minimum()); b.OKbutton->click(); }, Outcome::NewDeal, false,
         maxNumber(5)},
        {"Max, bar at 12, OK", [](TForm1& f) { return f.Max1; },
         [](TAboutBox& b) { b.Bar1->setValue(b.Bar1->maximum()); b.OKbutton->click(); }, Outcome::NewDeal, false,
         maxNumber(25)},
        {"Max, bar moved, Cancel", [](TForm1& f) { return f.Max1; },
         [](TAboutBox& b) { b.Bar1->setValue(2); b.Cancelbtn->click(); }, Outcome::Kept, true, maxNumber(13)},
        {"Max, Escape", [](TForm1& f) { return f.Max1; },
         [](TAboutBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, Outcome::Kept, true, maxNumber(13)},
        {"Regular Sort", [](TForm1& f) { return f.Regular1; }, {}, Outcome::NewDeal, false,
         [](const TForm1& f) { EXPECT_EQ(f.CurrentRegularSort(), RegularSort::On); }},
        {"Line Hint", [](TForm1& f) { return f.InfoBox1; }, {}, Outcome::Kept, true,
         [](const TForm1& f) {
             EXPECT_TRUE(f.InfoBox1->isChecked());
             EXPECT_EQ(f.centralWidget()->height(), 280);
         }},
        {"HintBox", [](TForm1& f) { return f.HintBox1; }, {}, Outcome::Kept, true,
         [](const TForm1& f) {
             EXPECT_TRUE(f.HintBox1->isChecked());
             for (int i = 1; i <= 4; ++i)
                 EXPECT_TRUE(f.HintLabels[i]->isVisibleTo(&f)) << "hint line " << i;
             EXPECT_EQ(f.Hint1->text(), "2 3 4 5 6 7 8 9 10 11 12 13 ");
         }},
        {"About", [](TForm1& f) { return f.About1; }, Ok, Outcome::Kept, true,
         [](const TForm1&) {}},
        {"Help Index", [](TForm1& f) { return f.Index1; }, {}, Outcome::Kept, true, nothing},
        {"the empty item", [](TForm1& f) { return f.EmptyItem; }, {}, Outcome::Kept, true, nothing},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_unique<TTable>();  // each command on a window of its own
        [&](TTable& t) {
            const TGameState before = t.Form.Game;
            if (c.answer)
                t.WhenDialogUp([&t, &c] { c.answer(t.Box); });
            c.item(t.Form)->trigger();
            EXPECT_STREQ(Name(t.OutcomeSince(before)), Name(c.outcome));
            EXPECT_EQ(t.Form.Backbtn->isEnabled(), c.backStaysEnabled);
            EXPECT_EQ(t.Form.Backbtn->isEnabled(), t.Form.Game.UndoAvailable);
            c.check(t.Form);
            EXPECT_TRUE(t.Box.Bar1->isHidden() && t.Box.Cancelbtn->isHidden());
        }(*fresh);
    }
}

TEST_F(MenuCommandsTest, ChoosingTheTickedRuleTypeChangesNothing)
{
    Form.Chojin1->trigger();
    MoveStockToDiscard(Form.Game, 2);
    Form.ShowStockToDiscard(2);
    const TGameState before = Form.Game;
    Form.Chojin1->trigger();
    EXPECT_EQ(std::memcmp(&before, &Form.Game, sizeof before), 0);
    EXPECT_TRUE(Form.Chojin1->isChecked());
    EXPECT_FALSE(Form.Sumaro1->isChecked());
    EXPECT_TRUE(Form.Backbtn->isEnabled());
    // And back to the standard type: pile 4 shown again, empty, with a new deal.
    Form.Sumaro1->trigger();
    EXPECT_TRUE(Form.Sumaro1->isChecked());
    EXPECT_FALSE(Form.Chojin1->isChecked());
    EXPECT_TRUE(Form.sute4->isVisibleTo(&Form));
    EXPECT_EQ(Form.sute4->text(), "");
    EXPECT_FALSE(Form.Backbtn->isEnabled());
}

TEST_F(MenuCommandsTest, TogglesGoBothWays)
{
    Form.show();
    const QPoint corner = Form.geometry().topLeft();
    Form.InfoBox1->trigger();
    Form.InfoBox1->trigger();
    EXPECT_FALSE(Form.InfoBox1->isChecked());
    EXPECT_EQ(Form.centralWidget()->height(), 170);
    EXPECT_EQ(Form.geometry().topLeft(), corner) << "the window keeps its left and top edges";

    Form.HintBox1->trigger();
    MoveStockToDiscard(Form.Game, 2);  // no foundation change: lines stay as they were
    Form.HintBox1->trigger();
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(Form.HintLabels[i]->isHidden());

    const TCardPile first = Form.Game.Game.SavedStock;
    Form.Regular1->trigger();
    Form.Regular1->trigger();
    EXPECT_FALSE(Form.Regular1->isChecked());
    EXPECT_FALSE(SamePile(first, Form.Game.Game.SavedStock)) << "turning Regular Sort off deals anew too";
}

TEST_F(MenuCommandsTest, RestartAfterMaxRestartsTheNewDeal)
{
    WhenDialogUp([this] {
        Box.Bar1->setValue(2);
        Box.OKbutton->click();
    });
    Form.Max1->trigger();
    const TCardPile dealt = Form.Game.Game.SavedStock;
    MoveStockToDiscard(Form.Game, 3);
    Form.ShowStockToDiscard(3);
    Form.Restart1->trigger();
    EXPECT_EQ(Form.Game.Game.MaxNumber, 5);
    EXPECT_TRUE(SamePile(Form.Game.Game.Stock, dealt));
    EXPECT_EQ(Form.l_rest->text(), "Rest:16");
}

TEST_F(MenuCommandsTest, TheCongratulationShowsItsMessageThenDealsAnew)
{
    QString shownMessage;
    QString titleDuring;
    WhenDialogUp([&] {
        shownMessage = Box.Comments->text();
        titleDuring = Form.windowTitle();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &Box, Qt::Key_Return);
    });
    const TCardPile before = Form.Game.Game.SavedStock;
    Form.Congratulate();
    EXPECT_EQ(shownMessage, "Conglatulations !");
    EXPECT_FALSE(SamePile(before, Form.Game.Game.SavedStock));
    EXPECT_EQ(Form.Game.Game.Points, 0);
    EXPECT_FALSE(Form.Backbtn->isEnabled());
}

TEST_F(MenuCommandsTest, ExitEndsTheMessageLoopWithZero)
{
    QTimer::singleShot(0, Form.Exit1, &QAction::trigger);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(MenuCommandsTest, HelpIndexOpensTheTopicInItsOwnWindow)
{
    Form.Index1->trigger();
    ASSERT_NE(Commands.Help, nullptr);
    EXPECT_TRUE(Commands.Help->isVisible());
    EXPECT_TRUE(Commands.Help->isWindow());
    EXPECT_FALSE(Commands.Help->isModal());
    EXPECT_EQ(Commands.Help->parentWidget(), &Form);
    const auto topLine = [this] {
        QApplication::processEvents();
        return Commands.Help->Browser->cursorForPosition(QPoint(4, 4)).block().text().toStdString();
    };
    EXPECT_EQ(topLine(), "How to play") << "the contents are shown, then the topic";

    // Again once the reader has scrolled back to the top and closed the window.
    Commands.Help->Browser->verticalScrollBar()->setValue(0);
    Commands.Help->close();
    Form.Index1->trigger();
    EXPECT_TRUE(Commands.Help->isVisible());
    EXPECT_EQ(topLine(), "How to play");
}

TEST_F(MenuCommandsTest, HelpIndexWithoutTheDocumentShowsNothing)
{
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    Commands.Help = new THelpViewer(&Form, empty.path());
    Form.Index1->trigger();
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString() << " is shown";
}

}  // namespace
