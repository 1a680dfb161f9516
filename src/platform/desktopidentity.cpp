#include "desktopidentity.h"

#include <QGuiApplication>
#include <QIcon>
#include <QTimer>
#include <QWindow>

namespace {

// The theme search costs a thousand file look-ups, and a window can go on
// screen without its icon for a moment: it is looked up once the first
// window has been exposed (and so painted), or a second after the event loop
// starts for a window that is never exposed, such as one on another desktop.
class IconAfterFirstPaint : public QObject {
public:
    explicit IconAfterFirstPaint(QObject *application)
        : QObject(application)
    {
        application->installEventFilter(this);
        // Counted from the first turn of the event loop, so that a slow
        // start does not bring the look-up before the first paint.
        QTimer::singleShot(0, this,
                           [this] { QTimer::singleShot(NeverExposedMs, this, &IconAfterFirstPaint::apply); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType()
            && static_cast<QWindow *>(watched)->isExposed()) {
            parent()->removeEventFilter(this);
            // After the expose, whose handling paints the window.
            QTimer::singleShot(0, this, &IconAfterFirstPaint::apply);
        }
        return false;
    }

private:
    static constexpr int NeverExposedMs = 1000;

    void apply()
    {
        if (done)
            return;
        done = true;
        parent()->removeEventFilter(this);
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(DesktopId));
        if (!icon.isNull())
            QGuiApplication::setWindowIcon(icon);
        deleteLater();
    }

    bool done = false;
};

} // namespace

void applyDesktopIdentity()
{
    // Before any window is shown: the app id of a Wayland window is fixed
    // when it is created.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopId));
    new IconAfterFirstPaint(QCoreApplication::instance());
}
