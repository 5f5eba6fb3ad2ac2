// A command from the keyboard that deals anew while a card is being dragged:
// the card is gone, so nothing may be played or dropped, and the game goes on.
#include "about_box.h"
#include "cursor_table.h"
#include "drag_cursor_fixture.h"
#include "drag_service.h"
#include "main_window.h"
#include "menu_commands.h"

#include <QAction>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

struct TCase {
    const char* name;
    std::function<TTableLabel*(TForm1&)> source;
    std::function<QAction*(TForm1&)> command;
};

TEST(DragAfterNewDealTest, NothingIsPlayedOnceTheCardIsGone)
{
    const auto sute1 = [](TForm1& f) { return f.sute1; };
    const auto stock = [](TForm1& f) { return f.card5; };
    const TCase cases[] = {
        {"discard row, New", sute1, [](TForm1& f) { return f.New1; }},
        {"discard row, Restart", sute1, [](TForm1& f) { return f.Restart1; }},
        {"discard row, Regular Sort", sute1, [](TForm1& f) { return f.Regular1; }},
        {"discard row, Chojin", sute1, [](TForm1& f) { return f.Chojin1; }},
        {"stock, New", stock, [](TForm1& f) { return f.New1; }},
        {"stock, Restart", stock, [](TForm1& f) { return f.Restart1; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = std::make_unique<TForm1>();
        TAboutBox box(form.get());
        TMenuCommands commands(*form, box);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QWindow* window = form->windowHandle();
        const auto at = [&](QWidget* w) { return w->mapTo(form.get(), w->rect().center()); };
        MoveStockToDiscard(form->Game, 1);
        form->ShowStockToDiscard(1);

        QTest::mousePress(window, Qt::RightButton, {}, at(c.source(*form)));
        ASSERT_TRUE(form->DragService->Dragging());
        c.command(*form)->trigger();
        const TGameState dealt = form->Game;
        for (QWidget* over : {static_cast<QWidget*>(form->card1), static_cast<QWidget*>(form->card2),
                              static_cast<QWidget*>(form->card3), static_cast<QWidget*>(form->card4),
                              static_cast<QWidget*>(form->sute2), static_cast<QWidget*>(form->sute1)}) {
            QTest::mouseMove(window, at(over));
            EXPECT_NE(c.source(*form)->DragCursor, DropOK) << "OK shown over " << over->objectName().toStdString();
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(form->sute1));
        QTest::mouseRelease(window, Qt::RightButton, {}, at(form->sute1));
        EXPECT_FALSE(form->DragService->Dragging());
        EXPECT_EQ(std::memcmp(&dealt, &form->Game, sizeof dealt), 0) << "a card was played after the new deal";
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Sumaro for Win 1.31 /Max=13"));
    }
}

}  // namespace
