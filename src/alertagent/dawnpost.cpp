#include "dawnpost.h"

#include "calendar.h"
#include "notify.h"
#include "ordering.h"
#include "popup.h"
#include "reminders.h"
#include "taskstore.h"
#include "taskfile.h"
#include "tasksync.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcessEnvironment>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

ProgramInfo dawnpostProgram()
{
    return {QStringLiteral("dawnpost"),
            QStringLiteral("Shows the tasks of tasks.txt in the current directory that the alert rules mark for\n"
                           "the logon popup; writes the page of them and ends silently when none is marked."),
            {{QString::fromLatin1(RemindSwitch),
              QStringLiteral("Send a desktop notification of the marked tasks not yet reminded of today\n"
                             "(the popup when no notification service answers), then exit.")}}};
}

namespace {

// tasks.txt as both runs read it, once.
TaskFileRead agentFile;

// What both runs need first: the due days and the rules, which decide
// whether anything is marked; the texts wait for loadWholeForAgent. A load
// that is not clean is said on standard error.
LoadResult loadForAgent()
{
    TaskStore &store = taskStore();
    store.sortMode = SortMode::DueAscending;
    // A file that cannot be read leaves the store empty, so nothing is
    // marked and no window comes up; a logon must never wait on the file.
    // Read only: the agent writes nothing back, so it keeps no base to
    // merge with and needs no settled file.
    agentFile = readTaskFileToShow(QString::fromLatin1(TaskFileName));
    LoadResult result = agentFile.parseDueDaysInto(store);
    if (!result.nothingLost()) {
        const QString why = result.tooManyRecords ? QStringLiteral("it holds more records than Tolvane can keep")
                                                  : result.errorString;
        std::fprintf(stderr, "dawnpost: %s %s: %s\n", TaskFileName,
                     result.status == LoadResult::Status::Unreadable ? "could not be read" : "did not read cleanly",
                     qPrintable(why));
    }
    return result;
}

// The whole records from the same bytes, in due order, once something is
// marked. Most runs mark nothing and never decode a text.
void loadWholeForAgent()
{
    (void)agentFile.parseInto(taskStore());
    agentFile = TaskFileRead();
    sortTasks();
}

} // namespace

AlertReport prepareAlertReport(LoadResult *loaded)
{
    const LoadResult result = loadForAgent();
    if (loaded)
        *loaded = result;
    TaskStore &store = taskStore();
    const bool anyMarked = !markedTasks(store).isEmpty();
    if (anyMarked)
        loadWholeForAgent();
    AlertReport report = anyMarked ? writeAlertReport(store, alertReportPath())
                                   : writeAlertPage(emptyAlertPage(), alertReportPath());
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

    QLibrary module(modulePath(PopupModuleName));
    const auto entry = reinterpret_cast<PopupEntry>(module.resolve(PopupEntryName));
    if (!entry) {
        std::fprintf(stderr, "dawnpost: cannot show the popup: %s\n", qPrintable(module.errorString()));
        return 1;
    }
    return entry(&argc, argv, &report, recordShown);
}

namespace {

// The tasks of the notification on its way, and the state it goes on.
struct PendingReminder {
    RemindState state;
    QList<int> tasks;
    QDate today;
};
PendingReminder pending;

void writeState(const RemindState &state)
{
    if (remindStatePath().isEmpty()) {
        std::fprintf(stderr, "dawnpost: what was reminded cannot be kept: neither XDG_STATE_HOME nor HOME is set\n");
        return;
    }
    QString error;
    if (!writeRemindState(remindStatePath(), state, &error))
        std::fprintf(stderr, "dawnpost: what was reminded could not be kept in %s: %s\n",
                     qPrintable(remindStatePath()), qPrintable(error));
}

void recordReminded() { writeState(withReminded(pending.state, taskStore(), pending.tasks, pending.today)); }

// The popup for every marked task, as at logon: this program again without
// the switch, in the same folder, with Qt's options as they were.
[[noreturn]] void becomeLogonRun(int argc, char **argv)
{
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (i == 0 || (argument != "--" + QByteArray(RemindSwitch) && argument != "-" + QByteArray(RemindSwitch)))
            arguments.push_back(argv[i]);
    }
    arguments.push_back(nullptr);
    std::fflush(nullptr);
    ::execv("/proc/self/exe", arguments.data());
    std::fprintf(stderr, "dawnpost: cannot show the popup: %s\n", std::strerror(errno));
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

QString modulePath(const char *name)
{
    // The module lies beside the program itself, wherever links to it are.
    const QDir dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return dir.filePath(QLatin1String(name) + QLatin1String(".so"));
}

void recordShown()
{
    const QString path = remindStatePath();
    if (path.isEmpty())
        return;
    // A warning was said when the reminder read it; here it is only rebuilt.
    const RemindState state = readRemindState(path).state;
    const QDate today = calendar::today();
    const QList<int> shown = tasksToRemind(taskStore(), state, today);
    // Quietly: the logon says nothing new, and a state not kept only means
    // that the first reminder repeats what the popup showed.
    if (!shown.isEmpty())
        (void)writeRemindState(path, withReminded(state, taskStore(), shown, today));
}

int runReminder(int &argc, char **argv)
{
    const LoadResult loaded = loadForAgent();
    if (loaded.status == LoadResult::Status::Unreadable) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (markedTasks(taskStore()).isEmpty()) {
        // The common hourly run: nothing is marked, so there is nothing to
        // remind of and no state to look at; as cheap as a quiet logon.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    loadWholeForAgent();
    const QString path = remindStatePath();
    RemindStateRead read;
    if (!path.isEmpty())
        read = readRemindState(path);
    if (!read.warning.isEmpty())
        std::fprintf(stderr, "dawnpost: the reminder state %s was not read (%s); it is rebuilt\n", qPrintable(path),
                     qPrintable(read.warning));
    pending.today = calendar::today();
    pending.state = read.state;
    pending.tasks = tasksToRemind(taskStore(), read.state, pending.today);
    if (pending.tasks.isEmpty()) {
        // All reminded of today already.
        std::fflush(nullptr);
        std::_Exit(0);
    }

    const ReminderText text = reminderText(taskStore(), pending.tasks, pending.today);
    QString why;
    QLibrary module(modulePath(NotifyModuleName));
    const auto entry = reinterpret_cast<NotifyEntry>(module.resolve(NotifyEntryName));
    const NotifyOutcome outcome =
        entry ? NotifyOutcome(entry(&argc, argv, &text, recordReminded, &why)) : NotifyOutcome::NoService;
    if (!entry)
        why = module.errorString();
    if (outcome == NotifyOutcome::Delivered)
        return 0;
    if (outcome == NotifyOutcome::NoService) {
        // Never lost silently: the popup instead, or one line for the journal.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const CommandLine line = parseCommandLine(dawnpostProgram(), arguments);
        const QString missing = missingDisplay(line, QProcessEnvironment::systemEnvironment());
        if (!missing.isEmpty()) {
            std::fprintf(stderr, "dawnpost: cannot remind of %lld %s: no notification service answered (%s), and %s\n",
                         static_cast<long long>(pending.tasks.size()), pending.tasks.size() == 1 ? "task" : "tasks",
                         qPrintable(why), qPrintable(missing));
            return 1;
        }
    }
    becomeLogonRun(argc, argv);
}
