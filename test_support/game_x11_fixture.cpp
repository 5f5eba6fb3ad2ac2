// SPDX-License-Identifier: GPL-3.0-or-later
#include "game_x11_fixture.h"

#include "version.h"

#include <QColor>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

// Drives a running game through its X11 windows: starts it, sends it pointer and key input, and
// reads back titles, pixels, cursors and windows. StartWindowManager and StartAccessibilityBus
// belong before StartGame, because Launch hands over the SessionBus known at that time and
// WaitForWindowOf asks the manager's client list when there is a manager. StartGame sets Main, on
// which the menu and dialog helpers depend. The game reacts in its own time, so effects are polled
// for with WaitUntil instead of being expected at once.
std::string NormalTitle(int maxNumber) { return WindowTitle(maxNumber); }

// Does nothing unless SUMWIN_CAPTURE_DIR is set, and that directory must exist, since saving
// creates none. The plain ground makes transparent parts visible; at scale 12 a 32 by 32 cursor
// becomes 384 by 384.
void SaveCapture(const QImage& image, const std::string& name, int scale)
{
    const char* dir = std::getenv("SUMWIN_CAPTURE_DIR");
    if (!dir)
        return;
    QImage shown(image.size(), QImage::Format_ARGB32);
    shown.fill(QColor(96, 128, 160));
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // shown is scaled.
    QPainter(&shown).drawImage(0, 0, image);
    shown.scaled(shown.size() * scale).save(QString("%1/%2.png").arg(dir, QString::fromStdString(name)));
}

// Compares each pixel with the top left one; an image without pixels gives true.
bool AllOneColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

GameX11Test::GameX11Test() : GameProgram(SUMWIN_BUILT_PROGRAM), SessionBus(Server.NoSessionBus()) {}

GameX11Test::~GameX11Test()
{
    // The game first, before the window manager and the buses it talks to.
    Game.reset();
    AccessibilityLauncher.reset();
    BusDaemon.reset();
    WindowManager.reset();
}

void GameX11Test::StartWindowManager(const std::string& program)
{
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << program << " is not installed";
    WindowManager = Launch(program, {}, {"HOME=" + Server.RuntimeDir()});
    ASSERT_TRUE(WaitUntil([&] { return !X.Property32(X.Root(), "_NET_SUPPORTING_WM_CHECK").empty(); }, PatienceMs))
        << "the window manager did not start\n"
        << WindowManager->Output();
    // Until then a window mapped now could wait unseen in the manager's queue.
    ASSERT_TRUE(X.WindowManagerAnswers()) << "the window manager does not answer\n" << WindowManager->Output();
}

void GameX11Test::StartAccessibilityBus()
{
    const std::string socket = Server.RuntimeDir() + "/session-bus";
    BusDaemon = Launch("dbus-daemon", {"--session", "--nofork", "--address=unix:path=" + socket, "--print-address=1"});
    std::string address;
    // The newline shows that the address is complete; the output could be read while the line is
    // still being written.
    ASSERT_TRUE(WaitUntil([&] { return (address = BusDaemon->Out()).find('\n') != std::string::npos; }, PatienceMs))
        << "the session bus did not start\n"
        << BusDaemon->Output();
    // Programs started before this line were given the earlier SessionBus and do not find this
    // bus.
    SessionBus = "DBUS_SESSION_BUS_ADDRESS=" + address.substr(0, address.find('\n'));
    // The launcher starts the accessibility bus under XDG_RUNTIME_DIR and
    // publishes it on the root window, where both Qt and a screen reader look.
    AccessibilityLauncher = Launch("/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
    ASSERT_TRUE(WaitUntil([&] { return X.TextProperty(X.Root(), "AT_SPI_BUS").find("unix:") != std::string::npos; },
                          PatienceMs))
        << "the accessibility bus did not start\n"
        << AccessibilityLauncher->Output();
}

std::unique_ptr<TChild> GameX11Test::Launch(const std::string& program, const std::vector<std::string>& args,
                                            std::vector<std::string> env)
{
    env.insert(env.begin(), SessionBus);
    return Server.Start(program, env, args);
}

// Gives 0 if no window appears in time. With a window manager, a window found without its frame
// extents is still returned at the time-out.
unsigned long GameX11Test::WaitForWindowOf(const TChild& program)
{
    if (!WindowManager)
        return X.WaitForWindow(program.Pid());
    // Framed, with its extents known, the window stays where it is.
    unsigned long window = 0;
    WaitUntil(
        [&] {
            for (const long w : X.Property32(X.Root(), "_NET_CLIENT_LIST")) {
                const auto owner = X.Property32(static_cast<unsigned long>(w), "_NET_WM_PID");
                if (!owner.empty() && owner.front() == program.Pid())
                    window = static_cast<unsigned long>(w);
            }
            // The manager sets _NET_FRAME_EXTENTS to four widths: left, right, top and bottom.
            return window != 0 && X.Property32(window, "_NET_FRAME_EXTENTS").size() == 4;
        },
        PatienceMs, 20);
    return window;
}

void GameX11Test::StartGame(std::vector<std::string> env, const std::vector<std::string>& args)
{
    Game.reset();  // one copy per session
    Main = 0;
    Game = LaunchGame(args, std::move(env));
    Main = WaitForWindowOf(*Game);
    ASSERT_NE(Main, 0u) << Game->Output();
    Outer = X.Geometry(Main);
    Client = ClientOrigin(Outer);
}

bool GameX11Test::WaitForTable()
{
    return WaitUntil([&] { return Pixel(Place::Row(1).center()) == qRgb(255, 255, 0); }, PatienceMs);
}

// Returns the number that follows DraggingTitle in the window title, or 0 if no drag starts in
// time. The button is left down either way, so the caller has to release it.
int GameX11Test::PressCard(QPoint rootPoint, int button)
{
    MoveTo(rootPoint);
    X.Press(button);
    std::string title;
    if (!WaitUntil([&] { return (title = Title()).rfind(DraggingTitle, 0) == 0; }, PatienceMs))
        return 0;
    return std::stoi(title.substr(DraggingTitle.size()));
}

bool GameX11Test::WaitCursor(const TCursorImage& expected, const char* captureOnFailure)
{
    const bool seen = WaitUntil([&] { return X.Cursor().SameImage(expected); }, PatienceMs);
    if (!seen && captureOnFailure)
        SaveCapture(X.Cursor().ToImage(), captureOnFailure, 12);
    return seen;
}

// After a time-out this returns whatever cursor is shown then, so a caller that needs a change
// must compare it with before.
TCursorImage GameX11Test::CursorChangedFrom(const TCursorImage& before)
{
    WaitUntil([&] { return !X.Cursor().SameImage(before); }, PatienceMs);
    return X.Cursor();
}

QImage GameX11Test::WithCursor(const QRect& rootRect)
{
    QImage image = X.Grab(rootRect).convertToFormat(QImage::Format_ARGB32);
    const TCursorImage cursor = X.Cursor();
    // Pointer (110, 60), rectangle corner (100, 50) and hot spot (4, 4) put the cursor image at
    // (6, 6).
    QPainter(&image).drawImage(X.Pointer() - rootRect.topLeft() - QPoint(cursor.XHot, cursor.YHot),
                               cursor.ToImage());
    return image;
}

// Takes the plain window list away from the one asked for with both flags set; what remains counts
// as a popup.
std::vector<unsigned long> GameX11Test::Popups()
{
    const std::vector<unsigned long> shown = X.WindowsOf(Game->Pid());
    std::vector<unsigned long> popups;
    for (unsigned long w : X.WindowsOf(Game->Pid(), true, true))
        if (std::find(shown.begin(), shown.end(), w) == shown.end())
            popups.push_back(w);
    return popups;
}

// Keys go to the focused window, so the click and the wait for focus come first. A failed ASSERT
// leaves only this method; the caller goes on unless it checks for the failure.
void GameX11Test::Choose(const char* menuLetter, const char* itemLetter)
{
    const QPoint background = ClientOrigin(X.Geometry(Main)) + Place::Background;
    X.Click(background.x(), background.y());
    ASSERT_TRUE(WaitUntil([&] { return X.FocusedWindow() == Main; }, PatienceMs))
        << "the main window never got the focus";
    X.KeyDown("Alt_L");
    X.Tap(menuLetter);
    X.KeyUp("Alt_L");
    ASSERT_TRUE(WaitUntil([&] { return PopupShown(); }, PatienceMs)) << "Alt+" << menuLetter << " opened no menu";
    // Sent with Alt released and the popup open, so that the letter reaches the menu.
    X.Tap(itemLetter);
}

// Clicks the first menu open, then slides the pointer along the menu bar. Each change of the open
// menu's left edge counts as the next menu, and the third is taken as Help.
QRect GameX11Test::OpenHelpMenu()
{
    const QRect outer = X.Geometry(Main);
    // Where the one open menu lies; empty while none or several are shown.
    const auto openMenu = [&] {
        const std::vector<unsigned long> popups = Popups();
        return popups.size() == 1 ? X.Geometry(popups.front()) : QRect();
    };
    X.Click(outer.left() + 15, outer.top() + 8);
    QRect menu;
    if (!WaitUntil([&] { return !(menu = openMenu()).isEmpty(); }, PatienceMs)) {
        // ASSERT macros need a void function, so failures here are recorded and an empty rectangle
        // tells the caller.
        ADD_FAILURE() << "no Game menu";
        return {};
    }
    std::vector<int> menuLefts{menu.left()};
    // The pointer tries 15, 21, 27 and so on. A step that stays on the same menu costs the full
    // 150 ms, which is why this wait is far shorter than PatienceMs.
    for (int x = 15; x < outer.width() && menuLefts.size() < 3; x += 6) {
        X.MoveTo(outer.left() + x, outer.top() + 8);
        if (WaitUntil([&] { return !(menu = openMenu()).isEmpty() && menu.left() != menuLefts.back(); }, 150))
            menuLefts.push_back(menu.left());
    }
    if (menuLefts.size() != 3u) {
        ADD_FAILURE() << "no Help menu";
        return {};
    }
    return menu;
}

void GameX11Test::ClickHelpIndex()
{
    const QRect menu = OpenHelpMenu();
    // An empty rectangle starts at (0, 0), so going on would click the screen at (20, 10).
    ASSERT_FALSE(menu.isEmpty());
    X.Click(menu.left() + 20, menu.top() + 10);
}

// Waits until a window other than Main has the focus; among several, the last one listed counts.
// At the time-out a dialog without focus is still returned, and 0 means none was seen.
unsigned long GameX11Test::WaitForDialog()
{
    unsigned long dialog = 0;
    WaitUntil(
        [&] {
            for (const unsigned long window : X.WindowsOf(Game->Pid()))
                if (window != Main)
                    dialog = window;
            return dialog != 0 && X.FocusedWindow() == dialog;
        },
        PatienceMs);
    return dialog;
}

// Looks once, without waiting, for an exact match; 0 is no valid window number and means none.
unsigned long GameX11Test::WindowTitled(const std::string& title)
{
    for (unsigned long w : X.WindowsOf(Game->Pid()))
        if (X.TextProperty(w, "WM_NAME") == title)
            return w;
    return 0;
}
