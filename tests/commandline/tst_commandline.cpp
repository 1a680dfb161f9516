/*
 * Feeds argument lists and made-up environments to parseCommandLine(), missingDisplay() and
 * modulePlaces() and compares what they return; no program is started. parse() supplies the
 * program name that has to lead the list, and environmentOf() builds an environment holding
 * nothing but a row's own assignments. The display checks chain the two: the parsed line goes into
 * missingDisplay() together with the environment, because an option can override a variable.
 */
#include "commandline.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Action = CommandLine::Action;
// Lets the enum travel through the test data columns. The alias above names the same type, so
// columns declared with Action are covered.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {
// Has no switches of its own; ownSwitches() builds another program for those.
const ProgramInfo program{QStringLiteral("tolvane"), QStringLiteral("Keeps deadlines.")};

// The list starts with the program's name, as QCoreApplication::arguments() does, so rows hold
// only what follows it.
CommandLine parse(const QStringList &arguments)
{
    return parseCommandLine(program, QStringList{QStringLiteral("tolvane")} + arguments);
}

// Starts empty, so the display, platform and runtime directory of the machine running the tests
// can't leak in. Only the first equals sign splits: "QT_QPA_PLATFORM=vnc:size=640x480" gives the
// value "vnc:size=640x480", and "DISPLAY=" gives an empty one.
QProcessEnvironment environmentOf(const QStringList &assignments)
{
    QProcessEnvironment environment;
    for (const QString &assignment : assignments)
        environment.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
    return environment;
}
} // namespace

class tst_CommandLine : public QObject {
    Q_OBJECT

private slots:
    // textHas is a fragment of the expected text. An empty one matches anything, so for the Run
    // rows the stricter check is in actions().
    void actions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("textHas");

        QTest::newRow("no arguments run") << QStringList() << Action::Run << QString();
        QTest::newRow("--help shows usage and description")
            << QStringList{QStringLiteral("--help")} << Action::Help << "Usage: tolvane [options]\nKeeps deadlines.";
        QTest::newRow("-h is --help") << QStringList{QStringLiteral("-h")} << Action::Help << "Usage: tolvane";
        QTest::newRow("--help-all lists Qt's options")
            << QStringList{QStringLiteral("--help-all")} << Action::Help << "--platform <name[:options]>";
        QTest::newRow("--version shows the product version")
            << QStringList{QStringLiteral("--version")} << Action::Version << "tolvane " TOLVANE_VERSION_TEXT "\n";
        QTest::newRow("-v is --version") << QStringList{QStringLiteral("-v")} << Action::Version << "tolvane ";
        // "offscreen" has to be taken as the value of -platform; read as an argument of its own it
        // would be an error before help is reached.
        QTest::newRow("help wins over a Qt option before it")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help")}
            << Action::Help << "Usage:";
        // The last -v is the window title, not a request for the version, so the parser has to
        // know which of Qt's options take a value.
        QTest::newRow("Qt's options with values run")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-style"),
                           QStringLiteral("fusion"), QStringLiteral("-qwindowtitle"), QStringLiteral("-v")}
            << Action::Run << QString();
        // Covers options without a value, a value attached with an equals sign, and the spelling
        // with two dashes.
        QTest::newRow("Qt's switches and -style= run")
            << QStringList{QStringLiteral("-reverse"), QStringLiteral("-style=fusion"), QStringLiteral("--nograb")}
            << Action::Run << QString();
        QTest::newRow("an unknown option is an error")
            << QStringList{QStringLiteral("--bogus")} << Action::Error << "Unknown option 'bogus'";
        // A word after one dash is one long name, as with Qt's own options. Unpacked into -h and
        // -v it would show the help instead.
        QTest::newRow("a word of one-letter options is one unknown option")
            << QStringList{QStringLiteral("-hv")} << Action::Error << "Unknown option 'hv'";
        QTest::newRow("a file name is an error")
            << QStringList{QStringLiteral("tasks.txt")} << Action::Error << "unexpected argument 'tasks.txt'";
        QTest::newRow("a Qt option without its value is an error")
            << QStringList{QStringLiteral("-platform")} << Action::Error << "Missing value after '-platform'";
    }

    void actions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, textHas);
        const CommandLine line = parse(arguments);
        QCOMPARE(line.action, action);
        QVERIFY2(line.text.contains(textHas), qPrintable(line.text));
        // Whatever the error was, the text closes with the hint to --help.
        if (action == Action::Error)
            QVERIFY(line.text.endsWith(QLatin1String("Try 'tolvane --help' for more information.\n")));
        // A line that simply runs has nothing to print.
        if (action == Action::Run)
            QVERIFY(line.text.isEmpty());
    }

    // Plain help mentions --help-all but leaves Qt's options out, and its usage line has to carry
    // the real program name instead of a placeholder.
    void helpHidesQtOptionsUntilAsked()
    {
        const QString help = parse({QStringLiteral("--help")}).text;
        QVERIFY(!help.contains(QLatin1String("--platform <")));
        QVERIFY(help.contains(QLatin1String("--help-all")));
        QVERIFY(!help.contains(QLatin1String("<executable_name>")));
    }

    // The switches column holds names without dashes. It is compared for errors and help as well,
    // so it also fixes what is recorded when the program won't run.
    void ownSwitches_data()
    {
        QTest::addColumn<bool>("programHasIt");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("switches");

        const QStringList remind{QStringLiteral("remind")};
        QTest::newRow("given") << true << QStringList{QStringLiteral("--remind")} << Action::Run << remind;
        QTest::newRow("single dash, as Qt's options")
            << true << QStringList{QStringLiteral("-remind")} << Action::Run << remind;
        QTest::newRow("with a Qt option")
            << true << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--remind")}
            << Action::Run << remind;
        QTest::newRow("not given") << true << QStringList() << Action::Run << QStringList();
        QTest::newRow("not the program's") << false << QStringList{QStringLiteral("--remind")} << Action::Error
                                           << QStringList();
        // An attached value makes the whole word an error, and the switch does not count as given.
        QTest::newRow("takes no value") << true << QStringList{QStringLiteral("--remind=now")} << Action::Error
                                        << QStringList();
        // The switch alone is read without the parser; these must come out
        // as the parser has them.
        QTest::newRow("given twice, once in each spelling")
            << true << QStringList{QStringLiteral("--remind"), QStringLiteral("-remind")} << Action::Run << remind;
        // Only one or two dashes may be stripped; "---remind" must not be reduced to "remind".
        QTest::newRow("three dashes are another option")
            << true << QStringList{QStringLiteral("---remind")} << Action::Error << QStringList();
        // The dash is refused as an argument, but the switch before it is still recorded.
        QTest::newRow("a bare dash is an argument") << true << QStringList{QStringLiteral("--remind"), QStringLiteral("-")}
                                                    << Action::Error << remind;
        QTest::newRow("names are case-sensitive")
            << true << QStringList{QStringLiteral("--Remind")} << Action::Error << QStringList();
        // The double dash only ends the options. With nothing behind it there is no argument to
        // refuse.
        QTest::newRow("after the end of options")
            << true << QStringList{QStringLiteral("--remind"), QStringLiteral("--")} << Action::Run << remind;
        // Help decides the action, yet the switch stays in the list, so a caller has to look at
        // the action first.
        QTest::newRow("beside --help") << true << QStringList{QStringLiteral("--remind"), QStringLiteral("--help")}
                                       << Action::Help << remind;
    }

    void ownSwitches()
    {
        QFETCH(bool, programHasIt);
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QStringList, switches);
        ProgramInfo agent{QStringLiteral("dawnpost"), QStringLiteral("Reminds.")};
        if (programHasIt)
            agent.switches << ProgramSwitch{QStringLiteral("remind"), QStringLiteral("Send a reminder.")};
        // Calls the function directly because parse() is tied to the program without switches.
        const CommandLine line = parseCommandLine(agent, QStringList{QStringLiteral("dawnpost")} + arguments);
        QCOMPARE(line.action, action);
        QCOMPARE(line.switches, switches);
        // A switch the program has must also be listed in its help.
        if (programHasIt) {
            const QString help = parseCommandLine(agent, {QStringLiteral("dawnpost"), QStringLiteral("--help")}).text;
            QVERIFY2(help.contains(QLatin1String("--remind")), qPrintable(help));
        }
    }

    // -display is only noted as given; its value is not kept in either column.
    void platformAndDisplayAreRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("displayGiven");

        QTest::newRow("none") << QStringList() << QString() << false;
        QTest::newRow("-platform") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")}
                                   << "offscreen" << false;
        // The later option replaces the earlier one, and the plugin options after the colon stay
        // part of the value.
        QTest::newRow("--platform, the last one counts")
            << QStringList{QStringLiteral("--platform"), QStringLiteral("xcb"), QStringLiteral("-platform"),
                           QStringLiteral("vnc:size=800x600")}
            << "vnc:size=800x600" << false;
        QTest::newRow("-display") << QStringList{QStringLiteral("-display"), QStringLiteral(":3")} << QString()
                                  << true;
    }

    void platformAndDisplayAreRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QFETCH(bool, displayGiven);
        const CommandLine line = parse(arguments);
        QCOMPARE(line.platform, platform);
        QCOMPARE(line.displayGiven, displayGiven);
    }

    // The missing column leaves out the common prefix "cannot open a window: ", which
    // missingDisplay() adds before comparing.
    void missingDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("missing"); // empty: a window can be opened

        // The order of the names matters: the default looks for Wayland first, while the list
        // "xcb;wayland" further down expects DISPLAY first.
        const QString neither = QStringLiteral("no display (neither WAYLAND_DISPLAY nor DISPLAY is set)");
        const QString noX11 = QStringLiteral("no X11 display (DISPLAY is not set)");
        const QString noWayland = QStringLiteral("no Wayland display (WAYLAND_DISPLAY is not set)");
        const QStringList none;

        QTest::newRow("default, nothing set") << none << none << neither;
        QTest::newRow("default, empty DISPLAY counts as unset") << none << QStringList{"DISPLAY="} << neither;
        QTest::newRow("default, DISPLAY") << none << QStringList{"DISPLAY=:0"} << QString();
        QTest::newRow("default, WAYLAND_DISPLAY") << none << QStringList{"WAYLAND_DISPLAY=wayland-1"} << QString();
        // Once xcb is chosen only DISPLAY counts, so a running Wayland session does not help.
        QTest::newRow("xcb in the environment, only Wayland")
            << none << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"} << noX11;
        QTest::newRow("wayland in the environment, only DISPLAY")
            << none << QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=:0"} << noWayland;
        QTest::newRow("wayland-egl needs Wayland too") << none << QStringList{"QT_QPA_PLATFORM=wayland-egl"}
                                                       << noWayland;
        QTest::newRow("WAYLAND_SOCKET is a Wayland display")
            << none << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_SOCKET=3"} << QString();
        // The part after the colon has to be cut off before the name is compared, otherwise this
        // would not be recognised as xcb.
        QTest::newRow("xcb with options") << none << QStringList{"QT_QPA_PLATFORM=xcb:nobackingstore"} << noX11;
        QTest::newRow("offscreen needs none") << none << QStringList{"QT_QPA_PLATFORM=offscreen"} << QString();
        QTest::newRow("vnc with options needs none") << none << QStringList{"QT_QPA_PLATFORM=vnc:size=640x480"}
                                                     << QString();
        // xcb fails for want of DISPLAY, but minimal needs no display, so there is nothing to
        // report.
        QTest::newRow("a list is fine when one entry works")
            << none << QStringList{"QT_QPA_PLATFORM=xcb;minimal"} << QString();
        QTest::newRow("a list names what each entry lacks")
            << none << QStringList{"QT_QPA_PLATFORM=xcb;wayland"}
            << QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        // Only the option's platform is examined; the xcb in the environment would have been
        // refused.
        QTest::newRow("-platform overrides the environment")
            << QStringList{"-platform", "offscreen"} << QStringList{"QT_QPA_PLATFORM=xcb"} << QString();
        QTest::newRow("-platform xcb without DISPLAY")
            << QStringList{"-platform", "xcb"} << QStringList{"WAYLAND_DISPLAY=wayland-0"} << noX11;
        // DISPLAY is not set here, so the option alone has to satisfy xcb.
        QTest::newRow("-display is an X11 display") << QStringList{"-display", ":5"}
                                                    << QStringList{"QT_QPA_PLATFORM=xcb"} << QString();
    }

    void missingDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, missing);
        // The leading colons reach the function, which the slot of the same name hides.
        const QString why = ::missingDisplay(parse(arguments), environmentOf(environment));
        if (missing.isEmpty())
            QCOMPARE(why, QString());
        else
            QCOMPARE(why, QStringLiteral("cannot open a window: ") + missing);
    }

    void modulesBesideTheProgramThenInThePrivateFolder()
    {
        // dawnpost in libexec/tolvane/ has its modules beside it; tolvane in
        // bin/ finds them there too.
        QCOMPARE(modulePlaces(QStringLiteral("/usr/libexec/tolvane"), "dawnpost_notify").constFirst(),
                 QStringLiteral("/usr/libexec/tolvane/dawnpost_notify.so"));
        // The second place is found from the program's own folder: up from /usr/bin to /usr, then
        // down into libexec/tolvane. The parentheses around the list keep its comma from splitting
        // the macro's arguments.
        QCOMPARE(modulePlaces(QStringLiteral("/usr/bin"), "tolvane_sync"),
                 (QStringList{QStringLiteral("/usr/bin/tolvane_sync.so"),
                              QStringLiteral("/usr/libexec/tolvane/tolvane_sync.so")}));
    }

    void waylandFallsBackToItsDefaultSocket()
    {
        // libwayland looks for wayland-0 in the runtime directory when
        // WAYLAND_DISPLAY is not set.
        QTemporaryDir runtime;
        QProcessEnvironment environment = environmentOf({QStringLiteral("QT_QPA_PLATFORM=wayland")});
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The runtime directory exists but is empty, so wayland is still refused. This makes the
        // success below depend on the file alone.
        QVERIFY(!::missingDisplay(CommandLine(), environment).isEmpty());
        // An ordinary file will do: the check asks whether the name exists and does not connect to
        // it.
        QFile socket(QDir(runtime.path()).filePath(QStringLiteral("wayland-0")));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();
        QCOMPARE(::missingDisplay(CommandLine(), environment), QString());
    }
};

// Suits code that must decide about displays before any GUI application exists: the tests run
// without one themselves.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
