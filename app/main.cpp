// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of Sumaro for Windows, in the order they happen.
#include "about_box.h"
#include "cursor_table.h"
#include "main_window.h"
#include "menu_commands.h"
#include "outside_destroy.h"
#include "single_instance.h"
#include "solver_hint.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

// Qt's messages from before the program knows it is the one copy: a second
// copy must end silently, so they are told only if the start fails.
std::deque<std::string>& HeldMessages()
{
    static std::deque<std::string> held;
    return held;
}

// The one line that says why the game cannot start: the display named by
// DISPLAY or else WAYLAND_DISPLAY, the single-instance lock's order too.
std::string NoDisplayLine()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* display = std::getenv(variable);
        if (display && *display)
            return std::string("sumwin: cannot open display \"") + display + "\"";
    }
    return "sumwin: cannot open a display: DISPLAY is not set";
}

void QuietUntilAlone(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        std::deque<std::string>& held = HeldMessages();
        held.push_back(qFormatLogMessage(type, context, message).toStdString());
        if (held.size() > 20)
            held.pop_front();
        return;
    }
    // Before the one-copy test only the window system's start can fail, and
    // Qt's own last word (reinstall the program) would mislead: the reasons
    // it gave before, then the display that could not be opened, and an exit
    // without a core dump.
    for (const std::string& line : HeldMessages())
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fprintf(stderr, "%s\n", NoDisplayLine().c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Shown where the desktop names a running program: WM_CLASS and the desktop
// file name, and the icon text of the minimised main window. Not the display
// name, which Qt would append to every window title.
void SetApplicationTitle()
{
    QApplication::setApplicationName("Sumaro for Windows");
    QApplication::setDesktopFileName("sumwin");
    QApplication::setWindowIcon(MainIcon());
}

}  // namespace

int main(int, char**)
{
    // The command line is ignored; Qt would otherwise take -title, -display and
    // the like from it and change the window behind the program's back.
    static char programName[] = "sumwin";
    static char* fixedArgv[] = {programName, nullptr};
    static int fixedArgc = 1;
    const QtMessageHandler reportMessages = qInstallMessageHandler(QuietUntilAlone);
    QApplication application(fixedArgc, fixedArgv);

    RegisterDragCursors();
    if (!AcquireSingleInstanceLock())
        return 0;
    qInstallMessageHandler(reportMessages);
    HeldMessages().clear();
    SetApplicationTitle();
    TForm1 form;  // FormCreate runs inside
    TAboutBox aboutBox(&form);
    form.ShowCongratulation = [&aboutBox] { aboutBox.ShowCongratulationUse(); };
    TMenuCommands commands(form, aboutBox);
    // Looks for the solver tool at the first H or D, and runs it only then.
    TSolverHint hint(form);
    // Without its window the game could not be seen again, yet would hold the lock.
    TWatchDestroyedFromOutside endWithWindow(form, [] { QCoreApplication::quit(); });
    // Without its window the dialog would keep the main window disabled for good.
    TWatchDestroyedFromOutside closeWithWindow(aboutBox, [&aboutBox] { aboutBox.WindowDestroyed(); });
    form.show();
    application.exec();
    return 0;
}
