// SPDX-License-Identifier: GPL-3.0-or-later
// Watches the X events for the destruction of the main window.
#include "outside_destroy.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

TQuitWhenDestroyedFromOutside::TQuitWhenDestroyedFromOutside(QWidget& window) : Window(&window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool TQuitWhenDestroyedFromOutside::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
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
            Gone = destroyed->window;
            QCoreApplication::quit();
        }
    } else if (event->response_type == 0 && Gone != 0) {
        // Until the program ends Qt still draws on the window it does not know
        // is gone; the errors that earns tell nothing.
        return static_cast<const xcb_generic_error_t*>(message)->resource_id == Gone;
    }
    return false;
}
