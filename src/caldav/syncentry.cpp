#include "synccommand.h"
#include "syncmodule.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <type_traits>

#include <fcntl.h>
#include <unistd.h>

// The module that `tolvane --sync` loads: all that links Qt Network,
// libical and the secret service.
namespace {

int stopPipe[2] = {-1, -1};

void onStop(int)
{
    const char byte = 1;
    (void)!::write(stopPipe[1], &byte, 1);
}

} // namespace

extern "C" Q_DECL_EXPORT int tolvaneSync(int *argc, char **argv)
{
    static_assert(std::is_same_v<decltype(&tolvaneSync), SyncEntry>);
    QCoreApplication app(*argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION_TEXT));

    caldav::SyncCommand command(
        [](const QString &line) { std::fprintf(stderr, "tolvane: %s\n", qPrintable(line)); },
        [](int status) { QCoreApplication::exit(status); });
    // A stop (the service's time limit, Ctrl+C, the session ending) ends
    // the round at its next safe point, not in the middle of a write.
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        stopNotifier = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &command, [&command] {
            char bytes[16];
            while (::read(stopPipe[0], bytes, sizeof bytes) > 0) {
            }
            command.stop();
        });
        struct sigaction action = {};
        action.sa_handler = onStop;
        sigemptyset(&action.sa_mask);
        for (const int stop : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(stop, &action, nullptr);
    }
    QTimer::singleShot(0, &command, [&command] { command.start(); });
    const int status = QCoreApplication::exec();
    std::fflush(stderr);
    return status;
}
