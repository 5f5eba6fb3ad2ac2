// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the real-window tests: a private Xvfb with its own runtime
// directory (Server), the test's own X connection to it (X), and the built
// game started in it as a player starts it.
//
//   class MyX11Test : public GameX11Test {};
//
//   TEST_F(MyX11Test, StockCardOntoARow)
//   {
//       ASSERT_NO_FATAL_FAILURE(StartGame());   // sets Game, Main, Outer, Client
//       ASSERT_GT(PressCard(At(Place::Stock)), 0);
//       X.MoveTo(At(Place::Row(1)).x(), At(Place::Row(1)).y());
//       X.Release(1);
//       EXPECT_TRUE(WaitUntil([&] { return Title() == NormalTitle(); }, PatienceMs));
//   }
//
// StartGame(env, args) starts the game (ending the one before: one copy per
// session) and waits for its window; Launch(program, args, env) starts any
// program in the session, and LaunchGame(args, env) another copy of the game,
// for tests that hold several. Every program gets a clean environment naming
// the session (DISPLAY, XDG_RUNTIME_DIR, LANG=C.UTF-8, QT_QPA_PLATFORM=xcb)
// and its session bus; env entries "NAME=value" override it, "NAME=" removes
// NAME. What a program wrote is in its Output().
//
// Called before StartGame, from a test or its fixture's SetUp:
// - StartWindowManager(): openbox (or the window manager given) manages the
//   windows; StartGame then finds the game's window from the manager's
//   client list, framed. The test is skipped where it is not installed:
//   check IsSkipped() after it.
// - StartAccessibilityBus(): a private session bus and AT-SPI bus instead of
//   the missing bus every program is otherwise told of.
//
// GameProgram, the game that StartGame and LaunchGame start, is the built one
// unless a fixture names another in its constructor.
#pragma once

#include "x11_session.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The table's places, in the coordinates of the client area below the menu bar.
namespace Place {
inline QRect Foundation(int f) { return {8, 6 + 34 * (f - 1), 24, 20}; }
inline QRect Row(int d) { return {48, 6 + 34 * (d - 1), 337, 20}; }
inline constexpr QRect Stock{48, 142, 24, 20};
inline constexpr QRect Rest{176, 146, 65, 16};
inline constexpr QRect Points{256, 146, 65, 16};
inline constexpr QRect Back{328, 144, 57, 20};
inline constexpr QRect Bevel{36, 0, 6, 166};
inline constexpr QPoint Background{3, 50};
inline constexpr QRect Table{0, 0, ClientWidth, ClientHeight};
}  // namespace Place

// The titles the game's windows have.
inline const std::string DialogTitle = "Sumaro for Win DIALOG";
inline const std::string HelpTitle = "Sumaro for Windows Help";
inline const std::string DraggingTitle = "Now dragging ";  // followed by the card's face
// The main window's title while no card is dragged.
std::string NormalTitle(int maxNumber = 13);

// Keeps a picture for a person to look at when SUMWIN_CAPTURE_DIR names a
// directory, magnified by scale, on a blue-grey ground where it is transparent.
void SaveCapture(const QImage& image, const std::string& name, int scale = 1);
bool AllOneColour(const QImage& image);

class GameX11Test : public ::testing::Test {
protected:
    void StartWindowManager(const std::string& program = "/usr/bin/openbox");
    void StartAccessibilityBus();

    std::unique_ptr<TChild> Launch(const std::string& program, const std::vector<std::string>& args = {},
                                   std::vector<std::string> env = {});
    std::unique_ptr<TChild> LaunchGame(const std::vector<std::string>& args = {}, std::vector<std::string> env = {})
    {
        return Launch(GameProgram, args, std::move(env));
    }
    void StartGame(std::vector<std::string> env = {}, const std::vector<std::string>& args = {});
    // The game's first viewable top-level window (framed, with a window
    // manager), or 0 once patience runs out.
    unsigned long WaitForWindowOf(const TChild& program);

    // The main window's title.
    std::string Title() { return X.TextProperty(Main, "WM_NAME"); }
    // Places of the table on the screen, and what the screen shows there.
    QPoint At(const QRect& place) const { return Client + place.center(); }
    QPoint At(QPoint point) const { return Client + point; }
    QImage Shot(const QRect& place) { return X.Grab(place.translated(Client)); }
    QImage SettledShot(const QRect& place) { return X.SettledGrab(place.translated(Client)); }
    QRgb Pixel(QPoint point) { return X.Grab(QRect(Client + point, QSize(1, 1))).pixel(0, 0); }
    // Waits for the first paint: the yellow rows are up.
    bool WaitForTable();

    void MoveTo(QPoint rootPoint) { X.MoveTo(rootPoint.x(), rootPoint.y()); }
    // Presses at a source and gives the dragged card's face from the title, or 0.
    int PressCard(QPoint rootPoint, int button = 1);
    // Whether the server shows that cursor within patience; if not, the one
    // it shows is kept as a capture of that name.
    bool WaitCursor(const TCursorImage& expected, const char* captureOnFailure = nullptr);
    // The cursor once it differs from before (or once patience runs out).
    TCursorImage CursorChangedFrom(const TCursorImage& before);
    // The screen with the cursor drawn where the server shows it, as a person sees it.
    QImage WithCursor(const QRect& rootRect);

    // The game's shown popups (menus, tool-tips): override-redirect windows.
    std::vector<unsigned long> Popups();
    bool PopupShown() { return !Popups().empty(); }
    // Opens a menu of the menu bar with Alt and its letter and chooses an item
    // by its letter. Without a window manager only a click makes the window
    // active, so the table's background is clicked first.
    void Choose(const char* menuLetter, const char* itemLetter);
    // The Help menu opened with the mouse: a click opens the Game menu, and
    // moving along the bar opens each menu in turn, Help the third. Gives
    // where it shows, or an empty rectangle.
    QRect OpenHelpMenu();
    // Help > Index with the mouse: Index is the Help menu's first item.
    void ClickHelpIndex();
    // The game's other top-level window (a dialog, the help window) once it is
    // up and has the keyboard, or 0.
    unsigned long WaitForDialog();
    // The game's top-level window of that title, or 0.
    unsigned long WindowTitled(const std::string& title);

    TXvfb Server;
    TX11 X{Server.Display()};
    std::string GameProgram;
    std::unique_ptr<TChild> Game;
    unsigned long Main = 0;
    QRect Outer;    // the main window's X window: the menu bar and the client area
    QPoint Client;  // the client area's corner

    GameX11Test();
    ~GameX11Test() override;

private:
    std::string SessionBus;
    std::unique_ptr<TChild> WindowManager, BusDaemon, AccessibilityLauncher;
};
