// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse play: the handlers that turn drags of the table's cards into moves,
// and their binding to the controls.
#include "main_window.h"

#include "cursor_table.h"
#include "drag_service.h"
#include "keyboard_play.h"

#include <QFrame>
#include <QPushButton>

#include <cstring>
#include <type_traits>

namespace {

// The drag service hands its handlers plain objects; only the table's cells
// take part in play, and anything else is null here.
TTableLabel* Label(QObject* control) { return qobject_cast<TTableLabel*>(control); }

// CardStillHeld compares with memcmp, which also sees padding. A member that brings padding or a
// floating-point value into TGameState would let equal games differ in their bytes, and good drops
// would be refused; this stops the build instead.
static_assert(std::has_unique_object_representations_v<TGameState>, "compared byte for byte");

}  // namespace

// Only a new deal changes the game while a card is held, since the mouse is captured.
bool TForm1::CardStillHeld() const
{
    return std::memcmp(&State, &StateAtPress, sizeof State) == 0;
}

// The handlers capture this, and the service is a child of the form. Discard rows are both sources
// and targets, foundation cells only targets, and the stock a source that refuses drops.
void TForm1::BindDragAndDrop()
{
    DragService = new TDragService(this, this);
    // The drag-over handlers leave their verdict in the source label's DragCursor; the service
    // reads it back through this right after an accepted move.
    DragService->SetDragCursorReader([](QObject* source) {
        const TTableLabel* label = Label(source);
        return label ? label->DragCursor : DropNG;
    });

    const auto mouseDown = [this](QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                  int y) { cardMouseDown(sender, button, shift, x, y); };
    const auto dragOverNG = [this](QObject* sender, QObject* source, int x, int y, TDragState state, bool& accept) {
        DragOverNG(sender, source, x, y, state, accept);
    };
    const auto endDrag = [this](QObject* sender, QObject* target, int x, int y) { CardEndDrag(sender, target, x, y); };

    for (int d = 1; d <= 4; ++d) {
        TTableLabel* row = DiscardLabels[d];
        row->OnMouseDown = mouseDown;
        DragService->SetDragOver(row, [this](QObject* sender, QObject* source, int x, int y, TDragState state,
                                             bool& accept) { suteDragOver(sender, source, x, y, state, accept); });
        DragService->SetDragDrop(
            row, [this](QObject* sender, QObject* source, int x, int y) { suteDragDrop(sender, source, x, y); });
        DragService->SetEndDrag(row, endDrag);
    }
    // No press handler is set here, so a card on a foundation cannot be dragged off again.
    for (int f = 1; f <= 4; ++f) {
        TTableLabel* cell = FoundationLabels[f];
        DragService->SetDragOver(cell, [this](QObject* sender, QObject* source, int x, int y, TDragState state,
                                              bool& accept) { cardDragOver(sender, source, x, y, state, accept); });
        DragService->SetDragDrop(
            cell, [this](QObject* sender, QObject* source, int x, int y) { cardDragDrop(sender, source, x, y); });
    }
    StockLabel->OnMouseDown = mouseDown;
    DragService->SetEndDrag(StockLabel, endDrag);
    // The form is in the list because the service falls back to it between the cells. None of
    // these has a drop handler, so a release over them plays nothing.
    for (QWidget* control : std::initializer_list<QWidget*>{this, StockLabel, l_point, l_rest, Info, Hint1, Hint2,
                                                            Hint3, Hint4})
        DragService->SetDragOver(control, dragOverNG);
    // Targets without a drag-over handler count as not accepting, so the forbidden cursor shows
    // over them. Unregistered, they would pass the search on to the form and show DropNG.
    DragService->AddTarget(Bevel1);
    DragService->AddTarget(Backbtn);
}

void TForm1::cardMouseDown(QObject* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    // BeginDrag ignores a second drag by itself, but by then the title and StateAtPress would have
    // been overwritten.
    if (DragService->Dragging())
        return;
    TTableLabel* label = Label(Sender);
    if (!label)
        return;
    const TGame& game = State.Game;
    TByte card;
    if (label->Tag == StockCode) {
        card = game.Stock.Top();
    } else {
        const TCardPile& pile = game.DiscardPiles[label->Tag];
        if (pile.Count == 0)
            return;
        card = pile.Top();
    }
    setWindowTitle(QStringLiteral("Now dragging ") + QString::fromStdString(CardText(game, card)));
    // Must come before BeginDrag, which calls the drag-over handlers at once, and those compare
    // State with this copy.
    StateAtPress = State;
    // The first feedback belongs at the press, over the source itself; the
    // pointer may already be elsewhere when the press is handled.
    DragService->BeginDrag(label, label->mapToGlobal(QPoint(X, Y)));
}

// The accept flag is left true even for an illegal move, because the service shows DragCursor only
// over a target that accepts. The refusal lies in the cursor and in cardDragDrop's own check.
void TForm1::cardDragOver(QObject* Sender, QObject* Source, int, int, TDragState, bool&)
{
    TTableLabel* source = Label(Source);
    const TTableLabel* target = Label(Sender);
    if (!source)
        return;
    const bool legal = target && CardStillHeld() && CanMoveToFoundation(State.Game, source->Tag, target->Tag);
    source->DragCursor = legal ? DropOK : DropNG;
}

void TForm1::suteDragOver(QObject*, QObject* Source, int, int, TDragState, bool&)
{
    // Only the stock's card may go to a row, and the row's contents do not matter; a card from
    // another row gets DropNG.
    if (TTableLabel* source = Label(Source))
        source->DragCursor = Source == StockLabel && CardStillHeld() ? DropOK : DropNG;
}

void TForm1::DragOverNG(QObject*, QObject* Source, int, int, TDragState, bool&)
{
    if (TTableLabel* source = Label(Source))
        source->DragCursor = DropNG;
}

void TForm1::cardDragDrop(QObject* Sender, QObject* Source, int, int)
{
    const TTableLabel* sourceLabel = Label(Source);
    const TTableLabel* target = Label(Sender);
    if (!sourceLabel || !target)
        return;
    const int source = sourceLabel->Tag;
    const int f = target->Tag;
    // The service delivers a drop on an illegal cell too, since cardDragOver never declines, so
    // the rules are asked again before anything changes.
    if (!CardStillHeld() || !CanMoveToFoundation(State.Game, source, f))
        return;
    PlayAsDrop(TMove{static_cast<TByte>(source), FoundationCode(f)});
}

void TForm1::suteDragDrop(QObject* Sender, QObject* Source, int, int)
{
    const TTableLabel* target = Label(Sender);
    if (Source != StockLabel || !target || !CardStillHeld())
        return;
    PlayAsDrop(TMove::StockToDiscard(target->Tag));
}

// Changes the game first and the display after it. Callers must have checked the move, as the
// assert is gone in builds with NDEBUG.
void TForm1::PlayAsDrop(TMove move)
{
    assert(IsLegalMove(State.Game, CurrentRuleType(), move));
    if (move.ToDiscard()) {
        MoveStockToDiscard(State, move.Target);
        ShowStockToDiscard(move.Target);
        return;
    }
    // The win is remembered until the move has been shown, so the congratulation comes after the
    // last card is on its foundation.
    const bool won = MoveToFoundation(State, move.Source, move.Foundation());
    ShowMoveToFoundation(move.Source, move.Foundation());
    if (won)
        Congratulate();
}

// True for a card held by mouse or by keyboard; KeyboardPlay may still be null.
bool TForm1::CardHeld() const
{
    return DragService->Dragging() || (KeyboardPlay && KeyboardPlay->HeldPlace());
}

QWidget* TForm1::Cell(int moveCode) const
{
    if (IsDiscardCode(moveCode))
        return DiscardLabels[moveCode];
    // Foundation codes follow directly on StockCode, so StockCode + 3 is FoundationLabels[3];
    // discard codes index their labels as they are.
    if (IsFoundationCode(moveCode))
        return FoundationLabels[moveCode - StockCode];
    assert(moveCode == StockCode);
    return StockLabel;
}

// Runs after the drop handler, and also when the drag was refused or lost, so the "Now dragging"
// title does not outlast the drag.
void TForm1::CardEndDrag(QObject*, QObject*, int, int) { ShowTitle(); }
