// SPDX-License-Identifier: GPL-3.0-or-later
// Drags of the built game against other windows: a window of another program
// or the game's own help window over a discard row, with and without a window
// manager, and the game's window unmapped by another client while a card is held.
#include "version.h"
#include "x11_session.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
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

constexpr int Left = 1;
constexpr int Timeout = PatienceMs;
const std::string Dragging = "Now dragging ";
const std::string HelpTitle = "Sumaro for Windows Help";
const char* const WindowManager = "/usr/bin/openbox";

QRect Row(int d) { return {48, 6 + 34 * (d - 1), 337, 20}; }
const QRect Stock{48, 142, 24, 20};
const QRect Table{0, 0, ClientWidth, ClientHeight};

std::string NormalTitle(int n) { return WindowTitle(n); }

// Another X client: a program of its own, beside the game and the test's TX11.
class TOtherClient {
public:
    explicit TOtherClient(const std::string& display) : Dpy(XOpenDisplay(display.c_str())) {}
    ~TOtherClient()
    {
        if (Dpy)
            XCloseDisplay(Dpy);
    }
    TOtherClient(const TOtherClient&) = delete;
    TOtherClient& operator=(const TOtherClient&) = delete;

    bool Connected() const { return Dpy != nullptr; }
    // A plain window of one colour, mapped on top at rect. A window manager
    // is asked to keep it there and above the others, even above a window
    // raised by a click.
    unsigned long Cover(const QRect& rect, unsigned long rgb)
    {
        const Window w = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), rect.x(), rect.y(),
                                             static_cast<unsigned>(rect.width()),
                                             static_cast<unsigned>(rect.height()), 0, 0, rgb);
        XStoreName(Dpy, w, "another program");
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = rect.x();
        hints.y = rect.y();
        hints.width = rect.width();
        hints.height = rect.height();
        XSetWMNormalHints(Dpy, w, &hints);
        Atom above = XInternAtom(Dpy, "_NET_WM_STATE_ABOVE", False);
        XChangeProperty(Dpy, w, XInternAtom(Dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&above), 1);
        XMapRaised(Dpy, w);
        XSync(Dpy, False);
        return w;
    }
    // The values of a format-32 property of window (of the root when 0).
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
    // A managed window of the process, from the window manager's client list.
    unsigned long ManagedWindowOf(pid_t pid)
    {
        for (const long w : Property(0, "_NET_CLIENT_LIST")) {
            const auto owner = Property(static_cast<unsigned long>(w), "_NET_WM_PID");
            if (!owner.empty() && owner.front() == pid)
                return static_cast<unsigned long>(w);
        }
        return 0;
    }
    void Unmap(unsigned long window)
    {
        XUnmapWindow(Dpy, window);
        XSync(Dpy, False);
    }
    void Map(unsigned long window)
    {
        XMapWindow(Dpy, window);
        XSync(Dpy, False);
    }

private:
    Display* Dpy;
};

// Captures go to SUMWIN_CAPTURE_DIR when it is set.
void Save(const QImage& image, const char* name)
{
    if (const char* dir = std::getenv("SUMWIN_CAPTURE_DIR"))
        image.save(QString("%1/%2.png").arg(dir, name));
}

class DropX11Test : public ::testing::Test {
protected:
    explicit DropX11Test(bool managed = false) : Managed(managed) {}

    void SetUp() override
    {
        ASSERT_TRUE(Other.Connected());
        if (Managed) {
            if (!std::filesystem::exists(WindowManager))
                GTEST_SKIP() << WindowManager << " is not installed";
            Wm = std::make_unique<TProgram>(Server, WindowManager,
                                            std::vector<std::string>{Server.NoSessionBus(), "HOME=" + Server.RuntimeDir()});
            ASSERT_TRUE(WaitUntil([&] { return !Other.Property(0, "_NET_SUPPORTING_WM_CHECK").empty(); }, Timeout))
                << "the window manager did not start\n" << Wm->Output();
        }
        Game = std::make_unique<TProgram>(Server, SUMWIN_PROGRAM, std::vector<std::string>{Server.NoSessionBus()});
        if (Managed) {
            // Framed, with its extents known, the window stays where it is.
            WaitUntil([&] { return (Window = Other.ManagedWindowOf(Game->Pid())) != 0; }, Timeout);
            ASSERT_NE(Window, 0u) << Game->Output();
            ASSERT_TRUE(WaitUntil([&] { return Other.Property(Window, "_NET_FRAME_EXTENTS").size() == 4; }, Timeout));
        } else {
            Window = X.WaitForWindow(Game->Pid());
        }
        ASSERT_NE(Window, 0u) << Game->Output();
        Outer = X.Geometry(Window);
        Client = ClientOrigin(Outer);
        ASSERT_TRUE(WaitUntil([&] { return Pixel(Row(1).center()) == qRgb(255, 255, 0); }, Timeout));
        ASSERT_TRUE(WaitUntil([&] { return AllOneColour(Shot(Row(1))); }, Timeout));
    }

    std::string Title() { return X.TextProperty(Window, "WM_NAME"); }
    QPoint At(QRect place) const { return Client + place.center(); }
    QImage Shot(QRect place) { return X.Grab(place.translated(Client)); }
    QImage SettledShot(QRect place) { return X.SettledGrab(place.translated(Client)); }
    // Off the table, where no hover can change its picture.
    QPoint Away() const { return Outer.bottomRight() + QPoint(100, 100); }
    QRgb Pixel(QPoint point) { return X.Grab(QRect(Client + point, QSize(1, 1))).pixel(0, 0); }
    static bool AllOneColour(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return false;
        return true;
    }
    void MoveTo(QPoint p) { X.MoveTo(p.x(), p.y()); }
    bool PressOnStock()
    {
        MoveTo(At(Stock));
        X.Press(Left);
        return WaitUntil([&] { return Title().rfind(Dragging, 0) == 0; }, Timeout);
    }
    // The cursor once it differs from before.
    TCursorImage CursorChangedFrom(const TCursorImage& before)
    {
        WaitUntil([&] { return !X.Cursor().SameImage(before); }, Timeout);
        return X.Cursor();
    }
    bool WaitCursor(const TCursorImage& expected)
    {
        return WaitUntil([&] { return X.Cursor().SameImage(expected); }, Timeout);
    }
    // The screen with the cursor drawn where the server shows it.
    QImage WithCursor(QRect rootRect)
    {
        QImage image = X.Grab(rootRect).convertToFormat(QImage::Format_ARGB32);
        const TCursorImage cursor = X.Cursor();
        QPainter(&image).drawImage(X.Pointer() - rootRect.topLeft() - QPoint(cursor.XHot, cursor.YHot),
                                   cursor.ToImage());
        return image;
    }

    // Help > Index: a click opens the Game menu, moving along the bar opens
    // each menu in turn, and the third, Help, has Index first.
    unsigned long OpenHelp()
    {
        const auto openMenu = [&] {
            const auto shown = X.WindowsOf(Game->Pid(), true, true);
            for (unsigned long w : shown)
                if (w != Window && shown.size() == 2)
                    return X.Geometry(w);
            return QRect();
        };
        X.Click(Outer.left() + 15, Outer.top() + 8);
        QRect menu;
        if (!WaitUntil([&] { return !(menu = openMenu()).isEmpty(); }, Timeout))
            return 0;
        std::vector<int> lefts{menu.left()};
        for (int x = 15; x < Outer.width() && lefts.size() < 3; x += 6) {
            X.MoveTo(Outer.left() + x, Outer.top() + 8);
            if (WaitUntil([&] { return !(menu = openMenu()).isEmpty() && menu.left() != lefts.back(); }, 150))
                lefts.push_back(menu.left());
        }
        if (lefts.size() != 3)
            return 0;
        X.Click(menu.left() + 20, menu.top() + 10);
        unsigned long help = 0;
        WaitUntil(
            [&] {
                for (unsigned long w : X.WindowsOf(Game->Pid()))
                    if (X.TextProperty(w, "WM_NAME") == HelpTitle)
                        help = w;
                return help != 0;
            },
            Timeout);
        return help;
    }

    const bool Managed;
    TXvfb Server;
    TX11 X{Server.Display()};
    TOtherClient Other{Server.Display()};
    std::unique_ptr<TProgram> Wm;
    std::unique_ptr<TProgram> Game;
    unsigned long Window = 0;
    QRect Outer;
    QPoint Client;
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
            window = Other.Cover(cover, 0x336699);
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
        Save(WithCursor(Outer.united(X.Geometry(window))), c.HelpWindow ? "drop-over-help" : "drop-over-other");
        X.Release(Left);
        ASSERT_TRUE(WaitUntil([&] { return Title() == NormalTitle(13); }, Timeout)) << Title();

        // Uncovered, the table is as before: the card never went under the window.
        Other.Unmap(window);
        MoveTo(Away());
        EXPECT_TRUE(WaitUntil([&] { return Shot(Table) == before; }, Timeout))
            << "the table changed by a release over " << c.Whose;
        Save(Shot(Table), c.HelpWindow ? "after-help" : "after-other");
    }
}

TEST_F(DropX11Test, UnmappedWhileACardIsHeldTheDragEndsAndTheTitleReturns)
{
    MoveTo(Away());
    const QImage before = SettledShot(Table);
    ASSERT_TRUE(PressOnStock());
    MoveTo(At(Row(1)));
    Other.Unmap(Window);
    EXPECT_TRUE(WaitUntil([&] { return Title() == NormalTitle(13); }, Timeout))
        << "the title still reads \"" << Title() << "\"";
    Other.Map(Window);
    ASSERT_TRUE(WaitUntil([&] { return X.Viewable(Window); }, Timeout));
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
    const unsigned long cover = Other.Cover(row.adjusted(row.width() / 2, -30, 0, 30), 0x336699);
    // Wherever the window manager put it, the part of row 1 that it hides.
    QRect hidden;
    ASSERT_TRUE(WaitUntil(
        [&] { return X.Viewable(cover) && !(hidden = X.Geometry(cover).intersected(row)).isEmpty(); }, Timeout));
    const std::vector<long> extents = Other.Property(Window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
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
    Save(WithCursor(Outer.adjusted(0, -static_cast<int>(extents[2]), 0, 0).united(X.Geometry(cover))),
         "drop-managed");
    X.Release(Left);
    ASSERT_TRUE(WaitUntil([&] { return Title() == NormalTitle(13); }, Timeout)) << Title();
    Other.Unmap(cover);
    MoveTo(Away());
    EXPECT_TRUE(WaitUntil([&] { return Shot(Table) == before; }, Timeout))
        << "the table changed by a release over the window kept above";
}

}  // namespace
