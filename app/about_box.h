// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one dialog: the About box, the max-number setting and the
// congratulation after a won game.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;

// The dialog's modal results.
constexpr int ResultOK = 1;
constexpr int ResultCancel = 2;

// Top-left corner that centres a window of windowSize on screen, never left of
// or above the screen's corner.
QPoint CentredOnScreen(const QRect& screen, const QSize& windowSize);

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Comments;
    QPushButton* OKbutton;
    QScrollBar* Bar1;
    QPushButton* Cancelbtn;

    // Keeps the max-number line naming the number that OK would set.
    void Bar1Change();

    // Help > About. Returns the modal result, which the caller ignores.
    int ShowAboutUse();
    // Rule > Max for the current max number. Returns ResultOK or ResultCancel;
    // the bar's position is then ChosenPosition().
    int ShowMaxNumberUse(int maxNumber);
    int ChosenPosition() const;
    // After a won game; returns once the dialog is closed.
    void ShowCongratulationUse();

    // Shows the dialog application-modally until it is closed: ResultOK for OK,
    // ResultCancel for every other way of closing.
    int ShowModal();

    void reject() override;

    // Another program destroyed the dialog's X window: it closes as if
    // cancelled, and shows in a window of its own next time.
    void WindowDestroyed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The same colours, bevels and scroll bar whatever the desktop's style.
    void UseOwnLook();
    // Lets go of an X window destroyed from outside.
    void ForgetLostWindow();

    bool ShownBefore = false;
    bool LostWindow = false;  // its X window destroyed from outside
};
