#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// A switch of the program's own, such as dawnpost's --remind.
struct ProgramSwitch {
    QString name;        // without the dashes
    QString description; // for --help
};

struct ProgramInfo {
    QString name;        // as typed in a shell, "tolvane"
    QString description; // a sentence or two for --help
    QList<ProgramSwitch> switches = {};
};

// The command line as read before any application object exists. Neither
// program takes arguments of its own, only the switches its ProgramInfo
// names; Qt's options (-platform, -style, ...) are accepted here and left
// in argv for the application object.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString text;     // for stdout with Help and Version, for stderr with Error
    QString platform; // -platform's value, empty when not given
    bool displayGiven = false; // -display, which the X11 platform takes
    QStringList switches;      // the program's own switches that were given
};

[[nodiscard]] CommandLine parseCommandLine(const ProgramInfo &program, const QStringList &arguments);

// Why no window can be opened, as one line without the program's name, or
// empty when the platform has a display or needs none. Only X11 and Wayland
// need one; it is looked up as Qt would look for it.
[[nodiscard]] QString missingDisplay(const CommandLine &line, const QProcessEnvironment &environment);

// For a program's main. answerCommandLine prints help, the version or the
// error and gives the exit status when the command line ends the program;
// refuseWithoutDisplay does the same for a missing display. Both give nullopt
// when the program goes on.
[[nodiscard]] std::optional<int> answerCommandLine(const ProgramInfo &program, int argc, char **argv);
[[nodiscard]] std::optional<int> refuseWithoutDisplay(const ProgramInfo &program, int argc, char **argv);
// Whether the program's own switch `name` is on the command line.
[[nodiscard]] bool hasSwitch(const ProgramInfo &program, int argc, char **argv, const QString &name);

// Held while the application object is made. A display that is named but
// cannot be reached (a stale DISPLAY, a server that has gone) is found only
// then, and Qt aborts with several lines; under the guard the program ends
// instead with one line, the platform's own reason, and status 1. Qt's
// messages meanwhile are held back and passed on when the guard goes.
class PlatformStartGuard {
public:
    explicit PlatformStartGuard(const ProgramInfo &program);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard &) = delete;
    PlatformStartGuard &operator=(const PlatformStartGuard &) = delete;
};

// A module of the programs, NAME.so, which they load only when a run needs
// what it links. It lies beside the program's own resolved path
// (/proc/self/exe), so that a link in bin/ to a program elsewhere works,
// or, for tolvane in bin/, in the private folder beside dawnpost.
// The first of those places that holds it, or the first looked at.
[[nodiscard]] QString modulePath(const char *name);
// The places looked at for a program in `programDir`, in turn.
[[nodiscard]] QStringList modulePlaces(const QString &programDir, const char *name);
// The folder of the program's own resolved path.
[[nodiscard]] QString programDir();
