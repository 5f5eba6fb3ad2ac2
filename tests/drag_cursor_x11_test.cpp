// SPDX-License-Identifier: GPL-3.0-or-later
// The drag on a real X server: real pointer input through XTest, the cursor
// that the server shows read back through XFixes, and windows of this and of
// another X client over the table.
#include "drag_cursor_fixture.h"
#include "drag_test_window.h"
#include "x11_session.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Long enough that only a fault reaches it, even on a loaded two-core machine.
constexpr int Patience = 30000;

// Picture and hot spot are compared together, so a cursor with the right image but the wrong
// active point does not count as equal. QImage compares pixels, not handles, which lets a picture
// read from the server equal one built here.
struct TShownCursor {
    QImage Image;   // ARGB32, premultiplied as the server gives it
    QPoint HotSpot;
    bool operator==(const TShownCursor&) const = default;
};

// Holds one X connection for input and for reading the cursor, and one table window. Input goes
// through the server and comes back to the program as ordinary events, so the helpers run Qt's
// event loop after each step, and checks on the result wait for it instead of looking once.
class DragCursorX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still runs and then resets
        // pointers that are empty.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server";
        const char* display = std::getenv("DISPLAY");
        ASSERT_NE(display, nullptr);
        X = std::make_unique<TX11>(display);
        W = std::make_unique<TDragTestWindow>();
        W->move(20, 20);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
        // The system's cursor theme decides how the forbidden cursor looks, so its picture is
        // taken from the server at run time. The window must already be exposed, because the
        // capture puts the pointer over it.
        NoDrop = CaptureOf(QCursor(Qt::ForbiddenCursor));
    }
    void TearDown() override
    {
        W.reset();
        X.reset();
    }

    TShownCursor Shown() const
    {
        const TCursorImage shown = X->Cursor();
        return {shown.ToImage(), QPoint(shown.XHot, shown.YHot)};
    }
    // What the server shows for cursor, as an override over the window.
    TShownCursor CaptureOf(const QCursor& cursor)
    {
        MoveTo(W->mapToGlobal(W->At(W->Point)));
        // The cursor before the override is the mark for noticing the change. An override that
        // looks the same as this one would wait out the whole of Patience and fail.
        const TShownCursor before = Shown();
        QGuiApplication::setOverrideCursor(cursor);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(Shown() == before); }, Patience))
            << "the override cursor never reached the server";
        // Read before the override is restored, since afterwards the server goes back to the
        // window's own cursor.
        TShownCursor captured = Shown();
        QGuiApplication::restoreOverrideCursor();
        return captured;
    }
    static TShownCursor Expected(int index)
    {
        const QCursor cursor = TCursorTable::Cursor(index);
        // Converted to the format of the server's image, because images in different formats do
        // not compare equal.
        return {cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                cursor.hotSpot()};
    }
    // Polls until the server shows the expected cursor. On a time-out it saves the one shown
    // instead, with what as the file name, so that a failure can be looked at.
    bool WaitShown(const TShownCursor& expected, const char* what)
    {
        const bool seen = QTest::qWaitFor([&] { return Shown() == expected; }, Patience);
        if (!seen)
            Save(Shown(), what);
        return seen;
    }
    // Captures go to SUMWIN_CAPTURE_DIR, magnified, when it is set.
    static void Save(const TShownCursor& cursor, const char* what)
    {
        if (const char* dir = std::getenv("SUMWIN_CAPTURE_DIR")) {
            QImage shown(cursor.Image.size(), QImage::Format_ARGB32);
            // A plain backing colour, so that both black and white parts of a cursor stand out
            // where it is transparent.
            shown.fill(QColor(96, 128, 160));
            // The painter is a temporary that ends with this statement, so the drawing is finished
            // before the image is scaled.
            QPainter(&shown).drawImage(0, 0, cursor.Image);
            shown.scaled(shown.size() * 12).save(QString("%1/%2.png").arg(dir, what));
        }
    }

    void MoveTo(QPoint global)
    {
        X->MoveTo(global.x(), global.y());
        QTest::qWait(50);
    }
    void Button(int button, bool down)
    {
        if (down)
            X->Press(button);
        else
            X->Release(button);
        QTest::qWait(50);
    }
    QPoint Over(const QWidget* widget) const { return W->mapToGlobal(W->At(widget)); }
    QPoint OutsideWindow() const
    {
        // Measured from the frame, so the point is clear of the window manager's border too. The
        // screen has to reach at least 100 pixels beyond the window.
        return W->frameGeometry().bottomRight() + QPoint(100, 100);
    }

    std::unique_ptr<TX11> X;
    std::unique_ptr<TDragTestWindow> W;
    TShownCursor NoDrop;
};

// X's own button numbers, as the server expects them. Qt's constants cannot stand in for them:
// Qt::RightButton is 2, which X takes for the middle button.
constexpr int LeftButton = 1;
constexpr int RightButton = 3;

TEST_F(DragCursorX11Test, TheServerShowsNGOnTheSourceOKOnATakerAndNoDropOutside)
{
    // If the two pictures were equal, seeing the no-drop cursor outside the window would prove
    // nothing.
    ASSERT_FALSE(NoDrop == Expected(DropNG));
    Save(NoDrop, "nodrop");
    MoveTo(Over(W->Card5));
    Button(LeftButton, true);
    EXPECT_TRUE(WaitShown(Expected(DropNG), "at-press")) << "not the NG cursor at the press";
    Save(Shown(), "ng");
    MoveTo(Over(W->Card1));
    EXPECT_TRUE(WaitShown(Expected(DropOK), "over-card1")) << "not the OK cursor over a taker";
    Save(Shown(), "ok");
    MoveTo(OutsideWindow());
    EXPECT_TRUE(WaitShown(NoDrop, "outside")) << "not the no-drop cursor outside the window";
    MoveTo(Over(W->Sute1));
    EXPECT_TRUE(WaitShown(Expected(DropOK), "over-sute1"));
    Button(LeftButton, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !W->Drag.Dragging(); }, Patience));
    // Guards the access to the last two entries below; the drop has to be logged before the end of
    // the drag.
    ASSERT_GE(W->Log.size(), 2u);
    EXPECT_EQ(W->Log[W->Log.size() - 2], "drop sute1 from card5");
    EXPECT_EQ(W->Log.back(), "end card5 target sute1");
    EXPECT_FALSE(Shown() == Expected(DropOK)) << "the drag cursor stayed after the drop";
}

TEST_F(DragCursorX11Test, ARightButtonDragKeepsTheGrabUntilTheLeftRelease)
{
    MoveTo(Over(W->Card5));
    Button(RightButton, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W->Drag.Dragging(); }, Patience));
    // X's automatic grab lasts only while a button is down. From here on the program must hold a
    // grab of its own, or it would get no motion outside its window.
    Button(RightButton, false);
    EXPECT_TRUE(W->Drag.Dragging()) << "releasing the right button ended the drag";
    MoveTo(Over(W->Card1));
    EXPECT_TRUE(WaitShown(Expected(DropOK), "right-over-card1"));
    MoveTo(OutsideWindow());
    EXPECT_TRUE(WaitShown(NoDrop, "right-outside")) << "the grab did not outlast the right button";
    MoveTo(Over(W->Card1) + QPoint(1, 0));
    EXPECT_TRUE(WaitShown(Expected(DropOK), "right-back"));
    // The server needs a press before it can send a left release. The press itself must leave the
    // drag running, and the release ends it.
    Button(LeftButton, true);
    EXPECT_TRUE(W->Drag.Dragging());
    Button(LeftButton, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !W->Drag.Dragging(); }, Patience));
    EXPECT_EQ(W->Log.back(), "end card5 target card1");
}

// A window over the right half of sute1, from another X client or from this program.
struct TCoverCase {
    const char* Whose;
    std::function<std::function<void()>(QRect)> Cover;  // gives the uncover
};

TEST_F(DragCursorX11Test, OverAWindowAboveTheTableNothingTakesTheDrag)
{
    const TCoverCase cases[] = {
        {"another program's window",
         [](QRect r) -> std::function<void()> {
             // Its own connection: another client, as another program would be;
             // its window goes with it.
             auto other = std::make_shared<TX11>(std::getenv("DISPLAY"));
             other->CreateWindow(r, 0x336699);
             // A std::function must be copyable, hence the shared pointer. The closure holds the
             // last reference once the cover function has returned, so resetting it closes the
             // connection, and the server then removes the window.
             return [other]() mutable { other.reset(); };
         }},
        {"a window of the program's own",
         [](QRect r) -> std::function<void()> {
             auto* help = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
             help->setGeometry(r);
             help->show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(help));
             return [help] { delete help; };
         }},
    };
    for (const TCoverCase& c : cases) {
        SCOPED_TRACE(c.Whose);
        const QRect row(W->Sute1->mapToGlobal(QPoint(0, 0)), W->Sute1->size());
        // Covers the right half and reaches 10 pixels above and below the row. For a row 100 wide
        // and 40 high at the origin, the cover starts at x = 50 and y = -10, while the open point
        // lies at (10, 20).
        const QRect covered = row.adjusted(row.width() / 2, -10, 0, 10);
        const std::function<void()> uncover = c.Cover(covered);
        const QPoint open = row.topLeft() + QPoint(10, row.height() / 2);
        // Each case looks through the whole log for a drop, so entries from the case before must
        // not remain.
        W->Log.clear();
        MoveTo(Over(W->Card5));
        Button(LeftButton, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return W->Drag.Dragging(); }, Patience));
        MoveTo(open);
        EXPECT_TRUE(WaitShown(Expected(DropOK), "beside-cover")) << "not the OK cursor beside the other window";
        MoveTo(covered.center());
        EXPECT_TRUE(WaitShown(NoDrop, "over-cover")) << "not the no-drop cursor over the other window";
        EXPECT_EQ(W->Drag.DragTarget(), nullptr);
        Button(LeftButton, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !W->Drag.Dragging(); }, Patience));
        EXPECT_EQ(W->Log.back(), "end card5 target none");
        for (const std::string& line : W->Log)
            EXPECT_NE(line.rfind("drop ", 0), 0u) << "dropped through the other window: " << line;
        // The cover goes before the next case, which needs the left half open and puts its own
        // window over the right.
        uncover();
    }
}

// The window unmapped or destroyed by another client while a card is held.
struct TGoneCase {
    const char* What;
    void (*Do)(TX11&, unsigned long);
    // Whether the window still exists afterwards and can be mapped again for the check of the late
    // release.
    bool Remap;
};

TEST_F(DragCursorX11Test, ADragEndsWhenItsWindowIsUnmappedOrDestroyedFromOutside)
{
    const TGoneCase cases[] = {
        {"unmapped", [](TX11& x, unsigned long w) { x.Unmap(w); }, true},
        {"destroyed", [](TX11& x, unsigned long w) { x.Destroy(w); }, false},
    };
    for (const TGoneCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A new window for each case, as the second one destroys its own.
        W = std::make_unique<TDragTestWindow>();
        W->move(20, 20);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
        MoveTo(Over(W->Card5));
        Button(LeftButton, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return W->Drag.Dragging(); }, Patience));
        MoveTo(Over(W->Card1));
        ASSERT_TRUE(WaitShown(Expected(DropOK), "before-gone"));
        W->Log.clear();
        c.Do(*X, static_cast<unsigned long>(W->windowHandle()->winId()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !W->Drag.Dragging(); }, Patience)) << "the drag outlived its window";
        // The whole log must match: the target under the pointer is told that the drag has left,
        // and the drag ends without a target and without a drop.
        EXPECT_EQ(W->Log, (std::vector<std::string>{"over card1 Leave", "end card5 target none"}));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the drag's cursor stayed";
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        if (!c.Remap)
            continue;   // nothing of ours is left to receive a release
        X->Map(static_cast<unsigned long>(W->windowHandle()->winId()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return W->windowHandle()->isExposed(); }, Patience));
        W->Log.clear();
        // Lets go of the button held since before the window was unmapped; with the drag over, it
        // must not log anything.
        Button(LeftButton, false);
        // A new press shows that the release has been handled before it.
        MoveTo(Over(W->Card5));
        Button(LeftButton, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !W->Log.empty(); }, Patience));
        EXPECT_EQ(W->Log.front(), "press card5") << "the release after the end acted";
        Button(LeftButton, false);
    }
}

} // namespace
