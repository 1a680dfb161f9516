#include "regionalformat.h"

#include <algorithm>
#include <iterator>

namespace calendar {

void FormatBuffer::append(const char16_t *text, qsizetype size)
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

QString FormatBuffer::text() const { return spilled ? spill : QString(reinterpret_cast<const QChar *>(fixed), used); }

namespace {
// Decimal digits filled on the left with '0' to the width; a '-' counts
// towards the width.
void appendNumber(FormatBuffer &out, int value, int width)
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

} // namespace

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
        if (!pieces.empty() && pieces.back().field == Field::Literal)
            pieces.back().text += text;
        else
            pieces.push_back({Field::Literal, 0, text, {}, {}});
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
                {Field::AmPm, 0, locale.toString(QTime(0, 0), token), locale.toString(QTime(12, 0), token), {}});
            i += repeat;
            continue;
        }
        if ((u == u'M' || u == u'd') && (repeat == 3 || repeat == 4)) {
            const QLocale::FormatType type = repeat == 4 ? QLocale::LongFormat : QLocale::ShortFormat;
            if (u == u'M')
                pieces.push_back({Field::MonthName, 0, {}, {},
                                  nameList(12, [&](int m) { return locale.monthName(m, type); })});
            else
                pieces.push_back({Field::DayName, 0, {}, {},
                                  nameList(7, [&](int d) { return locale.dayName(d, type); })});
            names = true;
            i += repeat;
            continue;
        }
        Field field;
        switch (u) {
        case u'd': field = Field::Day; break;
        case u'M': field = Field::Month; break;
        case u'y': field = Field::Year; break;
        case u'h': field = twelveHour ? Field::Hour12 : Field::Hour24; break;
        case u'H': field = Field::Hour24; break;
        case u'm': field = Field::Minute; break;
        case u's': field = Field::Second; break;
        default: return;
        }
        if (field == Field::Year ? repeat != 4 : repeat > 2)
            return;
        pieces.push_back({field, int(repeat), {}, {}, {}});
        i += repeat;
    }
    ok = true;
}

void CompiledFormat::render(FormatBuffer &out, QDate date, QTime time) const
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (date.isValid())
        date.getDate(&year, &month, &day);
    for (const Piece &piece : pieces) {
        switch (piece.field) {
        case Field::Literal: out.append(piece.text); break;
        case Field::Day: appendNumber(out, day, piece.width); break;
        case Field::Month: appendNumber(out, month, piece.width); break;
        case Field::Year: appendNumber(out, year, piece.width); break;
        case Field::Hour24: appendNumber(out, time.hour(), piece.width); break;
        case Field::Hour12: appendNumber(out, time.hour() % 12 == 0 ? 12 : time.hour() % 12, piece.width); break;
        case Field::Minute: appendNumber(out, time.minute(), piece.width); break;
        case Field::Second: appendNumber(out, time.second(), piece.width); break;
        case Field::AmPm: out.append(time.hour() < 12 ? piece.text : piece.pm); break;
        case Field::MonthName:
            if (month >= 1 && month <= 12)
                out.append(piece.names[size_t(month - 1)]);
            break;
        case Field::DayName:
            if (date.isValid())
                out.append(piece.names[size_t(date.dayOfWeek() - 1)]);
            break;
        }
    }
}

QString CompiledFormat::render(QDate date, QTime time) const
{
    FormatBuffer out;
    render(out, date, time);
    return out.text();
}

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


} // namespace calendar
