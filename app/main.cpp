// Start-up and shutdown of Sumaro for Windows, in the order they happen.
#include "about_box.h"
#include "cursor_table.h"
#include "main_window.h"
#include "menu_commands.h"
#include "single_instance.h"

#include <QApplication>

#include <cstdio>

namespace {

// Until it knows it is the one copy, the program prints nothing: a second copy
// must end silently. Only a fatal error, which ends the program anyway, is told.
void QuietUntilAlone(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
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
    SetApplicationTitle();
    TForm1 form;  // FormCreate runs inside
    TAboutBox aboutBox(&form);
    form.ShowCongratulation = [&aboutBox] { aboutBox.ShowCongratulationUse(); };
    TMenuCommands commands(form, aboutBox);
    form.show();
    application.exec();
    return 0;
}
