// The task editor's Ok on a full list, as the user has it: from the click
// to the file written (with the settle check and the look at the file
// before), against a plain serialise-and-write of the same store; and to
// the editor closed, after the reload that follows. Prints medians in
// microseconds.
//
//   bench_taskeditor [runs]      (offscreen unless QT_QPA_PLATFORM is set)

#include "frmtask.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A long-used list: tasks over a year around today, some descriptions of
// several lines, and every rule slot taken.
void fillStore(TaskStore &store)
{
    const QDate today = QDate::currentDate();
    store.taskCount = MaxTasks;
    for (int i = 0; i < MaxTasks; ++i) {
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
        task.description = i % 3 ? QStringLiteral("Notes for task %1").arg(i + 1)
                                 : QStringLiteral("Line one of %1\r\nLine two").arg(i + 1);
    }
    refreshDerived(store);
    store.ruleCount = MaxRules;
    for (int i = 0; i < MaxRules; ++i) {
        AlertRule &rule = store.rules[i];
        rule.value = qint16(100 - i);
        rule.unit = QStringLiteral("d");
        rule.color = qint32((i * 0x030507) & 0xffffff);
        rule.popup = qint16(i % 2 ? -1 : 0);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    {
        auto full = std::make_unique<TaskStore>();
        fillStore(*full);
        if (!saveTasksTo(*full, QString::fromLatin1(TaskFileName))) {
            std::fprintf(stderr, "cannot write tasks.txt\n");
            return 1;
        }
    }
    if (!loadTasks().loaded()) {
        std::fprintf(stderr, "cannot read tasks.txt\n");
        return 1;
    }

    // As the main window has it: one editor, made once and shown again for
    // each edit; the list is drawn once the Ok is done, which ends the
    // timing.
    QElapsedTimer clock;
    double okDone = 0;
    double fileWritten = 0;
    setWrittenHook([&] { fileWritten = double(clock.nsecsElapsed()) / 1e3; });
    frmTask editor([&] { okDone = double(clock.nsecsElapsed()) / 1e3; });
    QWidget *const forName = editor.findChild<QLineEdit *>(QStringLiteral("txtFor"));
    QPushButton *const ok = editor.findChild<QPushButton *>(QStringLiteral("Command1"));
    if (!forName || !ok) {
        std::fprintf(stderr, "the editor has no txtFor or Command1\n");
        return 1;
    }
    const QString plainPath = dir.filePath(QStringLiteral("plain.txt"));
    const QString warmUp = dir.filePath(QStringLiteral("warm-up.txt"));
    const auto empty = std::make_unique<TaskStore>();

    // The next Ok comes long after the last save, and the follower, resumed
    // once the editor closed, has looked at the file in between. Each timed
    // write, the plain one too, comes after such a pause (the caches have
    // gone cold by then) and after a small write (the first sync to disk
    // after a pause is slow whoever does it).
    const auto pause = [&] {
        QThread::msleep(110);
        QApplication::processEvents();
        (void)taskFileChanged();
        return saveTasksTo(*empty, warmUp).saved;
    };
    // Ok and a plain write in turns, so that drift affects both alike.
    std::vector<double> oks, closed, plain;
    bool failed = false;
    for (int i = 0; i < runs; ++i) {
        const int row = 1 + (i * 97) % MaxTasks;
        editor.prepare(row);
        editor.show();
        (void)QTest::qWaitForWindowExposed(&editor);
        static_cast<QLineEdit *>(forName)->setText(QStringLiteral("Person %1, edited %2").arg(row).arg(i));
        failed = !pause() || failed;
        okDone = 0;
        fileWritten = 0;
        clock.start();
        ok->click();
        if (okDone == 0 || fileWritten == 0 || editor.isVisible())
            failed = true;
        oks.push_back(fileWritten);
        closed.push_back(okDone);

        failed = !pause() || failed;
        clock.start();
        failed = !saveTasksTo(taskStore(), plainPath) || failed;
        plain.push_back(double(clock.nsecsElapsed()) / 1e3);
    }
    if (failed) {
        std::fprintf(stderr, "an Ok or a plain write did not go through\n");
        return 1;
    }

    const double okMedian = median(oks);
    const double plainMedian = median(plain);
    std::printf("Ok on a full list (%d tasks, %d rules), click to file written: median %.1f us\n", MaxTasks,
                MaxRules, okMedian);
    std::printf("plain serialise-and-write of the same store: median %.1f us\n", plainMedian);
    std::printf("Ok / plain write: %.2f (goal <= 1.2)\n", okMedian / plainMedian);
    // What follows the write: the reload that looks for another program's
    // change, and the editor closing.
    std::printf("click to editor closed, list about to be drawn: median %.1f us (%.2f x the plain write)\n",
                median(closed), median(closed) / plainMedian);
    return 0;
}
