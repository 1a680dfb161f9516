#include "windowparts.h"

#include "twips.h"

#include <QCoreApplication>
#include <QDialog>

void makeFixedDialog(QDialog *dialog, double widthTwips, double heightTwips)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(twips::toPixels(widthTwips), twips::toPixels(heightTwips));
}

void keepPlaceAfterFirstShow(QWidget *dialog, bool &shownBefore)
{
    if (shownBefore)
        return;
    shownBefore = true;
    dialog->setAttribute(Qt::WA_Moved, true);
}

QPoint placedWithin(const QRect &area, const QSize &outer)
{
    const QPoint centre = area.center();
    QPoint at(centre.x() - (outer.width() - 1) / 2, centre.y() - (outer.height() - 1) / 2);
    at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - outer.width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - outer.height())));
    return at;
}

void endByEventLoop() { QCoreApplication::exit(0); }
