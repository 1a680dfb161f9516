#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>

// What the program needs of the calendar: dates and times built from the
// stored numbers, today, differences in interval units and regional text.
namespace calendar {

// Years 0-29 are 2000-2029, 30-99 are 1930-1999; months and days outside
// their ranges roll over. No date outside the years 100 to 9999.
std::optional<QDate> dateFromParts(qint16 year, qint16 month, qint16 day);

// Seconds of the day, taken modulo one day, so always a valid time.
QTime timeFromParts(qint16 hour, qint16 minute, qint16 second);

// The local date, read afresh at every call unless a test's clock is set.
inline QDate today();
// Where today comes from; for tests that fix the day. Empty: the system's.
using Clock = std::function<QDate()>;
Clock setClockHook(Clock clock);
// Where the system's today reads the seconds since the epoch; for tests
// that move the clock itself, called as time() is. Null: time().
using Seconds = std::time_t (*)(std::time_t *);
Seconds setSecondsHook(Seconds seconds);

// Today read `count` times in a row, as that many calls of today() would
// read it: the date when every read gave the same one, else none, and
// `each` (room for `count`) holds what each read gave. Reads within one
// second of the clock cost no more than reading it.
inline std::optional<QDate> todayEachTime(std::size_t count, QDate *each);

// Whole units from `from` to `to` (negative when `to` is earlier). Unit codes
// are compared without regard to case; an unknown code gives no result.
std::optional<qint64> difference(const QString &unit, QDate from, QDate to);

// The same with the code read beforehand, for callers that use one code
// over many dates.
enum class Unit { none, day, week, weekStart, month, quarter, year, hour, minute, second };
Unit unitOf(const QString &code);
std::optional<qint64> difference(Unit unit, QDate from, QDate to);

// A date's calendar parts, worked out once for many differences: a date's
// year and month each cost a conversion of its day number.
struct DayParts {
    bool valid = false;
    qint64 julian = 0;
    int year = 0;
    int month = 0;
    int sinceSunday = 0; // days since the last Sunday
};
DayParts partsOf(QDate date);
// The same as difference() on the dates the parts are of.
std::optional<qint64> difference(Unit unit, const DayParts &from, const DayParts &to);

// Short date of the default locale with a four-digit year.
QString regionalDate(QDate date);
// Hours, minutes and seconds in the default locale, no time zone.
QString regionalTime(QTime time);
// The formats (in QLocale's notation) that the two above follow.
QString regionalDateFormat();
QString regionalTimeFormat();

// The regional date (none without a date), `between`, then the regional
// time, as one text.
QString regionalDateAndTime(std::optional<QDate> date, QStringView between, QTime time);

namespace detail {
// The date only changes with the second, so the local date is worked out
// once for each second of the clock; matching a full list reads today for
// every rule of every task, and a conversion per read would be most of it.
// Worked out again at every new second, not only when the clock leaves
// the day, so that a change of time zone is seen a second later, as a
// clock on the screen would show it, and not at the old zone's midnight.
struct TodayCache {
    std::time_t second = -1;
    QDate date;
};
extern TodayCache todayCache;
extern Clock clockHook;
extern Seconds secondsNow;
// The local date at `now`, kept as the cache's.
QDate todayAt(std::time_t now);
std::optional<QDate> todayEachTimeFrom(QDate first, std::size_t done, std::time_t now, std::size_t count,
                                       QDate *each);
} // namespace detail

inline QDate today()
{
    if (detail::clockHook)
        return detail::clockHook();
    const std::time_t now = detail::secondsNow(nullptr);
    return now == detail::todayCache.second ? detail::todayCache.date : detail::todayAt(now);
}

inline std::optional<QDate> todayEachTime(std::size_t count, QDate *each)
{
    if (detail::clockHook || count == 0)
        return detail::todayEachTimeFrom(QDate(), 0, 0, count, each);
    // Nearly always every read falls in the second of the first: then each
    // is a bare read of the clock.
    const QDate first = today();
    const std::time_t second = detail::todayCache.second;
    std::time_t now = second;
    std::size_t done = 1;
    while (done < count && (now = detail::secondsNow(nullptr)) == second)
        ++done;
    if (done == count)
        return first;
    return detail::todayEachTimeFrom(first, done, now, count, each);
}

} // namespace calendar
