/*
 * Starts the task window, or does one sync without it. Each early step may end the program with a
 * status, and their order matters: command line answers and the sync come before the display
 * check, so both work without a display.
 */
#include "commandline.h"
#include "desktopidentity.h"
#include "frmmain.h"
#include "syncmodule.h"
#include "translations.h"

#include <QApplication>

#include <optional>

int main(int argc, char *argv[])
{
    const ProgramInfo program{
        QStringLiteral("tolvane"),
        QStringLiteral("Keeps the tasks and deadlines of tasks.txt in the current directory, coloured by\n"
                       "the alert rules, in a window where they are added, edited and deleted."),
        {{QString::fromLatin1(SyncSwitch),
          QStringLiteral("Sync tasks.txt once with the account's calendar, then exit.")}}};
    if (const std::optional<int> status = answerCommandLine(program, argc, argv))
        return *status;
    // Headless: no display, and none of the window's libraries are started.
    if (hasSwitch(program, argc, argv, QString::fromLatin1(SyncSwitch)))
        return runSyncModule(program, argc, argv);
    // Has to come before QApplication, whose constructor aborts the process when no display
    // platform can be started.
    if (const std::optional<int> status = refuseWithoutDisplay(program, argc, argv))
        return *status;

    // Held in an optional so that it can end right after the constructor of QApplication, not at
    // the end of main.
    std::optional<PlatformStartGuard> guard(program);
    QApplication app(argc, argv);
    guard.reset();
    // Also the windows' X11 class, which the launcher names.
    QApplication::setApplicationName(QString::fromLatin1(MainWindowClass));
    QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION_TEXT));
    applyDesktopIdentity();
    installSystemTranslation();
    frmMain window;
    window.show();
    return app.exec();
}
