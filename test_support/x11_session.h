// SPDX-License-Identifier: GPL-3.0-or-later
// Real X sessions for window tests: a private Xvfb server, the game started
// in it as a player starts it, and the X server's own view (properties,
// pixels, the shown cursor) read and driven through Xlib, XTest and XFixes.
#pragma once

#include "child_process.h"
#include "table_size.h"

#include <QImage>
#include <QRect>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Polls cond every stepMs until it holds or timeoutMs have passed.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs, int stepMs = 10);

// How long a wait for something that must happen may take: far beyond what a
// loaded two-core machine under the sanitizers needs, so only a fault reaches it.
constexpr int PatienceMs = 30000;
constexpr std::chrono::milliseconds Patience{PatienceMs};

// Without a window manager the game's X window is its menu bar above the
// client area, so the client area ends where the window ends.
constexpr int ClientHeight = TableHeight;
inline QPoint ClientOrigin(const QRect& outer) { return {outer.left(), outer.bottom() + 1 - ClientHeight}; }

// A private Xvfb (no window manager) with its own runtime directory.
class TXvfb {
public:
    explicit TXvfb(int width = 1024, int height = 768);
    ~TXvfb();
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;

    const std::string& Display() const { return DisplayName; }
    // A fresh mode-0700 XDG_RUNTIME_DIR shared by the programs of this session.
    const std::string& RuntimeDir() const { return Runtime; }
    // An environment entry naming a session bus that is not there: keeps Qt
    // from autolaunching one that would outlive the test.
    std::string NoSessionBus() const { return "DBUS_SESSION_BUS_ADDRESS=unix:path=" + Runtime + "/no-bus"; }

    // A program started in the session with a clean environment, standard
    // output and error captured together; killed when destroyed. extraEnv
    // holds "NAME=value" entries that override the defaults; "NAME=" with
    // nothing after it removes NAME.
    std::unique_ptr<TChild> Start(const std::string& path, const std::vector<std::string>& extraEnv = {},
                                  const std::vector<std::string>& args = {}) const;

private:
    std::string Runtime;
    std::unique_ptr<TChild> Server;
    std::string DisplayName;
};

struct TCursorImage {
    int Width = 0, Height = 0, XHot = 0, YHot = 0;
    unsigned long Serial = 0;
    std::vector<std::uint32_t> Pixels;  // ARGB, premultiplied, row by row

    QImage ToImage() const;
    bool SameImage(const TCursorImage& other) const
    {
        return Width == other.Width && Height == other.Height && XHot == other.XHot && YHot == other.YHot &&
               Pixels == other.Pixels;
    }
};

// One connection to the X server. Window ids are plain numbers here so that
// Xlib's macros stay out of test code.
class TX11 {
public:
    explicit TX11(const std::string& display);
    ~TX11();
    TX11(const TX11&) = delete;
    TX11& operator=(const TX11&) = delete;

    unsigned long Root();
    // Top-level windows of a process (by _NET_WM_PID); popups excluded unless asked.
    std::vector<unsigned long> WindowsOf(pid_t pid, bool viewableOnly = true, bool withPopups = false);
    // The process's first viewable top-level window that is no popup, or 0 on time-out.
    unsigned long WaitForWindow(pid_t pid, int timeoutMs = PatienceMs);
    bool Viewable(unsigned long window);

    // A text property (WM_NAME, _NET_WM_NAME, WM_CLASS, ...) as UTF-8;
    // WM_CLASS gives "instance/class".
    std::string TextProperty(unsigned long window, const char* name);
    // The values of a property of format 32, whatever its type (WM_NORMAL_HINTS,
    // _MOTIF_WM_HINTS, WM_TRANSIENT_FOR, _NET_CLIENT_LIST of the Root(), ...);
    // empty when it is missing.
    std::vector<long> Property32(unsigned long window, const char* name);
    // Outer rectangle of the X window in root coordinates.
    QRect Geometry(unsigned long window);
    // Moves a top-level window as a window manager would for the user.
    void MoveWindow(unsigned long window, int x, int y);
    // Gives a window the keyboard focus, as a window manager does for a new window.
    void Focus(unsigned long window);
    // The window that has the keyboard focus; 0 for none, 1 for pointer-root.
    unsigned long FocusedWindow();
    // What a person sees in that rectangle of the screen.
    QImage Grab(const QRect& rootRect);
    QImage GrabWindow(unsigned long window) { return Grab(Geometry(window)); }
    // The rectangle once two grabs a moment apart agree. The parts of one repaint
    // can reach the screen a little apart, so a grab at the first sign of a change
    // may still hold some of the old picture.
    QImage SettledGrab(const QRect& rootRect);

    // Real input through XTest; buttons 1 left, 2 middle, 3 right.
    void MoveTo(int x, int y);
    void Press(int button);
    void Release(int button);
    void Click(int x, int y, int button = 1);
    // Keys by keysym name ("Return", "Escape", "Alt_L", "m", "Right").
    void KeyDown(const char* keysym);
    void KeyUp(const char* keysym);
    void Tap(const char* keysym);
    // The pointer's position in root coordinates.
    QPoint Pointer();

    // The cursor the server shows right now.
    TCursorImage Cursor();

    // The desktop's X resources, as xrdb sets them ("Xft.dpi:\t192\n"); read by
    // programs started afterwards.
    void SetResources(const std::string& resources);

    // A plain window of one colour of this connection's own, mapped on top at
    // rect: another program's window when the connection is not the test's.
    // A window manager is asked to keep it there and above the others, even
    // above a window raised by a click.
    unsigned long CreateWindow(const QRect& rect, unsigned long rgb);
    // Unmaps, maps or destroys any client's window, as another program may.
    void Unmap(unsigned long window);
    void Map(unsigned long window);
    void Destroy(unsigned long window);

    // Whether a window manager answers a request (a new window's frame
    // extents) within timeoutMs. One may sit on requests it read while it
    // started until something new reaches it, so the request goes again
    // until it is answered.
    bool WindowManagerAnswers(int timeoutMs = PatienceMs);
    // The window manager's close request (WM_DELETE_WINDOW).
    void RequestClose(unsigned long window);
    void Sync();

private:
    struct _XDisplay* Dpy = nullptr;
};
