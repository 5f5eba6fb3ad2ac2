// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of the built game's main window and dialog under real window
// managers: the hints as other programs read them, what each manager offers
// and draws, and requests to minimise or maximise sent as a taskbar sends them.
#include "game_x11_fixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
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

// What a taskbar or pager does: sends the window manager requests, and reads
// the lists of atoms it keeps. A client of its own, beside the test's TX11.
class TPager {
public:
    TPager(const std::string& display, TX11& peer) : Dpy(XOpenDisplay(display.c_str())), Peer(peer) {}
    ~TPager()
    {
        if (Dpy)
            XCloseDisplay(Dpy);
    }
    TPager(const TPager&) = delete;
    TPager& operator=(const TPager&) = delete;

    bool Connected() const { return Dpy != nullptr; }

    // An atom list property (_NET_WM_ALLOWED_ACTIONS, _NET_WM_STATE) by name.
    std::vector<std::string> AtomNames(unsigned long window, const char* name)
    {
        std::vector<std::string> names;
        for (const long atom : Peer.Property32(window, name)) {
            char* text = XGetAtomName(Dpy, static_cast<Atom>(atom));
            if (text) {
                names.emplace_back(text);
                XFree(text);
            }
        }
        return names;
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
        const bool answered =
            WaitUntil([&] { return !Peer.Property32(probe, "_NET_FRAME_EXTENTS").empty(); }, PatienceMs);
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

    // From now on the pager hears the requests that clients send the window
    // manager through the root, as the manager itself does.
    void Listen()
    {
        XSelectInput(Dpy, DefaultRootWindow(Dpy), StructureNotifyMask);
        XSync(Dpy, False);
    }
    // Whether a client has asked, since Listen, for window to be made active.
    // The manager takes requests in the order the server got them, so one sent
    // after this returns is dealt with after the activation.
    bool ActivationAsked(unsigned long window, int patienceMs)
    {
        const Atom active = XInternAtom(Dpy, "_NET_ACTIVE_WINDOW", False);
        bool asked = false;
        return WaitUntil(
            [&] {
                while (!asked && XPending(Dpy) > 0) {
                    XEvent event;
                    XNextEvent(Dpy, &event);
                    asked = event.type == ClientMessage && event.xclient.message_type == active &&
                            event.xclient.window == window;
                }
                return asked;
            },
            patienceMs);
    }

private:
    Display* Dpy;
    TX11& Peer;  // reads properties
};

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class FrameX11Test : public GameX11Test, public ::testing::WithParamInterface<TManager> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Pager.Connected());
        ASSERT_NO_FATAL_FAILURE(StartWindowManager(GetParam().path));
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(StartGame());
        ASSERT_TRUE(WaitForTable());
    }

    long WmState(unsigned long window)
    {
        const auto state = X.Property32(window, "WM_STATE");
        return state.empty() ? 0 : state.front();
    }

    // Help > About; the dialog once the window manager has framed it and
    // given it the keyboard, or 0.
    unsigned long OpenAbout()
    {
        // With the mouse: under openbox the menu bar now and then misses an
        // Alt pressed after the click that focuses the window.
        if (OpenHelpMenu().isEmpty())
            return 0;
        X.Tap("a");
        unsigned long dialog = 0;
        WaitUntil(
            [&] {
                for (const long w : X.Property32(X.Root(), "_NET_CLIENT_LIST")) {
                    const auto owner = X.Property32(static_cast<unsigned long>(w), "_NET_WM_PID");
                    if (static_cast<unsigned long>(w) != Main && !owner.empty() && owner.front() == Game->Pid())
                        dialog = static_cast<unsigned long>(w);
                }
                return dialog != 0 && X.Property32(dialog, "_NET_FRAME_EXTENTS").size() == 4 &&
                       X.FocusedWindow() == dialog;
            },
            PatienceMs);
        return dialog;
    }

    // The window with the frame the window manager put round it, as it shows.
    QImage Framed(unsigned long window)
    {
        const auto extents = X.Property32(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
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
            return X.Viewable(Main) && X.Viewable(dialog) && WmState(Main) == StateNormal &&
                   WmState(dialog) == StateNormal;
        };
        EXPECT_TRUE(WaitUntil(shown, PatienceMs)) << after << ": the game stayed out of sight";
        EXPECT_FALSE(WaitUntil([&] { return !shown(); }, 1000)) << after << ": the game went out of sight again";
        EXPECT_TRUE(Game->Running());
    }

    TPager Pager{Server.Display(), X};
};

TEST_P(FrameX11Test, EachWindowAsksForItsFrameAndGetsWhatTheManagerOffers)
{
    const unsigned long dialog = OpenAbout();
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(X.Property32(dialog, "WM_TRANSIENT_FOR"), std::vector<long>{static_cast<long>(Main)});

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
        const std::vector<long> motif = X.Property32(c.window, "_MOTIF_WM_HINTS");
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
    SaveCapture(mainShot, std::string("frame-main-") + GetParam().name);
    SaveCapture(dialogShot, std::string("frame-dialog-") + GetParam().name);
    ASSERT_FALSE(dialogShot.isNull());
    if (GetParam().drawsWhatIsAsked) {
        // Where the buttons would go, right of the centred title, the
        // dialog's title bar is bare.
        const int top = static_cast<int>(X.Property32(dialog, "_NET_FRAME_EXTENTS")[2]);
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
    SaveCapture(X.Grab(QRect(0, 0, 1024, 768)), std::string("frame-after-minimise-") + GetParam().name);
    // Still the modal dialog with the keyboard: Enter closes it.
    ASSERT_TRUE(WaitUntil([&] { return X.FocusedWindow() == dialog; }, PatienceMs));
    Pager.Listen();
    X.Tap("Return");
    ASSERT_TRUE(WaitUntil([&] { return !X.Viewable(dialog); }, PatienceMs)) << "Enter did not close the dialog";

    // Without the dialog the game minimises as asked. The game asks for the
    // main window to be active again as the dialog closes, which would undo a
    // minimising that the window manager dealt with first; the window manager
    // may focus the main window itself before that, so the focus alone does
    // not show that the game has asked.
    ASSERT_TRUE(Pager.ActivationAsked(Main, PatienceMs)) << "the game did not ask for its window back";
    ASSERT_TRUE(WaitUntil([&] { return X.FocusedWindow() == Main; }, PatienceMs));
    Pager.Minimize(Main);
    EXPECT_TRUE(WaitUntil([&] { return WmState(Main) == StateIconic; }, PatienceMs))
        << "the main window does not minimise";
    EXPECT_FALSE(WaitUntil([&] { return WmState(Main) != StateIconic; }, 1000)) << "it came back by itself";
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
