// The sync round: the requests it makes against a calendar of 1001 items
// (nothing changed: one; one change on either side: at most four), and a
// first sync of 1001 tasks from Radicale on loopback against python3-caldav
// fetching the same calendar (at most 1.5 times as long). Radicale and
// python3-caldav are Debian's; without them that goal is not decided.
#include "benchprocess.h"

#include "../tests/caldav/fakecalendar.h"

#include <round.h>
#include <testfiles.h>
#include <taskfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace caldav;
using namespace caldavtest;

namespace {

// Shared by both cases and read once in main, after the last case has ended, so a missed limit
// does not stop the case that measured it.
bench::Goals goals;

// Turns the asynchronous round into a blocking call: a local event loop spins until the round's
// callback stores its outcome and quits the loop.
RoundOutcome syncRound(const Account &account, const QString &password, const QString &file)
{
    SyncRound round(account, password, file);
    std::optional<RoundOutcome> outcome;
    QEventLoop loop;
    // Ends the wait after five minutes if the callback never comes. The loop is the timer's
    // receiver, so a timer still pending after a finished round dies with it.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    round.run([&](RoundOutcome o) {
        outcome = o;
        loop.quit();
    });
    loop.exec();
    // After a timeout the caller gets a default-constructed outcome, so each caller has to check
    // the status.
    return outcome.value_or(RoundOutcome{});
}

// Items fall due one hour apart from midnight UTC on 1 March 2027: item 25 gets 20270302T010000Z.
// The literal Z is right only because the date is built in UTC.
QByteArray item(int i)
{
    const QByteArray n = QByteArray::number(i);
    const QByteArray due = QDateTime(QDate(2027, 3, 1), QTime(0, 0), Qt::UTC)
                               .addSecs(3600 * i)
                               .toString(QStringLiteral("yyyyMMdd'T'hhmmss'Z'"))
                               .toLatin1();
    return vtodo("bench-" + n, {"SUMMARY:Task " + n, "DUE:" + due, "CATEGORIES:bench"});
}

// Listening without a port number makes the system pick one. The probe closes on return, which
// leaves the number for Radicale to bind.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Sorts its own copy, so the caller's samples keep their order. Five samples give the third
// smallest; an even count gives the upper of the middle two, and none gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

// QTest finds the private slots through the meta-object and runs them in the order declared here.
class bench_Caldav : public QObject {
    Q_OBJECT

private slots:
    void requestsOfARound();
    void firstSyncAgainstPythonCaldav();
};

void bench_Caldav::requestsOfARound()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tasks.txt"));
    FakeCalendar calendar;
    for (int i = 0; i < MaxTasks; ++i)
        calendar.put("bench-" + QByteArray::number(i) + ".ics", item(i));
    Account account;
    account.url = QUrl(QString::fromLatin1(calendar.server.url("/")));
    account.calendar = QUrl(QString::fromLatin1(calendar.url()));
    // Two unmeasured rounds: the first fills the file, which does not exist yet, and the second
    // lets both sides settle before requests are counted.
    QCOMPARE(int(syncRound(account, {}, file).status), int(RoundOutcome::Status::inStep));
    QCOMPARE(int(syncRound(account, {}, file).status), int(RoundOutcome::Status::inStep));

    const RoundOutcome quiet = syncRound(account, {}, file);
    QCOMPARE(int(quiet.status), int(RoundOutcome::Status::inStep));
    std::printf("nothing changed, 1001 items: %d request(s) %s\n", quiet.requests,
                goals.atMost("requests, nothing changed", quiet.requests, 1).constData());

    // The path must name an item stored by the loop above, here number 500.
    replaceLine(calendar, calendar.path + "bench-500.ics", "SUMMARY", "SUMMARY:Changed there");
    const RoundOutcome there = syncRound(account, {}, file);
    QCOMPARE(int(there.status), int(RoundOutcome::Status::inStep));
    std::printf("one change there, 1001 items: %d request(s) %s\n", there.requests,
                goals.atMost("requests, one change there", there.requests, 4).constData());
    (void)syncRound(account, {}, file);

    // The unmeasured round above lets leftovers of the remote change settle, so that the next
    // count is for the local edit. That edit goes through the file, as a round is given only its
    // path.
    auto store = std::make_unique<TaskStore>();
    QVERIFY(loadTasksFrom(*store, file).loaded());
    store->tasks[size_t(store->taskCount / 2)].title = QStringLiteral("Changed here");
    QVERIFY(saveTasksTo(*store, file));
    const RoundOutcome here = syncRound(account, {}, file);
    QCOMPARE(int(here.status), int(RoundOutcome::Status::inStep));
    std::printf("one change here, 1001 items: %d request(s) %s\n", here.requests,
                goals.atMost("requests, one change here", here.requests, 4).constData());
}

void bench_Caldav::firstSyncAgainstPythonCaldav()
{
    // A python3 that cannot be started makes execute return a negative number and a failed import
    // a positive one, so the one test covers both.
    if (!QFile::exists(QStringLiteral("/usr/bin/radicale"))
        || QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import caldav")})
               != 0) {
        // Has to come before QSKIP, which leaves the function.
        goals.undecided("first sync of 1001 tasks / python3-caldav", "radicale or python3-caldav is not installed");
        QSKIP("radicale or python3-caldav is not installed");
    }
    QTemporaryDir dir;
    const int port = freePort();
    const QString config = dir.filePath(QStringLiteral("radicale.conf"));
    QVERIFY(testsupport::writeFile(dir.filePath(QStringLiteral("users")), "alice:secret\n"));
    // The last two paths are filled in by one arg call, so a percent sign and digit inside the
    // first path cannot be taken for a place marker.
    QVERIFY(testsupport::writeFile(
        config, QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n[auth]\ntype = htpasswd\nhtpasswd_filename = %2\n"
                               "htpasswd_encryption = plain\n[rights]\ntype = owner_only\n[storage]\n"
                               "filesystem_folder = %3\n")
                    .arg(port)
                    .arg(dir.filePath(QStringLiteral("users")), dir.filePath(QStringLiteral("storage")))
                    .toUtf8()));
    // The calendar as Radicale keeps it: a folder of items and its properties.
    const QString folder = dir.filePath(QStringLiteral("storage/collection-root/alice/bench"));
    // Below collection-root the folders mirror the URL, so this one is served as /alice/bench/.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/.Radicale.props"),
                                   R"({"C:supported-calendar-component-set": "VTODO", "D:displayname": "Bench", )"
                                   R"("tag": "VCALENDAR"})"));
    for (int i = 0; i < MaxTasks; ++i)
        QVERIFY(testsupport::writeFile(folder + QStringLiteral("/bench-%1.ics").arg(i), item(i)));
    // Declared after the temporary folder and so destroyed first: if a check returns early, the
    // server is killed before its storage is removed.
    QProcess radicale;
    radicale.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    radicale.start(QStringLiteral("/usr/bin/radicale"), {QStringLiteral("--config"), config});
    QVERIFY(radicale.waitForStarted());
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    const QString calendarUrl = url + QStringLiteral("alice/bench/");
    // A started process may not be listening yet, so connections are tried for up to 20 seconds.
    QVERIFY(QTest::qWaitFor([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        return socket.waitForConnected(100);
    }, 20000));

    Account account;
    account.url = QUrl(url);
    account.user = QStringLiteral("alice");
    account.calendar = QUrl(calendarUrl);
    // The assert turns a wrong count into a nonzero exit code, and reading each summary makes the
    // library parse every item.
    const QString python = QStringLiteral(
        "import caldav, sys\n"
        "c = caldav.DAVClient(sys.argv[1], username='alice', password='secret')\n"
        "todos = c.calendar(url=sys.argv[2]).todos(include_completed=True)\n"
        "assert len(todos) == %1, len(todos)\n"
        "for t in todos: t.vobject_instance.vtodo.summary.value\n").arg(MaxTasks);
    std::vector<double> ours, theirs;
    constexpr int Rounds = 5;
    // Both sides take turns, so a slow spell of the machine tends to hit both.
    for (int round = 0; round < Rounds; ++round) {
        // A new folder each time means no tasks file yet, which keeps every round a first sync.
        QTemporaryDir work;
        const QString file = work.filePath(QStringLiteral("tasks.txt"));
        QElapsedTimer clock;
        clock.start();
        const RoundOutcome outcome = syncRound(account, QStringLiteral("secret"), file);
        // The clock is read before the checks, so loading the file back is not timed.
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
        QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(outcome.message));
        auto store = std::make_unique<TaskStore>();
        QVERIFY(loadTasksFrom(*store, file).loaded());
        QCOMPARE(int(store->taskCount), MaxTasks);

        // This time includes starting the interpreter and importing the library.
        clock.restart();
        QProcess phone;
        phone.setProcessChannelMode(QProcess::ForwardedChannels);
        phone.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), python, url, calendarUrl});
        QVERIFY(phone.waitForFinished(300000));
        theirs.push_back(double(clock.nsecsElapsed()) / 1e6);
        QCOMPARE(phone.exitCode(), 0);
    }
    radicale.terminate();
    radicale.waitForFinished();
    // Medians of 900 and 800 ms, for example, give 1.125, within the limit of 1.5.
    const double ratio = median(ours) / median(theirs);
    std::printf("first sync of %d tasks from Radicale: %.0f ms; python3-caldav fetching them: %.0f ms; "
                "%.2f %s\n",
                MaxTasks, median(ours), median(theirs), ratio,
                goals.atMost("first sync of 1001 tasks / python3-caldav", ratio, 1.5).constData());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench_Caldav bench;
    // A failed case takes precedence and exits with 2; otherwise the result of the goals decides.
    // The summary is finished either way.
    const int failedCases = QTest::qExec(&bench, argc, argv);
    const int missed = goals.finish();
    return failedCases != 0 ? 2 : missed;
}

#include "bench_caldav.moc"
