// SPDX-License-Identifier: GPL-3.0-or-later
// Play from the keyboard: a cursor on the table's places, and moves made by
// picking a card up and putting it down through the mouse's own drop handlers.
#pragma once

#include "engine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;
class TCellFrames;
class TForm1;
class TTableLabel;

// A place of play by its move code: 1..4 a discard pile, 5 the stock, 6..9 a
// foundation. inPlay says which places the table offers now (discard pile 4
// is out under Chojin, the stock once it is empty).
using TPlaceInPlay = std::function<bool(int place)>;

// The place an arrow key leads to from place, as the table lays them out:
// Up and Down along a column, Left and Right within a row, the stock on the
// bottom line under the discard rows. Nothing where no place lies that way.
std::optional<int> PlaceByArrow(int place, int key, const TPlaceInPlay& inPlay);
// The next place in the Tab cycle (foundation 1, discard pile 1, foundation 2,
// ..., discard pile 4, the stock), or the previous one backwards.
int PlaceByTab(int place, bool backwards, const TPlaceInPlay& inPlay);

class TKeyboardPlay : public QObject {
    Q_OBJECT
public:
    // Takes the keys the window gets, and watches the table for mouse presses.
    explicit TKeyboardPlay(TForm1& form);

    // The cursor's place, or nothing while it is hidden.
    std::optional<int> CursorPlace() const;
    // The place of the card held from the keyboard, or nothing.
    std::optional<int> HeldPlace() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Key(const QKeyEvent& key);
    bool InPlay(int place) const;
    TTableLabel* Label(int place) const;
    QString PlaceName(int place) const;
    // What a cell shows, as it is told when the cursor comes onto it.
    QString CellContent(int place) const;
    // The face of the top card at a source place, or nothing when it has none.
    std::optional<QString> TopCard(int place) const;

    void MoveCursorTo(int place);
    void ShowCursor();
    void HideCursor();
    void Redraw();
    // Keeps the cursor on a place in play when the table changed under it.
    void FollowTable();

    void PickUpOrPutDown();
    bool PickUp(int place, bool quietly);
    void PutDown(int target);
    void PutBack(bool quietly);
    void SendToFoundation();
    void TakeBack();

    void Announce(const QString& message);
    void TellNewDeal();

    TForm1& Form;
    TCellFrames* Frames;
    int Cursor;
    bool CursorShown = false;
    std::optional<int> Held;
    QString HeldCard;
    TGameState BeforeCommand{};
};
