/*
 * Sends one reminder to the desktop's notification server over the session bus and waits a bounded
 * time for the user's answer. The entry point subscribes a Waiter to the server's two signals,
 * sends Notify as a blocking call, hands the Waiter the returned id and then runs the event loop.
 * A click, the closing of the notification or a timer ends the loop, and the Waiter's outcome
 * becomes the return value.
 */
#include "notify.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString ShowKey = QStringLiteral("show");
// A click on the notification itself, for servers that show no buttons.
const QString DefaultKey = QStringLiteral("default");
// The launcher's id: its icon, and the entry the server may name.
const QString DesktopId = QStringLiteral("org.tolvane.Tolvane");

// Hears the server's answer about one notification.
class Waiter : public QObject {
    Q_OBJECT
public:
    quint32 id = 0;
    // The signals carry ids of other programs' notifications too, so nothing is compared until the
    // reply has given ours.
    bool gotId = false;
    NotifyOutcome outcome = NotifyOutcome::Delivered;

public slots:
    void actionInvoked(quint32 notification, const QString &key)
    {
        if (gotId && notification == id && (key == ShowKey || key == DefaultKey)) {
            outcome = NotifyOutcome::ShowAsked;
            QCoreApplication::quit();
        }
    }
    void notificationClosed(quint32 notification, quint32)
    {
        // A close without a click leaves the outcome at Delivered.
        if (gotId && notification == id)
            QCoreApplication::quit();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT int dawnpostNotify(int *argc, char **argv, const ReminderText *text, void (*delivered)(),
                                           QString *why)
{
    QCoreApplication app(*argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *why = bus.lastError().message();
        if (why->isEmpty())
            *why = QStringLiteral("no session bus");
        return int(NotifyOutcome::NoService);
    }
    Waiter waiter;
    // Before the call, so that an answer right after it is not missed.
    bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), &waiter,
                SLOT(actionInvoked(quint32, QString)));
    bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), &waiter,
                SLOT(notificationClosed(quint32, quint32)));

    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(text->critical ? 2 : 1)));
    hints.insert(QStringLiteral("desktop-entry"), DesktopId);
    // The id 0 asks for a new notification instead of replacing one, the actions alternate key and
    // label, and -1 leaves the expiry to the server.
    call << QStringLiteral("Tolvane") << quint32(0) << DesktopId << text->summary << text->body
         << QStringList{DefaultKey, QStringLiteral("Show"), ShowKey, QStringLiteral("Show")} << hints << qint32(-1);
    // This blocks without running the event loop, so a signal that comes in meanwhile reaches the
    // Waiter in exec, when its id is set.
    const QDBusMessage reply = bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *why = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return int(NotifyOutcome::NoService);
    }
    waiter.id = reply.arguments().constFirst().toUInt();
    waiter.gotId = true;
    // Called without a check, so it must not be null; it runs before the wait, not after it.
    delivered();
    QTimer::singleShot(NotifyWaitMilliseconds, &app, &QCoreApplication::quit);
    app.exec();
    return int(waiter.outcome);
}

#include "notifymodule.moc"
