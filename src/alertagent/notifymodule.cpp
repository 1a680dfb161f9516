#include "notify.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariantMap>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// The one action: servers with buttons show it as one, the others run it
// on a click on the notification.
const QString DefaultKey = QStringLiteral("default");
// The launcher's id: its icon, and the entry the server may name.
const QString DesktopId = QStringLiteral("org.tolvane.Tolvane");
// Reasons of NotificationClosed.
constexpr quint32 DismissedByUser = 2;
// A server that does not answer within this is taken for none.
constexpr int CallMilliseconds = 10 * 1000;

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t stopAsked = 0;

void onStopSignal(int)
{
    stopAsked = 1;
    const char byte = 1;
    (void)!::write(signalPipe[1], &byte, 1);
}

// Hears the server's answer about one notification.
class Waiter : public QObject {
    Q_OBJECT
public:
    quint32 id = 0;
    bool gotId = false;
    bool closed = false;
    bool serverGone = false;
    NotifyOutcome outcome = NotifyOutcome::NotSeen;

public slots:
    void actionInvoked(quint32 notification, const QString &key)
    {
        if (gotId && notification == id && key == DefaultKey) {
            outcome = NotifyOutcome::ShowAsked;
            QCoreApplication::quit();
        }
    }
    void notificationClosed(quint32 notification, quint32 reason)
    {
        if (!gotId || notification != id)
            return;
        closed = true;
        // Expired, or closed by a call, nobody need have read it.
        if (outcome != NotifyOutcome::ShowAsked)
            outcome = reason == DismissedByUser ? NotifyOutcome::Seen : NotifyOutcome::NotSeen;
        QCoreApplication::quit();
    }
    void serverUnregistered()
    {
        serverGone = true;
        QCoreApplication::quit();
    }
};

QString errorOf(const QDBusMessage &reply)
{
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

} // namespace

extern "C" Q_DECL_EXPORT int dawnpostNotify(int *argc, char **argv, ReminderComposer compose, QString *why)
{
    QCoreApplication app(*argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *why = bus.lastError().message();
        if (why->isEmpty())
            *why = QStringLiteral("no session bus");
        return int(NotifyOutcome::NoService);
    }
    const QDBusMessage capabilities = bus.call(
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities")), QDBus::Block,
        CallMilliseconds);
    if (capabilities.type() != QDBusMessage::ReplyMessage || capabilities.arguments().isEmpty()) {
        *why = errorOf(capabilities);
        return int(NotifyOutcome::NoService);
    }
    const QStringList offered = capabilities.arguments().constFirst().toStringList();
    const ReminderText *text = compose(offered.contains(QStringLiteral("body-markup")));

    Waiter waiter;
    // Before the call, so that an answer right after it is not missed.
    bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), &waiter,
                SLOT(actionInvoked(quint32, QString)));
    bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), &waiter,
                SLOT(notificationClosed(quint32, quint32)));
    QDBusServiceWatcher watcher(Service, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &waiter, &Waiter::serverUnregistered);

    // Stopped (the session ends, the unit is stopped, the logon popup takes
    // over): the notification goes with the run. Heard from before it is
    // sent, so that none is left behind.
    std::unique_ptr<QSocketNotifier> stopped;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        stopped = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(stopped.get(), &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(text->critical ? 2 : 1)));
    hints.insert(QStringLiteral("desktop-entry"), DesktopId);
    call << QStringLiteral("Tolvane") << quint32(0) << DesktopId << text->summary << text->body
         << QStringList{DefaultKey, QCoreApplication::translate("Reminder", "Show")} << hints << qint32(-1);
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *why = errorOf(reply);
        // Stopped meanwhile: whoever stopped it shows the tasks, not a popup of ours.
        return int(stopAsked ? NotifyOutcome::NotSeen : NotifyOutcome::NoService);
    }
    waiter.id = reply.arguments().constFirst().toUInt();
    waiter.gotId = true;

    QTimer::singleShot(NotifyWaitMilliseconds, &app, &QCoreApplication::quit);
    app.exec();

    // No Show is left that nobody would hear.
    if (!waiter.closed && !waiter.serverGone) {
        QDBusMessage close = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
        close << waiter.id;
        (void)bus.call(close, QDBus::Block, CallMilliseconds);
    }
    return int(waiter.outcome);
}

#include "notifymodule.moc"
