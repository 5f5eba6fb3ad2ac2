// SPDX-License-Identifier: GPL-3.0-or-later
// Frames through the Motif hints on X11, and the dialog kept in sight.
#include "window_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// From the Motif window manager's protocol, which every X window manager reads.
constexpr long HintsFunctions = 1L << 0;
constexpr long HintsDecorations = 1L << 1;
constexpr long FunctionMove = 1L << 2;
constexpr long FunctionMinimize = 1L << 3;
constexpr long FunctionClose = 1L << 5;
constexpr long DecorationBorder = 1L << 1;
constexpr long DecorationTitle = 1L << 3;
constexpr long DecorationMenu = 1L << 4;
constexpr long DecorationMinimize = 1L << 5;

xcb_connection_t* X11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void WriteMotifHints(QWidget& window, const TMotifHints& hints)
{
    xcb_connection_t* const c = X11Connection();
    if (!c || !window.windowHandle())
        return;
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), &error);
    std::free(error);
    if (!atom)
        return;
    // The property's items are 32 bits each on the wire, whatever a long is here.
    const std::array<std::uint32_t, 5> data{
        static_cast<std::uint32_t>(hints.Flags), static_cast<std::uint32_t>(hints.Functions),
        static_cast<std::uint32_t>(hints.Decorations), static_cast<std::uint32_t>(hints.InputMode),
        static_cast<std::uint32_t>(hints.Status)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom->atom,
                        atom->atom, 32, static_cast<std::uint32_t>(data.size()), data.data());
    std::free(atom);
    xcb_flush(c);
}

class TFrameKeeper : public QObject {
public:
    TFrameKeeper(QWidget& window, TFrame frame) : QObject(&window), Frame(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt writes its own hints when it makes the window and whenever the
        // flags change; the show event comes after both and before the map.
        if (event->type() == QEvent::Show)
            WriteMotifHints(*static_cast<QWidget*>(watched), MotifHintsFor(Frame));
        return false;
    }

private:
    TFrame Frame;
};

class TInSightKeeper : public QObject {
public:
    explicit TInSightKeeper(QWidget& dialog) : QObject(&dialog), Dialog(&dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && Dialog && Dialog->isVisible() &&
            (static_cast<QWidget*>(watched)->windowState() & Qt::WindowMinimized)) {
            // After the state change has been delivered everywhere, not inside it.
            QMetaObject::invokeMethod(this, &TInSightKeeper::BringBack, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void BringBack()
    {
        if (!Dialog || !Dialog->isVisible())
            return;
        for (QWidget* window : {Dialog->parentWidget() ? Dialog->parentWidget()->window() : nullptr, Dialog.data()})
            if (window && (window->windowState() & Qt::WindowMinimized))
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        Dialog->raise();
        Dialog->activateWindow();
    }

    QPointer<QWidget> Dialog;
};

}  // namespace

TMotifHints MotifHintsFor(TFrame frame)
{
    TMotifHints hints;
    hints.Flags = HintsFunctions | HintsDecorations;
    switch (frame) {
    case TFrame::Main:
        // Close belongs to the system menu; a fixed size leaves out resizing
        // and maximising.
        hints.Functions = FunctionMove | FunctionMinimize | FunctionClose;
        hints.Decorations = DecorationBorder | DecorationTitle | DecorationMenu | DecorationMinimize;
        break;
    case TFrame::Dialog:
        // Moved by its caption, closed by its buttons only.
        hints.Functions = FunctionMove;
        hints.Decorations = DecorationBorder | DecorationTitle;
        break;
    }
    return hints;
}

void AskForFrame(QWidget& window, TFrame frame)
{
    window.installEventFilter(new TFrameKeeper(window, frame));
    if (window.isVisible())
        WriteMotifHints(window, MotifHintsFor(frame));
}

void KeepDialogInSight(QWidget& dialog)
{
    auto* keeper = new TInSightKeeper(dialog);
    dialog.installEventFilter(keeper);
    if (QWidget* owner = dialog.parentWidget())
        owner->window()->installEventFilter(keeper);
}
