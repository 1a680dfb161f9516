// The task editor's Ok on a full list, as the user has it: the editor
// opened by the main window's Edit... on a shown row, and the click timed
// to the file written (with the settle check and the look at the file
// before), to the editor hidden, to the Ok's handler done (the list
// drawn into its labels, not yet painted), and to the row drawn again:
// the end of the paint that covers the row, flushed to the platform and,
// on a display, handled by the X server. Against a plain
// serialise-and-write of the same store.
// Prints medians in microseconds.
//
//   bench_taskeditor [runs]      (default 31)
//
// Without QT_QPA_PLATFORM it runs offscreen and, with DISPLAY set (best a
// fresh `Xvfb :59 -br`), once more on xcb; with it, on that platform alone.

#include "benchprocess.h"
#include "frmmain.h"
#include "frmtask.h"
#include "labelarray.h"
#include "tasklist.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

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

// Sees the edited row drawn again: the end of the outermost event during
// which the list's container painted the row's place (by then the backing
// store has been flushed to the platform), and the editor hidden.
class RepaintApplication : public QApplication {
public:
    using QApplication::QApplication;
    QWidget *container = nullptr;
    QWidget *editor = nullptr;
    QRect row;
    bool watching = false;
    bool painted = false;
    bool hidden = false;
    qint64 hiddenAt = 0;
    QElapsedTimer *clock = nullptr;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (watching && receiver == editor && event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            hiddenAt = clock->nsecsElapsed();
        }
        if (watching && hidden && receiver == container && event->type() == QEvent::Paint
            && static_cast<QPaintEvent *>(event)->region().intersects(row))
            painted = true;
        ++depth;
        const bool handled = QApplication::notify(receiver, event);
        --depth;
        if (depth == 0 && watching && painted)
            watching = false;
        return handled;
    }

private:
    int depth = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    const bool chosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    // The offscreen run, and the one on a display, each in a process of its own.
    if (!chosen && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        bench::Goals goals;
        QList<QByteArray> arguments;
        for (int i = 1; i < argc; ++i)
            arguments << argv[i];
        bool ran = true;
        for (const char *platform : {"offscreen", "xcb"}) {
            const bench::ScopedEnv env("QT_QPA_PLATFORM", platform);
            ran = goals.runChild(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), arguments) && ran;
        }
        if (!ran) {
            std::fprintf(stderr, "a run of the bench failed\n");
            return 2;
        }
        return goals.finish();
    }
    if (!chosen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    RepaintApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    const QString platform = QGuiApplication::platformName();

    // The task file alone in its folder, which the window follows; the
    // plain writes go elsewhere, so that the window sees none of them.
    QTemporaryDir dir;
    QTemporaryDir other;
    if (!dir.isValid() || !other.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "no temporary directory\n");
        return 2;
    }
    {
        auto full = std::make_unique<TaskStore>();
        fillStore(*full);
        if (!saveTasksTo(*full, QString::fromLatin1(TaskFileName))) {
            std::fprintf(stderr, "cannot write tasks.txt\n");
            return 2;
        }
    }

    frmMain::setEndProgramHook([] {});
    frmMain window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the main window was not shown\n");
        return 2;
    }
    auto *const list = window.findChild<TaskList *>(QStringLiteral("pctContainer"));
    auto *const edit = window.findChild<QAction *>(QStringLiteral("menu_modify"));
    auto *const forColumn = window.findChild<LabelArray *>(QStringLiteral("lblFor"));
    if (!list || !edit || !forColumn || list->rowCount() != MaxTasks) {
        std::fprintf(stderr, "the main window has no full pctContainer, menu_modify or lblFor\n");
        return 2;
    }
    app.container = forColumn->container();
    // On a display the row is on the screen once the X server has taken
    // the window's new contents.
    [[maybe_unused]] void *display = nullptr;
#ifdef TOLVANE_BENCH_XCB
    if (auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>())
        display = x11->connection();
#endif

    QElapsedTimer clock;
    app.clock = &clock;
    double fileWritten = 0;
    setWrittenHook([&] { fileWritten = double(clock.nsecsElapsed()) / 1e3; });
    const QString plainPath = other.filePath(QStringLiteral("plain.txt"));
    const QString warmUp = other.filePath(QStringLiteral("warm-up.txt"));
    const auto empty = std::make_unique<TaskStore>();

    // The next Ok comes long after the last save, and the follower has
    // looked at the file in between. Each timed write, the plain one too,
    // comes after such a pause (the caches have gone cold by then) and
    // after a small write (the first sync to disk after a pause is slow
    // whoever does it).
    const auto pause = [&] {
        QThread::msleep(110);
        QApplication::processEvents();
        (void)taskFileChanged();
        return saveTasksTo(*empty, warmUp).saved;
    };
    // Ok and a plain write in turns, so that drift affects both alike.
    std::vector<double> written, hidden, drawn, repainted, plain;
    bool failed = false;
    for (int i = 0; i < runs && !failed; ++i) {
        const int row = 1 + (i * 97) % MaxTasks;
        const QString name = QStringLiteral("Person %1, edited %2").arg(row).arg(i);
        list->select(row);
        list->scrollTo(row);
        QApplication::processEvents();
        // Inside the editor's own loop, once it is on the screen.
        QTimer::singleShot(0, &window, [&] {
            auto *editor = window.findChild<frmTask *>();
            auto *forField = editor ? editor->findChild<QLineEdit *>(QStringLiteral("txtFor")) : nullptr;
            auto *ok = editor ? editor->findChild<QPushButton *>(QStringLiteral("Command1")) : nullptr;
            if (!editor || !forField || !ok || !QTest::qWaitForWindowExposed(editor)) {
                failed = true;
                if (editor)
                    editor->reject();
                return;
            }
            forField->setText(name);
            failed = !pause() || failed;
            app.editor = editor;
            app.row = forColumn->at(row).geometry();
            app.hidden = false;
            app.painted = false;
            app.watching = true;
            fileWritten = 0;
            clock.start();
            ok->click();
        });
        edit->trigger();
        const double handled = double(clock.nsecsElapsed()) / 1e3;
        // What is left of the Ok once the editor's loop has ended: the
        // row's paint, and on a display the X server taking it.
        QElapsedTimer limit;
        limit.start();
        while (app.watching && limit.elapsed() < 5000)
            QApplication::processEvents();
#ifdef TOLVANE_BENCH_XCB
        if (display)
            bench::roundTrip(display);
#endif
        const double done = double(clock.nsecsElapsed()) / 1e3;
        if (app.watching || !app.painted || fileWritten == 0 || forColumn->at(row).text() != name) {
            failed = true;
            break;
        }
        written.push_back(fileWritten);
        hidden.push_back(double(app.hiddenAt) / 1e3);
        drawn.push_back(handled);
        repainted.push_back(done);
        // The window reads its own write back once the follower hears it.
        QTest::qWait(300);

        failed = !pause() || failed;
        clock.start();
        failed = !saveTasksTo(taskStore(), plainPath) || failed;
        plain.push_back(double(clock.nsecsElapsed()) / 1e3);
    }
    if (failed) {
        std::fprintf(stderr, "an Ok or a plain write did not go through, or the row was not drawn again\n");
        return 2;
    }

    bench::Goals goals;
    const double plainMedian = median(plain);
    const double writtenMedian = median(written);
    const double repaintedMedian = median(repainted);
    const QByteArray on = " (" + platform.toLatin1() + ")";
    std::printf("Ok on a full list (%d tasks, %d rules) in the main window, on %s, %d runs:\n", MaxTasks, MaxRules,
                qPrintable(platform), runs);
    std::printf("  %-42s median %8.1f us\n", "click to file written:", writtenMedian);
    std::printf("  %-42s median %8.1f us\n", "click to editor hidden:", median(hidden));
    std::printf("  %-42s median %8.1f us\n", "click to Ok done (list drawn, unpainted):", median(drawn));
    std::printf("  %-42s median %8.1f us\n",
                display ? "click to row drawn again, on screen:" : "click to row drawn again:", repaintedMedian);
    std::printf("  %-42s median %8.1f us\n", "plain serialise-and-write:", plainMedian);
    std::printf("  file written / plain write:   %.2f %s\n", writtenMedian / plainMedian,
                goals.atMost("Ok to file written / plain write" + on, writtenMedian / plainMedian, 1.2).constData());
    std::printf("  row drawn again / plain write: %.2f %s\n", repaintedMedian / plainMedian,
                goals.atMost("Ok to row drawn again / plain write" + on, repaintedMedian / plainMedian, 1.3)
                    .constData());
    return goals.finish();
}
