// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology reads from the table's cells after moves, through
// Qt's accessibility interfaces. (The change notices need a live accessibility
// bridge, which the offscreen platform lacks; the AT-SPI test covers them.)
#include "engine_fixture.h"
#include "widget_fixture.h"
#include "window_test_access.h"

#include <QAccessible>
#include <QPushButton>

#include <string>

namespace {

// Plays short scripted games on a real window and checks what Qt's accessibility interfaces then
// report for its cells: role, name, description, text, visibility and the press action. Each test
// starts from the same three-card stock, moves cards through the fixture's helpers, then looks a
// cell up by object name and queries its interface. Moves change the state that later lookups
// read, so the order of steps within a test matters.
class TableAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shown first, because widgets of a window that was never shown count as invisible and the
        // visibility checks would fail.
        Form.show();
        // The stock is listed bottom card first: the 9 is played first, then the 2, then the 7.
        TForm1TestAccess::StartAt(Form, Position("n 13 / stock 7 2 9"));
    }
    void StockToDiscard(int d) { TForm1TestAccess::Play(Form, StockCode, d); }
    void StockToFoundation(int f)
    {
        // A failed ASSERT here leaves only this helper; the calling test is marked failed but runs
        // on.
        ASSERT_TRUE(CanMoveToFoundation(TForm1TestAccess::State(Form).Game, StockCode, f));
        TForm1TestAccess::Play(Form, StockCode, FoundationCode(f));
    }
    // Inside the fixture this hides the free Cell(Form, name), so the tests write ::Cell when they
    // want the widget itself. The search starts at Form1, which must therefore be this test's
    // Form. An unknown name gives null.
    static QAccessibleInterface* Cell(const char* objectName)
    {
        QObject* object = Form1->findChild<QObject*>(objectName);
        return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    }
    static bool Showing(QAccessibleInterface* cell)
    {
        const QAccessible::State state = cell->state();
        // Either flag is enough to count as not showing.
        return !state.invisible && !state.offscreen;
    }

    TForm1 Form;
};

TEST_F(TableAccessibilityTest, EachCellSaysWhatItIsAndWhatItShows)
{
    // The 9 has to leave first, since it covers the 2. After both moves one card of three is left,
    // hence "7" and "Rest:1" below.
    StockToDiscard(2);     // the 9
    StockToFoundation(1);  // the 2
    struct Case {
        const char* object;
        const char* name;
        const char* description;
        const char* text;
        bool showing;
    } cases[] = {
        {"card1", "Foundation 1", "Next:3", "2", true},
        {"card4", "Foundation 4", "Next:8", "4", true},
        {"sute2", "Discard pile 2", "", "9  ", true},
        {"sute4", "Discard pile 4", "", "", true},
        {"card5", "Stock", "", "7", true},
        {"l_rest", "Rest", "", "Rest:1", true},
        {"l_point", "Point", "", "Point:1", true},
        {"Info", "Line Hint box", "", "7", false},  // below the client area with Line Hint off
        {"Hint3", "HintBox line 3", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        QAccessibleInterface* cell = Cell(c.object);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::StaticText);
        EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(cell->text(QAccessible::Description).toStdString(), c.description);
        QAccessibleTextInterface* text = cell->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), c.text);
        EXPECT_EQ(Showing(cell), c.showing);
    }
    // Nothing on screen changed for the reader's sake.
    EXPECT_EQ(::Cell(Form, "card1")->text(), "2");
    EXPECT_EQ(::Cell(Form, "card1")->toolTip(), "Next:3");
    EXPECT_EQ(::Cell(Form, "l_rest")->text(), "Rest:1");
    QAccessibleInterface* back = Cell("Backbtn");
    EXPECT_EQ(back->text(QAccessible::Name), "Back");
    EXPECT_FALSE(back->state().disabled);
}

TEST_F(TableAccessibilityTest, BacksPressActionTakesBackTheMoveOnlyWhileEnabled)
{
    QAccessibleInterface* back = Cell("Backbtn");
    ASSERT_NE(back->actionInterface(), nullptr);
    EXPECT_EQ(back->role(), QAccessible::Button);
    // Text of the still empty pile, the baseline for both the ignored press and the undone move.
    const QString before = ::Cell(Form, "sute2")->text();
    back->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(::Cell(Form, "sute2")->text(), before) << "a disabled Back did something";
    StockToDiscard(2);
    // Without this check, a move that never happened would let the undo comparison below pass.
    ASSERT_NE(::Cell(Form, "sute2")->text(), before);
    back->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(::Cell(Form, "sute2")->text(), before) << "the move was not taken back";
    // The only move is undone, so Back has nothing left to take back.
    EXPECT_TRUE(back->state().disabled);
}

TEST_F(TableAccessibilityTest, ReadsOutsideTheTextGiveWhatExists)
{
    StockToDiscard(2);
    QAccessibleTextInterface* text = Cell("sute2")->textInterface();
    const struct {
        int start, end;
        // The text "9  " has three characters. An end of -1 reads to the end, -4..99 is cut down
        // to 0..3, and a reversed range or one past the end reads as empty.
        const char* read;
    } cases[] = {{0, -1, "9  "}, {-4, 99, "9  "}, {1, 3, "  "}, {3, 1, ""}, {7, 9, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        EXPECT_EQ(text->text(c.start, c.end).toStdString(), c.read);
    }
}

TEST_F(TableAccessibilityTest, CellsThePlayerCannotSeeAreNotShowing)
{
    // The cases run in order on one form and build on each other: "off again" needs the "on"
    // before it.
    const struct {
        const char* situation;
        void (*make)(TForm1&);
        const char* object;
        bool showing;
    } cases[] = {
        {"Line Hint on", [](TForm1& form) { form.SetLineHint(true); }, "Info", true},
        {"Line Hint off again", [](TForm1& form) { form.SetLineHint(false); }, "Info", false},
        {"Chojin", [](TForm1& form) { form.SetRuleType(RuleType::Chojin); }, "sute4", false},
        {"HintBox on", [](TForm1& form) { form.SetHintBox(true); }, "Hint2", true},
        {"the stock played out", [](TForm1& form) {
             // One card to each of discards 1 to 3 empties the three-card stock; pile 4 is already
             // hidden by the Chojin case.
             for (int d = 1; d <= 3; ++d)
                 TForm1TestAccess::Play(form, StockCode, d);
         }, "card5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        c.make(Form);
        QCoreApplication::sendPostedEvents();  // the window follows the table's new height
        EXPECT_EQ(Showing(Cell(c.object)), c.showing);
    }
}

}  // namespace
