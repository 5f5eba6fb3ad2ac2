// SPDX-License-Identifier: GPL-3.0-or-later
// Watches the X events for the destruction of a window.
#include "outside_destroy.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

#include <xcb/xcb.h>

TWatchDestroyedFromOutside::TWatchDestroyedFromOutside(QWidget& window, std::function<void()> gone)
    : Window(&window), Gone(std::move(gone))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TWatchDestroyedFromOutside::~TWatchDestroyedFromOutside()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TWatchDestroyedFromOutside::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        // When Qt itself destroys the window (to make a new one, or at the end)
        // the widget no longer names it by the time the event comes.
        const WId current = Window ? Window->internalWinId() : 0;
        if (current != 0 && destroyed->window == current) {
            Dead.push_back(destroyed->window);
            Gone();
        }
    } else if (event->response_type == 0 && !Dead.empty()) {
        const std::uint32_t resource = static_cast<const xcb_generic_error_t*>(message)->resource_id;
        return std::find(Dead.begin(), Dead.end(), resource) != Dead.end();
    }
    return false;
}
