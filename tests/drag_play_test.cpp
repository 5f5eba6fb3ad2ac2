// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse play on the real main window: the cursor over every kind of place, what
// each drop does to the game and the table, and the order of the winning drop.
#include "about_box.h"
#include "cursor_table.h"
#include "drag_cursor_fixture.h"
#include "drag_service.h"
#include "engine_fixture.h"
#include "shown_cursor.h"
#include "version.h"
#include "window_test_access.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the real main window with synthetic mouse events and checks the cursor, title, labels and
// game state at each stage of a drag. Places are described symbolically and turned into window
// coordinates just before an event is sent, so the case tables need no pixel positions for
// controls. A helper object builds a window from a text position; the table-driven tests make a
// fresh one for each case, so no case inherits another's state. Tests take a copy or a text
// description of the game before acting and compare it afterwards, because the accessor returns
// the live state. The last test also runs the modal congratulation from inside a drop.
const QString NormalTitle = QString::fromStdString(WindowTitle(5));

// Options that change which places a drag can reach.
struct TOptions {
    // Puts a recorded move into the position so that the Back button is enabled. A disabled Back
    // answers a drag differently, so both settings are tested.
    bool BackEnabled = false;
    // Under this rule row 4 is hidden, and the place where it would be must answer like
    // background.
    bool Chojin = false;
    bool LineHint = false;
    bool HintBox = false;
};

// A where on the table: a control's centre, a point of the table, or outside.
struct TPlace {
    // The name is looked up among the window's children and must exist there, because the result
    // is used without a null check.
    const char* Control = nullptr;   // object name; null for a table point or outside
    // A negative x marks the point as unset. When no control is named either, the place counts as
    // outside the window.
    QPoint TablePoint{-1, -1};       // in the table's coordinates, when no control is named
    QPoint Offset{0, 0};             // from the control's centre
};

// With no offset given, the place is the control's exact centre, since an empty QPoint is (0, 0).
TPlace On(const char* control, QPoint offset = {}) { return {control, {-1, -1}, offset}; }
TPlace TableAt(int x, int y) { return {nullptr, {x, y}, {}}; }
// Leaves all members at their defaults: null control and x of -1, which sends At to its last
// branch.
const TPlace Outside{};
const TPlace MenuBar{"MainMenu1"};

// The main window with a position set up, shown and driven by synthetic mouse
// events through its window, as the mouse grab routes them.
class TPlayTable {
public:
    // Builds the window in a fixed order: rules and hints first, then the position, then showing
    // it. The window handle can be taken only at the end, because it is null until the native
    // window exists.
    TPlayTable(const std::string& position, const TOptions& options = {})
    {
        // The lambda needs Box, which is declared after Form, but all members are constructed
        // before this body runs. The winning test replaces this handler with its own.
        Form.ShowCongratulation = [this] { Box.ShowCongratulationUse(); };
        if (options.Chojin)
            Form.SetRuleType(RuleType::Chojin);
        if (options.HintBox)
            Form.SetHintBox(true);
        if (options.LineHint)
            Form.SetLineHint(true);
        TGameState state = Position(position);
        // A move to take back when asked.
        if (options.BackEnabled) {
            // Code 2 stands for row 2, so the recorded move is stock to row 2, the same pair a
            // real drop there leaves behind.
            state.UndoAvailable = true;
            state.Game.LastSource = StockCode;
            state.Game.LastTarget = 2;
        }
        TForm1TestAccess::ShowPosition(Form, state);
        Form.move(100, 100);
        Form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
        // Mouse events go to this QWindow and not to a widget, so Qt picks the receiver itself,
        // including any widget that holds the mouse grab.
        Window = Form.windowHandle();
    }
    ~TPlayTable()
    {
        // A failed test may leave the drag's cursor behind.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    QWidget* Control(const char* name) const
    {
        // findChild searches descendants and never returns the object it is called on, so the
        // window's own name needs this branch. The cast is there because the method is const but
        // hands out a widget to act on.
        if (std::strcmp(name, "Form1") == 0)
            return const_cast<TForm1*>(&Form);
        return Form.findChild<QWidget*>(name);
    }
    // A place in the coordinates of the window that synthetic events go to.
    QPoint At(const TPlace& place) const
    {
        if (place.Control) {
            const QWidget* control = Control(place.Control);
            return control->mapTo(&Form, control->rect().center() + place.Offset);
        }
        // Table points are relative to the central widget, so mapTo adds the space taken by the
        // menu bar above it.
        if (place.TablePoint.x() >= 0)
            return Form.centralWidget()->mapTo(&Form, place.TablePoint);
        // The frame is at least as wide as the window's contents, so 40 pixels beyond its width is
        // past the right edge whatever the size.
        return QPoint(Form.frameGeometry().width() + 40, Form.height() / 2);
    }

    void Press(const TPlace& place, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(Window, button, {}, At(place));
    }
    void Release(const TPlace& place, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(Window, button, {}, At(place));
    }
    void Move(const TPlace& place) { QTest::mouseMove(Window, At(place)); }
    // A whole drag with the left button, ending wherever the place is.
    void Drag(const TPlace& from, const TPlace& to)
    {
        Press(from);
        Move(to);
        Release(to);
    }

    struct TLabelView {
        QString Name, Text, ToolTip;
        bool Visible;
        // Compares all four members, so a changed tooltip or visibility counts as a difference
        // even when the text is the same.
        bool operator==(const TLabelView&) const = default;
    };
    // Every text the table shows, with each label's visibility and the Back button.
    std::vector<TLabelView> View() const
    {
        std::vector<TLabelView> view;
        // Labels come in child order, which stays the same between two calls on one window, so two
        // views can be compared element by element.
        for (const TTableLabel* label : Form.findChildren<TTableLabel*>())
            view.push_back({label->objectName(), label->text(), label->toolTip(), label->isVisible()});
        const QPushButton* back = BackButton(Form);
        // For the button, the Visible member carries its enabled state instead.
        view.push_back({"Backbtn", back->text(), {}, back->isEnabled()});
        return view;
    }
    QString Text(const char* control) const { return Form.findChild<TTableLabel*>(control)->text(); }
    // This refers to the live state, so its contents change with the next move. Copy it or
    // describe it to keep a "before".
    const TGameState& Game() const { return TForm1TestAccess::State(Form); }
    const TDragService& Drags() const { return *Form.findChild<TDragService*>(); }

    // Box must stay declared after Form. Members are destroyed in reverse order, so Box goes first
    // and leaves its parent's child list; otherwise Form would try to delete an object that is not
    // on the heap.
    TForm1 Form;
    TAboutBox Box{&Form};
    QWindow* Window = nullptr;
};

// f1 complete; f2 needs 4, f3 needs 1, f4 needs 3. The stock's card is 4 and
// row 2's card is 1; row 1 is empty and row 3 holds many cards.
const char* const Table = "n 5 / stock 2 4 / d2 3 1 / d3 2 2 2 2 2 2 2 2 / f1 5";

// Place is used just for the failure trace; Source is the control pressed, and Point is where the
// pointer goes next.
struct TCursorCase {
    const char* Place;
    const char* Source;
    TPlace Point;
    TShown Cursor;
    TOptions Options = {};
};

// The drag service hands its handlers plain objects: a drag from a widget that
// is no table cell reaches them too, and must take no part in play.
TEST(DragPlayTest, ADragFromAWidgetThatIsNoCellMovesNothing)
{
    for (const char* target : {"card2", "sute1", "Backbtn"}) {
        SCOPED_TRACE(target);
        // Back is enabled so that the third target refuses the drag with NoDrop; while disabled,
        // its place shows NG.
        TPlayTable table(Table, {.BackEnabled = true});
        const std::string before = Describe(table.Game());
        auto* stray = new QWidget(table.Form.centralWidget());
        stray->setGeometry(300, 140, 20, 20);
        stray->show();
        // Starts the drag directly, as the plain widget has no press handling of its own. For a
        // drag from the stock, card2 and sute1 would both answer OK, so NG here shows that the
        // source is checked.
        table.Form.findChild<TDragService*>()->BeginDrag(stray, table.Form.mapToGlobal(table.At(On(target))));
        table.Move(On(target));
        EXPECT_EQ(ShownCursor(), target == std::string("Backbtn") ? TShown::NoDrop : TShown::NG)
            << "shown: " << ShownName(ShownCursor());
        table.Release(On(target));
        EXPECT_FALSE(table.Drags().Dragging());
        EXPECT_EQ(Describe(table.Game()), before);
    }
}

TEST(DragPlayTest, TheCursorOverEachKindOfPlace)
{
    const TOptions back{.BackEnabled = true};
    const TOptions chojin{.Chojin = true};
    const TOptions lineHint{.LineHint = true};
    const TOptions hintBox{.HintBox = true};
    // NG means the place answers the drag but refuses the card; NoDrop means nothing there accepts
    // the drag at all. For example, the stock's 4 gives OK on card2, which needs 4, NG on card3,
    // which needs 1, and NoDrop on the bevel.
    const TCursorCase cases[] = {
        {"a foundation that takes the stock's card", "card5", On("card2"), TShown::OK},
        {"a foundation that does not take it", "card5", On("card3"), TShown::NG},
        {"a foundation that takes a row's card", "sute2", On("card3"), TShown::OK},
        {"a foundation that does not take a row's card", "sute2", On("card4"), TShown::NG},
        {"a complete foundation", "card5", On("card1"), TShown::NG},
        // 1 would be next on foundation 1 were it not complete.
        {"a complete foundation, its next card in turn", "sute2", On("card1"), TShown::NG},
        {"an empty row, the stock's card", "card5", On("sute1"), TShown::OK},
        {"a row with many cards, the stock's card", "card5", On("sute3"), TShown::OK},
        {"the last row, the stock's card", "card5", On("sute4"), TShown::OK},
        {"another row, a row's card", "sute2", On("sute1"), TShown::NG},
        {"a full row, a row's card", "sute2", On("sute3"), TShown::NG},
        {"its own row, at the press", "sute2", On("sute2"), TShown::NG},
        {"its own row, moved along it", "sute2", On("sute2", {90, 3}), TShown::NG},
        {"the stock cell, at the press", "card5", On("card5"), TShown::NG},
        {"the stock cell, a row's card", "sute2", On("card5"), TShown::NG},
        {"the window's background", "card5", TableAt(3, 50), TShown::NG},
        {"the background between two rows", "card5", TableAt(200, 33), TShown::NG},
        {"the menu bar", "card5", MenuBar, TShown::NG},
        {"the points", "card5", On("l_point"), TShown::NG},
        {"the stock count", "card5", On("l_rest"), TShown::NG},
        {"the Info box", "card5", On("Info"), TShown::NG, lineHint},
        {"a hint line", "card5", On("Hint1"), TShown::NG, hintBox},
        {"a hint line, a row's card", "sute2", On("Hint3"), TShown::NG, hintBox},
        {"the hidden row 4 under Chojin", "card5", TableAt(200, 118), TShown::NG, chojin},
        {"the bevel", "card5", On("Bevel1"), TShown::NoDrop},
        {"Back while enabled", "card5", On("Backbtn"), TShown::NoDrop, back},
        {"Back while disabled", "card5", On("Backbtn"), TShown::NG},
        {"outside the window", "card5", Outside, TShown::NoDrop},
        {"outside the window, a row's card", "sute2", Outside, TShown::NoDrop},
    };
    for (const TCursorCase& c : cases) {
        SCOPED_TRACE(std::string(c.Place) + ", from " + c.Source);
        TPlayTable table(Table, c.Options);
        table.Press(On(c.Source));
        // When the place is the pressed point itself, no move is sent, so the cursor checked is
        // the one set by the press alone. card5 to card5 takes this path; sute2 with an offset of
        // (90, 3) does not.
        if (table.At(c.Point) != table.At(On(c.Source)))
            table.Move(c.Point);
        EXPECT_EQ(ShownCursor(), c.Cursor) << "shown: " << ShownName(ShownCursor())
                                           << ", expected: " << ShownName(c.Cursor);
        // Releasing outside ends the drag without a move, even in cases where the cursor had said
        // OK.
        table.Release(Outside);
        EXPECT_EQ(ShownCursor(), TShown::None) << "the drag cursor outlived the drag";
        EXPECT_FALSE(table.Drags().Dragging());
    }
}

TEST(DragPlayTest, ARightButtonDragLastsUntilTheLeftButtonIsPressedAndReleased)
{
    TPlayTable table(Table);
    const std::string before = Describe(table.Game());
    // Any button other than the left can leave a drag running after its release, so this test
    // walks through each button while one drag stays open.
    table.Press(On("card5"), Qt::RightButton);
    EXPECT_EQ(table.Form.windowTitle(), "Now dragging 4");
    table.Move(On("card2"));
    table.Release(On("card2"), Qt::RightButton);
    EXPECT_TRUE(table.Drags().Dragging()) << "releasing the right button ended the drag";
    EXPECT_EQ(Describe(table.Game()), before) << "releasing the right button dropped the card";
    EXPECT_EQ(table.Form.windowTitle(), "Now dragging 4");

    // With no button held the cursor still follows the pointer.
    table.Move(On("card3"));
    EXPECT_EQ(ShownCursor(), TShown::NG);
    table.Move(On("card2"));
    EXPECT_EQ(ShownCursor(), TShown::OK);
    table.Press(On("card2"), Qt::MiddleButton);
    table.Release(On("card2"), Qt::MiddleButton);
    table.Press(On("card2"), Qt::RightButton);
    table.Release(On("card2"), Qt::RightButton);
    EXPECT_EQ(Describe(table.Game()), before);
    // This press must not begin a new drag from card2; it merely prepares the left release that
    // finally drops the card.
    table.Press(On("card2"));
    EXPECT_EQ(table.Drags().DragSource(), table.Control("card5")) << "a press during a drag started another";
    EXPECT_EQ(table.Form.windowTitle(), "Now dragging 4");
    table.Release(On("card2"));

    EXPECT_FALSE(table.Drags().Dragging());
    // The 4 leaves the stock and foundation 2 grows from one card to two. Points are the
    // foundation cards beyond the four starting ones: 5 + 2 + 1 + 1 - 4 = 5. In "5>7", 5 is the
    // stock and 7 is foundation 2, as foundations follow the codes of the rows and the stock.
    EXPECT_EQ(Describe(table.Game()), "stock 2 / d1  / d2 3 1 / d3 2 2 2 2 2 2 2 2 / d4  / f 5 2 1 1 / points 5 / last 5>7");
    EXPECT_EQ(table.Text("card2"), "4");
    EXPECT_EQ(table.Form.windowTitle(), NormalTitle);
}

TEST(DragPlayTest, APressOnAnEmptyRowDoesNothing)
{
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(button == Qt::LeftButton ? "left button" : "right button");
        TPlayTable table(Table);
        const TGameState before = table.Game();
        const auto view = table.View();
        int titleChanges = 0;
        // Counting signals also catches a title that changes and is then put back, which comparing
        // the final title would miss.
        QObject::connect(&table.Form, &QWidget::windowTitleChanged, [&titleChanges] { ++titleChanges; });
        table.Press(On("sute1"), button);
        EXPECT_EQ(titleChanges, 0);
        EXPECT_FALSE(table.Drags().Dragging());
        // A grab left behind would send later mouse events to the wrong widget.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(ShownCursor(), TShown::None);
        table.Move(On("card2"));
        table.Release(On("card2"), button);
        EXPECT_EQ(ShownCursor(), TShown::None);
        EXPECT_EQ(titleChanges, 0);
        // Comparing bytes covers state that Describe does not print, such as UndoAvailable.
        EXPECT_EQ(std::memcmp(&before, &table.Game(), sizeof before), 0) << "the game changed";
        EXPECT_TRUE(table.View() == view) << "the table changed";
        EXPECT_EQ(table.Form.windowTitle(), NormalTitle);
    }
}

struct TDropCase {
    const char* What;
    const char* Source;
    TPlace Point;
    TOptions Options = {};
};

TEST(DragPlayTest, AnIllegalDropChangesNothingButTheTitle)
{
    // With a move ready to be taken back, a release that clicked Back would alter the game, so
    // these cases also show that the drop is not treated as a click.
    const TOptions back{.BackEnabled = true};
    const TDropCase cases[] = {
        {"the stock's card on the stock cell", "card5", On("card5")},
        {"the stock's card on a foundation that does not take it", "card5", On("card3")},
        {"the stock's card on a complete foundation", "card5", On("card1")},
        {"a row's card on a complete foundation", "sute2", On("card1")},
        {"a row's card on a foundation that does not take it", "sute2", On("card2")},
        {"a row's card on its own row", "sute2", On("sute2", {100, 0})},
        {"a row's card on another row", "sute2", On("sute1")},
        {"a row's card on the stock cell", "sute2", On("card5")},
        {"the stock's card on the background", "card5", TableAt(3, 50)},
        {"the stock's card on the menu bar", "card5", MenuBar},
        {"the stock's card on the points", "card5", On("l_point")},
        {"the stock's card on the Info box", "card5", On("Info"), {.LineHint = true}},
        {"the stock's card on a hint line", "card5", On("Hint2"), {.HintBox = true}},
        {"the stock's card on the bevel", "card5", On("Bevel1")},
        {"the stock's card on Back while enabled", "card5", On("Backbtn"), back},
        {"a row's card on Back while enabled", "sute2", On("Backbtn"), back},
        {"the stock's card on Back while disabled", "card5", On("Backbtn")},
        {"the stock's card where row 4 hides under Chojin", "card5", TableAt(200, 118), {.Chojin = true}},
        {"the stock's card outside the window", "card5", Outside},
    };
    for (const TDropCase& c : cases) {
        SCOPED_TRACE(c.What);
        TPlayTable table(Table, c.Options);
        const TGameState before = table.Game();
        const auto view = table.View();
        table.Press(On(c.Source));
        // The title names the dragged card: the stock's top card is 4, and row 2's last card is 1.
        EXPECT_EQ(table.Form.windowTitle(), std::strcmp(c.Source, "card5") == 0 ? "Now dragging 4" : "Now dragging 1");
        // A release on the pressed point is tested without any move in between, as in a plain
        // click on the stock cell.
        if (table.At(c.Point) != table.At(On(c.Source)))
            table.Move(c.Point);
        table.Release(c.Point);
        EXPECT_FALSE(table.Drags().Dragging());
        EXPECT_EQ(std::memcmp(&before, &table.Game(), sizeof before), 0)
            << "the game changed: " << Describe(before) << " became " << Describe(table.Game());
        EXPECT_TRUE(table.View() == view) << "the table changed";
        EXPECT_EQ(table.Form.windowTitle(), NormalTitle);
    }
}

// After is the expected Describe text and Texts lists the labels to check, so labels left out of a
// case are not compared.
struct TLegalCase {
    const char* What;
    const char* Position;
    const char* Source;
    const char* Target;
    std::string After;
    std::vector<std::pair<const char*, QString>> Texts;
    // False where the move takes the stock's last card, because the empty stock's cell is then
    // hidden.
    bool StockCellShown = true;
};

TEST(DragPlayTest, ALegalDropMakesItsMoveAndShowsIt)
{
    // Positions list cards oldest first, but a row's label shows the newest first: row "3 1" that
    // receives 4 becomes "3 1 4" and reads "4  1  3  ". Move codes are 1 to 4 for rows, 5 for the
    // stock and 6 to 9 for foundations, so row 2 to foundation 3 is "2>8".
    const TLegalCase cases[] = {
        {"the stock's card to a row", "n 5 / stock 2 4 / d2 3 1", "card5", "sute2",
         "stock 2 / d1  / d2 3 1 4 / d3  / d4  / f 1 1 1 1 / points 0 / last 5>2",
         {{"sute2", "4  1  3  "}, {"card5", "2"}, {"l_rest", "Rest:1"}, {"Info", "2"}, {"l_point", "Point:0"}}},
        {"the stock's card to a foundation", "n 5 / stock 2 4 / d2 3 1", "card5", "card2",
         "stock 2 / d1  / d2 3 1 / d3  / d4  / f 1 2 1 1 / points 1 / last 5>7",
         {{"card2", "4"}, {"card5", "2"}, {"l_rest", "Rest:1"}, {"Info", "2"}, {"l_point", "Point:1"},
          {"sute2", "1  3  "}}},
        {"a row's card to a foundation", "n 5 / stock 2 4 / d2 3 1", "sute2", "card3",
         "stock 2 4 / d1  / d2 3 / d3  / d4  / f 1 1 2 1 / points 1 / last 2>8",
         {{"card3", "1"}, {"sute2", "3  "}, {"card5", "4"}, {"l_point", "Point:1"}}},
        {"the stock's last card to a row", "n 5 / stock 4", "card5", "sute1",
         "stock  / d1 4 / d2  / d3  / d4  / f 1 1 1 1 / points 0 / last 5>1",
         {{"sute1", "4  "}, {"l_rest", "Rest:0"}, {"Info", "4"}}, false},
        {"the stock's last card to a foundation", "n 5 / stock 3 / f4 1", "card5", "card4",
         "stock  / d1  / d2  / d3  / d4  / f 1 1 1 2 / points 1 / last 5>9",
         {{"card4", "3"}, {"l_rest", "Rest:0"}, {"l_point", "Point:1"}}, false},
    };
    for (const TLegalCase& c : cases) {
        SCOPED_TRACE(c.What);
        TPlayTable table(c.Position);
        table.Drag(On(c.Source), On(c.Target));
        EXPECT_FALSE(table.Drags().Dragging());
        EXPECT_EQ(Describe(table.Game()), c.After);
        for (const auto& [name, text] : c.Texts)
            EXPECT_EQ(table.Text(name), text) << name;
        EXPECT_EQ(table.Control("card5")->isVisible(), c.StockCellShown);
        // None of these moves wins, so each can still be taken back. A winning drop ends with Back
        // disabled.
        EXPECT_TRUE(BackButton(table.Form)->isEnabled());
        EXPECT_EQ(table.Form.windowTitle(), NormalTitle);
    }
}

// Each foundation counts up by its own number and wraps past 5. After 4, foundation 2 wants 4 + 2
// = 6, which wraps to 1; after 1, foundation 3 wants 1 + 3 = 4.
TEST(DragPlayTest, TheNextFoundationCardShowsInTheToolTip)
{
    TPlayTable table("n 5 / stock 2 4 / d2 3 1");
    table.Drag(On("card5"), On("card2"));
    EXPECT_EQ(table.Control("card2")->toolTip(), "Next:1");
    table.Drag(On("sute2"), On("card3"));
    EXPECT_EQ(table.Control("card3")->toolTip(), "Next:4");
}

TEST(DragPlayTest, TheWinningDropShowsTheFinishedTableThenTheCongratulationThenANewDeal)
{
    // The stock's last card, 5, completes foundation 4.
    TPlayTable table("n 5 / stock 5 / f1 5 / f2 5 / f3 5 / f4 4");
    std::vector<std::string> log;
    // Puts the visible state into one string at the moment of the call, so each log entry records
    // both when something happened and what the table showed then.
    const auto tableNow = [&table] {
        const TForm1& form = table.Form;
        const TTableLabel* card4 = Cell(form, "card4");
        return "card4 " + card4->text().toStdString() + " " + card4->toolTip().toStdString() + ", " +
               table.Text("l_point").toStdString() + ", " + table.Text("l_rest").toStdString() + ", stock cell " +
               (Cell(form, "card5")->isVisible() ? "shown" : "hidden") + ", Back " +
               (BackButton(form)->isEnabled() ? "enabled" : "disabled");
    };
    // Connected before the drag, so the log gets both the dragging title and the title set after
    // the new deal.
    QObject::connect(&table.Form, &QWidget::windowTitleChanged, [&](const QString& title) {
        log.push_back("title " + title.toStdString() + ": " + tableNow());
    });
    table.Form.ShowCongratulation = [&] {
        // Must be queued before the box opens, because showing it blocks until it is closed. The
        // timer then fires inside the box's own event loop, where it can inspect the box and press
        // Return.
        QTimer::singleShot(0, &table.Box, [&] {
            if (!QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &table.Box; }, 3000)) {
                ADD_FAILURE() << "the congratulation never came up modally";
                return;
            }
            log.push_back("shown \"" + table.Box.Comments->text().toStdString() + "\" under the title " +
                          table.Form.windowTitle().toStdString() + ": " + tableNow());
            QTest::keyClick(&table.Box, Qt::Key_Return);
        });
        // A fallback that keeps the test from hanging if Return does not close the box. Box is the
        // context object, so the pending timer is dropped when the box is destroyed and never
        // touches the locals it refers to.
        QTimer::singleShot(8000, &table.Box, [&] {
            if (table.Box.isVisible()) {
                ADD_FAILURE() << "Enter left the congratulation open";
                table.Box.done(ResultOK);
            }
        });
        log.push_back("congratulation");
        table.Box.ShowCongratulationUse();
        log.push_back("closed: " + tableNow());
    };

    table.Drag(On("card5"), On("card4"));

    // Before the drop the foundations hold 5 + 5 + 5 + 4 = 19 cards, giving 15 points; the last
    // card makes 16. The dragging title stays until the congratulation closes. The new deal has 20
    // cards with four on the foundations, so 16 are left in the stock.
    const std::vector<std::string> expected = {
        "title Now dragging 5: card4 1 Next:5, Point:15, Rest:1, stock cell shown, Back disabled",
        "congratulation",
        "shown \"Conglatulations !\" under the title Now dragging 5: card4 5 finish, Point:16, Rest:0, "
        "stock cell hidden, Back enabled",
        "closed: card4 5 finish, Point:16, Rest:0, stock cell hidden, Back enabled",
        "title " + WindowTitle(5) + ": card4 4 Next:3, Point:0, Rest:16, stock cell shown, Back disabled",
    };
    EXPECT_EQ(log, expected);
    // Read after the drag has returned, so these values belong to the new deal and not to the
    // finished game.
    const TGame& game = table.Game().Game;
    EXPECT_EQ(game.MaxNumber, 5);
    EXPECT_EQ(game.Stock.Count, 16);
    EXPECT_EQ(game.Points, 0);
    EXPECT_FALSE(table.Game().UndoAvailable) << "a winning move can be taken back";
    EXPECT_FALSE(table.Drags().Dragging());
    EXPECT_FALSE(table.Box.isVisible());
}

}  // namespace
