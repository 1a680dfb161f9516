// Main window timings: drawList on a full store, and showing the window on a
// full task file against an empty one. Prints medians in milliseconds.
//
//   bench_mainwindow [runs]      (offscreen unless QT_QPA_PLATFORM is set)

#include "frmmain.h"
#include "tasklist.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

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

void writeFile(int tasks, int rules)
{
    TaskStore store;
    fillStore(store, tasks, rules);
    const SaveResult saved = saveTasksTo(store, QString::fromLatin1(TaskFileName));
    if (!saved) {
        std::fprintf(stderr, "cannot write tasks.txt: %s\n", qPrintable(saved.errorString));
        std::exit(1);
    }
}

double showWindow()
{
    return timeOnce([] {
        frmMain window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "window not exposed\n");
        QApplication::processEvents();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    frmMain::setEndProgram([] {});

    // drawList of a full store on a shown window.
    writeFile(MaxTasks, MaxRules);
    std::vector<double> draws;
    {
        frmMain window;
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        window.findChild<TaskList *>(QStringLiteral("pctContainer"))->select(500);
        for (int i = 0; i < runs; ++i) {
            draws.push_back(timeOnce([&] { window.drawList(); }));
            QApplication::processEvents();
        }
    }

    // The window shown on a full file against an empty one, alternating so
    // drift affects both alike.
    std::vector<double> full, empty;
    for (int i = 0; i < runs; ++i) {
        writeFile(MaxTasks, MaxRules);
        full.push_back(showWindow());
        writeFile(0, 0);
        empty.push_back(showWindow());
    }

    const double fullMedian = median(full);
    const double emptyMedian = median(empty);
    std::printf("drawList, %d tasks and %d rules: median %.2f ms (goal < 40 ms)\n", MaxTasks, MaxRules,
                median(draws));
    std::printf("window shown on a full file: median %.2f ms\n", fullMedian);
    std::printf("window shown on an empty file: median %.2f ms\n", emptyMedian);
    std::printf("full / empty: %.2f (goal <= 1.5)\n", fullMedian / emptyMedian);
    return 0;
}
