/*
 * Starts the built agent as a child process and judges it from outside, by its exit status, its
 * output and the page it leaves in the runtime directory. Each such test makes a temporary working
 * directory, usually with a task file in it, and a separate runtime directory, then hands both to
 * startAgent, which builds the environment. Runs that mark nothing must end at once without the
 * GUI, while runs that mark a task must show the popup or fail with a reason. The last test calls
 * the preparation step inside the test process instead, to see the report and the global task
 * store that a child would keep to itself.
 */
#include "alertagenttest.h"
#include "workfolder.h"

#include "dawnpost.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTest>

using namespace alerttest;

namespace {
// TOLVANE_BIN_DIR has to be a string literal, since it is joined to the program name at compile
// time.
const QString agent = QStringLiteral(TOLVANE_BIN_DIR "/dawnpost");

// The page of a run that marked nothing, but for the heading's wording.
bool isEmptyPage(const QByteArray &page)
{
    // Four lines that each end in CR LF split into five pieces, the fifth empty. The size is
    // tested first, so a short or empty page gives false before an index is used.
    const QList<QByteArray> lines = page.split('\n');
    return lines.size() == 5 && lines[0] == "<head><title>Alerts</title></head>\r" && lines[1] == "<body>\r"
        && lines[2].startsWith("<h1>") && lines[2].endsWith("</h1>\r") && lines[3] == "</body></html>\r"
        && lines[4].isEmpty();
}

QByteArray readAll(const QString &path) { return testsupport::readFile(path); }

// Returns as soon as the start is requested. A caller learns of a failed start from its own wait,
// and must keep both directories alive for as long as the process runs.
void startAgent(QProcess &process, const QString &program, const QString &directory, const RuntimeDir &runtime,
                const QString &platform, const QProcessEnvironment &extra = QProcessEnvironment())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.dir.path());
    // An empty platform leaves Qt to its default, which wants a display.
    if (platform.isEmpty())
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Without this, a test run on a desktop would hand its own display to the agent, and the cases
    // without a display would find one.
    for (const char *display : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        environment.remove(QString::fromLatin1(display));
    // Comes after the removals and overrides what is there, so a test can put DISPLAY back with a
    // value of its own.
    environment.insert(extra);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory);
    process.start(program, QStringList());
}
} // namespace

class tst_Dawnpost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Holds for this process alone; a started agent does not inherit it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(QFile::exists(agent), qPrintable(agent));
    }

    void nothingMarkedEndsAtOnce_data()
    {
        // Each row must give the same outcome: status 0, no output and an empty page. The rows
        // differ in what the agent finds when it starts.
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("platform");

        QTest::newRow("offscreen") << true << "offscreen";
        // Any start of the GUI would abort the program without its plugin.
        QTest::newRow("no platform plugin at all") << true << "tolvane-no-such-platform";
        // A missing task file is no error: the page is still written, and no task file is created.
        QTest::newRow("no task file") << false << "offscreen";
        QTest::newRow("no display and no platform chosen") << true << "";
    }

    void nothingMarkedEndsAtOnce()
    {
        QFETCH(bool, withFile);
        QFETCH(QString, platform);
        QTemporaryDir work;
        RuntimeDir runtime;
        // Rules with and without popup; the one with popup covers no task
        // (only those five days overdue), the other covers one.
        if (withFile)
            QVERIFY(writeFile(work.filePath(QString::fromLatin1(TaskFileName)),
                              taskFile({{QStringLiteral("far"), 30}, {QStringLiteral("near"), 1}},
                                       {{-5, 0x0000FF, true}, {5, 0x00FF00, false}}, QDate::currentDate())));
        // The page of the previous run is replaced.
        QVERIFY(writeFile(runtime.page(), QByteArray(10000, 'x')));

        QProcess process;
        startAgent(process, agent, work.path(), runtime, platform);
        // False after 60 seconds or when the program could not start, so a hanging agent fails the
        // test instead of blocking it.
        QVERIFY(process.waitForFinished(60000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        // The old content is longer than an empty page. Had it been overwritten without being cut
        // off, some of the x's would stand after the last line and isEmptyPage would refuse them.
        const QByteArray page = readAll(runtime.page());
        QVERIFY2(isEmptyPage(page), page.left(200).constData());
        // Only the page: no temporary file left, nothing written beside the task file.
        QCOMPARE(QDir(runtime.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("al.html")});
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 withFile ? QStringList{QString::fromLatin1(TaskFileName)} : QStringList());
    }

    void quietStartLoadsNoGui()
    {
        // What keeps a quiet logon cheap: the GUI libraries are never loaded.
        QTemporaryDir work;
        RuntimeDir runtime;
        QVERIFY(writeFile(work.filePath(QString::fromLatin1(TaskFileName)),
                          taskFile({{QStringLiteral("far"), 30}}, {{5, 0x0000FF, true}}, QDate::currentDate())));
        // With this setting the dynamic loader reports on stderr the files it loads, including
        // those opened later while the program runs.
        QProcessEnvironment loaderReport;
        loaderReport.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        QProcess process;
        startAgent(process, agent, work.path(), runtime, QStringLiteral("offscreen"), loaderReport);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray loads = process.readAllStandardError();
        // Proves that the report exists. The three checks below look for absent names and would
        // also pass on no output at all.
        QVERIFY2(loads.contains("libQt6Core"), "the loader reported nothing");
        QVERIFY(!loads.contains("libQt6Gui"));
        QVERIFY(!loads.contains("libQt6Widgets"));
        QVERIFY(!loads.contains("dawnpost_popup"));
    }

    void markedShowsThePopup()
    {
        QTemporaryDir work;
        RuntimeDir runtime;
        QVERIFY(writeFile(work.filePath(QString::fromLatin1(TaskFileName)),
                          taskFile({{QStringLiteral("Pay the rent"), 1}}, {{3, 0x0000FF, true}}, QDate::currentDate())));
        QProcess process;
        startAgent(process, agent, work.path(), runtime, QStringLiteral("offscreen"));
        // Polled, because the agent stays alive behind its popup, so its end cannot serve as the
        // sign that the page is there.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(runtime.page()).contains("Pay the rent"), 60000);
        // The popup is up and waits for the user.
        QVERIFY(!process.waitForFinished(1000));
        // Needed beside the wait above, which also returns false for a process that has already
        // ended.
        QCOMPARE(process.state(), QProcess::Running);
        // Nobody will close this popup, so the process is killed, then waited for so that it is
        // gone before the QProcess is destroyed.
        process.kill();
        process.waitForFinished();
    }

    void markedWithoutDisplayEndsWithReason_data()
    {
        // An empty display means that DISPLAY stays unset. The error is compared whole, with its
        // newline, so a further line on stderr fails the test.
        QTest::addColumn<QString>("display");
        QTest::addColumn<QByteArray>("error");

        QTest::newRow("no display")
            << QString() << QByteArray("dawnpost: cannot open a window: no display (neither WAYLAND_DISPLAY nor DISPLAY is set)\n");
        // Found only when Qt connects: no server listens there.
        QTest::newRow("DISPLAY of no server")
            << QStringLiteral(":31999") << QByteArray("dawnpost: cannot open a window: could not connect to display :31999\n");
    }

    void markedWithoutDisplayEndsWithReason()
    {
        // A logon with no display to show the popup on: one line on stderr
        // and status 1, not Qt's abort. The page is written all the same.
        QFETCH(QString, display);
        QFETCH(QByteArray, error);
        QTemporaryDir work;
        RuntimeDir runtime;
        QVERIFY(writeFile(work.filePath(QString::fromLatin1(TaskFileName)),
                          taskFile({{QStringLiteral("Pay the rent"), 1}}, {{3, 0x0000FF, true}}, QDate::currentDate())));
        QProcessEnvironment withDisplay;
        if (!display.isEmpty())
            withDisplay.insert(QStringLiteral("DISPLAY"), display);
        QProcess process;
        // The empty platform makes startAgent drop QT_QPA_PLATFORM. With "offscreen" Qt would need
        // no display, and the popup would open.
        startAgent(process, agent, work.path(), runtime, QString(), withDisplay);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError(), error);
        QVERIFY(readAll(runtime.page()).contains("Pay the rent"));
    }

    void withoutItsPopupModuleTheAgentFails()
    {
        QTemporaryDir work, bin;
        RuntimeDir runtime;
        // The copy stands alone in a new directory, so nothing that is installed beside the real
        // program can be found next to it. QFile::copy keeps the permissions, so the copy can be
        // run.
        const QString lonely = bin.filePath(QStringLiteral("dawnpost"));
        QVERIFY(QFile::copy(agent, lonely));
        QVERIFY(writeFile(work.filePath(QString::fromLatin1(TaskFileName)),
                          taskFile({{QStringLiteral("Pay the rent"), 1}}, {{3, 0x0000FF, true}}, QDate::currentDate())));
        QProcess process;
        startAgent(process, lonely, work.path(), runtime, QStringLiteral("offscreen"));
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("cannot show the popup"));
        QVERIFY(readAll(runtime.page()).contains("Pay the rent"));
    }

    // The rule for 5 days covers the tasks at -1, 1 and 3 days but not the one at 40. The file
    // lists them out of order, so the order on the page must come from sorting.
    void preparationOrdersByDueDate()
    {
        RuntimeDir runtime;
        const QDate today = QDate::currentDate();
        AlertReport report;
        {
            // The block ends the work folder's life before the checks; the report and the global
            // store must hold what they need without it.
            const testsupport::WorkFolder work;
            QVERIFY(work.isValid());
            QVERIFY(writeFile(work.filePath(QString::fromLatin1(TaskFileName)),
                              taskFile({{QStringLiteral("in three days"), 3},
                                        {QStringLiteral("not marked"), 40},
                                        {QStringLiteral("yesterday"), -1},
                                        {QStringLiteral("tomorrow"), 1}},
                                       {{5, 0x0000FF, true}}, today)));
            // Put back right after the call. No check that can return early may stand between
            // setting and restoring, or later code would see this test's directory.
            const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.dir.path()));
            // A value other than the expected 2, so the check below proves that the preparation
            // sets the mode itself.
            taskStore().sortMode = 11;
            report = prepareAlertReport();
            qputenv("XDG_RUNTIME_DIR", previousRuntime);
        }

        QVERIFY(report.written);
        QVERIFY(report.page.anyMarked);
        QCOMPARE(report.path, runtime.page());
        QCOMPARE(readAll(runtime.page()), report.page.bytes);
        QCOMPARE(taskStore().sortMode, qint16(2));
        QCOMPARE(taskStore().taskCount, qint16(4));
        const QByteArray &page = report.page.bytes;
        // indexOf gives -1 for a missing title. The first test below rules that out for
        // "yesterday", and the rising order then rules it out for the other two.
        const qsizetype yesterday = page.indexOf("yesterday"), tomorrow = page.indexOf("tomorrow"),
                        later = page.indexOf("in three days");
        QVERIFY(yesterday > 0 && yesterday < tomorrow && tomorrow < later);
        QVERIFY(!page.contains("not marked"));
        // One table for each marked task, so 3 although the store holds 4.
        QCOMPARE(page.count("<table "), 3);
    }
};

// Creates no GUI application, so this test program itself runs without a display.
QTEST_GUILESS_MAIN(tst_Dawnpost)
#include "tst_dawnpost.moc"
