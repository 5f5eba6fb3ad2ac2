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

// Root and parent of window; null when the window is gone.
TReply<xcb_query_tree_reply_t> Tree(xcb_connection_t* c, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    TReply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), &error));
    std::free(error);
    return reply;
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
    const auto tree = Tree(c, own);
    if (!tree)
        return false;

    // Qt's global positions are scaled on a high-dpi desktop; the server's
    // are device pixels, and window-local ones scale without an offset.
    const QPointF local = QPointF(handle->mapFromGlobal(globalPos)) * handle->devicePixelRatio();
    xcb_generic_error_t* error = nullptr;
    const TReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, own, tree->root, static_cast<int16_t>(std::lround(local.x())),
                                  static_cast<int16_t>(std::lround(local.y()))),
        &error));
    std::free(error);
    // The server picks the topmost mapped child of the root that holds the point.
    if (!at || at->child == XCB_WINDOW_NONE)
        return false;
    const xcb_window_t top = at->child;
    if (top == own)
        return true;
    // Under a reparenting window manager the top is our frame: one of our ancestors.
    for (xcb_window_t parent = tree->parent; parent != tree->root && parent != XCB_WINDOW_NONE;) {
        if (parent == top)
            return true;
        const auto up = Tree(c, parent);
        if (!up)
            return false;
        parent = up->parent;
    }
    return false;
}
