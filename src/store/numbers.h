#pragma once

#include <QLatin1String>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// The leading number of a text: blanks skipped, then sign, digits, an
// optional fraction and exponent; anything after is ignored; 0 without one.
double leadingNumber(QStringView text);
// The same over single-byte text, whose bytes above 127 are never part of a number.
double leadingNumber(QLatin1String text);

// Nearest integer, exact halves to the even neighbour, or nothing when it
// does not fit the field.
std::optional<qint16> toInt16(double value);
std::optional<qint32> toInt32(double value);

// As above, but a value beyond the field gives the nearest end of its range.
qint16 toInt16Clamped(double value);
qint32 toInt32Clamped(double value);
