#include "numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    std::string number;
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    qsizetype k = i;
    if (k < n && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-'))) {
        if (text[k] == QLatin1Char('-'))
            number += '-';
        ++k;
    }
    bool digits = false;
    while (isDigit(k)) {
        number += char(text[k].unicode());
        ++k;
        digits = true;
    }
    if (k < n && text[k] == QLatin1Char('.') && isDigit(k + 1)) {
        number += '.';
        ++k;
        while (isDigit(k)) {
            number += char(text[k].unicode());
            ++k;
        }
        digits = true;
    }
    if (!digits)
        return 0.0;
    if (k < n && (text[k] == QLatin1Char('e') || text[k] == QLatin1Char('E'))) {
        qsizetype e = k + 1;
        std::string exponent = "e";
        if (e < n && (text[e] == QLatin1Char('+') || text[e] == QLatin1Char('-'))) {
            exponent += char(text[e].unicode());
            ++e;
        }
        if (isDigit(e)) {
            while (isDigit(e)) {
                exponent += char(text[e].unicode());
                ++e;
            }
            number += exponent;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond double: the sign still tells which end of a field it reaches.
        const bool negative = number[0] == '-';
        const bool tiny = number.find("e-") != std::string::npos;
        if (tiny)
            return 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return value;
}

namespace {
template <typename T>
std::optional<T> fitted(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value);
    if (rounded < double(std::numeric_limits<T>::min()) || rounded > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return T(rounded);
}

template <typename T>
T clamped(double value)
{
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
