// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver_hint.h"

#include "cell_frame.h"
#include "main_window.h"
#include "table_accessibility.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <cstring>

namespace {

// Turns H and D pressed on the main window into solver questions, and the answers into title text,
// cell outlines or timed demo moves. The event filter starts a question, Answered sorts the reply
// by what Question says it was for, and a demo then runs from DemoTimer through DemoStep. A demo
// is running exactly while Line is non-empty, so clearing Line is part of ending one. A change of
// the game from elsewhere arrives through GameShown and drops question, demo and message together.
bool IsKey(const QKeyEvent* key, int code)
{
    // Shift is left out of the mask, so Shift+H counts as H, while Ctrl+H or a key held down and
    // repeating does not.
    const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return key->key() == code && (key->modifiers() & chords) == 0 && !key->isAutoRepeat();
}

}  // namespace

TSolverHint::TSolverHint(TForm1& form, std::optional<QString> toolPath, QObject* parent)
    : QObject(parent),
      Form(form),
      Solver(new TSolverClient(std::move(toolPath), this)),
      DemoTimer(new QTimer(this))
{
    connect(Solver, &TSolverClient::Answered, this, &TSolverHint::Answered);
    connect(&Form, &TForm1::GameShown, this, &TSolverHint::GameShown);
    connect(DemoTimer, &QTimer::timeout, this, &TSolverHint::DemoStep);
    // This filter stays for the object's lifetime to catch H and D; the application-wide one is
    // added only by WatchInput.
    Form.installEventFilter(this);
}

TSolverHint::~TSolverHint()
{
    WatchInput(false);
    Solver->Cancel();
}

bool TSolverHint::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress;
    const bool click = type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress;
    if (Watching && (key || click)) {
        if (DemoRunning() || Question == TQuestion::Demo) {
            // Any key or click stops the demo; a key does nothing else, a click
            // goes on to what it was for (a menu, a card).
            StopDemo();
            return key;
        }
        // Only the message goes: a hint question still open stays open, and its answer is shown
        // when it comes. The event then carries on, so H can ask again after an answer.
        Clear();
    }
    // A held card keeps the title and the keys it has.
    if (watched != &Form || !key || Form.CardHeld())
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    if (IsKey(press, Qt::Key_H)) {
        AskHint();
        return true;
    }
    if (IsKey(press, Qt::Key_D)) {
        AskDemo();
        return true;
    }
    return false;
}

void TSolverHint::AskHint()
{
    // The same question twice would only start the tool again.
    if (Question == TQuestion::Hint || Question == TQuestion::BeforeLastMove)
        return;
    Clear();
    // Question and Asked are set before Ask, because Answered reads both.
    Question = TQuestion::Hint;
    Asked = Form.GameState();
    Show("Hint: asking the solver...");
    Solver->Ask(Asked, Form.CurrentRuleType());
}

void TSolverHint::AskDemo()
{
    Clear();
    Question = TQuestion::Demo;
    Asked = Form.GameState();
    Show("Demo: asking the solver...");
    Solver->Ask(Asked, Form.CurrentRuleType());
}

QString TSolverHint::Unanswered(const QString& prefix, const TSolverAnswer& answer) const
{
    switch (answer.Kind) {
    case TSolverAnswer::TKind::Lost:
        return prefix + "no sequence of moves wins from here";
    case TSolverAnswer::TKind::Unknown:
        // With the default limit of 5 this reads "could not decide within 5 s".
        return prefix + QString("the solver could not decide within %1 s").arg(Solver->TimeLimit);
    case TSolverAnswer::TKind::Missing:
        return prefix + "the solver (sumwin-solve) is not installed";
    case TSolverAnswer::TKind::Failed:
    case TSolverAnswer::TKind::Won:
        break;
    }
    return prefix + "the solver failed: " + answer.Detail;
}

void TSolverHint::Answered(const TSolverAnswer& answer)
{
    const TQuestion question = Question;
    // Closed before the answer is handled, since a lost hint opens the follow-up question below.
    Question = TQuestion::None;
    // A change of the game cancels the question; this guards the rest.
    if (question == TQuestion::None)
        return;
    const TGameState& now = Form.GameState();
    if (question == TQuestion::BeforeLastMove) {
        // The table is already known to be lost, so that sentence is built from a made-up Lost
        // answer; the real answer, about the position one move back, only decides whether the
        // advice on Back is added.
        Show(Unanswered("Hint: ", {TSolverAnswer::TKind::Lost, {}, {}}) +
             (answer.Kind == TSolverAnswer::TKind::Won ? "; Back would save the game" : ""));
        return;
    }
    if (std::memcmp(&now, &Asked, sizeof now) != 0)
        return;
    if (question == TQuestion::Demo) {
        if (answer.Kind != TSolverAnswer::TKind::Won || answer.Moves.empty()) {
            Show(Unanswered("Demo: ", answer) + (answer.Kind == TSolverAnswer::TKind::Won ? "" : "; nothing to play"));
            return;
        }
        Line = answer.Moves;
        Next = 0;
        Show("Demo: any key or click stops it");
        // The timer repeats, so the first move also waits a full DemoStepMs.
        DemoTimer->start(DemoStepMs);
        return;
    }
    if (answer.Kind == TSolverAnswer::TKind::Won && !answer.Moves.empty()) {
        ShowHintMove(answer.Moves.front());
        return;
    }
    if (answer.Kind == TSolverAnswer::TKind::Lost && UndoAvailable(now)) {
        // Whether the move just made threw the game away.
        TGameState before = now;
        UndoLastMove(before);
        Question = TQuestion::BeforeLastMove;
        // Asking from inside the Answered signal works because the client lets go of its finished
        // process before emitting.
        Solver->Ask(before, Form.CurrentRuleType());
        return;
    }
    Show(Unanswered("Hint: ", answer));
}

void TSolverHint::ShowHintMove(TMove move)
{
    Show("Hint: " + QString::fromStdString(MoveText(Form.GameState().Game, move)));
    // Made at the first hint, so that a player who never asks finds the table as it was.
    if (!Outlines)
        Outlines = new TCellFrames(Form.Cell(StockCode)->parentWidget());
    // The keyboard's two rings: the source red as a held card's, the target black as the cursor's.
    Outlines->Show(Form.Cell(move.Target)->geometry(), Form.Cell(move.Source)->geometry());
}

// Plays one move per tick, checking it again against the table as it stands. With three moves, the
// third tick finds Next at 2 and raises it to 3, the size of Line, so it is the last.
void TSolverHint::DemoStep()
{
    const TGameState& state = Form.GameState();
    const RuleType rule = Form.CurrentRuleType();
    if (Next >= Line.size() || !IsLegalMove(state.Game, rule, Line[Next])) {
        StopDemo();
        return;
    }
    const TMove move = Line[Next++];
    // Worded before the move is played, since the text is read against the position the move
    // starts from.
    const QString words = QString::fromStdString(MoveText(state.Game, move));
    const bool last = Next == Line.size();
    if (last) {
        // The congratulation runs its own loop; nothing of the demo may be left to stop.
        DemoTimer->stop();
        Line.clear();
    }
    Show("Demo: " + words);
    // PlayAsDrop leads to GameShown, which would otherwise take the demo's own move for an outside
    // change and end the demo.
    PlayingOwnMove = true;
    Form.PlayAsDrop(move);
    PlayingOwnMove = false;
    if (last)
        Clear();
}

void TSolverHint::StopDemo()
{
    // Read before Line is cleared, as DemoRunning looks at Line. A demo still waiting for its
    // answer has played nothing, so its end is not announced.
    const bool wasPlaying = DemoRunning();
    DemoTimer->stop();
    Line.clear();
    if (Question == TQuestion::Demo) {
        Question = TQuestion::None;
        Solver->Cancel();
    }
    // Must come after Line and Question are reset, or Clear would keep watching the input.
    Clear();
    if (wasPlaying)
        Announce("Demo stopped");
}

void TSolverHint::GameShown()
{
    if (PlayingOwnMove)
        return;
    if (Question != TQuestion::None) {
        Question = TQuestion::None;
        Solver->Cancel();
    }
    DemoTimer->stop();
    Line.clear();
    Clear();
}

void TSolverHint::Show(const QString& text)
{
    // A non-empty Shown is what tells Clear that the title has to be put back.
    Shown = text;
    Form.setWindowTitle(text);
    Announce(text);
    WatchInput(true);
}

void TSolverHint::Announce(const QString& text)
{
    AnnounceToAssistiveTechnology(Form, text);
}

void TSolverHint::Clear()
{
    if (Outlines)
        Outlines->Show(QRect(), QRect());
    // A demo, running or awaited, must still be stopped by the next key or click, so watching goes
    // on for it even with no message.
    WatchInput(DemoRunning() || Question == TQuestion::Demo);
    if (Shown.isEmpty())
        return;
    Shown.clear();
    Form.ShowTitle();
}

void TSolverHint::WatchInput(bool on)
{
    // Keeps installing and removing the filter strictly paired, however often Show and Clear are
    // called.
    if (on == Watching)
        return;
    Watching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}
