#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

// The directory of the installed translations for a program that runs from
// programDir, or empty when there is none: share/tolvane/translations beside
// bin/, as seen from bin/ or from the agent's private libexec directory.
[[nodiscard]] QString translationsDir(const QString &programDir);

// Installs tolvane_<language>.qm from dir for the locale's languages into
// the application, which must exist, or tolvane_en.qm (English's plural
// forms) when none fits, and Qt's own translation of the same language.
// The translator belongs to the application, and Qt's to it; nullptr when
// no file is there, and then the texts stay English.
QTranslator *installTranslation(const QLocale &locale, const QString &dir);

// For the programs, once the application object exists: the system
// locale's translation from beside the program, when one is installed.
void installSystemTranslation();
