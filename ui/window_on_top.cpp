// SPDX-License-Identifier: GPL-3.0-or-later
// The stacking check on X11: the root's child under the point is the window
// itself or the window manager's frame around it.
#include "window_on_top.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct TFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFree>;

// The window's place in the server's tree: its root, and the child of the root
// that holds it (itself, or a window manager's frame). Asked once, not on every
// pointer movement, and asked again when the answer no longer fits.
struct TPlace {
    xcb_window_t Own = XCB_WINDOW_NONE;
    xcb_window_t Root = XCB_WINDOW_NONE;
    xcb_window_t TopLevel = XCB_WINDOW_NONE;
};
TPlace Known;

bool Learn(xcb_connection_t* c, xcb_window_t own)
{
    Known = {};
    TPlace place{own, XCB_WINDOW_NONE, own};
    for (xcb_window_t w = own;;) {
        xcb_generic_error_t* error = nullptr;
        const TReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), &error));
        std::free(error);
        if (!tree)
            return false;   // the window is gone
        place.Root = tree->root;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        w = place.TopLevel = tree->parent;
    }
    Known = place;
    return true;
}

} // namespace

bool ShowsOnTop(const QWidget* window, const QPoint& globalPos)
{
    // The offscreen platform answers for X11 too, but with no connection.
    auto* x11 = qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    xcb_connection_t* const c = x11 ? x11->connection() : nullptr;
    const QWindow* handle = window->windowHandle();
    if (!c || !handle || !handle->handle())
        return true;
    const auto own = static_cast<xcb_window_t>(handle->winId());
    if (Known.Own != own && !Learn(c, own))
        return false;

    // Qt's global positions are scaled on a high-dpi desktop; the server's
    // are device pixels, and window-local ones scale without an offset.
    const QPointF local = QPointF(handle->mapFromGlobal(globalPos)) * handle->devicePixelRatio();
    xcb_generic_error_t* error = nullptr;
    const TReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, own, Known.Root, static_cast<int16_t>(std::lround(local.x())),
                                  static_cast<int16_t>(std::lround(local.y()))),
        &error));
    std::free(error);
    if (!at) {
        Known = {};
        return false;
    }
    // The server names the topmost mapped child of the root that holds the point.
    if (at->child == Known.TopLevel)
        return true;
    // A window manager may have framed the window anew since it was learnt.
    return Learn(c, own) && at->child == Known.TopLevel;
}
