#include "pagewords.h"

#include <QLocale>
#include <QTranslator>

namespace {
constexpr char Context[] = "alertpage";
constexpr char DaysLeft[] = QT_TRANSLATE_N_NOOP("alertpage", "%n days left");
} // namespace

QString PageWords::daysLeft(qint32 days) const
{
    if (translator) {
        // A translator gives the form for the number; the number goes in
        // here, as QCoreApplication::translate would put it.
        QString said = translator->translate(Context, DaysLeft, nullptr, days);
        if (!said.isEmpty())
            return said.replace(QLatin1String("%n"), QString::number(days));
    }
    return QString::number(days) + QStringLiteral(" days left");
}

PageWords PageWords::from(const QTranslator &translator)
{
    PageWords words;
    if (QLocale(translator.language()).language() == QLocale::English)
        return words;
    const auto take = [&translator](QString &word, const char *source) {
        const QString said = translator.translate(Context, source);
        if (!said.isEmpty())
            word = said;
    };
    take(words.title, QT_TRANSLATE_NOOP("alertpage", "Alerts"));
    take(words.heading, QT_TRANSLATE_NOOP("alertpage", "These tasks need your attention"));
    take(words.titleLabel, QT_TRANSLATE_NOOP("alertpage", "Title:"));
    //: Followed by whom the task is for; keep the blank at the end.
    take(words.forLabel, QT_TRANSLATE_NOOP("alertpage", "For: "));
    //: Followed by the due date; keep the blank at the end.
    take(words.dueLabel, QT_TRANSLATE_NOOP("alertpage", "Due: "));
    //: Between the due date and its time.
    take(words.at, QT_TRANSLATE_NOOP("alertpage", " at "));
    //: Where the days left would be, for a task due today.
    take(words.today, QT_TRANSLATE_NOOP("alertpage", "TODAY!!!"));
    //: Where the days left would be, for a task past its due day.
    take(words.late, QT_TRANSLATE_NOOP("alertpage", "LATE!!!!"));
    words.translator = &translator;
    return words;
}
