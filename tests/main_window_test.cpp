// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as laid out: controls, fonts, colours, menu, size and icon.
#include "table_size.h"
#include "version.h"
#include "widget_fixture.h"
#include "window_test_access.h"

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

// QColor::name() gives lower-case "#rrggbb" and drops the alpha, so the expected strings in the
// tables must be written in that form: QColor(192, 192, 192) becomes "#c0c0c0".
QString ColourName(QColor c)
{
    return c.name();
}

// Googletest builds a new fixture for each TEST_F, so every test gets a freshly constructed form
// and can change its state without affecting the others.
class MainWindowTest : public ::testing::Test {
protected:
    TForm1 Form;
    // Must stay declared after Form, because members are initialised in declaration order and this
    // one reads Form. The form keeps ownership of the widget.
    QWidget* Table = Form.centralWidget();
};

TEST_F(MainWindowTest, EveryLabelIsWhereTheLayoutPutsIt)
{
    // Geometry is x, y, width and height relative to the central widget, so the menu bar's height
    // doesn't enter into it. The rows step by 34 pixels, and each hint starts where its row ends:
    // sute2 covers 40 to 59 and Hint2 begins at 60.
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
        // Only direct children are searched because geometry() is relative to the parent. A label
        // nested in another widget would have coordinates that can't be compared with the table.
        auto* label = Table->findChild<TTableLabel*>(c.name, Qt::FindDirectChildrenOnly);
        // An ASSERT rather than an EXPECT, since the lines below dereference the pointer.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), c.geometry);
        EXPECT_EQ(ColourName(label->palette().color(QPalette::Window)), c.background);
        EXPECT_EQ(ColourName(label->palette().color(QPalette::WindowText)), c.textColour);
        // QFontInfo describes the font that was actually matched, not the one requested, so these
        // checks also depend on the fonts installed where the test runs.
        const QFontInfo font(label->font());
        EXPECT_EQ(font.family(), "Liberation Sans");
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.bold(), c.bold);
        // alignment() holds both directions in one value. The masks split it, so the horizontal
        // part can vary by label while the vertical part must be the top for all of them.
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, c.alignment);
        EXPECT_EQ(label->alignment() & Qt::AlignVertical_Mask, Qt::AlignTop);
        EXPECT_EQ(label->Tag, c.tag);
        EXPECT_EQ(label->DragCursor, 0);
        // isHidden() reports whether the label itself was hidden. isVisible() would be false for
        // every label here, because the form is never shown in this test.
        EXPECT_EQ(label->isHidden(), c.hidden);
        EXPECT_EQ(label->toolTip(), c.toolTip);
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(MainWindowTest, BevelAndBackButton)
{
    // The bevel takes up x 36 to 41, in the gap between the foundation cells, which end at 31, and
    // the discard rows, which start at 48.
    const QFrame* bevel = Control<QFrame>(Form, "Bevel1");
    EXPECT_EQ(bevel->geometry(), QRect(36, 0, 6, 166));
    EXPECT_EQ(bevel->frameShadow(), QFrame::Sunken);
    const QPushButton* back = BackButton(Form);
    EXPECT_EQ(back->geometry(), QRect(328, 144, 57, 20));
    EXPECT_EQ(back->text(), "Back");
    EXPECT_TRUE(back->isFlat());
    EXPECT_FALSE(back->isCheckable());
    // A new form has no move to take back, which agrees with UndoAvailable being false in
    // CreationDealsTheFirstGame.
    EXPECT_FALSE(back->isEnabled());
    const QFontInfo font(back->font());
    EXPECT_EQ(font.family(), "Liberation Sans");
    EXPECT_EQ(font.pixelSize(), 15);
    EXPECT_TRUE(font.bold());
}

TEST_F(MainWindowTest, NoControlTakesTheKeyboardFocus)
{
    QList<QWidget*> widgets = Form.findChildren<QWidget*>();
    // findChildren() returns descendants only, so the form has to be added by hand to be checked
    // too.
    widgets.push_back(&Form);
    for (QWidget* widget : widgets) {
        if (widget->isWindow() && widget != &Form)
            continue;  // the menus' pop-ups
        // The class name is included because a widget may have no object name, and the trace would
        // then not tell which one failed.
        SCOPED_TRACE(widget->objectName().toStdString() + " " + widget->metaObject()->className());
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(MainWindowTest, OnlyTheFoundationCellsHaveToolTips)
{
    for (QWidget* widget : Form.findChildren<QWidget*>()) {
        // The anchored pattern matches card1 to card4 but not card5, the stock cell. Comparing "is
        // empty" with "is not a foundation" checks both directions: foundations must have a tip
        // and every other widget must have none.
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
        // A size in pixels doesn't depend on the screen's resolution, as a point size would.
        font.setPixelSize(15);
        EXPECT_EQ(QFontInfo(font).family(), c.resolved) << c.asked;
    }
}

TEST_F(MainWindowTest, TheClientAreaIsFixedAndSwitchesHeightInPlace)
{
    // The position is set before showing so that the checks further down have a known point to
    // compare with. Both height changes must leave the window there.
    Form.move(40, 30);
    Form.show();
    // Showing and resizing queue layout and paint events. They have to be handled before geometry
    // and visible regions are read, here and after each SetLineHint call.
    QApplication::processEvents();
    // Measured rather than written as a constant, because the menu bar's height follows the style
    // and font in use.
    const int menuHeight = Control<QMenuBar>(Form, "MainMenu1")->height();
    EXPECT_EQ(Table->geometry(), QRect(0, menuHeight, ClientWidth, TableHeight));
    // Equal minimum and maximum sizes are what stop the user resizing the window. SetLineHint has
    // to move both limits together, so this is checked again after the switch.
    EXPECT_EQ(Form.minimumSize(), Form.maximumSize());
    EXPECT_EQ(Form.size(), QSize(ClientWidth, menuHeight + TableHeight));
    // The Info box lies entirely outside the short client area and entirely inside the tall one.
    const TTableLabel* info = Cell(Form, "Info");
    // visibleRegion() is clipped by the parent, so it is empty when the label is wholly outside.
    // The box covers y 178 to 274, so the short area must end by 178 and the tall one must reach
    // at least 275.
    EXPECT_TRUE(info->visibleRegion().isEmpty());

    Form.SetLineHint(true);
    QApplication::processEvents();
    EXPECT_EQ(Table->size(), QSize(ClientWidth, LineHintHeight));
    EXPECT_EQ(Form.size(), QSize(ClientWidth, menuHeight + LineHintHeight));
    EXPECT_EQ(Form.minimumSize(), Form.maximumSize());
    EXPECT_EQ(Form.pos(), QPoint(40, 30));
    EXPECT_EQ(info->visibleRegion(), QRegion(info->rect()));

    Form.SetLineHint(false);
    QApplication::processEvents();
    EXPECT_EQ(Form.size(), QSize(ClientWidth, menuHeight + TableHeight));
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
    // The tall client area is needed because the last two sample points, at y 270 and 277, lie in
    // the part that SetLineHint(true) adds.
    Form.SetLineHint(true);
    const QImage image = Table->grab().toImage();
    // Points inside a label are chosen away from its text. Cell 1 covers x 8 to 31 and y 6 to 25,
    // so (9, 24) is near its lower-left corner, clear of the centred number. The Info box ends at
    // y 274, so 277 is just below it.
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
    TTableLabel* info = Cell(Form, "Info");
    info->setText("7");
    const QImage image = info->grab().toImage();
    // Rows are scanned downwards, so the last assignment leaves the lowest row containing a pixel
    // that isn't background. The value stays -1 if nothing was drawn.
    int lowestInk = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(0, 0, 128))
                lowestInk = y;
    // Without this check, a blank label would leave -1 and pass the "less than 20" test below.
    ASSERT_GE(lowestInk, 0) << "the number is drawn";
    // The box is 97 pixels high, so a vertically centred line would have its ink around y 48, well
    // past this limit.
    EXPECT_LT(lowestInk, 20) << "a single line sits at the top, not in the middle of the box";
}

// A one-line row shows the whole numbers that fit on its first line and nothing of the rest.
TEST_F(MainWindowTest, ALongRowShowsTheWholeNumbersThatFit)
{
    // Fifty two-digit numbers, each followed by two spaces, make 200 characters.
    std::string numbers;
    for (int k = 10; k < 60; ++k)
        numbers += std::to_string(k) + "  ";
    const QString text = QString::fromStdString(numbers);
    TTableLabel* row = Cell(Form, "sute1");
    const QFontMetrics metrics(row->font());
    // The longest run of whole numbers that fits the row's width.
    QString fitting;
    // Each step moves to the end of the next number: the first gap is at 2, giving "10", and the
    // search from 4 finds 6, giving "10  11". The loop stops at the first prefix wider than the
    // row, or when indexOf() returns -1.
    for (qsizetype end = text.indexOf("  "); end > 0; end = text.indexOf("  ", end + 2)) {
        if (metrics.horizontalAdvance(text.left(end)) > row->width())
            break;
        fitting = text.left(end);
    }
    ASSERT_FALSE(fitting.isEmpty());
    // Makes sure that more than half of the text really is cut off, so the image comparison can't
    // pass merely because everything fitted.
    ASSERT_LT(fitting.size(), text.size() / 2);

    row->setText(text);
    const QImage whole = row->grab().toImage();
    row->setText(fitting);
    const QImage cut = row->grab().toImage();
    // Equal images mean that not even part of the first number that doesn't fit is painted.
    EXPECT_EQ(whole, cut);
}

TEST_F(MainWindowTest, MenuBarItemsInOrder)
{
    // "in" is the menu that must contain the item. It is null for entries that sit directly on the
    // menu bar.
    struct Case {
        const char* name;
        const char* caption;
        QMenu* in;
        bool checkable;
        bool checked;
    };
    QMenu* const gameMenu = Control<QMenu>(Form, "Game1");
    QMenu* const ruleMenu = Control<QMenu>(Form, "Rule1");
    QMenu* const typeMenu = Control<QMenu>(Form, "Type1");
    QMenu* const helpMenu = Control<QMenu>(Form, "Help1");
    const std::vector<Case> cases = {
        {"Game1", "&Game", nullptr, false, false},     {"Rule1", "&Rule", nullptr, false, false},
        {"Help1", "&Help", nullptr, false, false},     {"EmptyItem", "", nullptr, false, false},
        {"New1", "&New", gameMenu, false, false},    {"Restart1", "&Restart", gameMenu, false, false},
        {"N3", "", gameMenu, false, false},          {"Exit1", "E&xit", gameMenu, false, false},
        {"Type1", "&Type", ruleMenu, false, false},  {"Max1", "&Max", ruleMenu, false, false},
        {"Regular1", "Regular &Sort", ruleMenu, true, false},
        {"InfoBox1", "&Line Hint", ruleMenu, true, false},
        {"HintBox1", "&HintBox", ruleMenu, true, false},
        {"Chojin1", "&Chojin", typeMenu, true, false}, {"Sumaro1", "&Sumaro", typeMenu, true, true},
        {"Index1", "&Index", helpMenu, false, false}, {"About1", "&About", helpMenu, false, false},
    };
    // An entry that opens a submenu is identified by the object name of its QMenu, and a plain
    // entry by the name of its own action.
    const auto name = [](QAction* action) {
        return (action->menu() ? action->menu()->objectName() : action->objectName()).toStdString();
    };
    // Comparing complete lists pins down the order and also catches extra or missing entries,
    // which looking up names one by one would not.
    std::vector<std::string> top, game, rule, type, help;
    for (QAction* a : Control<QMenuBar>(Form, "MainMenu1")->actions())
        top.push_back(name(a));
    for (QAction* a : gameMenu->actions())
        game.push_back(name(a));
    for (QAction* a : ruleMenu->actions())
        rule.push_back(name(a));
    for (QAction* a : typeMenu->actions())
        type.push_back(name(a));
    for (QAction* a : helpMenu->actions())
        help.push_back(name(a));
    EXPECT_EQ(top, (std::vector<std::string>{"Game1", "Rule1", "Help1", "EmptyItem"}));
    EXPECT_EQ(game, (std::vector<std::string>{"New1", "Restart1", "N3", "Exit1"}));
    EXPECT_EQ(rule, (std::vector<std::string>{"Type1", "Max1", "Regular1", "InfoBox1", "HintBox1"}));
    EXPECT_EQ(type, (std::vector<std::string>{"Chojin1", "Sumaro1"}));
    EXPECT_EQ(help, (std::vector<std::string>{"Index1", "About1"}));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* action = nullptr;
        // Menus are looked up first because their names belong to the QMenu. menuAction() then
        // gives the entry that represents the menu in its parent, which carries the caption and
        // state checked below.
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
    EXPECT_EQ(MenuItem(Form, "EmptyItem")->menu(), nullptr);
}

TEST_F(MainWindowTest, OptionsAreReadFromTheCheckMarks)
{
    EXPECT_EQ(Form.CurrentRuleType(), RuleType::Standard);
    EXPECT_EQ(Form.CurrentRegularSort(), RegularSort::Off);
    // setChecked() doesn't emit triggered(), so the options must come from the marks themselves
    // and not from a click handler. Both type marks are set explicitly, so the result doesn't rely
    // on one clearing the other.
    MenuItem(Form, "Chojin1")->setChecked(true);
    MenuItem(Form, "Sumaro1")->setChecked(false);
    MenuItem(Form, "Regular1")->setChecked(true);
    EXPECT_EQ(Form.CurrentRuleType(), RuleType::Chojin);
    EXPECT_EQ(Form.CurrentRegularSort(), RegularSort::On);
}

TEST_F(MainWindowTest, CreationDealsTheFirstGame)
{
    EXPECT_EQ(Form1, &Form);
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Sumaro for Win %1 /Max=13").arg(SumwinVersion));
    const TGameState& state = TForm1TestAccess::State(Form);
    EXPECT_EQ(state.Game.MaxNumber, 13);
    // The stock holds 4 * (MaxNumber - 1) cards: 4 * 12 = 48 for a maximum of 13.
    EXPECT_EQ(state.Game.Stock.Count, 48);
    EXPECT_FALSE(UndoAvailable(state));
    const auto& foundations = TForm1TestAccess::FoundationLabels(Form);
    const auto& discards = TForm1TestAccess::DiscardLabels(Form);
    const auto& hints = TForm1TestAccess::HintLabels(Form);
    // The label arrays are indexed from 1, matching the digits in the object names and the Tag
    // values.
    for (int i = 1; i <= 4; ++i) {
        const std::string number = std::to_string(i);
        EXPECT_EQ(foundations[i], Cell(Form, "card" + number));
        EXPECT_EQ(discards[i], Cell(Form, "sute" + number));
        EXPECT_EQ(hints[i], Cell(Form, "Hint" + number));
        EXPECT_EQ(foundations[i]->Tag, i);
        EXPECT_EQ(discards[i]->Tag, i);
    }
    EXPECT_EQ(TForm1TestAccess::StockLabel(Form), Cell(Form, "card5"));
    // The layout table gives card5 the tag 5, so StockCode must have that same value.
    EXPECT_EQ(TForm1TestAccess::StockLabel(Form)->Tag, StockCode);
}

TEST_F(MainWindowTest, DealingForAMaxNumberStartsAFullGameOfThatSize)
{
    // Stock sizes follow 4 * (maxNumber - 1), for example 4 * 4 = 16 and 4 * 24 = 96. The sizes go
    // up and down, so a deal is tried after both a smaller and a larger game.
    struct Case {
        int maxNumber;
        int stockSize;
    } cases[] = {{5, 16}, {25, 96}, {13, 48}, {19, 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE("N=" + std::to_string(c.maxNumber));
        // A game in progress, so a new deal cannot pass for the old game.
        TForm1TestAccess::Play(Form, StockCode, 1);
        Form.DealWithMaxNumber(c.maxNumber);
        const TGameState& state = TForm1TestAccess::State(Form);
        EXPECT_EQ(Form.MaxNumber(), c.maxNumber);
        EXPECT_EQ(state.Game.StockSize, c.stockSize);
        EXPECT_EQ(state.Game.Stock.Count, c.stockSize);
        // An empty first pile, no points and no undo show that nothing of the move played above
        // survived the new deal.
        EXPECT_EQ(state.Game.DiscardPiles[1].Count, 0);
        EXPECT_EQ(state.Game.Points, 0);
        EXPECT_FALSE(state.UndoAvailable);
        EXPECT_EQ(Form.windowTitle().toStdString(), WindowTitle(c.maxNumber));
    }
}

TEST_F(MainWindowTest, IconIsTheFanOfCardsOnATransparentGround)
{
    ASSERT_FALSE(Form.windowIcon().isNull());
    // Converting to ARGB32 gives plain, non-premultiplied pixels with alpha, so they can be
    // compared directly with the QColor values below.
    const QImage icon = Form.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    // QIcon may return a pixmap smaller than the size asked for, and the sample points reach (31,
    // 31).
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // QColor comparison includes alpha. The corners are fully transparent black, QColor(0, 0, 0,
    // 0), and so differ from the card's edge, which is opaque black.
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
    // This has to be a copy. A reference would follow any change, and the state would be compared
    // with itself.
    const TGameState before = TForm1TestAccess::State(Form);
    const QString title = Form.windowTitle();
    // trigger() activates the item as a click would. It does nothing on a disabled action, so the
    // test relies on the item being enabled, which MenuBarItemsInOrder checks.
    MenuItem(Form, "EmptyItem")->trigger();
    // Comparing raw bytes covers the whole state without naming its members. Data held elsewhere
    // through a pointer would not be compared.
    EXPECT_EQ(std::memcmp(&before, &TForm1TestAccess::State(Form), sizeof before), 0);
    EXPECT_EQ(Form.windowTitle(), title);
}

}  // namespace
