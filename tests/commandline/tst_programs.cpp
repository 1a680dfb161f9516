/*
 * Runs the built executables as child processes and judges them by exit status, standard output
 * and standard error. startBare() prepares a child's environment and working directory and starts
 * it; the slot then waits for the end, or stops the child itself, before it compares. Slots that
 * start a child make their own temporary directory, declared before the QProcess so that the
 * process is gone before the directory is removed. Most expected error texts are compared whole,
 * so one stray warning from Qt makes a case fail.
 */
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real programs, started as from a terminal without any display: no
// DISPLAY, no WAYLAND_DISPLAY and no QT_QPA_PLATFORM.
namespace {
// A program of the build by its name, or any by its path.
QString program(const QString &name)
{
    // The folder also holds the modules, so a module's file name works here too. The absolute path
    // is for programs that a test has copied elsewhere.
    return QDir::isAbsolutePath(name) ? name : QStringLiteral(TOLVANE_BIN_DIR "/") + name;
}

// `extra` holds NAME=value assignments, and -NAME for a variable unset.
void startBare(QProcess &process, const QString &name, const QStringList &arguments, const QString &directory,
               const QStringList &extra = QStringList())
{
    // Starts from the real environment, so that library paths and the like still work, and takes
    // the display variables out. The extras are applied last and can put one of them back.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    // Nowhere for libwayland's default socket either, nor for Qt's fallback
    // from a missing runtime directory.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), directory);
    environment.insert(QStringLiteral("TMPDIR"), directory);
    // "-XDG_RUNTIME_DIR" removes the variable set just above. Otherwise the first equals sign
    // splits name from value, and later ones belong to the value.
    for (const QString &assignment : extra) {
        if (assignment.startsWith(QLatin1Char('-')))
            environment.remove(assignment.mid(1));
        else
            environment.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
    }
    process.setProcessEnvironment(environment);
    // The program looks for tasks.txt in the current directory, so a task file copied into this
    // directory is the one it finds.
    process.setWorkingDirectory(directory);
    // Returns without waiting; the caller has to wait before it reads the exit status.
    process.start(program(name), arguments);
}
} // namespace

class tst_Programs : public QObject {
    Q_OBJECT

private slots:
    // Fails at the start with the name of a program that was not built, instead of in case after
    // case with a process that would not start.
    void initTestCase()
    {
        for (const char *name : {"tolvane", "dawnpost"})
            QVERIFY2(QFile::exists(program(QString::fromLatin1(name))), name);
    }

    // outStarts is only the beginning of the output, but when empty it demands that nothing at all
    // was printed. The error column is compared in full.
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
            // Puts the program in front of the row's name, giving for example "tolvane --help", so
            // the two rounds of the loop don't produce the same names.
            const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s %s", name, what); };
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
        // The platform option narrows the message to the one display that xcb could use.
        QTest::newRow("tolvane -platform xcb, no display")
            << QStringLiteral("tolvane") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << 1
            << QByteArray() << QByteArray("tolvane: cannot open a window: no X11 display (DISPLAY is not set)\n")
            << QStringList() << QString();
        // A marked task needs the popup. Qt's fallback for a missing runtime
        // directory is not said on top of the program's own line.
        for (const char *runtime : {"set", "unset"}) {
            // Both rows expect the same single line. In the "unset" one the minus sign takes away
            // the directory that startBare() has set.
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
        // Copied under the name the program looks for, before it starts. Without a file the
        // directory stays empty.
        if (!tasks.isEmpty())
            QVERIFY(QFile::copy(tasks, work.filePath(QStringLiteral("tasks.txt"))));
        QProcess process;
        startBare(process, name, arguments, work.path(), environment);
        QVERIFY(process.waitForFinished(60000));
        const QByteArray out = process.readAllStandardOutput();
        // Qt's abort on a missing display would be a crash here, not status 1.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        // Compared in full, so an extra line from Qt beside the program's own message would show
        // up here.
        QCOMPARE(process.readAllStandardError(), error);
        if (outStarts.isEmpty())
            QCOMPARE(out, QByteArray());
        else
            QVERIFY2(out.startsWith(outStarts), out.constData());
    }

    void helpIsAsBefore()
    {
        // The lines that were there before --sync came, byte for byte, and
        // the new one in their columns.
        QTemporaryDir work;
        QProcess process;
        startBare(process, QStringLiteral("tolvane"), {QStringLiteral("--help")}, work.path());
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        // Compares the whole output, so a changed space or column fails. The last sentence is one
        // line of output although it is written as two literals.
        QCOMPARE(process.readAllStandardOutput(),
                 QByteArray("Usage: tolvane [options]\n"
                            "Keeps the tasks and deadlines of tasks.txt in the current directory, coloured by\n"
                            "the alert rules, in a window where they are added, edited and deleted.\n"
                            "\n"
                            "Options:\n"
                            "  -h, --help     Show this help and exit.\n"
                            "  --help-all     Show this help with Qt's options and exit.\n"
                            "  -v, --version  Show the version and exit.\n"
                            "  --sync         Sync tasks.txt once with the account's calendar, then exit.\n"
                            "\n"
                            "Qt's options, such as -platform, -display and -style, are accepted too; --help-all "
                            "lists them.\n"));
    }

    // Null and empty differ here: a null account means that no sync.conf is written at all. In the
    // expected errors %1 is replaced by the file's path, which is known only once the temporary
    // directory exists.
    void syncWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("account"); // sync.conf, or none when null
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // %1 is sync.conf's path

        const QStringList sync{QStringLiteral("--sync")};
        QTest::newRow("no account") << sync << QByteArray() << 1
                                    << QStringLiteral("tolvane: no account: %1 does not exist\n");
        QTest::newRow("an account without a server")
            << sync << QByteArray("[Server]\nUser=alice\n") << 1
            << QStringLiteral("tolvane: invalid account: %1 names no server (Url= in [Server])\n");
        // The account is otherwise complete, so it is the Password= key alone that makes it
        // invalid.
        QTest::newRow("a password in clear")
            << sync << QByteArray("[Server]\nUrl=https://dav.example.org/\nUser=alice\nPassword=secret\n") << 1
            << QStringLiteral("tolvane: invalid account: %1 holds a password in clear; use PasswordCommand= or "
                              "the desktop's keyring instead\n");
        // The command is run, and the secret service is not asked instead.
        QTest::newRow("a password command that fails")
            << sync << QByteArray("[Server]\nUrl=https://dav.example.org/\nUser=alice\nPasswordCommand=false\n")
            << 1 << QStringLiteral("tolvane: no password: the password command failed (exit status 1)\n");
        // The command true succeeds without output, while false above fails with status 1. The two
        // cases need different messages.
        QTest::newRow("a password command that prints nothing")
            << sync << QByteArray("[Server]\nUrl=https://dav.example.org/\nUser=alice\nPasswordCommand=true\n")
            << 1 << QStringLiteral("tolvane: no password: the password command printed no password\n");
        // No account exists here either, yet the complaint is about the argument: the command line
        // has to be judged before sync.conf is looked for.
        QTest::newRow("--sync takes no value")
            << QStringList{QStringLiteral("--sync=now")} << QByteArray() << 1
            << QStringLiteral("tolvane: Unexpected value after '--sync'.\nTry 'tolvane --help' for more "
                              "information.\n");
        QTest::newRow("--sync takes no file")
            << QStringList{QStringLiteral("--sync"), QStringLiteral("tasks.txt")} << QByteArray() << 1
            << QStringLiteral("tolvane: unexpected argument 'tasks.txt': the program takes none.\nTry 'tolvane "
                              "--help' for more information.\n");
    }

    void syncWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, account);
        QFETCH(int, status);
        QFETCH(QString, error);
        QTemporaryDir work;
        // XDG_CONFIG_HOME points here, so the account of the user running the tests is neither
        // read nor needed.
        const QString config = work.filePath(QStringLiteral("config"));
        const QString path = config + QStringLiteral("/tolvane/sync.conf");
        if (!account.isNull()) {
            QVERIFY(QDir().mkpath(config + QStringLiteral("/tolvane")));
            // The file lives only in this block. Leaving it closes the file and writes out what is
            // buffered, before the program starts and reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(account), account.size());
        }
        QProcess process;
        startBare(process, QStringLiteral("tolvane"), arguments, work.path(),
                  {QStringLiteral("XDG_CONFIG_HOME=") + config});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // The path is put in for %1, and the text is converted to the local encoding in which the
        // program's bytes are expected.
        QCOMPARE(process.readAllStandardError(), error.replace(QLatin1String("%1"), path).toLocal8Bit());
        QCOMPARE(process.exitCode(), status);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    void syncStoppedWhileAskingForThePassword()
    {
        // As the service's time limit stops it: at once, with one line, and
        // the password command goes with it. The platform is one that needs
        // no display, so that nothing but the run itself keeps it from
        // loading a plugin.
        QTemporaryDir work;
        const QString config = work.filePath(QStringLiteral("config"));
        const QString asked = work.filePath(QStringLiteral("asked"));
        const QString script = work.filePath(QStringLiteral("password.sh"));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/tolvane")));
        QFile command(script);
        QVERIFY(command.open(QIODevice::WriteOnly));
        // The script writes its own process number and then becomes the sleep through exec, which
        // keeps the number. The file therefore names the very process that has to disappear later.
        command.write("#!/bin/sh\necho $$ >'" + asked.toLocal8Bit() + "'\nexec sleep 60\n");
        // Closed here so that the script is complete on disk before anything runs it.
        command.close();
        // Without the permission to execute, the password command could not be started.
        QVERIFY(command.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile account(config + QStringLiteral("/tolvane/sync.conf"));
        QVERIFY(account.open(QIODevice::WriteOnly));
        account.write("[Server]\nUrl=https://dav.example.org/\nUser=alice\nPasswordCommand=" + script.toLocal8Bit()
                      + "\n");
        account.close();
        QProcess process;
        startBare(process, QStringLiteral("tolvane"), {QStringLiteral("--sync")}, work.path(),
                  {QStringLiteral("XDG_CONFIG_HOME=") + config, QStringLiteral("QT_QPA_PLATFORM=offscreen")});
        // Waits until the script has written its number, so the signal arrives while the password
        // is being asked for. The shell creates the file before it writes to it, hence the test
        // for size. A new QFileInfo for each try avoids a remembered size.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(asked).size() > 0, 30000);
        // Headless as --help: no platform plugin was loaded for it.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("tolvane_sync.so"));
        QVERIFY2(!mapped.contains("/platforms/"), mapped.constData());
        // Sends SIGTERM on Unix. A program that did not handle it would be reported as crashed, so
        // the normal exit below shows that it was caught.
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.readAllStandardError(), QByteArray("tolvane: stopped before the round began\n"));
        QCOMPARE(process.exitCode(), 1);
        QFile pid(asked);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const QByteArray sleeper = pid.readAll().trimmed();
        // The entry disappears only when the process has ended and been collected. If the number
        // were empty the path would be /proc/, which exists, and the check would fail.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(sleeper)));
    }

    void syncModuleThatCannotBeLoaded_data()
    {
        QTest::addColumn<QString>("module"); // copied beside the program as its sync module, or none
        QTest::addColumn<QString>("error");  // %1 is the program's folder

        QTest::newRow("none") << QString()
                              << QStringLiteral("tolvane: cannot sync: tolvane_sync.so is not installed (looked "
                                                "for %1/tolvane_sync.so and %2/libexec/tolvane/tolvane_sync.so)\n");
        // dawnpost's module is a real library that can be loaded but lacks the function, so the
        // failure comes at the lookup and not at loading.
        QTest::newRow("a module without the entry")
            << program(QStringLiteral("dawnpost_notify.so"))
            << QStringLiteral("tolvane: cannot sync: %1/tolvane_sync.so has no tolvaneSync()\n");
    }

    void syncModuleThatCannotBeLoaded()
    {
        QFETCH(QString, module);
        QFETCH(QString, error);
        // A copy of the program alone, where no module lies beside it.
        QTemporaryDir work;
        const QString dir = work.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(dir));
        // QFile::copy() carries the permissions over, so the copy can be executed. It lies in a
        // folder named bin because the second place searched is derived from that folder's parent.
        QVERIFY(QFile::copy(program(QStringLiteral("tolvane")), dir + QStringLiteral("/tolvane")));
        if (!module.isEmpty())
            QVERIFY(QFile::copy(module, dir + QStringLiteral("/tolvane_sync.so")));
        QProcess process;
        startBare(process, dir + QStringLiteral("/tolvane"), {QStringLiteral("--sync")}, work.path());
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // The message shows paths with symbolic links resolved, so a temporary directory reached
        // through a link needs the same treatment. %1 is the bin folder and %2 the one above it.
        error.replace(QLatin1String("%1"), QFileInfo(dir).canonicalFilePath())
            .replace(QLatin1String("%2"), QFileInfo(work.path()).canonicalFilePath());
        QCOMPARE(process.readAllStandardError(), error.toLocal8Bit());
        QCOMPARE(process.exitCode(), 1);
    }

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
        // Needs both variables: the platform keeps Qt from choosing another one, and the name has
        // no socket behind it.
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
        // Only the Wayland row names a plugin. Without that plugin Qt would fail for another
        // reason and the message would not name the display.
        if (!plugin.isEmpty()
            && !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).exists(QStringLiteral("platforms/") + plugin))
            QSKIP(qPrintable(plugin + QStringLiteral(" is not installed")));
        QTemporaryDir work;
        QProcess process;
        startBare(process, QStringLiteral("tolvane"), arguments, work.path(), environment);
        QVERIFY(process.waitForFinished(60000));
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        // A normal exit with status 1 rules out the abort with which Qt ends a program whose
        // platform can't be started.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(error.startsWith(QLatin1String("tolvane: cannot open a window: ")), qPrintable(error));
        QVERIFY2(error.contains(names), qPrintable(error));
        // One newline, and that at the end, means exactly one line: Qt's own messages about the
        // platform must not appear beside it.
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
        QVERIFY(process.waitForStarted(60000));
        // Here success is not finishing: after three seconds the program must still be running, as
        // a window waiting for its user does.
        QVERIFY2(!process.waitForFinished(3000), process.readAllStandardError().constData());
        QCOMPARE(process.readAllStandardError(), QByteArray());
        process.kill();
        // Collects the killed process before the slot ends and its working directory is deleted.
        process.waitForFinished();
    }
};

// The test itself needs no display either; the GUI is started only in the child processes.
QTEST_GUILESS_MAIN(tst_Programs)
#include "tst_programs.moc"
