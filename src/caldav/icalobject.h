#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

struct icalcomponent_impl;

namespace caldav {

// The forms a DUE (or DTSTART) comes in.
enum class TimeForm { utc, zoned, floating, date };

struct Moment {
    QDateTime local; // the wall clock of this machine
    TimeForm form = TimeForm::floating;
};

// A value read from an item, or why it could not be read.
template <typename T>
struct Read {
    std::optional<T> value;
    QString error;
    explicit operator bool() const { return error.isEmpty(); }
};

// One calendar object resource as the server holds it. Reading goes through
// libical; writing patches the text, line by line, so that whatever Tolvane
// does not own (other apps' properties, alarms, unknown components) keeps
// its bytes: libical's own writer drops unknown components and unescapes
// other apps' X- values.
class CalendarObject {
public:
    struct Parsed;
    [[nodiscard]] static Parsed parse(const QByteArray &text);
    // A new item: a calendar with one VTODO of that UID and nothing else.
    static CalendarObject create(const QString &uid, const QDateTime &nowUtc);

    CalendarObject(CalendarObject &&) noexcept;
    CalendarObject &operator=(CalendarObject &&) noexcept;
    ~CalendarObject();

    const QByteArray &text() const { return bytes; }

    // Items without a VTODO (events, journals) are the calendar's business.
    bool isTodo() const;
    // RRULE, RDATE, RECURRENCE-ID or several VTODOs: left alone.
    bool isRecurring() const;
    // STATUS COMPLETED or CANCELLED, a COMPLETED time or 100 per cent.
    bool isDone() const;
    QString uid() const;

    QString summary() const;
    QString description() const;
    // X-TOLVANE-FOR, else CONTACT.
    QString forName() const;
    // No value when the VTODO has no DUE; an error for a date that is none.
    Read<Moment> due() const;
    Read<Moment> start() const;
    QString tolvaneDueNumbers() const; // X-TOLVANE-DUE

    void setSummary(const QString &text);
    void setDescription(const QString &text);
    void setForName(const QString &text);
    // As DUE;TZID=<the system's zone> with its VTIMEZONE (UTC where the
    // system's zone has no name libical knows). A DTSTART after it moves to it.
    void setDue(const QDateTime &localWallClock);
    void removeDue();
    void setTolvaneDueNumbers(const QString &numbers); // empty removes it
    void setCompleted(const QDateTime &nowUtc);
    // DTSTAMP and LAST-MODIFIED, for an item that was patched.
    void touch(const QDateTime &nowUtc);

private:
    CalendarObject(QByteArray text, icalcomponent_impl *root);
    void reparse();
    void setLine(const char *name, const QByteArray &line);
    void removeLines(const char *name);
    Read<Moment> timeOf(int kind) const;

    QByteArray bytes;
    struct Free {
        void operator()(icalcomponent_impl *c) const;
    };
    std::unique_ptr<icalcomponent_impl, Free> root;
};

struct CalendarObject::Parsed {
    std::optional<CalendarObject> object;
    QString error;
    explicit operator bool() const { return object.has_value(); }
};

// TEXT values as iCalendar escapes them, and content lines folded at 75 octets.
QByteArray escapeText(const QString &text);
QByteArray foldLine(const QByteArray &line, const QByteArray &lineEnd);

// The IANA name of the system's zone, empty when it has none.
QString systemZoneName();

} // namespace caldav
