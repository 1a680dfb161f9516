/*
 * Runs the built programs as child processes and compares exit status, standard output and
 * standard error with what a user at a terminal should see. startBare() gives each run an
 * environment stripped of display settings and a temporary working directory, then applies the
 * row's own changes. The tables cover answers that need no display, refusals when none is set, and
 * displays that are named but cannot be reached. The last test checks the opposite case, in which
 * the program stays running.
 */
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real programs, started as from a terminal without any display: no
// DISPLAY, no WAYLAND_DISPLAY and no QT_QPA_PLATFORM.
namespace {
// TOLVANE_BIN_DIR must be a string literal, since it is joined to "/" at compile time.
QString program(const QString &name) { return QStringLiteral(TOLVANE_BIN_DIR "/") + name; }

// `extra` holds NAME=value assignments, and -NAME for a variable unset.
void startBare(QProcess &process, const QString &name, const QStringList &arguments, const QString &directory,
               const QStringList &extra = QStringList())
{
    // Starts from the caller's environment, so that settings such as library paths still reach the
    // program, and removes only what could lead to a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    // Nowhere for libwayland's default socket either, nor for Qt's fallback
    // from a missing runtime directory.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), directory);
    environment.insert(QStringLiteral("TMPDIR"), directory);
    // Applied last, so a row can undo the steps above: "DISPLAY=:31999" puts back a removed
    // variable, and "-XDG_RUNTIME_DIR" takes away the directory just inserted.
    for (const QString &assignment : extra) {
        if (assignment.startsWith(QLatin1Char('-')))
            environment.remove(assignment.mid(1));
        else
            environment.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
    }
    // Environment and directory must be set before start(), which does not wait for the program;
    // callers wait for it themselves.
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory);
    process.start(program(name), arguments);
}
} // namespace

class tst_Programs : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot first and skips the others if it fails, so a program that was not
    // built is reported by name, not as a series of failed starts.
    void initTestCase()
    {
        for (const char *name : {"tolvane", "dawnpost"})
            QVERIFY2(QFile::exists(program(QString::fromLatin1(name))), name);
    }

    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("outStarts");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("tasks"); // a task file for the working directory, or none

        for (const char *name : {"tolvane", "dawnpost"}) {
            const QByteArray n(name);
            // Puts the program's name in front of the row's, as in "tolvane --help", so both
            // programs can share the table. The return type is spelled out because the row must
            // come back by reference for << to fill it.
            const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s %s", name, what); };
            // Joining with `n` makes the expected text a QByteArray, as the column demands. A bare
            // literal would be stored as a QString, which is why the rows further down wrap theirs
            // in QByteArray().
            row("--help") << QString::fromLatin1(name) << QStringList{QStringLiteral("--help")} << 0
                          << "Usage: " + n + " [options]\n" << QByteArray() << QStringList() << QString();
            row("--help with a Qt option")
                << QString::fromLatin1(name) << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"),
                                                            QStringLiteral("--help")}
                << 0 << "Usage: " + n + " [options]\n" << QByteArray() << QStringList() << QString();
            row("--version") << QString::fromLatin1(name) << QStringList{QStringLiteral("--version")} << 0
                             << n + " " TOLVANE_VERSION_TEXT "\n" << QByteArray() << QStringList() << QString();
            // Errors go to standard error with the program's name in front, and standard output
            // stays empty.
            row("an unknown option") << QString::fromLatin1(name) << QStringList{QStringLiteral("--bogus")} << 1
                                     << QByteArray()
                                     << n + ": Unknown option 'bogus'.\nTry '" + n
                                            + " --help' for more information.\n" << QStringList() << QString();
        }
        QTest::newRow("tolvane, no display")
            << QStringLiteral("tolvane") << QStringList() << 1 << QByteArray()
            << QByteArray("tolvane: cannot open a window: no display (neither WAYLAND_DISPLAY nor DISPLAY is set)\n")
            << QStringList() << QString();
        QTest::newRow("tolvane -platform xcb, no display")
            << QStringLiteral("tolvane") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << 1
            << QByteArray() << QByteArray("tolvane: cannot open a window: no X11 display (DISPLAY is not set)\n")
            << QStringList() << QString();
        // A marked task needs the popup. Qt's fallback for a missing runtime
        // directory is not said on top of the program's own line.
        for (const char *runtime : {"set", "unset"}) {
            // Both rows expect the same text, so an extra line about the runtime directory in the
            // "unset" run makes it fail.
            QTest::addRow("dawnpost, a marked task, no display, XDG_RUNTIME_DIR %s", runtime)
                << QStringLiteral("dawnpost") << QStringList() << 1 << QByteArray()
                << QByteArray("dawnpost: cannot open a window: no display (neither WAYLAND_DISPLAY nor DISPLAY is set)\n")
                << (qstrcmp(runtime, "unset") == 0 ? QStringList{QStringLiteral("-XDG_RUNTIME_DIR")} : QStringList())
                << QStringLiteral(TEST_DATA_DIR "/golden-one-task.txt");
        }
    }

    void answersWithoutDisplay()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, outStarts);
        QFETCH(QByteArray, error);
        QFETCH(QStringList, environment);
        QFETCH(QString, tasks);
        QTemporaryDir work;
        // The copy has to be in place under this name before the start, since the program runs
        // with `work` as its current directory.
        if (!tasks.isEmpty())
            QVERIFY(QFile::copy(tasks, work.filePath(QStringLiteral("tasks.txt"))));
        QProcess process;
        startBare(process, name, arguments, work.path(), environment);
        QVERIFY(process.waitForFinished(60000));
        const QByteArray out = process.readAllStandardOutput();
        // Qt's abort on a missing display would be a crash here, not status 1.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        // Compared in full, so a stray Qt warning fails the row too.
        QCOMPARE(process.readAllStandardError(), error);
        // Every text starts with an empty one, so rows that expect no output need an exact
        // comparison.
        if (outStarts.isEmpty())
            QCOMPARE(out, QByteArray());
        else
            QVERIFY2(out.startsWith(outStarts), out.constData());
    }

    // `names` is the part of the message that tells the user which display or platform failed.
    void unreachablePlatformEndsWithOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("plugin"); // a platform plugin the row needs, or empty

        // No server listens there; Qt finds that out only when it connects.
        QTest::newRow("DISPLAY of no server") << QStringList() << QStringList{QStringLiteral("DISPLAY=:31999")}
                                              << ":31999" << QString();
        QTest::newRow("-display of no server")
            << QStringList{QStringLiteral("-display"), QStringLiteral(":31998")} << QStringList() << ":31998"
            << QString();
        QTest::newRow("a platform without its plugin")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("tolvane-no-such-platform")} << QStringList()
            << "tolvane-no-such-platform" << QString();
        // Without the Wayland plugin the run would fail for another reason and not name the
        // display, so the row asks for the plugin's file.
        QTest::newRow("WAYLAND_DISPLAY of no compositor")
            << QStringList()
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=tolvane-nowhere")}
            << "Wayland display tolvane-nowhere" << QStringLiteral("libqwayland-generic.so");
    }

    void unreachablePlatformEndsWithOneLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, names);
        QFETCH(QString, plugin);
        // Looks in the plugin directory of the Qt this test uses. QSKIP leaves out the current row
        // only.
        if (!plugin.isEmpty()
            && !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).exists(QStringLiteral("platforms/") + plugin))
            QSKIP(qPrintable(plugin + QStringLiteral(" is not installed")));
        QTemporaryDir work;
        QProcess process;
        startBare(process, QStringLiteral("tolvane"), arguments, work.path(), environment);
        QVERIFY(process.waitForFinished(60000));
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(error.startsWith(QLatin1String("tolvane: cannot open a window: ")), qPrintable(error));
        QVERIFY2(error.contains(names), qPrintable(error));
        // One newline in all, and that one at the end, means exactly one line: Qt's own messages
        // about the failed connection must not show up beside it.
        QCOMPARE(error.count(QLatin1Char('\n')), 1);
        QVERIFY(error.endsWith(QLatin1Char('\n')));
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    void qtPlatformOptionReachesQt()
    {
        // The platform chosen on the command line needs no display, so the
        // window comes up and waits for the user instead of being refused.
        QTemporaryDir work;
        QProcess process;
        startBare(process, QStringLiteral("tolvane"),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-style"),
                   QStringLiteral("fusion")},
                  work.path());
        // Needed before the next check: waitForFinished() also returns false for a program that
        // never started, which would look like success.
        QVERIFY(process.waitForStarted(60000));
        // False after three seconds means the program is still running. If it ended early, its
        // standard error becomes the failure message.
        QVERIFY2(!process.waitForFinished(3000), process.readAllStandardError().constData());
        QCOMPARE(process.readAllStandardError(), QByteArray());
        // The window would wait forever, so the program is killed. Waiting afterwards lets it end
        // before `process` and then `work` are destroyed.
        process.kill();
        process.waitForFinished();
    }
};

// Only the child processes deal with a display; the test needs no more than a QCoreApplication.
QTEST_GUILESS_MAIN(tst_Programs)
#include "tst_programs.moc"
