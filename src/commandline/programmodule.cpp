/*
 * Finds a module's file by testing fixed places, worked out from the running executable's folder,
 * for existence in order.
 */
#include "programmodule.h"

#include <QDir>
#include <QFileInfo>

QStringList modulePlaces(const QString &programDir, const char *name)
{
    const QString file = QLatin1String(name) + QLatin1String(".so");
    const QDir dir(programDir);
    return {dir.filePath(file),
            QDir::cleanPath(QDir(dir.filePath(QString::fromUtf8(TOLVANE_MODULES_FROM_BIN))).filePath(file))};
}

QString programDir()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString modulePath(const char *name)
{
    const QStringList places = modulePlaces(programDir(), name);
    for (const QString &place : places) {
        if (QFileInfo::exists(place))
            return place;
    }
    // Nothing was found: the caller still gets a path, one that failed the test, to name in its
    // error.
    return places.constFirst();
}
