// SPDX-License-Identifier: GPL-3.0-or-later
// A table cell on a real platform with assistive technology listening: every
// change of its text is told as a text change, however the change is made.
#include "table_label.h"
#include "widget_fixture.h"

#include <QAccessible>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// What a caching screen reader is told, as "removed -> inserted".
std::vector<std::string> TextUpdates;

void RecordTextUpdates(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TextUpdated) {
        const auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        TextUpdates.push_back(update->textRemoved().toStdString() + " -> " + update->textInserted().toStdString());
    }
}

class TableLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bridge becomes active once it has found the accessibility bus.
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000))
            << "no accessibility bus: run under run_under_xvfb.sh --accessibility";
        QAccessible::installUpdateHandler(RecordTextUpdates);
        TextUpdates.clear();
    }
    void TearDown() override { QAccessible::installUpdateHandler(nullptr); }

    QWidget Table;
    TTableLabel* Cell = new TTableLabel(QStringLiteral("l_rest"), &Table);
};

TEST_F(TableLabelTest, EveryWayOfSettingTheTextTellsIt)
{
    const struct {
        const char* way;
        std::function<void(TTableLabel&, const QString&)> set;
    } ways[] = {
        {"its own setText", [](TTableLabel& cell, const QString& text) { cell.setText(text); }},
        {"the text property, as a QObject", [](TTableLabel& cell, const QString& text) {
             static_cast<QObject&>(cell).setProperty("text", text);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        Cell->setText(QStringLiteral("Rest:48"));
        TextUpdates.clear();
        w.set(*Cell, QStringLiteral("Rest:47"));
        EXPECT_EQ(Cell->text(), QStringLiteral("Rest:47"));
        const std::vector<std::string> told = {"Rest:48 -> Rest:47"};
        EXPECT_EQ(TextUpdates, told);
        // The same text again changes nothing a reader needs to hear.
        w.set(*Cell, QStringLiteral("Rest:47"));
        EXPECT_EQ(TextUpdates, told);
    }
}

}  // namespace
