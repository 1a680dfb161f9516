#include "calendar.h"
#include "regionalformat.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <iterator>
#include <utility>
#include <ctime>
#include <string_view>
#include <vector>

namespace calendar {

namespace {
// The day number of a date of the Gregorian calendar in a year after 0, as
// QDate counts it, without QDate's checks: every task is dated this way,
// once or twice each time the rules are matched.
constexpr qint64 julianDay(qint64 year, int month, int day)
{
    // From March, so that the leap day ends the year.
    const int a = month <= 2 ? 1 : 0;
    const qint64 y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The days of the years 100 to 9999, the dates that parts can make.
constexpr qint64 FirstDay = julianDay(100, 1, 1);
constexpr qint64 LastDay = julianDay(9999, 12, 31);
} // namespace

std::optional<QDate> dateFromParts(qint16 year, qint16 month, qint16 day)
{
    int y = year;
    if (y >= 0 && y <= 29)
        y += 2000;
    else if (y >= 30 && y <= 99)
        y += 1900;
    // Months roll over into years first, then days over the month's first day.
    const int months = y * 12 + (month - 1);
    const int first = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int monthOfYear = months - first * 12 + 1;
    // A day offset moves at most about 90 years, so these can never come back.
    if (first < 1 || first > 10100)
        return std::nullopt;
    const qint64 date = julianDay(first, monthOfYear, 1) + (day - 1);
    if (date < FirstDay || date > LastDay)
        return std::nullopt;
    return QDate::fromJulianDay(date);
}

QTime timeFromParts(qint16 hour, qint16 minute, qint16 second)
{
    constexpr int secondsPerDay = 86400;
    int seconds = (hour * 3600 + minute * 60 + second) % secondsPerDay;
    if (seconds < 0)
        seconds += secondsPerDay;
    return QTime::fromMSecsSinceStartOfDay(seconds * 1000);
}

namespace detail {
TodayCache todayCache;
Clock clockHook;

// time() itself, not a function around it: it is called for every rule.
Seconds secondsNow = &std::time;

QDate todayAt(std::time_t now)
{
    // The date of the second read, not of another read of the clock.
    todayCache.date = QDateTime::fromSecsSinceEpoch(now).date();
    todayCache.second = now;
    return todayCache.date;
}

std::optional<QDate> todayEachTimeFrom(QDate first, std::size_t done, std::time_t now, std::size_t count,
                                       QDate *each)
{
    std::fill(each, each + done, first);
    // The read that left the first one's second has been made already.
    if (done > 0 && done < count)
        each[done++] = todayAt(now);
    for (; done < count; ++done)
        each[done] = today();
    if (count == 0 || !std::all_of(each + 1, each + count, [&](QDate day) { return day == each[0]; }))
        return std::nullopt;
    return each[0];
}
} // namespace detail

namespace {
// Monday-based dayOfWeek to days since the last Sunday.
int daysSinceSunday(QDate date) { return date.dayOfWeek() % 7; }
} // namespace

Clock setClockHook(Clock clock) { return std::exchange(detail::clockHook, std::move(clock)); }

Seconds setSecondsHook(Seconds seconds)
{
    // A second of the one clock says nothing of the other's.
    detail::todayCache = detail::TodayCache();
    const Seconds previous = std::exchange(detail::secondsNow, seconds ? seconds : &std::time);
    return previous == &std::time ? nullptr : previous;
}

// Only ASCII letters make a code, so folding ASCII alone decides as a full
// Unicode lower-casing would, without building a string for every rule.
Unit unitOf(const QString &code)
{
    char folded[4] = {};
    const qsizetype size = code.size();
    if (size < 1 || size > 4)
        return Unit::none;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = code[i].unicode();
        if (c >= u'A' && c <= u'Z')
            folded[i] = char(c - u'A' + 'a');
        else if (c >= u'a' && c <= u'z')
            folded[i] = char(c);
        else
            return Unit::none;
    }
    const std::string_view text(folded, std::size_t(size));
    if (text == "d" || text == "y")
        return Unit::day;
    if (text == "w")
        return Unit::week;
    if (text == "ww")
        return Unit::weekStart;
    if (text == "m")
        return Unit::month;
    if (text == "q")
        return Unit::quarter;
    if (text == "yyyy")
        return Unit::year;
    if (text == "h")
        return Unit::hour;
    if (text == "n")
        return Unit::minute;
    if (text == "s")
        return Unit::second;
    return Unit::none;
}

std::optional<qint64> difference(const QString &unit, QDate from, QDate to) { return difference(unitOf(unit), from, to); }

std::optional<qint64> difference(Unit unit, QDate from, QDate to)
{
    switch (unit) {
    case Unit::month:
    case Unit::quarter:
    case Unit::year:
    case Unit::weekStart:
        return difference(unit, partsOf(from), partsOf(to));
    default:
        break;
    }
    // The units of whole days need only the day numbers.
    DayParts a, b;
    a.valid = from.isValid();
    a.julian = from.toJulianDay();
    b.valid = to.isValid();
    b.julian = to.toJulianDay();
    return difference(unit, a, b);
}

DayParts partsOf(QDate date)
{
    DayParts parts;
    parts.valid = date.isValid();
    parts.julian = date.toJulianDay();
    if (parts.valid) {
        // Year and month from one conversion of the day number.
        date.getDate(&parts.year, &parts.month, nullptr);
        parts.sinceSunday = daysSinceSunday(date);
    }
    return parts;
}

std::optional<qint64> difference(Unit unit, const DayParts &from, const DayParts &to)
{
    // As daysTo, which gives 0 when either date is invalid, without the call.
    const qint64 days = from.valid && to.valid ? to.julian - from.julian : 0;
    switch (unit) {
    case Unit::day:
        return days;
    case Unit::week:
        return days / 7;
    case Unit::weekStart: {
        // An invalid date's day number is the least there is: no difference
        // of weeks fits, and it must not overflow.
        if (!from.valid || !to.valid)
            return std::nullopt;
        const qint64 weekFrom = from.julian - from.sinceSunday;
        const qint64 weekTo = to.julian - to.sinceSunday;
        return (weekTo - weekFrom) / 7;
    }
    case Unit::month:
        return qint64(to.year - from.year) * 12 + (to.month - from.month);
    case Unit::quarter:
        return qint64(to.year - from.year) * 4 + ((to.month - 1) / 3 - (from.month - 1) / 3);
    case Unit::year:
        return to.year - from.year;
    case Unit::hour:
        return days * 24;
    case Unit::minute:
        return days * 24 * 60;
    case Unit::second:
        return days * 24 * 60 * 60;
    case Unit::none:
        break;
    }
    return std::nullopt;
}

namespace {
struct Formats {
    QLocale locale;
    QString date;
    QString time;
};

const Formats &formats()
{
    static Formats cached;
    const QLocale locale;
    if (cached.date.isEmpty() || cached.locale != locale) {
        cached.locale = locale;
        cached.date = widenYear(locale.dateFormat(QLocale::ShortFormat));
        cached.time = dropTimeZone(locale.timeFormat(QLocale::LongFormat));
    }
    return cached;
}
} // namespace

QString regionalDate(QDate date)
{
    const Formats &f = formats();
    return f.locale.toString(date, f.date);
}

QString regionalTime(QTime time)
{
    const Formats &f = formats();
    return f.locale.toString(time, f.time);
}

QString regionalDateAndTime(std::optional<QDate> date, QStringView between, QTime time)
{
    const Formats &f = formats();
    QString text = date ? f.locale.toString(*date, f.date) : QString();
    text += between;
    text += f.locale.toString(time, f.time);
    return text;
}

QString regionalDateFormat() { return formats().date; }

QString regionalTimeFormat() { return formats().time; }

} // namespace calendar
