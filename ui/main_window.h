// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the card table with its cells, counters, Back button and menu.
#pragma once

#include "engine.h"
#include "table_label.h"

#include <QMainWindow>

#include <functional>

class QAction;
class TDragService;
class TKeyboardPlay;
enum class TDragState;
class QIcon;
class QFrame;
class QMenu;
class QMenuBar;
class QPushButton;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);  // builds the layout, then runs FormCreate()
    ~TForm1() override;

    // The options live in the menu's check marks and nowhere else.
    RuleType CurrentRuleType() const;
    RegularSort CurrentRegularSort() const;
    bool LineHintOn() const;
    bool HintBoxOn() const;
    // Ticks the type's item; discard row 4 is in play only for the standard type.
    void SetRuleType(RuleType type);
    void SetRegularSort(RegularSort sort);
    // The client area grows to uncover the Info box, keeping the window's left and top edges.
    void SetLineHint(bool on);
    // Shown, the hint lines are filled at once, since they are not kept current while hidden.
    void SetHintBox(bool on);

    int MaxNumber() const;
    // A new deal with the options as they stand, shown.
    void DealAndShow();
    // The same deal again from its start, shown.
    void RestartAndShow();
    // The max number changed, a new deal for it shown, and the title with it.
    void DealWithMaxNumber(int maxNumber);

    // Shows the congratulation modally; set by the application.
    std::function<void()> ShowCongratulation;

    // The game as it stands, for what plays beside the mouse (the solver's hint).
    const TGameState& GameState() const { return State; }
    // A legal move made as the drop of the same card makes it: the engine, the
    // refresh, and after a win the congratulation and the next deal.
    void PlayAsDrop(TMove move);
    // The cell of a move code: a discard row 1-4, the stock 5, a foundation 6-9.
    QWidget* Cell(int moveCode) const;
    // The title as it reads between gestures.
    void ShowTitle();
    // A card is held, by a drag of the mouse or from the keyboard.
    bool CardHeld() const;

signals:
    // After every refresh that follows a change of the game: a move, an undo,
    // a new deal or a restart.
    void GameShown();

private:
    // The widget tests' read-only view of the game and their hooks for setting
    // up a position; a friend, so the application's code cannot reach either.
    friend struct TForm1TestAccess;
    // Keyboard play makes its moves through the mouse's own drop handlers.
    friend class TKeyboardPlay;

    // The controls; each name is also the control's object name.
    QFrame* Bevel1;
    TTableLabel *sute1, *sute2, *sute3, *sute4, *l_point, *l_rest, *card1, *card2, *card3, *card4,
        *card5, *Info, *Hint1, *Hint2, *Hint3, *Hint4;
    QPushButton* Backbtn;
    QMenuBar* MainMenu1;
    QMenu *Game1, *Rule1, *Type1, *Help1;
    QAction *New1, *Restart1, *N3, *Exit1, *Chojin1, *Sumaro1, *Max1, *Regular1, *InfoBox1, *HintBox1,
        *Index1, *About1, *EmptyItem;

    // A pile's label by pile number 1..4; filled by FormCreate.
    TOneBased<TTableLabel*, 4> FoundationLabels{}, DiscardLabels{}, HintLabels{};
    TTableLabel* StockLabel = nullptr;

    TGameState State{};
    TStdRandom Random;

    // What the table shows after each change of the game (table_texts.cpp).
    void ShowStartOfGame();
    void ShowStockToDiscard(int d);
    void ShowMoveToFoundation(int source, int f);
    void ShowUndo(int source, int target);
    void RefreshInfo();
    void RefreshHintBox();
    QString DiscardText(int d) const;
    // Back is enabled exactly while the last move can be taken back.
    void ShowUndoState();
    void ShowStockCountAndCard();

    void FormCreate();
    void BackbtnClick();
    void Congratulate();

    // Mouse play (drag_play.cpp): the handlers of the drag sources and targets.
    void cardMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void cardDragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State, bool& Accept);
    void suteDragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State, bool& Accept);
    void DragOverNG(QObject* Sender, QObject* Source, int X, int Y, TDragState State, bool& Accept);
    void cardDragDrop(QObject* Sender, QObject* Source, int X, int Y);
    void suteDragDrop(QObject* Sender, QObject* Source, int X, int Y);
    void CardEndDrag(QObject* Sender, QObject* Target, int X, int Y);
    bool CardStillHeld() const;
    TDragService* DragService = nullptr;
    // The game as the press found it. A command from the keyboard that deals
    // anew during the drag takes the card away: then nothing can be dropped.
    TGameState StateAtPress{};

    void BuildTable();
    void BuildMenu();
    TTableLabel* AddLabel(const QString& name, QRect geometry, QColor background, const QFont& font,
                          Qt::Alignment alignment, int tag);
    void BindDragAndDrop();

    QWidget* Table = nullptr;
    TKeyboardPlay* KeyboardPlay = nullptr;
};

extern TForm1* Form1;

// MAINICON, the window's and the application's icon.
QIcon MainIcon();
