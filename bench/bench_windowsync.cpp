// The window with an account set, against a calendar on loopback (the
// tests' fake calendar, answering from a thread of its own, as a server in
// another process would). 101 tasks, medians:
//
//   first paint:  frmMain made and shown to the end of its first paint,
//                 with an account and without one, in pairs whose order
//                 turns, three times the runs (goal: at most 1.05 times);
//                 in every run with one, the sync is loaded only after that
//                 paint, so the first round starts after it.
//   Ok:           the editor's Ok on a row (the click to the handler done:
//                 file written, list drawn) while a round is under way (its
//                 PUT held 300 ms by the server), against the same Ok in a
//                 window without an account, before and after (goal: at most
//                 1.2 times): a save never waits for the round. Each timed
//                 Ok comes right after another Ok, in both windows.
//   round:        Sync Now in the window to the window done with the round's
//                 outcome (the state line "In step with the server"), nothing
//                 changed, against the headless round (SyncRound) of the same
//                 account and file, each timed in an event loop that ends
//                 with it (goal: at most 1.2 times), in as many requests as
//                 bench_caldav's quiet round (goal: one).
// The summary at the end says which goals were met; the exit status is 1
// when one was not.
//
//   bench_windowsync [runs]      (default 15; offscreen unless
//                                 QT_QPA_PLATFORM says otherwise)

#include "benchprocess.h"

#include "../tests/caldav/fakecalendar.h"

#include "account.h"
#include "frmmain.h"
#include "frmtask.h"
#include "round.h"
#include "syncwindow.h"
#include "tasklist.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace caldavtest;

namespace {

constexpr int TaskCount = 101;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void fillStore(TaskStore &store)
{
    store.taskCount = TaskCount;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < TaskCount; ++i) {
        Task &task = store.tasks[i];
        const QDate due = today.addDays(i % 90 - 10);
        task = Task{};
        task.title = QStringLiteral("Task number %1").arg(i + 1);
        task.forName = QStringLiteral("Person %1").arg(i % 37);
        task.year = qint16(due.year());
        task.month = qint16(due.month());
        task.day = qint16(due.day());
        task.hour = qint16(i % 24);
    }
    refreshDerived(store);
}

// The end of the window's first paint, and when its sync was loaded.
class PaintApplication : public QApplication {
public:
    using QApplication::QApplication;
    QWidget *window = nullptr;
    QElapsedTimer clock;
    qint64 paintedAt = -1;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool watched = receiver == window && event->type() == QEvent::Paint && paintedAt < 0;
        const bool result = QApplication::notify(receiver, event);
        if (watched)
            paintedAt = clock.nsecsElapsed();
        return result;
    }
};

PaintApplication *app = nullptr;
qint64 loadedAt = -1;
syncwindow::SyncWindow *loaded = nullptr;

// Called once the window has taken a round's outcome (its state line set).
std::function<void()> roundTaken;

// The engine's round, as the module runs it, that says when the window has
// taken its outcome.
class TimedRound : public syncwindow::Round {
public:
    TimedRound(const caldav::Account &account, const QString &password, const QString &taskFile)
        : round(account, password, taskFile)
    {
    }
    void run(std::function<void(caldav::RoundOutcome)> done) override
    {
        round.run([done = std::move(done)](caldav::RoundOutcome outcome) {
            done(std::move(outcome));
            if (roundTaken)
                roundTaken();
        });
    }
    void cancel() override { round.cancel(); }

private:
    caldav::SyncRound round;
};

// The module's own entry, without loading the module: the same SyncWindow.
WindowSync *loadSync(WindowSyncHost *host, QString *)
{
    loadedAt = app->clock.nsecsElapsed();
    loaded = new syncwindow::SyncWindow(
        host, [](const caldav::Account &account, const QString &password, const QString &taskFile) {
            return std::make_unique<TimedRound>(account, password, taskFile);
        });
    return loaded;
}

// Runs `start` and an event loop until `ended` is called; false after 10 s.
bool timedLoop(const std::function<void(std::function<void()> ended)> &start)
{
    QEventLoop loop;
    bool ended = false;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    start([&] {
        ended = true;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    return ended;
}

QString stateOf(QWidget &window)
{
    const auto *state = window.findChild<QLabel *>(QStringLiteral("lblSyncState"));
    return state ? state->text() : QString();
}

bool until(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool inStep(QWidget &window) { return stateOf(window).startsWith(QLatin1String("In step")); }

// The editor's Ok on `row`, timed from the click to the handler done; -1
// when it did not go through. `during` runs in the editor's loop before
// the click.
double timedOk(frmMain &window, int row, const QString &name, const std::function<bool()> &during)
{
    auto *list = window.findChild<TaskList *>(QStringLiteral("pctContainer"));
    auto *edit = window.findChild<QAction *>(QStringLiteral("menu_modify"));
    if (!list || !edit)
        return -1;
    list->select(row);
    QApplication::processEvents();
    double took = -1;
    QTimer::singleShot(0, &window, [&] {
        auto *editor = window.findChild<frmTask *>();
        auto *forField = editor ? editor->findChild<QLineEdit *>(QStringLiteral("txtFor")) : nullptr;
        auto *ok = editor ? editor->findChild<QPushButton *>(QStringLiteral("Command1")) : nullptr;
        if (!editor || !forField || !ok || !QTest::qWaitForWindowExposed(editor) || !during()) {
            if (editor)
                editor->reject();
            return;
        }
        forField->setText(name);
        QElapsedTimer clock;
        clock.start();
        ok->click();
        took = double(clock.nsecsElapsed()) / 1e3;
    });
    edit->trigger();
    return took;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral(".config")).toLocal8Bit());
    PaintApplication application(argc, argv);
    app = &application;
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    if (!QDir::setCurrent(home.path()))
        return 2;
    {
        auto store = std::make_unique<TaskStore>();
        fillStore(*store);
        if (!saveTasksTo(*store, QString::fromLatin1(TaskFileName))) {
            std::fprintf(stderr, "cannot write tasks.txt\n");
            return 2;
        }
    }

    // The calendar answers from a thread of its own; its PUTs can be held.
    QThread serverThread;
    serverThread.start();
    QObject inThread;
    inThread.moveToThread(&serverThread);
    std::unique_ptr<FakeCalendar> calendar;
    std::atomic<int> holdMs{0};
    QMetaObject::invokeMethod(
        &inThread,
        [&] {
            calendar = std::make_unique<FakeCalendar>();
            calendar->beforeWrite = [&](const HttpRequest &) {
                if (const int ms = holdMs.load())
                    QThread::msleep(ulong(ms));
            };
        },
        Qt::BlockingQueuedConnection);
    // However main ends, the calendar goes in its own thread.
    const auto endServer = qScopeGuard([&] {
        QMetaObject::invokeMethod(&inThread, [&] { calendar.reset(); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });
    caldav::Account account;
    account.url = QUrl(QString::fromLatin1(calendar->server.url("/")));
    account.calendar = QUrl(QString::fromLatin1(calendar->url()));
    account.passwordCommand = QStringLiteral("/bin/echo bench");
    const QString accountFile = caldav::accountPath();
    const QString accountError = caldav::writeAccount(accountFile, account);
    if (!accountError.isEmpty()) {
        std::fprintf(stderr, "cannot write sync.conf: %s\n", qPrintable(accountError));
        return 2;
    }
    QFile::rename(accountFile, accountFile + QStringLiteral(".off"));
    const auto setAccount = [&](bool on) {
        if (on)
            return QFile::rename(accountFile + QStringLiteral(".off"), accountFile);
        return QFile::rename(accountFile, accountFile + QStringLiteral(".off"));
    };

    frmMain::setEndProgramHook([] {});
    frmMain::setSyncLoader(loadSync);
    bench::Goals goals;
    bool failed = false;

    // --- the first paint, with and without an account ------------------------
    std::vector<double> paintWith, paintWithout;
    int loadedAfterPaint = 0; // of the runs with an account
    // A paint takes about a millisecond: three times the runs, to see past
    // the noise.
    const int paintRuns = 3 * runs;
    for (int i = 0; i < paintRuns * 2 + 2 && !failed; ++i) {
        // In pairs whose order turns, so that what one leaves behind weighs on both.
        const bool withAccount = i % 4 == 0 || i % 4 == 3;
        if (withAccount && !setAccount(true)) {
            failed = true;
            break;
        }
        loadedAt = -1;
        application.paintedAt = -1;
        application.clock.start();
        auto window = std::make_unique<frmMain>();
        application.window = window.get();
        window->show();
        if (!until([&] { return application.paintedAt >= 0; })) {
            failed = true;
            break;
        }
        // The first pair warms up what any window loads once.
        if (i >= 2)
            (withAccount ? paintWith : paintWithout).push_back(double(application.paintedAt) / 1e3);
        if (withAccount) {
            // Its first round: the first run sends the 101 tasks.
            if (!until([&] { return inStep(*window); })) {
                std::fprintf(stderr, "no round after the first paint: %s\n", qPrintable(stateOf(*window)));
                failed = true;
            }
            if (loadedAt > application.paintedAt && i >= 2)
                ++loadedAfterPaint;
            setAccount(false);
        }
        application.window = nullptr;
        window.reset();
        loaded = nullptr;
        QApplication::processEvents();
    }
    if (failed)
        return 2;

    // --- the editor's Ok, with a round under way and with no account ---------
    std::vector<double> okDuring, okAlone;
    // In a window without an account, before and after the window with one,
    // so that drift affects both alike.
    const auto okWithoutAccount = [&] {
        frmMain plain;
        plain.show();
        if (!QTest::qWaitForWindowExposed(&plain)) {
            failed = true;
            return;
        }
        // As in the window with an account: an Ok, then the timed one.
        for (int i = 0; i < runs && !failed; ++i) {
            const double first = timedOk(plain, 1 + (i * 11) % TaskCount, QStringLiteral("Before %1").arg(i),
                                         [] { return true; });
            const double took = timedOk(plain, 1 + (i * 7) % TaskCount, QStringLiteral("Alone %1").arg(i),
                                        [] { return true; });
            failed = first < 0 || took < 0;
            if (failed)
                std::fprintf(stderr, "an Ok did not go through\n");
            okAlone.push_back(took);
            QTest::qWait(300);
        }
    };
    okWithoutAccount();
    if (failed || !setAccount(true))
        return 2;
    int underWay = 0;
    std::vector<double> windowRound, headless;
    int mostRequests = 0; // of a round in the window, nothing changed
    const auto requestsSoFar = [&] {
        qsizetype n = 0;
        QMetaObject::invokeMethod(&inThread, [&] { n = calendar->requests().size(); }, Qt::BlockingQueuedConnection);
        return int(n);
    };
    {
        frmMain window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || !until([&] { return loaded && inStep(window); }))
            return 2;
        auto *syncNow = window.findChild<QAction *>(QStringLiteral("menu_syncnow"));
        holdMs = 300;
        for (int i = 0; i < runs && !failed; ++i) {
            // A change, and a round that sends it: its PUT is held.
            const double first = timedOk(window, 1 + (i * 11) % TaskCount, QStringLiteral("Round %1").arg(i),
                                         [] { return true; });
            syncNow->trigger();
            const double took = timedOk(window, 1 + (i * 7) % TaskCount, QStringLiteral("During %1").arg(i), [&] {
                // The round is under way while the editor is open.
                until([&] { return loaded->syncing(); }, 2000);
                return true;
            });
            failed = first < 0 || took < 0;
            if (failed)
                std::fprintf(stderr, "an Ok did not go through\n");
            if (loaded->syncing())
                ++underWay;
            okDuring.push_back(took);
            if (!until([&] { return !loaded->syncing() && inStep(window); })) {
                std::fprintf(stderr, "the round after an Ok: %s\n", qPrintable(stateOf(window)));
                failed = true;
            }
        }
        holdMs = 0;

        // --- a round in the window against the headless round ---------------
        // The last Ok's change goes first, untimed, and the round after it
        // takes the calendar's new state as its own (as bench_caldav's
        // rounds before its quiet one): then nothing is left.
        until([&] { return !loaded->syncing(); });
        for (int i = 0; i < 2; ++i) {
            if (!timedLoop([&](std::function<void()> ended) {
                    roundTaken = std::move(ended);
                    syncNow->trigger();
                }))
                failed = true;
        }
        roundTaken = nullptr;
        for (int i = 0; i < runs && !failed; ++i) {
            // Another save's round may still be due: it runs first.
            until([&] { return !loaded->syncing(); });
            const int before = requestsSoFar();
            QElapsedTimer clock;
            clock.start();
            const bool taken = timedLoop([&](std::function<void()> ended) {
                roundTaken = std::move(ended);
                syncNow->trigger();
            });
            roundTaken = nullptr;
            if (!taken || !inStep(window)) {
                std::fprintf(stderr, "Sync Now: %s\n", qPrintable(stateOf(window)));
                failed = true;
                break;
            }
            windowRound.push_back(double(clock.nsecsElapsed()) / 1e3);
            mostRequests = std::max(mostRequests, requestsSoFar() - before);

            clock.start();
            caldav::SyncRound round(account, QStringLiteral("bench"),
                                    QDir::current().absoluteFilePath(QString::fromLatin1(TaskFileName)));
            bool inStepThere = false;
            const bool done = timedLoop([&](std::function<void()> ended) {
                round.run([&inStepThere, ended](const caldav::RoundOutcome &outcome) {
                    inStepThere = outcome.status == caldav::RoundOutcome::Status::inStep;
                    ended();
                });
            });
            if (!done || !inStepThere) {
                failed = true;
                break;
            }
            headless.push_back(double(clock.nsecsElapsed()) / 1e3);
        }
        if (failed) {
            std::fprintf(stderr, "a round did not end in step\n");
            return 2;
        }
        window.close();
    }
    if (!setAccount(false))
        return 2;
    okWithoutAccount();
    if (failed)
        return 2;
    {
        std::printf("The window with an account on loopback, %d tasks, %d runs, on %s:\n", TaskCount, runs,
                    qPrintable(QGuiApplication::platformName()));
        const double pw = median(paintWith), po = median(paintWithout);
        std::printf("  %-44s median %8.1f us\n", "first paint, with an account:", pw);
        std::printf("  %-44s median %8.1f us\n", "first paint, without one:", po);
        std::printf("  with / without:              %.2f %s\n", pw / po,
                    goals.atMost("first paint with an account / without", pw / po, 1.05).constData());
        std::printf("  the sync loaded after the first paint: %d of %d runs %s\n", loadedAfterPaint, paintRuns,
                    goals.atMost("runs whose sync started before the first paint", paintRuns - loadedAfterPaint, 0)
                        .constData());
        const double od = median(okDuring), oa = median(okAlone);
        std::printf("  %-44s median %8.1f us (%d of %d with the round still under way after it)\n",
                    "Ok, a round under way:", od, underWay, runs);
        std::printf("  %-44s median %8.1f us\n", "Ok, no account:", oa);
        std::printf("  during a round / no account: %.2f %s\n", od / oa,
                    goals.atMost("Ok during a round / with no account", od / oa, 1.2).constData());
        const double wr = median(windowRound), hr = median(headless);
        std::printf("  %-44s median %8.1f us\n", "round in the window, nothing changed:", wr);
        std::printf("  %-44s median %8.1f us\n", "headless round, nothing changed:", hr);
        std::printf("  window / headless:           %.2f %s\n", wr / hr,
                    goals.atMost("round in the window / headless round", wr / hr, 1.2).constData());
        std::printf("  requests of a round in the window, nothing changed: at most %d %s\n", mostRequests,
                    goals.atMost("requests of a round in the window, nothing changed", mostRequests, 1).constData());
    }
    return goals.finish();
}
