// Main window timings, printed as medians in milliseconds:
//
//   drawList:     in-process, on a shown window, 1001 tasks and 101 rules
//                 (and 10 and 101 tasks, to see how it grows).
//   first paint:  what a user waits for, from the spawn of a process to the
//                 end of its window's first paint; teardown is never timed.
//                 The main window on a full file (1001 tasks, 101 rules), on
//                 10 tasks and on an empty file, against a bare window of the
//                 same size (and, for comparison, one with a line of text).
//     self child: this program again in a child mode that starts as tolvane
//                 does and reports the clock once the first paint has been
//                 flushed, then ends at once; offscreen, and on xcb with a
//                 display.
//     on screen:  with a display (best a fresh `Xvfb :59 -br`, black root),
//                 the real tolvane and bare window programs, until their
//                 window is mapped and its centre pixel is no longer black.
//     instructions: the self child's start to its first paint run under
//                 valgrind's callgrind, full against empty, where the
//                 times are within the noise of process starts.
//   following:    another program replaces the file with one task changed,
//                 and the shown window follows it (reload, list drawn, the
//                 selected task selected again), against a load of the same
//                 file; timed in-process and counted under callgrind (the
//                 window's follow and one load, each in a child of its own).
//   Goals: full / empty <= 1.05 (in time and in instructions), full / bare
//   <= 1.6, one followed change <= 2 loads, and no more than linear growth
//   from 10 to 1001 tasks; the
//   summary at the end says which were met, and the exit status is 1 when
//   one was not.
//
//   bench_mainwindow [runs]      (default 31 of each, interleaved)

#include "benchprocess.h"
#include "commandline.h"
#include "desktopidentity.h"
#include "frmmain.h"
#include "taskfilefollower.h"
#include "tasklist.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"
#include "translations.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using bench::now;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double timeOnce(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Tasks spread over a year around today, so every rule band has rows, and
// rules with thresholds from 0 to 100 days in shifting colours.
void fillStore(TaskStore &store, int tasks, int rules)
{
    const QDate today = QDate::currentDate();
    store.taskCount = qint16(tasks);
    for (int i = 0; i < tasks; ++i) {
        Task &task = store.tasks[i];
        const QDate due = today.addDays(i % 365 - 30);
        task = Task{};
        task.title = QStringLiteral("Task number %1").arg(i + 1);
        task.forName = QStringLiteral("Person %1").arg(i % 37);
        task.year = qint16(due.year());
        task.month = qint16(due.month());
        task.day = qint16(due.day());
        task.hour = qint16(i % 24);
        task.minute = qint16(i % 60);
        task.second = qint16((i * 7) % 60);
        task.description = QStringLiteral("Line one of %1\r\nLine two").arg(i + 1);
    }
    refreshDerived(store);
    store.ruleCount = qint16(rules);
    for (int i = 0; i < rules; ++i) {
        AlertRule &rule = store.rules[i];
        rule.value = qint16(100 - i);
        rule.unit = QStringLiteral("d");
        rule.color = qint32((i * 0x030507) & 0xffffff);
        rule.popup = qint16(i % 2 ? -1 : 0);
    }
}

void writeFile(const QString &path, int tasks, int rules)
{
    auto store = std::make_unique<TaskStore>();
    fillStore(*store, tasks, rules);
    const SaveResult saved = saveTasksTo(*store, path);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(saved.errorString));
        std::exit(2);
    }
}

// ---- The child: one start, reported once its first paint is on its way.

// The time after the outermost event whose handling painted the window: by
// then the backing store has been flushed to the platform.
class FirstPaintApplication : public QApplication {
public:
    using QApplication::QApplication;
    QWidget *window = nullptr;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (receiver == window && event->type() == QEvent::Paint)
            painted = true;
        ++depth;
        const bool handled = QApplication::notify(receiver, event);
        if (--depth == 0 && painted) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::printf("%lld %ld\n", static_cast<long long>(ts.tv_sec), ts.tv_nsec);
            std::fflush(stdout);
            _exit(0);
        }
        return handled;
    }

private:
    int depth = 0;
    bool painted = false;
};

// Another program's save of the file in the current folder with the task
// in `slot` changed, by rename, as careful programs save.
void changeOneTask(int slot, int version)
{
    auto other = std::make_unique<TaskStore>();
    if (!loadTasksFrom(*other, QString::fromLatin1(TaskFileName)).loaded())
        std::exit(2);
    other->tasks[slot].title = QStringLiteral("Changed elsewhere %1").arg(version);
    if (!saveTasksTo(*other, QStringLiteral("incoming")) || ::rename("incoming", TaskFileName) != 0)
        std::exit(2);
}

TaskFileFollower *followerOf(frmMain &window)
{
    auto *follower = window.findChild<TaskFileFollower *>(QStringLiteral("follower"));
    if (!follower)
        std::exit(2);
    return follower;
}

// The follow a window does when its follower says the file changed.
void follow(frmMain &window) { emit followerOf(window)->changed(); }

int runChild(char **argv)
{
    const QByteArray kind = argv[2];
    const QSize size(std::atoi(argv[3]), std::atoi(argv[4]));
    int qtArgc = 1;
    if (kind == "load") {
        auto store = std::make_unique<TaskStore>();
        return loadTasksFrom(*store, QString::fromLatin1(TaskFileName)).loaded() ? 0 : 1;
    }
    if (kind == "follow") {
        QApplication app(qtArgc, argv);
        frmMain window;
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        auto *list = window.findChild<TaskList *>(QStringLiteral("pctContainer"));
        list->select(MaxTasks * 9 / 10);
        QApplication::processEvents();
        const QString selected = list->selectedTask() ? list->selectedTask()->title : QString();
        changeOneTask(MaxTasks / 2, 1);
        follow(window);
        const bool followed = taskStore().taskCount == MaxTasks && list->selectedTask()
                              && list->selectedTask()->title == selected;
        _exit(followed ? 0 : 1);
    }
    if (kind == "main") {
        // As tolvane_main.cpp starts, after its command line is read.
        const ProgramInfo program{QStringLiteral("tolvane"), QString()};
        std::optional<PlatformStartGuard> guard(program);
        FirstPaintApplication app(qtArgc, argv);
        guard.reset();
        QApplication::setApplicationName(QString::fromLatin1(MainWindowClass));
        QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION_TEXT));
        applyDesktopIdentity();
        installSystemTranslation();
        frmMain window;
        app.window = &window;
        window.show();
        return app.exec();
    }
    // As bench/alertagent/bare_window.cpp and bare_text_window.cpp.
    FirstPaintApplication app(qtArgc, argv);
    QWidget window;
    window.resize(size);
    app.window = &window;
    std::optional<QLabel> label;
    std::optional<QPushButton> button;
    if (kind == "text") {
        label.emplace(QStringLiteral("<h1>Some text</h1>"), &window);
        label->move(10, 40);
        button.emplace(QStringLiteral("&Button"), &window);
    }
    window.show();
    return app.exec();
}

// ---- The parent.

// Seconds from the spawn of a self child to the end of its first paint.
double timeChild(const QString &self, const QString &directory, const QList<QByteArray> &arguments)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(2);
    const double start = now();
    const pid_t pid = bench::spawn(self, directory, arguments, fds[1], true);
    close(fds[1]);
    QByteArray text;
    char buffer[128];
    ssize_t got = 0;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, got);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const QList<QByteArray> parts = text.trimmed().split(' ');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || parts.size() != 2) {
        std::fprintf(stderr, "the child %s did not report its first paint\n", arguments.join(' ').constData());
        std::exit(2);
    }
    return parts[0].toDouble() + parts[1].toDouble() * 1e-9 - start;
}


// One kind of start: a program, the folder it runs in and its arguments.
struct Start {
    const char *name;
    QString program;
    QString directory;
    QList<QByteArray> arguments;
};

enum Kind { Full, Ten, Empty, Bare, Text, Kinds };

void report(const char *heading, const std::vector<std::vector<double>> &times, const Start (&starts)[Kinds],
            bench::Goals *goals, const QByteArray &where = {})
{
    std::printf("%s\n", heading);
    double m[Kinds];
    for (int k = 0; k < Kinds; ++k) {
        m[k] = median(times[size_t(k)]) * 1e3;
        const auto [lo, hi] = std::minmax_element(times[size_t(k)].begin(), times[size_t(k)].end());
        std::printf("  %-34s median %7.2f ms   min %7.2f   max %7.2f\n", starts[k].name, m[k], *lo * 1e3,
                    *hi * 1e3);
    }
    const auto goal = [&](const char *name, double value, double limit) {
        return goals ? " " + goals->atMost(name + where, value, limit) : QByteArray();
    };
    std::printf("  full / empty        %.3f%s\n", m[Full] / m[Empty],
                goal("first paint, full / empty", m[Full] / m[Empty], 1.05).constData());
    std::printf("  full / bare window  %.3f%s\n", m[Full] / m[Bare],
                goal("first paint, full / bare window", m[Full] / m[Bare], 1.6).constData());
    std::printf("  full / text window  %.3f (for comparison)\n", m[Full] / m[Text]);
    // Linear growth would add a hundred times the 10 tasks' share over the
    // empty file; the noise of a process start is far larger than either.
    const double tenExtra = m[Ten] - m[Empty], fullExtra = m[Full] - m[Empty];
    std::printf("  10 -> 1001 tasks (x100.1): %.2f -> %.2f ms, x%.3f; over the empty file %+.2f -> %+.2f ms; "
                "%s\n",
                m[Ten], m[Full], m[Full] / m[Ten], tenExtra, fullExtra,
                m[Full] / m[Ten] <= 100.1 ? "no worse than linear" : "WORSE than linear");
    if (goals)
        goals->check("first paint, 10 -> 1001 tasks no worse than linear" + where, m[Full] / m[Ten] <= 100.1,
                     "x" + QByteArray::number(m[Full] / m[Ten], 'f', 3) + " (goal <= x100.1)");
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argv);

    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;

    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 2;
    }
    QDir root(work.path());
    for (const char *name : {"full", "ten", "empty", "drawn"})
        root.mkdir(QLatin1String(name));
    writeFile(root.filePath(QStringLiteral("full/tasks.txt")), MaxTasks, MaxRules);
    writeFile(root.filePath(QStringLiteral("ten/tasks.txt")), 10, MaxRules);
    writeFile(root.filePath(QStringLiteral("empty/tasks.txt")), 0, 0);
    frmMain::setEndProgramHook([] {});
    bench::Goals goals;

    // drawList on a shown window, in-process, by the number of tasks.
    QDir::setCurrent(root.filePath(QStringLiteral("drawn")));
    QSize windowSize;
    std::printf("drawList, in-process, %d runs:\n", runs);
    double perTaskAtTen = 0;
    for (int tasks : {10, 101, MaxTasks}) {
        writeFile(QString::fromLatin1(TaskFileName), tasks, MaxRules);
        std::vector<double> draws;
        frmMain window;
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        windowSize = window.size();
        window.findChild<TaskList *>(QStringLiteral("pctContainer"))->select(tasks / 2);
        for (int i = 0; i < runs; ++i) {
            draws.push_back(timeOnce([&] { window.drawList(); }));
            QApplication::processEvents();
        }
        const double m = median(draws);
        if (tasks == 10)
            perTaskAtTen = m / tasks;
        const QByteArray goal = tasks == MaxTasks ? " " + goals.atMost("drawList at 1001 tasks, ms", m, 40) : "";
        std::printf("  %4d tasks, %d rules: median %.3f ms, %.2f us a task%s\n", tasks, MaxRules, m,
                    m / tasks * 1e3, goal.constData());
        if (tasks == MaxTasks) {
            const bool linear = m / tasks <= perTaskAtTen;
            std::printf("  a task's share at 1001 / at 10: %.3f (%s)\n", m / tasks / perTaskAtTen,
                        linear ? "no worse than linear" : "WORSE than linear");
            goals.check("drawList, a task's share at 1001 no more than at 10", linear,
                        QByteArray::number(m / tasks / perTaskAtTen, 'f', 3) + " (goal <= 1)");
        }
    }
    // One outside change followed by a shown window, against a load of the
    // same file; the file is replaced by rename, which settles at once.
    {
        std::vector<double> follows, loads;
        writeFile(QString::fromLatin1(TaskFileName), MaxTasks, MaxRules);
        frmMain window;
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        auto *list = window.findChild<TaskList *>(QStringLiteral("pctContainer"));
        list->select(MaxTasks * 9 / 10);
        const QString selected = list->selectedTask()->title;
        auto store = std::make_unique<TaskStore>();
        bool followed = true;
        for (int i = 0; i < runs; ++i) {
            changeOneTask(MaxTasks / 2, i);
            follows.push_back(timeOnce([&] { follow(window); }));
            followed = followed && list->selectedTask() && list->selectedTask()->title == selected
                       && taskStore().tasks[MaxTasks / 2].title != QLatin1String("Task number 501");
            loads.push_back(timeOnce([&] { (void)loadTasksFrom(*store, QString::fromLatin1(TaskFileName)); }));
            QApplication::processEvents();
        }
        if (!followed) {
            std::fprintf(stderr, "the window did not follow the change\n");
            return 2;
        }
        const double f = median(follows), l = median(loads);
        std::printf("one outside change followed at %d tasks, in-process, %d runs:\n", MaxTasks, runs);
        std::printf("  follow (reload, list drawn, selection kept): median %.3f ms\n", f);
        std::printf("  load of the same file:                       median %.3f ms\n", l);
        std::printf("  follow / load %.2f (goal <= 2 in instructions, below)\n", f / l);
    }
    QDir::setCurrent(work.path());

    const QString self = QCoreApplication::applicationFilePath();
    const QString bin = QCoreApplication::applicationDirPath();
    const QByteArray width = QByteArray::number(windowSize.width());
    const QByteArray height = QByteArray::number(windowSize.height());
    const auto child = [&](const char *kind) { return QList<QByteArray>{"--child", kind, width, height}; };
    const Start children[Kinds] = {
        {"main window, 1001 tasks, 101 rules", self, root.filePath(QStringLiteral("full")), child("main")},
        {"main window, 10 tasks, 101 rules", self, root.filePath(QStringLiteral("ten")), child("main")},
        {"main window, empty file", self, root.filePath(QStringLiteral("empty")), child("main")},
        {"bare window", self, work.path(), child("bare")},
        {"bare window with text", self, work.path(), child("text")},
    };
    std::printf("first paint from the spawn, %d runs each, interleaved; window %dx%d\n", runs,
                windowSize.width(), windowSize.height());

    const bool haveDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    QList<QByteArray> platforms{"offscreen"};
    if (haveDisplay && (platform.isEmpty() || platform == "xcb"))
        platforms.append("xcb");
    for (const QByteArray &name : platforms) {
        qputenv("QT_QPA_PLATFORM", name);
        std::vector<std::vector<double>> times(Kinds);
        for (const Start &start : children)
            (void)timeChild(start.program, start.directory, start.arguments);
        for (int i = 0; i < runs; ++i) {
            for (int k = 0; k < Kinds; ++k)
                times[size_t(k)].push_back(
                    timeChild(children[k].program, children[k].directory, children[k].arguments));
        }
        // Offscreen, a bare window draws no text and so never loads the
        // fonts that any window with text pays for: the goals are for a display.
        const bool onDisplay = name != "offscreen";
        const QByteArray heading = "self child on " + name + ", until the first paint is flushed"
                                   + (onDisplay ? ":" : " (for comparison: the bare window loads no fonts):");
        report(heading.constData(), times, children, onDisplay ? &goals : nullptr, " (self child on " + name + ")");
    }

    // The same starts counted in instructions, which the machine's load
    // does not change: one run each, as they hardly differ from run to run.
    if (!bench::haveValgrind()) {
        std::printf("instructions: skipped (valgrind is not installed)\n");
    } else {
        for (const QByteArray &name : platforms) {
            qputenv("QT_QPA_PLATFORM", name);
            std::printf("instructions to the first paint, self child on %s, under callgrind:\n", name.constData());
            std::optional<std::uint64_t> counts[Kinds];
            for (const Kind k : {Full, Empty, Text}) {
                counts[k] = bench::instructions(children[k].program, children[k].directory, children[k].arguments);
                if (!counts[k]) {
                    std::fprintf(stderr, "the child %s did not run under callgrind\n", children[k].name);
                    return 2;
                }
                std::printf("  %-34s %13llu\n", children[k].name, static_cast<unsigned long long>(*counts[k]));
            }
            const double fullEmpty = double(*counts[Full]) / double(*counts[Empty]);
            std::printf("  full / empty        %.3f %s\n", fullEmpty,
                        goals.atMost("first paint in instructions, full / empty (self child on " + name + ")",
                                     fullEmpty, 1.05)
                            .constData());
            std::printf("  full / text window  %.3f (for comparison)\n", double(*counts[Full]) / double(*counts[Text]));
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
        const QString full = root.filePath(QStringLiteral("full"));
        const auto followed = bench::instructionsIn("frmMain::followOutsideChange*", self, full, child("follow"));
        const auto loaded = bench::instructionsIn("loadTasksFrom*", self, full, child("load"));
        writeFile(root.filePath(QStringLiteral("full/tasks.txt")), MaxTasks, MaxRules);
        if (!followed || !loaded) {
            std::fprintf(stderr, "the follow or the load did not run under callgrind\n");
            return 2;
        }
        const double ratio = double(*followed) / double(*loaded);
        std::printf("instructions of one outside change followed at %d tasks, under callgrind:\n", MaxTasks);
        std::printf("  follow (reload, list drawn, selection kept) %13llu\n", static_cast<unsigned long long>(*followed));
        std::printf("  load of the same file                       %13llu\n", static_cast<unsigned long long>(*loaded));
        std::printf("  follow / load       %.3f %s\n", ratio,
                    goals.atMost("one outside change followed / load, in instructions", ratio, 2).constData());
    }

#ifdef TOLVANE_BENCH_XCB
    if (!platforms.contains("xcb")) {
        std::printf("on screen: skipped (needs DISPLAY and the xcb platform)\n");
        return goals.finish();
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    bench::ScreenProbe display;
    if (!display.open()) {
        std::printf("on screen: skipped (cannot open the display)\n");
        return goals.finish();
    }
    const QString tolvane = bin + QStringLiteral("/tolvane");
    const Start programs[Kinds] = {
        {"tolvane, 1001 tasks, 101 rules", tolvane, root.filePath(QStringLiteral("full")), {}},
        {"tolvane, 10 tasks, 101 rules", tolvane, root.filePath(QStringLiteral("ten")), {}},
        {"tolvane, empty file", tolvane, root.filePath(QStringLiteral("empty")), {}},
        {"bare window", bin + QStringLiteral("/bench_alertagent_bare_window"), work.path(), {width, height}},
        {"bare window with text", bin + QStringLiteral("/bench_alertagent_bare_text_window"), work.path(),
         {width, height}},
    };
    std::vector<std::vector<double>> mapped(Kinds), painted(Kinds);
    for (const Start &start : programs)
        (void)display.timeToScreen(start.program, start.directory, start.arguments);
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < Kinds; ++k) {
            const auto times = display.timeToScreen(programs[k].program, programs[k].directory, programs[k].arguments);
            if (!times) {
                std::fprintf(stderr, "%s did not reach the screen\n", programs[k].name);
                return 2;
            }
            mapped[size_t(k)].push_back(times->mapped);
            painted[size_t(k)].push_back(times->painted);
        }
    }
    report("on screen, real programs, until the window is mapped (for comparison):", mapped, programs, nullptr);
    report("on screen, real programs, until the centre pixel is painted:", painted, programs, &goals,
           " (on screen)");
#else
    std::printf("on screen: skipped (built without the X client library)\n");
#endif
    return goals.finish();
}
