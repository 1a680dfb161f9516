/*
 * Settles what can be told from the arguments and the environment before a Qt application object
 * exists, then watches over the making of that object. answerCommandLine() and
 * refuseWithoutDisplay() return an exit status to stop with, or nothing to go on; they and
 * hasSwitch() each parse the arguments anew through parseCommandLine(). PlatformStartGuard holds
 * Qt's messages in the file-level `startState` while it lives, so that a platform failure ends in
 * one line. The last functions find a loadable module by the place of the program's binary.
 */
#include "commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The value name decides how the parser reads the next word. If "style" had none, "-style Fusion"
// would leave "Fusion" as a stray argument, and the line would be refused.
struct QtOption {
    const char *name;
    const char *valueName; // nullptr for a switch
    const char *description;
};

// The options that QGuiApplication, QApplication and the X11 platform take
// out of argv themselves; they must pass here unharmed.
constexpr QtOption qtOptions[] = {
    {"platform", "name[:options]", "Platform plugin to use, such as xcb, wayland or offscreen."},
    {"platformpluginpath", "path", "Path to the platform plugins."},
    {"platformtheme", "theme", "Platform theme."},
    {"plugin", "plugin", "Additional plugin to load, may be given more than once."},
    {"qwindowgeometry", "geometry", "Geometry of the first window."},
    {"geometry", "geometry", "Alias for --qwindowgeometry (X11)."},
    {"qwindowtitle", "title", "Title of the first window."},
    {"title", "title", "Alias for --qwindowtitle (X11)."},
    {"qwindowicon", "icon", "Default window icon."},
    {"icon", "icon", "Alias for --qwindowicon (X11)."},
    {"session", "session", "Session to restore."},
    {"display", "display", "X11 display to use instead of $DISPLAY."},
    {"name", "name", "X11 resource name of the windows."},
    {"visual", "id", "ID of the X11 visual to use."},
    {"nograb", nullptr, "Never grab the mouse or the keyboard (X11)."},
    {"dograb", nullptr, "Grab even when running under a debugger (X11)."},
    {"style", "style", "Widget style, such as Fusion."},
    {"stylesheet", "file", "Style sheet to apply."},
    {"reverse", nullptr, "Lay out right to left."},
    {"widgetcount", nullptr, "Report the number of widgets at the end."},
    {"testability", nullptr, "Load the testability plugin."},
    {"qmljsdebugger", "port", "Enable the QML debugger."},
};

QString qs(const char *text) { return QString::fromLatin1(text); }

void setUp(QCommandLineParser &parser, const ProgramInfo &program, bool showQtOptions)
{
    // Qt's own options are single-dash words (-platform); never read them
    // as a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(program.description);
    parser.addOption(QCommandLineOption({qs("h"), qs("help")}, qs("Show this help and exit.")));
    parser.addOption(QCommandLineOption(qs("help-all"), qs("Show this help with Qt's options and exit.")));
    parser.addOption(QCommandLineOption({qs("v"), qs("version")}, qs("Show the version and exit.")));
    // addOption() refuses a name that is already taken, so in a clash the earlier option stands:
    // the built-in ones, then the program's switches, then Qt's.
    for (const ProgramSwitch &own : program.switches)
        parser.addOption(QCommandLineOption(own.name, own.description));
    for (const QtOption &qt : qtOptions) {
        QCommandLineOption option(qs(qt.name), qs(qt.description));
        if (qt.valueName)
            option.setValueName(qs(qt.valueName));
        // Hiding affects the help text alone; the parser still accepts a hidden option.
        if (!showQtOptions)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString helpText(const ProgramInfo &program, bool showQtOptions)
{
    QCommandLineParser parser;
    setUp(parser, program, showQtOptions);
    // Qt's usage line names argv[0] of an application object, and there is
    // none yet; the program's own name reads as the manual page does.
    const QString qtText = parser.helpText();
    // The cut starts at the first newline, which thus ends the new usage line; the rest of Qt's
    // text follows as it is.
    QString text = qs("Usage: %1 [options]").arg(program.name) + qtText.mid(qtText.indexOf(QLatin1Char('\n')));
    if (!showQtOptions)
        text += qs("\nQt's options, such as -platform, -display and -style, are accepted too;"
                   " --help-all lists them.\n");
    return text;
}

// The program name at index 0 stays in: the parser takes the first entry for it and skips it, as
// ownSwitchesAlone() does.
QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

bool has(const QProcessEnvironment &environment, const char *name)
{
    // A variable that is set but empty counts as not set.
    return !environment.value(qs(name)).isEmpty();
}

// What libwayland falls back to when WAYLAND_DISPLAY is not set.
bool hasWaylandDisplay(const QProcessEnvironment &environment)
{
    if (has(environment, "WAYLAND_DISPLAY") || has(environment, "WAYLAND_SOCKET"))
        return true;
    const QString runtime = environment.value(qs("XDG_RUNTIME_DIR"));
    // Only the socket's presence is tested. A stale one passes here, and the failure then shows
    // when Qt tries to connect.
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(qs("wayland-0")));
}

} // namespace

namespace {
// The timer's line, "dawnpost --remind": the program's own switches alone,
// each spelt as the parser takes it. That is a run with those switches, and
// it needs no parser, whose setting up costs more than the rest of a quiet
// reminder's start.
std::optional<CommandLine> ownSwitchesAlone(const ProgramInfo &program, const QStringList &arguments)
{
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const qsizetype dashes = argument.startsWith(QLatin1String("--")) ? 2
                                 : argument.startsWith(QLatin1Char('-')) ? 1
                                                                         : 0;
        // An empty result means "ask the parser", not an error. A word without dashes may be an
        // option's value or a stray argument, and only the parser can tell which.
        if (dashes == 0)
            return std::nullopt;
        const QStringView name = QStringView(argument).sliced(dashes);
        const auto own = std::find_if(program.switches.cbegin(), program.switches.cend(),
                                      [&](const ProgramSwitch &s) { return s.name == name; });
        // One word that is no switch of the program gives the whole line to the parser: "--remind
        // -style Fusion" stops at "-style", and "--remind=1" stops because the name compared is
        // "remind=1".
        if (own == program.switches.cend())
            return std::nullopt;
        // A repeat counts once. For a program that names a and then b, "--b --a --b" gives b, a
        // here and a, b after the reordering below.
        if (!line.switches.contains(own->name))
            line.switches << own->name;
    }
    // In the order the program names them, as the parser gives them.
    QStringList ordered;
    for (const ProgramSwitch &own : program.switches) {
        if (line.switches.contains(own.name))
            ordered << own.name;
    }
    line.switches = ordered;
    return line;
}
} // namespace

CommandLine parseCommandLine(const ProgramInfo &program, const QStringList &arguments)
{
    // The short way leaves `platform` and `displayGiven` at their defaults, which is right because
    // a line it accepts holds no Qt option.
    if (std::optional<CommandLine> line = ownSwitchesAlone(program, arguments))
        return *std::move(line);
    CommandLine line;
    QCommandLineParser parser;
    setUp(parser, program, false);
    const QString tryHelp = qs("\nTry '%1 --help' for more information.\n").arg(program.name);
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Error;
        line.text = parser.errorText() + tryHelp;
        return line;
    }
    // The order of these tests is the precedence: help wins over the version, and both win over a
    // stray argument, so "--help foo" still shows the help.
    if (parser.isSet(qs("help-all"))) {
        line.action = CommandLine::Action::Help;
        line.text = helpText(program, true);
    } else if (parser.isSet(qs("help"))) {
        line.action = CommandLine::Action::Help;
        line.text = helpText(program, false);
    } else if (parser.isSet(qs("version"))) {
        line.action = CommandLine::Action::Version;
        // The text brings its own newline, since answerCommandLine() prints it with fputs(), which
        // adds none.
        line.text = qs("%1 %2\n").arg(program.name, QString::fromLatin1(TOLVANE_VERSION_TEXT));
    } else if (!parser.positionalArguments().isEmpty()) {
        line.action = CommandLine::Action::Error;
        // One arg() call fills both places, so a "%2" typed by the user stays as typed; in two
        // chained calls the second would replace it.
        line.text = qs("unexpected argument '%1': the program takes none.%2")
                        .arg(parser.positionalArguments().constFirst(), tryHelp);
    }
    // Qt takes the last -platform given.
    const QStringList platforms = parser.values(qs("platform"));
    if (!platforms.isEmpty())
        line.platform = platforms.constLast();
    line.displayGiven = parser.isSet(qs("display"));
    for (const ProgramSwitch &own : program.switches) {
        if (parser.isSet(own.name))
            line.switches << own.name;
    }
    return line;
}

// Returns an empty text as soon as one platform in the list may work. With nothing chosen and no
// display at all, "wayland;xcb" collects WAYLAND_DISPLAY and DISPLAY and ends in the last message;
// with DISPLAY set it returns at "xcb".
QString missingDisplay(const CommandLine &line, const QProcessEnvironment &environment)
{
    QString platform = line.platform;
    if (platform.isEmpty())
        platform = environment.value(qs("QT_QPA_PLATFORM"));
    // Without a choice Qt takes Wayland when it finds a compositor and X11 otherwise.
    if (platform.isEmpty())
        platform = qs("wayland;xcb");

    // Qt tries a list of platforms in turn: one that works is enough.
    QStringList wanted;
    for (const QString &entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Options after a colon are cut off, so "xcb:name=value" is looked up as "xcb".
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name == QLatin1String("xcb")) {
            if (line.displayGiven || has(environment, "DISPLAY"))
                return QString();
            wanted << qs("DISPLAY");
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (hasWaylandDisplay(environment))
                return QString();
            wanted << qs("WAYLAND_DISPLAY");
        } else {
            // For a platform such as offscreen no display is checked, so one in the list is enough
            // to let the start go on.
            return QString();
        }
    }
    // "wayland;wayland-egl" notes the same variable twice. Without this the size would be 2, and
    // the last message would name WAYLAND_DISPLAY as both missing variables. Only two different
    // names can get in, so at(0) and at(1) suffice.
    wanted.removeDuplicates();
    if (wanted.isEmpty())
        return QString();
    if (wanted.size() == 1)
        return wanted.constFirst() == QLatin1String("DISPLAY")
            ? qs("cannot open a window: no X11 display (DISPLAY is not set)")
            : qs("cannot open a window: no Wayland display (WAYLAND_DISPLAY is not set)");
    return qs("cannot open a window: no display (neither %1 nor %2 is set)").arg(wanted.at(0), wanted.at(1));
}

std::optional<int> answerCommandLine(const ProgramInfo &program, int argc, char **argv)
{
    // A logon start has no arguments; it pays for nothing here.
    if (argc < 2)
        return std::nullopt;
    const CommandLine line = parseCommandLine(program, argumentList(argc, argv));
    switch (line.action) {
    case CommandLine::Action::Run:
        return std::nullopt;
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(qPrintable(line.text), stdout);
        // Output to a file or pipe is buffered, so a full disk may show only at the flush; the
        // status is then 1 although the text was put together.
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::Error:
        std::fprintf(stderr, "%s: %s", qPrintable(program.name), qPrintable(line.text));
        return 1;
    }
    return 1;
}

std::optional<int> refuseWithoutDisplay(const ProgramInfo &program, int argc, char **argv)
{
    // A line the parser rejects comes back without a platform, so the environment alone decides
    // here; reporting that error is answerCommandLine()'s part.
    const CommandLine line = argc < 2 ? CommandLine() : parseCommandLine(program, argumentList(argc, argv));
    const QString missing = missingDisplay(line, QProcessEnvironment::systemEnvironment());
    if (missing.isEmpty())
        return std::nullopt;
    std::fprintf(stderr, "%s: %s\n", qPrintable(program.name), qPrintable(missing));
    return 1;
}

bool hasSwitch(const ProgramInfo &program, int argc, char **argv, const QString &name)
{
    // For a line the parser rejects this is false, even if the switch is in it: parseCommandLine()
    // returns before it gathers the switches.
    return argc >= 2 && parseCommandLine(program, argumentList(argc, argv)).switches.contains(name);
}

namespace {

// Holds copies of the strings, because a QMessageLogContext only points at them and they need not
// last beyond the handler's call.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString text;
};

// One guard at a time, around one constructor call on the main thread.
struct StartState {
    QString programName;
    QtMessageHandler previous = nullptr;
    QList<HeldMessage> held;
};
// Qt takes a plain function as message handler, with no room for a pointer to the guard, so the
// state has to be reachable from here.
std::optional<StartState> startState;

void pass(QtMessageHandler handler, const HeldMessage &message)
{
    // The context borrows from `message`, which must therefore live until the handler returns.
    const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                     message.category.constData());
    if (handler)
        handler(message.type, context, message.text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message.text));
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // There is no test for an empty state: the guard fills it before installing this handler and
    // clears it only after taking the handler out.
    StartState &state = *startState;
    state.held.append({type, QByteArray(context.category), QByteArray(context.file), QByteArray(context.function),
                       context.line, text});
    if (type != QtFatalMsg)
        return;
    // The platform failure is known only by Qt's wording. A fatal message worded otherwise takes
    // the branch below, which replays everything held, the fatal message last.
    if (!text.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        // Some other fault: as it would have read without the guard.
        for (const HeldMessage &message : std::as_const(state.held))
            pass(state.previous, message);
        // Qt aborts once the handler returns from a fatal message, so the guard's destructor does
        // not replay these a second time.
        return;
    }
    // The platform's first complaint names the display or the plugin. The
    // Wayland plugin's comes without a category and names no socket.
    const QLatin1String noWaylandDisplay("Failed to create wl_display");
    // The fatal text is the fallback when no held message names a cause. The loop stops at the
    // first match, as later complaints tend to follow from it.
    QString reason = text;
    for (const HeldMessage &message : std::as_const(state.held)) {
        if (message.category.startsWith("qt.qpa.") || message.text.startsWith(noWaylandDisplay)) {
            reason = message.text;
            break;
        }
    }
    if (reason.startsWith(noWaylandDisplay)) {
        const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
        reason = qs("could not connect to Wayland display %1: %2").arg(socket, reason);
    }
    // Only the reason's first line is printed, so that a Qt text of several lines still gives one.
    std::fprintf(stderr, "%s: cannot open a window: %s\n", qPrintable(state.programName),
                 qPrintable(reason.section(QLatin1Char('\n'), 0, 0)));
    std::fflush(stderr);
    // Ends the process without destructors, exit handlers or Qt's abort(), as the application
    // object is only half built. _Exit() need not flush stdio, hence the fflush() before it.
    std::_Exit(1);
}

} // namespace

PlatformStartGuard::PlatformStartGuard(const ProgramInfo &program)
{
    // The state comes before the handler, which uses it from the first message on. A second guard
    // alive at the same time would replace this state and save holdMessage itself as the previous
    // handler.
    startState.emplace(StartState{program.name, nullptr, {}});
    startState->previous = qInstallMessageHandler(holdMessage);
}

PlatformStartGuard::~PlatformStartGuard()
{
    // The old handler goes back first: a message logged during the replay would otherwise be
    // appended to the list being walked. The state goes last, since the loop reads from it.
    qInstallMessageHandler(startState->previous);
    for (const HeldMessage &message : std::as_const(startState->held))
        pass(startState->previous, message);
    startState.reset();
}

QStringList modulePlaces(const QString &programDir, const char *name)
{
    const QString file = QLatin1String(name) + QLatin1String(".so");
    const QDir dir(programDir);
    // The order is the preference: beside the program first, then the folder that
    // TOLVANE_MODULES_FROM_BIN names relative to it. cleanPath() takes out any ".." by text alone,
    // without looking at the disk.
    return {dir.filePath(file),
            QDir::cleanPath(QDir(dir.filePath(QString::fromUtf8(TOLVANE_MODULES_FROM_BIN))).filePath(file))};
}

QString programDir()
{
    // Linux's link to the running binary needs neither argv[0] nor an application object. Being
    // canonical, the path is the binary's real folder even when the program was started through a
    // link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString modulePath(const char *name)
{
    const QStringList places = modulePlaces(programDir(), name);
    for (const QString &place : places) {
        if (QFileInfo::exists(place))
            return place;
    }
    // With no module found the first place is returned all the same, so a path from here is no
    // proof that the file exists.
    return places.constFirst();
}
