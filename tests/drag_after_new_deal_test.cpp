// SPDX-License-Identifier: GPL-3.0-or-later
// A command from the keyboard that deals anew while a card is being dragged:
// the card is gone, so nothing may be played or dropped, and the game goes on.
#include "about_box.h"
#include "cursor_table.h"
#include "drag_cursor_fixture.h"
#include "drag_service.h"
#include "menu_commands.h"
#include "version.h"
#include "window_test_access.h"

#include <QAction>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

// Starts a drag with the right button, chooses a menu command that deals anew while the card is
// held, and then checks that moving and releasing change nothing. Each case names the control
// pressed and the command, and runs in a window of its own. The state is copied right after the
// command, so whatever the rest of the drag plays shows as a difference from that copy.
struct TCase {
    const char* name;
    const char* source;   // the pressed control
    const char* command;  // the menu item chosen during the drag
};

TEST(DragAfterNewDealTest, NothingIsPlayedOnceTheCardIsGone)
{
    const TCase cases[] = {
        {"discard row, New", "sute1", "New1"},
        {"discard row, Restart", "sute1", "Restart1"},
        {"discard row, Regular Sort", "sute1", "Regular1"},
        {"discard row, Chojin", "sute1", "Chojin1"},
        {"stock, New", "card5", "New1"},
        {"stock, Restart", "card5", "Restart1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = std::make_unique<TForm1>();
        // The box and the commands are declared after the form, so they are destroyed before it,
        // while the window they refer to still exists.
        TAboutBox box(form.get());
        TMenuCommands commands(*form, box);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QWindow* window = form->windowHandle();
        // Events go to the window, not to the single controls, so a control's centre has to be
        // given in window coordinates.
        const auto at = [&](QWidget* w) { return w->mapTo(form.get(), w->rect().center()); };
        TForm1TestAccess::Play(*form, StockCode, 1);
        TTableLabel* source = Cell(*form, c.source);
        const TDragService* drags = form->findChild<TDragService*>();

        QTest::mousePress(window, Qt::RightButton, {}, at(source));
        ASSERT_TRUE(drags->Dragging());
        MenuItem(*form, c.command)->trigger();
        const TGameState dealt = TForm1TestAccess::State(*form);
        for (const char* over : {"card1", "card2", "card3", "card4", "sute2", "sute1"}) {
            QTest::mouseMove(window, at(Cell(*form, over)));
            EXPECT_NE(source->DragCursor, DropOK) << "OK shown over " << over;
        }
        // The left release ends a drag even though the right button began it; the right release
        // that follows lets go of the button pressed at the start.
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(Cell(*form, "sute1")));
        QTest::mouseRelease(window, Qt::RightButton, {}, at(Cell(*form, "sute1")));
        EXPECT_FALSE(drags->Dragging());
        EXPECT_EQ(std::memcmp(&dealt, &TForm1TestAccess::State(*form), sizeof dealt), 0)
            << "a card was played after the new deal";
        EXPECT_EQ(form->windowTitle(), QString::fromStdString(WindowTitle(13)));
    }
}

}  // namespace
