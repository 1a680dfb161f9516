#include "dawnpost.h"

#include "ordering.h"
#include "popup.h"
#include "taskfile.h"
#include "taskstore.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <cstdlib>

ProgramInfo dawnpostProgram()
{
    return {QStringLiteral("dawnpost"),
            QStringLiteral("Shows the tasks of tasks.txt in the current directory that the alert rules mark for\n"
                           "the logon popup; writes the page of them and ends silently when none is marked.")};
}

AlertReport prepareAlertReport()
{
    TaskStore &store = taskStore();
    store.sortMode = 2;
    // The agent reports nothing itself: a file that cannot be read leaves an
    // empty store, so nothing is marked and no window comes up.
    (void)loadTasks();
    sortTasks();
    return writeAlertReport(store, alertReportPath());
}

int runDawnpost(int &argc, char **argv)
{
    const AlertReport report = prepareAlertReport();
    if (!report.page.anyMarked) {
        // Nothing is left to do: the page is on disk and closed. Ending here
        // skips taking apart the store's records and Qt's globals, a tenth
        // of what a quiet logon costs.
        std::fflush(nullptr);
        std::_Exit(0);
    }

    // Only the popup needs a display; a logon without one ends with a reason.
    if (const std::optional<int> status = refuseWithoutDisplay(dawnpostProgram(), argc, argv))
        return *status;

    // The module lies beside the program itself, wherever links to it are.
    const QDir dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    QLibrary module(dir.filePath(QLatin1String(PopupModuleName) + QLatin1String(".so")));
    const auto entry = reinterpret_cast<PopupEntry>(module.resolve(PopupEntryName));
    if (!entry) {
        std::fprintf(stderr, "dawnpost: cannot show the popup: %s\n", qPrintable(module.errorString()));
        return 1;
    }
    return entry(&argc, argv, &report);
}
