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

void endByEventLoop() { QCoreApplication::exit(0); }
