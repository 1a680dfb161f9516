/*
 * Starts programs for benchmarks and measures them by clock, by instruction count and, with xcb,
 * by when their window shows. spawn() is the common way in: the callgrind runs, the child benches
 * and the screen probe start their programs through it, and each then reaps the pid it returns.
 * Goals collects verdicts in order until finish() prints them; a bench run by runChild() finds an
 * environment variable set and writes its goals as marked lines, which the parent reads from a
 * pipe into its own list. ScreenProbe needs a successful open() before timeToScreen().
 */
#include "benchprocess.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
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

// Handed to posix_spawn as it stands at that moment, which is how a live ScopedEnv reaches the
// programs started.
extern char **environ;

namespace bench {

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A negative `out` leaves standard output inherited. A failed start ends the whole bench with
// status 2, so callers get a real pid without checking, and they must wait for it themselves.
pid_t spawn(const QString &program, const QString &directory, const QList<QByteArray> &arguments, int out, bool quiet)
{
    // argv holds bare pointers into these arrays and into `arguments`, so they have to stay alive
    // and unchanged until posix_spawn returns.
    const QByteArray file = QFile::encodeName(program);
    const QByteArray dir = QFile::encodeName(directory);
    std::vector<char *> argv{const_cast<char *>(file.constData())};
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    // The copy made by dup2 does not inherit close-on-exec, so a descriptor opened with O_CLOEXEC
    // still arrives as the child's standard output.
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

ScopedEnv::ScopedEnv(const char *name, const char *value)
    : name(name)
{
    // An empty `old` means the variable was not set, which differs from set to an empty string;
    // the destructor removes it in the first case and puts the value back in the second.
    if (qEnvironmentVariableIsSet(name))
        old = qgetenv(name);
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (old)
        qputenv(name.constData(), *old);
    else
        qunsetenv(name.constData());
}

namespace {

QString valgrindPath() { return QStandardPaths::findExecutable(QStringLiteral("valgrind")); }

// Waits for a started program; its exit status, or -1 when it did not exit.
int exitStatus(pid_t pid)
{
    int status = 0;
    // A signal handled here can interrupt the wait before the child has ended, so EINTR waits
    // again; other errors give -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The mark a child's goal lines start with, on its standard output.
constexpr char GoalMark[] = "\x1fgoal\t";
// finish() tests only whether this is set and does not read its value.
constexpr char ToParent[] = "TOLVANE_BENCH_GOALS_TO_PARENT";

} // namespace

bool haveValgrind() { return !valgrindPath().isEmpty(); }

namespace {

// Runs the program under callgrind with its output discarded, then reads the total from the
// profile. Gives nothing when valgrind or the temporary folder is lacking, the run ends with a
// status other than 0, or the profile has no readable total.
std::optional<std::uint64_t> countInstructions(const QList<QByteArray> &options, const QString &program,
                                               const QString &directory, const QList<QByteArray> &arguments)
{
    const QString valgrind = valgrindPath();
    // Removed with its contents on return, so the profile has to be read before then.
    QTemporaryDir out;
    if (valgrind.isEmpty() || !out.isValid())
        return std::nullopt;
    const QString profile = out.filePath(QStringLiteral("callgrind.out"));
    // The order matters: valgrind takes options up to the program's name, and what follows belongs
    // to the program.
    QList<QByteArray> line{"--tool=callgrind", "--callgrind-out-file=" + QFile::encodeName(profile)};
    line += options;
    line += QFile::encodeName(program);
    line += arguments;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn(valgrind, directory, line, null, true);
    if (null >= 0)
        close(null);
    if (exitStatus(pid) != 0)
        return std::nullopt;
    QFile file(profile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The whole run's count: "summary:" (or "totals:") with the one event, Ir.
    std::optional<std::uint64_t> total;
    while (!file.atEnd()) {
        const QByteArray text = file.readLine().trimmed();
        // Either key may appear, and the larger count wins: with "summary: 900" and "totals: 1000"
        // the result is 1000.
        for (const char *key : {"summary:", "totals:"}) {
            if (text.startsWith(key)) {
                bool ok = false;
                const qulonglong count = text.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toULongLong(&ok);
                if (ok)
                    total = std::max<std::uint64_t>(total.value_or(0), count);
            }
        }
    }
    return total;
}

} // namespace

std::optional<std::uint64_t> instructions(const QString &program, const QString &directory,
                                          const QList<QByteArray> &arguments)
{
    return countInstructions({}, program, directory, arguments);
}

std::optional<std::uint64_t> instructionsIn(const QByteArray &function, const QString &program,
                                            const QString &directory, const QList<QByteArray> &arguments)
{
    // Collection starts switched off; entering the function turns it on and leaving turns it off
    // again, so start-up and the rest of the run stay out of the count.
    return countInstructions({"--collect-atstart=no", "--toggle-collect=" + function}, program, directory, arguments);
}

// The comparison uses the unrounded value, while the text has three decimals: 12.3456 against 20
// is recorded as met with "12.346 (goal <= 20)", but 20.0004 misses though it reads "20.000".
QByteArray Goals::atMost(const QByteArray &name, double value, double limit)
{
    const QByteArray goal = "(goal <= " + QByteArray::number(limit) + ")";
    check(name, value <= limit, QByteArray::number(value, 'f', 3) + ' ' + goal);
    return goal;
}

void Goals::check(const QByteArray &name, bool met, const QByteArray &how)
{
    goals.push_back({name, met ? Verdict::pass : Verdict::fail, how});
}

void Goals::undecided(const QByteArray &name, const QByteArray &how)
{
    goals.push_back({name, Verdict::undecided, how});
}

// Lines the child prints go on to this bench's standard output as they arrive, and marked ones
// become goals here, in the order read.
bool Goals::runChild(const QString &program, const QList<QByteArray> &arguments)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::fflush(stdout);
    pid_t pid = -1;
    {
        // Set only around the spawn: the child keeps its copy of the environment, while this
        // bench's own finish() must not take itself for a child because of it.
        const ScopedEnv toParent(ToParent, "1");
        pid = spawn(program, QStringLiteral("."), arguments, fds[1]);
    }
    // While this process holds a write end, read() would not report the end of the output and the
    // loop below would wait forever.
    close(fds[1]);
    QByteArray pending;
    char buffer[4096];
    ssize_t got = 0;
    const auto take = [&](const QByteArray &line) {
        if (!line.startsWith(GoalMark)) {
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fflush(stdout);
            return;
        }
        // sizeof counts the terminating zero, hence the minus one, and chopped(1) drops the
        // newline. The mark followed by "pass\tstart\t12.346 (goal <= 20)\n" gives the verdict
        // "pass", the name "start" and the rest as `how`.
        const QList<QByteArray> parts = line.mid(qsizetype(sizeof GoalMark - 1)).chopped(1).split('\t');
        // A marked line without exactly three fields is dropped and not printed; a verdict word
        // other than "pass" or "undecided" counts as a fail.
        if (parts.size() == 3)
            goals.push_back({parts[1],
                             parts[0] == "pass" ? Verdict::pass
                             : parts[0] == "undecided" ? Verdict::undecided
                                                       : Verdict::fail,
                             parts[2]});
    };
    // Zero means the write ends are all closed; a read interrupted by a signal is tried again.
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got < 0)
            continue;
        // A read can stop in the middle of a line, so the unfinished tail stays in `pending` until
        // its newline comes.
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            take(pending.left(end + 1));
            pending.remove(0, end + 1);
        }
    }
    close(fds[0]);
    // take() cuts off one last character, so an unterminated final line is given the newline it
    // expects.
    if (!pending.isEmpty())
        take(pending + '\n');
    // Waiting comes after the pipe is emptied; the other way round, a child blocked on a full pipe
    // would not end.
    const int status = exitStatus(pid);
    // Status 1 is a child with missed goals, already taken over above, so the run itself still
    // succeeded.
    return status == 0 || status == 1;
}

// Only misses make the result 1; undecided goals leave it at 0. With no goals it is 0 too.
int Goals::finish() const
{
    std::fflush(stdout);
    const bool child = qEnvironmentVariableIsSet(ToParent);
    int missed = 0;
    int unsettled = 0;
    if (!child)
        std::printf("\ngoals:\n");
    for (const Goal &goal : goals) {
        missed += goal.verdict == Verdict::fail ? 1 : 0;
        unsettled += goal.verdict == Verdict::undecided ? 1 : 0;
        const char *verdict = goal.verdict == Verdict::pass ? "pass" : goal.verdict == Verdict::fail ? "fail" : "undecided";
        // The fields are parted by tabs and ended by a newline, so a name or `how` containing
        // either would not survive the trip to runChild().
        if (child)
            std::printf("%s%s\t%s\t%s\n", GoalMark, verdict, goal.name.constData(), goal.how.constData());
        else
            std::printf("  %-9s  %s: %s\n", goal.verdict == Verdict::fail ? "FAIL" : verdict, goal.name.constData(),
                        goal.how.constData());
    }
    if (!child) {
        // Five goals with one missed and one undecided print "FAIL: 3 of 5 goals met, 1 missed, 1
        // undecided".
        const int met = int(goals.size()) - missed - unsettled;
        std::printf("%s: %d of %zu goals met, %d missed, %d undecided\n", missed ? "FAIL" : "pass", met, goals.size(),
                    missed, unsettled);
    }
    std::fflush(stdout);
    return missed ? 1 : 0;
}

#ifdef TOLVANE_BENCH_XCB
// The server handles one connection's requests in order, so the reply to this harmless query shows
// that the earlier ones are done. The reply itself is of no interest and is freed.
void roundTrip(void *connection)
{
    auto *c = static_cast<xcb_connection_t *>(connection);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

struct ScreenProbe::Connection {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    int rootWidth = 0;
    int rootHeight = 0;
    xcb_atom_t pidAtom = XCB_ATOM_NONE;

    // Asks for a single 32-bit value. A window that is gone or lacks the property gives no reply
    // or a length other than 4, and counts as not owned.
    bool ownedBy(xcb_window_t window, pid_t pid) const
    {
        auto *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool owned = reply && xcb_get_property_value_length(reply) == 4
                           && *static_cast<const uint32_t *>(xcb_get_property_value(reply)) == uint32_t(pid);
        std::free(reply);
        return owned;
    }

    // Sends what is queued, gives late events 20 ms to arrive and discards them, so a new
    // measurement does not begin with map events from an earlier program.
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

// Must return true before timeToScreen() is called, which uses `d` unchecked. After a failure the
// destructor still releases the connection.
bool ScreenProbe::open()
{
    d = new Connection;
    int screenNumber = 0;
    d->connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the error has to be asked for.
    if (xcb_connection_has_error(d->connection))
        return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    d->root = it.data->root;
    d->rootWidth = it.data->width_in_pixels;
    d->rootHeight = it.data->height_in_pixels;
    const char name[] = "_NET_WM_PID";
    auto *atom = xcb_intern_atom_reply(d->connection, xcb_intern_atom(d->connection, 0, sizeof name - 1, name), nullptr);
    d->pidAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    // On the root this reports the mapping of its direct children, the top-level windows; the wait
    // in timeToScreen() depends on it.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->connection, d->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(d->connection);
    return true;
}

std::optional<OnScreen> ScreenProbe::timeToScreen(const QString &program, const QString &directory,
                                                  const QList<QByteArray> &arguments)
{
    xcb_connection_t *const connection = d->connection;
    // The screen as it is before the program starts: what its window will
    // show until it paints. Read now, it cannot be the program's paint
    // however late the probe gets to look at the window.
    QByteArray backdrop;
    int stride = 0;
    if (auto *image = xcb_get_image_reply(connection,
                                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, d->root, 0, 0,
                                                        uint16_t(d->rootWidth), uint16_t(d->rootHeight), ~0u),
                                          nullptr)) {
        backdrop = QByteArray(reinterpret_cast<const char *>(xcb_get_image_data(image)),
                              xcb_get_image_data_length(image));
        // Bytes per row, worked out from the reply: 8294400 bytes over 1080 rows give 7680. It
        // stays 0 when no image came, and then no paint can be detected.
        stride = d->rootHeight > 0 ? int(backdrop.size() / d->rootHeight) : 0;
        std::free(image);
    }
    d->drain();
    const double start = now();
    const pid_t pid = spawn(program, directory, arguments, -1, true);
    xcb_window_t window = 0;
    double mapped = 0;
    // The 10 seconds run from the start and are shared with the paint loop below, not granted
    // twice. The 100 ms limit on poll lets the deadline be checked when no event comes.
    while (!window && now() - start < 10) {
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&fd, 1, 100);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            // The top bit marks events sent by another client and is masked off to get the type.
            // After the window is found the loop goes on, to free the remaining events.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !window) {
                const xcb_window_t candidate = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                if (d->ownedBy(candidate, pid)) {
                    window = candidate;
                    // Taken after the ownership check, so it includes that exchange with the
                    // server.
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
        // The window's own centre pixel, against what lay there on the
        // screen before the program started.
        const auto pixel = [&]() -> std::optional<QByteArray> {
            auto *image = xcb_get_image_reply(
                connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr);
            if (!image)
                return std::nullopt;
            // At most three bytes are kept, as for `before`, so the fourth byte of a 32-bit pixel
            // cannot pass for a change.
            const QByteArray data(reinterpret_cast<const char *>(xcb_get_image_data(image)),
                                  std::min(xcb_get_image_data_length(image), 3));
            std::free(image);
            return data;
        };
        // Stays empty when the window's centre lies off the screen or no backdrop was read; the
        // paint loop is then skipped and the result is nothing.
        std::optional<QByteArray> before;
        auto *place = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, d->root, x, y), nullptr);
        if (place && place->dst_x >= 0 && place->dst_y >= 0 && place->dst_x < d->rootWidth
            && place->dst_y < d->rootHeight && stride > 0) {
            const qsizetype bytesPerPixel = stride / d->rootWidth;
            // With a 1920 pixel wide screen and rows of 7680 bytes a pixel takes 4, so the centre
            // at (960, 540) starts at 540 * 7680 + 960 * 4 = 4151040.
            before = backdrop.mid(qsizetype(place->dst_y) * stride + qsizetype(place->dst_x) * bytesPerPixel,
                                  std::min<qsizetype>(bytesPerPixel, 3));
        }
        std::free(place);
        while (before && now() - start < 10) {
            // A failed read of the pixel is no evidence of painting and is simply tried again. A
            // first paint in the very colour that lay there goes unnoticed.
            const std::optional<QByteArray> seen = pixel();
            if (seen && *seen != *before) {
                painted = now() - start;
                break;
            }
            usleep(200);
        }
    }
    // Reached with or without a window, so the program does not outlive the measurement. wait4
    // both reaps it and supplies its peak memory, which Linux gives in kilobytes.
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!window || painted < 0)
        return std::nullopt;
    return OnScreen{mapped, painted, width, height, usage.ru_maxrss};
}

#endif

} // namespace bench
