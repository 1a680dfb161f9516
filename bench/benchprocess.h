#pragma once

// What the benches share: the clock, starting a program in a folder,
// counting its instructions, (with the X client library) seeing its window
// reach the screen, and the goals they check.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace bench {

// Seconds on the monotonic clock, which every process shares.
double now();

// Starts `program` in `directory`. With `out` its standard output goes
// there; a quiet one's standard error goes to /dev/null.
pid_t spawn(const QString &program, const QString &directory, const QList<QByteArray> &arguments = {},
            int out = -1, bool quiet = false);

// Sets an environment variable, or with a null value removes it, for as
// long as it lives; what the programs started meanwhile see.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value);
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    ~ScopedEnv();

private:
    QByteArray name;
    std::optional<QByteArray> old;
};

// Whether valgrind is on the PATH; without it, instructions() gives nothing.
bool haveValgrind();
// The instructions a run of `program` in `directory` executes from its
// start to its end, under valgrind's callgrind; nothing when it does not
// end with status 0. Unlike its time, the count does not follow the load
// of the machine.
std::optional<std::uint64_t> instructions(const QString &program, const QString &directory,
                                          const QList<QByteArray> &arguments = {});
// The same counted only inside the function `function` (callgrind's
// --toggle-collect pattern, e.g. "loadTasksFrom*") and what it calls.
std::optional<std::uint64_t> instructionsIn(const QByteArray &function, const QString &program,
                                            const QString &directory, const QList<QByteArray> &arguments = {});

// The goals a bench checks. Each figure is kept as its line is printed;
// at the end the summary says pass or fail for each, and the bench exits
// with what finish() returns.
class Goals {
public:
    // The figure against the most it may be; returns the "(goal <= limit)"
    // that its printed line ends with.
    QByteArray atMost(const QByteArray &name, double value, double limit);
    // A goal met or not, as `how` says.
    void check(const QByteArray &name, bool met, const QByteArray &how);
    // A goal the figures could not decide (the noise larger than what is
    // compared); said in the summary, not counted as missed.
    void undecided(const QByteArray &name, const QByteArray &how);
    // Runs a bench as a child, its output passed on, the goals it reports
    // taken as this one's; false when it did not end with status 0 or 1.
    bool runChild(const QString &program, const QList<QByteArray> &arguments = {});
    // Prints one line a goal and returns 0 when all are met, else 1. In a
    // child run by runChild, hands the goals to the parent instead.
    int finish() const;

private:
    enum class Verdict { pass, fail, undecided };
    struct Goal {
        QByteArray name;
        Verdict verdict;
        QByteArray how;
    };
    std::vector<Goal> goals;
};

#ifdef TOLVANE_BENCH_XCB
// Waits until the X server has handled every request sent on the
// connection (an xcb_connection_t) so far: what a program has drawn is
// then on the screen.
void roundTrip(void *connection);

struct OnScreen {
    double mapped;   // seconds from the spawn to the window mapped
    double painted;  // and to its centre pixel no longer what the screen showed there
    int width;
    int height;
    long maxRssKb;   // peak resident memory up to the end of the paint check
};

// Watches the display for the windows of the programs it starts.
class ScreenProbe {
public:
    ScreenProbe() = default;
    ScreenProbe(const ScreenProbe &) = delete;
    ScreenProbe &operator=(const ScreenProbe &) = delete;
    ~ScreenProbe();

    bool open();
    // The first top-level window of the started program (by its
    // _NET_WM_PID, as other programs may map windows meanwhile) until it is
    // mapped and painted; the program is killed then. Only that window is
    // watched: a window of Qt's has no background of its own, so until the
    // program paints, its centre shows what the screen showed there before
    // the program started (best the black root of `Xvfb -br`), and the
    // first change from that is the paint. Nothing after 10 s.
    std::optional<OnScreen> timeToScreen(const QString &program, const QString &directory,
                                         const QList<QByteArray> &arguments = {});

private:
    struct Connection;
    Connection *d = nullptr;
};
#endif

} // namespace bench
