#pragma once

#include <QString>
#include <QtGlobal>

class QTranslator;

// The words of the alert page. English is the page as other programs have
// always been able to read it, byte for byte; a translation gives the
// words of the user's language.
struct PageWords {
    QString title = QStringLiteral("Alerts");
    QString heading = QStringLiteral("These tasks need your attention");
    QString titleLabel = QStringLiteral("Title:");
    QString forLabel = QStringLiteral("For: ");
    QString dueLabel = QStringLiteral("Due: ");
    QString at = QStringLiteral(" at "); // between the due date and its time
    QString today = QStringLiteral("TODAY!!!");
    QString late = QStringLiteral("LATE!!!!");

    // "5 days left", in the page's language.
    QString daysLeft(qint32 days) const;

    // The words of the translator's language; English where it is English
    // (its file holds only plural forms) or lacks a word.
    static PageWords from(const QTranslator &translator);

private:
    const QTranslator *translator = nullptr; // for the plural forms of a translation
};
