// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard play: the cursor, its keys, and the moves they make. A move goes
// through the same drop handlers and refreshes as the drop of a drag.
#include "keyboard_play.h"

#include "cell_frame.h"
#include "drag_service.h"
#include "main_window.h"
#include "table_accessibility.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>

#include <array>
#include <cstring>

namespace {

// With the stock at 5, foundations 1 to 4 become codes 6 to 9; subtracting StockCode gives the
// foundation's number back.
constexpr int Foundation(int f) { return StockCode + f; }
// Reading order, row by row, with the stock's bottom line last.
constexpr std::array<int, 9> TabCycle = {Foundation(1), 1, Foundation(2), 2, Foundation(3), 3, Foundation(4), 4,
                                         StockCode};

// Gives the neighbour by layout alone and asks inPlay only where the answer decides between two
// destinations. The result may still be out of play, so PlaceByArrow checks it once more.
std::optional<int> Arrow(int place, int key, const TPlaceInPlay& inPlay)
{
    const auto lowestRow = [&]() -> std::optional<int> {
        for (int d = 4; d >= 1; --d)
            if (inPlay(d))
                return d;
        return std::nullopt;
    };
    if (IsFoundationCode(place)) {
        const int f = place - StockCode;
        switch (key) {
        case Qt::Key_Up: return f > 1 ? std::optional(Foundation(f - 1)) : std::nullopt;
        // From foundation 4 (code 9) the column ends at the stock; from foundation 1 (code 6), f
        // is 1 and the result is 7.
        case Qt::Key_Down: return f < 4 ? Foundation(f + 1) : StockCode;
        // A foundation's row number is also the code of the discard pile beside it. For foundation
        // 4 that is pile 4, which PlaceByArrow turns down while the pile is out of play.
        case Qt::Key_Right: return f;
        default: return std::nullopt;
        }
    }
    if (IsDiscardCode(place)) {
        switch (key) {
        case Qt::Key_Up: return place > 1 ? std::optional(place - 1) : std::nullopt;
        // With pile 4 out of play, Down from pile 3 skips its row and goes to the stock.
        case Qt::Key_Down: return place < 4 && inPlay(place + 1) ? place + 1 : StockCode;
        case Qt::Key_Left: return Foundation(place);
        default: return std::nullopt;
        }
    }
    switch (key) {
    case Qt::Key_Up: return lowestRow();
    case Qt::Key_Left: return Foundation(4);
    default: return std::nullopt;
    }
}

}  // namespace

// A neighbour out of play counts as no neighbour: Down from pile 4 with the stock gone yields
// nothing, and the cursor stays where it is.
std::optional<int> PlaceByArrow(int place, int key, const TPlaceInPlay& inPlay)
{
    const std::optional<int> next = Arrow(place, key, inPlay);
    if (next && inPlay(*next))
        return next;
    return std::nullopt;
}

int PlaceByTab(int place, bool backwards, const TPlaceInPlay& inPlay)
{
    const int count = static_cast<int>(TabCycle.size());
    int at = 0;
    while (at < count && TabCycle[static_cast<std::size_t>(at)] != place)
        ++at;
    // The last step comes round to the starting place itself, so a place that is the only one in
    // play is its own successor.
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, hence the added count. Backwards
        // from index 0, -1 becomes -1 + 9 = 8, the stock; forwards from index 8, 9 becomes 0.
        const int k = ((backwards ? at - step : at + step) % count + count) % count;
        const int candidate = TabCycle[static_cast<std::size_t>(k)];
        if (inPlay(candidate))
            return candidate;
    }
    return place;
}

// Needs the menu, the table and its labels to exist already, so the window creates this object
// last. The table's children are listed once here: a widget added to the table later would not be
// watched for presses.
TKeyboardPlay::TKeyboardPlay(TForm1& form) : QObject(&form), Form(form), Cursor(StockCode)
{
    Frames = new TCellFrames(Form.Table);
    Form.installEventFilter(this);
    // After its Alt keys the menu bar keeps Qt's focus, and takes Escape for itself.
    Form.MainMenu1->installEventFilter(this);
    // A press anywhere on the table hands play back to the mouse.
    for (QWidget* control : Form.Table->findChildren<QWidget*>())
        control->installEventFilter(this);
    Form.Table->installEventFilter(this);
    // A command that deals anew is told to a keyboard player too: the game as
    // it was just before the command, and a look once the command has run.
    for (QAction* command : {Form.New1, Form.Restart1, Form.Chojin1, Form.Sumaro1, Form.Regular1, Form.Max1}) {
        connect(command, &QAction::triggered, this, [this] { BeforeCommand = Form.State; });
        // Queued, so the comparison waits for the event loop; called directly, it could run before
        // the command's own slot and find the game unchanged.
        connect(command, &QAction::triggered, this, &TKeyboardPlay::TellNewDeal, Qt::QueuedConnection);
    }
}

// Compares the game byte for byte with the copy taken when the command was triggered. A command
// that changed nothing stays silent, and so does one given while the cursor is hidden, when play
// is with the mouse.
void TKeyboardPlay::TellNewDeal()
{
    const TGameState& now = Form.State;
    if (!CursorShown || std::memcmp(&now, &BeforeCommand, sizeof now) == 0)
        return;
    // The card held went with the old game; nothing is left to put down.
    if (Held) {
        Held.reset();
        Form.ShowTitle();
    }
    FollowTable();
    Redraw();
    // The saved stock tells the two messages apart: if it is unchanged, the same cards were dealt
    // again, otherwise the deal is new.
    const bool sameDeal = std::memcmp(&now.Game.SavedStock, &BeforeCommand.Game.SavedStock,
                                      sizeof now.Game.SavedStock) == 0;
    Announce((sameDeal ? QStringLiteral("The same deal again; the stock shows %1")
                       : QStringLiteral("New game; the stock shows %1"))
                 .arg(TopCard(StockCode).value_or(QString())));
}

// Cursor keeps its value while hidden, so the next key that shows it resumes from the same place
// if that is still in play.
std::optional<int> TKeyboardPlay::CursorPlace() const
{
    return CursorShown ? std::optional(Cursor) : std::nullopt;
}

std::optional<int> TKeyboardPlay::HeldPlace() const { return Held; }

// Visibility is taken relative to the window, so a label counts as in play unless it is hidden
// itself; plain isVisible would report every place out of play while the window is not shown.
bool TKeyboardPlay::InPlay(int place) const { return Label(place)->isVisibleTo(&Form); }

// The label arrays are indexed from 1, so code 7 reads FoundationLabels[2]. Any code that is
// neither a foundation nor a discard pile falls through to the stock.
TTableLabel* TKeyboardPlay::Label(int place) const
{
    if (IsFoundationCode(place))
        return Form.FoundationLabels[place - StockCode];
    if (IsDiscardCode(place))
        return Form.DiscardLabels[place];
    return Form.StockLabel;
}

QString TKeyboardPlay::PlaceName(int place) const { return TableCellRole(Label(place)->objectName()); }

// Nothing for a foundation, since cards are not taken from one, and nothing for an empty pile,
// whose count is tested before Top is asked. PickUp and SendToFoundation rely on this to refuse.
std::optional<QString> TKeyboardPlay::TopCard(int place) const
{
    if (!IsDiscardCode(place) && place != StockCode)
        return std::nullopt;
    const TGame& game = Form.State.Game;
    const TCardPile& pile = place == StockCode ? game.Stock : game.DiscardPiles[place];
    if (pile.Count == 0)
        return std::nullopt;
    return QString::fromStdString(CardText(game, pile.Top()));
}

// Only a key that Key has used is swallowed. Mouse presses and activation go on to their widget,
// so the press that hides the cursor can still start a drag.
bool TKeyboardPlay::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // While a menu bar item is active, its keys remain the menu's.
        if (watched == &Form || (watched == Form.MainMenu1 && Form.MainMenu1->activeAction() == nullptr))
            return Key(*static_cast<QKeyEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched != &Form && watched != Form.MainMenu1 && CursorShown) {
            PutBack(true);
            HideCursor();
        }
        break;
    case QEvent::WindowActivate:
        // Back from a dialog or the help: the screen reader returns to the cursor.
        if (watched == &Form && CursorShown) {
            // The max number's dialog may have dealt anew, after the command returned.
            if (Held && !Form.CardStillHeld())
                TellNewDeal();
            SetFocusedCell(Label(Cursor));
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// True means the key is used up, even if the cursor had nowhere to go. While the cursor is hidden,
// a play key only shows it: the first Space picks up nothing, the second does.
bool TKeyboardPlay::Key(const QKeyEvent& key)
{
    // No key touches a drag of the mouse, which only its release ends.
    if (Form.DragService->Dragging())
        return false;
    // Without the keypad flag, the keypad's Enter and arrows act like the main ones. Shift is let
    // through only with Backtab, which is how Qt reports Shift+Tab.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const int code = key.key();
    if (modifiers != Qt::NoModifier && !(modifiers == Qt::ShiftModifier && code == Qt::Key_Backtab))
        return false;
    // The mouse or a menu command may have changed the table since the last key, so the cursor is
    // moved to a place in play before the key acts from it.
    FollowTable();
    switch (code) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!CursorShown) {
            ShowCursor();
        } else if (const std::optional<int> next = PlaceByArrow(Cursor, code, [this](int p) { return InPlay(p); })) {
            MoveCursorTo(*next);
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!CursorShown)
            ShowCursor();
        else
            MoveCursorTo(PlaceByTab(Cursor, code == Qt::Key_Backtab, [this](int p) { return InPlay(p); }));
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!CursorShown)
            ShowCursor();
        else
            PickUpOrPutDown();
        return true;
    case Qt::Key_F:
        if (!CursorShown)
            ShowCursor();
        else
            SendToFoundation();
        return true;
    case Qt::Key_Escape:
        // With no card held, Escape is passed on, so the menu bar can still use it.
        if (!Held)
            return false;
        PutBack(false);
        return true;
    case Qt::Key_Backspace:
        TakeBack();
        return true;
    default:
        return false;
    }
}

void TKeyboardPlay::FollowTable()
{
    // Discard pile 4 leaves play under Chojin, the stock once it is empty.
    if (InPlay(Cursor))
        return;
    // Going back through the Tab cycle from the stock would reach foundation 4 when pile 4 is out;
    // this keeps the cursor on the discard piles, at pile 3. The other branch takes a cursor on a
    // vanished pile 4 to foundation 4.
    if (Cursor == StockCode)
        Cursor = InPlay(4) ? 4 : 3;
    else
        Cursor = PlaceByTab(Cursor, true, [this](int p) { return InPlay(p); });
    if (CursorShown) {
        Redraw();
        SetFocusedCell(Label(Cursor));
    }
}

// The flag is set first, as FollowTable and Redraw show nothing without it. MoveCursorTo then
// speaks the cell even if the cursor has not moved.
void TKeyboardPlay::ShowCursor()
{
    CursorShown = true;
    FollowTable();
    MoveCursorTo(Cursor);
}

void TKeyboardPlay::HideCursor()
{
    CursorShown = false;
    Redraw();
    SetFocusedCell(nullptr);
}

void TKeyboardPlay::MoveCursorTo(int place)
{
    Cursor = place;
    Redraw();
    SetFocusedCell(Label(Cursor));
    // Screen readers speak a label by its name alone; what it shows follows.
    Announce(CellContent(Cursor));
}

// Foundations are handled before the test for empty text, because their tooltip with the next card
// is told in either case. The stock adds the count of remaining cards from its own label.
QString TKeyboardPlay::CellContent(int place) const
{
    const TTableLabel* label = Label(place);
    if (IsFoundationCode(place))
        return label->text() + QStringLiteral(", ") + label->toolTip();
    if (label->text().isEmpty())
        return QStringLiteral("empty");
    if (place == StockCode)
        return label->text() + QStringLiteral(", ") + Form.l_rest->text();
    return label->text().trimmed();
}

void TKeyboardPlay::Redraw()
{
    // A null rectangle stands for no cursor or no held card.
    const QRect cursor = CursorShown ? Label(Cursor)->geometry() : QRect();
    const QRect held = Held ? Label(*Held)->geometry() : QRect();
    Frames->Show(cursor, held);
}

void TKeyboardPlay::PickUpOrPutDown()
{
    if (Held) {
        if (*Held == Cursor)
            PutBack(false);
        else
            PutDown(Cursor);
        return;
    }
    PickUp(Cursor, false);
}

// The card stays in its pile: holding it means only Held, its face, the copy in StateAtPress and
// the title, so putting it back has no pile to restore. SendToFoundation asks for quiet, so that
// only the outcome is spoken.
bool TKeyboardPlay::PickUp(int place, bool quietly)
{
    const std::optional<QString> card = TopCard(place);
    if (!card) {
        Announce(IsFoundationCode(place) ? QStringLiteral("No card to pick up from a foundation")
                                         : PlaceName(place) + QStringLiteral(" is empty"));
        return false;
    }
    // As a press of the mouse would: the game as it stands, and the title.
    Held = place;
    HeldCard = *card;
    Form.StateAtPress = Form.State;
    Form.setWindowTitle(QStringLiteral("Now dragging ") + HeldCard);
    Redraw();
    if (!quietly)
        Announce(QStringLiteral("Picked up %1 from %2").arg(HeldCard, PlaceName(place)));
    return true;
}

// Held must be set, as it is read unchecked. The outcome is worked out and announced before the
// handlers run, because a winning drop deals a new game. The stock as target is never legal: no
// drop handler runs, only the end of the drag.
void TKeyboardPlay::PutDown(int target)
{
    const int source = *Held;
    TTableLabel* const sourceLabel = Label(source);
    TTableLabel* const targetLabel = Label(target);
    const TGame& game = Form.State.Game;
    const bool stillHeld = Form.CardStillHeld();
    bool legal = false;
    bool wins = false;
    if (stillHeld && IsFoundationCode(target)) {
        legal = CanMoveToFoundation(game, source, target - StockCode);
        // The move is tried on a copy, which shows whether it wins without touching the real game.
        TGameState probe = Form.State;
        wins = legal && MoveToFoundation(probe, source, target - StockCode);
    } else if (stillHeld && IsDiscardCode(target)) {
        // Discard piles accept only the stock's card: 5 onto 2 is legal, 3 onto 2 is not.
        legal = source == StockCode;
    }
    const QString card = HeldCard;
    // Cleared before the handlers run, so that an event arriving meanwhile, such as the window's
    // activation after a dialog, finds no card held.
    Held.reset();
    if (legal)
        Announce(wins ? QStringLiteral("%1 onto %2. All foundations are complete: the game is won")
                            .arg(card, PlaceName(target))
                      : QStringLiteral("%1 onto %2").arg(card, PlaceName(target)));
    else if (!stillHeld)
        Announce(QStringLiteral("The game changed; nothing was put down"));
    else
        Announce(QStringLiteral("%1 cannot go onto %2; it stays where it was").arg(card, PlaceName(target)));
    // The drop handlers test the move again, exactly as for a drop of the mouse.
    if (IsFoundationCode(target))
        Form.cardDragDrop(targetLabel, sourceLabel, 0, 0);
    else if (IsDiscardCode(target))
        Form.suteDragDrop(targetLabel, sourceLabel, 0, 0);
    // Runs for a refused move too, and after the drop, the order a mouse drag keeps.
    Form.CardEndDrag(sourceLabel, targetLabel, 0, 0);
    // The move may have used the stock's last card and taken the cursor's place out of play.
    FollowTable();
    Redraw();
    if (wins) {
        const std::optional<QString> next = TopCard(StockCode);
        Announce(QStringLiteral("New game; the stock shows %1").arg(next.value_or(QString())));
    }
}

void TKeyboardPlay::PutBack(bool quietly)
{
    if (!Held)
        return;
    const QString card = HeldCard;
    Held.reset();
    Form.ShowTitle();
    Redraw();
    if (!quietly)
        Announce(QStringLiteral("%1 put back").arg(card));
}

// Sends the held card, or else the top card under the cursor, to the lowest-numbered foundation
// that takes it. If none does, a held card remains held.
void TKeyboardPlay::SendToFoundation()
{
    const int source = Held ? *Held : Cursor;
    const std::optional<QString> card = TopCard(source);
    if (!card || (Held && !Form.CardStillHeld())) {
        Announce(IsFoundationCode(source) ? QStringLiteral("No card to send from a foundation")
                                          : PlaceName(source) + QStringLiteral(" has no card to send"));
        return;
    }
    for (int f = 1; f <= 4; ++f) {
        if (!CanMoveToFoundation(Form.State.Game, source, f))
            continue;
        // PutDown needs a held card and the game as it stood at the pick-up; this cannot fail
        // here, as TopCard has just found a card.
        if (!Held)
            PickUp(source, true);
        PutDown(Foundation(f));
        return;
    }
    Announce(QStringLiteral("No foundation takes %1").arg(*card));
}

void TKeyboardPlay::TakeBack()
{
    if (Held) {
        Announce(QStringLiteral("Put the held card down first"));
        return;
    }
    const TGameState& state = Form.State;
    if (!UndoAvailable(state)) {
        Announce(QStringLiteral("Nothing to take back"));
        return;
    }
    // Copied before the undo, since state refers to the live game and the undo may change its
    // record of the last move.
    const int source = state.Game.LastSource;
    const int target = state.Game.LastTarget;
    // The Back button's own handler, as a click runs it.
    Form.BackbtnClick();
    // After the undo the returned card lies on top of its source again, so it can be read from
    // there.
    const std::optional<QString> card = TopCard(source);
    Announce(QStringLiteral("Back: %1 returned from %2 to %3")
                 .arg(card.value_or(QString()), PlaceName(target), PlaceName(source)));
    FollowTable();
    Redraw();
}

void TKeyboardPlay::Announce(const QString& message) { AnnounceToAssistiveTechnology(Form, message); }
