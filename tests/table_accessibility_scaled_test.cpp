// SPDX-License-Identifier: GPL-3.0-or-later
// The table where assistive tools look for it on a desktop scaled by 2: in
// the screen's own pixels, not Qt's device-independent ones. Runs with
// QT_SCALE_FACTOR=2.
#include "main_window.h"
#include "table_accessibility.h"
#include "widget_fixture.h"

#include <QAccessible>
#include <QTest>

#include <string>

namespace {

TEST(TableAccessibilityScaledTest, TheWindowTheCellsAndBackReportTheirPlacesInScreenPixels)
{
    TForm1 form;
    form.move(57, 102);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.windowHandle()->devicePixelRatio(), 2.0) << "the test runs without QT_SCALE_FACTOR=2";
    for (const char* name : {"Form1", "card1", "card4", "card5", "sute1", "sute4", "l_rest", "l_point", "Backbtn"}) {
        SCOPED_TRACE(name);
        const QWidget* cell = form.objectName() == name ? &form : form.findChild<QWidget*>(name);
        const QRect logical(cell->mapToGlobal(QPoint(0, 0)), cell->size());
        const QRect reported = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(cell))->rect();
        EXPECT_EQ(reported, QRect(logical.topLeft() * 2, logical.size() * 2));
    }
    // A hidden cell stays without a place.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.findChild<QWidget*>("Hint2"))->rect(), QRect());
    EXPECT_EQ(ToScreenPixels(QRect(1, 2, 3, 4), nullptr), QRect(1, 2, 3, 4)) << "no window, no scale to apply";
}

TEST(TableAccessibilityScaledTest, APointInScreenPixelsFindsTheCellUnderIt)
{
    TForm1 form;
    form.move(57, 102);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Before any key, and with the keyboard cursor's frame drawn over the table.
    for (const bool cursorShown : {false, true}) {
        if (cursorShown)
            QTest::keyClick(form.windowHandle(), Qt::Key_Down);
        for (const char* name : {"card1", "card5", "sute3", "Backbtn", "Bevel1"}) {
            SCOPED_TRACE(std::string(name) + (cursorShown ? ", cursor shown" : ""));
            QWidget* cell = form.findChild<QWidget*>(name);
            const QPoint native = cell->mapToGlobal(cell->rect().center()) * 2;
            // As an assistive tool asks: the window, then each child it names in turn.
            QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&form);
            while (QAccessibleInterface* child = found->childAt(native.x(), native.y()))
                found = child;
            EXPECT_EQ(found->object(), cell);
        }
    }
}

}  // namespace
