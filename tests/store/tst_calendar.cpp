/*
 * Checks the calendar functions against tables of worked rows and against reference answers from
 * QDate, QLocale and the C library's localtime_r. Qt Test runs a slot once for each row that the
 * slot of the same name ending in _data adds. Tests of the current date replace the clock:
 * setClockHook gives dates, while setSecondsHook gives seconds from the shared `seconds` list,
 * with reads counted in `secondsRead`. Such a test must fill the list and zero the count before
 * its first read. Hooks, default locale and TZ outlast a test function, so cleanup() and the Zone
 * destructor set them again afterwards.
 */
#include "calendar.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <ctime>
#include <optional>
#include <vector>

#include <stdlib.h>

// Lets QTest::addColumn and QFETCH carry the optionals, which travel through the table as meta
// types.
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace QTest {
// QCOMPARE prints values through these and frees the text with delete[], so each must return its
// own heap copy. The temporary behind qPrintable lives until the end of the full expression, long
// enough for qstrdup to copy it.
template <>
char *toString(const std::optional<QDate> &date)
{
    return qstrdup(date ? qPrintable(date->toString(Qt::ISODate)) : "no date");
}
template <>
char *toString(const std::optional<qint64> &value)
{
    return qstrdup(value ? QByteArray::number(*value).constData() : "no result");
}
} // namespace QTest

namespace {
// A clock of seconds that gives `seconds` in turn, one a read, and then
// the last one again.
std::vector<std::time_t> seconds;
// Goes on counting past the end of `seconds`, so a test can compare it with the number of reads it
// expects.
size_t secondsRead = 0;
std::time_t givenSeconds(std::time_t *out)
{
    // With two seconds in the list, reads 0 and 1 give them and read 2 gives index 1 again. The
    // empty case has to be tested first, because size() - 1 would wrap round to a huge index.
    const std::time_t now = seconds.empty() ? 0 : seconds[std::min(secondsRead, seconds.size() - 1)];
    ++secondsRead;
    // The signature is that of time(), whose argument may be null.
    if (out)
        *out = now;
    return now;
}

// Works in UTC whatever TZ says, so a test can name an instant before or after it changes the
// zone: utc(1970, 1, 2) is 86400.
std::time_t utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

// The local date at a second as the C library has it, beside Qt's.
QDate localDate(std::time_t at)
{
    std::tm parts{};
    localtime_r(&at, &parts);
    // tm_year counts from 1900 and tm_mon from 0, while QDate wants the full year and months from
    // 1.
    return QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

// A time zone for the length of a test; POSIX rules need no zone files.
class Zone {
public:
    explicit Zone(const char *rule) : before(qgetenv("TZ")) { set(rule); }
    ~Zone() { set(before.constData()); }
    // Static, so that a test can move to another zone while its Zone object lives; the destructor
    // still sets the value saved at construction.
    static void set(const char *rule)
    {
        qputenv("TZ", rule);
        // Makes the C library read TZ again; changing the variable alone need not reach
        // localtime_r.
        tzset();
    }

private:
    QByteArray before;
};
} // namespace

// A failed QCOMPARE or QVERIFY leaves the slot at once, so whatever must be undone belongs in
// cleanup() or a destructor, not at the end of the slot.
class tst_Calendar : public QObject {
    Q_OBJECT

private slots:
    // Fixes the default locale, so that expected texts don't depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs after each row, not just after each function, so a hook or locale set by one row can't
    // reach the next.
    void cleanup()
    {
        calendar::setClockHook(nullptr);
        calendar::setSecondsHook(nullptr);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void dateFromParts_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<std::optional<QDate>>("expected");

        const std::optional<QDate> none;
        QTest::newRow("plain date") << 2003 << 5 << 7 << std::optional(QDate(2003, 5, 7));
        // These four rows sit on both sides of the two-digit split: 0 to 29 become 2000 to 2029,
        // 30 to 99 become 1930 to 1999, and 100 is taken as it stands.
        QTest::newRow("year 0 is 2000") << 0 << 1 << 1 << std::optional(QDate(2000, 1, 1));
        QTest::newRow("year 29 is 2029") << 29 << 6 << 15 << std::optional(QDate(2029, 6, 15));
        QTest::newRow("year 30 is 1930") << 30 << 6 << 15 << std::optional(QDate(1930, 6, 15));
        QTest::newRow("year 99 is 1999") << 99 << 12 << 31 << std::optional(QDate(1999, 12, 31));
        QTest::newRow("year 100 stays 100") << 100 << 1 << 1 << std::optional(QDate(100, 1, 1));
        QTest::newRow("month 13 is January next year") << 2003 << 13 << 1 << std::optional(QDate(2004, 1, 1));
        QTest::newRow("month 0 is December before") << 2003 << 0 << 10 << std::optional(QDate(2002, 12, 10));
        // Counted in months from year 0: 2003 * 12 + (-13 - 1) = 24022, which is 2001 * 12 + 10,
        // and remainder 10 is November.
        QTest::newRow("month -13 is November two years before") << 2003 << -13 << 1 << std::optional(QDate(2001, 11, 1));
        // The year is widened before the month rolls over: 99 becomes 1999, then month 13 is
        // January 2000. The other way round, 99 would roll to year 100 and stay there.
        QTest::newRow("two-digit year then month rollover") << 99 << 13 << 1 << std::optional(QDate(2000, 1, 1));
        // The day is an offset from the first of the month, so day 0 is 1 May less one day, and
        // day -1 is two days before the first.
        QTest::newRow("day 0 is last day of month before") << 2003 << 5 << 0 << std::optional(QDate(2003, 4, 30));
        QTest::newRow("day 0 of March in a leap year") << 2004 << 3 << 0 << std::optional(QDate(2004, 2, 29));
        QTest::newRow("day 32 of January is 1 February") << 2003 << 1 << 32 << std::optional(QDate(2003, 2, 1));
        QTest::newRow("29 February of a common year") << 2003 << 2 << 29 << std::optional(QDate(2003, 3, 1));
        QTest::newRow("day -1 of January") << 2003 << 1 << -1 << std::optional(QDate(2002, 12, 30));
        QTest::newRow("largest day") << 2003 << 1 << 32767 << std::optional(QDate(2003, 1, 1).addDays(32766));
        // Only the resulting date has to be in range, not the year given: -5 * 12 + 32766 = 32706
        // months, which is 2725 * 12 + 6, so July 2725. A check of the year before the months are
        // added would refuse this.
        QTest::newRow("negative year brought back by months") << -5 << 32767 << 1 << std::optional(QDate(2725, 7, 1));
        QTest::newRow("last date of year 9999") << 9999 << 12 << 31 << std::optional(QDate(9999, 12, 31));
        // The limits are 1 January 100 and 31 December 9999, and they hold after rollover: day 32
        // here lands on 1 January 10000, and day 0 of January 100 on 31 December 99.
        QTest::newRow("rolls past year 9999") << 9999 << 12 << 32 << none;
        QTest::newRow("year 10000") << 10000 << 1 << 1 << none;
        QTest::newRow("rolls below year 100") << 100 << 1 << 0 << none;
        QTest::newRow("negative year") << -1 << 6 << 1 << none;
        QTest::newRow("largest year") << 32767 << 1 << 1 << none;
        QTest::newRow("smallest numbers") << -32768 << -32768 << -32768 << none;
    }
    void dateFromParts()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(std::optional<QDate>, expected);
        // The columns are int, and the casts lose nothing as long as rows stay within -32768 to
        // 32767.
        QCOMPARE(calendar::dateFromParts(qint16(year), qint16(month), qint16(day)), expected);
    }

    // The day numbers are worked out without QDate; over every year a
    // task can give, months and days that roll over either way, they must
    // be QDate's.
    void dateFromPartsIsQDates()
    {
        // The reference answer, with the month arithmetic done in plain integers and the days left
        // to QDate::addDays.
        const auto byQDate = [](int year, int month, int day) -> std::optional<QDate> {
            int y = year;
            if (y >= 0 && y <= 99)
                y += y <= 29 ? 2000 : 1900;
            const int months = y * 12 + (month - 1);
            // Rounds down for negative months too, where plain division would round toward zero:
            // -7 gives -((7 + 11) / 12) = -1, not 0. The month left over below is then within 0 to
            // 11.
            const int first = months >= 0 ? months / 12 : -((-months + 11) / 12);
            // QDate has no year 0, so such years must go before one is built. The cut is wide
            // enough to lose no good date, as the days tried below move a date by about 400 at
            // most: year 0 can't reach 100, nor 10101 come back to 9999.
            if (first < 1 || first > 10100)
                return std::nullopt;
            const QDate date = QDate(first, months - first * 12 + 1, 1).addDays(day - 1);
            if (date < QDate(100, 1, 1) || date > QDate(9999, 12, 31))
                return std::nullopt;
            return date;
        };
        // The years run past both ends of the two-digit range and past both limits, which makes
        // 10161 * 8 * 9 = 731592 dates. The comparison is a plain `if`, so the text is built only
        // for a date that differs.
        for (int year = -40; year <= 10120; ++year) {
            for (const int month : {-13, 0, 1, 2, 3, 12, 13, 25}) {
                for (const int day : {-400, -1, 0, 1, 28, 29, 31, 32, 400}) {
                    const std::optional<QDate> date = calendar::dateFromParts(qint16(year), qint16(month), qint16(day));
                    if (date != byQDate(year, month, day))
                        QFAIL(qPrintable(QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(day)));
                }
            }
        }
    }

    void timeFromParts_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<QTime>("expected");

        QTest::newRow("plain time") << 14 << 30 << 0 << QTime(14, 30, 0);
        QTest::newRow("midnight") << 0 << 0 << 0 << QTime(0, 0, 0);
        // The parts are added up as seconds and wrapped at 86400: hour 24 gives 0, 75 minutes give
        // 4500 or 1:15, and second -1 gives 86399.
        QTest::newRow("hour 24 is midnight") << 24 << 0 << 0 << QTime(0, 0, 0);
        QTest::newRow("minute 75 of hour 0") << 0 << 75 << 0 << QTime(1, 15, 0);
        QTest::newRow("second -1 is 23:59:59") << 0 << 0 << -1 << QTime(23, 59, 59);
        QTest::newRow("hour -1") << -1 << 0 << 0 << QTime(23, 0, 0);
        // Equal parts add up to 3661 times the number: 32767 * 3661 = 119959987, which leaves
        // 36787 after whole days, or 10:13:07.
        QTest::newRow("largest numbers") << 32767 << 32767 << 32767 << QTime(0, 0).addSecs((32767 * 3661) % 86400);
        // Wraps upward from below zero: 32768 * 3661 leaves 40448 after whole days, and 86400 -
        // 40448 = 45952 is 12:45:52.
        QTest::newRow("smallest numbers") << -32768 << -32768 << -32768
                                          << QTime(0, 0).addSecs(86400 - (32768 * 3661) % 86400);
    }
    void timeFromParts()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(QTime, expected);
        const QTime time = calendar::timeFromParts(qint16(hour), qint16(minute), qint16(second));
        // Unlike dates, times have no refused input; whatever the parts, the result must be a real
        // time of day.
        QVERIFY(time.isValid());
        QCOMPARE(time, expected);
    }

    // The result is signed, positive when `to` is the later date. No value means that the code is
    // unknown, or that weeks were asked of an invalid date.
    void difference_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<std::optional<qint64>>("expected");

        const QDate wed(2003, 5, 7);
        const std::optional<qint64> none;
        QTest::newRow("d same day") << "d" << wed << wed << std::optional<qint64>(0);
        QTest::newRow("d tomorrow") << "d" << wed << wed.addDays(1) << std::optional<qint64>(1);
        QTest::newRow("d yesterday") << "d" << wed << wed.addDays(-1) << std::optional<qint64>(-1);
        QTest::newRow("D upper case") << "D" << wed << wed.addDays(40) << std::optional<qint64>(40);
        QTest::newRow("y counts days") << "y" << wed << wed.addDays(400) << std::optional<qint64>(400);
        QTest::newRow("w 13 days is one week") << "w" << wed << wed.addDays(13) << std::optional<qint64>(1);
        QTest::newRow("w 14 days is two weeks") << "w" << wed << wed.addDays(14) << std::optional<qint64>(2);
        // Whole weeks are cut toward zero: -13 / 7 is -1, where rounding down would give -2.
        QTest::newRow("w 13 days back is minus one") << "w" << wed << wed.addDays(-13) << std::optional<qint64>(-1);
        // "ww" counts the Sundays after `from` up to and including `to`, so one day can make a
        // week and six days none. From Wednesday 7 May to 25 May, in the upper-case row, they are
        // the 11th, 18th and 25th.
        QTest::newRow("ww Saturday to Sunday") << "ww" << QDate(2003, 5, 10) << QDate(2003, 5, 11) << std::optional<qint64>(1);
        QTest::newRow("ww Sunday to Saturday") << "ww" << QDate(2003, 5, 11) << QDate(2003, 5, 17) << std::optional<qint64>(0);
        QTest::newRow("ww Sunday to next Sunday") << "ww" << QDate(2003, 5, 11) << QDate(2003, 5, 18) << std::optional<qint64>(1);
        QTest::newRow("ww back over a Sunday") << "ww" << QDate(2003, 5, 11) << QDate(2003, 5, 10) << std::optional<qint64>(-1);
        QTest::newRow("WW upper case") << "WW" << wed << QDate(2003, 5, 25) << std::optional<qint64>(3);
        // Months compare year and month alone, which is why one day can count as a month. In the
        // row over years back, (2001 - 2003) * 12 + (7 - 5) = -22.
        QTest::newRow("m ignores days") << "m" << QDate(2003, 1, 31) << QDate(2003, 2, 1) << std::optional<qint64>(1);
        QTest::newRow("m within a month") << "m" << QDate(2003, 5, 1) << QDate(2003, 5, 31) << std::optional<qint64>(0);
        QTest::newRow("m over years back") << "m" << QDate(2003, 5, 7) << QDate(2001, 7, 7) << std::optional<qint64>(-22);
        QTest::newRow("q March to April") << "q" << QDate(2003, 3, 31) << QDate(2003, 4, 1) << std::optional<qint64>(1);
        QTest::newRow("q January to March") << "q" << QDate(2003, 1, 1) << QDate(2003, 3, 31) << std::optional<qint64>(0);
        // Quarters number on across years: November 2003 is 2003 * 4 + 3 = 8015 and February 2004
        // is 2004 * 4 + 0 = 8016.
        QTest::newRow("q over a year") << "q" << QDate(2003, 11, 1) << QDate(2004, 2, 1) << std::optional<qint64>(1);
        QTest::newRow("yyyy New Year's Eve to Day") << "yyyy" << QDate(2003, 12, 31) << QDate(2004, 1, 1) << std::optional<qint64>(1);
        QTest::newRow("yyyy within a year") << "yyyy" << QDate(2003, 1, 1) << QDate(2003, 12, 31) << std::optional<qint64>(0);
        // Dates carry no time of day, so hours, minutes and seconds are the day count times 24,
        // 1440 and 86400.
        QTest::newRow("h one day") << "h" << wed << wed.addDays(1) << std::optional<qint64>(24);
        QTest::newRow("n one day back") << "n" << wed << wed.addDays(-1) << std::optional<qint64>(-1440);
        QTest::newRow("s one day") << "s" << wed << wed.addDays(1) << std::optional<qint64>(86400);
        // As QDate::daysTo: no day count with an invalid date at either end.
        QTest::newRow("d to an invalid date") << "d" << wed << QDate() << std::optional<qint64>(0);
        QTest::newRow("h from an invalid date") << "h" << QDate() << wed << std::optional<qint64>(0);
        // Weeks by Sundays need the weekday of both dates, so here an invalid date gives no value,
        // unlike the 0 of the day count.
        QTest::newRow("ww to an invalid date") << "ww" << wed << QDate() << std::optional<qint64>();
        QTest::newRow("ww from an invalid date") << "ww" << QDate() << wed << std::optional<qint64>();
        // A code must match as a whole, apart from its case: neither a repeated letter nor a
        // trailing blank is forgiven.
        QTest::newRow("empty code") << "" << wed << wed << none;
        QTest::newRow("unknown code") << "x" << wed << wed << none;
        QTest::newRow("doubled code") << "dd" << wed << wed << none;
        QTest::newRow("code with a blank") << "d " << wed << wed << none;
        QTest::newRow("yy is no code") << "yy" << wed << wed << none;
    }
    void difference()
    {
        QFETCH(QString, unit);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(calendar::difference(unit, from, to), expected);
        // The same from the dates' parts worked out beforehand.
        QCOMPARE(calendar::difference(calendar::unitOf(unit), calendar::partsOf(from), calendar::partsOf(to)), expected);
    }

    void todayFollowsTheClock()
    {
        QCOMPARE(calendar::today(), QDate::currentDate());
        calendar::setClockHook([] { return QDate(2003, 5, 7); });
        QCOMPARE(calendar::today(), QDate(2003, 5, 7));
        // A null hook gives the real clock back, which is what cleanup() relies on.
        calendar::setClockHook(nullptr);
        QCOMPARE(calendar::today(), QDate::currentDate());
    }

    // Today is worked out once a second of the clock; at every second it
    // must be the local date, over a midnight, a clock set back and days
    // that summer time makes longer or shorter.
    void todayAtEachSecond_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("midnight"); // a local midnight, or where one would be
        QTest::newRow("UTC") << QByteArray("UTC0") << qint64(utc(2027, 1, 3));
        // In POSIX rules the offset is what is added to local time to get UTC, so XST-14 is 14
        // hours ahead: midnight of 3 January there is 10:00 UTC on the 2nd. YST9 is 9 hours
        // behind, so its midnight is 09:00 UTC on the 3rd.
        QTest::newRow("far east of UTC") << QByteArray("XST-14") << qint64(utc(2027, 1, 2, 10));
        QTest::newRow("west of UTC") << QByteArray("YST9") << qint64(utc(2027, 1, 3, 9));
        // Summer time that starts at midnight, which never comes that night,
        // and ends at midnight, which comes twice.
        QTest::newRow("summer time from midnight")
            << QByteArray("BRT3BRST,M11.1.0/0,M2.3.0/0") << qint64(utc(2026, 11, 1, 3));
        // At 02:00 UTC the local clock would reach midnight but goes back to 23:00 of 20 February,
        // so the date changes only at m + 3600. That is why the test reads the seconds around one
        // hour after m.
        QTest::newRow("summer time to midnight")
            << QByteArray("BRT3BRST,M11.1.0/0,M2.3.0/0") << qint64(utc(2027, 2, 21, 2));
        QTest::newRow("summer time at 2 o'clock")
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << qint64(utc(2027, 3, 27, 23));
    }
    void todayAtEachSecond()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, midnight);
        const Zone inZone(zone.constData());
        calendar::setSecondsHook(givenSeconds);
        const std::time_t m = std::time_t(midnight);
        // Twice each, then back over midnight and on again.
        seconds = {m - 2, m - 2, m - 1, m, m, m + 1, m - 1, m + 3599, m + 3600, m + 3600, m + 3601, m - 1, m};
        // The count is also the index into the new list, so it must be zeroed whenever the list is
        // refilled.
        secondsRead = 0;
        for (const std::time_t second : std::vector<std::time_t>(seconds)) {
            const QByteArray where = QByteArray::number(qint64(second - m)) + " s from midnight";
            // localDate() is given the second directly and doesn't touch the hook, so the loop and
            // the fake clock stay in step only if today() reads once a call.
            QVERIFY2(calendar::today() == localDate(second), where);
        }
        // One read for each of the 13 calls: a repeated second may spare the work of finding the
        // date, but not the read.
        QCOMPARE(secondsRead, seconds.size());
        // Guards the rows themselves: without a change of date between these two seconds, the loop
        // would prove little. The hour's margin covers the night when midnight comes twice.
        QVERIFY(localDate(m - 1) != localDate(m + 3601));
    }

    // A new time zone is seen from the next second, not at the old zone's
    // midnight.
    void zoneChangeIsSeenTheNextSecond()
    {
        const Zone inZone("UTC0");
        calendar::setSecondsHook(givenSeconds);
        // 20:00 UTC on 2 January is already 10:00 on the 3rd in XST-14, while UTC's own midnight
        // is four hours off. A date held until that midnight would still be the 2nd at the second
        // read.
        const std::time_t evening = utc(2027, 1, 2, 20);
        seconds = {evening, evening + 1};
        secondsRead = 0;
        QCOMPARE(calendar::today(), QDate(2027, 1, 2));
        Zone::set("XST-14");
        QCOMPARE(calendar::today(), QDate(2027, 1, 3));
    }

    // Today read many times in a row must come out as each read one by one,
    // reading the clock as often, whenever the clock moves between reads.
    void todayEachTimeIsEachRead_data()
    {
        QTest::addColumn<QList<int>>("steps"); // seconds from midnight, a read each

        QTest::newRow("none") << QList<int>();
        QTest::newRow("one read") << QList<int>{-1};
        QTest::newRow("all in one second") << QList<int>{-1, -1, -1, -1, -1};
        QTest::newRow("a new second of the same day") << QList<int>{-3, -3, -2, -2, -2};
        QTest::newRow("midnight at the third read") << QList<int>{-1, -1, 0, 0, 0};
        QTest::newRow("midnight at the last read") << QList<int>{-1, -1, -1, -1, 0};
        QTest::newRow("midnight at the second read, then on") << QList<int>{-1, 0, 1, 2};
        QTest::newRow("clock set back over midnight") << QList<int>{0, 0, -1, -1};
        QTest::newRow("back and forth") << QList<int>{-1, 0, -1, 0};
        QTest::newRow("a new second, then midnight") << QList<int>{-2, -1, -1, 0};
    }
    void todayEachTimeIsEachRead()
    {
        QFETCH(QList<int>, steps);
        const Zone inZone("CET-1CEST,M3.5.0,M10.5.0/3");
        // 23:00 UTC is midnight in this zone, one hour ahead in winter, so step -1 falls on 2
        // January and step 0 on the 3rd.
        const std::time_t m = utc(2027, 1, 2, 23);
        seconds.clear();
        for (const int step : steps)
            seconds.push_back(m + step);

        // One by one, from a clock that has not been read before.
        calendar::setSecondsHook(givenSeconds);
        secondsRead = 0;
        QList<QDate> plain;
        for (qsizetype i = 0; i < steps.size(); ++i)
            plain << calendar::today();
        const size_t plainReads = secondsRead;

        // Starts the second pass at the first reading again, so that both passes see the same
        // seconds.
        calendar::setSecondsHook(givenSeconds);
        secondsRead = 0;
        // Filled with a date that no step gives, so an entry left unwritten shows up in the
        // comparison with `plain`.
        std::vector<QDate> each(size_t(steps.size()), QDate(1, 1, 1));
        // Returns a date when all reads agree, and otherwise no value, with the date of each read
        // in the array.
        const std::optional<QDate> one = calendar::todayEachTime(each.size(), each.data());
        QCOMPARE(secondsRead, plainReads);
        QCOMPARE(plainReads, size_t(steps.size()));
        // False for no reads at all, so a count of zero must give no value.
        const bool same = !plain.isEmpty() && plain.count(plain.constFirst()) == plain.size();
        QCOMPARE(one.has_value(), same);
        // When a single date comes back, the array isn't looked at, and a caller shouldn't count
        // on what it holds.
        if (same)
            QCOMPARE(*one, plain.constFirst());
        else if (!plain.isEmpty())
            QCOMPARE(QList<QDate>(each.cbegin(), each.cend()), plain);
    }

    // With a test's clock of dates, each read asks it.
    void todayEachTimeAsksTheTestClock()
    {
        static int asked = 0;
        asked = 0;
        // Each date serves two reads: reads 0 and 1 give 7 May, so the first call gets one date.
        // Reads 2, 3 and 4 give 8, 8 and 9 May, so the second call has to fill the array.
        calendar::setClockHook([] { return QDate(2003, 5, 7).addDays(asked++ / 2); });
        QDate each[3];
        QCOMPARE(calendar::todayEachTime(2, each), std::optional(QDate(2003, 5, 7)));
        QCOMPARE(asked, 2);
        QCOMPARE(calendar::todayEachTime(3, each), std::optional<QDate>());
        QCOMPARE(asked, 5);
        QCOMPARE(each[0], QDate(2003, 5, 8));
        QCOMPARE(each[2], QDate(2003, 5, 9));
    }

    // The texts follow the locale's own formats with two changes: a two-digit year is widened to
    // four, and the time zone goes together with the brackets, comma or space around it.
    void regionalText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QString>("timeText");

        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("en_US afternoon") << us << QDate(2003, 5, 7) << QTime(14, 30, 0) << "5/7/2003" << "2:30:00 PM";
        QTest::newRow("en_US midnight") << us << QDate(2003, 12, 31) << QTime(0, 0, 0) << "12/31/2003" << "12:00:00 AM";
        QTest::newRow("en_US year 100") << us << QDate(100, 1, 1) << QTime(12, 0, 5) << "1/1/0100" << "12:00:05 PM";
        QTest::newRow("de_DE two-digit year widened")
            << QLocale(QLocale::German, QLocale::Germany) << QDate(2003, 5, 7) << QTime(9, 5, 7) << "07.05.2003" << "09:05:07";
        QTest::newRow("es_ES zone in brackets dropped")
            << QLocale(QLocale::Spanish, QLocale::Spain) << QDate(2003, 5, 7) << QTime(14, 30, 0) << "7/5/2003" << "14:30:00";
        QTest::newRow("sq_AL comma before the zone dropped")
            << QLocale(QLocale::Albanian, QLocale::Albania) << QDate(2003, 5, 7) << QTime(14, 30, 0) << "7.5.2003"
            << "2:30:00 E PASDITES";
        QTest::newRow("yue_HK zone in square brackets dropped")
            << QLocale(QLocale::Cantonese, QLocale::HongKong) << QDate(2003, 5, 7) << QTime(14, 30, 0) << "2003/5/7"
            << QString::fromUtf16(u"\u4E0B\u5348") + "2:30:00";
        // Digits must come out in the locale's own script, here Arabic-Indic ones, with the
        // right-to-left marks of the date format kept.
        QTest::newRow("ar_EG native digits")
            << QLocale(QLocale::Arabic, QLocale::Egypt) << QDate(2003, 5, 7) << QTime(14, 30, 0)
            << QString::fromUtf16(u"\u0667\u200F/\u0665\u200F/\u0662\u0660\u0660\u0663")
            << QString::fromUtf16(u"\u0662:\u0663\u0660:\u0660\u0660 \u0645");
        QTest::newRow("zh_CN zone in front dropped")
            << QLocale(QLocale::Chinese, QLocale::China) << QDate(2003, 5, 7) << QTime(14, 30, 0) << "2003/5/7" << "14:30:00";
    }
    void regionalText()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, dateText);
        QFETCH(QString, timeText);
        QLocale::setDefault(locale);
        QCOMPARE(calendar::regionalDate(date), dateText);
        QCOMPARE(calendar::regionalTime(time), timeText);
    }

    void regionalTextInEveryLocale()
    {
        // Whatever shortcut renders the texts must say what the library says
        // for the same formats, and no format may keep a time zone.
        const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale &locale : locales) {
            QLocale::setDefault(locale);
            const QString dateFormat = calendar::regionalDateFormat();
            const QString timeFormat = calendar::regionalTimeFormat();
            QVERIFY2(dateFormat.contains(QLatin1String("yyyy")), qPrintable(locale.name()));
            QString unquoted = timeFormat;
            // Quoted text in a format is literal, and a letter t there is no time zone, so it is
            // taken out before the search.
            unquoted.remove(QRegularExpression(QStringLiteral("'[^']*'")));
            QVERIFY2(!unquoted.contains(QLatin1Char('t')), qPrintable(locale.name() + ": " + timeFormat));
            // Steps of 25 minutes 53 seconds give 56 times over the day, with hours, minutes and
            // seconds all changing, so both halves of a 12-hour clock and one-digit values come
            // up.
            for (int second = 0; second < 86400; second += 1553) {
                const QTime time = QTime(0, 0).addSecs(second);
                QCOMPARE(calendar::regionalTime(time), locale.toString(time, timeFormat));
            }
            // A hundred dates 37 days apart, from January 1998 to January 2008, vary day, month
            // and year together.
            for (int day = 0; day < 3700; day += 37) {
                const QDate date = QDate(1998, 1, 1).addDays(day);
                QCOMPARE(calendar::regionalDate(date), locale.toString(date, dateFormat));
            }
            // Years with fewer or more than four digits, a negative year and an invalid date are
            // where a quick rendering is likeliest to part from QLocale's.
            for (const QDate date : {QDate(100, 1, 1), QDate(9999, 12, 31), QDate(50, 3, 4), QDate(10000, 1, 1),
                                     QDate(-5, 1, 1), QDate()})
                QCOMPARE(calendar::regionalDate(date), locale.toString(date, dateFormat));
            QCOMPARE(calendar::regionalTime(QTime()), locale.toString(QTime(), timeFormat));
        }
    }

    // The locale changes between two calls for the same time, so a format kept from the first call
    // must not serve the second.
    void regionalTextFollowsDefaultLocale()
    {
        QCOMPARE(calendar::regionalTime(QTime(14, 30)), QStringLiteral("2:30:00 PM"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(calendar::regionalTime(QTime(14, 30)), QStringLiteral("14:30:00"));
        QCOMPARE(calendar::regionalDate(QDate(2003, 5, 7)), QStringLiteral("07/05/2003"));
    }
};

// Runs under QCoreApplication, with no display needed. The moc file is included because a class
// with Q_OBJECT is defined in this source file itself.
QTEST_GUILESS_MAIN(tst_Calendar)
#include "tst_calendar.moc"
