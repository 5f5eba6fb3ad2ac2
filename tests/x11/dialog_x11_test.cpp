// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog and the Rule and Help commands in the built game, driven from the
// keyboard and the mouse as a player does, read back from the X server.
#include "colour_contrast.h"
#include "game_x11_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QPoint& p, std::ostream* out) { *out << p.x() << "," << p.y(); }
inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

namespace {

// The private server's screen (TXvfb's default).
constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
constexpr int DialogWidth = 271;
constexpr int DialogHeight = 120;

// Places on the dialog, from its client area's corner.
const QPoint OkButton{98 + 37, 88 + 12};
const QPoint CancelButton{186 + 37, 87 + 12};
const QPoint BarLeftArrow{8 + 4, 92 + 8};
const QPoint BarRightArrow{8 + 81 - 5, 92 + 8};
const QPoint BarShaftRightEnd{8 + 81 - 18, 92 + 8};  // right of the thumb at its starting position
const QRect BarArea{8, 92, 81, 17};
const QRect CancelArea{186, 87, 75, 25};

// One thing the player does in the dialog: a key by keysym name, perhaps with
// a modifier held, or a left click.
struct TStep {
    const char* key = nullptr;
    const char* modifier = nullptr;
    QPoint click;
};
TStep Key(const char* keysym, const char* modifier = nullptr) { return {keysym, modifier, {}}; }
TStep ClickOn(QPoint where) { return {nullptr, nullptr, where}; }

class DialogX11Test : public GameX11Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartGame()); }

    bool WaitGone(unsigned long dialog) { return WaitUntil([&] { return !X.Viewable(dialog); }, PatienceMs); }

    void Do(unsigned long dialog, const TStep& step)
    {
        if (step.key) {
            if (step.modifier)
                X.KeyDown(step.modifier);
            X.Tap(step.key);
            if (step.modifier)
                X.KeyUp(step.modifier);
        } else {
            const QPoint at = X.Geometry(dialog).topLeft() + step.click;
            X.Click(at.x(), at.y());
        }
    }

    // The dialog as a person sees it, once it is painted.
    QImage PaintedDialog(unsigned long dialog)
    {
        QImage shot;
        // The panel's outer line is darker than the background once painted.
        WaitUntil(
            [&] {
                shot = X.GrabWindow(dialog);
                return shot.width() == DialogWidth && shot.pixel(20, 8) != shot.pixel(3, 3);
            },
            PatienceMs);
        return shot;
    }
};

TEST_F(DialogX11Test, RuleMaxSetsWhatTheBarShowsOnlyOnOk)
{
    struct Case {
        const char* name;
        std::vector<TStep> steps;
        int maxNumber;  // in the title afterwards
    };
    const Case cases[] = {
        {"Enter with the bar untouched", {Key("Return")}, 13},
        {"Tab to the bar, Right twice, Enter", {Key("Tab"), Key("Right"), Key("Right"), Key("Return")}, 17},
        {"Left steps down", {Key("Tab"), Key("Left"), Key("Return")}, 11},
        {"Page Down steps up by three", {Key("Tab"), Key("Next"), Key("Return")}, 19},
        {"Page Up steps down by three", {Key("Tab"), Key("Prior"), Key("Return")}, 7},
        {"Left at the left end stays", {Key("Tab"), Key("Home"), Key("Left"), Key("Return")}, 5},
        {"Right at the right end stays", {Key("Tab"), Key("End"), Key("Right"), Key("Return")}, 25},
        {"right arrow clicked, OK clicked", {ClickOn(BarRightArrow), ClickOn(OkButton)}, 15},
        {"left arrow clicked, Enter", {ClickOn(BarLeftArrow), Key("Return")}, 11},
        {"shaft clicked right of the thumb", {ClickOn(BarShaftRightEnd), Key("Return")}, 19},
        {"Space on the focused OK", {Key("Tab"), Key("Right"), Key("Tab", "Shift_L"), Key("space")}, 15},
        {"bar moved, Cancel clicked", {ClickOn(BarRightArrow), ClickOn(CancelButton)}, 13},
        {"bar moved, Escape", {Key("Tab"), Key("Right"), Key("Escape")}, 13},
        {"bar moved, Enter on the focused Cancel", {Key("Tab"), Key("Right"), Key("Tab"), Key("Return")}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed step ends only its own case.
        [&] {
            ASSERT_NO_FATAL_FAILURE(StartGame());
            ASSERT_EQ(Title(), NormalTitle(13));
            ASSERT_NO_FATAL_FAILURE(Choose("r", "m"));
            const unsigned long dialog = WaitForDialog();
            ASSERT_NE(dialog, 0u) << "Alt+R, M opened no dialog";
            for (const TStep& step : c.steps)
                Do(dialog, step);
            ASSERT_TRUE(WaitGone(dialog)) << "the dialog is still open";
            // About comes up only after Max has finished, title and all.
            ASSERT_NO_FATAL_FAILURE(Choose("h", "a"));
            const unsigned long about = WaitForDialog();
            ASSERT_NE(about, 0u) << "Alt+H, A opened no dialog";
            EXPECT_EQ(Title(), NormalTitle(c.maxNumber));
            EXPECT_EQ(X.TextProperty(Main, "_NET_WM_NAME"), NormalTitle(c.maxNumber));
            X.Tap("Return");
            EXPECT_TRUE(WaitGone(about)) << "Enter leaves About open";
        }();
    }
}

TEST_F(DialogX11Test, TheDialogWindowAsTheServerHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(Choose("r", "m"));
    const unsigned long dialog = WaitForDialog();
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(X.TextProperty(dialog, "WM_NAME"), DialogTitle);
    EXPECT_EQ(X.TextProperty(dialog, "_NET_WM_NAME"), DialogTitle);
    // Without a window manager the X window is the client area, centred at first showing.
    EXPECT_EQ(X.Geometry(dialog),
              QRect((ScreenWidth - DialogWidth) / 2, (ScreenHeight - DialogHeight) / 2, DialogWidth, DialogHeight));

    // WM_SIZE_HINTS: flags, x, y, width, height, min width and height, max width and height, ...
    const std::vector<long> size = X.Property32(dialog, "WM_NORMAL_HINTS");
    ASSERT_GE(size.size(), 9u);
    constexpr long MinSize = 1L << 4, MaxSize = 1L << 5;
    EXPECT_EQ(size[0] & (MinSize | MaxSize), MinSize | MaxSize) << "a fixed size is told to the window manager";
    EXPECT_EQ(QSize(static_cast<int>(size[5]), static_cast<int>(size[6])), QSize(DialogWidth, DialogHeight)) << "minimum size";
    EXPECT_EQ(QSize(static_cast<int>(size[7]), static_cast<int>(size[8])), QSize(DialogWidth, DialogHeight)) << "maximum size";

    // _MOTIF_WM_HINTS: flags, functions, decorations, ...; the functions a window
    // manager offers decide its buttons, and a missing flag means "all".
    const std::vector<long> motif = X.Property32(dialog, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    constexpr long HasFunctions = 1, HasDecorations = 2;
    constexpr long FuncAll = 1, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32;
    constexpr long DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64;
    ASSERT_TRUE(motif[0] & HasFunctions) << "no functions given: the window manager would offer them all";
    EXPECT_EQ(motif[1] & (FuncAll | FuncMinimize | FuncMaximize | FuncClose), 0) << "functions " << motif[1];
    EXPECT_TRUE(motif[1] & FuncMove) << "the user can still move it by its caption";
    if (motif[0] & HasDecorations) {
        EXPECT_EQ(motif[2] & (DecorMenu | DecorMinimize | DecorMaximize), 0) << "decorations " << motif[2];
    }

    EXPECT_EQ(X.Property32(dialog, "WM_TRANSIENT_FOR"), std::vector<long>{static_cast<long>(Main)});

    // While it is up, a click on the Game menu opens nothing, and the main
    // window cannot be closed.
    const QRect outer = X.Geometry(Main);
    X.Click(outer.left() + 15, outer.top() + 8);
    X.RequestClose(Main);
    EXPECT_FALSE(WaitUntil([&] { return PopupShown(); }, 700)) << "the main window's menu opened under the dialog";
    EXPECT_TRUE(Game->Running()) << "the game ended under the dialog";
    EXPECT_TRUE(X.Viewable(Main));
    EXPECT_EQ(X.FocusedWindow(), dialog);

    // The user drags it elsewhere; it reopens there, now as About.
    X.MoveWindow(dialog, 40, 500);
    ASSERT_TRUE(WaitUntil([&] { return X.Geometry(dialog).topLeft() == QPoint(40, 500); }, PatienceMs));
    X.Tap("Escape");
    ASSERT_TRUE(WaitGone(dialog));
    ASSERT_NO_FATAL_FAILURE(Choose("h", "a"));
    const unsigned long about = WaitForDialog();
    ASSERT_NE(about, 0u);
    EXPECT_EQ(X.Geometry(about), QRect(40, 500, DialogWidth, DialogHeight)) << "reopened where it was left";

    // About shows neither the bar nor Cancel, after Max was left with Escape.
    const QImage shot = PaintedDialog(about);
    const QRgb background = shot.pixel(3, 3);
    for (const QRect& area : {BarArea, CancelArea}) {
        int marked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                marked += shot.pixel(x, y) != background;
        EXPECT_EQ(marked, 0) << "pixels drawn where the hidden control at " << area.x() << "," << area.y()
                             << " would be";
    }

    X.Tap("Escape");
    EXPECT_FALSE(WaitUntil([&] { return !X.Viewable(about); }, 700)) << "Escape closed About";
    X.Tap("Return");
    EXPECT_TRUE(WaitGone(about));
    EXPECT_TRUE(WaitUntil([&] { return X.FocusedWindow() == Main; }, PatienceMs)) << "the main window is active again";
    EXPECT_EQ(Title(), NormalTitle(13));
}

// Another program destroys the dialog's window while it is up: the dialog goes
// as if cancelled, the main window takes the keyboard and the menus again, and
// the dialog opens anew, in a window of its own, where it was.
TEST_F(DialogX11Test, TheDialogDestroyedByAnotherProgramLeavesTheGamePlayable)
{
    ASSERT_NO_FATAL_FAILURE(Choose("h", "a"));
    const unsigned long about = WaitForDialog();
    ASSERT_NE(about, 0u);
    const QPoint where = X.Geometry(about).topLeft();
    const auto xdotool = Launch("/usr/bin/xdotool", {"windowclose", std::to_string(about)});
    ASSERT_EQ(xdotool->Wait(Patience), TExitStatus::Exited(0)) << xdotool->Output();
    ASSERT_TRUE(WaitUntil([&] { return X.WindowsOf(Game->Pid()).size() == 1; }, PatienceMs))
        << "the dialog's window is still listed";
    EXPECT_TRUE(Game->Running()) << Game->Output();

    ASSERT_NO_FATAL_FAILURE(Choose("h", "a"));
    const unsigned long again = WaitForDialog();
    ASSERT_NE(again, 0u) << "About did not open again";
    EXPECT_NE(again, about);
    EXPECT_EQ(X.Geometry(again).topLeft(), where);
    X.Tap("Return");
    EXPECT_TRUE(WaitGone(again));
    EXPECT_TRUE(WaitUntil([&] { return X.FocusedWindow() == Main; }, PatienceMs)) << "the main window is active again";
    EXPECT_EQ(Game->Output().find("XCB error"), std::string::npos) << Game->Output();
}

TEST_F(DialogX11Test, LineHintMovesOnlyTheBottomEdge)
{
    X.MoveWindow(Main, 100, 50);
    ASSERT_TRUE(WaitUntil([&] { return X.Geometry(Main).topLeft() == QPoint(100, 50); }, PatienceMs));
    const QRect before = X.Geometry(Main);
    ASSERT_NO_FATAL_FAILURE(Choose("r", "l"));
    EXPECT_TRUE(WaitUntil([&] { return X.Geometry(Main).height() == before.height() + 110; }, PatienceMs))
        << "height " << X.Geometry(Main).height() << " after Line Hint on";
    EXPECT_EQ(X.Geometry(Main).topLeft(), before.topLeft());
    EXPECT_EQ(X.Geometry(Main).width(), before.width());
    const std::vector<long> size = X.Property32(Main, "WM_NORMAL_HINTS");
    ASSERT_GE(size.size(), 9u);
    EXPECT_EQ(size[6], before.height() + 110) << "the fixed size follows";
    EXPECT_EQ(size[8], before.height() + 110);
    // The uncovered strip is the Info box, navy to its bottom-right corner.
    const QRect outer = X.Geometry(Main);
    const QPoint infoCorner(outer.left() + 8 + 377 - 1, outer.bottom() - LineHintHeight + 1 + 178 + 97 - 1);
    EXPECT_TRUE(WaitUntil([&] { return X.Grab(QRect(infoCorner, QSize(1, 1))).pixel(0, 0) == qRgb(0, 0, 128); }, PatienceMs))
        << "the Info box is not shown below the table";

    ASSERT_NO_FATAL_FAILURE(Choose("r", "l"));
    EXPECT_TRUE(WaitUntil([&] { return X.Geometry(Main) == before; }, PatienceMs)) << "after Line Hint off";
    EXPECT_EQ(Title(), NormalTitle(13));
}

// The dialog's texts are black, so it keeps its own light face on a dark
// desktop, pixel for pixel as on the default one; the menus follow the desktop
// and stay readable.
TEST_F(DialogX11Test, TheDialogAndTheMenusReadWellUnderEveryDesktopStyle)
{
    struct Case {
        const char* style;
        bool darkMenus;  // shows that the style is in force
    };
    const Case cases[] = {{"", false}, {"Adwaita-Dark", true}, {"Adwaita", false}, {"Windows", false}};
    const QRect productLine{16, 16, 241, 15}, messageLine{16, 56, 241, 20};
    const QRect barShaft{8 + 18, 92 + 8, 81 - 36, 1};  // the bar's middle row between its arrows
    QImage reference, referenceFocused;
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.style ? c.style : "the default style");
        [&] {
            ASSERT_NO_FATAL_FAILURE(StartGame({std::string("QT_STYLE_OVERRIDE=") + c.style}));

            // The Rule menu: its captions read on whatever colours it has.
            const QRect outer = X.Geometry(Main);
            const QPoint background = ClientOrigin(outer) + Place::Background;
            X.Click(background.x(), background.y());
            ASSERT_TRUE(WaitUntil([&] { return X.FocusedWindow() == Main; }, PatienceMs));
            X.KeyDown("Alt_L");
            X.Tap("r");
            X.KeyUp("Alt_L");
            unsigned long menu = 0;
            ASSERT_TRUE(WaitUntil(
                [&] {
                    for (const unsigned long window : X.WindowsOf(Game->Pid(), true, true))
                        if (window != Main)
                            menu = window;
                    return menu != 0;
                },
                PatienceMs));
            // A popup mapped under load may show what lay beneath it for a while:
            // wait for its own colours, readable and as dark as the style makes them.
            QImage menuShot;
            const auto dark = [&] { return RelativeLuminance(MostCommonColour(menuShot, menuShot.rect())) < 0.2; };
            WaitUntil(
                [&] {
                    menuShot = X.SettledGrab(X.Geometry(menu));
                    return InkContrast(menuShot, menuShot.rect()) >= 4.5 && dark() == c.darkMenus;
                },
                PatienceMs);
            EXPECT_GE(InkContrast(menuShot, menuShot.rect()), 4.5) << "the Rule menu's captions hardly show";
            EXPECT_EQ(dark(), c.darkMenus)
                << "the menus do not follow the desktop's style";
            X.Tap("Escape");
            ASSERT_TRUE(WaitUntil([&] { return !PopupShown(); }, PatienceMs));

            ASSERT_NO_FATAL_FAILURE(Choose("r", "m"));
            const unsigned long dialog = WaitForDialog();
            ASSERT_NE(dialog, 0u);
            PaintedDialog(dialog);
            const QImage shot = X.SettledGrab(X.Geometry(dialog));
            ASSERT_EQ(shot.size(), QSize(DialogWidth, DialogHeight));
            EXPECT_GE(InkContrast(shot, productLine), 7.0) << "the product line hardly shows";
            EXPECT_GE(InkContrast(shot, messageLine), 7.0) << "the max-number line hardly shows";
            EXPECT_GE(ContrastRatio(shot.pixel(20, 8), shot.pixel(3, 3)), 2.0) << "the panel's bevel hardly shows";
            EXPECT_GE(InkContrast(shot, barShaft), 3.0) << "the bar's thumb hardly stands out from its groove";

            // Tab gives the bar the focus, and a frame shows it.
            X.Tap("Tab");
            const QRect barOnScreen = BarArea.translated(X.Geometry(dialog).topLeft());
            const QImage unfocusedBar = shot.copy(BarArea);
            WaitUntil([&] { return X.Grab(barOnScreen) != unfocusedBar; }, PatienceMs);
            const QImage focused = X.SettledGrab(X.Geometry(dialog));
            const QImage bar = focused.copy(BarArea);
            EXPECT_NE(bar, unfocusedBar) << "the focused bar looks as without focus";
            for (const QPoint edge : {QPoint(40, 1), QPoint(1, 8), QPoint(79, 8), QPoint(40, 15)}) {
                SCOPED_TRACE(testing::Message() << "the bar's edge at " << edge.x() << "," << edge.y());
                EXPECT_GE(ContrastRatio(bar.pixel(edge), focused.pixel(3, 3)), 3.0) << "the focus frame hardly shows";
            }
            X.Tap("Escape");
            EXPECT_TRUE(WaitGone(dialog));

            if (reference.isNull()) {
                reference = shot;
                referenceFocused = focused;
            }
            EXPECT_TRUE(shot == reference) << "the dialog looks other than under the default style";
            EXPECT_TRUE(focused == referenceFocused) << "the focused bar looks other than under the default style";
        }();
    }
}

}  // namespace
