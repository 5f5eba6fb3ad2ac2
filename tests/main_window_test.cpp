// The main window as laid out: controls, fonts, colours, menu, size and icon.
#include "main_window.h"
#include "widget_fixture.h"

#include <QAction>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <cstring>

#include <string>
#include <vector>

namespace {

QString ColourName(QColor c)
{
    return c.name();
}

class MainWindowTest : public ::testing::Test {
protected:
    TForm1 Form;
    QWidget* Table = Form.centralWidget();
};

TEST_F(MainWindowTest, EveryLabelIsWhereTheLayoutPutsIt)
{
    struct Case {
        const char* name;
        QRect geometry;
        const char* background;
        const char* textColour;
        int pixels;
        bool bold;
        Qt::Alignment alignment;
        int tag;
        bool hidden;
        const char* toolTip;
    } cases[] = {
        {"sute1", {48, 6, 337, 20}, "#ffff00", "#000000", 15, true, Qt::AlignLeft, 1, false, ""},
        {"sute2", {48, 40, 337, 20}, "#ffff00", "#000000", 15, true, Qt::AlignLeft, 2, false, ""},
        {"sute3", {48, 74, 337, 20}, "#ffff00", "#000000", 15, true, Qt::AlignLeft, 3, false, ""},
        {"sute4", {48, 108, 337, 20}, "#ffff00", "#000000", 15, true, Qt::AlignLeft, 4, false, ""},
        {"l_point", {256, 146, 65, 16}, "#c0c0c0", "#000000", 15, true, Qt::AlignLeft, 0, false, ""},
        {"l_rest", {176, 146, 65, 16}, "#c0c0c0", "#000000", 15, true, Qt::AlignLeft, 0, false, ""},
        {"card1", {8, 6, 24, 20}, "#ffffff", "#000000", 19, true, Qt::AlignHCenter, 1, false, "Next:2"},
        {"card2", {8, 40, 24, 20}, "#ffffff", "#000000", 19, true, Qt::AlignHCenter, 2, false, "Next:4"},
        {"card3", {8, 74, 24, 20}, "#ffffff", "#000000", 19, true, Qt::AlignHCenter, 3, false, "Next:6"},
        {"card4", {8, 108, 24, 20}, "#ffffff", "#000000", 19, true, Qt::AlignHCenter, 4, false, "Next:8"},
        {"card5", {48, 142, 24, 20}, "#ffff00", "#000000", 19, true, Qt::AlignHCenter, 5, false, ""},
        {"Info", {8, 178, 377, 97}, "#000080", "#ffffff", 16, false, Qt::AlignLeft, 0, false, ""},
        {"Hint1", {52, 26, 329, 14}, "#c0c0c0", "#000000", 11, false, Qt::AlignLeft, 0, true, ""},
        {"Hint2", {52, 60, 329, 14}, "#c0c0c0", "#000000", 11, false, Qt::AlignLeft, 0, true, ""},
        {"Hint3", {52, 94, 329, 14}, "#c0c0c0", "#000000", 11, false, Qt::AlignLeft, 0, true, ""},
        {"Hint4", {52, 128, 329, 14}, "#c0c0c0", "#000000", 11, false, Qt::AlignLeft, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* label = Table->findChild<TTableLabel*>(c.name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), c.geometry);
        EXPECT_EQ(ColourName(label->palette().color(QPalette::Window)), c.background);
        EXPECT_EQ(ColourName(label->palette().color(QPalette::WindowText)), c.textColour);
        const QFontInfo font(label->font());
        EXPECT_EQ(font.family(), "Liberation Sans");
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, c.alignment);
        EXPECT_EQ(label->alignment() & Qt::AlignVertical_Mask, Qt::AlignTop);
        EXPECT_EQ(label->Tag, c.tag);
        EXPECT_EQ(label->DragCursor, 0);
        EXPECT_EQ(label->isHidden(), c.hidden);
        EXPECT_EQ(label->toolTip(), c.toolTip);
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(MainWindowTest, BevelAndBackButton)
{
    EXPECT_EQ(Form.Bevel1->geometry(), QRect(36, 0, 6, 166));
    EXPECT_EQ(Form.Bevel1->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(Form.Backbtn->geometry(), QRect(328, 144, 57, 20));
    EXPECT_EQ(Form.Backbtn->text(), "Back");
    EXPECT_TRUE(Form.Backbtn->isFlat());
    EXPECT_FALSE(Form.Backbtn->isCheckable());
    EXPECT_FALSE(Form.Backbtn->isEnabled());
    const QFontInfo font(Form.Backbtn->font());
    EXPECT_EQ(font.family(), "Liberation Sans");
    EXPECT_EQ(font.pixelSize(), 15);
    EXPECT_TRUE(font.bold());
}

TEST_F(MainWindowTest, NoControlTakesTheKeyboardFocus)
{
    QList<QWidget*> widgets = Form.findChildren<QWidget*>();
    widgets.push_back(&Form);
    for (QWidget* widget : widgets) {
        if (widget->isWindow() && widget != &Form)
            continue;  // the menus' pop-ups
        SCOPED_TRACE(widget->objectName().toStdString() + " " + widget->metaObject()->className());
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(MainWindowTest, OnlyTheFoundationCellsHaveToolTips)
{
    for (QWidget* widget : Form.findChildren<QWidget*>()) {
        const bool foundation = widget->objectName().contains(QRegularExpression("^card[1-4]$"));
        EXPECT_EQ(widget->toolTip().isEmpty(), !foundation) << widget->objectName().toStdString();
    }
}

TEST(FontTest, TheLayoutsFacesResolveToTheirMetricCompatibleSubstitutes)
{
    struct Case {
        const char* asked;
        const char* resolved;
    } cases[] = {{"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}};
    for (const Case& c : cases) {
        QFont font(c.asked);
        font.setPixelSize(15);
        EXPECT_EQ(QFontInfo(font).family(), c.resolved) << c.asked;
    }
}

TEST_F(MainWindowTest, TheClientAreaIsFixedAndSwitchesHeightInPlace)
{
    Form.move(40, 30);
    Form.show();
    QApplication::processEvents();
    const int menuHeight = Form.MainMenu1->height();
    EXPECT_EQ(Table->geometry(), QRect(0, menuHeight, 398, 170));
    EXPECT_EQ(Form.minimumSize(), Form.maximumSize());
    EXPECT_EQ(Form.size(), QSize(398, menuHeight + 170));
    // The Info box lies entirely outside the short client area and entirely inside the tall one.
    EXPECT_TRUE(Form.Info->visibleRegion().isEmpty());

    Form.SetClientHeight(280);
    QApplication::processEvents();
    EXPECT_EQ(Table->size(), QSize(398, 280));
    EXPECT_EQ(Form.size(), QSize(398, menuHeight + 280));
    EXPECT_EQ(Form.minimumSize(), Form.maximumSize());
    EXPECT_EQ(Form.pos(), QPoint(40, 30));
    EXPECT_EQ(Form.Info->visibleRegion(), QRegion(Form.Info->rect()));

    Form.SetClientHeight(170);
    QApplication::processEvents();
    EXPECT_EQ(Form.size(), QSize(398, menuHeight + 170));
    EXPECT_EQ(Form.pos(), QPoint(40, 30));
}

TEST_F(MainWindowTest, FrameHasMinimiseButNoMaximiseBox)
{
    const Qt::WindowFlags flags = Form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Form.palette().color(QPalette::Window), QColor(192, 192, 192));
}

// What a person sees: rendered, the table shows its colours at these points.
TEST_F(MainWindowTest, RenderedColours)
{
    Form.SetClientHeight(280);
    const QImage image = Table->grab().toImage();
    struct Case {
        const char* where;
        QPoint point;
        QColor colour;
    } cases[] = {
        {"background left of the cells", {3, 50}, {192, 192, 192}},
        {"background between rows", {200, 32}, {192, 192, 192}},
        {"hidden HintBox line", {200, 30}, {192, 192, 192}},
        {"discard row 1", {300, 15}, {255, 255, 0}},
        {"discard row 4", {380, 120}, {255, 255, 0}},
        {"foundation cell 1 edge", {9, 24}, {255, 255, 255}},
        {"stock cell edge", {49, 160}, {255, 255, 0}},
        {"Info box", {380, 270}, {0, 0, 128}},
        {"below the Info box", {200, 277}, {192, 192, 192}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.pixelColor(c.point), c.colour) << c.where;
}

TEST_F(MainWindowTest, LabelTextStartsAtTheTopEdge)
{
    Form.Info->setText("7");
    const QImage image = Form.Info->grab().toImage();
    int lowestInk = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(0, 0, 128))
                lowestInk = y;
    ASSERT_GE(lowestInk, 0) << "the number is drawn";
    EXPECT_LT(lowestInk, 20) << "a single line sits at the top, not in the middle of the box";
}

// A one-line row shows the whole numbers that fit on its first line and nothing of the rest.
TEST_F(MainWindowTest, ALongRowShowsTheWholeNumbersThatFit)
{
    std::string numbers;
    for (int k = 10; k < 60; ++k)
        numbers += std::to_string(k) + "  ";
    const QString text = QString::fromStdString(numbers);
    const QFontMetrics metrics(Form.sute1->font());
    // The longest run of whole numbers that fits the row's width.
    QString fitting;
    for (qsizetype end = text.indexOf("  "); end > 0; end = text.indexOf("  ", end + 2)) {
        if (metrics.horizontalAdvance(text.left(end)) > Form.sute1->width())
            break;
        fitting = text.left(end);
    }
    ASSERT_FALSE(fitting.isEmpty());
    ASSERT_LT(fitting.size(), text.size() / 2);

    Form.sute1->setText(text);
    const QImage whole = Form.sute1->grab().toImage();
    Form.sute1->setText(fitting);
    const QImage cut = Form.sute1->grab().toImage();
    EXPECT_EQ(whole, cut);
}

TEST_F(MainWindowTest, MenuBarItemsInOrder)
{
    struct Case {
        const char* name;
        const char* caption;
        QMenu* in;
        bool checkable;
        bool checked;
    };
    const std::vector<Case> cases = {
        {"Game1", "&Game", nullptr, false, false},     {"Rule1", "&Rule", nullptr, false, false},
        {"Help1", "&Help", nullptr, false, false},     {"EmptyItem", "", nullptr, false, false},
        {"New1", "&New", Form.Game1, false, false},    {"Restart1", "&Restart", Form.Game1, false, false},
        {"N3", "", Form.Game1, false, false},          {"Exit1", "E&xit", Form.Game1, false, false},
        {"Type1", "&Type", Form.Rule1, false, false},  {"Max1", "&Max", Form.Rule1, false, false},
        {"Regular1", "Regular &Sort", Form.Rule1, true, false},
        {"InfoBox1", "&Line Hint", Form.Rule1, true, false},
        {"HintBox1", "&HintBox", Form.Rule1, true, false},
        {"Chojin1", "&Chojin", Form.Type1, true, false}, {"Sumaro1", "&Sumaro", Form.Type1, true, true},
        {"Index1", "&Index", Form.Help1, false, false}, {"About1", "&About", Form.Help1, false, false},
    };
    const auto name = [](QAction* action) {
        return (action->menu() ? action->menu()->objectName() : action->objectName()).toStdString();
    };
    std::vector<std::string> top, game, rule, type, help;
    for (QAction* a : Form.MainMenu1->actions())
        top.push_back(name(a));
    for (QAction* a : Form.Game1->actions())
        game.push_back(name(a));
    for (QAction* a : Form.Rule1->actions())
        rule.push_back(name(a));
    for (QAction* a : Form.Type1->actions())
        type.push_back(name(a));
    for (QAction* a : Form.Help1->actions())
        help.push_back(name(a));
    EXPECT_EQ(top, (std::vector<std::string>{"Game1", "Rule1", "Help1", "EmptyItem"}));
    EXPECT_EQ(game, (std::vector<std::string>{"New1", "Restart1", "N3", "Exit1"}));
    EXPECT_EQ(rule, (std::vector<std::string>{"Type1", "Max1", "Regular1", "InfoBox1", "HintBox1"}));
    EXPECT_EQ(type, (std::vector<std::string>{"Chojin1", "Sumaro1"}));
    EXPECT_EQ(help, (std::vector<std::string>{"Index1", "About1"}));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* action = nullptr;
        if (auto* menu = Form.findChild<QMenu*>(c.name))
            action = menu->menuAction();
        else
            action = Form.findChild<QAction*>(c.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), c.caption);
        EXPECT_EQ(action->isSeparator(), std::string(c.name) == "N3");
        EXPECT_EQ(action->isCheckable(), c.checkable);
        EXPECT_EQ(action->isChecked(), c.checked);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->shortcut().isEmpty());
        if (c.in) {
            EXPECT_TRUE(c.in->actions().contains(action));
        }
    }
    EXPECT_EQ(Form.EmptyItem->menu(), nullptr);
}

TEST_F(MainWindowTest, OptionsAreReadFromTheCheckMarks)
{
    EXPECT_EQ(Form.CurrentRuleType(), RuleType::Standard);
    EXPECT_EQ(Form.CurrentRegularSort(), RegularSort::Off);
    Form.Chojin1->setChecked(true);
    Form.Sumaro1->setChecked(false);
    Form.Regular1->setChecked(true);
    EXPECT_EQ(Form.CurrentRuleType(), RuleType::Chojin);
    EXPECT_EQ(Form.CurrentRegularSort(), RegularSort::On);
}

TEST_F(MainWindowTest, CreationDealsTheFirstGame)
{
    EXPECT_EQ(Form1, &Form);
    EXPECT_EQ(Form.windowTitle(), "Sumaro for Win 1.31 /Max=13");
    EXPECT_EQ(Form.Game.Game.MaxNumber, 13);
    EXPECT_EQ(Form.Game.Game.Stock.Count, 48);
    EXPECT_FALSE(UndoAvailable(Form.Game));
    const TTableLabel* foundations[] = {Form.card1, Form.card2, Form.card3, Form.card4};
    const TTableLabel* discards[] = {Form.sute1, Form.sute2, Form.sute3, Form.sute4};
    const TTableLabel* hints[] = {Form.Hint1, Form.Hint2, Form.Hint3, Form.Hint4};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(Form.FoundationLabels[i], foundations[i - 1]);
        EXPECT_EQ(Form.DiscardLabels[i], discards[i - 1]);
        EXPECT_EQ(Form.HintLabels[i], hints[i - 1]);
        EXPECT_EQ(Form.FoundationLabels[i]->Tag, i);
        EXPECT_EQ(Form.DiscardLabels[i]->Tag, i);
    }
    EXPECT_EQ(Form.StockLabel, Form.card5);
    EXPECT_EQ(Form.StockLabel->Tag, StockCode);
}

TEST_F(MainWindowTest, IconIsTheFanOfCardsOnATransparentGround)
{
    ASSERT_FALSE(Form.windowIcon().isNull());
    const QImage icon = Form.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(32, 32));
    struct Case {
        const char* what;
        QPoint point;
        QColor colour;
    } cases[] = {
        {"upper-left corner", {0, 0}, QColor(0, 0, 0, 0)},
        {"lower-right corner", {31, 31}, QColor(0, 0, 0, 0)},
        {"first card's edge", {3, 3}, QColor(0, 0, 0)},
        {"first card's face", {5, 4}, QColor(255, 255, 255)},
        {"first card's numeral", {6, 5}, QColor(0, 0, 128)},
        {"upper-right symbol", {27, 4}, QColor(128, 0, 0)},
        {"its outline", {27, 1}, QColor(0, 255, 255)},
        {"lower-left symbol", {4, 27}, QColor(128, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(icon.pixelColor(c.point), c.colour) << c.what;
}

TEST_F(MainWindowTest, TheEmptyItemDoesNothing)
{
    const TGameState before = Form.Game;
    const QString title = Form.windowTitle();
    Form.EmptyItem->trigger();
    EXPECT_EQ(std::memcmp(&before, &Form.Game, sizeof before), 0);
    EXPECT_EQ(Form.windowTitle(), title);
}

}  // namespace
