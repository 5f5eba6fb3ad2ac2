// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the table after each kind of move, undo and new game.
#include "engine_fixture.h"
#include "version.h"
#include "widget_fixture.h"
#include "window_test_access.h"

#include <QPushButton>

#include <map>
#include <string>
#include <vector>

namespace {

using TShown = std::map<std::string, std::string>;

// The tests bring a main window to a known position, make moves on it and compare its controls
// with texts written out by hand or worked out from the game. Start or DealWithMaxNumber sets the
// position, Play makes a checked move, Shown reads the table into a map, and ExpectShows compares
// the entries a test names. A Step holds the two pile codes that Play takes. Each test has a
// window of its own, but the cases looped over inside one test share it, so each case must first
// set its own position.
struct Step {
    int source, target;
};

// Everything the table shows, by control, so a failure names what the player saw wrong.
TShown Shown(const TForm1& form)
{
    TShown shown;
    // Texts are stored under the object name of their control; the tip entries, "Back" and "title"
    // have keys of their own.
    const auto text = [&](const std::string& name) { shown[name] = Cell(form, name)->text().toStdString(); };
    for (int i = 1; i <= 4; ++i) {
        const std::string number = std::to_string(i);
        text("card" + number);
        shown["tip" + number] = Cell(form, "card" + number)->toolTip().toStdString();
        text("sute" + number);
        text("Hint" + number);
    }
    text("l_point");
    text("l_rest");
    text("Info");
    const TTableLabel* stock = Cell(form, "card5");
    // A hidden cell may still hold an old text, so a fixed word is stored instead, and a stale
    // number cannot pass for a card on show.
    shown["card5"] = stock->isHidden() ? "(hidden)" : stock->text().toStdString();
    shown["Back"] = BackButton(form)->isEnabled() ? "enabled" : "disabled";
    shown["title"] = form.windowTitle().toStdString();
    return shown;
}

// Controls missing from expected are not compared. A key that Shown never stores makes at() throw,
// so a misspelt name fails the test instead of passing unnoticed.
void ExpectShows(const TShown& shown, const TShown& expected)
{
    for (const auto& [control, text] : expected)
        EXPECT_EQ(shown.at(control), text) << control;
}

class TableTextsTest : public ::testing::Test {
protected:
    // Puts a position at the start of its game and shows it, as after a new deal.
    void Start(const std::string& position, bool hintBox = false)
    {
        // The option is set before the position is shown, because hint lines are refreshed only
        // while it is ticked.
        MenuItem(Form, "HintBox1")->setChecked(hintBox);
        TForm1TestAccess::StartAt(Form, Position(position));
    }
    // A move as the drop handlers make it: the engine, then its refresh.
    void Play(int source, int target)
    {
        // TForm1TestAccess::Play takes a move's legality on the caller's word, so it is asserted
        // here. A failed assertion leaves only this method: the test goes on, marked as failed,
        // without the move.
        ASSERT_TRUE(IsFoundationCode(target) || (source == StockCode && IsDiscardCode(target)));
        if (IsFoundationCode(target)) {
            // Foundation codes follow StockCode, so the difference is the foundation's number, 1
            // to 4.
            ASSERT_TRUE(CanMoveToFoundation(Game().Game, source, target - StockCode));
        }
        TForm1TestAccess::Play(Form, source, target);
    }
    const TGameState& Game() const { return TForm1TestAccess::State(Form); }
    QString Text(const char* control) const { return Cell(Form, control)->text(); }

    TForm1 Form;
};

// With the four base cards down, the stock holds 4 * (N - 1) cards: 48, 16 and 96. Foundation i
// next needs 2 * i, less N when that is larger: at N = 5, foundation 3 needs 6 - 5 = 1 and
// foundation 4 needs 8 - 5 = 3.
TEST_F(TableTextsTest, ANewGameShowsItsStart)
{
    struct Case {
        int n;
        const char* tips[4];
        const char* rest;
        int numbers;
    } cases[] = {{13, {"Next:2", "Next:4", "Next:6", "Next:8"}, "Rest:48", 48},
                 {5, {"Next:2", "Next:4", "Next:1", "Next:3"}, "Rest:16", 16},
                 {25, {"Next:2", "Next:4", "Next:6", "Next:8"}, "Rest:96", 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE("N=" + std::to_string(c.n));
        Play(StockCode, 1);  // leaves something for the new game to clear
        Form.DealWithMaxNumber(c.n);
        const TShown shown = Shown(Form);
        ExpectShows(shown, {{"card1", "1"}, {"card2", "2"}, {"card3", "3"}, {"card4", "4"},
                            {"tip1", c.tips[0]}, {"tip2", c.tips[1]}, {"tip3", c.tips[2]}, {"tip4", c.tips[3]},
                            {"sute1", ""}, {"sute2", ""}, {"sute3", ""}, {"sute4", ""},
                            {"l_point", "Point:0"}, {"l_rest", c.rest}, {"Back", "disabled"},
                            {"title", WindowTitle(c.n)}});
        const TGame& game = Game().Game;
        // The order of the dealt cards is not fixed by the test, so the stock's texts are compared
        // with the game itself.
        EXPECT_EQ(shown.at("card5"), CardText(game, game.Stock.Top()));
        // Spaces stand only between the numbers, so there is one part for each card; a space at
        // the end would add an empty part and spoil the count.
        const QStringList info = Text("Info").split(' ');
        EXPECT_EQ(info.size(), c.numbers);
        EXPECT_EQ(info.front().toStdString(), shown.at("card5"));
        EXPECT_EQ(info.back().toStdString(), CardText(game, game.Stock.Cards[1]));
    }
}

// The 96 stock cards are four runs of 1 to 25, each short of a one-digit base card: 4 * (8 + 2 *
// 16) = 160 digits, and the 95 spaces between them bring the text to 255.
TEST_F(TableTextsTest, TheInfoBoxOfAFullStockAtTwentyFiveIsExactly255Characters)
{
    Form.DealWithMaxNumber(25);
    const QString info = Text("Info");
    EXPECT_EQ(info.size(), 255);
    EXPECT_EQ(info.split(' ').size(), 96) << "no number is cut off";
}

// Line i climbs in steps of i and drops by 13 on passing 13: foundation 3 holds its 3, so it needs
// 6, 9, 12, then 15 - 13 = 2, and ends with 13.
TEST_F(TableTextsTest, HintBoxAtTheStartListsWhatEachFoundationNeeds)
{
    Start("n 13 / stock 9 2", true);
    ExpectShows(Shown(Form), {{"Hint1", "2 3 4 5 6 7 8 9 10 11 12 13 "},
                              {"Hint2", "4 6 8 10 12 1 3 5 7 9 11 13 "},
                              {"Hint3", "6 9 12 2 5 8 11 1 4 7 10 13 "},
                              {"Hint4", "8 12 3 7 11 2 6 10 1 5 9 13 "}});
    // The longest line there is, 24 cards at N = 25, stays within its bound.
    Start("n 25 / stock 9 2", true);
    // The temporary string behind c_str() lives until the end of the full expression, so the
    // pointer is still good inside Text.
    for (int i = 1; i <= 4; ++i)
        EXPECT_LE(Text(("Hint" + std::to_string(i)).c_str()).size(), 64) << "HintBox line " << i;
}

TEST_F(TableTextsTest, HintBoxLinesAreLeftAloneWhileTheOptionIsOff)
{
    Start("n 13 / stock 9 2", true);
    const TShown before = Shown(Form);
    MenuItem(Form, "HintBox1")->setChecked(false);
    // The 2 on top of the stock is what foundation 1 needs next, so a refresh would drop it from
    // Hint1; the old text shows that none took place.
    Play(StockCode, FoundationCode(1));
    EXPECT_EQ(Shown(Form).at("Hint1"), before.at("Hint1"));
}

// Each kind of move shows what it changed; Back then shows the position before it again.
TEST_F(TableTextsTest, EachMoveAndItsUndo)
{
    // The before steps lead up to the position that Back must restore, and move is the one taken
    // back. afterMove names only the controls of interest, while the undo is compared on all of
    // them.
    struct Case {
        const char* what;
        const char* position;
        std::vector<Step> before;
        Step move;
        TShown afterMove;
    };
    const int f1 = FoundationCode(1), f2 = FoundationCode(2);
    // Positions list the stock from the bottom up, so the last number is played first. In "7 3 9 5
    // 2" the 2 goes to foundation 1, then 5, 9 and 3 to pile 1; moving the 3 on leaves "9  5  " in
    // the row and the 7 still in the stock.
    const std::vector<Case> cases = {
        {"stock to discard pile",
         "n 13 / stock 4 6 9",
         {},
         {StockCode, 2},
         {{"sute2", "9  "}, {"l_rest", "Rest:2"}, {"card5", "6"}, {"Info", "6 4"}, {"Back", "enabled"},
          {"l_point", "Point:0"}}},
        {"stock to foundation",
         "n 13 / stock 4 6 2",
         {},
         {StockCode, f1},
         {{"card1", "2"}, {"tip1", "Next:3"}, {"l_point", "Point:1"}, {"l_rest", "Rest:2"}, {"card5", "6"},
          {"Info", "6 4"}, {"Back", "enabled"}, {"Hint1", "3 4 5 6 7 8 9 10 11 12 13 "}}},
        {"discard pile to foundation leaves the stock alone",
         "n 13 / stock 7 3 9 5 2",
         {{StockCode, f1}, {StockCode, 1}, {StockCode, 1}, {StockCode, 1}},
         {1, f1},
         {{"sute1", "9  5  "}, {"card1", "3"}, {"tip1", "Next:4"}, {"l_point", "Point:2"},
          {"l_rest", "Rest:1"}, {"card5", "7"}, {"Info", "7"}, {"Back", "enabled"}}},
        {"the move that completes a foundation",
         "n 5 / stock 1 5 4 3 2",
         {{StockCode, f1}, {StockCode, f1}, {StockCode, f1}},
         {StockCode, f1},
         {{"card1", "5"}, {"tip1", "finish"}, {"Hint1", ""}, {"l_point", "Point:4"}, {"l_rest", "Rest:1"},
          {"card5", "1"}, {"Info", "1"}}},
        {"a second foundation's completion from a discard pile",
         "n 5 / stock 2 5 3 1 4",
         {{StockCode, f2}, {StockCode, f2}, {StockCode, f2}, {StockCode, 3}},
         {3, f2},
         {{"card2", "5"}, {"tip2", "finish"}, {"Hint2", ""}, {"sute3", ""}, {"l_rest", "Rest:1"},
          {"card5", "2"}, {"l_point", "Point:4"}}},
        {"the stock's last card to a discard pile",
         "n 13 / stock 8",
         {},
         {StockCode, 1},
         {{"sute1", "8  "}, {"l_rest", "Rest:0"}, {"card5", "(hidden)"}, {"Info", "8"}}},
        {"the stock's last card to a foundation",
         "n 13 / stock 2",
         {},
         {StockCode, f1},
         {{"card1", "2"}, {"l_rest", "Rest:0"}, {"card5", "(hidden)"}, {"Info", "2"}, {"l_point", "Point:1"}}},
        {"a discard pile to a foundation while the stock is empty",
         "n 13 / stock 2",
         {{StockCode, 1}},
         {1, f1},
         {{"sute1", ""}, {"card1", "2"}, {"l_rest", "Rest:0"}, {"card5", "(hidden)"}, {"Info", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.position, true);
        for (const Step& step : c.before)
            Play(step.source, step.target);
        // Read after the preparing moves, since Back undoes only the move that follows.
        TShown before = Shown(Form);
        // The positions hold short stocks, while a start shows the full stock size.
        before["l_rest"] = "Rest:" + std::to_string(Game().Game.Stock.Count);
        Play(c.move.source, c.move.target);
        ExpectShows(Shown(Form), c.afterMove);
        EXPECT_TRUE(BackButton(Form)->isEnabled());

        BackButton(Form)->click();
        TShown afterUndo = Shown(Form);
        EXPECT_EQ(afterUndo.at("Back"), "disabled");
        EXPECT_FALSE(UndoAvailable(Game()));
        // The button is the one thing an undo need not restore: it may have been enabled by a
        // preparing move, yet is disabled afterwards. It is therefore left out of the comparison.
        before.erase("Back");
        afterUndo.erase("Back");
        EXPECT_EQ(afterUndo, before);

        // One level only: a second click on the disabled button changes nothing.
        BackButton(Form)->click();
        // A click on a disabled button never reaches the handler, so the handler is also called
        // directly; with nothing to take back it must leave the table as it is.
        TForm1TestAccess::BackbtnClick(Form);
        // The next reading includes the button again, so its entry must return before whole maps
        // are compared.
        afterUndo["Back"] = "disabled";
        before["Back"] = "disabled";
        EXPECT_EQ(Shown(Form), afterUndo);
    }
}

// Playing the only card hides the stock cell, so the undo has to unhide it as well as bring back
// its text.
TEST_F(TableTextsTest, TheStocksLastCardTakenBackIsShownAgain)
{
    Start("n 13 / stock 8");
    Play(StockCode, 3);
    BackButton(Form)->click();
    ExpectShows(Shown(Form), {{"card5", "8"}, {"l_rest", "Rest:1"}, {"Info", "8"}, {"sute3", ""}});
    EXPECT_FALSE(Cell(Form, "card5")->isHidden());
}

TEST_F(TableTextsTest, ADiscardRowListsTopCardFirst)
{
    Start("n 13 / stock 6 3 9 5");
    // The stock gives 5, 9 and then 3, keeping the 6, so the row reads backwards from the last
    // card played.
    for (int k = 0; k < 3; ++k)
        Play(StockCode, 4);
    // The text the form works out and the text the label holds are checked separately; a pile
    // without cards gives an empty one.
    EXPECT_EQ(TForm1TestAccess::DiscardText(Form, 4), "3  9  5  ");
    EXPECT_EQ(TForm1TestAccess::DiscardText(Form, 1), "");
    EXPECT_EQ(Text("sute4"), "3  9  5  ");
}

TEST_F(TableTextsTest, ALongDiscardRowIsCutAt255Characters)
{
    Form.DealWithMaxNumber(25);
    // Played one by one, the stock's bottom card ends on top of the pile.
    std::string full;
    // This refers to the form's own game, so Count falls as the loop below plays cards. The
    // expected text must be built before that, while the stock is whole.
    const TGame& game = Game().Game;
    for (int k = 1; k <= game.Stock.Count; ++k)
        full += CardText(game, game.Stock.Cards[k]) + "  ";
    // Makes sure that there is something to cut: 160 digits and two spaces after each of 96 cards
    // make 352 characters.
    ASSERT_GT(full.size(), 255u);
    while (game.Stock.Count > 0)
        Play(StockCode, 1);
    EXPECT_EQ(Text("sute1").toStdString(), full.substr(0, 255));
    EXPECT_EQ(Text("l_rest"), "Rest:0");
    EXPECT_TRUE(Cell(Form, "card5")->isHidden());
}

TEST_F(TableTextsTest, BackIsEnabledExactlyWhileAMoveCanBeTakenBack)
{
    Start("n 13 / stock 7 5 9 3 2");
    // These send 2 to foundation 1, then 3 and 9 to pile 2, so a single undo takes back the 9 and
    // leaves the 3.
    const Step steps[] = {{StockCode, FoundationCode(1)}, {StockCode, 2}, {StockCode, 2}};
    QPushButton* back = BackButton(Form);
    for (const Step& step : steps) {
        Play(step.source, step.target);
        // Equality alone would also hold with both values false, so the button is required to be
        // enabled as well.
        EXPECT_EQ(back->isEnabled(), UndoAvailable(Game()));
        EXPECT_TRUE(back->isEnabled());
    }
    back->click();
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(Text("sute2"), "3  ") << "only the last move is taken back";
    Form.RestartAndShow();
    EXPECT_FALSE(back->isEnabled());
}

}  // namespace
