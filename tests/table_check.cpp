// SPDX-License-Identifier: GPL-3.0-or-later
// The table-consistency check: each text is rebuilt from the rules of the
// table, independently of the refresh code, and compared with the window.
#include "table_check.h"

#include "table_size.h"
#include "version.h"
#include "window_test_access.h"

#include <QAction>
#include <QFrame>
#include <QPushButton>

namespace {

// TableMismatches goes through the window control by control, works out from the game state and
// the menu's ticks what each should show, and hands both sides to a TReport, which keeps a line
// only where they differ. A difference does not end the run, so one call returns them all in the
// order of the checks. The helpers before it rebuild the longer texts, cut to the two bounds set
// here.
constexpr std::size_t TextBound = 255;
// At N = 25 a line of 24 cards has 8 one-digit and 16 two-digit numbers, each with a space: 40 +
// 24 = 64 characters, within the bound.
constexpr std::size_t HintLineBound = 75;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A pile's face numbers, top card first, each followed by separator; or, for
// the Info box, with the separator only between them.
std::string TopFirst(const TGame& game, const TCardPile& pile, const std::string& separator, bool afterLast)
{
    std::string text;
    // Cards are counted from 1 at the bottom to Count at the top, so an empty pile skips the loop
    // and gives an empty text.
    for (int k = pile.Count; k >= 1; --k) {
        text += CardText(game, pile.Cards[k]);
        // k is 1 at the last card listed. With a one-space separator, 6 on top of 4 gives "6 4"
        // when afterLast is false and "6 4 " when it is true.
        if (afterLast || k > 1)
            text += separator;
    }
    // The cut goes by characters, not by cards, so it can fall inside a number; a shorter text
    // comes back whole.
    return text.substr(0, TextBound);
}

// The card at place j of foundation i is i * j, brought into 1 to N by CardText, so the list
// starts one place past Count. With N = 13, i = 2 and one card down, j = 2 to 6 give 4 to 12, and
// j = 7 gives 14, shown as 1. A full foundation gives an empty text.
std::string StillNeeded(const TGame& game, int i)
{
    std::string text;
    for (int j = game.Foundations[i].Count + 1; j <= game.MaxNumber; ++j)
        text += CardText(game, i * j) + " ";
    return text.substr(0, HintLineBound);
}

std::string Cards(int count) { return std::to_string(count) + (count == 1 ? " card" : " cards"); }

// Gathers differences as finished sentences; a match adds nothing, so empty Lines means that no
// check failed.
class TReport {
public:
    void Text(const std::string& what, const QString& shown, const std::string& expected)
    {
        const std::string actual = shown.toStdString();
        if (actual != expected)
            Lines.push_back(what + " shows " + Quoted(actual) + " but should show " + Quoted(expected));
    }
    // why says what the game holds that makes the control shown or hidden.
    void Shown(const std::string& what, const QWidget* control, const QWidget* window, bool expected,
               const std::string& why)
    {
        // isVisibleTo tells whether the control would show if the window did, so the answer holds
        // even while the window itself is not on the screen.
        const bool shown = control->isVisibleTo(window);
        if (shown != expected)
            Lines.push_back(what + (shown ? " is shown although " : " is hidden although ") + why);
    }
    void Fault(const std::string& line) { Lines.push_back(line); }

    std::vector<std::string> Lines;
};

}  // namespace

// A control that the window lacks does not become a line: its lookup throws std::logic_error.
std::vector<std::string> TableMismatches(const TForm1& form, const std::optional<std::string>& draggedCard)
{
    const TGameState& state = TForm1TestAccess::State(form);
    const TGame& game = state.Game;
    const int n = game.MaxNumber;
    TReport report;

    report.Text("the window title", form.windowTitle(),
                draggedCard ? "Now dragging " + *draggedCard : WindowTitle(n));

    // Exactly one of the two must be ticked, so equal values are the fault, and chojin alone then
    // tells both from neither. The checks below go by Chojin.
    const bool chojin = MenuItem(form, "Chojin1")->isChecked();
    if (chojin == MenuItem(form, "Sumaro1")->isChecked())
        report.Fault(chojin ? "both Chojin and Sumaro are ticked" : "neither Chojin nor Sumaro is ticked");
    const bool hintBox = MenuItem(form, "HintBox1")->isChecked();

    for (int i = 1; i <= 4; ++i) {
        const std::string number = std::to_string(i);
        const TTableLabel* foundationCell = Cell(form, "card" + number);
        const TTableLabel* row = Cell(form, "sute" + number);
        const TTableLabel* hintLine = Cell(form, "Hint" + number);
        const TFoundationPile& foundation = game.Foundations[i];
        report.Text("foundation " + number, foundationCell->text(), CardText(game, foundation.Top()));
        // A full foundation has no next card, so NextNeeded is asked only below N cards.
        report.Text("the tool-tip of foundation " + number, foundationCell->toolTip(),
                    foundation.Count >= n ? std::string("finish") : "Next:" + CardText(game, NextNeeded(game, i)));
        report.Shown("foundation " + number, foundationCell, &form, true, "every foundation is in play");

        const TCardPile& pile = game.DiscardPiles[i];
        report.Text("discard row " + number, row->text(), TopFirst(game, pile, "  ", true));
        // Chojin takes only the fourth pile out of play; rows 1 to 3 must show under either rule.
        const bool inPlay = i < 4 || !chojin;
        report.Shown("discard row " + number, row, &form, inPlay,
                     inPlay ? "the pile is in play" : "Chojin is ticked");
        // Cards left in the hidden fourth pile would be out of the player's sight, so the pile
        // must be empty as well as its row hidden.
        if (!inPlay && pile.Count != 0)
            report.Fault("discard pile 4 holds " + Cards(pile.Count) + " under Chojin");

        // Hidden lines keep their old text until they are shown again.
        if (hintBox)
            report.Text("hint line " + number, hintLine->text(), StillNeeded(game, i));
        report.Shown("hint line " + number, hintLine, &form, hintBox,
                     hintBox ? "HintBox is ticked" : "HintBox is not ticked");
    }

    const int stock = game.Stock.Count;
    const TTableLabel* stockCell = Cell(form, "card5");
    const TTableLabel* info = Cell(form, "Info");
    const QPushButton* back = BackButton(form);
    report.Shown("the stock cell", stockCell, &form, stock > 0,
                 stock > 0 ? "the stock holds " + Cards(stock) : "the stock is empty");
    report.Text("the stock count", Cell(form, "l_rest")->text(), "Rest:" + std::to_string(stock));
    report.Text("the points", Cell(form, "l_point")->text(), "Point:" + std::to_string(game.Points));
    // Top() is asked only of a stock that holds a card. For an empty one the cell's old text does
    // not matter, as the cell must be hidden.
    if (stock > 0) {
        report.Text("the stock cell", stockCell->text(), CardText(game, game.Stock.Top()));
        report.Text("the Info box", info->text(), TopFirst(game, game.Stock, " ", false));
    } else {
        // Cards leave and come back at the top only, so the last card the box
        // listed is the bottom card of the deal.
        report.Text("the Info box of an empty stock", info->text(), CardText(game, game.SavedStock.Cards[1]));
    }

    if (back->isEnabled() != state.UndoAvailable)
        report.Fault(state.UndoAvailable ? "Back is disabled although the last move can be taken back"
                                     : "Back is enabled although there is no move to take back");
    // These controls are of different classes, so they are looked up as plain widgets; only their
    // visibility matters here.
    for (const char* name : {"Backbtn", "Bevel1", "l_point", "l_rest", "Info"}) {
        const QWidget* control = Control(form, name);
        report.Shown(control->objectName().toStdString(), control, &form, true, "it is always on the table");
    }

    // Line Hint is judged by the height of the central widget alone: the Info box counts as shown
    // with the option on or off.
    const int height = form.centralWidget()->height();
    const bool lineHint = MenuItem(form, "InfoBox1")->isChecked();
    const int expectedHeight = lineHint ? LineHintHeight : TableHeight;
    if (height != expectedHeight)
        report.Fault("the table is " + std::to_string(height) + " pixels high but Line Hint " +
                     (lineHint ? "on" : "off") + " makes it " + std::to_string(expectedHeight));
    return report.Lines;
}
