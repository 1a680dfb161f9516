// The due texts say what QLocale says for the locale's formats, and the two
// format rewrites keep what they must.
#include "calendar.h"
#include "regionalformat.h"

#include <QTest>

#include <vector>

using namespace calendar;

// The sweep over all locales takes its expected texts from QLocale but builds their formats with
// widenYear and dropTimeZone themselves, so it cannot notice a wrong rewrite; the two small tables
// below pin those rewrites to literal results.
class tst_RegionalFormat : public QObject {
    Q_OBJECT

private slots:
    // The due texts in every locale Qt knows say, byte for byte, what
    // QLocale says for the locale's own short date (four-digit year) and long
    // time (no zone): single-digit days and months, month ends and leap
    // days over years near both ends of the range, midnight, noon and each
    // hour's edges.
    void everyLocaleSaysWhatQLocaleSays()
    {
        std::vector<QDate> dates;
        for (const int year : {100, 999, 1930, 1999, 2000, 2003, 2024, 2100, 9999}) {
            for (int month = 1; month <= 12; ++month) {
                for (const int day : {1, 9, 10, 28})
                    dates.emplace_back(year, month, day);
                // The last day comes from the calendar, so February ends on the 29th in 2000 and
                // 2024 but on the 28th in 2100, where it merely repeats a day already listed.
                dates.emplace_back(year, month, QDate(year, month, 1).daysInMonth());
            }
        }
        std::vector<QTime> times;
        for (int hour = 0; hour < 24; ++hour) {
            for (const QTime time : {QTime(hour, 0, 0), QTime(hour, 5, 7), QTime(hour, 59, 59), QTime(hour, 10, 30)})
                times.push_back(time);
        }
        // A default-constructed QLocale copies the current default, which the loop replaces; it
        // goes back before the first QVERIFY, because a failing check returns from the test at
        // once.
        const QLocale before;
        QStringList differ;
        qsizetype compared = 0;
        const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale &locale : locales) {
            // regionalDate and regionalTime are given no locale, so the default is the only way to
            // tell them which one to write for.
            QLocale::setDefault(locale);
            const QString dateFormat = calendar::widenYear(locale.dateFormat(QLocale::ShortFormat));
            const QString timeFormat = calendar::dropTimeZone(locale.timeFormat(QLocale::LongFormat));
            const auto check = [&](const QString &ours, const QString &library, const char *what) {
                ++compared;
                // Differences are gathered instead of failing on the spot, so that one run covers
                // all locales: 540 dates, 96 times and 6 pairs make 642 texts for each.
                if (ours != library)
                    differ << QStringLiteral("%1 %2: \"%3\", not \"%4\"").arg(locale.name(), QLatin1String(what), ours, library);
            };
            for (const QDate date : dates)
                check(calendar::regionalDate(date), locale.toString(date, dateFormat), "date");
            for (const QTime time : times)
                check(calendar::regionalTime(time), locale.toString(time, timeFormat), "time");
            for (const QDate date : {QDate(2024, 2, 29), QDate(2003, 5, 7)}) {
                for (const QTime time : {QTime(0, 0), QTime(12, 0), QTime(9, 5, 7)})
                    check(calendar::regionalDateAndTime(date, u"  ", time),
                          locale.toString(date, dateFormat) + QLatin1String("  ") + locale.toString(time, timeFormat),
                          "date and time");
            }
        }
        QLocale::setDefault(before);
        // With an empty or very short list of locales the comparison below would pass having
        // checked next to nothing.
        QVERIFY(locales.size() > 100);
        qInfo("%lld texts in %lld locales, %lld differ", qlonglong(compared), qlonglong(locales.size()), qlonglong(differ.size()));
        QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 20).join(QLatin1Char('\n'))));
    }

    void widenYear_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("widened");
        QTest::newRow("two-digit year") << "M/d/yy" << "M/d/yyyy";
        QTest::newRow("four digits already") << "dd.MM.yyyy" << "dd.MM.yyyy";
    }

    void widenYear()
    {
        QFETCH(QString, format);
        QFETCH(QString, widened);
        QCOMPARE(calendar::widenYear(format), widened);
    }

    void dropTimeZone_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("dropped");
        QTest::newRow("zone after a blank") << "h:mm:ss AP t" << "h:mm:ss AP";
        QTest::newRow("zone in brackets") << "HH:mm:ss (t)" << "HH:mm:ss";
        QTest::newRow("zone first") << "t HH:mm:ss" << "HH:mm:ss";
        QTest::newRow("zone after a comma") << "HH:mm:ss, tttt" << "HH:mm:ss";
        // Text in single quotes is literal in a Qt format, so the t of 'to' is no zone; only the
        // bare t at the end goes, together with the blank before it.
        QTest::newRow("quoted t stays") << "H 'to' mm t" << "H 'to' mm";
        QTest::newRow("no zone") << "HH:mm:ss" << "HH:mm:ss";
    }

    void dropTimeZone()
    {
        QFETCH(QString, format);
        QFETCH(QString, dropped);
        QCOMPARE(calendar::dropTimeZone(format), dropped);
    }
};

QTEST_GUILESS_MAIN(tst_RegionalFormat)
#include "tst_regionalformat.moc"
