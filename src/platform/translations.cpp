/*
 * Finds the translations directory relative to the running program, loads the file that fits the
 * locale and hands it to the application.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

QString translationsDir(const QString &programDir)
{
    // tolvane sits in bin/, dawnpost in libexec/tolvane/.
    for (const char *relative : {TOLVANE_TRANSLATIONS_FROM_BIN, TOLVANE_TRANSLATIONS_FROM_LIBEXEC}) {
        const QFileInfo dir(QDir(programDir).filePath(QString::fromUtf8(relative)));
        if (dir.isDir())
            return dir.canonicalFilePath();
    }
    return QString();
}

QTranslator *installTranslation(const QLocale &locale, const QString &dir)
{
    // With an empty directory, load() would search the working directory instead.
    if (dir.isEmpty())
        return nullptr;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // For de_AT, load() tries tolvane_de_AT before falling back to tolvane_de.
    if (translator->load(locale, QStringLiteral("tolvane"), QStringLiteral("_"), dir)
        && QCoreApplication::installTranslator(translator))
        return translator;
    // Otherwise the application, its parent, would keep the unused translator until exit.
    delete translator;
    return nullptr;
}

void installSystemTranslation()
{
    installTranslation(QLocale::system(), translationsDir(QCoreApplication::applicationDirPath()));
}
