#pragma once

#include "icalobject.h"

#include <taskstore.h>

#include <QDateTime>

// Between a task of the file and a VTODO of the server.
//
// A VTODO without DUE reads as due at the last second of 9999-12-31 (it
// sorts last and no rule marks it), and a task due then is written without
// DUE. The numbers of a task that make no calendar date as they stand (a
// month 13, a two-digit year, a date before the year 100) are kept in
// X-TOLVANE-DUE, "year month day hour minute second"; DUE then holds the
// moment they roll over to, or is left out when they make none. The numbers
// are read back only while DUE still says what they say, so an edit of the
// due on another device wins.
namespace caldav {

constexpr qint16 noDueYear = 9999, noDueMonth = 12, noDueDay = 31;
constexpr qint16 noDueHour = 23, noDueMinute = 59, noDueSecond = 59;

// A task's value counts as the server's when it is that value or the
// Windows-1252 copy of it that the file can hold.
bool sameAsServer(const QString &ours, const QString &server);

// The task an item reads as: an error for a VTODO that Tolvane cannot read
// whole (none at all, a DUE that is no date).
[[nodiscard]] Read<Task> readTask(const CalendarObject &object);

// Writes into the item the fields in which the task differs from what the
// item reads as, and nothing else. The value is whether anything changed;
// an item that cannot be read is not written.
[[nodiscard]] Read<bool> patchTask(CalendarObject &object, const Task &task, const QDateTime &nowUtc);

// The item as a task deleted here leaves it: done, so devices show it done.
void markDone(CalendarObject &object, const QDateTime &nowUtc);

} // namespace caldav
