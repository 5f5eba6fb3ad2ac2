// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's max-number bar as assistive technology meets it: its name, and
// the max number as its value. (About and Max chosen through an accessible
// action are tried by the screen-reader test, on a real accessibility bus.)
#include "about_box.h"
#include "widget_fixture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QScrollBar>

namespace {

TEST(DialogAccessibilityTest, TheBarTellsTheMaxNumberItChooses)
{
    TAboutBox box;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(box.Bar1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Name), "Max number");
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 5);
    EXPECT_EQ(value->maximumValue().toInt(), 25);
    EXPECT_EQ(value->minimumStepSize().toInt(), 2);
    for (const auto& [position, maxNumber] : {std::pair{2, 5}, {6, 13}, {12, 25}}) {
        box.Bar1->setValue(position);
        EXPECT_EQ(value->currentValue().toInt(), maxNumber) << "at position " << position;
        EXPECT_EQ(bar->text(QAccessible::Value), QString::number(maxNumber));
    }
    // A number set from outside moves the bar, and the line above it follows.
    for (const auto& [asked, position] : {std::pair{19, 9}, {7, 3}, {99, 12}, {-3, 2}}) {
        value->setCurrentValue(asked);
        EXPECT_EQ(box.Bar1->value(), position) << "asked for " << asked;
    }
    value->setCurrentValue(19);
    EXPECT_EQ(box.Comments->text(), "Max Number = 19");
}

}  // namespace
