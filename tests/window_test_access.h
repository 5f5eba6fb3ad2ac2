// SPDX-License-Identifier: GPL-3.0-or-later
// What the widget tests reach of the main window beyond what a player or a
// screen reader reaches: a read-only view of the game, and setting up a position.
#pragma once

#include "main_window.h"

#include <QAction>
#include <QPushButton>

#include <cstdint>
#include <stdexcept>
#include <string>

struct TForm1TestAccess {
    static const TGameState& State(const TForm1& form) { return form.State; }

    // The position at the start of its game, shown as after a new deal.
    static void StartAt(TForm1& form, const TGameState& position)
    {
        form.State = position;
        form.ShowStartOfGame();
    }
    // Any position, shown as the table shows it once play has reached it: a
    // start of game with the foundations at their base cards, then each
    // foundation, the counts and the rows as they stand.
    static void ShowPosition(TForm1& form, const TGameState& position)
    {
        form.State = position;
        for (int f = 1; f <= 4; ++f)
            form.State.Game.Foundations[f].Count = 1;
        form.ShowStartOfGame();
        form.State = position;
        for (int f = 1; f <= 4; ++f)
            form.ShowMoveToFoundation(StockCode, f);
        for (int d = 1; d <= 4; ++d)
            form.DiscardLabels[d]->setText(form.DiscardText(d));
        form.ShowTitle();
    }
    // A move as the drop handlers make it, legal by the caller's word: the
    // engine, then its refresh. A winning move is not congratulated.
    static void Play(TForm1& form, int source, int target)
    {
        if (IsDiscardCode(target)) {
            MoveStockToDiscard(form.State, target);
            form.ShowStockToDiscard(target);
        } else {
            const int f = target - StockCode;
            MoveToFoundation(form.State, source, f);
            form.ShowMoveToFoundation(source, f);
        }
    }
    static void Seed(TForm1& form, std::uint32_t seed) { form.Random.Seed(seed); }

    static QString DiscardText(const TForm1& form, int d) { return form.DiscardText(d); }
    // The handlers themselves, for calls no control can make.
    static void BackbtnClick(TForm1& form) { form.BackbtnClick(); }
    static void Congratulate(TForm1& form) { form.Congratulate(); }

    static const TOneBased<TTableLabel*, 4>& FoundationLabels(const TForm1& form) { return form.FoundationLabels; }
    static const TOneBased<TTableLabel*, 4>& DiscardLabels(const TForm1& form) { return form.DiscardLabels; }
    static const TOneBased<TTableLabel*, 4>& HintLabels(const TForm1& form) { return form.HintLabels; }
    static const TTableLabel* StockLabel(const TForm1& form) { return form.StockLabel; }
};

// A control of the window by its object name, as a screen reader finds it. A
// missing one fails the test that asked for it.
template <class T = QWidget>
T* Control(const TForm1& form, const std::string& name)
{
    T* found = form.findChild<T*>(QString::fromStdString(name));
    if (!found)
        throw std::logic_error("the main window has no " + name);
    return found;
}
inline TTableLabel* Cell(const TForm1& form, const std::string& name) { return Control<TTableLabel>(form, name); }
inline QAction* MenuItem(const TForm1& form, const std::string& name) { return Control<QAction>(form, name); }
inline QPushButton* BackButton(const TForm1& form) { return Control<QPushButton>(form, "Backbtn"); }
