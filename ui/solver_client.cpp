// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver_client.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr const char* ToolName = "sumwin-solve";
// Beyond the tool's own time limit: its start, and a search that overruns.
constexpr int GraceMs = 10000;

bool IsProgram(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

}  // namespace

TSolverAnswer ReadSolverOutput(const TGameState& asked, RuleType ruleType, const QString& output)
{
    TSolverAnswer answer;
    const QStringList lines = output.split('\n');
    qsizetype k = 0;
    while (k < lines.size() && !lines[k].contains(" in "))
        ++k;
    const QString result = k < lines.size() ? lines[k].section(' ', 0, 0) : QString();
    if (result == "lost") {
        answer.Kind = TSolverAnswer::TKind::Lost;
        return answer;
    }
    if (result == "unknown") {
        answer.Kind = TSolverAnswer::TKind::Unknown;
        return answer;
    }
    if (result != "won") {
        answer.Detail = "it gave no result";
        return answer;
    }
    // "   1. stock 7 to foundation 2": each move read against the position it
    // is played in, so a move that names another card than the table holds fails.
    TGameState state = asked;
    bool won = IsWon(state.Game);
    for (++k; k < lines.size(); ++k) {
        const QString line = lines[k].trimmed();
        const qsizetype dot = line.indexOf(". ");
        bool numbered = false;
        line.left(dot).toInt(&numbered);
        if (line == "moves:" || line.isEmpty())
            continue;
        if (dot < 0 || !numbered)
            break;
        const std::optional<TMove> move = ParseMove(state.Game, line.mid(dot + 2).toStdString());
        if (!move || won || PlayMove(state, ruleType, *move) == TMoveOutcome::Illegal) {
            answer.Detail = "its moves do not fit the table";
            return answer;
        }
        answer.Moves.push_back(*move);
        won = IsWon(state.Game);
    }
    if (!won) {
        answer.Moves.clear();
        answer.Detail = "its moves do not win";
        return answer;
    }
    answer.Kind = TSolverAnswer::TKind::Won;
    return answer;
}

TSolverClient::TSolverClient(std::optional<QString> toolPath, QObject* parent)
    : QObject(parent), Tool(std::move(toolPath)), Overdue(new QTimer(this))
{
    Overdue->setSingleShot(true);
    connect(Overdue, &QTimer::timeout, this, [this] {
        TSolverAnswer late;
        late.Kind = TSolverAnswer::TKind::Unknown;
        Answer(late);
    });
}

TSolverClient::~TSolverClient()
{
    Cancel();
}

QString TSolverClient::InstalledTool()
{
    const QString beside = QCoreApplication::applicationDirPath() + '/' + ToolName;
    if (IsProgram(beside))
        return beside;
    const QString installed = QStringLiteral(SUMWIN_INSTALLED_SOLVER);
    if (IsProgram(installed))
        return installed;
    return QString();
}

qint64 TSolverClient::ChildId() const
{
    return Process ? Process->processId() : 0;
}

void TSolverClient::Ask(const TGameState& state, RuleType ruleType)
{
    Cancel();
    Asked = state;
    AskedRule = ruleType;
    if (!Tool)
        Tool = InstalledTool();
    if (Tool->isEmpty()) {
        // Told after the caller's event, as a real answer would be.
        QTimer::singleShot(0, this, [this] {
            TSolverAnswer missing;
            missing.Kind = TSolverAnswer::TKind::Missing;
            emit Answered(missing);
        });
        return;
    }
    Process = new QProcess(this);
    Process->setProgram(*Tool);
    // An argument list, never a shell: the position is one argument, whatever it holds.
    Process->setArguments({"--position", QString::fromStdString(PositionText(state.Game, ruleType)), "--time-limit",
                           QString::number(TimeLimit), "--memory", QString::number(MemoryMiB)});
    Process->setProcessChannelMode(QProcess::SeparateChannels);
    Process->setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so that ending it ends whatever it started; and
    // ended by the kernel if the game dies first.
    Process->setChildProcessModifier([] {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    connect(Process, &QProcess::finished, this, &TSolverClient::Finished);
    connect(Process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        TSolverAnswer failed;
        failed.Detail = "it could not be started";
        Answer(failed);
    });
    Overdue->start(static_cast<int>(TimeLimit * 1000) + GraceMs);
    Process->start();
}

void TSolverClient::Cancel()
{
    Overdue->stop();
    if (!Process)
        return;
    QProcess* process = Process;
    Process = nullptr;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        const qint64 pid = process->processId();
        if (pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        process->kill();
        // Reaped at once after SIGKILL; never left behind as a zombie.
        process->waitForFinished(2000);
    }
    // Later: this may run inside one of its signals.
    process->deleteLater();
}

void TSolverClient::Finished()
{
    const int status = Process->exitStatus() == QProcess::NormalExit ? Process->exitCode() : -1;
    const QString output = QString::fromUtf8(Process->readAllStandardOutput());
    const QString error = QString::fromUtf8(Process->readAllStandardError()).section('\n', 0, 0).trimmed();
    TSolverAnswer answer;
    if (status == 0) {
        answer = ReadSolverOutput(Asked, AskedRule, output);
    } else {
        answer.Detail = status < 0 ? QString("it crashed") : error.isEmpty() ? QString("it ended with status %1").arg(status) : error;
    }
    Answer(answer);
}

void TSolverClient::Answer(TSolverAnswer answer)
{
    Cancel();
    emit Answered(answer);
}
