// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog in its three uses: layout, keys, results, the scroll bar and where
// it opens; and what Rule > Max does with its answer.
#include "about_box.h"
#include "colour_contrast.h"
#include "max_number.h"
#include "version.h"
#include "widget_fixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// These overloads stay outside the unnamed namespace because gtest finds PrintTo by
// argument-dependent lookup, which searches the global namespace where the Qt types live. Moved
// inside it, they would no longer be found.
inline void PrintTo(const QPoint& p, std::ostream* out) { *out << "(" << p.x() << ", " << p.y() << ")"; }
inline void PrintTo(const QSize& s, std::ostream* out) { *out << s.width() << "x" << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
// name() gives the form #rrggbb without alpha, so two colours that differ only in alpha print
// alike.
inline void PrintTo(const QColor& c, std::ostream* out) { *out << c.name().toStdString(); }

namespace {

// gtest builds a fresh fixture for every test, so bar position, message and window position carry
// over between uses within one test but not from one test to the next. About, Max and
// Congratulation open the dialog through WhileShown, which returns after the dialog has closed;
// whatever must happen while it is open is passed in as act.
class AboutBoxTest : public ::testing::Test {
public:
    // Runs a use of the dialog and, once the dialog is up and modal, act.
    // A watchdog closes a dialog that act failed to close, and fails the test.
    int WhileShown(const std::function<int()>& use, const std::function<void()>& act)
    {
        bool forced = false;
        // Queued before use() blocks: the zero timer fires once the dialog's own event loop runs,
        // which is the one moment when act can reach an open dialog.
        QTimer::singleShot(0, &Box, [&] {
            // Being visible is not enough, since keys and clicks are meant for a dialog that is
            // already modal. The wait keeps processing events for up to two seconds.
            const bool up = QTest::qWaitFor(
                [&] { return Box.isVisible() && QApplication::activeModalWidget() == &Box; }, 2000);
            EXPECT_TRUE(up) << "the dialog never came up modally";
            // Without a modal dialog act would work on the wrong state, so it is skipped and
            // closing is left to the watchdog.
            if (up)
                act();
        });
        // Local to this call, so it is gone on return and cannot close the dialog of a later use.
        // Its five seconds outlast the two-second wait above.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &Box, [&] {
            forced = true;
            // Ends the dialog's loop so that use() can return and the run goes on with a failure
            // instead of hanging.
            Box.done(99);
        });
        watchdog.start(5000);
        const int result = use();
        watchdog.stop();
        EXPECT_FALSE(forced) << "the dialog stayed open";
        EXPECT_FALSE(Box.isVisible());
        return result;
    }

    int About(const std::function<void()>& act)
    {
        return WhileShown([&] { return Box.ShowAboutUse(); }, act);
    }
    int Max(int maxNumber, const std::function<void()>& act)
    {
        return WhileShown([&] { return Box.ShowMaxNumberUse(maxNumber); }, act);
    }
    void Congratulation(const std::function<void()>& act)
    {
        // The use gives no result; the 0 merely fits the int signature of WhileShown and is
        // dropped.
        WhileShown([&] { Box.ShowCongratulationUse(); return 0; }, act);
    }

    // Keys go where a real key press goes: to the widget with the focus.
    void Press(Qt::Key key)
    {
        // Asks the dialog for its focus widget, not the application, so the key finds its target
        // even if the platform has not made the window active. A key the target ignores travels up
        // to the dialog, which is how Enter on the scroll bar reaches OK.
        QWidget* target = Box.focusWidget() != nullptr ? Box.focusWidget() : &Box;
        QTest::keyClick(target, key);
    }

    // State the dialog must be in after a use has ended. It asks isHidden(), the control's own
    // flag, because isVisible() is false for the children of a closed dialog whatever their flag
    // says.
    void ExpectBetweenUses()
    {
        EXPECT_TRUE(Box.Bar1->isHidden()) << "the scroll bar was left showing";
        EXPECT_TRUE(Box.Cancelbtn->isHidden()) << "the Cancel button was left showing";
        EXPECT_FALSE(Box.OKbutton->isHidden());
        EXPECT_FALSE(Box.Panel1->isHidden());
    }

    // Centre of a part of the scroll bar, in its own coordinates.
    QPoint BarPart(QStyle::SubControl part)
    {
        // Filled by hand because QScrollBar's initStyleOption is protected. Range and position
        // must match the bar, since the style works out the thumb and the shaft on both sides of
        // it from them.
        QStyleOptionSlider option;
        option.initFrom(Box.Bar1);
        option.orientation = Qt::Horizontal;
        option.minimum = Box.Bar1->minimum();
        option.maximum = Box.Bar1->maximum();
        option.sliderPosition = Box.Bar1->sliderPosition();
        option.sliderValue = Box.Bar1->value();
        option.singleStep = Box.Bar1->singleStep();
        option.pageStep = Box.Bar1->pageStep();
        option.upsideDown = false;
        return Box.Bar1->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, Box.Bar1).center();
    }

    // Public, like Press, because the lambdas in the case tables reach it through an AboutBoxTest
    // reference, which protected access would not allow from a derived test class.
    TAboutBox Box;
};

TEST_F(AboutBoxTest, WindowIsAFixedCaptionedBoxWithoutBorderIcons)
{
    EXPECT_EQ(Box.windowTitle(), "Sumaro for Win DIALOG");
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(Box.minimumSize(), QSize(271, 120));
    EXPECT_EQ(Box.maximumSize(), QSize(271, 120));
    EXPECT_EQ(Box.size(), QSize(271, 120));
    const Qt::WindowFlags flags = Box.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "without it the platform adds its own icons";
    for (const Qt::WindowType icon : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                      Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                      Qt::WindowContextHelpButtonHint}) {
        SCOPED_TRACE(static_cast<int>(icon));
        EXPECT_FALSE(flags.testFlag(icon));
    }
    EXPECT_EQ(Box.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(Box.isHidden()) << "created hidden";
}

// Positions are relative to the parent: Comments at 8,48 in a panel at 8,8 lies at 16,56 in the
// dialog. In the bottom row the bar ends before x 89, OK runs from 98 to 173 and Cancel from 186
// to 261, within the width of 271.
TEST_F(AboutBoxTest, ControlsSitWhereTheLayoutPutsThem)
{
    struct Case {
        QWidget* control;
        QWidget* parent;
        QRect geometry;
        bool hiddenAtCreation;
    };
    const Case cases[] = {
        {Box.Panel1, &Box, {8, 8, 257, 73}, false},
        {Box.Comments, Box.Panel1, {8, 48, 241, 20}, false},
        {Box.OKbutton, &Box, {98, 88, 75, 25}, false},
        {Box.Bar1, &Box, {8, 92, 81, 17}, true},
        {Box.Cancelbtn, &Box, {186, 87, 75, 25}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(c.control->parentWidget(), c.parent);
        EXPECT_EQ(c.control->geometry(), c.geometry);
        // isHidden() can be asked before the dialog was ever shown: it is false for a control that
        // will appear along with its parent.
        EXPECT_EQ(c.control->isHidden(), c.hiddenAtCreation);
    }
    EXPECT_EQ(Box.OKbutton->text(), "OK");
    EXPECT_TRUE(Box.OKbutton->isDefault());
    EXPECT_EQ(Box.Cancelbtn->text(), "Cancel");
    // The mask drops the vertical bits, so a change of vertical alignment does not fail this
    // check.
    EXPECT_EQ(Box.Comments->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(Box.Comments->wordWrap());
}

TEST_F(AboutBoxTest, ProductAndContactLinesAreSizedToTheirTextsInsideThePanel)
{
    struct Case {
        QLabel* label;
        QPoint topLeft;
        Qt::Alignment alignment;
    };
    const Case cases[] = {
        {Box.ProductName, {8, 8}, Qt::AlignLeft},
        {Box.Version, {24, 24}, Qt::AlignHCenter},
    };
    // Inside the panel's two bevel lines.
    const int innerRight = Box.Panel1->width() - 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        EXPECT_EQ(c.label->parentWidget(), Box.Panel1);
        EXPECT_EQ(c.label->pos(), c.topLeft);
        // The labels fit their text exactly, so a longer text or another font widens them. The
        // next check catches a line that has grown past the panel.
        EXPECT_EQ(c.label->size(), c.label->sizeHint());
        EXPECT_LE(c.label->geometry().right(), innerRight) << "the text runs into the panel's edge";
        EXPECT_EQ(c.label->alignment() & Qt::AlignHorizontal_Mask, c.alignment);
    }
    // Built from SumwinVersion, so a new version number needs no change here. The blank after %1
    // demands that more text follows the number.
    EXPECT_TRUE(Box.ProductName->text().startsWith(QStringLiteral("Sumaro for Windows %1 ").arg(SumwinVersion)));
    EXPECT_TRUE(Box.Version->text().startsWith('(') && Box.Version->text().endsWith(')'));
    EXPECT_FALSE(Box.Version->text().contains('@')) << "no made-up address";
    // bottom() is the last row, y + height - 1. The first line starts at 8 and may be up to 17
    // pixels high against 24; the second may be up to 25 high against 48.
    EXPECT_LE(Box.ProductName->geometry().bottom(), Box.Version->y());
    EXPECT_LE(Box.Version->geometry().bottom(), Box.Comments->y());
}

TEST_F(AboutBoxTest, FontsAreBoldBlackAtTheirCharacterHeights)
{
    struct Case {
        QWidget* control;
        QStringList families;
        int pixelSize;
    };
    const QStringList times{"Times New Roman", "Liberation Serif"};
    const Case cases[] = {
        {&Box, times, 15},
        {Box.ProductName, times, 15},
        {Box.Version, times, 15},
        {Box.OKbutton, times, 15},
        {Box.Cancelbtn, times, 15},
        {Box.Comments, {"Arial", "Liberation Sans"}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        // QFontInfo tells which font was really matched, while QFont would just repeat what was
        // asked for.
        const QFontInfo info(c.control->font());
        EXPECT_TRUE(c.families.contains(info.family())) << info.family().toStdString();
        EXPECT_EQ(info.pixelSize(), c.pixelSize);
        EXPECT_TRUE(info.bold());
        EXPECT_EQ(c.control->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
}

// A lowered edge is dark at the top and left and light at the bottom and right; a raised one is
// the reverse. One pixel is sampled on each side of both lines, away from the corners where sides
// meet.
TEST_F(AboutBoxTest, PanelHasALoweredOuterAndARaisedInnerBevel)
{
    Box.Panel1->resize(257, 73);
    const QImage image = Box.Panel1->grab().toImage();
    const QPalette& palette = Box.Panel1->palette();
    const QRgb dark = palette.color(QPalette::Dark).rgb();
    const QRgb light = palette.color(QPalette::Light).rgb();
    // With equal colours the checks below could not tell a lowered edge from a raised one, so the
    // test stops here.
    ASSERT_NE(dark, light);
    // Last column and last row: 256 and 72 for an image of 257 by 73, which puts the inner line at
    // 255 and 71.
    const int r = image.width() - 1;
    const int b = image.height() - 1;
    struct Case {
        const char* where;
        QPoint pixel;
        QRgb colour;
    };
    const Case cases[] = {
        {"outer top", {40, 0}, dark},     {"outer left", {0, 5}, dark},
        {"outer bottom", {40, b}, light}, {"outer right", {r, 5}, light},
        {"inner top", {40, 1}, light},    {"inner left", {1, 5}, light},
        {"inner bottom", {40, b - 1}, dark}, {"inner right", {r - 1, 5}, dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Going through QColor drops the alpha of both values and lets a failure print as a
        // readable colour.
        EXPECT_EQ(QColor(image.pixel(c.pixel)), QColor(c.colour));
    }
}

TEST_F(AboutBoxTest, TabOrderRunsOkBarCancel)
{
    EXPECT_EQ(Box.Panel1->focusPolicy(), Qt::NoFocus);
    // The focus chain also holds widgets that take no focus, so this demands that the bar comes
    // directly after OK with nothing in between.
    EXPECT_EQ(Box.OKbutton->nextInFocusChain(), Box.Bar1);
    EXPECT_EQ(Box.Bar1->nextInFocusChain(), Box.Cancelbtn);
    // A bit test, so that a policy which also accepts clicks or the wheel passes.
    EXPECT_TRUE(Box.Bar1->focusPolicy() & Qt::TabFocus) << "the bar can be reached with Tab";
}

// A position p stands for the max number 2 * p + 1: the range 2 to 12 covers 5 to 25, and the
// start at 6 means 13.
TEST_F(AboutBoxTest, BarStartsAtSixWithStepsOfOneAndThree)
{
    EXPECT_EQ(Box.Bar1->orientation(), Qt::Horizontal);
    EXPECT_EQ(Box.Bar1->minimum(), 2);
    EXPECT_EQ(Box.Bar1->maximum(), 12);
    EXPECT_EQ(Box.Bar1->value(), 6);
    EXPECT_EQ(Box.Bar1->singleStep(), 1);
    EXPECT_EQ(Box.Bar1->pageStep(), 3);
}

TEST_F(AboutBoxTest, BarChangesKeepTheLineCurrentAndStopAtTheEnds)
{
    // Marks the message line before each change. Where the position stays the same, this text must
    // survive, which shows that the line is rewritten on a real change and not on every attempt.
    const QString untouched = "untouched";
    struct Case {
        const char* what;
        int from;
        std::function<void(QScrollBar*)> change;
        int position;
        QString line;
    };
    const Case cases[] = {
        {"set to 2", 6, [](QScrollBar* bar) { bar->setValue(2); }, 2, "Max Number = 5"},
        {"set to 12", 6, [](QScrollBar* bar) { bar->setValue(12); }, 12, "Max Number = 25"},
        {"set below the bar", 6, [](QScrollBar* bar) { bar->setValue(0); }, 2, "Max Number = 5"},
        {"set beyond the bar", 6, [](QScrollBar* bar) { bar->setValue(40); }, 12, "Max Number = 25"},
        {"set to where it is", 6, [](QScrollBar* bar) { bar->setValue(6); }, 6, untouched},
        {"arrow right", 6, [](QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 7,
         "Max Number = 15"},
        {"arrow left", 6, [](QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }, 5,
         "Max Number = 11"},
        {"shaft right", 6, [](QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }, 9,
         "Max Number = 19"},
        {"shaft left", 6, [](QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderPageStepSub); }, 3,
         "Max Number = 7"},
        {"shaft right near the end", 11,
         [](QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }, 12, "Max Number = 25"},
        {"arrow left at the end", 2,
         [](QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }, 2, untouched},
        {"arrow right at the end", 12,
         [](QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 12, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: moving to the start position may rewrite the line, so the marker is
        // put in afterwards and just before the change under test.
        Box.Bar1->setValue(c.from);
        Box.Comments->setText(untouched);
        c.change(Box.Bar1);
        // Steps past an end are cut off: from 11 a page step would reach 14, the bar stops at 12
        // and the line reads 25.
        EXPECT_EQ(Box.Bar1->value(), c.position);
        EXPECT_EQ(Box.Comments->text(), c.line);
    }
}

TEST_F(AboutBoxTest, EachUseShowsItsOwnMessageAndOnlyMaxShowsBarAndCancel)
{
    struct Seen {
        QString message;
        bool bar;
        bool cancel;
        bool ok;
    };
    // Builds the act for one use. It copies the state before pressing Enter, since isVisible()
    // says nothing useful once the dialog is closed.
    const auto look = [&](Seen& seen) {
        return [&] {
            seen = {Box.Comments->text(), Box.Bar1->isVisible(), Box.Cancelbtn->isVisible(),
                    Box.OKbutton->isVisible()};
            Press(Qt::Key_Return);
        };
    };
    // Each use after another one, so a message left behind would show.
    Seen seen;
    Max(25, look(seen));
    EXPECT_EQ(seen.message, "Max Number = 25");
    EXPECT_TRUE(seen.bar && seen.cancel && seen.ok);
    // 25 is position 12, as 2 * 12 + 1 = 25. The position outlives the dialog, and the later uses
    // start from it.
    EXPECT_EQ(Box.Bar1->value(), 12);
    ExpectBetweenUses();

    About(look(seen));
    EXPECT_EQ(seen.message, "Logical Card Puzzle");
    EXPECT_TRUE(!seen.bar && !seen.cancel && seen.ok);
    ExpectBetweenUses();

    Congratulation(look(seen));
    EXPECT_EQ(seen.message, "Conglatulations !");
    EXPECT_TRUE(!seen.bar && !seen.cancel && seen.ok);
    ExpectBetweenUses();

    // Position 6 for 13 differs from the 12 left behind, 2 for 5 too; and for
    // 25 again the position does not change, so the line must come from the use.
    for (const auto& [maxNumber, position] : {std::pair{13, 6}, std::pair{5, 2}, std::pair{5, 2}}) {
        SCOPED_TRACE(maxNumber);
        // Any text the use fails to replace shows up as this one. On the second round with 5 the
        // bar already stands at 2, so no change of position can rewrite the line.
        Box.Comments->setText("left over");
        int opened = 0;
        Max(maxNumber, [&] {
            look(seen)();
            opened = Box.Bar1->value();
        });
        EXPECT_EQ(seen.message, "Max Number = " + QString::number(maxNumber));
        EXPECT_EQ(opened, position);
        ExpectBetweenUses();
    }
}

// Runs every way of closing the dialog through one table. Closing the window counts as Cancel even
// in the About use, which shows no Cancel button. Because the rows share one dialog, each also
// checks that the one before left nothing behind.
TEST_F(AboutBoxTest, KeysAndButtonsGiveTheirResults)
{
    enum class Use { About, Max, Congratulation };
    struct Case {
        const char* what;
        Use use;
        std::function<void(AboutBoxTest&)> act;
        int result;
    };
    const Case cases[] = {
        {"About, Enter", Use::About, [](AboutBoxTest& t) { t.Press(Qt::Key_Return); }, ResultOK},
        {"About, keypad Enter", Use::About, [](AboutBoxTest& t) { t.Press(Qt::Key_Enter); }, ResultOK},
        {"About, Space on OK", Use::About, [](AboutBoxTest& t) { t.Press(Qt::Key_Space); }, ResultOK},
        {"About, closed", Use::About, [](AboutBoxTest& t) { t.Box.close(); }, ResultCancel},
        {"Max, Enter on OK", Use::Max, [](AboutBoxTest& t) { t.Press(Qt::Key_Return); }, ResultOK},
        {"Max, Escape", Use::Max, [](AboutBoxTest& t) { t.Press(Qt::Key_Escape); }, ResultCancel},
        {"Max, OK clicked", Use::Max, [](AboutBoxTest& t) { QTest::mouseClick(t.Box.OKbutton, Qt::LeftButton); },
         ResultOK},
        {"Max, Cancel clicked", Use::Max,
         [](AboutBoxTest& t) { QTest::mouseClick(t.Box.Cancelbtn, Qt::LeftButton); }, ResultCancel},
        {"Max, Enter on the focused Cancel", Use::Max,
         [](AboutBoxTest& t) {
             // Focus makes Cancel the button that Enter presses, in place of the default OK.
             t.Box.Cancelbtn->setFocus();
             t.Press(Qt::Key_Return);
         },
         ResultCancel},
        {"Max, Space on the focused Cancel", Use::Max,
         [](AboutBoxTest& t) {
             t.Box.Cancelbtn->setFocus();
             t.Press(Qt::Key_Space);
         },
         ResultCancel},
        {"Max, Enter on the bar presses OK", Use::Max,
         [](AboutBoxTest& t) {
             // Tab leads to the bar only if OK has the focus when the dialog opens, so this row
             // checks the opening focus as well.
             t.Press(Qt::Key_Tab);
             EXPECT_EQ(t.Box.focusWidget(), t.Box.Bar1);
             t.Press(Qt::Key_Return);
         },
         ResultOK},
        {"Max, Escape on the bar", Use::Max,
         [](AboutBoxTest& t) {
             t.Box.Bar1->setFocus();
             t.Press(Qt::Key_Escape);
         },
         ResultCancel},
        {"Max, closed", Use::Max, [](AboutBoxTest& t) { t.Box.close(); }, ResultCancel},
        {"Max, every window closed", Use::Max, [](AboutBoxTest&) { QApplication::closeAllWindows(); },
         ResultCancel},
        {"Congratulation, Enter", Use::Congratulation, [](AboutBoxTest& t) { t.Press(Qt::Key_Return); },
         ResultOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto act = [&] { c.act(*this); };
        int result = 0;
        switch (c.use) {
        case Use::About: result = About(act); break;
        case Use::Max: result = Max(13, act); break;
        // This use hands back no result, so ResultOK is a mere placeholder and the comparison
        // below leaves the use out.
        case Use::Congratulation: Congratulation(act); result = ResultOK; break;
        }
        if (c.use != Use::Congratulation) {
            EXPECT_EQ(result, c.result);
        }
        ExpectBetweenUses();
    }
}

TEST_F(AboutBoxTest, QuittingTheApplicationCountsAsCancel)
{
    // The unary plus turns both lambdas into plain function pointers; without it their types
    // differ and the list could not be deduced. In Qt 6 quit() first tries to close the windows,
    // whereas exit() ends the loops at once, so the dialog meets two different endings.
    for (const auto quit : {+[] { QCoreApplication::quit(); }, +[] { QCoreApplication::exit(0); }}) {
        // The dialog opened from the program's main loop, which the request ends.
        int result = -1;
        // Queued so that exec() starts it, which nests the dialog's loop inside the main one. The
        // result stays at -1 if the dialog never ran or never returned.
        QTimer::singleShot(0, &Box, [&] { result = Max(13, quit); });
        QApplication::exec();
        EXPECT_EQ(result, ResultCancel);
        ExpectBetweenUses();
        // A quit request must not stick: a second dialog has to stay open until Enter closes it.
        EXPECT_EQ(About([this] { Press(Qt::Key_Return); }), ResultOK) << "the dialog opens again";
    }
}

TEST_F(AboutBoxTest, EscapeDoesNothingWhileCancelIsHidden)
{
    const auto escapeThenEnter = [&] {
        Press(Qt::Key_Escape);
        // Lets a close that was merely queued take effect, so that the visibility check cannot
        // pass too early.
        QApplication::processEvents();
        EXPECT_TRUE(Box.isVisible()) << "Escape closed the dialog without a Cancel button";
        // Closes the dialog for real. The ResultOK expected below then also shows that Escape left
        // no result of its own.
        Press(Qt::Key_Return);
    };
    EXPECT_EQ(About(escapeThenEnter), ResultOK);
    Congratulation(escapeThenEnter);
}

// The position is kept on Cancel too: moved to 10 and escaped, the bar still says 10. The result
// alone therefore tells whether the position counts, and ChosenMaxNumber makes that decision.
TEST_F(AboutBoxTest, MaxGivesBackTheBarsPositionAndKeepsItAfterwards)
{
    struct Case {
        const char* what;
        int maxNumber;
        std::function<void(AboutBoxTest&)> act;
        int result;
        int position;
    };
    const Case cases[] = {
        {"OK with the bar untouched", 13, [](AboutBoxTest& t) { t.Press(Qt::Key_Return); }, ResultOK, 6},
        {"keys to the left end, OK", 13,
         [](AboutBoxTest& t) {
             t.Box.Bar1->setFocus();
             // From 6 the left end at 2 is reached after four presses; the other two show that the
             // bar stays there.
             for (int k = 0; k < 6; ++k)
                 t.Press(Qt::Key_Left);
             EXPECT_EQ(t.Box.Comments->text(), "Max Number = 5");
             t.Press(Qt::Key_Return);
         },
         ResultOK, 2},
        {"keys to the right end, OK", 13,
         [](AboutBoxTest& t) {
             t.Box.Bar1->setFocus();
             // Six presses lead from 6 to 12, and two more push against the right end.
             for (int k = 0; k < 8; ++k)
                 t.Press(Qt::Key_Right);
             EXPECT_EQ(t.Box.Comments->text(), "Max Number = 25");
             t.Press(Qt::Key_Return);
         },
         ResultOK, 12},
        {"moved, then Escape", 13,
         [](AboutBoxTest& t) {
             t.Box.Bar1->setValue(10);
             t.Press(Qt::Key_Escape);
         },
         ResultCancel, 10},
        {"opened at 25, closed", 25, [](AboutBoxTest& t) { t.Box.close(); }, ResultCancel, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog has closed by the time the next line reads the bar, just as for a caller that
        // looks at the position after the result.
        EXPECT_EQ(Max(c.maxNumber, [&] { c.act(*this); }), c.result);
        EXPECT_EQ(Box.Bar1->value(), c.position) << "the caller reads the position after the dialog";
        ExpectBetweenUses();
    }
}

TEST_F(AboutBoxTest, MouseOnTheBarStepsByOneAndThree)
{
    struct Case {
        const char* what;
        int from;
        QStyle::SubControl part;
        int position;
    };
    const Case cases[] = {
        {"right arrow", 6, QStyle::SC_ScrollBarAddLine, 7},
        {"left arrow", 6, QStyle::SC_ScrollBarSubLine, 5},
        {"shaft right of the thumb", 6, QStyle::SC_ScrollBarAddPage, 9},
        {"shaft left of the thumb", 6, QStyle::SC_ScrollBarSubPage, 3},
        {"left arrow at the end", 2, QStyle::SC_ScrollBarSubLine, 2},
        {"right arrow at the end", 12, QStyle::SC_ScrollBarAddLine, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0 lies outside the bar's range of 2 to 12, so the check fails if the act never ran.
        int seen = 0;
        QString line;
        // The reverse of reading the bar: opening with 2 * from + 1 places it at from, for example
        // 13 for 6.
        Max(2 * c.from + 1, [&] {
            // BarPart is asked while the dialog is open, because the shaft on either side of the
            // thumb depends on the current position.
            QTest::mouseClick(Box.Bar1, Qt::LeftButton, {}, BarPart(c.part));
            seen = Box.Bar1->value();
            line = Box.Comments->text();
            Press(Qt::Key_Escape);
        });
        EXPECT_EQ(seen, c.position);
        EXPECT_EQ(line, "Max Number = " + QString::number(2 * c.position + 1));
    }
}

// On this horizontal bar Up goes with Left towards smaller numbers and Down with Right towards
// larger ones. The page keys move by three and stop at the ends: PageDown from 11 gives 12, not
// 14.
TEST_F(AboutBoxTest, KeysOnTheFocusedBarMoveItTheWayTheyPoint)
{
    struct Case {
        Qt::Key key;
        int from;
        int position;
    };
    const Case cases[] = {
        {Qt::Key_Left, 6, 5},     {Qt::Key_Right, 6, 7},   {Qt::Key_Up, 6, 5},
        {Qt::Key_Down, 6, 7},     {Qt::Key_PageUp, 6, 3},  {Qt::Key_PageDown, 6, 9},
        {Qt::Key_Home, 6, 2},     {Qt::Key_End, 6, 12},    {Qt::Key_Left, 2, 2},
        {Qt::Key_Right, 12, 12},  {Qt::Key_PageDown, 11, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << QKeySequence(c.key).toString().toStdString() << " from " << c.from);
        int seen = 0;
        QString line;
        Max(2 * c.from + 1, [&] {
            Box.Bar1->setFocus();
            Press(c.key);
            seen = Box.Bar1->value();
            line = Box.Comments->text();
            Press(Qt::Key_Escape);
        });
        EXPECT_EQ(seen, c.position);
        EXPECT_EQ(line, "Max Number = " + QString::number(2 * c.position + 1));
    }
}

TEST_F(AboutBoxTest, EveryOtherWindowTakesNoInputWhileShown)
{
    // One window the dialog belongs to and one it does not.
    QWidget owner;
    QPushButton other("other");
    for (QWidget* window : {static_cast<QWidget*>(&owner), static_cast<QWidget*>(&other)}) {
        window->resize(100, 60);
        window->show();
    }
    auto* ownerButton = new QPushButton("owner", &owner);
    // Fills the whole owner window, so the click at 50,30 is certain to land on a button.
    ownerButton->setGeometry(0, 0, 100, 60);
    ownerButton->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // Declared after owner so that it is destroyed first and leaves owner's list of children. The
    // other way round, owner would try to delete an object that lives on the stack.
    TAboutBox box(&owner);

    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(ownerButton, &QPushButton::clicked, [&] { ++clicks; });
    const auto clickBoth = [&] {
        // Sent to the window handle and not to the widget: this way the click passes through Qt's
        // window event handling, where a modal dialog blocks other windows. A click sent straight
        // to the widget would skip that and arrive anyway.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(50, 30));
        QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, QPoint(50, 30));
        QApplication::processEvents();
    };
    // A trial without the dialog. If these clicks did not arrive, the count of zero at the end
    // would prove nothing.
    clickBoth();
    ASSERT_EQ(clicks, 2) << "the clicks do not reach the windows at all";

    clicks = 0;
    QTimer::singleShot(0, &box, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &box; }, 2000));
        clickBoth();
        // click() triggers the button directly, so closing does not depend on the mouse path being
        // tested.
        box.OKbutton->click();
    });
    EXPECT_EQ(box.ShowAboutUse(), ResultOK);
    EXPECT_EQ(clicks, 0) << "a window took a click while the dialog was shown";
}

// A desktop's look: an installed style under its own colours or under a dark
// palette a theme would set; the application's look comes back afterwards.
struct TDesktopLook {
    // A key of QStyleFactory, as EveryInstalledLook collects them.
    QString style;
    bool darkPalette;
};

std::string Describe(const TDesktopLook& look)
{
    return look.style.toStdString() + (look.darkPalette ? " with a dark palette" : "");
}

QPalette DarkPalette()
{
    const QColor window(53, 53, 53), text(230, 230, 230);
    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window. Light stays brighter than dark, so bevels keep their sense. The highlight has no
    // place in this constructor and is set separately.
    QPalette palette(text, window, QColor(90, 90, 90), QColor(25, 25, 25), QColor(40, 40, 40), text, Qt::white,
                     QColor(35, 35, 35), window);
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return palette;
}

// Puts a look in force for as long as the object lives. Declare it before the widgets to be
// tested, so that they are created under the look and destroyed before the old one returns.
class TLookInForce {
public:
    explicit TLookInForce(const TDesktopLook& look)
        : SavedStyle(QApplication::style()->name()), SavedPalette(QApplication::palette())
    {
        // The style goes first, so that the dark palette is laid over it and not the other way
        // round.
        QApplication::setStyle(look.style);
        if (look.darkPalette)
            QApplication::setPalette(DarkPalette());
    }
    ~TLookInForce()
    {
        QApplication::setStyle(SavedStyle);
        QApplication::setPalette(SavedPalette);
    }
    // A copy would restore the old look a second time, possibly while another look is in force.
    TLookInForce(const TLookInForce&) = delete;
    TLookInForce& operator=(const TLookInForce&) = delete;

private:
    // Kept as a name, since setStyle deletes the style it replaces and a saved pointer would
    // dangle.
    QString SavedStyle;
    QPalette SavedPalette;
};

// Asks at run time, so the number of looks depends on the machine: three installed styles give six
// looks, each one with and without the dark palette.
std::vector<TDesktopLook> EveryInstalledLook()
{
    std::vector<TDesktopLook> looks;
    for (const QString& style : QStyleFactory::keys())
        for (const bool dark : {false, true})
            looks.push_back({style, dark});
    return looks;
}

// The dialog as the max-number use shows it, drawn off screen.
QImage MaxNumberFace(TAboutBox& box)
{
    // While the dialog is hidden, show() just clears the child's own hidden flag; the controls
    // then appear in the grabbed picture without a window opening. They stay that way, so pass a
    // box made for this purpose.
    box.Bar1->show();
    box.Cancelbtn->show();
    box.Comments->setText("Max Number = 13");
    // One fixed format without alpha, so that pixels from different styles can be compared as
    // plain numbers.
    return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(AboutBoxLook, TheDialogReadsTheSameOnEveryDesktop)
{
    // Dark desktops are what made the black texts unreadable; one must be among those tried.
    EXPECT_TRUE(QStyleFactory::keys().contains("Adwaita-Dark", Qt::CaseInsensitive))
        << "the dark desktop style is not installed";

    TAboutBox reference;
    // Drawn before any look is forced, so the measure is the dialog under the look the test
    // program started with.
    const QImage expected = MaxNumberFace(reference);
    // The picture shows the whole dialog while a label's position is relative to its panel, so the
    // corner is mapped to the window first.
    const auto inBox = [](const QLabel* label) { return QRect(label->mapTo(label->window(), QPoint(0, 0)), label->size()); };
    for (const QLabel* label : {reference.ProductName, reference.Version, reference.Comments}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_GE(InkContrast(expected, inBox(label)), 7.0) << "the black text hardly shows on its background";
    }

    for (const TDesktopLook& look : EveryInstalledLook()) {
        SCOPED_TRACE(Describe(look));
        const TLookInForce inForce(look);
        TAboutBox box;
        const QImage shown = MaxNumberFace(box);
        // The loops below read both pictures at the same coordinates, so a different size must
        // stop the test here.
        ASSERT_EQ(shown.size(), expected.size());
        // Counts the differing pixels instead of stopping at the first, so the failure tells a
        // stray dot from a wholly different picture.
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << "pixels unlike the default desktop's dialog; the message reads at a contrast of "
                                << InkContrast(shown, inBox(box.Comments));
    }
}

TEST(AboutBoxLook, TheBarShowsItsFocusAndAThumbThatStandsOut)
{
    for (const TDesktopLook& look : EveryInstalledLook()) {
        SCOPED_TRACE(Describe(look));
        const TLookInForce inForce(look);
        TAboutBox box;
        box.Bar1->show();
        box.Cancelbtn->show();
        box.show();
        // A widget has the keyboard focus only in an active window; without this wait the focus
        // checks below could fail by chance.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        // Takes the focus off the bar, so that the first picture shows it without its frame.
        box.OKbutton->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.OKbutton->hasFocus(); }, 2000));
        const QImage dialog = box.grab().toImage();
        // This pixel lies in the margin outside the panel, which starts at 8,8, so it has the
        // dialog's plain background colour.
        const QRgb background = dialog.pixel(3, 3);
        const QImage unfocused = box.Bar1->grab().toImage();
        box.Bar1->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.Bar1->hasFocus(); }, 2000));
        const QImage focused = box.Bar1->grab().toImage();

        QStyleOptionSlider option;
        option.initFrom(box.Bar1);
        option.orientation = Qt::Horizontal;
        option.minimum = box.Bar1->minimum();
        option.maximum = box.Bar1->maximum();
        option.sliderPosition = option.sliderValue = box.Bar1->value();
        option.singleStep = box.Bar1->singleStep();
        option.pageStep = box.Bar1->pageStep();
        const auto part = [&](QStyle::SubControl sub) {
            return box.Bar1->style()->subControlRect(QStyle::CC_ScrollBar, &option, sub, box.Bar1);
        };
        // Compares the middle of the thumb with the middle of the shaft to its right, both in the
        // unfocused picture.
        EXPECT_GE(ContrastRatio(unfocused.pixel(part(QStyle::SC_ScrollBarSlider).center()),
                                unfocused.pixel(part(QStyle::SC_ScrollBarAddPage).center())),
                  3.0)
            << "the thumb hardly stands out from its groove";
        for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
            const QRect area = part(arrow);
            // Leaves out the outermost pixel on each side, so that a border line cannot pass for
            // the arrow.
            EXPECT_GE(InkContrast(unfocused, area.adjusted(1, 1, -1, -1)), 4.5) << "an end arrow hardly shows";
        }

        // The frame round the bar tells that the arrow keys will move it.
        const int w = focused.width(), h = focused.height();
        // Points on all four sides; for a picture of 81 by 17 they are 40,0 and 40,1 at the top,
        // 40,16 at the bottom, 0,8 and 80,8.
        for (const QPoint edge : {QPoint(w / 2, 0), QPoint(w / 2, 1), QPoint(w / 2, h - 1), QPoint(0, h / 2),
                                  QPoint(w - 1, h / 2)}) {
            SCOPED_TRACE(testing::Message() << "frame at " << edge.x() << "," << edge.y());
            EXPECT_GE(ContrastRatio(focused.pixel(edge), background), 3.0) << "the focus frame hardly shows";
        }
        // A frame drawn at all times would satisfy the contrast checks but tell nothing, so the
        // same pixel must change with the focus.
        EXPECT_NE(focused.pixel(w / 2, 1), unfocused.pixel(w / 2, 1)) << "the focused bar looks as without focus";
        box.hide();
    }
}

// Half the spare room goes before the window: (800 - 271) / 2 gives 264. Where the window is
// larger than the screen that half is negative and 0 is used, for each direction by itself: a
// height of 800 on 768 gives y 0 while x stays 376. A second screen adds its origin: 1920 + 504 =
// 2424.
TEST(CentredOnScreen, CentresAndNeverLeavesTheScreensCorner)
{
    struct Case {
        QRect screen;
        QSize window;
        QPoint topLeft;
    };
    const Case cases[] = {
        {{0, 0, 800, 600}, {271, 120}, {264, 240}},
        {{0, 0, 640, 480}, {277, 145}, {181, 167}},   // div rounds down
        {{0, 0, 200, 100}, {271, 120}, {0, 0}},       // larger than the screen
        {{0, 0, 1024, 768}, {271, 800}, {376, 0}},
        {{1920, 0, 1280, 1024}, {271, 120}, {2424, 452}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        EXPECT_EQ(CentredOnScreen(c.screen, c.window), c.topLeft);
    }
}

TEST_F(AboutBoxTest, OpensCentredOnTheScreenFirstAndWhereItWasLeftLater)
{
    // A parent elsewhere on the screen shows the dialog is centred on the screen.
    QWidget owner;
    owner.setGeometry(10, 10, 120, 80);
    owner.show();
    // Declared after owner for the same reason as above: as a child on the stack it has to be
    // destroyed first.
    TAboutBox box(&owner);
    const QRect screen = box.screen()->geometry();

    QPoint first;
    QTimer::singleShot(0, &box, [&] {
        // Read before the move below. frameGeometry() includes the title bar, and move() also
        // places the frame, so all positions in this test mean the same corner.
        first = box.frameGeometry().topLeft();
        // The user drags it elsewhere before closing it.
        box.move(30, 40);
        box.OKbutton->click();
    });
    box.ShowAboutUse();
    EXPECT_EQ(first, QPoint((screen.width() - box.frameGeometry().width()) / 2,
                            (screen.height() - box.frameGeometry().height()) / 2));

    // Opens one use of each kind in turn, since the position belongs to the window and must not
    // depend on which use comes next.
    for (const auto use : {+[](TAboutBox& b) { b.ShowMaxNumberUse(13); }, +[](TAboutBox& b) { b.ShowAboutUse(); }}) {
        QPoint later;
        QTimer::singleShot(0, &box, [&] {
            later = box.frameGeometry().topLeft();
            box.OKbutton->click();
        });
        use(box);
        EXPECT_EQ(later, QPoint(30, 40));
    }
}

TEST(ChosenMaxNumber, OkChoosesTwiceTheBarsPositionPlusOneAndAnythingElseNothing)
{
    struct Case {
        int result;
        int position;
        // Empty means that nothing was chosen. An empty optional never equals one holding a
        // number, so the comparison below covers both kinds of row.
        std::optional<int> maxNumber;
    };
    const Case cases[] = {
        {ResultOK, 2, 5},                 {ResultOK, 12, 25},
        {ResultOK, 6, 13},                {ResultOK, 9, 19},
        {ResultCancel, 10, std::nullopt}, {0, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << ", position " << c.position);
        // OK at position 9 gives 2 * 9 + 1 = 19. Cancel at 10 gives nothing although the bar was
        // moved, and neither does a result of 0.
        EXPECT_EQ(ChosenMaxNumber(c.result, c.position), c.maxNumber);
    }
}

}  // namespace
