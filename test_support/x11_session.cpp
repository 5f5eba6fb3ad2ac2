// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

// Starts a private Xvfb, launches programs inside it, and drives and inspects its display through
// Xlib connections. TXvfb owns the server process and a temporary runtime directory, and Start
// gives each child an environment naming both. TX11's input and window requests end in XSync, so
// the server has handled them before the call returns. A client's reaction comes later and has to
// be polled for with WaitUntil, which here also backs the server start, the window search, settled
// grabs and the window manager probe. All connections share one process-wide error handler that
// lets requests about vanished windows fail quietly.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs, int stepMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The condition is tested before the clock, so it runs at least once even with a timeout
        // of 0, and once more after the last sleep. With a timeout of 25 and steps of 10 the tests
        // fall near 0, 10, 20 and 30 ms, so a wait may overrun by about a step.
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
}

namespace {

std::string MakeTempDir(const char* pattern)
{
    std::string path = std::string(P_tmpdir) + "/" + pattern;
    // mkdtemp replaces the trailing XXXXXX in place, so path holds the real directory name
    // afterwards.
    if (!mkdtemp(path.data()))
        throw std::runtime_error("cannot create a temporary directory");
    return path;
}

}  // namespace

TXvfb::TXvfb(int width, int height) : Runtime(MakeTempDir("sumwin-x11-XXXXXX"))
{
    // A runtime directory has to be accessible to its owner alone; setting the mode here makes
    // that independent of the umask.
    chmod(Runtime.c_str(), 0700);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The server writes its display number, once it listens, to its standard output.
    TChildOptions options;
    // Out() is searched for the display number below, so the server's messages must not mix with
    // it.
    options.Err = TOutput::Null();
    // With -displayfd the server picks a free display number itself, so sessions running side by
    // side do not collide. -noreset keeps its state, such as root window properties, when the last
    // client disconnects.
    Server = std::make_unique<TChild>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-noreset", "-nolisten", "tcp"},
        options);
    std::string number;
    WaitUntil(
        [&] {
            // The newline marks the number as complete: without it, "1" could be taken from a
            // half-written "12". A server that has exited ends the wait early instead of using up
            // PatienceMs.
            number = Server->Out();
            return number.find('\n') != std::string::npos || !Server->Running();
        },
        PatienceMs, 5);
    // The text is tested rather than WaitUntil's result, which is also true when the server exited
    // without a number.
    if (number.find('\n') == std::string::npos) {
        // The destructor does not run for a constructor that throws, so the process and its
        // directory are cleaned up here.
        Server.reset();
        std::filesystem::remove_all(Runtime);
        throw std::runtime_error("Xvfb did not start");
    }
    DisplayName = ":" + number.substr(0, number.find('\n'));
}

TXvfb::~TXvfb()
{
    // Asked to end, so that it removes its socket and lock file.
    Server->Signal(SIGTERM);
    Server->Wait(Patience);
    // The child goes before the directory that its session used is removed.
    Server.reset();
    std::error_code ignored;  // leftovers in the temporary directory harm nothing
    std::filesystem::remove_all(Runtime, ignored);
}

std::unique_ptr<TChild> TXvfb::Start(const std::string& path, const std::vector<std::string>& extraEnv,
                                     const std::vector<std::string>& args) const
{
    std::map<std::string, std::string> env;
    // Nothing else is inherited from the test's own environment; a variable that is unset here
    // stays unset in the child.
    for (const char* keep : {"PATH", "HOME", "USER", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(keep))
            env[keep] = value;
    env["DISPLAY"] = DisplayName;
    env["XDG_RUNTIME_DIR"] = Runtime;
    env["LANG"] = "C.UTF-8";
    env["QT_QPA_PLATFORM"] = "xcb";
    // Applied after the defaults and in order, so the last entry for a name wins. Only the first
    // '=' splits: "A=b=c" sets A to "b=c". An entry without any '=' removes that name, as "A="
    // does.
    for (const std::string& entry : extraEnv) {
        const auto eq = entry.find('=');
        const std::string name = entry.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : entry.substr(eq + 1);
        if (value.empty())
            env.erase(name);
        else
            env[name] = value;
    }
    TChildOptions options;
    options.Environment.emplace();
    for (const auto& [name, value] : env)
        options.Environment->push_back(name + "=" + value);
    options.Err = TOutput::SameAsOut();
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<TChild>(argv, options);
}

QImage TCursorImage::ToImage() const
{
    // Pixels are premultiplied already, so this format takes them unchanged. The pixel at x 3, y 2
    // of a cursor 16 wide is element 2 * 16 + 3 = 35.
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, Pixels[static_cast<std::size_t>(y * Width + x)]);
    return image;
}

namespace {

// The program's windows come and go on their own (a popup menu is destroyed
// when it closes), so a request about a window may fail; Xlib's default
// handler would end the whole test. Such a request reports failure instead.
XErrorHandler DefaultErrorHandler = nullptr;

int IgnoreVanishedWindow(Display* display, XErrorEvent* error)
{
    // BadMatch also covers requests that a window's state or the screen's bounds rule out, such as
    // focusing an unmapped window or grabbing outside the screen.
    if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch)
        return 0;
    return DefaultErrorHandler ? DefaultErrorHandler(display, error) : 0;
}

}  // namespace

TX11::TX11(const std::string& display)
{
    // The handler belongs to the whole process, not to a connection. A second TX11 gets
    // IgnoreVanishedWindow back as the previous one; storing that as the default would make the
    // handler call itself without end.
    const XErrorHandler previous = XSetErrorHandler(IgnoreVanishedWindow);
    if (previous != IgnoreVanishedWindow)
        DefaultErrorHandler = previous;
    Dpy = XOpenDisplay(display.c_str());
    if (!Dpy)
        throw std::runtime_error("cannot open display " + display);
}

// Closing the connection also destroys the windows made through its CreateWindow.
TX11::~TX11() { XCloseDisplay(Dpy); }

void TX11::Sync() { XSync(Dpy, False); }

namespace {

long CardinalProperty(Display* dpy, Window window, const char* name, long missing)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long value = missing;
    // Asks for one 32-bit item; a property that is absent, of another type or empty leaves value
    // at missing.
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, name, False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        value = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return value;
}

}  // namespace

unsigned long TX11::Root() { return DefaultRootWindow(Dpy); }

std::vector<unsigned long> TX11::WindowsOf(pid_t pid, bool viewableOnly, bool withPopups)
{
    std::vector<unsigned long> found;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are listed, bottom of the stack first. A window that a
    // window manager has reparented into a frame is therefore not found here.
    if (!XQueryTree(Dpy, DefaultRootWindow(Dpy), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window may vanish between the listing and this query; it is skipped.
        if (!XGetWindowAttributes(Dpy, children[i], &attributes))
            continue;
        if (viewableOnly && attributes.map_state != IsViewable)
            continue;
        if (!withPopups && attributes.override_redirect)
            continue;
        // -1 stands for a window without the property, so it matches no real process.
        if (CardinalProperty(Dpy, children[i], "_NET_WM_PID", -1) == pid)
            found.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

unsigned long TX11::WaitForWindow(pid_t pid, int timeoutMs)
{
    unsigned long window = 0;
    WaitUntil(
        [&] {
            const auto windows = WindowsOf(pid);
            // The lowest in the stack when several qualify. On time-out window is still 0, so
            // WaitUntil's result is not needed.
            window = windows.empty() ? 0 : windows.front();
            return window != 0;
        },
        timeoutMs, 20);
    return window;
}

bool TX11::Viewable(unsigned long window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(Dpy, window, &attributes) && attributes.map_state == IsViewable;
}

std::string TX11::TextProperty(unsigned long window, const char* name)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    // The length counts 32-bit units, so at most 16384 bytes are read and longer text is cut.
    if (XGetWindowProperty(Dpy, window, XInternAtom(Dpy, name, False), 0, 4096, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 8) {
        text.assign(reinterpret_cast<char*>(data), count);
        // WM_CLASS holds two NUL-terminated strings.
        for (char& c : text)
            if (c == '\0')
                c = '/';
        // The final terminator became a slash too: "a", NUL, "b", NUL turns into "a/b/" and then
        // "a/b".
        while (!text.empty() && text.back() == '/')
            text.pop_back();
    }
    if (data)
        XFree(data);
    return text;
}

std::vector<long> TX11::Property32(unsigned long window, const char* name)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(Dpy, window, XInternAtom(Dpy, name, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const long* items = reinterpret_cast<const long*>(data);
        // A long is 64 bits wide on 64-bit Linux, so stepping through the data as 32-bit integers
        // would give wrong values.
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

void TX11::MoveWindow(unsigned long window, int x, int y)
{
    XMoveWindow(Dpy, window, x, y);
    XSync(Dpy, False);
}

void TX11::Focus(unsigned long window)
{
    // The window must be viewable, or the server answers BadMatch, which the error handler
    // swallows, and the focus stays where it was.
    XSetInputFocus(Dpy, window, RevertToParent, CurrentTime);
    XSync(Dpy, False);
}

unsigned long TX11::FocusedWindow()
{
    Window focus = 0;
    int revert;
    XGetInputFocus(Dpy, &focus, &revert);
    return focus;
}

QRect TX11::Geometry(unsigned long window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(Dpy, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame; translating the window's own corner gives root coordinates in either case.
    XTranslateCoordinates(Dpy, window, DefaultRootWindow(Dpy), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

QImage TX11::Grab(const QRect& rect)
{
    // Reading the root window includes whatever windows lie over the rectangle, but not the
    // cursor. A rectangle reaching off the screen fails and gives a null image.
    XImage* ximage = XGetImage(Dpy, DefaultRootWindow(Dpy), rect.x(), rect.y(), static_cast<unsigned>(rect.width()),
                               static_cast<unsigned>(rect.height()), AllPlanes, ZPixmap);
    if (!ximage)
        return {};
    QImage image(rect.width(), rect.height(), QImage::Format_RGB32);
    // Screen pixels carry no alpha, so it is set to opaque to make them comparable with ordinary
    // QRgb colours.
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            image.setPixel(x, y, static_cast<QRgb>(XGetPixel(ximage, x, y)) | 0xff000000u);
    XDestroyImage(ximage);
    return image;
}

QImage TX11::SettledGrab(const QRect& rect)
{
    QImage last = Grab(rect);
    WaitUntil(
        [&] {
            QImage now = Grab(rect);
            const bool same = now == last;
            // Each grab is compared with the one just before it, not with the first. If the
            // picture never settles, the latest grab is returned.
            last = std::move(now);
            return same;
        },
        PatienceMs, 100);
    return last;
}

void TX11::MoveTo(int x, int y)
{
    // Screen -1 means the one the pointer is on. The last argument of the XTest calls is a delay,
    // and CurrentTime is 0, so events go out at once.
    XTestFakeMotionEvent(Dpy, -1, x, y, CurrentTime);
    XSync(Dpy, False);
}

void TX11::Press(int button)
{
    XTestFakeButtonEvent(Dpy, static_cast<unsigned>(button), True, CurrentTime);
    XSync(Dpy, False);
}

void TX11::Release(int button)
{
    XTestFakeButtonEvent(Dpy, static_cast<unsigned>(button), False, CurrentTime);
    XSync(Dpy, False);
}

void TX11::Click(int x, int y, int button)
{
    MoveTo(x, y);
    Press(button);
    Release(button);
}

void TX11::KeyDown(const char* keysym)
{
    // A keysym only selects a physical key here, so "A" and "a" press the same one; modifiers have
    // to be held with KeyDown of their own.
    XTestFakeKeyEvent(Dpy, XKeysymToKeycode(Dpy, XStringToKeysym(keysym)), True, CurrentTime);
    XSync(Dpy, False);
}

void TX11::KeyUp(const char* keysym)
{
    XTestFakeKeyEvent(Dpy, XKeysymToKeycode(Dpy, XStringToKeysym(keysym)), False, CurrentTime);
    XSync(Dpy, False);
}

void TX11::Tap(const char* keysym)
{
    // For a combination, hold the modifier around it: KeyDown("Alt_L"), Tap("m"), KeyUp("Alt_L").
    KeyDown(keysym);
    KeyUp(keysym);
}

QPoint TX11::Pointer()
{
    Window root, child;
    int rootX = 0, rootY = 0, winX, winY;
    unsigned int mask;
    XQueryPointer(Dpy, DefaultRootWindow(Dpy), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return {rootX, rootY};
}

TCursorImage TX11::Cursor()
{
    TCursorImage cursor;
    XFixesCursorImage* image = XFixesGetCursorImage(Dpy);
    // Without an image the result keeps its zero size and empty Pixels.
    if (!image)
        return cursor;
    cursor.Width = image->width;
    cursor.Height = image->height;
    cursor.XHot = image->xhot;
    cursor.YHot = image->yhot;
    cursor.Serial = image->cursor_serial;
    const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
    cursor.Pixels.resize(count);
    // XFixes hands each 32-bit pixel over in an unsigned long, so they are narrowed one by one
    // rather than copied as a block.
    for (std::size_t i = 0; i < count; ++i)
        cursor.Pixels[i] = static_cast<std::uint32_t>(image->pixels[i]);
    XFree(image);
    return cursor;
}

void TX11::SetResources(const std::string& resources)
{
    XChangeProperty(Dpy, DefaultRootWindow(Dpy), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(Dpy, False);
}

unsigned long TX11::CreateWindow(const QRect& rect, unsigned long rgb)
{
    // The colour is the window's background, which the server paints itself, so no expose events
    // need handling.
    const Window w =
        XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), rect.x(), rect.y(), static_cast<unsigned>(rect.width()),
                            static_cast<unsigned>(rect.height()), 0, 0, rgb);
    XStoreName(Dpy, w, "another program");
    XSizeHints hints{};
    // Marks place and size as chosen by the user, which window managers generally honour instead
    // of placing the window themselves.
    hints.flags = USPosition | USSize;
    hints.x = rect.x();
    hints.y = rect.y();
    hints.width = rect.width();
    hints.height = rect.height();
    XSetWMNormalHints(Dpy, w, &hints);
    // Set before mapping, because a window manager reads the initial state from this property when
    // the window is mapped.
    Atom above = XInternAtom(Dpy, "_NET_WM_STATE_ABOVE", False);
    XChangeProperty(Dpy, w, XInternAtom(Dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&above), 1);
    XMapRaised(Dpy, w);
    XSync(Dpy, False);
    return w;
}

void TX11::Unmap(unsigned long window)
{
    XUnmapWindow(Dpy, window);
    XSync(Dpy, False);
}

void TX11::Map(unsigned long window)
{
    XMapWindow(Dpy, window);
    XSync(Dpy, False);
}

void TX11::Destroy(unsigned long window)
{
    XDestroyWindow(Dpy, window);
    XSync(Dpy, False);
}

bool TX11::WindowManagerAnswers(int timeoutMs)
{
    // Never mapped, so the probe does not show on the screen.
    const Window probe = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 1, 1, 0, 0, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = probe;
    event.xclient.message_type = XInternAtom(Dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
    event.xclient.format = 32;
    const bool answered = WaitUntil(
        [&] {
            // Requests to a window manager go to the root window with these masks, which are the
            // ones it listens with.
            XSendEvent(Dpy, DefaultRootWindow(Dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
            XSync(Dpy, False);
            // The four values are the frame's left, right, top and bottom widths. Waiting 100 ms
            // here, with no pause in the outer loop, repeats the request about ten times a second.
            return WaitUntil([&] { return Property32(probe, "_NET_FRAME_EXTENTS").size() == 4; }, 100);
        },
        timeoutMs, 0);
    XDestroyWindow(Dpy, probe);
    XSync(Dpy, False);
    return answered;
}

void TX11::RequestClose(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(Dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(Dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. This only
    // asks: the window may still be there on return, so callers have to wait for it to go.
    XSendEvent(Dpy, window, False, NoEventMask, &event);
    XSync(Dpy, False);
}
