// The compiled regional formats say exactly what the library says, and the
// two format rewrites keep what they must.
#include "calendar.h"
#include "regionalformat.h"

#include <QTest>

#include <vector>

using namespace calendar;

class tst_RegionalFormat : public QObject {
    Q_OBJECT

private slots:
    // Every usable compilation renders as QLocale does over a spread of
    // dates and times wider than the check it passed; the common short
    // formats must compile, or every due text falls back to the slow path.
    void compiledMatchesTheLibrary_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("time");
        QTest::addColumn<int>("mustCompile"); // 1 yes, 0 no, -1 either
        QTest::newRow("en_US short date") << "en_US" << "M/d/yyyy" << false << 1;
        QTest::newRow("de_DE short date") << "de_DE" << "dd.MM.yyyy" << false << 1;
        QTest::newRow("en_US long time") << "en_US" << "h:mm:ss AP" << true << 1;
        QTest::newRow("de_DE time") << "de_DE" << "HH:mm:ss" << true << 1;
        QTest::newRow("fr_FR month names") << "fr_FR" << "d MMMM yyyy" << false << -1;
        QTest::newRow("en_GB day names") << "en_GB" << "ddd d MMM yyyy" << false << -1;
        QTest::newRow("ja_JP literal text") << "ja_JP" << QString::fromUtf8("yyyy\xE5\xB9\xB4M\xE6\x9C\x88" "d\xE6\x97\xA5") << false << 1;
        QTest::newRow("quoted literal") << "en_US" << "yyyy 'at' MM" << false << 1;
        QTest::newRow("Arabic digits stay with the library") << "ar_EG" << "d/M/yyyy" << false << 0;
        QTest::newRow("a zone is not compiled") << "en_US" << "HH:mm t" << true << 0;
    }

    void compiledMatchesTheLibrary()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, format);
        QFETCH(bool, time);
        QFETCH(int, mustCompile);
        const QLocale locale(localeName);
        const CompiledFormat compiled = time ? checkedTimeFormat(locale, format) : checkedDateFormat(locale, format);
        if (mustCompile >= 0)
            QCOMPARE(compiled.usable(), mustCompile == 1);
        if (!compiled.usable())
            return;
        if (time) {
            for (int seconds = 0; seconds < 24 * 3600; seconds += 997) {
                const QTime at = QTime(0, 0).addSecs(seconds);
                QCOMPARE(compiled.render(QDate(), at), locale.toString(at, format));
            }
        } else {
            for (QDate day(1899, 12, 25); day.year() < 2101; day = day.addDays(37))
                QCOMPARE(compiled.render(day, QTime()), locale.toString(day, format));
        }
    }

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
                dates.emplace_back(year, month, QDate(year, month, 1).daysInMonth());
            }
        }
        std::vector<QTime> times;
        for (int hour = 0; hour < 24; ++hour) {
            for (const QTime time : {QTime(hour, 0, 0), QTime(hour, 5, 7), QTime(hour, 59, 59), QTime(hour, 10, 30)})
                times.push_back(time);
        }
        const QLocale before;
        QStringList differ;
        qsizetype compared = 0;
        const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale &locale : locales) {
            QLocale::setDefault(locale);
            const QString dateFormat = calendar::widenYear(locale.dateFormat(QLocale::ShortFormat));
            const QString timeFormat = calendar::dropTimeZone(locale.timeFormat(QLocale::LongFormat));
            const auto check = [&](const QString &ours, const QString &library, const char *what) {
                ++compared;
                if (ours != library)
                    differ << QStringLiteral("%1 %2: \"%3\", not \"%4\"").arg(locale.name(), QLatin1String(what), ours, library);
            };
            for (const QDate date : dates)
                check(calendar::regionalDate(date), locale.toString(date, dateFormat), "date");
            for (const QTime time : times)
                check(calendar::regionalTime(time), locale.toString(time, timeFormat), "time");
            for (const QDate date : {QDate(2024, 2, 29), QDate(2003, 5, 7)}) {
                for (const QTime time : {QTime(0, 0), QTime(12, 0), QTime(9, 5, 7)})
                    check(calendar::regionalDateAndTime(date, QLatin1String("  "), time),
                          locale.toString(date, dateFormat) + QLatin1String("  ") + locale.toString(time, timeFormat),
                          "date and time");
            }
        }
        QLocale::setDefault(before);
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
