// The drag on a real X server: real pointer input through XTest, and the
// cursor that the server shows read back through XFixes.
#include "drag_cursor_fixture.h"
#include "drag_test_window.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Last, and without the macros that clash with Qt and GoogleTest.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#undef None
#undef Bool
#undef Status
#undef Always
#undef Unsorted

namespace {

// Long enough that only a fault reaches it, even on a loaded two-core machine.
constexpr int Patience = 30000;

struct TShownCursor {
    QImage Image;   // ARGB32, premultiplied as the server gives it
    QPoint HotSpot;
    bool operator==(const TShownCursor&) const = default;
};

class DragCursorX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server";
        XDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(XDisplay, nullptr);
        int event = 0, error = 0;
        ASSERT_TRUE(XFixesQueryExtension(XDisplay, &event, &error));
        W = std::make_unique<TDragTestWindow>();
        W->move(20, 20);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
        NoDrop = CaptureOf(QCursor(Qt::ForbiddenCursor));
    }
    void TearDown() override
    {
        W.reset();
        if (XDisplay)
            XCloseDisplay(XDisplay);
    }

    TShownCursor Shown() const
    {
        XFixesCursorImage* shown = XFixesGetCursorImage(XDisplay);
        TShownCursor result{QImage(shown->width, shown->height, QImage::Format_ARGB32_Premultiplied),
                            QPoint(shown->xhot, shown->yhot)};
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x)
                result.Image.setPixel(x, y, static_cast<QRgb>(shown->pixels[y * shown->width + x]));
        XFree(shown);
        return result;
    }
    // What the server shows for cursor, as an override over the window.
    TShownCursor CaptureOf(const QCursor& cursor)
    {
        MoveTo(W->mapToGlobal(W->At(W->Point)));
        const TShownCursor before = Shown();
        QGuiApplication::setOverrideCursor(cursor);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(Shown() == before); }, Patience))
            << "the override cursor never reached the server";
        TShownCursor captured = Shown();
        QGuiApplication::restoreOverrideCursor();
        return captured;
    }
    static TShownCursor Expected(int index)
    {
        const QCursor cursor = TCursorTable::Cursor(index);
        return {cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                cursor.hotSpot()};
    }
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
            shown.fill(QColor(96, 128, 160));
            QPainter(&shown).drawImage(0, 0, cursor.Image);
            shown.scaled(shown.size() * 12).save(QString("%1/%2.png").arg(dir, what));
        }
    }

    void MoveTo(QPoint global)
    {
        XTestFakeMotionEvent(XDisplay, -1, global.x(), global.y(), CurrentTime);
        XFlush(XDisplay);
        QTest::qWait(50);
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(XDisplay, button, down ? True : False, CurrentTime);
        XFlush(XDisplay);
        QTest::qWait(50);
    }
    QPoint Over(const QWidget* widget) const { return W->mapToGlobal(W->At(widget)); }
    QPoint OutsideWindow() const
    {
        return W->frameGeometry().bottomRight() + QPoint(100, 100);
    }

    ::Display* XDisplay = nullptr;
    std::unique_ptr<TDragTestWindow> W;
    TShownCursor NoDrop;
};

constexpr unsigned LeftButton = 1;
constexpr unsigned RightButton = 3;

TEST_F(DragCursorX11Test, TheServerShowsNGOnTheSourceOKOnATakerAndNoDropOutside)
{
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
    Button(RightButton, false);
    EXPECT_TRUE(W->Drag.Dragging()) << "releasing the right button ended the drag";
    MoveTo(Over(W->Card1));
    EXPECT_TRUE(WaitShown(Expected(DropOK), "right-over-card1"));
    MoveTo(OutsideWindow());
    EXPECT_TRUE(WaitShown(NoDrop, "right-outside")) << "the grab did not outlast the right button";
    MoveTo(Over(W->Card1) + QPoint(1, 0));
    EXPECT_TRUE(WaitShown(Expected(DropOK), "right-back"));
    Button(LeftButton, true);
    EXPECT_TRUE(W->Drag.Dragging());
    Button(LeftButton, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !W->Drag.Dragging(); }, Patience));
    EXPECT_EQ(W->Log.back(), "end card5 target card1");
}

} // namespace
