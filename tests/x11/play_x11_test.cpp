// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse play on the built game in a real X session: real pointer input, the
// cursor the X server shows, and one whole game won with the mouse.
#include "engine.h"
#include "game_x11_fixture.h"
#include "solver.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Place;

constexpr int Left = 1;
constexpr int Right = 3;
constexpr int Timeout = PatienceMs;
const std::string& Dragging = DraggingTitle;

// A cursor image as the program hands it to the server: the resource's pixels
// with the hot spot at x 15, y 8.
TCursorImage FromResource(const char* file)
{
    const QImage image = QImage(QStringLiteral(SUMWIN_RESOURCE_DIR "/") + file)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    TCursorImage cursor;
    cursor.Width = image.width();
    cursor.Height = image.height();
    cursor.XHot = 15;
    cursor.YHot = 8;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            cursor.Pixels.push_back(static_cast<std::uint32_t>(image.pixel(x, y)));
    return cursor;
}

// The red channel alone: the same on the yellow stock cell and a white
// foundation cell, so a card's digits compare across the two.
std::vector<int> Ink(const QImage& cell)
{
    std::vector<int> red;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            red.push_back(qRed(cell.pixel(x, y)));
    return red;
}

class PlayX11Test : public GameX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartGame());
        ASSERT_TRUE(WaitForTable());
    }

    int Press(QPoint at, int button = Left) { return PressCard(at, button); }
    // Drops where the OK cursor shows, and waits for the end of the drag.
    void DropOnTaker(QPoint at, int n)
    {
        X.MoveTo(at.x(), at.y());
        EXPECT_TRUE(WaitCursor(OK, "not-ok-over-taker")) << "no OK cursor over a place that takes the card";
        X.Release(Left);
        EXPECT_TRUE(WaitUntil([&] { return Title() == NormalTitle(n); }, Timeout)) << Title();
    }
    // Opens a menu of the menu bar by its place among the bar's items and
    // waits for its popup.
    unsigned long OpenMenu(int item)
    {
        const QRect bar(Outer.left(), Outer.top(), Outer.width(), Client.y() - Outer.top());
        const QImage image = X.Grab(bar);
        // The captions are runs of dark columns, a word's letters close together.
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            for (int y = 0; y < image.height(); ++y)
                ink = ink || qGray(image.pixel(x, y)) < 96;
            if (!ink)
                continue;
            if (!runs.empty() && x - runs.back().second <= 5)
                runs.back().second = x;
            else
                runs.push_back({x, x});
        }
        if (static_cast<int>(runs.size()) < item)
            return 0;
        const auto [from, to] = runs[static_cast<std::size_t>(item - 1)];
        X.Click(bar.left() + (from + to) / 2, bar.top() + bar.height() / 2);
        unsigned long popup = 0;
        WaitUntil(
            [&] {
                for (unsigned long w : X.WindowsOf(Game->Pid(), true, true))
                    if (w != Main && X.TextProperty(w, "WM_NAME") != DialogTitle)
                        popup = w;
                return popup != 0;
            },
            Timeout);
        return popup;
    }
    unsigned long Dialog() { return WindowTitled(DialogTitle); }
    bool PopupsGone()
    {
        return WaitUntil([&] { return X.WindowsOf(Game->Pid(), true, true).size() == 1; }, Timeout);
    }
    const TCursorImage NG = FromResource("dropng.xpm");
    const TCursorImage OK = FromResource("dropok.xpm");
};

TEST_F(PlayX11Test, TheStocksCardGoesOntoARowAndOntoAFoundationThatTakesIt)
{
    const int n = 13;
    ASSERT_EQ(Title(), NormalTitle(n));
    const QImage emptyRow = SettledShot(Row(1));
    ASSERT_TRUE(AllOneColour(emptyRow));
    const QImage restBefore = SettledShot(Rest);

    // Onto a row: the row shows ink, and its top card is the one dropped.
    const int first = Press(At(Stock));
    ASSERT_GT(first, 0) << "no card named in the title at the press";
    DropOnTaker(At(Row(1)), n);
    EXPECT_TRUE(WaitUntil([&] { return !AllOneColour(Shot(Row(1))); }, Timeout)) << "row 1 stayed empty";
    EXPECT_TRUE(WaitUntil([&] { return Shot(Rest) != restBefore; }, Timeout)) << "the stock count stayed";
    EXPECT_EQ(Press(At(Row(1))), first) << "row 1's top card is not the card dropped";
    X.Release(Left);
    ASSERT_TRUE(WaitUntil([&] { return Title() == NormalTitle(n); }, Timeout));

    // Onto a foundation: more cards go to row 2 until one that a foundation takes.
    bool played = false;
    for (int k = 0; k < 47 && !played; ++k) {
        const int face = Press(At(Stock));
        ASSERT_GT(face, 0);
        // Once the title names the card, the stock cell shows it: the repaint after
        // the last drop reached the server before the press was handled. A picture
        // taken before the press could still be the card just dropped.
        const QImage stockCell = SettledShot(Stock);
        for (int f = 1; f <= 4 && !played; ++f) {
            if (face % n != (2 * f) % n)
                continue;
            const QImage pointsBefore = SettledShot(Points);
            DropOnTaker(At(Foundation(f)), n);
            EXPECT_TRUE(WaitUntil([&] { return Ink(Shot(Foundation(f))) == Ink(stockCell); }, Timeout))
                << "foundation " << f << " does not show the " << face << " the stock showed";
            EXPECT_TRUE(WaitUntil([&] { return Shot(Points) != pointsBefore; }, Timeout)) << "the points stayed";
            played = true;
        }
        if (!played)
            DropOnTaker(At(Row(2)), n);
    }
    EXPECT_TRUE(played) << "no stock card fitted a foundation";
}

TEST_F(PlayX11Test, TheServerShowsNGAtThePressOKOverATakerAndNoDropOutside)
{
    const int n = 13;
    ASSERT_FALSE(NG.SameImage(OK));
    // The arrow over the idle window, and a move to enable Back.
    X.MoveTo(600, 500);
    const TCursorImage root = X.Cursor();
    X.MoveTo(At(Background).x(), At(Background).y());
    const TCursorImage arrow = CursorChangedFrom(root);
    ASSERT_GT(Press(At(Stock)), 0);
    DropOnTaker(At(Row(1)), n);

    ASSERT_GT(Press(At(Stock)), 0);
    EXPECT_TRUE(WaitCursor(NG, "not-ng-at-press")) << "no NG cursor at the press";
    SaveCapture(X.Cursor().ToImage(), "cursor-ng", 12);
    X.MoveTo(At(Row(1)).x(), At(Row(1)).y());
    EXPECT_TRUE(WaitCursor(OK, "not-ok-over-row")) << "no OK cursor over a row";
    SaveCapture(X.Cursor().ToImage(), "cursor-ok", 12);
    SaveCapture(WithCursor(Table.translated(Client)), "table-during-drag", 3);

    // Qt's no-drop cursor as the enabled Back button shows it, then outside.
    X.MoveTo(At(Back).x(), At(Back).y());
    const TCursorImage noDrop = CursorChangedFrom(OK);
    SaveCapture(noDrop.ToImage(), "cursor-nodrop", 12);
    EXPECT_FALSE(noDrop.SameImage(NG));
    EXPECT_FALSE(noDrop.SameImage(OK));
    EXPECT_FALSE(noDrop.SameImage(arrow)) << "the arrow, not a no-drop cursor, over Back";
    X.MoveTo(At(Background).x(), At(Background).y());
    EXPECT_TRUE(WaitCursor(NG, "not-ng-over-background")) << "no NG cursor over the background";
    X.MoveTo(At(Bevel).x(), At(Bevel).y());
    EXPECT_TRUE(WaitCursor(noDrop, "not-nodrop-over-bevel")) << "no no-drop cursor over the bevel";
    X.MoveTo(At(Row(2)).x(), At(Row(2)).y());
    EXPECT_TRUE(WaitCursor(OK, "not-ok-over-row2"));
    X.MoveTo(600, 500);
    EXPECT_TRUE(WaitCursor(noDrop, "not-nodrop-outside")) << "no no-drop cursor outside the window";
    SaveCapture(X.Cursor().ToImage(), "cursor-outside", 12);

    const QImage before = SettledShot(Table);
    X.Release(Left);
    ASSERT_TRUE(WaitUntil([&] { return Title() == NormalTitle(n); }, Timeout));
    EXPECT_TRUE(WaitCursor(root, "after-drop")) << "the drag's cursor stayed after the drop";
    EXPECT_EQ(Shot(Table), before) << "a drop outside the window changed the table";
}

TEST_F(PlayX11Test, ARightButtonDragEndsOnlyAtTheLeftRelease)
{
    const int n = 13;
    ASSERT_GT(Press(At(Stock), Right), 0);
    X.Release(Right);
    X.MoveTo(At(Row(3)).x(), At(Row(3)).y());
    EXPECT_TRUE(WaitCursor(OK, "right-not-ok"));
    EXPECT_EQ(Title().rfind(Dragging, 0), 0u) << "releasing the right button ended the drag";
    X.Press(Left);
    X.Release(Left);
    ASSERT_TRUE(WaitUntil([&] { return Title() == NormalTitle(n); }, Timeout));
    EXPECT_TRUE(WaitUntil([&] { return !AllOneColour(Shot(Row(3))); }, Timeout)) << "the card did not reach row 3";
}

TEST_F(PlayX11Test, AWholeGameWonWithTheMouse)
{
    // Rule > Regular Sort, by its accelerator in the open menu; the check mark shows.
    const unsigned long rule = OpenMenu(2);
    ASSERT_NE(rule, 0u) << "the Rule menu did not open";
    // A menu mapped under load may not be painted yet: wait for its picture.
    QImage unticked;
    ASSERT_TRUE(WaitUntil([&] { return !AllOneColour(unticked = X.GrabWindow(rule)); }, Timeout))
        << "the Rule menu is not drawn";
    X.Tap("s");
    ASSERT_TRUE(PopupsGone());
    const unsigned long ruleAgain = OpenMenu(2);
    ASSERT_NE(ruleAgain, 0u);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const QImage again = X.GrabWindow(ruleAgain);
            return !AllOneColour(again) && again != unticked;
        },
        Timeout))
        << "Regular Sort is not ticked";
    X.Tap("Escape");
    ASSERT_TRUE(PopupsGone());

    // Rule > Max: the bar's left arrow clicked down to its end, 5, then OK.
    ASSERT_NE(OpenMenu(2), 0u);
    X.Tap("m");
    ASSERT_TRUE(WaitUntil([&] { return Dialog() != 0; }, Timeout)) << "the dialog did not open";
    const QRect dialog = X.Geometry(Dialog());
    const QPoint leftArrow = dialog.topLeft() + QPoint(8 + 6, 92 + 8);
    ASSERT_TRUE(WaitUntil([&] { return !AllOneColour(X.Grab(dialog)); }, Timeout)) << "the dialog is not drawn";
    for (int k = 0; k < 6; ++k) {
        const QImage bar = X.Grab(QRect(dialog.topLeft() + QPoint(8, 92), QSize(81, 17)));
        X.Click(leftArrow.x(), leftArrow.y());
        // Each step moves the thumb, until it stands at the left end.
        WaitUntil([&] { return X.Grab(QRect(dialog.topLeft() + QPoint(8, 92), QSize(81, 17))) != bar; }, 500);
    }
    X.Click(dialog.left() + 98 + 37, dialog.top() + 88 + 12);
    const int n = 5;
    ASSERT_TRUE(WaitUntil([&] { return Title() == NormalTitle(n) && Dialog() == 0; }, Timeout)) << Title();

    // The whole stock, learnt card by card from the title on the way to row 1.
    std::vector<int> stock;
    for (int k = 0; k < 4 * n - 4; ++k) {
        const int face = Press(At(Stock));
        ASSERT_GT(face, 0) << "card " << k + 1 << " of the stock";
        stock.push_back(face);
        DropOnTaker(At(Row(1)), n);
    }
    ASSERT_TRUE(WaitUntil([&] { return Pixel(Stock.center()) == qRgb(192, 192, 192); }, Timeout))
        << "the stock cell is still shown with the stock empty";
    // The foundations as the deal starts: every card went to row 1, so they
    // still show their base cards. Taken before the menu opens over them: once
    // it closes, a starved window may repaint the place it covered only after
    // a grab has settled on what the menu left there.
    std::vector<QImage> foundationsAtStart;
    for (int f = 1; f <= 4; ++f)
        foundationsAtStart.push_back(SettledShot(Foundation(f)));

    // Game > Restart: the same stock again.
    ASSERT_NE(OpenMenu(1), 0u) << "the Game menu did not open";
    X.Tap("r");
    ASSERT_TRUE(PopupsGone());
    ASSERT_TRUE(WaitUntil([&] { return AllOneColour(Shot(Row(1))) && Pixel(Stock.center()) != qRgb(192, 192, 192); },
                          Timeout))
        << "the restart did not clear row 1 and show the stock";
    // The other pictures to expect after the win, once the restart's repaint
    // has fully landed; the menu never covers them.
    const QImage restAtStart = SettledShot(Rest), pointsAtStart = SettledShot(Points),
                 backDisabled = SettledShot(Back);

    // The solver's winning line, played on a copy to know each card it moves.
    std::string bottomFirst;
    for (auto face = stock.rbegin(); face != stock.rend(); ++face)
        bottomFirst += std::to_string(*face) + " ";
    TGameState game{};
    ASSERT_EQ(DealFromText(game, n, bottomFirst), std::nullopt) << "the table showed no deal's cards";
    const TSolution solution = Solve(game.Game, RuleType::Standard);
    ASSERT_EQ(solution.Result, TSolveResult::Won) << "no win found for a Regular Sort deal";
    const std::vector<TMove>& moves = solution.Moves;

    for (std::size_t k = 0; k < moves.size(); ++k) {
        const TMove move = moves[k];
        SCOPED_TRACE("move " + std::to_string(k + 1) + ": " + MoveText(game.Game, move));
        const TCardPile& source = move.FromStock() ? game.Game.Stock : game.Game.DiscardPiles[move.Source];
        const int face = FaceNumber(game.Game, source.Top());
        ASSERT_NE(PlayMove(game, RuleType::Standard, move), TMoveOutcome::Illegal);
        const QPoint from = move.FromStock() ? At(Stock) : At(Row(move.Source));
        const QPoint to = move.ToDiscard() ? At(Row(move.Target)) : At(Foundation(move.Foundation()));
        ASSERT_EQ(Press(from), face) << "the table holds other cards than the solver expected";
        if (k + 1 < moves.size()) {
            DropOnTaker(to, n);
            continue;
        }
        // The winning drop: the congratulation over the finished table, still under the drag's title.
        X.MoveTo(to.x(), to.y());
        ASSERT_TRUE(WaitCursor(OK, "not-ok-winning"));
        X.Release(Left);
        ASSERT_TRUE(WaitUntil([&] { return Dialog() != 0; }, Timeout)) << "no congratulation";
        EXPECT_EQ(Title(), Dragging + std::to_string(n));
        SaveCapture(X.Grab(QRect(0, 0, 1024, 768)), "congratulation");
    }
    // Enter closes it once the dialog has the keyboard; a key that comes
    // before goes to the blocked main window and is lost.
    // Tapped again every two seconds until it closes, for as long as patience lasts.
    bool closed = false;
    for (int k = 0; k < PatienceMs / 2000 && !closed; ++k) {
        X.Tap("Return");
        closed = WaitUntil([&] { return Dialog() == 0; }, 2000);
    }
    ASSERT_TRUE(closed) << "Enter did not close the congratulation";
    // Away from the table, so that no tool-tip of the cell under the pointer covers what is compared.
    X.MoveTo(600, 500);
    EXPECT_TRUE(WaitUntil([&] { return Title() == NormalTitle(n); }, Timeout)) << Title();
    EXPECT_TRUE(WaitUntil([&] { return Shot(Rest) == restAtStart; }, Timeout)) << "no Rest:16 after the win";
    // Under load the parts of the new deal may reach the screen one by one.
    EXPECT_TRUE(WaitUntil([&] { return Shot(Points) == pointsAtStart; }, Timeout))
        << "the points are not as at the deal's start";
    EXPECT_TRUE(WaitUntil([&] { return Shot(Back) == backDisabled; }, Timeout))
        << "Back is not disabled in the fresh deal";
    for (int f = 1; f <= 4; ++f)
        EXPECT_TRUE(WaitUntil(
            [&] { return Shot(Foundation(f)) == foundationsAtStart[static_cast<std::size_t>(f - 1)]; }, Timeout))
            << "foundation " << f << " is not back at its base card";
    EXPECT_TRUE(WaitUntil([&] { return AllOneColour(Shot(Row(1))) && AllOneColour(Shot(Row(2))); }, Timeout))
        << "the rows are not empty in the fresh deal";
    SaveCapture(Shot(Table), "after-win", 2);
}

}  // namespace
