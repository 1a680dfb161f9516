#include "dawnpost.h"

#include <QCoreApplication>

// The logon agent: writes the alert page, and shows it only when a task is
// marked; otherwise it ends before any window exists.
int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("dawnpost"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION_TEXT));
    return runDawnpost(argc, argv);
}
