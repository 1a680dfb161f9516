#include "dawnpost.h"

#include "calendar.h"
#include "notify.h"
#include "ordering.h"
#include "popup.h"
#include "reminders.h"
#include "taskstore.h"
#include "taskfile.h"
#include "tasksync.h"

#include "translations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLibrary>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTranslator>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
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
// `texts`, when asked for, the tasks' text bytes, kept while agentFile is.
LoadResult loadForAgent(QList<TaskTextBytes> *texts = nullptr)
{
    TaskStore &store = taskStore();
    store.sortMode = SortMode::DueAscending;
    // A file that cannot be read leaves the store empty, so nothing is
    // marked and no window comes up; a logon must never wait on the file.
    // Read only: the agent writes nothing back, so it keeps no base to
    // merge with and needs no settled file.
    agentFile = readTaskFileToShow(QString::fromLatin1(TaskFileName));
    LoadResult result = agentFile.parseDueDaysInto(store, texts);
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
    AlertReport report;
    if (anyMarked) {
        loadWholeForAgent();
        // The page speaks the user's language, as the popup around it will.
        // Read, not installed: there is no application object yet.
        QTranslator language;
        const QString dir = translationsDir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
        const bool translated =
            !dir.isEmpty() && language.load(QLocale::system(), QStringLiteral("tolvane"), QStringLiteral("_"), dir);
        report = writeAlertReport(store, alertReportPath(), translated ? PageWords::from(language) : PageWords());
    } else {
        report = writeAlertPage(emptyAlertPage(), alertReportPath());
    }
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
    QDateTime now;
};
PendingReminder pending;
ReminderText composed;

void warn(const QString &line) { std::fprintf(stderr, "dawnpost: %s\n", qPrintable(line)); }

const ReminderText *composeReminder(bool markup)
{
    // The application object exists now, in the notify module. Without a
    // language of its own (a C locale too) English's plural forms load.
    (void)installTranslation(QLocale::system(), translationsDir(QCoreApplication::applicationDirPath()));
    composed = reminderText(taskStore(), pending.tasks, pending.now, markup);
    return &composed;
}

void recordReminded(RemindKeeper &keeper)
{
    QString warning;
    (void)keeper.write(withReminded(pending.state, taskStore(), pending.tasks, pending.today), &warning);
    if (!warning.isEmpty())
        warn(warning);
}

// The program itself, by its own name: started by it, the popup's process
// is called dawnpost, not "exe".
QByteArray ownProgram()
{
    char resolved[PATH_MAX];
    return ::realpath("/proc/self/exe", resolved) ? QByteArray(resolved) : QByteArray("/proc/self/exe");
}

// This run's arguments without the switch: the logon run, with Qt's options
// as they were.
QStringList popupArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument != "--" + QByteArray(RemindSwitch) && argument != "-" + QByteArray(RemindSwitch))
            arguments << QString::fromLocal8Bit(argument);
    }
    return arguments;
}

// What the popup's process is told of the session, when it is a unit of
// the user manager, whose environment may lack what the desktop set here.
bool passedOn(const QString &name)
{
    static const QStringList names{
        QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("XAUTHORITY"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("HOME"), QStringLiteral("LANG"),
        QStringLiteral("LANGUAGE"), QStringLiteral("TZ"), QStringLiteral("PATH")};
    return names.contains(name) || name.startsWith(QLatin1String("XDG_")) || name.startsWith(QLatin1String("LC_"))
        || name.startsWith(QLatin1String("QT_"));
}

// A unit of its own in the user manager: the popup, and the main window it
// may open, outlive this run and keep the timer's service free.
bool startAsUnit(const QByteArray &program, const QStringList &arguments, QString *why)
{
    const QString runner = QStandardPaths::findExecutable(QStringLiteral("systemd-run"));
    if (runner.isEmpty()) {
        *why = QStringLiteral("no systemd-run");
        return false;
    }
    QStringList options{QStringLiteral("--user"), QStringLiteral("--quiet"), QStringLiteral("--collect"),
                        QStringLiteral("--same-dir"),
                        QStringLiteral("--unit=dawnpost-popup-%1").arg(QCoreApplication::applicationPid()),
                        QStringLiteral("--description=Tolvane's popup of the tasks due soon")};
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys()) {
        if (passedOn(name))
            options << QStringLiteral("--setenv=%1=%2").arg(name, environment.value(name));
    }
    options << QStringLiteral("--") << QFile::decodeName(program) << arguments;
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(runner, options);
    if (!run.waitForFinished(20000)) {
        run.kill();
        run.waitForFinished();
        *why = QStringLiteral("systemd-run did not finish");
        return false;
    }
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        *why = QString::fromLocal8Bit(run.readAll()).trimmed();
        return false;
    }
    return true;
}

// Without a user manager: a process of its own session, whose parent is
// gone at once, so nothing of this run waits for it.
bool startDetached(const QByteArray &program, const QStringList &arguments, QString *why)
{
    std::vector<QByteArray> words{program};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(words.size() + 1);
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // The exec's failure comes back through the pipe; success closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(program.constData(), argv.data());
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ::close(report[0]);
        *why = QStringLiteral("cannot start a process");
        return false;
    }
    int error = 0;
    ssize_t got;
    do
        got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got > 0) {
        *why = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    return true;
}

// The logon run's popup for every marked task, apart from this run, which
// then ends: what it opens must not hold the timer's service.
bool startPopupApart(int argc, char **argv, QString *why)
{
    const QByteArray program = ownProgram();
    const QStringList arguments = popupArguments(argc, argv);
    QString unitWhy;
    if (startAsUnit(program, arguments, &unitWhy))
        return true;
    if (startDetached(program, arguments, why))
        return true;
    *why += QStringLiteral(" (and as a unit of the user manager: %1)").arg(unitWhy);
    return false;
}

} // namespace

void recordShown()
{
    RemindKeeper keeper;
    // A reminder of these tasks that is out now goes: the popup shows them.
    if (const pid_t reminder = keeper.notifying())
        ::kill(reminder, SIGTERM);
    // Runs hold the turn for a moment, a reminder until it is withdrawn.
    RemindKeeper::Turn turn = keeper.takeTurn();
    for (int wait = 0; turn == RemindKeeper::Turn::Busy && wait < 100; ++wait) {
        ::usleep(50 * 1000);
        turn = keeper.takeTurn();
    }
    if (turn == RemindKeeper::Turn::Busy)
        return;
    // A warning was said when the reminder read it; here it is only rebuilt.
    const RemindState state = keeper.read().state;
    const QDate today = calendar::today();
    const QList<int> shown = tasksToRemind(taskStore(), state, today);
    // Quietly: the logon says nothing new, and a state not kept only means
    // that the first reminder repeats what the popup showed.
    if (!shown.isEmpty())
        (void)keeper.write(withReminded(state, taskStore(), shown, today));
}

int runReminder(int &argc, char **argv)
{
    // The text bytes, so that the first look below knows each task without
    // decoding the file.
    QList<TaskTextBytes> texts;
    const LoadResult loaded = loadForAgent(&texts);
    if (loaded.status == LoadResult::Status::Unreadable) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
    const QList<int> marked = markedTasks(taskStore());
    if (marked.isEmpty()) {
        // The common hourly run: nothing is marked, so there is nothing to
        // remind of and no state to look at; as cheap as a quiet logon.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    pending.today = calendar::today();
    pending.now = QDateTime::currentDateTime();
    RemindKeeper keeper;
    // A first look, without the turn: all reminded of today already. The
    // tasks are known by their bytes in the slots they were marked in, and
    // decoded and ordered only for a reminder.
    const RemindedValues reminded = keeper.readValues();
    if ((reminded.legacy ? tasksToRemind(taskStore(), texts, keeper.read().state, pending.today, marked)
                         : tasksToRemind(taskStore(), texts, reminded, pending.today, marked))
            .isEmpty()) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    texts.clear(); // they point into the bytes the whole parse lets go
    loadWholeForAgent();

    // Before the desktop is up (the timer's catch-up at the start of the
    // user manager), or with no desktop at all: not a failure, and nothing
    // recorded, so the next run reminds.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(dawnpostProgram(), arguments);
    const QString missing = missingDisplay(line, QProcessEnvironment::systemEnvironment());
    if (!missing.isEmpty()) {
        warn(QStringLiteral("no desktop session to remind in yet: %1").arg(missing));
        return 0;
    }

    // One run at a time tells the user; another one now is left to it.
    if (keeper.takeTurn() == RemindKeeper::Turn::Busy) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    const RemindStateRead read = keeper.read();
    if (!read.warning.isEmpty())
        warn(QStringLiteral("the reminder state %1 was not read (%2); it is rebuilt")
                 .arg(remindStatePath(), read.warning));
    pending.state = read.state;
    pending.tasks = tasksToRemind(taskStore(), read.state, pending.today);
    if (pending.tasks.isEmpty()) {
        std::fflush(nullptr);
        std::_Exit(0);
    }

    QString why;
    QLibrary module(modulePath(NotifyModuleName));
    const auto entry = reinterpret_cast<NotifyEntry>(module.resolve(NotifyEntryName));
    if (!entry)
        why = module.errorString();
    keeper.markNotifying();
    const NotifyOutcome outcome = entry ? NotifyOutcome(entry(&argc, argv, composeReminder, &why))
                                        : NotifyOutcome::NoService;
    switch (outcome) {
    case NotifyOutcome::Seen:
        recordReminded(keeper);
        return 0;
    case NotifyOutcome::NotSeen:
        // Comes again at the next run.
        return 0;
    case NotifyOutcome::ShowAsked:
        recordReminded(keeper);
        break;
    case NotifyOutcome::NoService:
        // Never lost silently: the popup instead, which records what it shows.
        break;
    }
    keeper.releaseTurn();
    QString failed;
    if (startPopupApart(argc, argv, &failed))
        return 0;
    if (outcome == NotifyOutcome::NoService) {
        const QString tasks = pending.tasks.size() == 1 ? QStringLiteral("1 task")
                                                        : QStringLiteral("%1 tasks").arg(pending.tasks.size());
        warn(QStringLiteral("cannot remind of %1: no notification service answered (%2), and the popup could not "
                            "be started: %3")
                 .arg(tasks, why, failed));
    } else
        warn(QStringLiteral("cannot show the popup: %1").arg(failed));
    return 1;
}
