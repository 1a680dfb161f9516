#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <vector>

// The regional date and time formats taken apart once, so that the due text
// of every task is not a fresh walk through the library's format interpreter.
namespace calendar {

// Text is put together on the stack and copied into its string once; only
// text longer than any date and time goes on to a string of its own.
class FormatBuffer {
public:
    void append(const char16_t *text, qsizetype size);
    void append(const QString &text) { append(reinterpret_cast<const char16_t *>(text.constData()), text.size()); }
    QString text() const;

private:
    char16_t fixed[120];
    qsizetype used = 0;
    bool spilled = false;
    QString spill;
};

// A format in QLocale's notation, compiled. It covers the numbers, month and
// day names and literal text of short dates and times; anything else, or a
// locale whose digits are not ASCII, is not usable and stays with the library.
class CompiledFormat {
public:
    CompiledFormat() = default;
    CompiledFormat(const QLocale &locale, const QString &format);

    bool usable() const { return ok; }
    bool hasNames() const { return names; }
    QString render(QDate date, QTime time) const;
    void render(FormatBuffer &out, QDate date, QTime time) const;

private:
    enum class Field { Literal, Day, Month, Year, Hour24, Hour12, Minute, Second, AmPm, MonthName, DayName };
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

// Compiled, and usable only when it says exactly what the library says on
// dates and times that exercise every field (every month and weekday when it
// names them).
CompiledFormat checkedDateFormat(const QLocale &locale, const QString &format);
CompiledFormat checkedTimeFormat(const QLocale &locale, const QString &format);

// A short date format with a four-digit year.
QString widenYear(QString format);
// A time format without its time zone, and the brackets and separators
// that only set the zone apart.
QString dropTimeZone(const QString &format);

} // namespace calendar
