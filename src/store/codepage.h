#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// The single-byte page of the task file and the report page (Windows-1252).
// Every byte reads as a character; a character the page lacks writes as '?'.
QString fromCodePage(const char *data, qsizetype size);
// Bytes 0x80-0x9F; the five bytes the page leaves undefined map to the C1
// control of the same number, so every byte reads as some character.
inline constexpr char16_t CodePageHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// One byte's character, as fromCodePage reads it.
constexpr char16_t fromCodePage(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? CodePageHigh[byte - 0x80] : char16_t(byte);
}
inline QString fromCodePage(const QByteArray &bytes) { return fromCodePage(bytes.constData(), bytes.size()); }
void appendCodePage(QByteArray &out, const QString &text);
// Writes at most text.size() bytes at `out` and returns the end.
char *writeCodePage(char *out, QStringView text);
// Writes the leading characters of `text` that are ASCII and no control
// below the blank (0x20-0x7F), a byte each, and returns how many there were.
qsizetype writePlainAscii(char *out, const char16_t *text, qsizetype size);
QByteArray toCodePage(const QString &text);
// The distinct characters of `text` that the page cannot hold, in order of
// first appearance; a surrogate pair counts as one character.
QStringList unencodableCharacters(QStringView text);
