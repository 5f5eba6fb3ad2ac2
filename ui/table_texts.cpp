// SPDX-License-Identifier: GPL-3.0-or-later
// What the table shows for the game state, refreshed after each engine operation.
#include "main_window.h"

#include "version.h"

#include <QPushButton>

namespace {

// A row longer than its bound loses its end. The piles are written from the top card down, so the
// cards cut off are the deepest ones.
constexpr std::size_t TextBound = 255;
constexpr std::size_t HintLineBound = 75;

// The texts hold only digits and spaces, so the byte count is the character count.
QString Bounded(std::string text, std::size_t bound)
{
    if (text.size() > bound)
        text.resize(bound);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString Counter(const char* caption, int value)
{
    return QString::fromLatin1(caption) + QString::number(value);
}

// A foundation's tool-tip: the value it needs next, or that it is complete.
QString FoundationTip(const TGame& game, int f)
{
    // A complete foundation has no next card, so the count is tested before NextNeeded is asked.
    if (game.Foundations[f].Count == game.MaxNumber)
        return QStringLiteral("finish");
    return QStringLiteral("Next:") + QString::fromStdString(CardText(game, NextNeeded(game, f)));
}

}  // namespace

QString TForm1::DiscardText(int d) const
{
    const TGame& game = State.Game;
    const TCardPile& pile = game.DiscardPiles[d];
    std::string text;
    // Pile slots count from 1, so a pile of three is written in the order 3, 2, 1, and an empty
    // pile gives an empty row.
    for (int k = pile.Count; k >= 1; --k) {
        text += CardText(game, pile.Cards[k]);
        text += "  ";
    }
    return Bounded(std::move(text), TextBound);
}

void TForm1::RefreshInfo()
{
    const TGame& game = State.Game;
    // With the stock empty the box keeps the last card it listed.
    if (game.Stock.Count == 0)
        return;
    // The separator goes before each further card, so a stock of one card gives that card alone,
    // with no trailing space.
    std::string text = CardText(game, game.Stock.Top());
    for (int k = game.Stock.Count - 1; k >= 1; --k) {
        text += ' ';
        text += CardText(game, game.Stock.Cards[k]);
    }
    Info->setText(Bounded(std::move(text), TextBound));
}

void TForm1::RefreshHintBox()
{
    const TGame& game = State.Game;
    for (int i = 1; i <= 4; ++i) {
        std::string text;
        // Lists the slots still to fill. With 3 cards on the foundation and a MaxNumber of 13, j
        // runs from 4 to 13; a complete foundation gives an empty line. If the bound cuts the
        // line, the cards needed last are dropped.
        for (int j = game.Foundations[i].Count + 1; j <= game.MaxNumber; ++j) {
            text += CardText(game, FoundationSlotValue(i, j, game.MaxNumber));
            text += ' ';
        }
        HintLabels[i]->setText(Bounded(std::move(text), HintLineBound));
    }
}

void TForm1::ShowUndoState()
{
    Backbtn->setEnabled(UndoAvailable(State));
}

void TForm1::ShowTitle()
{
    setWindowTitle(QString::fromStdString(WindowTitle(State.Game.MaxNumber)));
}

void TForm1::ShowStartOfGame()
{
    const TGame& game = State.Game;
    // An earlier game that used up its stock left this label hidden.
    StockLabel->setVisible(true);
    for (int i = 1; i <= 4; ++i)
        FoundationLabels[i]->setToolTip(FoundationTip(game, i));
    for (int i = 1; i <= 4; ++i) {
        FoundationLabels[i]->setText(QString::fromStdString(CardText(game, i)));
        DiscardLabels[i]->setText(QString());
    }
    StockLabel->setText(QString::fromStdString(CardText(game, game.Stock.Top())));
    l_point->setText("Point:0");
    l_rest->setText(Counter("Rest:", game.StockSize));
    RefreshInfo();
    if (HintBoxOn())
        RefreshHintBox();
    ShowUndoState();
    emit GameShown();
}

// The stock count, and the stock's card or its hiding once the stock is empty.
void TForm1::ShowStockCountAndCard()
{
    const TGame& game = State.Game;
    l_rest->setText(Counter("Rest:", game.Stock.Count));
    // Top is read only while a card is left. Hiding keeps the old text in the label;
    // ShowStartOfGame and ShowUndo make it visible again.
    if (game.Stock.Count > 0)
        StockLabel->setText(QString::fromStdString(CardText(game, game.Stock.Top())));
    else
        StockLabel->setVisible(false);
}

// Call this after the engine has made the move, since the texts are read from the new state. The
// hint lines depend on the foundations alone, so they need no refresh here.
void TForm1::ShowStockToDiscard(int d)
{
    DiscardLabels[d]->setText(DiscardText(d));
    ShowStockCountAndCard();
    ShowUndoState();
    RefreshInfo();
    emit GameShown();
}

void TForm1::ShowMoveToFoundation(int source, int f)
{
    const TGame& game = State.Game;
    if (source == StockCode) {
        ShowStockCountAndCard();
        RefreshInfo();
    } else {
        // Any source other than StockCode is used directly as a discard pile index.
        DiscardLabels[source]->setText(DiscardText(source));
    }
    const TFoundationPile& foundation = game.Foundations[f];
    FoundationLabels[f]->setText(QString::fromStdString(CardText(game, foundation.Top())));
    FoundationLabels[f]->setToolTip(FoundationTip(game, f));
    l_point->setText(Counter("Point:", game.Points));
    ShowUndoState();
    if (HintBoxOn())
        RefreshHintBox();
    emit GameShown();
}

// Source and target are those of the move taken back, and the state must already be restored. A
// discard target redraws no source pile, because its card came from the stock, which is refreshed
// below for either kind of move.
void TForm1::ShowUndo(int source, int target)
{
    const TGame& game = State.Game;
    if (IsDiscardCode(target)) {
        DiscardLabels[target]->setText(DiscardText(target));
    } else {
        // Foundation codes follow StockCode, so StockCode + 2 is foundation 2.
        const int f = target - StockCode;
        if (IsDiscardCode(source))
            DiscardLabels[source]->setText(DiscardText(source));
        FoundationLabels[f]->setText(QString::fromStdString(CardText(game, game.Foundations[f].Top())));
        FoundationLabels[f]->setToolTip(FoundationTip(game, f));
        l_point->setText(Counter("Point:", game.Points));
        if (HintBoxOn())
            RefreshHintBox();
    }
    l_rest->setText(Counter("Rest:", game.Stock.Count));
    // One card may mean that the stock was empty until this undo, with its label hidden by
    // ShowStockCountAndCard.
    if (game.Stock.Count == 1)
        StockLabel->setVisible(true);
    // The stock can still be empty here, when the undone move went from a discard pile to a
    // foundation.
    if (game.Stock.Count > 0)
        StockLabel->setText(QString::fromStdString(CardText(game, game.Stock.Top())));
    ShowUndoState();
    RefreshInfo();
    emit GameShown();
}
