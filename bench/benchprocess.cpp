/*
 * Starts child programs and, where TOLVANE_BENCH_XCB is defined, times over an X11 connection how
 * long one takes to map a window and to paint it. A measurement discards old events, spawns the
 * program, waits for a mapped window carrying the child's process id, then samples a pixel until
 * it is no longer black. The connection, root window and atom are shared through d, so open() must
 * have returned true before anything is measured. Times are seconds counted from just before the
 * spawn.
 */
#include "benchprocess.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#ifdef TOLVANE_BENCH_XCB
#include <poll.h>
#include <xcb/xcb.h>
#endif

extern char **environ;

namespace bench {

// The monotonic clock does not jump when the wall clock is set; only differences between two
// readings mean anything.
double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Returns only with a started child, which the caller must reap; a failed start ends the whole
// process with status 2. A negative out leaves the child's standard output as inherited.
pid_t spawn(const QString &program, const QString &directory, const QList<QByteArray> &arguments, int out, bool quiet)
{
    const QByteArray file = QFile::encodeName(program);
    const QByteArray dir = QFile::encodeName(directory);
    // These pointers borrow from file and arguments, which must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char *> argv{const_cast<char *>(file.constData())};
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Takes effect in the child before the program is executed, so a relative program path is
    // resolved from this directory.
    posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, file.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "cannot start %s\n", file.constData());
        std::exit(2);
    }
    return pid;
}

#ifdef TOLVANE_BENCH_XCB
struct ScreenProbe::Connection {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = XCB_ATOM_NONE;

    bool ownedBy(xcb_window_t window, pid_t pid) const
    {
        auto *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        // The length is in bytes: exactly one 32-bit value passes. A window already gone gives no
        // reply and counts as not owned.
        const bool owned = reply && xcb_get_property_value_length(reply) == 4
                           && *static_cast<const uint32_t *>(xcb_get_property_value(reply)) == uint32_t(pid);
        std::free(reply);
        return owned;
    }

    // The pause lets late events from an earlier run arrive, so that they are thrown away here and
    // not read during the next measurement.
    void drain() const
    {
        xcb_flush(connection);
        usleep(20000);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            std::free(event);
    }
};

ScreenProbe::~ScreenProbe()
{
    if (d && d->connection)
        xcb_disconnect(d->connection);
    delete d;
}

bool ScreenProbe::open()
{
    d = new Connection;
    int screenNumber = 0;
    d->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(d->connection))
        return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    d->root = it.data->root;
    const char name[] = "_NET_WM_PID";
    auto *atom = xcb_intern_atom_reply(d->connection, xcb_intern_atom(d->connection, 0, sizeof name - 1, name), nullptr);
    d->pidAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    // Reports only direct children of the root, so a window mapped inside another one goes unseen.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->connection, d->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(d->connection);
    return true;
}

// Finding the window and seeing it painted share one limit of 10 seconds from the start; missing
// either gives nullopt. The child is killed in both cases.
std::optional<OnScreen> ScreenProbe::timeToScreen(const QString &program, const QString &directory,
                                                  const QList<QByteArray> &arguments)
{
    xcb_connection_t *const connection = d->connection;
    d->drain();
    const double start = now();
    const pid_t pid = spawn(program, directory, arguments, -1, true);
    xcb_window_t window = 0;
    double mapped = 0;
    while (!window && now() - start < 10) {
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&fd, 1, 100);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            // The mask drops the top bit, which marks events sent by another client.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !window) {
                const xcb_window_t candidate = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                if (d->ownedBy(candidate, pid)) {
                    window = candidate;
                    mapped = now() - start;
                }
            }
            std::free(event);
        }
    }
    double painted = -1;
    int width = 0;
    int height = 0;
    if (window) {
        auto *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        width = geometry ? geometry->width : 0;
        height = geometry ? geometry->height : 0;
        const auto x = int16_t(width / 2);
        const auto y = int16_t(height / 2);
        std::free(geometry);
        // A 400x300 window is sampled at (200, 150). A failed read counts as black, and a window
        // whose centre stays black runs into the time limit.
        while (now() - start < 10) {
            auto *image = xcb_get_image_reply(
                connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr);
            bool black = true;
            if (image) {
                const uint8_t *data = xcb_get_image_data(image);
                // A fourth byte is ignored: 00 00 00 ff still counts as black.
                for (int i = 0; i < xcb_get_image_data_length(image) && i < 3; ++i)
                    black = black && data[i] == 0;
                std::free(image);
            }
            if (!black) {
                painted = now() - start;
                break;
            }
            usleep(200);
        }
    }
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    // Reaps the killed child and yields its peak resident size, which a plain waitpid would not
    // give.
    wait4(pid, &status, 0, &usage);
    if (!window || painted < 0)
        return std::nullopt;
    return OnScreen{mapped, painted, width, height, usage.ru_maxrss};
}

// Looks at the top left 64x64 pixels and requires every byte to be zero, the fourth of a pixel
// included; a failed read gives false.
bool ScreenProbe::rootIsBlack()
{
    auto *image = xcb_get_image_reply(
        d->connection, xcb_get_image(d->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, d->root, 0, 0, 64, 64, ~0u), nullptr);
    bool black = image != nullptr;
    if (image) {
        const uint8_t *data = xcb_get_image_data(image);
        for (int i = 0; i < xcb_get_image_data_length(image); ++i)
            black = black && data[i] == 0;
        std::free(image);
    }
    return black;
}
#endif

} // namespace bench
