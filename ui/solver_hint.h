// SPDX-License-Identifier: GPL-3.0-or-later
// The solver's help at the table: H shows one move of a winning line (or that
// none is left), D plays the rest of the game as a demo. Both ask the solver
// tool in the background, so the table plays on while it thinks.
#pragma once

#include "solver_client.h"

#include <QObject>
#include <QString>

#include <vector>

class QTimer;
class TCellFrames;
class TForm1;

class TSolverHint : public QObject {
    Q_OBJECT
public:
    // toolPath as TSolverClient takes it.
    explicit TSolverHint(TForm1& form, std::optional<QString> toolPath = std::nullopt, QObject* parent = nullptr);
    ~TSolverHint() override;

    TSolverClient& Client() { return *Solver; }
    // Between two moves of a demo.
    int DemoStepMs = 500;

    // What the title says while the last answer stands; empty when none does.
    QString Message() const { return Shown; }
    bool DemoRunning() const { return !Line.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TQuestion { None, Hint, BeforeLastMove, Demo };

    TForm1& Form;
    TSolverClient* Solver;
    TQuestion Question = TQuestion::None;
    TGameState Asked{};  // the position the open question is about
    QString Shown;
    TCellFrames* Outlines = nullptr;  // the hinted move's source and target
    // The rest of the demo's winning line, and where it has got to.
    std::vector<TMove> Line;
    std::size_t Next = 0;
    QTimer* DemoTimer;
    bool PlayingOwnMove = false;
    bool Watching = false;  // the application's input is watched

    void AskHint();
    void AskDemo();
    void Answered(const TSolverAnswer& answer);
    void ShowHintMove(TMove move);
    void DemoStep();
    void StopDemo();
    void GameShown();
    // The message in the title, and told to assistive technology.
    void Show(const QString& text);
    void Announce(const QString& text);
    // Back to the table as it is between gestures.
    void Clear();
    void WatchInput(bool on);
    QString Unanswered(const QString& prefix, const TSolverAnswer& answer) const;
};
