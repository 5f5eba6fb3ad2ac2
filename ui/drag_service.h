// SPDX-License-Identifier: GPL-3.0-or-later
// Drag and drop of the table's cards, on Qt's mouse grab and mouse events:
// starts at once on a press, ends only at the release of the left button, and
// shows the cursor that the drag source carries where the target takes the drag.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

enum class TDragState { Enter, Leave, Move };

class TDragService : public QObject {
    Q_OBJECT
public:
    // sender: the drag target; source: the drag source; x, y in the target's
    // coordinates. Clearing accept refuses the drop.
    using DragOverHandler = std::function<void(QObject* sender, QObject* source, int x, int y,
                                               TDragState state, bool& accept)>;
    // sender: the drag target; x, y in its coordinates.
    using DropHandler = std::function<void(QObject* sender, QObject* source, int x, int y)>;
    // sender: the drag source; target: the control that took the drop, or null
    // when none did; x, y in the target's coordinates (the source's when null).
    using EndDragHandler = std::function<void(QObject* sender, QObject* target, int x, int y)>;
    // The drag cursor index that a source carries; read after every drag-over call.
    using DragCursorReader = std::function<int(QObject* source)>;
    // Whether the main window is what the screen shows at a global position,
    // rather than another window stacked above it.
    using OnTopProbe = std::function<bool(const QWidget* window, const QPoint& globalPos)>;

    // mainWindow is the target wherever no other target lies inside its frame.
    explicit TDragService(QWidget* mainWindow, QObject* parent = nullptr);
    ~TDragService() override;

    // Registering a handler also makes the widget a drag target. The main
    // window is always one and may have a drag-over handler of its own.
    void SetDragOver(QWidget* target, DragOverHandler handler);
    void SetDragDrop(QWidget* target, DropHandler handler);
    void SetEndDrag(QWidget* source, EndDragHandler handler);
    // A target with no handlers: it refuses, and hides what lies beneath it.
    void AddTarget(QWidget* target);
    // By default the index is the source's dynamic property "DragCursor" (0 if
    // unset); a reader can take it from elsewhere, such as TTableLabel's member.
    void SetDragCursorReader(DragCursorReader reader);
    // By default the window system is asked (ShowsOnTop); null restores that.
    void SetOnTopProbe(OnTopProbe probe);

    // Starts a drag with source at once, giving the first feedback at
    // globalPos (or the pointer's position); ignored while a drag is under way.
    void BeginDrag(QWidget* source, const QPoint& globalPos);
    void BeginDrag(QWidget* source);

    // True from BeginDrag until the source's end-of-drag handler has returned.
    // A drag whose source is hidden (with its window, say), whose window is
    // unmapped or destroyed from outside, or whose source is destroyed ends
    // at once: grab, cursor and tracking are restored and no mouse event acts
    // any more; the target's Leave and the source's end of drag (with no
    // target) follow from the event loop if the source still exists. Nothing
    // is dropped, and no handler runs twice.
    bool Dragging() const { return Phase != TPhase::Idle; }
    QWidget* DragSource() const { return Source; }
    QWidget* DragTarget() const { return Target; }

    // The target under a global position: a registered visible, enabled widget
    // of the main window; else the main window inside its frame; else null,
    // also where another window covers the main window.
    QWidget* FindTarget(const QPoint& globalPos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TPhase { Idle, Dragging, Finishing };

    void MoveTo(const QPoint& globalPos);
    bool CallDragOver(QWidget* target, const QPoint& globalPos, TDragState state);
    void ShowCursor(int index);
    // The left release: ends the grab, then Leave, the drop and the end of drag.
    void Finish(const QPoint& globalPos);
    // The grab lost (the source hidden or destroyed): nothing is dropped.
    void Lose();
    void Stop();
    // Gives the source back its events, grab and tracking, and the cursor from
    // before the drag; runs no handler, so the destructor may use it too.
    void LetGo();
    void Conclude(const QPoint& globalPos, bool drop);
    void Forget(QObject* widget);
    void Watch(QWidget* widget);

    QPointer<QWidget> MainWindow;
    std::unordered_map<QObject*, DragOverHandler> DragOverHandlers;
    std::unordered_map<QObject*, DropHandler> DropHandlers;
    std::unordered_map<QObject*, EndDragHandler> EndDragHandlers;
    std::unordered_set<QObject*> Targets;
    std::unordered_set<QObject*> Watched;
    DragCursorReader ReadDragCursor;
    OnTopProbe OnTop;

    TPhase Phase = TPhase::Idle;
    QPointer<QWidget> Source;
    // The source's top-level window: unmapped, it no longer holds the grab.
    QPointer<QWindow> SourceWindow;
    QPointer<QWidget> Target;
    QPoint LastPos;
    bool SourceHadTracking = false;
    std::optional<int> ShownIndex;   // nullopt: no override cursor set; -1: no-drop
    QMetaObject::Connection SourceDestroyed;
};
