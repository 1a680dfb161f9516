#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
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
    if (dir.isEmpty())
        return nullptr;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // A language without a file of its own, or the C locale, reads the
    // English source, which still needs English's plural forms.
    if (!translator->load(locale, QStringLiteral("tolvane"), QStringLiteral("_"), dir)
        && !translator->load(QStringLiteral("tolvane_en"), dir)) {
        delete translator;
        return nullptr;
    }
    if (!QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    // Qt's own texts (its dialogs, the text fields' menus, the shortcut
    // names) in the same language, so a window never mixes two. Owned by
    // Tolvane's translator, so both go together.
    const QLocale language(translator->language());
    if (language.language() != QLocale::English) {
        auto *qt = new QTranslator(translator);
        if (!qt->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))
            || !QCoreApplication::installTranslator(qt))
            delete qt;
    }
    return translator;
}

void installSystemTranslation()
{
    installTranslation(QLocale::system(), translationsDir(QCoreApplication::applicationDirPath()));
}
