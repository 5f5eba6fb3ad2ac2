// SPDX-License-Identifier: GPL-3.0-or-later
// Drags of the built game against other windows: a window of another program
// or the game's own help window over a discard row, with and without a window
// manager, and the game's window unmapped by another client while a card is held.
#include "game_x11_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Place;

constexpr int Left = 1;
constexpr int Timeout = PatienceMs;
const std::string& Dragging = DraggingTitle;

class DropX11Test : public GameX11Test {
protected:
    explicit DropX11Test(bool managed = false) : Managed(managed) {}

    void SetUp() override
    {
        if (Managed) {
            ASSERT_NO_FATAL_FAILURE(StartWindowManager());
            if (IsSkipped())
                return;
        }
        ASSERT_NO_FATAL_FAILURE(StartGame());
        ASSERT_TRUE(WaitForTable());
        ASSERT_TRUE(WaitUntil([&] { return AllOneColour(Shot(Row(1))); }, Timeout));
    }

    // Off the table, where no hover can change its picture.
    QPoint Away() const { return Outer.bottomRight() + QPoint(100, 100); }
    bool PressOnStock() { return PressCard(At(Stock)) > 0; }

    // Help > Index with the mouse; the help window, or 0.
    unsigned long OpenHelp()
    {
        bool chosen = false;
        [&] {
            ASSERT_NO_FATAL_FAILURE(ClickHelpIndex());
            chosen = true;
        }();
        unsigned long help = 0;
        if (chosen)
            WaitUntil([&] { return (help = WindowTitled(HelpTitle)) != 0; }, Timeout);
        return help;
    }

    const bool Managed;
    // Another X client: a program of its own, beside the game and the test's X.
    TX11 Other{Server.Display()};
};

class DropManagedX11Test : public DropX11Test {
protected:
    DropManagedX11Test() : DropX11Test(true) {}
};

// What covers the right half of row 1 and a strip above and below it.
struct TCoverCase {
    const char* Whose;
    bool HelpWindow;   // else another program's window
};

TEST_F(DropX11Test, OverAWindowAboveARowTheCursorIsNoDropAndAReleaseDoesNothing)
{
    const QRect row = Row(1).translated(Client);
    const QRect cover = row.adjusted(row.width() / 2, -4, 0, 4);
    const QPoint open = row.topLeft() + QPoint(20, row.height() / 2);
    const TCoverCase cases[] = {{"another program's window", false}, {"the game's help window", true}};
    for (const TCoverCase& c : cases) {
        SCOPED_TRACE(c.Whose);
        MoveTo(Away());
        const QImage before = SettledShot(Table);
        unsigned long window = 0;
        if (c.HelpWindow) {
            window = OpenHelp();
            ASSERT_NE(window, 0u) << "no help window\n" << Game->Output();
            X.MoveWindow(window, cover.x(), cover.y());
            ASSERT_TRUE(WaitUntil([&] { return X.Geometry(window).contains(cover.center()); }, Timeout));
        } else {
            window = Other.CreateWindow(cover, 0x336699);
        }
        ASSERT_TRUE(WaitUntil([&] { return X.Viewable(window); }, Timeout));

        MoveTo(At(Stock));
        const TCursorImage idle = X.Cursor();
        ASSERT_TRUE(PressOnStock());
        const TCursorImage ng = CursorChangedFrom(idle);
        // Outside the window first, for the no-drop cursor of this machine's theme.
        MoveTo(Away());
        const TCursorImage noDrop = CursorChangedFrom(ng);
        MoveTo(open);
        const TCursorImage ok = CursorChangedFrom(noDrop);
        ASSERT_FALSE(ok.SameImage(noDrop)) << "no drag cursor over the open part of row 1";
        MoveTo(cover.center());
        EXPECT_TRUE(WaitCursor(noDrop)) << "not the no-drop cursor over " << c.Whose;
        SaveCapture(WithCursor(Outer.united(X.Geometry(window))), c.HelpWindow ? "drop-over-help" : "drop-over-other");
        X.Release(Left);
        ASSERT_TRUE(WaitUntil([&] { return Title() == NormalTitle(13); }, Timeout)) << Title();

        // Uncovered, the table is as before: the card never went under the window.
        Other.Unmap(window);
        MoveTo(Away());
        EXPECT_TRUE(WaitUntil([&] { return Shot(Table) == before; }, Timeout))
            << "the table changed by a release over " << c.Whose;
        SaveCapture(Shot(Table), c.HelpWindow ? "after-help" : "after-other");
    }
}

TEST_F(DropX11Test, UnmappedWhileACardIsHeldTheDragEndsAndTheTitleReturns)
{
    MoveTo(Away());
    const QImage before = SettledShot(Table);
    ASSERT_TRUE(PressOnStock());
    MoveTo(At(Row(1)));
    Other.Unmap(Main);
    EXPECT_TRUE(WaitUntil([&] { return Title() == NormalTitle(13); }, Timeout))
        << "the title still reads \"" << Title() << "\"";
    Other.Map(Main);
    ASSERT_TRUE(WaitUntil([&] { return X.Viewable(Main); }, Timeout));
    X.Release(Left);
    // A new press shows the release handled; the card it names is the same stock card.
    EXPECT_TRUE(PressOnStock()) << "no drag starts after the window came back";
    MoveTo(Away());
    X.Release(Left);
    ASSERT_TRUE(WaitUntil([&] { return Title() == NormalTitle(13); }, Timeout));
    EXPECT_TRUE(WaitUntil([&] { return Shot(Table) == before; }, Timeout)) << "the table changed";
}

TEST_F(DropManagedX11Test, TheTitleBarSaysNGAndAWindowKeptAboveTakesNoDrop)
{
    MoveTo(Away());
    const QImage before = SettledShot(Table);
    const QRect row = Row(1).translated(Client);
    const unsigned long cover = Other.CreateWindow(row.adjusted(row.width() / 2, -30, 0, 30), 0x336699);
    // Wherever the window manager put it, the part of row 1 that it hides.
    QRect hidden;
    ASSERT_TRUE(WaitUntil(
        [&] { return X.Viewable(cover) && !(hidden = X.Geometry(cover).intersected(row)).isEmpty(); }, Timeout));
    const std::vector<long> extents = Other.Property32(Main, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    ASSERT_GT(extents[2], 0) << "no title bar";
    const QPoint titleBar(Outer.center().x(), Outer.top() - static_cast<int>(extents[2]) / 2);
    const QPoint open = row.topLeft() + QPoint(20, row.height() / 2);
    ASSERT_FALSE(X.Geometry(cover).contains(open));

    MoveTo(At(Stock));
    const TCursorImage idle = X.Cursor();
    ASSERT_TRUE(PressOnStock());
    const TCursorImage ng = CursorChangedFrom(idle);
    MoveTo(Away());
    const TCursorImage noDrop = CursorChangedFrom(ng);
    MoveTo(titleBar);
    EXPECT_TRUE(WaitCursor(ng)) << "the title bar is not the window's: no NG cursor there";
    MoveTo(open);
    const TCursorImage ok = CursorChangedFrom(ng);
    EXPECT_FALSE(ok.SameImage(noDrop)) << "no drag cursor over the open part of row 1";
    MoveTo(hidden.center());
    EXPECT_TRUE(WaitCursor(noDrop)) << "not the no-drop cursor over the window kept above";
    SaveCapture(WithCursor(Outer.adjusted(0, -static_cast<int>(extents[2]), 0, 0).united(X.Geometry(cover))),
         "drop-managed");
    X.Release(Left);
    ASSERT_TRUE(WaitUntil([&] { return Title() == NormalTitle(13); }, Timeout)) << Title();
    Other.Unmap(cover);
    MoveTo(Away());
    EXPECT_TRUE(WaitUntil([&] { return Shot(Table) == before; }, Timeout))
        << "the table changed by a release over the window kept above";
}

}  // namespace
