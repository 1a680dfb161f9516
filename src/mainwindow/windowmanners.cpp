// The main window and the desktop: centred by its frame once the window
// manager has given it one, and redrawn when the day changes under it.

#include "frmmain.h"

#include "calendar.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

void frmMain::setUpDayWatch()
{
    midnight = new QTimer(this);
    midnight->setObjectName(QStringLiteral("midnight"));
    midnight->setSingleShot(true);
    // A coarse timer may run late by a twentieth of its day.
    midnight->setTimerType(Qt::PreciseTimer);
    connect(midnight, &QTimer::timeout, this, &frmMain::checkTheDay);
    dayDrawn = calendar::today();
    armMidnight();
}

void frmMain::armMidnight()
{
    // From the wall clock each time, so that a change of clock or of
    // summer time is followed; a second late, to be past midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    const qint64 wait = std::clamp<qint64>(now.msecsTo(next) + 1000, 1000, 25LL * 3600 * 1000);
    midnight->start(int(wait));
}

// Rule colours depend on today. Timers stand still while the machine is
// suspended, so the window also looks when it is activated again.
void frmMain::checkTheDay()
{
    armMidnight();
    const QDate today = calendar::today();
    if (today == dayDrawn)
        return;
    // A dialog bound to the store must not see it reordered; closing it
    // redraws, and the activation that follows looks again.
    if (QApplication::activeModalWidget())
        return;
    dayDrawn = today;
    drawList();
}

void frmMain::centreOnceFramed()
{
    if (!frameUnknown || !windowHandle() || windowHandle()->frameMargins().isNull())
        return;
    frameUnknown = false;
    // Unless the window was put elsewhere meanwhile, by the user or by a
    // window manager that places windows itself.
    if (pos() == centredAt)
        centreOnScreen();
}

bool frmMain::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        checkTheDay();
        centreOnceFramed();
        showWaitingMessage();
        break;
    case QEvent::Move:
        centreOnceFramed();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}
