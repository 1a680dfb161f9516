#include "desktopidentity.h"

#include <QGuiApplication>
#include <QIcon>

void applyDesktopIdentity()
{
    const QString id = QString::fromLatin1(DesktopId);
    QGuiApplication::setDesktopFileName(id);
    const QIcon icon = QIcon::fromTheme(id);
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}
