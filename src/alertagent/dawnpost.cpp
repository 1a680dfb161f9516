#include "dawnpost.h"

#include "ordering.h"
#include "popup.h"
#include "taskstore.h"
#include "tasksync.h"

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

AlertReport prepareAlertReport(LoadResult *loaded)
{
    TaskStore &store = taskStore();
    store.sortMode = SortMode::DueAscending;
    // A file that cannot be read leaves the store empty, so nothing is
    // marked and no window comes up; a logon must never wait on the file.
    const LoadResult result = loadTasks();
    if (!result.nothingLost()) {
        const QString why = result.tooManyRecords ? QStringLiteral("it holds more records than Tolvane can keep")
                                                  : result.errorString;
        std::fprintf(stderr, "dawnpost: %s %s: %s\n", TaskFileName,
                     result.status == LoadResult::Status::Unreadable ? "could not be read" : "did not read cleanly",
                     qPrintable(why));
    }
    if (loaded)
        *loaded = result;
    sortTasks();
    AlertReport report = writeAlertReport(store, alertReportPath());
    // The popup can still show the page from memory; the quiet path has
    // nothing else to say it with.
    if (!report.written)
        std::fprintf(stderr, "dawnpost: the alert page could not be written: %s\n", qPrintable(report.errorString));
    return report;
}

// The quiet start: this library and the main that runs it link Qt Core
// only, so a logon that marks nothing never loads the GUI libraries. It ends with _Exit once the page is on disk; only
// a marked task brings in the popup module, found beside the program's own
// resolved path (/proc/self/exe), since bin/ holds just a link to it.
int runDawnpost(int &argc, char **argv)
{
    LoadResult loaded;
    const AlertReport report = prepareAlertReport(&loaded);
    if (loaded.status == LoadResult::Status::Unreadable) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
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
