#pragma once

#include <QString>

// The regional formats that the due texts follow, from the locale's own.
namespace calendar {

// A short date format with a four-digit year.
QString widenYear(QString format);
// A time format without its time zone, and the brackets and separators
// that only set the zone apart.
QString dropTimeZone(const QString &format);

} // namespace calendar
