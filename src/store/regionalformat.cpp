#include "regionalformat.h"

namespace calendar {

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
