// SPDX-License-Identifier: GPL-3.0-or-later
// The drag service on a small table window, driven by synthetic mouse events
// through the window, as the mouse grab routes them.
#include "drag_cursor_fixture.h"
#include "drag_test_window.h"
#include "shown_cursor.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Gives each test a fresh, exposed window and helpers that send mouse events to it. Positions are
// in window coordinates, as W->At returns them. The tests read W->Log, where the window's handlers
// record their calls in order, so clearing it just before a step leaves only what that step
// caused.
class DragServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        W = std::make_unique<TDragTestWindow>();
        W->move(100, 100);
        W->show();
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
        // Win belongs to the widget and is only valid for the current W. A test that replaces W
        // has to fetch it again.
        Win = W->windowHandle();
    }
    void TearDown() override
    {
        // A failed test may leave its override cursors behind.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        // Done here rather than left to the fixture's destructor, so the window is gone before the
        // test object is taken apart.
        W.reset();
    }

    void Press(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(Win, button, {}, pos);
    }
    void Release(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(Win, button, {}, pos);
    }
    void Move(QPoint pos) { QTest::mouseMove(Win, pos); }
    // A point outside the window's frame, in window coordinates.
    QPoint Outside() const { return QPoint(W->frameGeometry().width() + 40, W->height() / 2); }

    std::unique_ptr<TDragTestWindow> W;
    QWindow* Win = nullptr;
};

using TLog = std::vector<std::string>;

TEST_F(DragServiceTest, HandlersRunInTheFixedOrderAndTheCursorComesBack)
{
    // A cursor set before the drag lies under the drag's own on Qt's override stack, so the test
    // can tell whether the drag removes exactly what it added.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Starts as true, and the shape below starts empty, so the checks fail if the drop handler
    // never runs.
    bool grabbedDuringDrop = true;
    std::optional<Qt::CursorShape> cursorDuringDrop;
    W->OnDrop = [&] {
        grabbedDuringDrop = QWidget::mouseGrabber() != nullptr;
        cursorDuringDrop = QGuiApplication::overrideCursor()->shape();
    };

    Press(W->At(W->Card5));
    EXPECT_EQ(ShownCursor(), TShown::NG) << "a drag begins over its own source";
    Move(W->At(W->Card1));
    // Two pixels away but still on the same label, so the log gains one more Move with no Leave or
    // Enter.
    Move(W->At(W->Card1) + QPoint(2, 1));
    Release(W->At(W->Card1) + QPoint(2, 1));

    // Entering a target gives an Enter followed by a Move. At the release the target is left
    // first, then the drop runs, and the end handler comes last.
    EXPECT_EQ(W->Log, (TLog{"press card5", "over card5 Enter", "over card5 Move",
                            "over card5 Leave", "over card1 Enter", "over card1 Move",
                            "over card1 Move", "over card1 Leave", "drop card1 from card5",
                            "end card5 target card1"}));
    EXPECT_FALSE(grabbedDuringDrop) << "the grab ends before the drop";
    EXPECT_EQ(cursorDuringDrop, Qt::WaitCursor) << "the cursor from before the drag is back at the drop";
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // One restore must empty the stack. If the drag had left a cursor of its own behind, the next
    // check would still find one.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(W->Drag.Dragging());
    EXPECT_FALSE(W->Card5->hasMouseTracking()) << "tracking is the source's own again";
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

struct TPlaceCase {
    const char* Place;
    // Takes the window as an argument because a point can only be worked out once the window is
    // laid out.
    std::function<QPoint(TDragTestWindow&)> Point;   // null: outside the window
    bool BackEnabled;
    const char* Target;
    TShown Cursor;
};

TEST_F(DragServiceTest, EachKindOfPlaceGivesItsTargetAndCursor)
{
    // Turns a pointer to a member of the window into a function that finds that control's point,
    // so the table can name controls before W is involved.
    const auto at = [](auto member) {
        return [member](TDragTestWindow& w) { return w.At(w.*member); };
    };
    const TPlaceCase cases[] = {
        {"a foundation that takes the card", at(&TDragTestWindow::Card1), true, "card1", TShown::OK},
        {"a discard row, stock card", at(&TDragTestWindow::Sute1), true, "sute1", TShown::OK},
        {"a label saying NG", at(&TDragTestWindow::Point), true, "l_point", TShown::NG},
        {"a label whose handler refuses", at(&TDragTestWindow::Card2), true, "card2", TShown::NoDrop},
        {"the hidden row", at(&TDragTestWindow::Sute4), true, "Form1", TShown::NG},
        {"the bevel", at(&TDragTestWindow::Bevel), true, "Bevel1", TShown::NoDrop},
        {"Back enabled", at(&TDragTestWindow::Backbtn), true, "Backbtn", TShown::NoDrop},
        // Qt drops a move to the point the pointer is already at.
        {"Back disabled", [](TDragTestWindow& w) { return w.At(w.Backbtn) + QPoint(3, 0); }, false,
         "Form1", TShown::NG},
        {"the menu bar", [](TDragTestWindow& w) { return w.menuBar()->geometry().center(); }, true,
         "Form1", TShown::NG},
        {"the background", [](TDragTestWindow& w) { return w.At(w.Card2) + QPoint(0, 34); }, true,
         "Form1", TShown::NG},
        {"the source itself", at(&TDragTestWindow::Card5), true, "card5", TShown::NG},
        {"outside the window", nullptr, true, "none", TShown::NoDrop},
    };

    Press(W->At(W->Card5));
    // The cases share a single drag, so each move starts where the previous case left the pointer.
    // That is why the disabled Back, which follows the enabled one, is aimed 3 pixels to the side.
    for (const TPlaceCase& c : cases) {
        SCOPED_TRACE(c.Place);
        // Set before the move, since the target is worked out when the pointer arrives: a disabled
        // Back gives way to the form behind it.
        W->Backbtn->setEnabled(c.BackEnabled);
        const QPoint pos = c.Point ? c.Point(*W) : Outside();
        Move(pos);
        EXPECT_EQ(NameOf(W->Drag.DragTarget()), c.Target);
        // Asking directly with a screen position must agree with the target that the drag reached
        // through mouse events.
        EXPECT_EQ(NameOf(W->Drag.FindTarget(W->mapToGlobal(pos))), c.Target);
        EXPECT_EQ(ShownCursor(), c.Cursor) << "shown: " << ShownName(ShownCursor())
                                           << ", expected: " << ShownName(c.Cursor);
    }
    Release(Outside());
    EXPECT_EQ(ShownCursor(), TShown::None);
}

TEST_F(DragServiceTest, FindsTheFrameAsTheWindowWhereThereIsOne)
{
    const QRect frame = W->frameGeometry();
    const QRect inner = W->geometry();
    // Without a title bar the frame and the inner area share their top edge, and there is no strip
    // to test.
    if (frame.top() == inner.top())
        GTEST_SKIP() << "this platform draws no frame";
    const QPoint onFrame(inner.center().x(), frame.top());
    EXPECT_EQ(NameOf(W->Drag.FindTarget(onFrame)), "Form1");
    // The frame's top row still counts as the window; one pixel higher is outside it.
    EXPECT_EQ(NameOf(W->Drag.FindTarget(onFrame - QPoint(0, 1))), "none");
}

struct TDropCase {
    const char* Place;
    std::function<QPoint(TDragTestWindow&)> Point;
    // A target that accepts is named in the end entry even when it has no drop handler. One that
    // refuses, or has no handlers, leaves "none".
    TLog Tail;   // the log from the release on
};

TEST_F(DragServiceTest, ADropActsOnlyWhereTheTargetTookTheDrag)
{
    const TDropCase cases[] = {
        {"a discard row", [](TDragTestWindow& w) { return w.At(w.Sute1); },
         {"over sute1 Leave", "drop sute1 from card5", "end card5 target sute1"}},
        {"a label with no drop handler", [](TDragTestWindow& w) { return w.At(w.Point); },
         {"over l_point Leave", "end card5 target l_point"}},
        {"a label whose handler refuses", [](TDragTestWindow& w) { return w.At(w.Card2); },
         {"over card2 Leave", "end card5 target none"}},
        {"the bevel, no handlers", [](TDragTestWindow& w) { return w.At(w.Bevel); },
         {"end card5 target none"}},
        {"outside", nullptr, {"end card5 target none"}},
    };
    for (const TDropCase& c : cases) {
        SCOPED_TRACE(c.Place);
        const QPoint pos = c.Point ? c.Point(*W) : Outside();
        Press(W->At(W->Card5));
        Move(pos);
        // Drops the entries of the press and the move, so that only the release is compared.
        W->Log.clear();
        Release(pos);
        EXPECT_EQ(W->Log, c.Tail);
        EXPECT_FALSE(W->Drag.Dragging());
    }
}

TEST_F(DragServiceTest, WhereAnotherWindowCoversTheTableNothingTakesTheDrag)
{
    // Another window over the right half of sute1.
    const QRect row(W->Sute1->mapToGlobal(QPoint(0, 0)), W->Sute1->size());
    // Moves just the left edge inwards by half the width: a row 200 wide is covered from 100
    // onwards.
    const QRect covered = row.adjusted(row.width() / 2, 0, 0, 0);
    const QWidget* askedFor = nullptr;
    // The probe stands in for a real second window. It answers whether the table is on top at a
    // screen position, and askedFor records which window the service asked about.
    W->Drag.SetOnTopProbe([&](const QWidget* window, const QPoint& globalPos) {
        askedFor = window;
        return !covered.contains(globalPos);
    });
    const QPoint open = W->mapFromGlobal(row.topLeft() + QPoint(10, 10));
    const QPoint hidden = W->mapFromGlobal(covered.center());

    Press(W->At(W->Card5));
    Move(open);
    EXPECT_EQ(NameOf(W->Drag.DragTarget()), "sute1");
    EXPECT_EQ(ShownCursor(), TShown::OK);
    EXPECT_EQ(askedFor, W.get());
    Move(hidden);
    EXPECT_EQ(W->Drag.DragTarget(), nullptr) << "the row under the other window took the drag";
    EXPECT_EQ(ShownCursor(), TShown::NoDrop);
    W->Log.clear();
    // The drag had already left sute1 when it moved under the cover, so the release finds no
    // target to leave or drop on.
    Release(hidden);
    EXPECT_EQ(W->Log, (TLog{"end card5 target none"})) << "a release over the other window dropped the card";
}

TEST_F(DragServiceTest, ARightButtonDragLastsUntilTheLeftButtonIsReleased)
{
    // The right release comes over card1, which would take the card, so a drag that ended there
    // would show up at once.
    Press(W->At(W->Card5), Qt::RightButton);
    Release(W->At(W->Card1), Qt::RightButton);
    EXPECT_TRUE(W->Drag.Dragging()) << "releasing the right button dropped the card";
    // With no button held, the move still has to reach the drag.
    Move(W->At(W->Sute1));
    EXPECT_EQ(NameOf(W->Drag.DragTarget()), "sute1");
    EXPECT_EQ(ShownCursor(), TShown::OK);
    Press(W->At(W->Sute1), Qt::MiddleButton);
    Release(W->At(W->Sute1), Qt::MiddleButton);
    Press(W->At(W->Sute1));
    EXPECT_TRUE(W->Drag.Dragging());
    EXPECT_EQ(NameOf(W->Drag.DragSource()), "card5") << "a press during a drag started another";
    W->Log.clear();
    Release(W->At(W->Sute1));
    EXPECT_EQ(W->Log, (TLog{"over sute1 Leave", "drop sute1 from card5", "end card5 target sute1"}));
    // Tracking lets moves arrive with no button held. It has to be off again afterwards, as it was
    // before the drag.
    EXPECT_FALSE(W->Card5->hasMouseTracking());
}

TEST_F(DragServiceTest, ASecondBeginDragDuringADragIsIgnored)
{
    Press(W->At(W->Card5));
    W->Log.clear();
    // Called directly because a mouse press goes to the widget holding the grab and could not ask
    // for a drag from sute1.
    W->Drag.BeginDrag(W->Sute1, W->mapToGlobal(W->At(W->Sute1)));
    EXPECT_EQ(NameOf(W->Drag.DragSource()), "card5");
    EXPECT_EQ(QWidget::mouseGrabber(), W->Card5);
    EXPECT_TRUE(W->Log.empty()) << "the ignored request called handlers";
    Release(W->At(W->Card5));
    // The source accepts its own drag, so it is named as the target, but no drop is logged.
    EXPECT_EQ(W->Log, (TLog{"over card5 Leave", "end card5 target card5"}));
}

struct TLossCase {
    const char* What;
    std::function<void(TDragTestWindow&)> Lose;
    // The log expected from the loss on. It is empty when the source has been destroyed, since not
    // even the end handler may run then.
    TLog Log;
};

TEST_F(DragServiceTest, LosingTheGrabEndsTheDragOnce)
{
    const TLossCase cases[] = {
        {"the window hidden", [](TDragTestWindow& w) { w.hide(); },
         {"over card1 Leave", "end card5 target none"}},
        // Handlers read their source, so none runs once it is gone.
        {"the source destroyed", [](TDragTestWindow& w) { delete w.Card5; }, {}},
    };
    for (const TLossCase& c : cases) {
        SCOPED_TRACE(c.What);
        W = std::make_unique<TDragTestWindow>();
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
        // The old native window went away with the old W, so events have to go to the new one.
        Win = W->windowHandle();
        const QPoint card1 = W->At(W->Card1);
        Press(W->At(W->Card5));
        Move(card1);
        W->Log.clear();
        // After this call W->Card5 may no longer exist, so nothing further down may use it.
        c.Lose(*W);
        EXPECT_EQ(ShownCursor(), TShown::None);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        // Lets queued events run before the log is read, so a late second ending would be caught
        // too.
        QCoreApplication::processEvents();
        EXPECT_EQ(W->Log, c.Log);
        EXPECT_FALSE(W->Drag.Dragging());
        W->Log.clear();
        // Shown again so that the release has a window to arrive at; the ended drag must not react
        // to it.
        W->show();
        Release(card1);
        EXPECT_TRUE(W->Log.empty()) << "a finished drag ran handlers again";
    }
}

TEST_F(DragServiceTest, ADropThatHidesTheSourceEndsTheDragOnce)
{
    // As when the stock's last card is laid down.
    W->OnDrop = [this] { W->Card5->hide(); };
    Press(W->At(W->Card5));
    Move(W->At(W->Sute1));
    W->Log.clear();
    Release(W->At(W->Sute1));
    EXPECT_EQ(W->Log, (TLog{"over sute1 Leave", "drop sute1 from card5", "end card5 target sute1"}));
}

class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        // False passes the event on, so the labels still paint as usual while they are counted.
        return false;
    }
};

TEST_F(DragServiceTest, CursorChangesRepaintNoLabel)
{
    TPaintCounter counter;
    for (QWidget* label : {static_cast<QWidget*>(W->Card1), static_cast<QWidget*>(W->Card5),
                           static_cast<QWidget*>(W->Sute1), static_cast<QWidget*>(W->Point)})
        label->installEventFilter(&counter);
    // Lets the paints still due from showing the window happen now, so the count can start from
    // zero.
    QCoreApplication::processEvents();
    counter.Paints = 0;

    Press(W->At(W->Card5));
    for (const QWidget* place : {static_cast<QWidget*>(W->Card1), static_cast<QWidget*>(W->Sute1),
                                 static_cast<QWidget*>(W->Point), static_cast<QWidget*>(W->Card5)})
        Move(W->At(place));
    Release(Outside());
    // Repaints are queued, so without this any that the drag caused would not have been counted
    // yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.Paints, 0);
}

} // namespace
