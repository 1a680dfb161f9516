/*
 * Reads a number off the front of a text and rounds doubles into 16- or 32-bit fields. Both
 * leadingNumber overloads give parseLeading a length and an accessor, so one scan serves UTF-16
 * and single-byte text. The scan first marks where integer, fraction and exponent end; the value
 * then comes from a digit loop or from std::from_chars. The narrowing functions share two
 * templates that differ in what NaN and out-of-range values give.
 */
#include "numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {
// One parse for texts and for the task file's bytes; `at` gives the code of
// the character at an index.
template <typename CharAt>
double parseLeading(qsizetype n, CharAt at)
{
    // The bound is tested before the read, so an index at or past the end, such as k + 1 below, is
    // simply no digit.
    auto isDigit = [&](qsizetype k) { return k < n && at(k) >= u'0' && at(k) <= u'9'; };
    qsizetype k = 0;
    while (k < n && at(k) == u' ')
        ++k;
    bool negative = false;
    if (k < n && (at(k) == u'+' || at(k) == u'-')) {
        negative = at(k) == u'-';
        ++k;
    }
    const qsizetype integerStart = k;
    while (isDigit(k))
        ++k;
    const qsizetype integerEnd = k;
    // Digits come first: ".6" is no number, so it reads as 0.
    if (integerEnd == integerStart)
        return 0.0;
    qsizetype fractionEnd = k;
    if (k < n && at(k) == u'.' && isDigit(k + 1)) {
        ++k;
        while (isDigit(k))
            ++k;
        fractionEnd = k;
    }
    qsizetype exponentEnd = fractionEnd;
    if (k < n && (at(k) == u'e' || at(k) == u'E')) {
        // Looks ahead on its own index: without a digit after it the exponent is dropped, so
        // "12e+" reads as 12.
        qsizetype e = k + 1;
        if (e < n && (at(e) == u'+' || at(e) == u'-'))
            ++e;
        if (isDigit(e)) {
            while (isDigit(e))
                ++e;
            exponentEnd = e;
        }
    }

    // A plain integer that int64 holds converts exactly as its decimal text.
    if (exponentEnd == integerEnd && integerEnd - integerStart <= 18) {
        qint64 value = 0;
        for (qsizetype i = integerStart; i < integerEnd; ++i)
            value = value * 10 + (at(i) - u'0');
        // Negated after the conversion, so "-0" keeps its sign as -0.0.
        return negative ? -double(value) : double(value);
    }

    std::string number;
    number.reserve(std::size_t(exponentEnd - integerStart + 1));
    // std::from_chars takes a leading minus but no plus, so a plus is left out.
    if (negative)
        number += '-';
    for (qsizetype i = integerStart; i < exponentEnd; ++i)
        number += char(at(i));
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc::result_out_of_range)
        return value;

    // Beyond double: where the first significant digit stands, with the
    // exponent, tells a huge number from a tiny one.
    qint64 magnitude = 0;
    // "1e400" gives magnitude 1 and exponent 400, sum 401: infinity. "0.001e-400" gives -2 and
    // -400: zero.
    bool significant = false;
    for (qsizetype i = integerStart; i < integerEnd; ++i) {
        significant = significant || at(i) != u'0';
        if (significant)
            ++magnitude;
    }
    for (qsizetype i = integerEnd + 1; !significant && i < fractionEnd; ++i) {
        if (at(i) == u'0')
            --magnitude;
        else
            significant = true;
    }
    qint64 exponent = 0;
    if (exponentEnd > fractionEnd) {
        qsizetype e = fractionEnd + 1;
        const bool negativeExponent = at(e) == u'-';
        if (at(e) == u'+' || at(e) == u'-')
            ++e;
        // The cap at each step keeps a long exponent from overflowing.
        for (; e < exponentEnd; ++e)
            exponent = std::min<qint64>(exponent * 10 + (at(e) - u'0'), 1000000);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (!significant || magnitude + exponent <= 0)
        return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}
} // namespace

double leadingNumber(QStringView text)
{
    return parseLeading(text.size(), [text](qsizetype k) { return text[k].unicode(); });
}

double leadingNumber(QLatin1String text)
{
    return parseLeading(text.size(), [text](qsizetype k) { return char16_t(uchar(text.data()[k])); });
}

namespace {
template <typename T>
std::optional<T> fitted(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    // Rounding precedes the range test: for qint16, 32767.4 fits as 32767, while 32767.5 goes to
    // 32768 and gives nothing.
    const double rounded = std::nearbyint(value);
    if (rounded < double(std::numeric_limits<T>::min()) || rounded > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return T(rounded);
}

template <typename T>
T clamped(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded < double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (rounded > double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(rounded);
}
} // namespace

std::optional<qint16> toInt16(double value) { return fitted<qint16>(value); }
std::optional<qint32> toInt32(double value) { return fitted<qint32>(value); }
qint16 toInt16Clamped(double value) { return clamped<qint16>(value); }
qint32 toInt32Clamped(double value) { return clamped<qint32>(value); }
