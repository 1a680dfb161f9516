#include "alertagenttest.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTest>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace alerttest;
using testsupport::readFile;

namespace {
const QString agent = QStringLiteral(TOLVANE_BIN_DIR "/dawnpost");

// A run of `dawnpost --remind` in a folder of its own, with no session bus
// to reach (a path where none listens) and a state folder of its own.
struct Run {
    QTemporaryDir work;
    QTemporaryDir state;
    RuntimeDir runtime;
    QProcess process;

    QString tasksPath() const { return work.filePath(QString::fromLatin1(TaskFileName)); }
    QString statePath() const { return state.filePath(QStringLiteral("tolvane/reminded")); }

    void start(const QString &platform, const QStringList &extra = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.dir.path());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + work.filePath(QStringLiteral("no-bus")));
        // With these gone the program can't reach the desktop of whoever runs the tests.
        for (const char *display : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
            environment.remove(QString::fromLatin1(display));
        if (platform.isEmpty())
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        // Applied last, so extra wins over the settings above. The text is cut at the first equals
        // sign: LD_DEBUG=files sets LD_DEBUG to files, and further signs would stay in the value.
        for (const QString &assignment : extra)
            environment.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work.path());
        process.start(agent, {QStringLiteral("--remind")});
    }

    // The body runs before the members are destroyed, so a popup left open by a failed check has
    // ended before its folders are removed.
    ~Run()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// The processes that ended up this test's children without being started
// by it: those a run left behind, which come here as their parent ends.
QList<pid_t> adopted(qint64 started)
{
    QList<pid_t> children;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const QByteArray list = readFile(QStringLiteral("/proc/self/task/%1/children").arg(task));
        for (const QByteArray &pid : list.split(' ')) {
            if (!pid.trimmed().isEmpty() && pid.trimmed().toLongLong() != started)
                children << pid_t(pid.trimmed().toInt());
        }
    }
    return children;
}

void endAll(const QList<pid_t> &children)
{
    for (const pid_t child : children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

// The rule reaches 3 days ahead, so the tasks at 1 and -2 days are marked and the one at 40 is
// not. Dates count from the real today, since the separate process has no test clock.
QByteArray twoMarked()
{
    return taskFile({{QStringLiteral("Pay the rent"), 1}, {QStringLiteral("far off"), 40},
                     {QStringLiteral("Taxes"), -2}},
                    {{3, 0x0000FF, true}}, QDate::currentDate());
}
} // namespace

class tst_RemindRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(QFile::exists(agent), qPrintable(agent));
        // What a run starts apart from itself comes here when the run ends.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void noDesktopYetNoFailure_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QByteArray>("warning");

        QTest::newRow("no state yet") << QByteArray() << QByteArray();
        QTest::newRow("corrupt state") << QByteArray("tolvane-reminded 1\nday yesterday\n") << QByteArray();
    }
    void noDesktopYetNoFailure()
    {
        // The timer's catch-up before the desktop is there: said once for
        // the journal, no failed unit, and the tasks stay to be reminded of.
        QFETCH(QByteArray, state);
        Run run;
        QVERIFY(writeFile(run.tasksPath(), twoMarked()));
        if (!state.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(run.statePath()).path()));
            QVERIFY(writeFile(run.statePath(), state));
        }
        run.start(QString());
        QVERIFY(run.process.waitForFinished(60000));
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), 0);
        QList<QByteArray> lines = run.process.readAllStandardError().split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.at(0).startsWith("dawnpost: no desktop session to remind in yet: "), lines.at(0).constData());
        QVERIFY2(lines.at(0).endsWith("cannot open a window: no display (neither WAYLAND_DISPLAY nor DISPLAY is set)"),
                 lines.at(0).constData());
        QCOMPARE(readFile(run.tasksPath()), twoMarked());
        QCOMPARE(readFile(run.statePath()), state);
        QCOMPARE(adopted(run.process.processId()), QList<pid_t>());
    }

    void withoutServiceThePopupAndNothingAgain()
    {
        Run first;
        QVERIFY(writeFile(first.tasksPath(), twoMarked()));
        first.start(QStringLiteral("offscreen"));
        const qint64 started = first.process.processId();
        // The run ends, the popup stays: in a session of its own, named as
        // the program, so nothing of the timer's service waits for it.
        QVERIFY(first.process.waitForFinished(60000));
        QCOMPARE(first.process.exitCode(), 0);
        QCOMPARE(first.process.readAllStandardError(), QByteArray());
        QTRY_COMPARE_WITH_TIMEOUT(adopted(started).size(), 1, 10000);
        const pid_t popup = adopted(started).constFirst();
        QVERIFY(::getsid(popup) != ::getsid(0));
        QCOMPARE(readFile(QStringLiteral("/proc/%1/comm").arg(popup)), QByteArray("dawnpost\n"));
        // The logon run's popup, for every marked task, recorded once it is up.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first.statePath()), 60000);
        const QByteArray page = readFile(first.runtime.page());
        QVERIFY(page.contains("Pay the rent") && page.contains("Taxes") && !page.contains("far off"));
        QCOMPARE(::waitpid(popup, nullptr, WNOHANG), 0);
        endAll({popup});
        QCOMPARE(readFile(first.tasksPath()), twoMarked());

        // Reminded today: the next run ends at once, loading neither Qt
        // D-Bus nor the GUI, and changes nothing.
        Run again;
        QVERIFY(writeFile(again.tasksPath(), twoMarked()));
        QVERIFY(QDir().mkpath(QFileInfo(again.statePath()).path()));
        const QByteArray state = readFile(first.statePath());
        QVERIFY(writeFile(again.statePath(), state));
        again.start(QString(), {QStringLiteral("LD_DEBUG=files")});
        QVERIFY(again.process.waitForFinished(60000));
        QCOMPARE(again.process.exitCode(), 0);
        const QByteArray loads = again.process.readAllStandardError();
        QVERIFY2(loads.contains("libQt6Core"), "the loader reported nothing");
        for (const char *library : {"libQt6DBus", "libQt6Gui", "dawnpost_notify", "dawnpost_popup"})
            QVERIFY2(!loads.contains(library), library);
        QCOMPARE(readFile(again.statePath()), state);
        QCOMPARE(readFile(again.tasksPath()), twoMarked());
        QVERIFY(!QFileInfo::exists(again.runtime.page()));
    }

    void unreadableTaskFileOneLine()
    {
        Run run;
        // A folder under the file's name can't be read as a file even by root, which permission
        // bits would not ensure.
        QVERIFY(QDir(run.work.path()).mkdir(QString::fromLatin1(TaskFileName)));
        run.start(QStringLiteral("offscreen"));
        QVERIFY(run.process.waitForFinished(60000));
        QCOMPARE(run.process.exitCode(), 1);
        const QByteArray error = run.process.readAllStandardError();
        QVERIFY2(error.startsWith("dawnpost: tasks.txt could not be read: ") && error.count('\n') == 1,
                 error.constData());
        QVERIFY(!QFileInfo::exists(run.statePath()));
    }
};

QTEST_GUILESS_MAIN(tst_RemindRun)
#include "tst_remindrun.moc"
