#pragma once

// What the benches that time whole programs share: the clock, starting a
// program in a folder, and (with the X client library) seeing its window
// reach the screen.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace bench {

// Seconds on the monotonic clock, which every process shares.
double now();

// Starts `program` in `directory`. With `out` its standard output goes
// there; a quiet one's standard error goes to /dev/null.
pid_t spawn(const QString &program, const QString &directory, const QList<QByteArray> &arguments = {},
            int out = -1, bool quiet = false);

#ifdef TOLVANE_BENCH_XCB
struct OnScreen {
    double mapped;   // seconds from the spawn to the window mapped
    double painted;  // and to its centre pixel no longer the root's black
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
    // mapped and painted; the program is killed then. Nothing after 10 s.
    std::optional<OnScreen> timeToScreen(const QString &program, const QString &directory,
                                         const QList<QByteArray> &arguments = {});
    // Whether the root is black, as `Xvfb -br` leaves it, so that the
    // first non-black pixel is the program's paint.
    bool rootIsBlack();

private:
    struct Connection;
    Connection *d = nullptr;
};
#endif

} // namespace bench
