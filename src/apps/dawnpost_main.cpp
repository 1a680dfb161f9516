#include "dawnpost.h"

#include <QCoreApplication>

// The logon agent: writes the alert page, and shows it only when a task is
// marked; otherwise it ends before any window exists. With --remind, the
// reminder run of the timer.
int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("dawnpost"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION_TEXT));
    if (const std::optional<int> status = answerCommandLine(dawnpostProgram(), argc, argv))
        return *status;
    if (hasSwitch(dawnpostProgram(), argc, argv, QString::fromLatin1(RemindSwitch)))
        return runReminder(argc, argv);
    return runDawnpost(argc, argv);
}
