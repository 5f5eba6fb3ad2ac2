// SPDX-License-Identifier: GPL-3.0-or-later
// Asks the installed solver tool about a position, as a child process, so the
// game links no solver and its window never waits for an answer.
#pragma once

#include "engine.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QProcess;
class QTimer;

struct TSolverAnswer {
    enum class TKind {
        Won,      // Moves win from the position asked about
        Lost,     // no sequence of moves wins
        Unknown,  // the tool's limits ran out
        Missing,  // no tool to run
        Failed,   // the tool did not run, ended badly or answered nonsense
    };
    TKind Kind = TKind::Failed;
    std::vector<TMove> Moves;
    QString Detail;  // for Failed, what went wrong, for a person
};

class TSolverClient : public QObject {
    Q_OBJECT
public:
    // toolPath: the program to run, empty for none; without it, the installed
    // tool, looked for at the first question.
    explicit TSolverClient(std::optional<QString> toolPath = std::nullopt, QObject* parent = nullptr);
    // A question still open ends with its child process.
    ~TSolverClient() override;

    // The tool beside the game's own program, else the one in the install
    // prefix; empty when neither is there. Never looked up on the PATH.
    static QString InstalledTool();

    // Asks about the position; a question still open is dropped first.
    void Ask(const TGameState& state, RuleType ruleType);
    // Drops the open question, ending its child process at once.
    void Cancel();
    bool Pending() const { return Process != nullptr; }
    // The child process of the open question, 0 for none.
    qint64 ChildId() const;

    // Seconds the tool may search; the game also stops waiting a little after.
    double TimeLimit = 5;
    int MemoryMiB = 256;

signals:
    void Answered(const TSolverAnswer& answer);

private:
    std::optional<QString> Tool;
    QProcess* Process = nullptr;
    QTimer* Overdue;
    TGameState Asked{};
    RuleType AskedRule = RuleType::Standard;

    void Finished();
    void Answer(TSolverAnswer answer);
};

// The answer in the tool's text output for the position it was asked about:
// the result line and, when won, the numbered moves, each checked by replaying
// it. Failed when the text is not such an answer.
TSolverAnswer ReadSolverOutput(const TGameState& asked, RuleType ruleType, const QString& output);
