// SPDX-License-Identifier: GPL-3.0-or-later
// Drag and drop on the mouse grab: target finding, drag-over calls, the cursor
// feedback and the fixed order of drop and end of drag.
#include "drag_service.h"

#include "cursor_table.h"
#include "window_on_top.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QVariant>

namespace {

constexpr int NoDropIndex = -1;

int DragCursorProperty(QObject* source)
{
    return source->property("DragCursor").toInt();
}

QPoint GlobalPos(const QEvent* event)
{
    return static_cast<const QMouseEvent*>(event)->globalPosition().toPoint();
}

} // namespace

TDragService::TDragService(QWidget* mainWindow, QObject* parent)
    : QObject(parent), MainWindow(mainWindow), ReadDragCursor(DragCursorProperty), OnTop(ShowsOnTop)
{
}

TDragService::~TDragService()
{
    // No handler runs from here: their owners may already be going.
    if (Phase == TPhase::Idle)
        return;
    LetGo();
}

void TDragService::Watch(QWidget* widget)
{
    if (Watched.insert(widget).second)
        connect(widget, &QObject::destroyed, this, [this](QObject* gone) { Forget(gone); });
}

void TDragService::Forget(QObject* widget)
{
    DragOverHandlers.erase(widget);
    DropHandlers.erase(widget);
    EndDragHandlers.erase(widget);
    Targets.erase(widget);
    Watched.erase(widget);
}

void TDragService::SetDragOver(QWidget* target, DragOverHandler handler)
{
    Watch(target);
    Targets.insert(target);
    DragOverHandlers[target] = std::move(handler);
}

void TDragService::SetDragDrop(QWidget* target, DropHandler handler)
{
    Watch(target);
    Targets.insert(target);
    DropHandlers[target] = std::move(handler);
}

void TDragService::SetEndDrag(QWidget* source, EndDragHandler handler)
{
    Watch(source);
    EndDragHandlers[source] = std::move(handler);
}

void TDragService::AddTarget(QWidget* target)
{
    Watch(target);
    Targets.insert(target);
}

void TDragService::SetDragCursorReader(DragCursorReader reader)
{
    ReadDragCursor = reader ? std::move(reader) : DragCursorReader(DragCursorProperty);
}

void TDragService::SetOnTopProbe(OnTopProbe probe)
{
    OnTop = probe ? std::move(probe) : OnTopProbe(ShowsOnTop);
}

QWidget* TDragService::FindTarget(const QPoint& globalPos) const
{
    if (!MainWindow || !MainWindow->isVisible() || !MainWindow->frameGeometry().contains(globalPos))
        return nullptr;
    // The pointer is over the window that shows there, ours or not; a drop
    // must never reach a row that the player cannot see.
    if (!OnTop(MainWindow, globalPos))
        return nullptr;
    // childAt passes over hidden widgets; a disabled one lets the search go on
    // to what contains it.
    for (QWidget* w = MainWindow->childAt(MainWindow->mapFromGlobal(globalPos));
         w && w != MainWindow; w = w->parentWidget()) {
        if (Targets.count(w) && w->isVisible() && w->isEnabled())
            return w;
    }
    return MainWindow;
}

void TDragService::BeginDrag(QWidget* source)
{
    BeginDrag(source, QCursor::pos());
}

void TDragService::BeginDrag(QWidget* source, const QPoint& globalPos)
{
    if (Phase != TPhase::Idle || !source)
        return;
    Phase = TPhase::Dragging;
    Source = source;
    Target = nullptr;
    ShownIndex.reset();
    // Under a grab, moves with no button held reach the grabber only while it
    // tracks the mouse.
    SourceHadTracking = source->hasMouseTracking();
    source->setMouseTracking(true);
    source->installEventFilter(this);
    // The X server ends the grab when the window is unmapped, with no event
    // to the source; only the window learns that it is no longer exposed.
    SourceWindow = source->window()->windowHandle();
    if (SourceWindow)
        SourceWindow->installEventFilter(this);
    source->grabMouse();
    SourceDestroyed = connect(source, &QObject::destroyed, this,
                              [this] { Lose(); });
    MoveTo(globalPos);
}

bool TDragService::CallDragOver(QWidget* target, const QPoint& globalPos, TDragState state)
{
    const auto found = DragOverHandlers.find(target);
    if (found == DragOverHandlers.end())
        return false;
    // A copy, so that a handler may register handlers anew while it runs.
    const DragOverHandler handler = found->second;
    const QPoint local = target->mapFromGlobal(globalPos);
    bool accept = true;
    handler(target, Source, local.x(), local.y(), state, accept);
    return accept;
}

void TDragService::MoveTo(const QPoint& globalPos)
{
    LastPos = globalPos;
    QWidget* found = FindTarget(globalPos);
    if (found != Target) {
        if (Target)
            CallDragOver(Target, globalPos, TDragState::Leave);
        if (Phase != TPhase::Dragging)
            return;
        Target = found;
        if (Target)
            CallDragOver(Target, globalPos, TDragState::Enter);
        if (Phase != TPhase::Dragging)
            return;
    }
    const bool accepted = Target && CallDragOver(Target, globalPos, TDragState::Move);
    if (Phase != TPhase::Dragging)
        return;
    ShowCursor(accepted && Source ? ReadDragCursor(Source) : NoDropIndex);
}

void TDragService::ShowCursor(int index)
{
    if (ShownIndex == index)
        return;
    const QCursor cursor = index == NoDropIndex ? QCursor(Qt::ForbiddenCursor)
                                                : TCursorTable::Cursor(index);
    // An override cursor, not the widget's own: the X server shows it under
    // the grab also outside the window, and no widget is touched.
    if (ShownIndex)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
    ShownIndex = index;
}

void TDragService::Stop()
{
    // From here no mouse event, hide or second release can end the drag again.
    Phase = TPhase::Finishing;
    LetGo();
}

void TDragService::LetGo()
{
    disconnect(SourceDestroyed);
    if (SourceWindow) {
        SourceWindow->removeEventFilter(this);
        SourceWindow = nullptr;
    }
    if (Source) {
        Source->removeEventFilter(this);
        if (QWidget::mouseGrabber() == Source)
            Source->releaseMouse();
        Source->setMouseTracking(SourceHadTracking);
    }
    if (ShownIndex) {
        QGuiApplication::restoreOverrideCursor();
        ShownIndex.reset();
    }
}

void TDragService::Conclude(const QPoint& globalPos, bool drop)
{
    const QPointer<QWidget> source = Source;
    // Handlers read their source; with it gone there is nobody to tell.
    const QPointer<QWidget> target = source ? Target : nullptr;
    const bool took = target && CallDragOver(target, globalPos, TDragState::Leave);
    if (drop && took && target) {
        const auto found = DropHandlers.find(target.data());
        if (found != DropHandlers.end()) {
            // A copy, so that the handler may register handlers anew.
            const DropHandler handler = found->second;
            const QPoint local = target->mapFromGlobal(globalPos);
            handler(target, source, local.x(), local.y());
        }
    }
    if (source) {
        const auto found = EndDragHandlers.find(source.data());
        if (found != EndDragHandlers.end()) {
            const EndDragHandler handler = found->second;
            QWidget* const endTarget = drop && took && target ? target.data() : nullptr;
            const QPoint local = (endTarget ? endTarget : source.data())->mapFromGlobal(globalPos);
            handler(source, endTarget, local.x(), local.y());
        }
    }
    Phase = TPhase::Idle;
    Source = nullptr;
    Target = nullptr;
}

void TDragService::Finish(const QPoint& globalPos)
{
    if (Phase != TPhase::Dragging)
        return;
    Stop();
    Conclude(globalPos, true);
}

void TDragService::Lose()
{
    if (Phase != TPhase::Dragging)
        return;
    Stop();
    // The source may be hidden by its own destructor; the handlers hear of
    // the end from the event loop, and only if the source is still there.
    QMetaObject::invokeMethod(this, [this, pos = LastPos] { Conclude(pos, false); },
                              Qt::QueuedConnection);
}

bool TDragService::eventFilter(QObject* watched, QEvent* event)
{
    if (Phase == TPhase::Dragging && watched == SourceWindow && event->type() == QEvent::Expose
        && !SourceWindow->isExposed()) {
        Lose();
        return false;
    }
    if (Phase != TPhase::Dragging || watched != Source)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        MoveTo(GlobalPos(event));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
        // Other buttons start nothing and open nothing while a drag lasts.
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const QPoint pos = GlobalPos(event);
            // A release away from the last movement moves there first.
            if (pos != LastPos)
                MoveTo(pos);
            Finish(pos);
        }
        return true;
    case QEvent::Hide:
        // Hiding ends the grab, and no release would reach us any more.
        Lose();
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}
