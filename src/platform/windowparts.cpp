#include "windowparts.h"

#include "twips.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void makeFixedDialog(QDialog *dialog, double widthTwips, double heightTwips)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(twips::toPixels(widthTwips), twips::toPixels(heightTwips));
}

namespace {

QMargins frameOf(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

// Over the owner's frame, frame included. Until the window manager has
// framed the dialog, its frame is taken to be the owner's.
void centreOverOwner(QWidget *dialog)
{
    const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const QScreen *screen = owner ? owner->screen() : dialog->screen();
    if (!screen)
        return;
    QMargins frame = frameOf(dialog);
    if (frame.isNull() && owner)
        frame = frameOf(owner);
    const QRect free = screen->availableGeometry();
    const QPoint centre = owner && owner->isVisible() ? owner->frameGeometry().center() : free.center();
    dialog->move(placedWithin(free, dialog->size().grownBy(frame), centre));
}

// Centres the dialog once more when it is first activated with its frame
// known, unless it was moved since, by the user or by a window manager
// that places windows itself; then it goes.
class CentreOnceFramed : public QObject {
public:
    explicit CentreOnceFramed(QWidget *dialog)
        : QObject(dialog)
        , dialog(dialog)
        , centredAt(dialog->geometry().topLeft())
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // On activation, not on the first move: while a window manager
        // reparents the window into its frame, a move reports the inside
        // at the frame's own origin.
        if (watched == dialog && event->type() == QEvent::WindowActivate && !frameOf(dialog).isNull()) {
            dialog->removeEventFilter(this);
            // The inside, not pos(): pos() is the frame's corner, which
            // moves by the frame's size as soon as the frame is known.
            if (dialog->geometry().topLeft() == centredAt)
                centreOverOwner(dialog);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *dialog;
    QPoint centredAt; // where the inside was put
};

} // namespace

void keepPlaceAfterFirstShow(QWidget *dialog, bool &shownBefore)
{
    if (shownBefore)
        return;
    shownBefore = true;
    dialog->setAttribute(Qt::WA_Moved, true);
    // A Wayland client has no say in where its windows go.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    centreOverOwner(dialog);
    if (frameOf(dialog).isNull())
        new CentreOnceFramed(dialog);
}

QPoint placedWithin(const QRect &area, const QSize &outer) { return placedWithin(area, outer, area.center()); }

QPoint placedWithin(const QRect &area, const QSize &outer, const QPoint &centre)
{
    QPoint at(centre.x() - (outer.width() - 1) / 2, centre.y() - (outer.height() - 1) / 2);
    at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - outer.width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - outer.height())));
    return at;
}

void endByEventLoop() { QCoreApplication::exit(0); }
