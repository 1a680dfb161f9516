#include "calendar.h"

#include <QLocale>

#include <algorithm>
#include <iterator>
#include <ctime>
#include <string_view>
#include <vector>

namespace calendar {

namespace {
// The days of the years 100 to 9999, the dates that parts can make.
qint64 firstDay()
{
    static const qint64 day = QDate(100, 1, 1).toJulianDay();
    return day;
}

qint64 lastDay()
{
    static const qint64 day = QDate(9999, 12, 31).toJulianDay();
    return day;
}

bool inPartsYears(QDate date)
{
    const qint64 day = date.toJulianDay();
    return date.isValid() && day >= firstDay() && day <= lastDay();
}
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
    const QDate date = QDate::fromJulianDay(QDate(first, monthOfYear, 1).toJulianDay() + (day - 1));
    if (!inPartsYears(date))
        return std::nullopt;
    return date;
}

QTime timeFromParts(qint16 hour, qint16 minute, qint16 second)
{
    constexpr int secondsPerDay = 86400;
    int seconds = (hour * 3600 + minute * 60 + second) % secondsPerDay;
    if (seconds < 0)
        seconds += secondsPerDay;
    return QTime::fromMSecsSinceStartOfDay(seconds * 1000);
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

namespace {
enum class Unit { none, day, week, weekStart, month, quarter, year, hour, minute, second };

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
} // namespace

std::optional<qint64> difference(const QString &unit, QDate from, QDate to)
{
    const qint64 days = from.daysTo(to);
    switch (unitOf(unit)) {
    case Unit::day:
        return days;
    case Unit::week:
        return days / 7;
    case Unit::weekStart: {
        const qint64 weekFrom = from.toJulianDay() - daysSinceSunday(from);
        const qint64 weekTo = to.toJulianDay() - daysSinceSunday(to);
        return (weekTo - weekFrom) / 7;
    }
    case Unit::month:
        return qint64(to.year() - from.year()) * 12 + (to.month() - from.month());
    case Unit::quarter:
        return qint64(to.year() - from.year()) * 4 + ((to.month() - 1) / 3 - (from.month() - 1) / 3);
    case Unit::year:
        return to.year() - from.year();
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
// Text is put together on the stack and copied into its string once; only
// text longer than any date and time goes on to a string of its own.
class Buffer {
public:
    void append(const char16_t *text, qsizetype size)
    {
        if (spilled || used + size > qsizetype(std::size(fixed))) {
            if (!spilled) {
                spill = QString(reinterpret_cast<const QChar *>(fixed), used);
                spilled = true;
            }
            spill.append(reinterpret_cast<const QChar *>(text), size);
            return;
        }
        std::copy_n(text, size, fixed + used);
        used += size;
    }
    void append(const QString &text) { append(reinterpret_cast<const char16_t *>(text.constData()), text.size()); }

    QString text() const { return spilled ? spill : QString(reinterpret_cast<const QChar *>(fixed), used); }

private:
    char16_t fixed[120];
    qsizetype used = 0;
    bool spilled = false;
    QString spill;
};

// Decimal digits filled on the left with '0' to the width; a '-' counts
// towards the width.
void appendNumber(Buffer &out, int value, int width)
{
    char16_t text[24];
    char16_t *const end = text + std::size(text);
    char16_t *at = end;
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        *--at = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--at = u'-';
    while (end - at < width && at > text)
        *--at = u'0';
    out.append(at, end - at);
}

// A regional format taken apart once, so that the due text of every task is
// not a fresh walk through the library's format interpreter. It covers the
// numbers, month and day names and literal text of short dates and times;
// anything else, or a locale whose digits are not ASCII, stays with the
// library.
class CompiledFormat {
public:
    CompiledFormat() = default;
    CompiledFormat(const QLocale &locale, const QString &format);

    bool usable() const { return ok; }
    bool hasNames() const { return names; }
    QString render(QDate date, QTime time) const;
    void render(Buffer &out, QDate date, QTime time) const;

private:
    enum class Field { literal, day, month, year, hour24, hour12, minute, second, amPm, monthName, dayName };
    struct Piece {
        Field field;
        int width;
        QString text; // literal text, or the AM text of an AM/PM field
        QString pm;
        std::vector<QString> names; // of months 1 to 12 or days Monday to Sunday
    };
    std::vector<Piece> pieces;
    bool ok = false;
    bool names = false;
};

CompiledFormat::CompiledFormat(const QLocale &locale, const QString &format)
{
    if (locale.zeroDigit() != QLatin1String("0"))
        return;
    const bool twelveHour = [&] {
        bool quoted = false;
        for (QChar c : format) {
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
                return true;
        }
        return false;
    }();
    auto literal = [this](const QString &text) {
        if (!pieces.empty() && pieces.back().field == Field::literal)
            pieces.back().text += text;
        else
            pieces.push_back({Field::literal, 0, text, {}, {}});
    };
    auto nameList = [](int count, auto name) {
        std::vector<QString> list;
        for (int i = 1; i <= count; ++i)
            list.push_back(name(i));
        return list;
    };
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            if (i + 1 < n && format[i + 1] == QLatin1Char('\'')) {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                return;
            literal(format.mid(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))) {
            literal(QString(c));
            ++i;
            continue;
        }
        qsizetype repeat = 1;
        while (i + repeat < n && format[i + repeat] == c)
            ++repeat;
        if (u == u'a' || u == u'A') {
            repeat = i + 1 < n && (format[i + 1] == QLatin1Char('p') || format[i + 1] == QLatin1Char('P')) ? 2 : 1;
            const QString token = format.mid(i, repeat);
            pieces.push_back(
                {Field::amPm, 0, locale.toString(QTime(0, 0), token), locale.toString(QTime(12, 0), token), {}});
            i += repeat;
            continue;
        }
        if ((u == u'M' || u == u'd') && (repeat == 3 || repeat == 4)) {
            const QLocale::FormatType type = repeat == 4 ? QLocale::LongFormat : QLocale::ShortFormat;
            if (u == u'M')
                pieces.push_back({Field::monthName, 0, {}, {},
                                  nameList(12, [&](int m) { return locale.monthName(m, type); })});
            else
                pieces.push_back({Field::dayName, 0, {}, {},
                                  nameList(7, [&](int d) { return locale.dayName(d, type); })});
            names = true;
            i += repeat;
            continue;
        }
        Field field;
        switch (u) {
        case u'd': field = Field::day; break;
        case u'M': field = Field::month; break;
        case u'y': field = Field::year; break;
        case u'h': field = twelveHour ? Field::hour12 : Field::hour24; break;
        case u'H': field = Field::hour24; break;
        case u'm': field = Field::minute; break;
        case u's': field = Field::second; break;
        default: return;
        }
        if (field == Field::year ? repeat != 4 : repeat > 2)
            return;
        pieces.push_back({field, int(repeat), {}, {}, {}});
        i += repeat;
    }
    ok = true;
}

void CompiledFormat::render(Buffer &out, QDate date, QTime time) const
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (date.isValid())
        date.getDate(&year, &month, &day);
    for (const Piece &piece : pieces) {
        switch (piece.field) {
        case Field::literal: out.append(piece.text); break;
        case Field::day: appendNumber(out, day, piece.width); break;
        case Field::month: appendNumber(out, month, piece.width); break;
        case Field::year: appendNumber(out, year, piece.width); break;
        case Field::hour24: appendNumber(out, time.hour(), piece.width); break;
        case Field::hour12: appendNumber(out, time.hour() % 12 == 0 ? 12 : time.hour() % 12, piece.width); break;
        case Field::minute: appendNumber(out, time.minute(), piece.width); break;
        case Field::second: appendNumber(out, time.second(), piece.width); break;
        case Field::amPm: out.append(time.hour() < 12 ? piece.text : piece.pm); break;
        case Field::monthName:
            if (month >= 1 && month <= 12)
                out.append(piece.names[size_t(month - 1)]);
            break;
        case Field::dayName:
            if (date.isValid())
                out.append(piece.names[size_t(date.dayOfWeek() - 1)]);
            break;
        }
    }
}

QString CompiledFormat::render(QDate date, QTime time) const
{
    Buffer out;
    render(out, date, time);
    return out.text();
}

// The compiled form must say exactly what the library says; it is checked on
// dates and times that exercise every field, and every month and weekday
// when it names them, before it is used.
CompiledFormat checkedDateFormat(const QLocale &locale, const QString &format)
{
    CompiledFormat compiled(locale, format);
    if (!compiled.usable())
        return compiled;
    std::vector<QDate> dates = {QDate(2003, 5, 7),  QDate(2003, 12, 31), QDate(100, 1, 1),  QDate(999, 10, 9),
                                QDate(9999, 12, 31), QDate(2024, 2, 29),  QDate(1930, 11, 20)};
    if (compiled.hasNames()) {
        for (int month = 1; month <= 12; ++month)
            dates.emplace_back(2001, month, 10 + month);
        for (int day = 1; day <= 7; ++day)
            dates.emplace_back(2024, 1, day);
    }
    for (const QDate date : dates) {
        if (compiled.render(date, QTime()) != locale.toString(date, format))
            return {};
    }
    return compiled;
}

CompiledFormat checkedTimeFormat(const QLocale &locale, const QString &format)
{
    CompiledFormat compiled(locale, format);
    if (!compiled.usable() || compiled.hasNames())
        return {};
    for (int hour = 0; hour < 24; ++hour) {
        for (const QTime time : {QTime(hour, 0, 0), QTime(hour, 5, 7), QTime(hour, 59, 59), QTime(hour, 10, 30)}) {
            if (compiled.render(QDate(), time) != locale.toString(time, format))
                return {};
        }
    }
    return compiled;
}

struct Formats {
    QLocale locale;
    QString date;
    QString time;
    CompiledFormat compiledDate;
    CompiledFormat compiledTime;
};

QString widenYear(QString format)
{
    if (format.contains(QLatin1String("yyyy")))
        return format;
    return format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
}

QString dropTimeZone(const QString &format)
{
    // "t" is the zone in Qt's time formats; text in quotes stays. Brackets
    // that held only the zone, as in "H:mm:ss (t)", go with it, and so do the
    // blanks and commas that set it apart.
    auto isSeparator = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char(','); };
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t')) {
            out += c;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t'))
            ++i;
        const QChar next = i + 1 < format.size() ? format[i + 1] : QChar();
        if ((out.endsWith(QLatin1Char('(')) && next == QLatin1Char(')'))
            || (out.endsWith(QLatin1Char('[')) && next == QLatin1Char(']'))) {
            out.chop(1);
            ++i;
        }
        while (!out.isEmpty() && isSeparator(out.back()))
            out.chop(1);
        if (out.isEmpty()) {
            while (i + 1 < format.size() && isSeparator(format[i + 1]))
                ++i;
        }
    }
    return out.trimmed();
}

const Formats &formats()
{
    static Formats cached;
    const QLocale locale;
    if (cached.date.isEmpty() || cached.locale != locale) {
        cached.locale = locale;
        cached.date = widenYear(locale.dateFormat(QLocale::ShortFormat));
        cached.time = dropTimeZone(locale.timeFormat(QLocale::LongFormat));
        cached.compiledDate = checkedDateFormat(locale, cached.date);
        cached.compiledTime = checkedTimeFormat(locale, cached.time);
    }
    return cached;
}
} // namespace

QString regionalDate(QDate date)
{
    const Formats &f = formats();
    // The shortcut is checked on the years that dates from parts can have.
    return inPartsYears(date) && f.compiledDate.usable() ? f.compiledDate.render(date, QTime())
                                                         : f.locale.toString(date, f.date);
}

QString regionalTime(QTime time)
{
    const Formats &f = formats();
    return time.isValid() && f.compiledTime.usable() ? f.compiledTime.render(QDate(), time)
                                                      : f.locale.toString(time, f.time);
}

QString regionalDateAndTime(std::optional<QDate> date, QLatin1String between, QTime time)
{
    const Formats &f = formats();
    if ((date && !(inPartsYears(*date) && f.compiledDate.usable())) || !time.isValid() || !f.compiledTime.usable()) {
        QString text = date ? regionalDate(*date) : QString();
        text += between;
        text += regionalTime(time);
        return text;
    }
    Buffer out;
    if (date)
        f.compiledDate.render(out, *date, QTime());
    for (const char c : between) {
        const char16_t unit = uchar(c);
        out.append(&unit, 1);
    }
    f.compiledTime.render(out, QDate(), time);
    return out.text();
}

QString regionalDateFormat() { return formats().date; }

QString regionalTimeFormat() { return formats().time; }

} // namespace calendar
