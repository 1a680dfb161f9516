#include "dawnpost.h"

#include <QCoreApplication>

// The logon agent: writes the alert page, and shows it only when a task is
// marked; otherwise it ends before any window exists.
int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("dawnpost"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION_TEXT));
    if (const std::optional<int> status = answerCommandLine(dawnpostProgram(), argc, argv))
        return *status;
    return runDawnpost(argc, argv);
}
