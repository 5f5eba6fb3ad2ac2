// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard play on the built game in a real X session: whole games of both
// rule types won with real key events alone, from the menus to the
// congratulation, every pile's top card checked against the engine after each
// move; and the keyboard back on the table after the help.
#include "engine.h"
#include "game_x11_fixture.h"
#include "solver.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Place;

constexpr int Timeout = PatienceMs;
const std::string& Dragging = DraggingTitle;
const QRgb Silver = qRgb(192, 192, 192);

void Save(const QImage& image, const std::string& name) { SaveCapture(image, name, 3); }

// The places of play by move code, in the Tab order a player learns from the
// help: each row's foundation then its discard pile, and the stock last.
const int TabOrder[] = {6, 1, 7, 2, 8, 3, 9, 4, 5};

class KeyboardX11Session : public GameX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartGame());
        ASSERT_TRUE(WaitForTable());
        // What a window manager does for a new window: the keyboard goes to it.
        X.Focus(Main);
        ASSERT_TRUE(WaitUntil([&] { return X.FocusedWindow() == Main; }, Timeout));
    }

    bool TitleIs(const std::string& title) { return WaitUntil([&] { return Title() == title; }, Timeout); }
    unsigned long Dialog() { return WindowTitled(DialogTitle); }
    bool PopupsGone()
    {
        return WaitUntil([&] { return X.WindowsOf(Game->Pid(), true, true).size() == 1; }, Timeout);
    }
    // A menu command by its accelerators: Alt and the menu's letter, then the item's letters.
    void Menu(const char* menu, std::initializer_list<const char*> items)
    {
        X.KeyDown("Alt_L");
        X.Tap(menu);
        X.KeyUp("Alt_L");
        ASSERT_TRUE(WaitUntil([&] { return X.WindowsOf(Game->Pid(), true, true).size() > 1; }, Timeout))
            << "the menu did not open";
        for (const char* item : items)
            X.Tap(item);
    }
    // Waits until the window that must take the next keys has them.
    bool Keyboard(unsigned long window)
    {
        return WaitUntil([&] { return X.FocusedWindow() == window; }, Timeout);
    }

    bool InPlay(int place) const
    {
        if (place == 4 && Rule == RuleType::Chojin)
            return false;
        return place != StockCode || Model.Game.Stock.Count > 0;
    }
    // Tabs the cursor to place the shorter way round, as the table orders them.
    void CursorTo(int place)
    {
        std::vector<int> cycle;
        for (int p : TabOrder)
            if (InPlay(p) || p == Cursor)
                cycle.push_back(p);
        const auto index = [&](int p) { return static_cast<int>(std::find(cycle.begin(), cycle.end(), p) - cycle.begin()); };
        const int size = static_cast<int>(cycle.size());
        int forward = (index(place) - index(Cursor) + size) % size;
        if (forward <= size / 2) {
            for (; forward > 0; --forward)
                X.Tap("Tab");
        } else {
            X.KeyDown("Shift_L");
            for (int back = size - forward; back > 0; --back)
                X.Tap("Tab");
            X.KeyUp("Shift_L");
        }
        Cursor = place;
    }

    TGameState Model{};
    int Cursor = StockCode;
    RuleType Rule = RuleType::Standard;
};

class KeyboardX11Test : public KeyboardX11Session, public ::testing::WithParamInterface<RuleType> {
protected:
    void SetUp() override
    {
        Rule = GetParam();
        KeyboardX11Session::SetUp();
    }
};

TEST_P(KeyboardX11Test, AWholeGameWonWithKeysAlone)
{
    const RuleType rule = GetParam();
    const bool chojin = rule == RuleType::Chojin;
    Save(X.SettledGrab(Table.translated(Client)), chojin ? "keys-none-yet-chojin" : "keys-none-yet");

    if (chojin) {
        Menu("r", {"t", "c"});
        ASSERT_TRUE(PopupsGone());
        ASSERT_TRUE(WaitUntil([&] { return Pixel(Row(4).center()) == Silver; }, Timeout)) << "row 4 still shows";
    }
    Menu("r", {"s"});
    ASSERT_TRUE(PopupsGone());
    // Rule > Max: the bar to its left end, 5, then Enter for OK.
    Menu("r", {"m"});
    ASSERT_TRUE(WaitUntil([&] { return Dialog() != 0; }, Timeout)) << "no max-number dialog";
    ASSERT_TRUE(Keyboard(Dialog())) << "the dialog did not take the keyboard";
    X.Tap("Tab");
    for (int k = 0; k < 6; ++k)
        X.Tap("Left");
    X.Tap("Return");
    const int n = 5;
    ASSERT_TRUE(WaitUntil([&] { return Title() == NormalTitle(n) && Dialog() == 0; }, Timeout)) << Title();
    ASSERT_TRUE(Keyboard(Main)) << "the keyboard did not come back to the table";

    // The deal, card by card from the title, each card put on discard pile 1.
    X.Tap("Down");  // the cursor shows, on the stock
    std::vector<int> stock;
    for (int k = 0; k < 4 * n - 4; ++k) {
        X.Tap("space");
        std::string title;
        ASSERT_TRUE(WaitUntil([&] { return (title = Title()).rfind(Dragging, 0) == 0; }, Timeout))
            << "card " << k + 1 << ": no card picked up from the stock";
        stock.push_back(std::stoi(title.substr(Dragging.size())));
        X.Tap("Tab");
        X.Tap("Tab");
        X.Tap("space");
        ASSERT_TRUE(TitleIs(NormalTitle(n))) << "card " << k + 1 << " was not put down: " << Title();
        if (k + 1 < 4 * n - 4) {
            X.KeyDown("Shift_L");
            X.Tap("Tab");
            X.Tap("Tab");
            X.KeyUp("Shift_L");
        }
    }
    Cursor = 1;
    ASSERT_TRUE(WaitUntil([&] { return Pixel(Stock.center()) == Silver; }, Timeout)) << "the stock did not empty";

    // Game > Restart: the same deal from its start.
    Menu("g", {"r"});
    ASSERT_TRUE(PopupsGone());
    ASSERT_TRUE(WaitUntil([&] { return Pixel(Stock.center()) != Silver; }, Timeout)) << "no restart";
    const QImage restAtStart = X.SettledGrab(Rest.translated(Client));

    std::string bottomFirst;
    for (auto face = stock.rbegin(); face != stock.rend(); ++face)
        bottomFirst += std::to_string(*face) + " ";
    ASSERT_EQ(DealFromText(Model, n, bottomFirst), std::nullopt) << "the table showed no deal's cards";
    const TSolution solution = Solve(Model.Game, rule);
    ASSERT_EQ(solution.Result, TSolveResult::Won) << "no win found for a Regular Sort deal";

    for (std::size_t k = 0; k < solution.Moves.size(); ++k) {
        const TMove move = solution.Moves[k];
        SCOPED_TRACE("move " + std::to_string(k + 1) + ": " + MoveText(Model.Game, move));
        const TCardPile& source = move.FromStock() ? Model.Game.Stock : Model.Game.DiscardPiles[move.Source];
        const std::string face = std::to_string(FaceNumber(Model.Game, source.Top()));
        CursorTo(move.Source);
        X.Tap("space");
        // The window holds the card the engine has on top of that pile.
        ASSERT_TRUE(TitleIs(Dragging + face)) << "picked up: " << Title();
        CursorTo(move.Target);
        ASSERT_NE(PlayMove(Model, rule, move), TMoveOutcome::Illegal);
        X.Tap(k % 2 == 0 ? "space" : "Return");
        if (k + 1 < solution.Moves.size()) {
            ASSERT_TRUE(TitleIs(NormalTitle(n))) << "not put down: " << Title();
            ASSERT_EQ(Dialog(), 0u) << "congratulated before the game was won";
            if (move.FromStock() && Model.Game.Stock.Count == 0) {
                EXPECT_TRUE(WaitUntil([&] { return Pixel(Stock.center()) == Silver; }, Timeout))
                    << "the stock cell shows with the stock empty";
            }
            // Every pile a card can be taken from holds on top what the engine
            // says: each picked up, named by the title, and put back with Escape.
            for (const int place : {int(StockCode), 1, 2, 3, 4}) {
                const TCardPile& pile = place == StockCode ? Model.Game.Stock : Model.Game.DiscardPiles[place];
                if (!InPlay(place) || pile.Count == 0)
                    continue;
                CursorTo(place);
                X.Tap("space");
                EXPECT_TRUE(TitleIs(Dragging + std::to_string(FaceNumber(Model.Game, pile.Top()))))
                    << "place " << place << " shows " << Title();
                X.Tap("Escape");
                ASSERT_TRUE(TitleIs(NormalTitle(n))) << "Escape did not put the card back";
            }
            continue;
        }
        ASSERT_TRUE(WaitUntil([&] { return Dialog() != 0; }, Timeout)) << "no congratulation after the last move";
        EXPECT_EQ(Title(), Dragging + std::to_string(n));
        Save(X.Grab(X.Geometry(Dialog()).united(X.Geometry(Main))), chojin ? "keys-win-chojin" : "keys-win");
    }
    ASSERT_TRUE(Keyboard(Dialog()));
    X.Tap("Return");
    ASSERT_TRUE(WaitUntil([&] { return Dialog() == 0; }, Timeout)) << "Enter did not close the congratulation";
    EXPECT_TRUE(TitleIs(NormalTitle(n)));
    EXPECT_TRUE(WaitUntil([&] { return Shot(Rest) == restAtStart; }, Timeout)) << "no fresh deal after the win";
    for (int d = 1; d <= (chojin ? 3 : 4); ++d)
        EXPECT_TRUE(WaitUntil([&] { return Pixel(Row(d).center()) == qRgb(255, 255, 0); }, Timeout));
    // The keyboard is the table's again, and play goes on there.
    ASSERT_TRUE(Keyboard(Main));
    Model.Game.Stock.Count = static_cast<TByte>(4 * n - 4);  // the new deal's
    CursorTo(StockCode);
    X.Tap("space");
    EXPECT_TRUE(WaitUntil([&] { return Title().rfind(Dragging, 0) == 0; }, Timeout)) << "no pick-up after the win";
    Save(X.Grab(Table.translated(Client)), chojin ? "keys-holding-chojin" : "keys-holding");
}

// Without a window manager nobody else hands the keyboard back when the help
// window closes; without it the menus' Alt keys would be dead until a click.
TEST_F(KeyboardX11Session, TheKeyboardComesBackToTheTableWhenTheHelpCloses)
{
    Menu("h", {"i"});
    unsigned long help = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (unsigned long w : X.WindowsOf(Game->Pid()))
                if (w != Main && X.TextProperty(w, "WM_NAME").find("Help") != std::string::npos)
                    help = w;
            return help != 0;
        },
        Timeout))
        << "no help window";
    ASSERT_TRUE(Keyboard(help)) << "the help window did not take the keyboard";
    X.Tap("Escape");
    ASSERT_TRUE(WaitUntil([&] { return !X.Viewable(help); }, Timeout)) << "Escape did not close the help";
    EXPECT_TRUE(Keyboard(Main)) << "the keyboard did not come back to the table";
    // The menu answers its Alt key; Escape closes it, a second leaves the menu
    // bar, which shows no highlighted title once it has let the keyboard go.
    const QRect bar(Outer.left(), Outer.top(), Outer.width(), Client.y() - Outer.top());
    const QImage barBefore = X.SettledGrab(bar);
    Menu("g", {"Escape"});
    EXPECT_TRUE(PopupsGone());
    X.Tap("Escape");
    EXPECT_TRUE(WaitUntil([&] { return X.Grab(bar) == barBefore; }, Timeout)) << "the menu bar kept the keyboard";
    X.Tap("Down");
    X.Tap("space");
    EXPECT_TRUE(WaitUntil([&] { return Title().rfind(Dragging, 0) == 0; }, Timeout)) << "the table takes no keys";
    // Escape too, which the menu bar would keep for itself after its Alt keys.
    X.Tap("Escape");
    EXPECT_TRUE(TitleIs(NormalTitle(13))) << "Escape did not put the card back";
}

// Qt's menu bar keeps the keyboard after a command chosen by its letters; the
// next letter was a menu's, so H opened the Help menu instead of asking for a hint.
TEST_F(KeyboardX11Session, AfterACommandChosenByItsLettersHAsksForAHint)
{
    Menu("g", {"n"});
    ASSERT_TRUE(PopupsGone()) << "Game > New left a menu open";
    X.Tap("h");
    EXPECT_TRUE(WaitUntil([&] { return Title().rfind("Hint: ", 0) == 0; }, Timeout))
        << "H asked for no hint; the title is \"" << Title() << "\"";
    EXPECT_EQ(X.WindowsOf(Game->Pid(), true, true).size(), 1u) << "H opened a menu";
}

INSTANTIATE_TEST_SUITE_P(BothRuleTypes, KeyboardX11Test, ::testing::Values(RuleType::Standard, RuleType::Chojin),
                         [](const auto& test) { return test.param == RuleType::Chojin ? "Chojin" : "Sumaro"; });

}  // namespace
