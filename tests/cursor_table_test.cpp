// SPDX-License-Identifier: GPL-3.0-or-later
// The screen cursor table and the two drag cursors loaded from the resources.
#include "cursor_table.h"
#include "drag_cursor_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Checks the drag cursors as they come out of the table: each test asks TCursorTable for a cursor
// by index, then compares its shape or turns its pixmap into ARGB32 and reads single pixels. The
// fixture class is empty because the table is static and shared by the tests; the global
// environment in drag_cursor_fixture.h registers the drag cursors before the first of them runs. A
// test that changes an entry therefore has to put the old one back.
class CursorTableTest : public testing::Test {};

TEST_F(CursorTableTest, IndexZeroAndUnsetIndicesAreTheArrow)
{
    // Zero, an index with no entry and a negative index all give the arrow, so a lookup never has
    // to be guarded against these.
    for (int index : {0, 3, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(TCursorTable::Cursor(index).shape(), Qt::ArrowCursor);
    }
}

TEST_F(CursorTableTest, BothDragCursorsAreMonochrome32By32WithTheHotSpotInTheSquare)
{
    for (int index : {DropNG, DropOK}) {
        SCOPED_TRACE(index == DropNG ? "DROPNG" : "DROPOK");
        const QCursor cursor = TCursorTable::Cursor(index);
        // Fatal, because a cursor of any other shape has no pixmap of its own and the pixel reads
        // below would fall outside an empty image.
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << "the resource did not load";
        EXPECT_EQ(cursor.hotSpot(), QPoint(15, 8));
        const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32));
        // Counted rather than expected pixel by pixel, so a wrong drawing gives one failure and
        // not up to 1024.
        int odd = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb p = image.pixel(x, y);
                // A clear pixel may carry any colour, but black and white must be opaque: qRgb
                // sets alpha to 255, so half-transparent black counts as odd.
                const bool ok = qAlpha(p) == 0 || p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255);
                odd += ok ? 0 : 1;
            }
        }
        EXPECT_EQ(odd, 0) << "pixels other than black, white and transparent";
        EXPECT_NE(qAlpha(image.pixel(15, 8)), 0) << "the hot spot lies on the square";
    }
}

enum class TInk { Clear, Black, White };

struct TPixelCase {
    const char* What;
    int Index;
    int X, Y;
    TInk Ink;
};

TEST_F(CursorTableTest, TheDrawingHasTheSquareTheSignTheLettersAndTheArrow)
{
    const TPixelCase cases[] = {
        {"square outline, top left", DropNG, 0, 0, TInk::Black},
        {"square outline, top right", DropOK, 20, 0, TInk::Black},
        {"square outline, bottom left", DropNG, 0, 20, TInk::Black},
        {"square inside", DropOK, 1, 1, TInk::White},
        {"square inside", DropNG, 1, 1, TInk::White},
        {"right of the square", DropNG, 26, 4, TInk::Clear},
        {"arrow tip at the square's corner", DropOK, 20, 20, TInk::Black},
        {"arrow head inside", DropOK, 22, 22, TInk::White},
        {"arrow tail at the image's corner", DropNG, 31, 31, TInk::Black},
        {"beside the arrow's tail", DropNG, 31, 24, TInk::Clear},
        {"the X crosses at the square's centre", DropNG, 10, 10, TInk::Black},
        {"the ring's hole", DropOK, 10, 10, TInk::White},
        {"the ring, above the hole", DropOK, 10, 3, TInk::Black},
        {"N's left stem", DropNG, 1, 22, TInk::Black},
        {"O's round corner", DropOK, 1, 22, TInk::Clear},
        {"K's stem", DropOK, 10, 30, TInk::Black},
        {"G's open side", DropNG, 15, 24, TInk::Clear},
        {"gap between square and letters", DropNG, 5, 21, TInk::Clear},
    };
    for (const TPixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.What << " at " << c.X << "," << c.Y << " of "
                                        << (c.Index == DropNG ? "DROPNG" : "DROPOK"));
        const QImage image = TCursorTable::Cursor(c.Index).pixmap().toImage().convertToFormat(
            QImage::Format_ARGB32);
        const QRgb p = image.pixel(c.X, c.Y);
        // Red alone tells black from white, since the test above admits no other opaque colours; a
        // grey would pass for white here.
        const TInk ink = qAlpha(p) == 0 ? TInk::Clear : qRed(p) == 0 ? TInk::Black : TInk::White;
        EXPECT_EQ(static_cast<int>(ink), static_cast<int>(c.Ink));
    }
}

TEST_F(CursorTableTest, SetReplacesAnEntry)
{
    // The expectations below do not return on failure, so the saved cursor goes back in either
    // case.
    const QCursor saved = TCursorTable::Cursor(DropOK);
    TCursorTable::Set(DropOK, QCursor(Qt::CrossCursor));
    EXPECT_EQ(TCursorTable::Cursor(DropOK).shape(), Qt::CrossCursor);
    EXPECT_EQ(TCursorTable::Cursor(DropNG).shape(), Qt::BitmapCursor);
    TCursorTable::Set(DropOK, saved);
}

} // namespace
