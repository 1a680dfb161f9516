// Start-up of dawnpost measured as whole processes, side by side with bare Qt
// programs on the same machine and display.
//
//   quiet start: a full task file (1001 tasks, 101 rules) that marks nothing;
//                dawnpost against a program that creates its QApplication and
//                quits. Goal: at most 0.5 times the baseline.
//   popup:       the same file with two tasks marked; time until the popup is
//                mapped (and first painted) against a bare window. Goal: at
//                most 1.5 times the baseline. Needs an X display (DISPLAY),
//                best a fresh `Xvfb :59 -br` so that the root is black.
//   silent exit: the logon run and the reminder with nothing new against a
//                Qt Core program that only reads the file; goal at most 1.2
//                times, with whole-day rules and with rules that count
//                weeks, months, quarters and Sunday weeks beside days
//                (which need the calendar). Also at 10 and 501 tasks, to tell whether the cost
//                per added task stays the same as the list grows (goal:
//                at most 2 times as much from 501 to 1001 as from 10 to 501),
//                asked of whole processes and, less noisily, of the quiet
//                path's own work run many times in this process.
//   already reminded: every task marked and all of them reminded of today
//                (the state filled by one reminder run first): the reminder
//                against the reader of its file; goal at most 1.3 times.
//   instructions: the silent exits and the reader counted under valgrind's
//                callgrind, which the machine's load does not change (for
//                comparison; skipped without valgrind).
//   popup at capacity: all 1001 tasks marked; the popup against a bare
//                QTextBrowser showing the same page in a window of the
//                popup's size, in time to the screen and in peak memory.
//                Goal: at most 1.2 times each.
// The quiet start is compared on the offscreen platform and, with a display,
// on xcb; the page goes to the session's runtime directory (or /dev/shm).
// For comparison the popup is also timed against a bare window with a heading
// and a button, which pays for fonts and the style as any window with text.
// The summary at the end says which goals were met; the exit status is 1
// when one was not.
//
// Usage: bench_alertagent [runs]   (default 30 of each, interleaved)
//        bench_alertagent --files DIR   writes DIR/quiet/tasks.txt,
//                                        DIR/mixed/tasks.txt (quiet, rules
//                                        of every calendar unit),
//                                        DIR/marked/tasks.txt and
//                                        DIR/all/tasks.txt for runs by hand
#include "benchprocess.h"
#include "calendar.h"
#include "dawnpost.h"
#include "reminders.h"
#include "taskfile.h"
#include "taskstore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using bench::now;

enum class Marked { none, two, all };
enum class Units { days, mixed };

// Rules 0..100 days with the popup on; tasks 200 days and more away, so the
// rules are all evaluated and none matches. Two marked moves two tasks near,
// all marked every task. Mixed units take turns at days, weeks, months,
// quarters and Sunday weeks, each as far as the day rule would reach.
void writeFullFile(const QString &path, Marked marked, int tasks = MaxTasks, Units units = Units::days)
{
    auto store = std::make_unique<TaskStore>();
    const QDate today = QDate::currentDate();
    for (int i = 0; i < tasks; ++i) {
        Task &task = store->tasks[i];
        task.title = QStringLiteral("Task number %1 of the full list").arg(i + 1);
        task.forName = QStringLiteral("Person %1").arg(i % 37);
        QDate due = today.addDays(200 + (i * 7919) % 1000);
        if (marked == Marked::two && i == 500)
            due = today.addDays(1);
        if (marked == Marked::two && i == 700)
            due = today.addDays(-3);
        if (marked == Marked::all)
            due = today.addDays((i * 7919) % 100);
        task.year = qint16(due.year());
        task.month = qint16(due.month());
        task.day = qint16(due.day());
        task.hour = qint16(i % 24);
        task.minute = qint16(i % 60);
        task.second = qint16((i * 7) % 60);
        task.description = QStringLiteral("First line of the description of task %1\r\n"
                                          "and a second line with some more words in it")
                               .arg(i + 1);
    }
    store->taskCount = qint16(tasks);
    for (int i = 0; i < MaxRules; ++i) {
        AlertRule &rule = store->rules[i];
        struct Unit {
            const char *code;
            int days;
        };
        static const Unit Turns[] = {{"d", 1}, {"w", 7}, {"m", 31}, {"q", 92}, {"ww", 7}};
        const Unit unit = units == Units::mixed ? Turns[i % 5] : Turns[0];
        rule.value = qint16(i / unit.days);
        rule.unit = QLatin1String(unit.code);
        rule.color = qint32(0x000000FF + i * 0x010100);
        rule.popup = -1;
    }
    store->ruleCount = MaxRules;
    const SaveResult saved = saveTasksTo(*store, path);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(saved.errorString));
        std::exit(2);
    }
}

// Seconds from start to end of a process that must end by itself with 0.
double timeRun(const QString &program, const QString &directory, const char *argument = nullptr)
{
    const double start = now();
    const pid_t pid = bench::spawn(program, directory, argument ? QList<QByteArray>{argument} : QList<QByteArray>());
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s in %s did not end with status 0\n", qPrintable(program), argument ? argument : "",
                     qPrintable(directory));
        std::exit(2);
    }
    return elapsed;
}

struct Summary {
    double median;
    double mean;
    double min;
};

Summary summarize(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, sum / double(n), values.front()};
}

void print(const char *name, const Summary &s)
{
    std::printf("  %-34s median %7.2f ms   mean %7.2f ms   min %7.2f ms\n", name, s.median * 1e3, s.mean * 1e3,
                s.min * 1e3);
}

// The popup a reminder started lives on in a session of its own, and
// would hold the bench's output open: it is known by its program and its
// folder.
void endPopupsIn(const QString &dawnpost, const QString &folder)
{
    const QString program = QFileInfo(dawnpost).canonicalFilePath();
    const QString where = QFileInfo(folder).canonicalFilePath();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : pids) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number || pid == getpid())
            continue;
        const QString proc = QStringLiteral("/proc/") + name;
        if (QFile::symLinkTarget(proc + QStringLiteral("/exe")) == program
            && QFile::symLinkTarget(proc + QStringLiteral("/cwd")) == where)
            kill(pid, SIGKILL);
    }
}

// The day's first reminder of the folder's marked tasks. No notification
// server answers on a bus that is not there, so it shows the popup
// instead (offscreen), which records every task it shows; then it is
// ended. Whether the state holds them all, for today.
bool fillReminded(const QString &dawnpost, const QString &folder, const QString &noBus, int tasks)
{
    const QString path = remindStatePath();
    QFile::remove(path);
    const bench::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const bench::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", qPrintable(QStringLiteral("unix:path=") + noBus));
    const pid_t pid = bench::spawn(dawnpost, folder, {"--remind"}, -1, true);
    const double start = now();
    while (!QFile::exists(path) && now() - start < 20)
        usleep(10000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    endPopupsIn(dawnpost, folder);
    const RemindState state = readRemindState(path).state;
    return state.day == calendar::today() && state.reminded.size() == tasks;
}


} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--files") == 0) {
        const QString dir = QFile::decodeName(argv[2]);
        for (const char *folder : {"/quiet", "/mixed", "/marked", "/all"})
            QDir().mkpath(dir + QLatin1String(folder));
        writeFullFile(dir + QStringLiteral("/quiet/tasks.txt"), Marked::none);
        writeFullFile(dir + QStringLiteral("/mixed/tasks.txt"), Marked::none, MaxTasks, Units::mixed);
        writeFullFile(dir + QStringLiteral("/marked/tasks.txt"), Marked::two);
        writeFullFile(dir + QStringLiteral("/all/tasks.txt"), Marked::all);
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString dawnpost = bin + QStringLiteral("/dawnpost");
    const QString bareApplication = bin + QStringLiteral("/bench_alertagent_bare_application");
    const QString bareWindow = bin + QStringLiteral("/bench_alertagent_bare_window");
    const QString bareTextWindow = bin + QStringLiteral("/bench_alertagent_bare_text_window");
    const QString bareBrowser = bin + QStringLiteral("/bench_alertagent_bare_browser");

    // The page goes where a session keeps it: the real runtime directory
    // (a memory file system) when there is one, else shared memory.
    QString runtimeParent = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtimeParent.isEmpty() || !QFileInfo(runtimeParent).isDir())
        runtimeParent = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir work;
    QTemporaryDir runtime(runtimeParent + QStringLiteral("/dawnpost-bench-XXXXXX"));
    if (!work.isValid() || !runtime.isValid())
        return 2;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Every run keeps what it reminded of apart from the user's.
    QTemporaryDir state;
    if (!state.isValid())
        return 2;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    const QString quiet = work.filePath(QStringLiteral("quiet"));
    const QString mixed = work.filePath(QStringLiteral("mixed"));
    const QString marked = work.filePath(QStringLiteral("marked"));
    const QString all = work.filePath(QStringLiteral("all"));
    const QString quiet10 = work.filePath(QStringLiteral("quiet10"));
    const QString quiet501 = work.filePath(QStringLiteral("quiet501"));
    for (const QString &folder : {quiet, mixed, marked, all, quiet10, quiet501})
        QDir().mkpath(folder);
    writeFullFile(quiet + QStringLiteral("/tasks.txt"), Marked::none);
    writeFullFile(mixed + QStringLiteral("/tasks.txt"), Marked::none, MaxTasks, Units::mixed);
    writeFullFile(marked + QStringLiteral("/tasks.txt"), Marked::two);
    writeFullFile(all + QStringLiteral("/tasks.txt"), Marked::all);
    writeFullFile(quiet10 + QStringLiteral("/tasks.txt"), Marked::none, 10);
    writeFullFile(quiet501 + QStringLiteral("/tasks.txt"), Marked::none, 501);
    const QString page = runtime.filePath(QStringLiteral("al.html"));

    const bool haveDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    bench::Goals goals;
    std::printf("dawnpost start-up, %d runs each, interleaved; page in %s; DISPLAY=%s\n", runs,
                qPrintable(runtimeParent), haveDisplay ? qgetenv("DISPLAY").constData() : "(none)");

    // Quiet start, against the baseline on each platform there is: the
    // baseline's cost depends on it, dawnpost's does not.
    QList<QByteArray> platforms{"offscreen"};
    if (haveDisplay)
        platforms.append("xcb");
    for (const QByteArray &platform : platforms) {
        qputenv("QT_QPA_PLATFORM", platform);
        timeRun(dawnpost, quiet);
        timeRun(bareApplication, quiet);
        std::vector<double> agent, baseline;
        for (int i = 0; i < runs; ++i) {
            QFile::remove(page);
            agent.push_back(timeRun(dawnpost, quiet));
            if (!QFile::exists(page)) {
                std::fprintf(stderr, "dawnpost wrote no page\n");
                return 2;
            }
            baseline.push_back(timeRun(bareApplication, quiet));
        }
        std::printf("quiet start (1001 tasks, 101 rules, nothing marked), baseline on %s:\n", platform.constData());
        const Summary a = summarize(agent), b = summarize(baseline);
        print("dawnpost", a);
        print("bare QApplication", b);
        std::printf("  ratio of medians %.3f, of minima %.3f %s\n", a.median / b.median, a.min / b.min,
                    goals.atMost("quiet start / bare QApplication on " + platform, a.median / b.median, 0.5).constData());
    }
    qunsetenv("QT_QPA_PLATFORM");

    // The silent exits against the least a Qt Core program can do with the
    // file: the logon run, and the hourly reminder with nothing new (its
    // state kept apart from the user's).
    const QString coreReader = bin + QStringLiteral("/bench_alertagent_core_reader");
    {
        timeRun(coreReader, quiet);
        timeRun(dawnpost, quiet, "--remind");
        timeRun(dawnpost, mixed);
        std::vector<double> logon, remind, floor, mixedLogon, mixedRemind;
        for (int i = 0; i < runs; ++i) {
            logon.push_back(timeRun(dawnpost, quiet));
            remind.push_back(timeRun(dawnpost, quiet, "--remind"));
            mixedLogon.push_back(timeRun(dawnpost, mixed));
            mixedRemind.push_back(timeRun(dawnpost, mixed, "--remind"));
            floor.push_back(timeRun(coreReader, quiet));
        }
        const Summary l = summarize(logon), r = summarize(remind), f = summarize(floor);
        const Summary ml = summarize(mixedLogon), mr = summarize(mixedRemind);
        std::printf("silent exit (1001 tasks, 101 rules, nothing marked), against a Qt Core reader of the file:\n");
        print("dawnpost, day rules", l);
        print("dawnpost --remind, day rules", r);
        print("dawnpost, mixed units", ml);
        print("dawnpost --remind, mixed units", mr);
        print("Qt Core reader", f);
        // One goal at a time, so that the summary keeps the order of the lines.
        const QByteArray dayLogon = goals.atMost("silent exit, day rules / reader", l.median / f.median, 1.2);
        const QByteArray dayRemind = goals.atMost("silent exit --remind, day rules / reader", r.median / f.median, 1.2);
        std::printf("  ratio of medians, day rules: logon %.3f %s, --remind %.3f %s\n", l.median / f.median,
                    dayLogon.constData(), r.median / f.median, dayRemind.constData());
        const QByteArray mixedLogonGoal = goals.atMost("silent exit, mixed units / reader", ml.median / f.median, 1.2);
        const QByteArray mixedRemindGoal =
            goals.atMost("silent exit --remind, mixed units / reader", mr.median / f.median, 1.2);
        std::printf("  ratio of medians, mixed units: logon %.3f %s, --remind %.3f %s\n", ml.median / f.median,
                    mixedLogonGoal.constData(), mr.median / f.median, mixedRemindGoal.constData());
    }

    // The hourly reminder once everything marked has been reminded of
    // today. Any other way out of it fails here: no notification server
    // and no display leave the reminder nowhere to go but status 1.
    const QString noBus = work.filePath(QStringLiteral("no-bus"));
    if (!fillReminded(dawnpost, all, noBus, MaxTasks)) {
        std::fprintf(stderr, "the first reminder did not record every task for today in %s\n",
                     qPrintable(remindStatePath()));
        return 2;
    }
    {
        const QDateTime stateWritten = QFileInfo(remindStatePath()).lastModified();
        std::vector<double> reminded, floor;
        {
            const bench::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
            const bench::ScopedEnv display("DISPLAY", nullptr);
            const bench::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
            const bench::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", qPrintable(QStringLiteral("unix:path=") + noBus));
            timeRun(dawnpost, all, "--remind");
            timeRun(coreReader, all);
            for (int i = 0; i < runs; ++i) {
                reminded.push_back(timeRun(dawnpost, all, "--remind"));
                floor.push_back(timeRun(coreReader, all));
            }
        }
        if (QFileInfo(remindStatePath()).lastModified() != stateWritten) {
            std::fprintf(stderr, "a reminder with everything reminded of wrote the state\n");
            return 2;
        }
        const Summary r = summarize(reminded), f = summarize(floor);
        std::printf("already reminded (1001 tasks, all marked and reminded of today), against the reader of the file:\n");
        print("dawnpost --remind", r);
        print("Qt Core reader", f);
        std::printf("  ratio of medians %.3f %s\n", r.median / f.median,
                    goals.atMost("--remind, all already reminded / reader", r.median / f.median, 1.3).constData());
    }

    // The same exits in instructions, one run each: the count hardly
    // differs from run to run, and the load of the machine does not move it.
    if (!bench::haveValgrind()) {
        std::printf("instructions: skipped (valgrind is not installed)\n");
    } else {
        struct Counted {
            const char *name;
            QString program;
            QString folder;
            QList<QByteArray> arguments;
            std::uint64_t count = 0;
        };
        std::vector<Counted> counted{
            {"Qt Core reader", coreReader, quiet, {}},
            {"dawnpost, day rules", dawnpost, quiet, {}},
            {"dawnpost, mixed units", dawnpost, mixed, {}},
            {"dawnpost --remind, day rules", dawnpost, quiet, {"--remind"}},
            {"dawnpost --remind, already reminded", dawnpost, all, {"--remind"}},
        };
        std::printf("silent exits in instructions, under callgrind (for comparison):\n");
        const bench::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
        const bench::ScopedEnv display("DISPLAY", nullptr);
        const bench::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        const bench::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", qPrintable(QStringLiteral("unix:path=") + noBus));
        for (Counted &c : counted) {
            const auto count = bench::instructions(c.program, c.folder, c.arguments);
            if (!count) {
                std::fprintf(stderr, "%s did not run under callgrind\n", c.name);
                return 2;
            }
            c.count = *count;
            std::printf("  %-36s %12llu   %.3f x the reader\n", c.name, static_cast<unsigned long long>(c.count),
                        double(c.count) / double(counted[0].count));
        }
        std::printf("  mixed units / day rules, over the reader: %.2f\n",
                    double(counted[2].count - std::min(counted[2].count, counted[0].count))
                        / double(counted[1].count - std::min(counted[1].count, counted[0].count)));
    }

    // The same exits over lists of 10, 501 and 1001 tasks, each against the
    // reader of its own file, as the median of each run's difference to the
    // reader run next to it. Linear growth costs as much per task in the
    // second half of the list (501 to 1001) as in the first (10 to 501): a
    // ratio of 1. A cost that grows with the square of the list, such as a
    // pass over pairs of tasks, gives about 3; up to 2 allows for noise.
    {
        struct Size {
            int tasks;
            QString folder;
            std::vector<double> logon, remind, floor;
        };
        std::vector<Size> sizes{{10, quiet10, {}, {}, {}}, {501, quiet501, {}, {}, {}}, {MaxTasks, quiet, {}, {}, {}}};
        for (const Size &size : sizes)
            timeRun(dawnpost, size.folder);
        for (int i = 0; i < runs; ++i) {
            for (Size &size : sizes) {
                size.logon.push_back(timeRun(dawnpost, size.folder));
                size.remind.push_back(timeRun(dawnpost, size.folder, "--remind"));
                size.floor.push_back(timeRun(coreReader, size.folder));
            }
        }
        std::printf("silent exit by the length of the list (101 rules, nothing marked):\n");
        for (const bool reminder : {false, true}) {
            const char *run = reminder ? "dawnpost --remind" : "dawnpost";
            double extra[3];
            for (size_t k = 0; k < sizes.size(); ++k) {
                const Size &size = sizes[k];
                const std::vector<double> &agent = reminder ? size.remind : size.logon;
                std::vector<double> over(agent.size());
                for (size_t i = 0; i < agent.size(); ++i)
                    over[i] = agent[i] - size.floor[i];
                extra[k] = summarize(over).median;
                std::printf("  %-18s %4d tasks: median %6.2f ms, reader %6.2f ms, over it %6.3f ms, %6.2f us per task\n",
                            run, size.tasks, summarize(agent).median * 1e3, summarize(size.floor).median * 1e3,
                            extra[k] * 1e3, extra[k] / size.tasks * 1e6);
            }
            const double firstHalf = (extra[1] - extra[0]) / (sizes[1].tasks - sizes[0].tasks);
            const double secondHalf = (extra[2] - extra[1]) / (sizes[2].tasks - sizes[1].tasks);
            // Without a cost measurable in the first half there is nothing to
            // compare the second with; a cost that falls as the list grows is
            // the noise of the starts.
            const bool decided = firstHalf > 0 && secondHalf >= 0;
            const char *verdict = firstHalf <= 0                ? "undecided, no cost measured from 10 to 501"
                                  : secondHalf < 0              ? "undecided, the cost fell from 501 to 1001"
                                  : secondHalf <= 2 * firstHalf ? "no more than linear"
                                                                : "grows faster than linear";
            const double ratio = firstHalf > 0 ? secondHalf / firstHalf : 0.0;
            std::printf("  %s: per added task %.2f us from 10 to 501, %.2f us from 501 to 1001; ratio %.2f "
                        "(goal <= 2, square growth gives 3: %s)\n",
                        run, firstHalf * 1e6, secondHalf * 1e6, ratio, verdict);
            const QByteArray name = QByteArray(run) + ", whole processes, growth from 501 to 1001 / from 10 to 501";
            if (decided)
                goals.atMost(name, ratio, 2);
            else
                goals.undecided(name, QByteArray(verdict) + " (goal <= 2)");
        }

        // The start of a process is noisier than the whole of the agent's
        // own work, so the same question is asked again in this process: the
        // quiet path's read, match and page, many times over each list (and
        // over the full list with mixed units, for comparison).
        const QString here = QDir::currentPath();
        double inProcess[4];
        sizes.push_back({MaxTasks, mixed, {}, {}, {}});
        for (size_t k = 0; k < sizes.size(); ++k) {
            QDir::setCurrent(sizes[k].folder);
            std::vector<double> times;
            for (int i = 0; i < 20 * runs; ++i) {
                const double start = now();
                const AlertReport report = prepareAlertReport();
                times.push_back(now() - start);
                if (report.page.anyMarked || !report.written) {
                    std::fprintf(stderr, "the quiet path marked a task or wrote no page\n");
                    return 2;
                }
            }
            inProcess[k] = summarize(times).median;
            std::printf("  in-process, read, match and page, %4d tasks%s: median %7.1f us, %6.3f us per task\n",
                        sizes[k].tasks, k == 3 ? ", mixed units" : "", inProcess[k] * 1e6,
                        inProcess[k] / sizes[k].tasks * 1e6);
        }
        std::printf("  in-process, mixed units / day rules at %d tasks: %.2f\n", MaxTasks, inProcess[3] / inProcess[2]);
        QDir::setCurrent(here);
        const double firstHalf = (inProcess[1] - inProcess[0]) / (sizes[1].tasks - sizes[0].tasks);
        const double secondHalf = (inProcess[2] - inProcess[1]) / (sizes[2].tasks - sizes[1].tasks);
        std::printf("  in-process: per added task %.3f us from 10 to 501, %.3f us from 501 to 1001; ratio %.2f "
                    "%s, square growth gives 3: %s\n",
                    firstHalf * 1e6, secondHalf * 1e6, secondHalf / firstHalf,
                    goals.atMost("in-process quiet path, growth from 501 to 1001 / from 10 to 501",
                                 secondHalf / firstHalf, 2)
                        .constData(),
                    secondHalf <= 2 * firstHalf ? "no more than linear" : "grows faster than linear");
    }

#ifdef TOLVANE_BENCH_XCB
    if (!haveDisplay) {
        std::printf("popup: skipped (needs DISPLAY)\n");
        return goals.finish();
    }
    bench::ScreenProbe display;
    if (!display.open()) {
        std::printf("popup: skipped (cannot open the display)\n");
        return goals.finish();
    }
    std::vector<double> popupMap, popupPaint, windowMap, windowPaint, textMap, textPaint;
    display.timeToScreen(dawnpost, marked);
    display.timeToScreen(bareWindow, marked);
    display.timeToScreen(bareTextWindow, marked);
    for (int i = 0; i < runs; ++i) {
        const auto popup = display.timeToScreen(dawnpost, marked);
        const auto window = display.timeToScreen(bareWindow, marked);
        const auto text = display.timeToScreen(bareTextWindow, marked);
        if (!popup || !window || !text) {
            std::fprintf(stderr, "a window did not reach the screen\n");
            return 2;
        }
        popupMap.push_back(popup->mapped);
        popupPaint.push_back(popup->painted);
        windowMap.push_back(window->mapped);
        windowPaint.push_back(window->painted);
        textMap.push_back(text->mapped);
        textPaint.push_back(text->painted);
    }
    std::printf("popup (same file, two tasks marked):\n");
    const Summary pm = summarize(popupMap), wm = summarize(windowMap);
    const Summary pp = summarize(popupPaint), wp = summarize(windowPaint);
    print("dawnpost popup mapped", pm);
    print("bare window mapped", wm);
    print("dawnpost popup first painted", pp);
    print("bare window first painted", wp);
    const QByteArray popupMapped = goals.atMost("popup mapped / bare window", pm.median / wm.median, 1.5);
    const QByteArray popupPainted = goals.atMost("popup first painted / bare window", pp.median / wp.median, 1.5);
    std::printf("  ratio of medians, mapped %.3f %s, first painted %.3f %s\n", pm.median / wm.median,
                popupMapped.constData(), pp.median / wp.median, popupPainted.constData());
    std::printf("  ratio of minima, mapped %.3f, first painted %.3f\n", pm.min / wm.min, pp.min / wp.min);
    const Summary tm = summarize(textMap), tp = summarize(textPaint);
    std::printf("for comparison, a bare window with a heading and a button:\n");
    print("text window mapped", tm);
    print("text window first painted", tp);
    std::printf("  popup against it, ratio of medians, mapped %.3f, first painted %.3f\n", pm.median / tm.median,
                pp.median / tp.median);

    // At capacity: every task marked, so the page is as long as it gets. The
    // baseline shows that page, read from the file dawnpost wrote, in a
    // QTextBrowser of the popup's size.
    const auto first = display.timeToScreen(dawnpost, all);
    if (!first || !QFile::exists(page)) {
        std::fprintf(stderr, "the popup at capacity did not reach the screen\n");
        return 2;
    }
    const QString fullPage = work.filePath(QStringLiteral("full-page.html"));
    QFile::remove(fullPage);
    if (!QFile::copy(page, fullPage))
        return 2;
    const QList<QByteArray> browserArguments{QFile::encodeName(fullPage), QByteArray::number(first->width),
                                             QByteArray::number(first->height)};
    display.timeToScreen(bareBrowser, all, browserArguments);
    std::vector<double> fullMap, fullPaint, fullMemory, browserMap, browserPaint, browserMemory;
    for (int i = 0; i < runs; ++i) {
        const auto popup = display.timeToScreen(dawnpost, all);
        const auto browser = display.timeToScreen(bareBrowser, all, browserArguments);
        if (!popup || !browser) {
            std::fprintf(stderr, "a window did not reach the screen\n");
            return 2;
        }
        fullMap.push_back(popup->mapped);
        fullPaint.push_back(popup->painted);
        fullMemory.push_back(double(popup->maxRssKb));
        browserMap.push_back(browser->mapped);
        browserPaint.push_back(browser->painted);
        browserMemory.push_back(double(browser->maxRssKb));
    }
    std::printf("popup at capacity (1001 tasks marked, window %dx%d), against a bare QTextBrowser of the page:\n",
                first->width, first->height);
    const Summary fm = summarize(fullMap), bm = summarize(browserMap);
    const Summary fp = summarize(fullPaint), bp = summarize(browserPaint);
    const Summary fr = summarize(fullMemory), br = summarize(browserMemory);
    print("dawnpost popup mapped", fm);
    print("QTextBrowser mapped", bm);
    print("dawnpost popup first painted", fp);
    print("QTextBrowser first painted", bp);
    std::printf("  %-34s median %7.1f MiB   min %7.1f MiB\n", "dawnpost peak memory", fr.median / 1024, fr.min / 1024);
    std::printf("  %-34s median %7.1f MiB   min %7.1f MiB\n", "QTextBrowser peak memory", br.median / 1024,
                br.min / 1024);
    const QByteArray fullMapped = goals.atMost("popup at capacity mapped / QTextBrowser", fm.median / bm.median, 1.2);
    const QByteArray fullPainted =
        goals.atMost("popup at capacity first painted / QTextBrowser", fp.median / bp.median, 1.2);
    std::printf("  ratio of medians, mapped %.3f %s, first painted %.3f %s\n", fm.median / bm.median,
                fullMapped.constData(), fp.median / bp.median, fullPainted.constData());
    std::printf("  ratio of medians, peak memory %.3f %s\n", fr.median / br.median,
                goals.atMost("popup at capacity peak memory / QTextBrowser", fr.median / br.median, 1.2).constData());
#else
    std::printf("popup: skipped (built without the X client library)\n");
#endif
    return goals.finish();
}
