#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>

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
// once for each second of time(); matching a full list reads today for
// every rule of every task, and a call per read would be most of it.
struct TodayCache {
    std::time_t second = -1;
    QDate date;
};
extern TodayCache todayCache;
extern Clock clockHook;
QDate readToday();
} // namespace detail

inline QDate today()
{
    if (!detail::clockHook && std::time(nullptr) == detail::todayCache.second)
        return detail::todayCache.date;
    return detail::readToday();
}

} // namespace calendar
