// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of the built game's main window and dialog under real window
// managers: the hints as other programs read them, what each manager offers
// and draws, and requests to minimise or maximise sent as a taskbar sends them.
#include "x11_session.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Last, and without the macros that clash with Qt and GoogleTest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status
#undef Always

namespace {

struct TManager {
    const char* name;
    const char* path;
    // Draws the buttons that the Motif decorations ask for and no others;
    // openbox keeps its buttons on every window that has a title bar.
    bool drawsWhatIsAsked;
};
const TManager Managers[] = {
    {"openbox", "/usr/bin/openbox", false},
    {"icewm", "/usr/bin/icewm", true},
};

// _MOTIF_WM_HINTS items and bits.
constexpr long HasFunctions = 1, HasDecorations = 2;
constexpr long FuncAll = 1, FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32;
constexpr long DecorAll = 1, DecorBorder = 2, DecorResize = 4, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32,
               DecorMaximize = 64;
// WM_STATE values.
constexpr long StateNormal = 1, StateIconic = 3;

void Save(const QImage& image, const std::string& name)
{
    if (const char* dir = std::getenv("SUMWIN_CAPTURE_DIR"))
        image.save(QString("%1/%2.png").arg(dir, QString::fromStdString(name)));
}

// What a taskbar or pager does: reads the window manager's properties and
// sends it requests. A client of its own, beside the test's TX11.
class TPager {
public:
    explicit TPager(const std::string& display) : Dpy(XOpenDisplay(display.c_str())) {}
    ~TPager()
    {
        if (Dpy)
            XCloseDisplay(Dpy);
    }
    TPager(const TPager&) = delete;
    TPager& operator=(const TPager&) = delete;

    bool Connected() const { return Dpy != nullptr; }

    std::vector<long> Property(unsigned long window, const char* name)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(Dpy, window ? window : DefaultRootWindow(Dpy), XInternAtom(Dpy, name, False), 0,
                               1024, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const long* items = reinterpret_cast<const long*>(data);
            values.assign(items, items + count);
        }
        if (data)
            XFree(data);
        return values;
    }
    // An atom list property (_NET_WM_ALLOWED_ACTIONS, _NET_WM_STATE) by name.
    std::vector<std::string> AtomNames(unsigned long window, const char* name)
    {
        std::vector<std::string> names;
        for (const long atom : Property(window, name)) {
            char* text = XGetAtomName(Dpy, static_cast<Atom>(atom));
            if (text) {
                names.emplace_back(text);
                XFree(text);
            }
        }
        return names;
    }
    // The process's managed windows, from the window manager's client list.
    std::vector<unsigned long> ManagedWindowsOf(pid_t pid)
    {
        std::vector<unsigned long> windows;
        for (const long w : Property(0, "_NET_CLIENT_LIST")) {
            const auto owner = Property(static_cast<unsigned long>(w), "_NET_WM_PID");
            if (!owner.empty() && owner.front() == pid)
                windows.push_back(static_cast<unsigned long>(w));
        }
        return windows;
    }
    long WmState(unsigned long window)
    {
        const auto state = Property(window, "WM_STATE");
        return state.empty() ? 0 : state.front();
    }
    // The minimise request of the ICCCM (what xdotool windowminimize sends).
    void Minimize(unsigned long window)
    {
        XIconifyWindow(Dpy, window, DefaultScreen(Dpy));
        XSync(Dpy, False);
    }
    // Returns once the window manager has dealt with every request sent
    // before: it answers a request for a new window's frame extents in turn.
    bool SyncWithManager()
    {
        const Window probe = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 1, 1, 0, 0, 0);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = probe;
        event.xclient.message_type = XInternAtom(Dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
        event.xclient.format = 32;
        XSendEvent(Dpy, DefaultRootWindow(Dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(Dpy, False);
        const bool answered = WaitUntil([&] { return !Property(probe, "_NET_FRAME_EXTENTS").empty(); }, PatienceMs);
        XDestroyWindow(Dpy, probe);
        XSync(Dpy, False);
        return answered;
    }
    void Maximize(unsigned long window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(Dpy, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // add
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(Dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        event.xclient.data.l[2] = static_cast<long>(XInternAtom(Dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        event.xclient.data.l[3] = 2;  // from a pager, which window managers obey most readily
        XSendEvent(Dpy, DefaultRootWindow(Dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(Dpy, False);
    }

private:
    Display* Dpy;
};

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class FrameX11Test : public ::testing::TestWithParam<TManager> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Pager.Connected());
        if (!std::filesystem::exists(GetParam().path))
            GTEST_SKIP() << GetParam().path << " is not installed";
        Wm = std::make_unique<TProgram>(Server, GetParam().path,
                                        std::vector<std::string>{Server.NoSessionBus(), "HOME=" + Server.RuntimeDir()});
        ASSERT_TRUE(WaitUntil([&] { return !Pager.Property(0, "_NET_SUPPORTING_WM_CHECK").empty(); }, PatienceMs))
            << "the window manager did not start\n" << Wm->Output();
        Game = std::make_unique<TProgram>(Server, SUMWIN_PROGRAM, std::vector<std::string>{Server.NoSessionBus()});
        Main = WaitForManaged({});
        ASSERT_NE(Main, 0u) << Game->Output();
    }

    // A managed, framed and viewable window of the game other than those given, or 0.
    unsigned long WaitForManaged(const std::vector<unsigned long>& others)
    {
        unsigned long found = 0;
        WaitUntil(
            [&] {
                for (const unsigned long w : Pager.ManagedWindowsOf(Game->Pid()))
                    if (std::find(others.begin(), others.end(), w) == others.end() && X.Viewable(w) &&
                        Pager.Property(w, "_NET_FRAME_EXTENTS").size() == 4)
                        found = w;
                return found != 0;
            },
            PatienceMs);
        return found;
    }

    unsigned long OpenAbout()
    {
        // Alt and a letter reach the menu bar only while the main window has the keyboard.
        if (X.FocusedWindow() != Main) {
            const QPoint background = ClientOrigin(X.Geometry(Main)) + QPoint(3, 50);
            X.Click(background.x(), background.y());
        }
        EXPECT_TRUE(WaitUntil([&] { return X.FocusedWindow() == Main; }, PatienceMs)) << "no focus";
        X.KeyDown("Alt_L");
        X.Tap("h");
        X.KeyUp("Alt_L");
        WaitUntil([&] { return X.WindowsOf(Game->Pid(), true, true).size() > X.WindowsOf(Game->Pid()).size(); },
                  PatienceMs);
        X.Tap("a");
        const unsigned long dialog = WaitForManaged({Main});
        EXPECT_TRUE(WaitUntil([&] { return X.FocusedWindow() == dialog; }, PatienceMs));
        return dialog;
    }

    // The window with the frame the window manager put round it, as it shows.
    QImage Framed(unsigned long window)
    {
        const auto extents = Pager.Property(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
        if (extents.size() != 4)
            return {};
        const QRect client = X.Geometry(window);
        return X.SettledGrab(client.adjusted(static_cast<int>(-extents[0]), static_cast<int>(-extents[2]),
                                             static_cast<int>(extents[1]), static_cast<int>(extents[3])));
    }

    // Both windows shown and not minimised, and staying so for a while.
    void ExpectBothInSight(unsigned long dialog, const std::string& after)
    {
        const auto shown = [&] {
            return X.Viewable(Main) && X.Viewable(dialog) && Pager.WmState(Main) == StateNormal &&
                   Pager.WmState(dialog) == StateNormal;
        };
        EXPECT_TRUE(WaitUntil(shown, PatienceMs)) << after << ": the game stayed out of sight";
        EXPECT_FALSE(WaitUntil([&] { return !shown(); }, 1000)) << after << ": the game went out of sight again";
        EXPECT_TRUE(Game->Running());
    }

    TXvfb Server;
    TX11 X{Server.Display()};
    TPager Pager{Server.Display()};
    std::unique_ptr<TProgram> Wm;
    std::unique_ptr<TProgram> Game;
    unsigned long Main = 0;
};

TEST_P(FrameX11Test, EachWindowAsksForItsFrameAndGetsWhatTheManagerOffers)
{
    const unsigned long dialog = OpenAbout();
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(Pager.Property(dialog, "WM_TRANSIENT_FOR"), std::vector<long>{static_cast<long>(Main)});

    struct Case {
        const char* name;
        unsigned long window;
        long functions;    // of move, resize, minimise, maximise, close
        long decorations;  // of border, resize handles, title, menu, minimise, maximise
        std::vector<std::string> offered, withheld;  // actions the window manager allows
    };
    const Case cases[] = {
        {"main window", Main, FuncMove | FuncMinimize | FuncClose,
         DecorBorder | DecorTitle | DecorMenu | DecorMinimize,
         {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"},
         {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}},
        {"dialog", dialog, FuncMove, DecorBorder | DecorTitle,
         {"_NET_WM_ACTION_MOVE"},
         {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
          "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<long> motif = Pager.Property(c.window, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 3u);
        EXPECT_EQ(motif[0] & (HasFunctions | HasDecorations), HasFunctions | HasDecorations)
            << "a missing flag lets the window manager choose for itself";
        constexpr long functionBits = FuncAll | FuncResize | FuncMove | FuncMinimize | FuncMaximize | FuncClose;
        constexpr long decorationBits =
            DecorAll | DecorBorder | DecorResize | DecorTitle | DecorMenu | DecorMinimize | DecorMaximize;
        EXPECT_EQ(motif[1] & functionBits, c.functions) << "functions " << motif[1];
        EXPECT_EQ(motif[2] & decorationBits, c.decorations) << "decorations " << motif[2];

        // openbox lets no hint take away its minimise and close actions.
        const std::vector<std::string> actions = Pager.AtomNames(c.window, "_NET_WM_ALLOWED_ACTIONS");
        for (const std::string& action : c.offered)
            EXPECT_TRUE(Has(actions, action)) << action << " not offered";
        for (const std::string& action : c.withheld)
            if (GetParam().drawsWhatIsAsked ||
                (action.find("MINIMIZE") == std::string::npos && action.find("CLOSE") == std::string::npos)) {
                EXPECT_FALSE(Has(actions, action)) << action << " offered";
            }
    }

    const QImage mainShot = Framed(Main);
    const QImage dialogShot = Framed(dialog);
    Save(mainShot, std::string("frame-main-") + GetParam().name);
    Save(dialogShot, std::string("frame-dialog-") + GetParam().name);
    ASSERT_FALSE(dialogShot.isNull());
    if (GetParam().drawsWhatIsAsked) {
        // Where the buttons would go, right of the centred title, the
        // dialog's title bar is bare.
        const int top = static_cast<int>(Pager.Property(dialog, "_NET_FRAME_EXTENTS")[2]);
        const QRgb bar = dialogShot.pixel(dialogShot.width() - 22, top / 2);
        for (int x = dialogShot.width() - 22; x < dialogShot.width() - 3; ++x)
            for (int y = 3; y < top - 3; ++y)
                ASSERT_EQ(dialogShot.pixel(x, y), bar) << "something drawn at " << x << "," << y;
    }
}

TEST_P(FrameX11Test, AMinimiseRequestLeavesTheGameInSightWhileTheDialogIsUp)
{
    const unsigned long dialog = OpenAbout();
    ASSERT_NE(dialog, 0u);
    // Asked of the dialog, or of the main window that waits on it, as a
    // taskbar or a window manager's key would.
    for (const unsigned long window : {dialog, Main}) {
        Pager.Minimize(window);
        ASSERT_TRUE(Pager.SyncWithManager());
        ASSERT_NO_FATAL_FAILURE(ExpectBothInSight(dialog, window == dialog ? "the dialog minimised"
                                                                              : "the main window minimised"));
    }
    Save(X.Grab(QRect(0, 0, 1024, 768)), std::string("frame-after-minimise-") + GetParam().name);
    // Still the modal dialog with the keyboard: Enter closes it.
    ASSERT_TRUE(WaitUntil([&] { return X.FocusedWindow() == dialog; }, PatienceMs));
    X.Tap("Return");
    ASSERT_TRUE(WaitUntil([&] { return !X.Viewable(dialog); }, PatienceMs)) << "Enter did not close the dialog";

    // Without the dialog the game minimises as asked, once the main window
    // has been given the keyboard back: asking to activate it would undo the
    // minimising.
    ASSERT_TRUE(WaitUntil([&] { return X.FocusedWindow() == Main; }, PatienceMs));
    Pager.Minimize(Main);
    EXPECT_TRUE(WaitUntil([&] { return Pager.WmState(Main) == StateIconic; }, PatienceMs));
    EXPECT_FALSE(WaitUntil([&] { return Pager.WmState(Main) != StateIconic; }, 1000)) << "it came back by itself";
}

TEST_P(FrameX11Test, AMaximiseRequestLeavesTheMainWindowAsItIs)
{
    const QRect before = X.Geometry(Main);
    Pager.Maximize(Main);
    ASSERT_TRUE(Pager.SyncWithManager());
    EXPECT_FALSE(WaitUntil([&] { return X.Geometry(Main) != before; }, 1000)) << "the window changed its size";
    EXPECT_FALSE(Has(Pager.AtomNames(Main, "_NET_WM_STATE"), "_NET_WM_STATE_MAXIMIZED_HORZ"));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FrameX11Test, ::testing::ValuesIn(Managers),
                         [](const ::testing::TestParamInfo<TManager>& manager) { return std::string(manager.param.name); });

}  // namespace
