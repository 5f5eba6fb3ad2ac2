// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard play on the real main window: where the cursor goes, what each key
// does to the game and the table, and that a window nobody types at looks and
// plays as before.
#include "about_box.h"
#include "cell_frame.h"
#include "drag_service.h"
#include "engine_fixture.h"
#include "keyboard_play.h"
#include "menu_commands.h"
#include "table_accessibility.h"
#include "table_check.h"
#include "version.h"
#include "widget_fixture.h"
#include "window_test_access.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <optional>
#include <string>
#include <vector>

namespace {

// Tests play by keyboard, from the two functions that move the cursor up to the real main window
// fed with key events. Places are plain numbers: discard piles by their own number, then the
// stock, then the foundations counted on from it. TKeyTable sets up a position, shows the window
// and sends keys to it; tests then compare the game with what the engine makes of the same move,
// and the title, the announcement and the picture with what a player should get. The last test
// types thousands of keys from a fixed seed and checks the table after each step.
constexpr int Stock = StockCode;

// The same numbering as FoundationCode, in short form for the tables below.
constexpr int F(int f) { return StockCode + f; }

// The places in play for a table: all nine, or without discard pile 4, or without the stock.
TPlaceInPlay Places(bool chojin, bool stockEmpty)
{
    // Captures by value, because the function returned outlives the two parameters. Under Chojin
    // it says no to place 4, and with an empty stock to the stock.
    return [=](int place) { return !(chojin && place == 4) && !(stockEmpty && place == Stock); };
}

// One key press from one place. An empty To means that the arrow leads nowhere and PlaceByArrow
// must say so, not return the place it started from.
struct TArrowCase {
    int From;
    int Key;
    std::optional<int> To;
    // The defaults describe the full table, so just the cases about missing places spell these
    // out.
    bool Chojin = false;
    bool StockEmpty = false;
};

TEST(KeyboardCursorTest, ArrowsFollowTheTablesLayout)
{
    // Foundations stand in the left column and discard piles in the right, with the stock below
    // the fourth row. Both columns lead down to the stock, but from there Up goes to pile 4 and
    // Left to foundation 4. Where pile 4 is out of play, Down from pile 3 passes over its row and
    // reaches the stock.
    const TArrowCase cases[] = {
        {F(1), Qt::Key_Down, F(2)},           {F(2), Qt::Key_Up, F(1)},
        {F(1), Qt::Key_Up, std::nullopt},     {F(4), Qt::Key_Down, Stock},
        {F(3), Qt::Key_Right, 3},             {3, Qt::Key_Left, F(3)},
        {F(2), Qt::Key_Left, std::nullopt},   {2, Qt::Key_Right, std::nullopt},
        {1, Qt::Key_Up, std::nullopt},        {1, Qt::Key_Down, 2},
        {4, Qt::Key_Down, Stock},             {Stock, Qt::Key_Up, 4},
        {Stock, Qt::Key_Left, F(4)},          {Stock, Qt::Key_Right, std::nullopt},
        {Stock, Qt::Key_Down, std::nullopt},
        // Under Chojin the fourth row has no discard pile.
        {3, Qt::Key_Down, Stock, true},       {Stock, Qt::Key_Up, 3, true},
        {F(4), Qt::Key_Right, std::nullopt, true},
        // An empty stock is no place to go.
        {F(4), Qt::Key_Down, std::nullopt, false, true},
        {4, Qt::Key_Down, std::nullopt, false, true},
    };
    for (const TArrowCase& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.From) + " key " + std::to_string(c.Key) +
                     (c.Chojin ? " Chojin" : "") + (c.StockEmpty ? " empty stock" : ""));
        EXPECT_EQ(PlaceByArrow(c.From, c.Key, Places(c.Chojin, c.StockEmpty)), c.To);
    }
}

TEST(KeyboardCursorTest, TabVisitsEveryPlaceInPlayOnceInReadingOrder)
{
    // Follows Tab from foundation 1 until it comes round again, noting each place on the way. The
    // bound of 20 ends the walk if the cycle never returns to its start, and the comparison then
    // fails instead of hanging.
    const auto cycle = [](const TPlaceInPlay& inPlay, bool backwards) {
        std::vector<int> seen;
        int place = F(1);
        do {
            seen.push_back(place);
            place = PlaceByTab(place, backwards, inPlay);
        } while (place != F(1) && seen.size() < 20);
        return seen;
    };
    EXPECT_EQ(cycle(Places(false, false), false), (std::vector<int>{F(1), 1, F(2), 2, F(3), 3, F(4), 4, Stock}));
    // Backwards starts at foundation 1 as well, so the list is the forward one with everything
    // after its first entry reversed.
    EXPECT_EQ(cycle(Places(false, false), true), (std::vector<int>{F(1), Stock, 4, F(4), 3, F(3), 2, F(2), 1}));
    // Without pile 4 and the stock seven places remain, and the step after foundation 4 wraps
    // round to foundation 1.
    EXPECT_EQ(cycle(Places(true, true), false), (std::vector<int>{F(1), 1, F(2), 2, F(3), 3, F(4)}));
}

// The main window with a position set up, shown, and typed at through its window.
class TKeyTable {
public:
    explicit TKeyTable(const std::string& position, bool chojin = false)
    {
        // The callback holds a pointer to this object, so a TKeyTable has to stay where it was
        // built.
        Form.ShowCongratulation = [this] { Box.ShowCongratulationUse(); };
        if (chojin)
            Form.SetRuleType(RuleType::Chojin);
        TForm1TestAccess::ShowPosition(Form, Position(position));
        Form.move(100, 100);
        Form.show();
        // Key and mouse events need a window that is really on the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
        // Read after show(), because the native window behind a widget does not exist before it is
        // needed.
        Window = Form.windowHandle();
    }

    // Sent to the window and not to a widget, so that Qt chooses the receiver and menus and
    // shortcuts get their turn, as with real typing.
    void Keys(std::initializer_list<Qt::Key> keys)
    {
        for (Qt::Key key : keys)
            QTest::keyClick(Window, key);
    }
    TKeyboardPlay& Play() const { return *Form.findChild<TKeyboardPlay*>(); }
    // A reference to the live state: tests that need the state before a key must copy it.
    const TGameState& Game() const { return TForm1TestAccess::State(Form); }
    QString Title() const { return Form.windowTitle(); }
    // The table's picture, as the screen shows it.
    QImage Picture() { return Form.centralWidget()->grab().toImage(); }
    // Maps the middle of a named control to the form's coordinates, which are also those of the
    // window the mouse events go to.
    QPoint Centre(const char* control) const
    {
        const QWidget* widget = Form.findChild<QWidget*>(control);
        return widget->mapTo(&Form, widget->rect().center());
    }

    // Declared before Box, which takes it as parent; members are destroyed in reverse, so Box goes
    // first and is not deleted a second time by the form.
    TForm1 Form;
    TAboutBox Box{&Form};
    QWindow* Window = nullptr;
};

// f1 complete; f2 needs 4, f3 needs 1, f4 needs 3. The stock's card is 4 and
// row 2's card is 1; row 1 is empty.
const char* const Table = "n 5 / stock 2 4 / d2 3 1 / f1 5";
// What the title must return to whenever no card is held; the 5 is the max number of the Table
// position.
const QString NormalTitle = QString::fromStdString(WindowTitle(5));

// One row of the key table: what is typed, the move it should amount to, and the title and
// announcement that should follow.
struct TKeyCase {
    const char* Name;
    // Typed after the Down that brings up the cursor, so play begins on the stock.
    std::vector<Qt::Key> Keys;
    // The move the keys make, as the engine plays it; none for no move.
    std::optional<TMove> Move;
    // A different title is given just where a card is still held at the end.
    QString Title = NormalTitle;
    QString Said;  // the last announcement begins so
};

TEST(KeyboardPlayTest, EachKeyMakesTheMoveTheSameDropWouldMakeOrNone)
{
    using K = Qt::Key;
    // Take the stock's 4 to foundation 2: Return picks it up, Left goes to foundation 4, Up twice
    // to foundation 2, and Return puts it down. Foundation 2 counts in twos modulo 5, so its
    // second card is 2 * 2 = 4 and the move is legal. For pile 2, three times Up from the stock
    // passes piles 4 and 3.
    const TKeyCase cases[] = {
        {"the first key only shows the cursor", {}, std::nullopt, NormalTitle, "4, Rest:2"},
        {"Space on the stock picks its card up", {K::Key_Space}, std::nullopt, "Now dragging 4",
         "Picked up 4 from Stock"},
        {"the stock's card onto a row", {K::Key_Space, K::Key_Up, K::Key_Up, K::Key_Space},
         TMove::StockToDiscard(3), NormalTitle, "4 onto Discard pile 3"},
        {"the stock's card onto the foundation that needs it",
         {K::Key_Return, K::Key_Left, K::Key_Up, K::Key_Up, K::Key_Return}, TMove::StockToFoundation(2),
         NormalTitle, "4 onto Foundation 2"},
        {"a row's card onto the foundation that needs it",
         {K::Key_Up, K::Key_Up, K::Key_Up, K::Key_Space, K::Key_Left, K::Key_Down, K::Key_Enter},
         TMove{2, FoundationCode(3)}, NormalTitle, "1 onto Foundation 3"},
        {"onto a foundation that does not take it", {K::Key_Space, K::Key_Left, K::Key_Space}, std::nullopt,
         NormalTitle, "4 cannot go onto Foundation 4"},
        {"onto a complete foundation",
         {K::Key_Up, K::Key_Up, K::Key_Up, K::Key_Space, K::Key_Left, K::Key_Up, K::Key_Space}, std::nullopt,
         NormalTitle, "1 cannot go onto Foundation 1"},
        {"a row's card onto another row", {K::Key_Up, K::Key_Up, K::Key_Up, K::Key_Space, K::Key_Up, K::Key_Space},
         std::nullopt, NormalTitle, "1 cannot go onto Discard pile 1"},
        {"the stock's card onto the stock", {K::Key_Space, K::Key_Tab, K::Key_Backtab, K::Key_Space}, std::nullopt,
         NormalTitle, "4 put back"},
        {"Escape puts the card back", {K::Key_Space, K::Key_Escape}, std::nullopt, NormalTitle, "4 put back"},
        {"nothing to pick up from an empty row", {K::Key_Up, K::Key_Space}, std::nullopt, NormalTitle,
         "Discard pile 4 is empty"},
        {"nothing to pick up from a foundation", {K::Key_Left, K::Key_Space}, std::nullopt, NormalTitle,
         "No card to pick up"},
        {"F sends the card under the cursor to its foundation", {K::Key_F}, TMove::StockToFoundation(2),
         NormalTitle, "4 onto Foundation 2"},
        {"F sends the held card", {K::Key_Up, K::Key_Up, K::Key_Up, K::Key_Space, K::Key_F},
         TMove{2, FoundationCode(3)}, NormalTitle, "1 onto Foundation 3"},
        {"F on an empty row", {K::Key_Up, K::Key_F}, std::nullopt, NormalTitle, "Discard pile 4 has no card"},
        {"Backspace with nothing to take back", {K::Key_Backspace}, std::nullopt, NormalTitle,
         "Nothing to take back"},
        {"Backspace while a card is held", {K::Key_Space, K::Key_Backspace}, std::nullopt, "Now dragging 4",
         "Put the held card down first"},
    };
    for (const TKeyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh window for each case, so cursor, held card and undo start from the same state.
        TKeyTable table(Table);
        TGameState expected = table.Game();
        if (c.Move) {
            // The engine plays the move on a copy, which becomes the expected game. The assertion
            // catches a case whose move would not be legal in the first place.
            ASSERT_NE(PlayMove(expected, RuleType::Standard, *c.Move), TMoveOutcome::Illegal);
        }
        // The first key brings up the cursor and does not move it, which is why a case without
        // further keys still finds it on the stock.
        table.Keys({K::Key_Down});  // shows the cursor on the stock
        for (Qt::Key key : c.Keys)
            QTest::keyClick(table.Window, key);
        // Describe also names the last move while it can be undone, so a card that reached the
        // right pile from the wrong place shows up here.
        EXPECT_EQ(Describe(table.Game()), Describe(expected));
        EXPECT_EQ(table.Title(), c.Title);
        EXPECT_TRUE(LastAnnouncement().startsWith(c.Said)) << LastAnnouncement().toStdString();
        // Drops the 13 characters of "Now dragging " and leaves the card's text. The check of the
        // table has to know which card is held; without one it gets nothing.
        const std::optional<std::string> held =
            table.Play().HeldPlace() ? std::optional(table.Title().mid(13).toStdString()) : std::nullopt;
        for (const std::string& line : TableMismatches(table.Form, held))
            ADD_FAILURE() << line;
    }
}

TEST(KeyboardPlayTest, BackspaceTakesBackTheLastMoveAsTheButtonDoes)
{
    TKeyTable table(Table);
    const TGameState before = table.Game();
    table.Keys({Qt::Key_Down, Qt::Key_F});
    // Makes sure there is a move to take back; otherwise the comparison below would hold without
    // Backspace having done anything.
    ASSERT_TRUE(table.Game().UndoAvailable);
    table.Keys({Qt::Key_Backspace});
    EXPECT_EQ(Describe(table.Game()), Describe(before));
    // One step is as far back as the game goes, so the button is off again afterwards.
    EXPECT_FALSE(BackButton(table.Form)->isEnabled());
    EXPECT_TRUE(LastAnnouncement().startsWith("Back: 4 returned from Foundation 2 to Stock"))
        << LastAnnouncement().toStdString();
    for (const std::string& line : TableMismatches(table.Form))
        ADD_FAILURE() << line;
}

TEST(KeyboardPlayTest, TheWinningPutDownIsCongratulatedUnderTheHeldTitleThenDealsAnew)
{
    // Foundation 1 needs the 5, which completes the game.
    TKeyTable table("n 5 / stock 5 / f1 4 / f2 5 / f3 5 / f4 5");
    QString titleDuringCongratulation;
    table.Form.ShowCongratulation = [&] {
        // Queued before the dialog opens and run by the dialog's own event loop. It notes the
        // title while the congratulation is up and clicks OK, without which the test would not get
        // past the dialog.
        QTimer::singleShot(0, &table.Box, [&] {
            titleDuringCongratulation = table.Title();
            table.Box.OKbutton->click();
        });
        table.Box.ShowCongratulationUse();
    };
    table.Keys({Qt::Key_Down, Qt::Key_F});
    // F alone made this move, with no separate pick up, yet the title is still the held one while
    // the win is announced.
    EXPECT_EQ(titleDuringCongratulation, "Now dragging 5");
    EXPECT_EQ(table.Title(), NormalTitle);
    // A game up to 5 has 4 * 5 = 20 cards, and 4 of them start on the foundations, so a new deal
    // leaves 16 in the stock.
    EXPECT_EQ(table.Game().Game.Stock.Count, 16) << "no new deal after the win";
    EXPECT_TRUE(LastAnnouncement().startsWith("New game")) << LastAnnouncement().toStdString();
    for (const std::string& line : TableMismatches(table.Form))
        ADD_FAILURE() << line;
}

TEST(KeyboardPlayTest, AMousePressHandsPlayBackToTheMouse)
{
    TKeyTable table(Table);
    // Taken before the first key, as the picture the table must return to once the mouse takes
    // over.
    const QImage untouched = table.Picture();
    table.Keys({Qt::Key_Down, Qt::Key_Space});
    ASSERT_EQ(table.Title(), "Now dragging 4");
    // Proves that the keys did change the picture, so the equality expected further down means
    // something.
    EXPECT_NE(table.Picture(), untouched) << "no cursor frame is drawn";
    // A press on the background: the card goes back and the cursor away.
    QTest::mousePress(table.Window, Qt::LeftButton, {}, table.Centre("Bevel1"));
    QTest::mouseRelease(table.Window, Qt::LeftButton, {}, table.Centre("Bevel1"));
    EXPECT_EQ(table.Title(), NormalTitle);
    EXPECT_FALSE(table.Play().CursorPlace());
    EXPECT_FALSE(table.Play().HeldPlace());
    // Compared pixel by pixel: every part of the frame must have been painted over.
    EXPECT_EQ(table.Picture(), untouched) << "the cursor left a trace on the table";
    // And a press on the stock starts a drag of the mouse as ever, which no key touches.
    QTest::mousePress(table.Window, Qt::LeftButton, {}, table.Centre("card5"));
    // The button stays down from here to the release below, so the mouse's drag is under way while
    // the keys are typed.
    ASSERT_EQ(table.Title(), "Now dragging 4");
    const TGameState before = table.Game();
    table.Keys({Qt::Key_Down, Qt::Key_Space, Qt::Key_Escape, Qt::Key_F});
    EXPECT_EQ(Describe(table.Game()), Describe(before));
    EXPECT_EQ(table.Title(), "Now dragging 4");
    // Not even the cursor may appear during the drag, though Down would normally bring it up.
    EXPECT_FALSE(table.Play().CursorPlace());
    QTest::mouseRelease(table.Window, Qt::LeftButton, {}, table.Centre("sute1"));
    // Pile 1 was empty in this position, so one card there is the stock's 4 dropped by the mouse.
    EXPECT_EQ(table.Game().Game.DiscardPiles[1].Count, 1) << "the mouse's drop did not land";
}

TEST(KeyboardPlayTest, ADealFromTheMenuIsToldToAKeyboardPlayer)
{
    TKeyTable table(Table);
    TMenuCommands commands(table.Form, table.Box);
    // Triggers a menu item by its name, lets queued events run so that a delayed announcement is
    // included, and returns the last one made.
    const auto command = [&](const char* item) {
        MenuItem(table.Form, item)->trigger();
        QCoreApplication::processEvents();
        return LastAnnouncement();
    };
    // A marker: if the command says nothing, the last announcement is still this word.
    AnnounceToAssistiveTechnology(table.Form, "before");
    EXPECT_EQ(command("New1"), "before") << "told to a player who has not pressed a key";
    // Down shows the cursor on the stock, Space picks up, and two Tabs pass foundation 1 to pile
    // 1. The move gives Restart something to undo, and from here on the player counts as using the
    // keyboard.
    table.Keys({Qt::Key_Down, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space});  // onto discard pile 1
    const QString told = command("Restart1");
    // Read after the restart, so it is the card that the announcement should name.
    const QString stock = QString::fromStdString(CardText(table.Game().Game, table.Game().Game.Stock.Top()));
    EXPECT_EQ(told, "The same deal again; the stock shows " + stock);
    EXPECT_TRUE(command("New1").startsWith("New game; the stock shows "));
    AnnounceToAssistiveTechnology(table.Form, "before");
    EXPECT_EQ(command("Sumaro1"), "before") << "a command that changed nothing was told";
    // A card held when the game is dealt anew goes with the old game.
    table.Keys({Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Space});  // the stock's card
    // Two steps back from pile 1 lead over foundation 1 to the stock. The cursor's place has
    // outlived the new deals, and this confirms that a card was really picked up.
    ASSERT_TRUE(table.Play().HeldPlace());
    command("New1");
    EXPECT_FALSE(table.Play().HeldPlace());
    EXPECT_EQ(table.Title(), NormalTitle);
    // So it does when the max number's dialog deals anew.
    table.Keys({Qt::Key_Space});
    ASSERT_TRUE(table.Play().HeldPlace());
    // Set before the command, since that returns only after the dialog is closed. OK with the
    // number unchanged still deals a new game.
    QTimer::singleShot(0, &table.Box, [&] { table.Box.OKbutton->click(); });
    EXPECT_TRUE(command("Max1").startsWith("New game; the stock shows "));
    EXPECT_FALSE(table.Play().HeldPlace());
    EXPECT_EQ(table.Title(), NormalTitle);
}

TEST(KeyboardPlayTest, KeysWithCtrlOrAltAreLeftToTheMenus)
{
    TKeyTable table(Table);
    // Twelve combinations in one window; Down by itself would bring up the cursor, so a single one
    // taken for play would show in the check below.
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_F, Qt::Key_Tab})
            QTest::keyClick(table.Window, key, modifier);
    EXPECT_FALSE(table.Play().CursorPlace());
}

// Qt's menu bar keeps the focus after a command chosen by its letters, and
// would read the next letter as a menu's: H opened the Help menu, not a hint.
TEST(KeyboardPlayTest, AfterACommandChosenByItsLettersTheKeysAreTheTablesAgain)
{
    TKeyTable table(Table);
    TMenuCommands commands(table.Form, table.Box);
    struct TCommand {
        const char* Name;
        // The letter that opens the menu together with Alt, then the letter that chooses in the
        // open menu.
        Qt::Key Menu, Item;
        bool Dialog;
    };
    for (const TCommand& command : {TCommand{"Game > New", Qt::Key_G, Qt::Key_N, false},
                                    TCommand{"Rule > Max, its dialog closed with OK", Qt::Key_R, Qt::Key_M, true},
                                    TCommand{"Rule > Line Hint", Qt::Key_R, Qt::Key_L, false}}) {
        SCOPED_TRACE(command.Name);
        // Goes through the window, so Qt's own handling of menu letters opens the menu and leaves
        // the menu bar in the state this test is about.
        QTest::keyClick(table.Window, command.Menu, Qt::AltModifier);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr) << "Alt and the menu's letter opened no menu";
        // Queued before the item's key is sent, because that key opens the dialog and does not
        // return until it is closed.
        if (command.Dialog)
            QTimer::singleShot(0, &table.Box, [&] { table.Box.OKbutton->click(); });
        QTest::keyClick(menu, command.Item);
        QCoreApplication::processEvents();
        // The menu must be gone first, or a popup found after the next letter could be the old
        // one.
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        // Letters that open menus when pressed with Alt. Typed alone after a command, they must
        // not reach the menu bar.
        for (const Qt::Key letter : {Qt::Key_H, Qt::Key_G, Qt::Key_R}) {
            QTest::keyClick(table.Window, letter);
            QWidget* opened = QApplication::activePopupWidget();
            // Qt's codes for the letter keys equal their ASCII capitals, so the cast prints the
            // letter.
            EXPECT_EQ(opened, nullptr) << "the letter " << char(letter) << " opened a menu";
            // Closes a menu opened by mistake, so that the next letter is judged for itself.
            if (opened)
                QTest::keyClick(opened, Qt::Key_Escape);
        }
    }
}

TEST(KeyboardPlayTest, TheFrameLiesOutsideEveryCellAndTellsTheHeldCardsPlace)
{
    TKeyTable table(Table);
    const QImage untouched = table.Picture();
    table.Keys({Qt::Key_Down});
    // The widgets in Tab order: card1 to card4 are the foundations, sute1 to sute4 the discard
    // piles and card5 the stock.
    const char* const cells[] = {"card1", "sute1", "card2", "sute2", "card3", "sute3", "card4", "sute4", "card5"};
    // From the stock, Tab goes round to foundation 1 first.
    for (const char* name : cells) {
        table.Keys({Qt::Key_Tab});
        SCOPED_TRACE(name);
        const QRect cell = table.Form.findChild<QWidget*>(name)->geometry();
        const QImage now = table.Picture();
        // Inside the cell no pixel may differ from the table without a cursor.
        EXPECT_EQ(now.copy(cell), untouched.copy(cell)) << "the frame covers the cell";
        // The cell grown by the frame's width on all sides. Its outermost pixels are sampled at
        // two corners and at the middle of the left edge, where the ring must be black.
        const QRect ring = cell.adjusted(-CellFrameWidth, -CellFrameWidth, CellFrameWidth, CellFrameWidth);
        for (const QPoint corner : {ring.topLeft(), ring.bottomRight(), QPoint(ring.left(), cell.center().y())})
            EXPECT_EQ(now.pixel(corner), qRgb(0, 0, 0)) << "no black ring at " << corner.x() << "," << corner.y();
    }
    // Held from the stock, with the cursor elsewhere: a red ring stays on the stock.
    table.Keys({Qt::Key_Space, Qt::Key_Up});
    // The ninth Tab left the cursor on the stock, so Space picked up its card and Up moved the
    // cursor to pile 4.
    const QRect stock = table.Form.findChild<QWidget*>("card5")->geometry();
    // One pixel out from the stock's corner, so within its frame; the red shows where the held
    // card came from although the cursor has gone on.
    EXPECT_EQ(table.Picture().pixel(stock.topLeft() - QPoint(1, 1)), qRgb(192, 0, 0));
}

// Random keys, many games: after every key the table agrees with the game.
TEST(KeyboardMonkeyTest, RandomKeysKeepTheTableAndTheGameInAgreement)
{
    // As many steps under the sanitizers: fewer win too few games to reach the win.
    constexpr int Steps = 20000;
    // The position serves to set the max number to 5, which keeps games short; the deal below
    // replaces its cards.
    TKeyTable table("n 5 / stock 1");
    TMenuCommands commands(table.Form, table.Box);
    // Fixes the deals, as the generator below fixes the keys, so that a failure comes back at the
    // same step.
    TForm1TestAccess::Seed(table.Form, 24);
    table.Form.SetRegularSort(RegularSort::On);
    table.Form.DealAndShow();
    int wins = 0, deals = 0;
    // Counts the win and clicks OK from inside the dialog, so that play goes on with the next deal
    // unattended.
    table.Form.ShowCongratulation = [&] {
        ++wins;
        QTimer::singleShot(0, &table.Box, [&] { table.Box.OKbutton->click(); });
        table.Box.ShowCongratulationUse();
    };
    // Every key of play, the quick key and Tab more often than the others so
    // that games are won now and then; and a key that means nothing here.
    const Qt::Key keys[] = {Qt::Key_Up,    Qt::Key_Down,  Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Tab,
                            Qt::Key_Tab,   Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return,
                            Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F,     Qt::Key_F,      Qt::Key_F,
                            Qt::Key_F,     Qt::Key_F,     Qt::Key_F,      Qt::Key_Backspace, Qt::Key_A};
    // This generator's sequence is laid down by the C++ standard. The numbers are cut down with %
    // and not by a distribution, whose results may differ between libraries.
    std::mt19937 random(20270103);
    // Half the time the keys of a whole move that a greedy player would make
    // next, typed one after another: random keys alone seldom finish a game.
    std::deque<Qt::Key> planned;
    const auto plan = [&] {
        const TGame& game = table.Game().Game;
        const TMoveList moves = LegalMoves(game, table.Form.CurrentRuleType());
        const std::optional<int> cursor = table.Play().CursorPlace();
        // A plan needs a known starting place and an empty hand: with a card held, its first Space
        // would put that card down instead of picking one up.
        if (moves.empty() || !cursor || table.Play().HeldPlace())
            return;
        // Two times in three the first legal move, otherwise any of them, so that games differ but
        // still get finished.
        const TMove move = moves[random() % 3 == 0 ? random() % moves.size() : 0];
        const TPlaceInPlay inPlay = [&](int place) {
            return !(place == 4 && table.Form.CurrentRuleType() == RuleType::Chojin) &&
                   !(place == StockCode && game.Stock.Count == 0);
        };
        // Where the cursor will be once the keys planned so far are typed; the real one does not
        // move during planning.
        int at = *cursor;
        // First to the source, where Space picks up, then on to the target, where it puts down.
        // From the stock to foundation 1 this gives Space, Tab, Space.
        for (const int to : {int(move.Source), int(move.Target)}) {
            while (at != to) {
                at = PlaceByTab(at, false, inPlay);
                planned.push_back(Qt::Key_Tab);
            }
            planned.push_back(Qt::Key_Space);
        }
    };
    for (int step = 0; step < Steps; ++step) {
        // A new plan is made only when the last one is used up, and then half the time, so random
        // keys come in between whole moves.
        if (planned.empty() && random() % 2 == 0)
            plan();
        Qt::Key key = keys[random() % std::size(keys)];
        if (!planned.empty()) {
            key = planned.front();
            planned.pop_front();
        }
        // No legal move means that no key of play can bring the game on, so a new deal is asked
        // for; otherwise the remaining steps would be spent on a dead table.
        const bool lost = LegalMoves(table.Game().Game, table.Form.CurrentRuleType()).empty();
        if (planned.empty() && (lost || random() % 2000 == 0)) {
            // Game > New by its accelerators once the game is lost, and now and then.
            QTest::keyClick(table.Window, Qt::Key_G, Qt::AltModifier);
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr) << "Alt+G opened no menu";
            // Copied before the key, since the state is live. SavedStock holds the stock as dealt,
            // so comparing its bytes afterwards tells a new deal from none.
            const TCardPile dealt = table.Game().Game.SavedStock;
            QTest::keyClick(menu, Qt::Key_N);
            ASSERT_NE(std::memcmp(&dealt, &table.Game().Game.SavedStock, sizeof dealt), 0) << "Game > New dealt nothing";
            QCoreApplication::processEvents();
            ++deals;
        } else {
            QTest::keyClick(table.Window, key);
        }
        const std::optional<int> held = table.Play().HeldPlace();
        const std::optional<std::string> card =
            held ? std::optional(table.Title().mid(13).toStdString()) : std::nullopt;
        const std::vector<std::string> lines = TableMismatches(table.Form, card);
        // Stops at the first disagreement, with the step and the key that caused it. The first
        // line is read only on failure, when there is one.
        ASSERT_TRUE(lines.empty()) << "after key " << step << " (" << key << "): " << lines.front();
        if (held) {
            const TGame& game = table.Game().Game;
            // A held card comes from the stock or a discard pile, so any place other than the
            // stock serves as the pile's index.
            const TCardPile& pile = *held == StockCode ? game.Stock : game.DiscardPiles[*held];
            ASSERT_GT(pile.Count, 0);
            // The title is compared with the game itself, as the table check was merely told which
            // card is held.
            ASSERT_EQ(*card, CardText(game, pile.Top())) << "the title names another card than the held one";
        }
    }
    // Written to the test's report, to show how much play the steps amounted to.
    RecordProperty("games_won", wins);
    RecordProperty("games_dealt_from_the_menu", deals);
    // More than one win, so that play is also known to go on properly after the first.
    EXPECT_GT(wins, 1) << "random keys won too few games to have tried the win";
}

}  // namespace
