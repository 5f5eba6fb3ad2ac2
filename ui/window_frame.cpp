// SPDX-License-Identifier: GPL-3.0-or-later
// Frames through the Motif hints on X11, title bars of the program's own on
// Wayland, and the dialog kept in sight.
#include "window_frame.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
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

// What goes into _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
struct TMotifHints {
    long Flags = 0;
    long Functions = 0;
    long Decorations = 0;
    long InputMode = 0;
    long Status = 0;
};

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

// Where Qt draws the title bar itself on Wayland, Qt 6.4 gives every window
// minimise, maximise and close buttons, whatever its flags, and cuts a narrow
// window's title short. There the window goes without Qt's title bar and
// draws its own: the title, and for the main window the system menu and the
// minimise box.
class TCaption : public QWidget {
public:
    static constexpr int Height = 22;

    TCaption(QWidget& window, TFrame frame) : QWidget(&window), Frame(frame)
    {
        setObjectName(QStringLiteral("Caption"));
        // The desktop's font, as a title bar has, not the window's own.
        setFont(QApplication::font());
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void Follow() { setGeometry(0, 0, parentWidget()->width(), Height); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool active = window()->isActiveWindow();
        painter.fillRect(rect(), active ? QColor(0, 0, 128) : QColor(128, 128, 128));
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        const QColor text = active ? QColor(Qt::white) : QColor(192, 192, 192);
        painter.setPen(text);
        const QRect titleArea = rect().adjusted(Frame == TFrame::Main ? Height + 2 : 4, 0,
                                                Frame == TFrame::Main ? -Height - 2 : -4, 0);
        painter.drawText(titleArea, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, titleArea.width()));
        if (Frame != TFrame::Main)
            return;
        // A bar for the system menu, a downward triangle for minimising.
        for (const QRect& box : {MenuBox(), MinimizeBox()}) {
            painter.fillRect(box, QColor(192, 192, 192));
            painter.setPen(Qt::black);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        }
        const QRect menu = MenuBox();
        painter.fillRect(QRect(menu.left() + 4, menu.center().y() - 1, menu.width() - 8, 3), Qt::black);
        const QRect minimize = MinimizeBox();
        const QPoint tip(minimize.center().x(), minimize.center().y() + 3);
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygon({tip, tip + QPoint(-4, -5), tip + QPoint(4, -5)}));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        if (Frame == TFrame::Main && MenuBox().contains(event->position().toPoint())) {
            ShowSystemMenu();
        } else if (Frame == TFrame::Main && MinimizeBox().contains(event->position().toPoint())) {
            window()->showMinimized();
        } else if (QWindow* handle = window()->windowHandle()) {
            // The compositor moves the window; a client cannot place itself.
            handle->startSystemMove();
        }
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate)
            update();
        return QWidget::event(e);
    }

private:
    QRect MenuBox() const { return {2, 2, Height - 4, Height - 4}; }
    QRect MinimizeBox() const { return {width() - Height + 2, 2, Height - 4, Height - 4}; }

    void ShowSystemMenu()
    {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Mi&nimize"), window(), &QWidget::showMinimized);
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Close"), window(), &QWidget::close);
        menu.exec(mapToGlobal(QPoint(0, height())));
    }

    TFrame Frame;
};

bool DrawsOwnCaption() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

class TFrameKeeper : public QObject {
public:
    TFrameKeeper(QWidget& window, TFrame frame) : QObject(&window), Frame(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto& window = *static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            // Qt writes its own hints when it makes the window and whenever the
            // flags change; the show event comes after both and before the map.
            WriteMotifHints(window, MotifHintsFor(Frame));
            break;
        case QEvent::Polish:
            if (DrawsOwnCaption() && !Caption)
                AddCaption(window);
            break;
        case QEvent::Resize:
            if (Caption)
                Caption->Follow();
            break;
        case QEvent::WindowTitleChange:
            if (Caption)
                Caption->update();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Once the window's own constructor has laid it out: the caption goes
    // above what it holds, and the window grows by the caption's height.
    void AddCaption(QWidget& window)
    {
        Caption = new TCaption(window, Frame);
        if (window.layout()) {
            window.setContentsMargins(0, TCaption::Height, 0, 0);
        } else {
            for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child != Caption && !child->isWindow())
                    child->move(child->pos() + QPoint(0, TCaption::Height));
            const QSize grown = window.size() + QSize(0, TCaption::Height);
            if (window.minimumSize() == window.maximumSize())
                window.setFixedSize(grown);
            else
                window.resize(grown);
        }
        Caption->Follow();
        Caption->show();
    }

    TFrame Frame;
    QPointer<TCaption> Caption;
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

void AskForFrame(QWidget& window, TFrame frame)
{
    // Before the window is made, so that Qt never makes its own title bar. Qt
    // drops the frameless hint beside button hints, which the caption draws.
    if (DrawsOwnCaption())
        window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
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
