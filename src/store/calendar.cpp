#include "calendar.h"

#include <QLocale>

#include <ctime>

namespace calendar {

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
    const QDate date = QDate::fromJulianDay(QDate(first, monthOfYear, 1).toJulianDay() + (day - 1));
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    return date;
}

QTime timeFromParts(qint16 hour, qint16 minute, qint16 second)
{
    constexpr int secondsPerDay = 86400;
    int seconds = (hour * 3600 + minute * 60 + second) % secondsPerDay;
    if (seconds < 0)
        seconds += secondsPerDay;
    return QTime(0, 0).addSecs(seconds);
}

namespace {
Clock testClock = nullptr;

QDate systemToday()
{
    // The date only changes with the second; reading the zone data for every
    // rule of every task would dominate matching a full list.
    static std::time_t lastSecond = -1;
    static QDate lastDate;
    const std::time_t now = std::time(nullptr);
    if (now != lastSecond) {
        lastDate = QDate::currentDate();
        lastSecond = now;
    }
    return lastDate;
}

// Monday-based dayOfWeek to days since the last Sunday.
int daysSinceSunday(QDate date) { return date.dayOfWeek() % 7; }
} // namespace

QDate today() { return testClock ? testClock() : systemToday(); }

void setClock(Clock clock) { testClock = clock; }

std::optional<qint64> difference(const QString &unit, QDate from, QDate to)
{
    const QString code = unit.toLower();
    const qint64 days = from.daysTo(to);
    if (code == QLatin1String("d") || code == QLatin1String("y"))
        return days;
    if (code == QLatin1String("w"))
        return days / 7;
    if (code == QLatin1String("ww")) {
        const qint64 weekFrom = from.toJulianDay() - daysSinceSunday(from);
        const qint64 weekTo = to.toJulianDay() - daysSinceSunday(to);
        return (weekTo - weekFrom) / 7;
    }
    if (code == QLatin1String("m"))
        return qint64(to.year() - from.year()) * 12 + (to.month() - from.month());
    if (code == QLatin1String("q"))
        return qint64(to.year() - from.year()) * 4 + ((to.month() - 1) / 3 - (from.month() - 1) / 3);
    if (code == QLatin1String("yyyy"))
        return to.year() - from.year();
    if (code == QLatin1String("h"))
        return days * 24;
    if (code == QLatin1String("n"))
        return days * 24 * 60;
    if (code == QLatin1String("s"))
        return days * 24 * 60 * 60;
    return std::nullopt;
}

namespace {
struct Formats {
    QString localeName;
    QLocale locale;
    QString date;
    QString time;
};

QString widenYear(QString format)
{
    if (format.contains(QLatin1String("yyyy")))
        return format;
    return format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
}

QString dropTimeZone(QString format)
{
    // "t" is the zone in Qt's time formats; text in quotes stays.
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    return out.trimmed();
}

const Formats &formats()
{
    static Formats cached;
    const QLocale locale;
    const QString name = locale.bcp47Name() + QLatin1Char('/') + QString::number(int(locale.language()))
        + QLatin1Char('/') + QString::number(int(locale.territory()));
    if (cached.localeName != name || cached.date.isEmpty()) {
        cached.localeName = name;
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

} // namespace calendar
