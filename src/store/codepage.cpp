#include "codepage.h"

#include <cstring>

namespace {
constexpr const char16_t *high = CodePageHigh;

char encodeOne(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (high[i] == c)
            return char(0x80 + i);
    }
    return '?';
}
} // namespace

namespace {
bool differsFromLatin1(unsigned char byte) { return byte >= 0x80 && byte < 0xA0; }

// Where the first byte that Latin-1 reads otherwise stands, or `size`.
// Most text is ASCII: eight bytes at a time, looking closer only where one
// has its high bit set.
qsizetype firstNonLatin1(const char *data, qsizetype size)
{
    constexpr quint64 highBits = 0x8080808080808080u;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        if (!(word & highBits))
            continue;
        for (qsizetype k = i; k < i + 8; ++k) {
            if (differsFromLatin1(static_cast<unsigned char>(data[k])))
                return k;
        }
    }
    for (; i < size; ++i) {
        if (differsFromLatin1(static_cast<unsigned char>(data[i])))
            return i;
    }
    return size;
}
} // namespace

QString fromCodePage(const char *data, qsizetype size)
{
    // Latin-1 agrees with the page on all but 0x80-0x9F; patch those after
    // the library's fast widening.
    QString text = QString::fromLatin1(data, size);
    for (qsizetype i = firstNonLatin1(data, size); i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (differsFromLatin1(byte))
            text[i] = QChar(high[byte - 0x80]);
    }
    return text;
}

qsizetype writePlainAscii(char *out, const char16_t *text, qsizetype size)
{
    // Four characters at a time: none with a bit above 0x7F, none below the
    // blank (the lanes are below 0x80 by then, so a lane that borrows sets
    // its own top bit and no lane is flagged that is not below the blank).
    constexpr quint64 aboveAscii = 0xFF80FF80FF80FF80u;
    constexpr quint64 blanks = 0x0020002000200020u;
    constexpr quint64 topBits = 0x8000800080008000u;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 word;
        std::memcpy(&word, text + i, 8);
        if ((word & aboveAscii) | ((word - blanks) & ~word & topBits))
            break;
        // The lanes' low bytes in the order of the characters, whatever the
        // machine's byte order.
        const auto lanes = quint32((word & 0xFFu) | ((word >> 8) & 0xFF00u) | ((word >> 16) & 0xFF0000u)
                                   | ((word >> 24) & 0xFF000000u));
        std::memcpy(out + i, &lanes, 4);
    }
    for (; i < size && text[i] >= 0x20 && text[i] < 0x80; ++i)
        out[i] = char(text[i]);
    return i;
}

char *writeCodePage(char *out, QStringView text)
{
    const char16_t *src = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Most text is ASCII: long runs of it go in one step.
        const qsizetype plain = writePlainAscii(out, src + i, size - i);
        out += plain;
        i += plain;
        if (i == size)
            break;
        const char16_t c = src[i];
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        // A surrogate pair is one character the page cannot hold: one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(src[i + 1])) {
            *out++ = '?';
            ++i;
            continue;
        }
        *out++ = encodeOne(c);
    }
    return out;
}

void appendCodePage(QByteArray &out, const QString &text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *end = writeCodePage(out.data() + start, text);
    out.resize(end - out.data());
}

QByteArray toCodePage(const QString &text)
{
    QByteArray out;
    appendCodePage(out, text);
    return out;
}

QStringList unencodableCharacters(QStringView text)
{
    QStringList found;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80)
            continue;
        QString one(c);
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate())
            one += text[++i];
        else if (encodeOne(c.unicode()) != '?')
            continue;
        if (!found.contains(one))
            found += one;
    }
    return found;
}
