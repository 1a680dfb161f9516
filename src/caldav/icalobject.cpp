/*
 * Reads and edits one iCalendar item that holds a task, keeping the text it came as and a libical
 * tree parsed from it. The text is what gets edited: setters replace, insert or remove whole
 * content lines of the first VTODO, so lines they do not name keep their bytes. Most getters ask
 * the tree, so the edits reparse it to keep both in step; a few properties are read straight from
 * the text. Times are brought to the system's local time on reading, and a due time is written in
 * the system's zone together with that zone's definition.
 */
#include "icalobject.h"

#include <QDate>
#include <QStringDecoder>
#include <QTime>
#include <QTimeZone>

#include <libical/ical.h>

#include <vector>

namespace caldav {

namespace {

// Counted in bytes and without the line end, as iCalendar (RFC 5545) limits lines by octets, not
// characters.
constexpr qsizetype foldWidth = 75;

QByteArray utcStamp(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// Writes the clock of `time` as it stands, with no conversion and no zone mark; the caller has to
// supply the TZID it belongs to.
QByteArray wallStamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

// Undoes escapeText(): "\n" and "\N" become a line break, and before any other character the
// backslash is simply dropped, so "a\,b" gives "a,b". A lone backslash at the very end is kept.
QString unescapeText(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char next = value[++i];
        out += next == 'n' || next == 'N' ? '\n' : next;
    }
    return QString::fromUtf8(out);
}

// One content line, unfolded, and where it lies in the text.
struct Line {
    // Offsets into the text that was split. They hold only until that text changes before them,
    // which is why the edits work from the last line to the first.
    qsizetype begin = 0;
    qsizetype end = 0; // after its line end and every continuation
    QByteArray content;
    QByteArray name; // upper case
    // The text after the first colon outside double quotes, since a quoted parameter may hold
    // colons: CONTACT;X="a:b":text gives "text". Without such a colon the value is empty.
    QByteArray value() const
    {
        bool quoted = false;
        for (qsizetype i = 0; i < content.size(); ++i) {
            if (content[i] == '"')
                quoted = !quoted;
            else if (content[i] == ':' && !quoted)
                return content.mid(i + 1);
        }
        return {};
    }
};

// Splits the text into logical lines, accepting CRLF and bare LF alike. "SUMMARY:ab", CRLF, " c",
// CRLF becomes one line with the content "SUMMARY:abc", begin 0 and end 16, so replacing begin to
// end removes the folds too.
std::vector<Line> splitLines(const QByteArray &text)
{
    std::vector<Line> lines;
    qsizetype at = 0;
    while (at < text.size()) {
        Line line;
        line.begin = at;
        // A physical line, then any that start with a space or a tab.
        do {
            qsizetype newline = text.indexOf('\n', at);
            const qsizetype next = newline < 0 ? text.size() : newline + 1;
            qsizetype stop = newline < 0 ? text.size() : newline;
            if (stop > at && text[stop - 1] == '\r')
                --stop;
            // A continuation loses exactly one leading space or tab, the fold mark; further blanks
            // belong to the value. The first physical line is taken from its start.
            const qsizetype from = line.content.isEmpty() && at == line.begin ? at : at + 1;
            line.content += text.mid(from, stop - from);
            at = next;
        } while (at < text.size() && (text[at] == ' ' || text[at] == '\t'));
        line.end = at;
        // The name ends at the first ";" or ":", so "due;TZID=X:..." is found as DUE.
        qsizetype nameEnd = 0;
        while (nameEnd < line.content.size() && line.content[nameEnd] != ';' && line.content[nameEnd] != ':')
            ++nameEnd;
        line.name = line.content.left(nameEnd).trimmed().toUpper();
        lines.push_back(std::move(line));
    }
    return lines;
}

// The content lines of the first VTODO, its own (not its alarms'), and
// where a new property goes: before its first subcomponent or its END.
struct TodoLines {
    // An index into the lines, as are the entries of `own`, whereas `insertAt` is a byte offset
    // into the text. -1 in `beginLine` means there is no complete VTODO.
    qsizetype beginLine = -1;
    std::vector<qsizetype> own;
    qsizetype insertAt = -1;
};

// Follows BEGIN and END with a stack whose depth tells where a line belongs: 1 is directly inside
// the VCALENDAR, 2 directly inside the VTODO, 3 inside an alarm. A SUMMARY in a VALARM is met at
// depth 3 and so is not listed as the task's own. A VTODO without its END yields the empty result,
// and the edits then leave the text alone.
TodoLines findTodo(const std::vector<Line> &lines)
{
    TodoLines todo;
    std::vector<QByteArray> stack;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const Line &line = lines[size_t(i)];
        if (line.name == "BEGIN") {
            const QByteArray component = line.value().trimmed().toUpper();
            if (todo.beginLine < 0 && component == "VTODO" && stack.size() == 1)
                todo.beginLine = i;
            else if (todo.beginLine >= 0 && todo.insertAt < 0 && stack.size() == 2)
                todo.insertAt = line.begin;
            stack.push_back(component);
        } else if (line.name == "END") {
            if (todo.beginLine >= 0 && stack.size() == 2) {
                if (todo.insertAt < 0)
                    todo.insertAt = line.begin;
                return todo;
            }
            if (!stack.empty())
                stack.pop_back();
        } else if (todo.beginLine >= 0 && stack.size() == 2) {
            todo.own.push_back(i);
        }
    }
    return {};
}

icalcomponent *todoOf(icalcomponent *root)
{
    return root ? icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT) : nullptr;
}

// The item's own VTIMEZONE comes first, as it is what the writer of the item meant by that name.
// Then libical's built-in zones are tried, by location name and by libical's own TZID form. Null
// when none knows it.
icaltimezone *zoneNamed(icalcomponent *root, const QByteArray &tzid)
{
    if (icaltimezone *zone = icalcomponent_get_timezone(root, tzid.constData()))
        return zone;
    if (icaltimezone *zone = icaltimezone_get_builtin_timezone(tzid.constData()))
        return zone;
    return icaltimezone_get_builtin_timezone_from_tzid(tzid.constData());
}

} // namespace

// Makes text fit for a TEXT value. Any line break, be it CRLF, CR or LF, becomes the two
// characters "\n"; a raw one would end the content line and let the rest of the text pass for
// another property.
QByteArray escapeText(const QString &text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ';': out += "\\;"; break;
        case ',': out += "\\,"; break;
        case '\r':
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            out += "\\n";
            break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

// Breaks a content line into pieces of at most 75 bytes and adds the final line end. A line of 80
// ASCII bytes becomes 75 bytes, then a space and the other 5.
QByteArray foldLine(const QByteArray &line, const QByteArray &lineEnd)
{
    QByteArray out;
    qsizetype width = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto byte = uchar(line[i]);
        // Never between the bytes of one UTF-8 character.
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        // Tested only at the first byte of a character, with its full length: a two-byte character
        // at width 74 would reach 76, so the fold goes before it. The width restarts at 1 because
        // the leading space counts.
        if ((byte & 0xC0) != 0x80 && width + length > foldWidth) {
            out += lineEnd;
            out += ' ';
            width = 1;
        }
        out += char(byte);
        ++width;
    }
    return out + lineEnd;
}

// Empty when the zone is UTC, an Etc/ zone or unknown to libical; setDue() then writes UTC. A name
// returned from here is sure to have a built-in libical zone, and setDue() relies on that.
QString systemZoneName()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (id.isEmpty() || id == "UTC" || id.startsWith("Etc/") || !icaltimezone_get_builtin_timezone(id.constData()))
        return {};
    return QString::fromLatin1(id);
}

void CalendarObject::Free::operator()(icalcomponent_impl *c) const
{
    icalcomponent_free(c);
}

CalendarObject::CalendarObject(QByteArray text, icalcomponent_impl *parsed) : bytes(std::move(text)), root(parsed) {}
CalendarObject::CalendarObject(CalendarObject &&) noexcept = default;
CalendarObject &CalendarObject::operator=(CalendarObject &&) noexcept = default;
CalendarObject::~CalendarObject() = default;

// Gives either an object or an error text. The tree is freed here when it is refused; otherwise
// the new object takes it over along with the unchanged text.
CalendarObject::Parsed CalendarObject::parse(const QByteArray &text)
{
    Parsed result;
    // libical reads a C string and would stop at the NUL, so tree and text would no longer
    // describe the same item.
    if (text.contains('\0')) {
        result.error = QStringLiteral("the item holds a NUL byte");
        return result;
    }
    // The decoded string is thrown away; decoding serves only to make the decoder report invalid
    // bytes.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(text));
    if (utf8.hasError()) {
        result.error = QStringLiteral("the item is not UTF-8");
        return result;
    }
    icalcomponent *parsed = icalcomponent_new_from_string(text.constData());
    if (!parsed) {
        result.error = QStringLiteral("the item is no iCalendar text");
        return result;
    }
    if (icalcomponent_isa(parsed) != ICAL_VCALENDAR_COMPONENT) {
        icalcomponent_free(parsed);
        result.error = QStringLiteral("the item is no VCALENDAR");
        return result;
    }
    result.object.emplace(CalendarObject(text, parsed));
    return result;
}

// Builds the smallest item the setters can work on: a VTODO with UID, DTSTAMP and CREATED.
// Summary, due time and the rest are added afterwards through the setters.
CalendarObject CalendarObject::create(const QString &uid, const QDateTime &nowUtc)
{
    const QByteArray end = "\r\n";
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tolvane//Tolvane " TOLVANE_VERSION_TEXT "//EN\r\n"
                      "BEGIN:VTODO\r\n";
    text += foldLine("UID:" + escapeText(uid), end);
    text += "DTSTAMP:" + utcStamp(nowUtc) + end;
    text += "CREATED:" + utcStamp(nowUtc) + end;
    text += "END:VTODO\r\nEND:VCALENDAR\r\n";
    return CalendarObject(text, icalcomponent_new_from_string(text.constData()));
}

// Must follow every change to `bytes`, or the getters that use the tree would answer from the old
// text. If libical returns null, the previous tree stays, so `root` is not emptied here.
void CalendarObject::reparse()
{
    if (icalcomponent *parsed = icalcomponent_new_from_string(bytes.constData()))
        root.reset(parsed);
}

bool CalendarObject::isTodo() const
{
    return todoOf(root.get()) != nullptr;
}

bool CalendarObject::isRecurring() const
{
    icalcomponent *todo = todoOf(root.get());
    if (!todo)
        return false;
    if (icalcomponent_get_next_component(root.get(), ICAL_VTODO_COMPONENT))
        return true;
    for (const icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_RECURRENCEID_PROPERTY}) {
        if (icalcomponent_get_first_property(todo, kind))
            return true;
    }
    return false;
}

// Any one sign is enough, since clients differ in which they write. STATUS can only confirm: with
// STATUS:IN-PROCESS and a COMPLETED property the task is still done. A cancelled task counts as
// done too.
bool CalendarObject::isDone() const
{
    icalcomponent *todo = todoOf(root.get());
    if (!todo)
        return false;
    if (icalproperty *status = icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY)) {
        const icalproperty_status value = icalproperty_get_status(status);
        if (value == ICAL_STATUS_COMPLETED || value == ICAL_STATUS_CANCELLED)
            return true;
    }
    if (icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY))
        return true;
    icalproperty *percent = icalcomponent_get_first_property(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
    return percent && icalproperty_get_percentcomplete(percent) >= 100;
}

QString CalendarObject::uid() const
{
    icalcomponent *todo = todoOf(root.get());
    const char *value = todo ? icalcomponent_get_uid(todo) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

QString CalendarObject::summary() const
{
    icalcomponent *todo = todoOf(root.get());
    icalproperty *p = todo ? icalcomponent_get_first_property(todo, ICAL_SUMMARY_PROPERTY) : nullptr;
    return p ? QString::fromUtf8(icalproperty_get_summary(p)) : QString();
}

QString CalendarObject::description() const
{
    icalcomponent *todo = todoOf(root.get());
    icalproperty *p = todo ? icalcomponent_get_first_property(todo, ICAL_DESCRIPTION_PROPERTY) : nullptr;
    return p ? QString::fromUtf8(icalproperty_get_description(p)) : QString();
}

QString CalendarObject::forName() const
{
    // X- values are read from the text: libical keeps them unescaped.
    const std::vector<Line> lines = splitLines(bytes);
    const TodoLines todo = findTodo(lines);
    // Only a fallback, so the loop goes on after finding it: an X-TOLVANE-FOR further down still
    // wins, even an empty one. Of several CONTACT lines the first is used.
    const Line *contact = nullptr;
    for (const qsizetype i : todo.own) {
        const Line &line = lines[size_t(i)];
        if (line.name == "X-TOLVANE-FOR")
            return unescapeText(line.value());
        if (line.name == "CONTACT" && !contact)
            contact = &line;
    }
    return contact ? unescapeText(contact->value()) : QString();
}

QString CalendarObject::tolvaneDueNumbers() const
{
    const std::vector<Line> lines = splitLines(bytes);
    const TodoLines todo = findTodo(lines);
    for (const qsizetype i : todo.own) {
        if (lines[size_t(i)].name == "X-TOLVANE-DUE")
            return unescapeText(lines[size_t(i)].value());
    }
    return {};
}

Read<Moment> CalendarObject::due() const
{
    return timeOf(ICAL_DUE_PROPERTY);
}

Read<Moment> CalendarObject::start() const
{
    return timeOf(ICAL_DTSTART_PROPERTY);
}

// Three outcomes: neither value nor error when the property is absent, an error when it holds no
// real date, else a Moment in local time that remembers the form it was written in. `kind` has to
// be the DUE or DTSTART property, as anything but DUE is read as DTSTART.
Read<Moment> CalendarObject::timeOf(int kind) const
{
    Read<Moment> result;
    icalcomponent *todo = todoOf(root.get());
    icalproperty *p = todo ? icalcomponent_get_first_property(todo, icalproperty_kind(kind)) : nullptr;
    if (!p)
        return result;
    const QByteArray name = icalproperty_get_property_name(p);
    const icaltimetype tt = kind == ICAL_DUE_PROPERTY ? icalproperty_get_due(p) : icalproperty_get_dtstart(p);
    // libical takes 2027-13-45 for a date: check it here.
    const QDate date(tt.year, tt.month, tt.day);
    // QTime takes no second 60, which iCalendar allows for a leap second, so 23:59:60 is checked
    // as 23:59:59 and not refused.
    const QTime time(tt.hour, tt.minute, qMin(tt.second, 59));
    if (icaltime_is_null_time(tt) || !date.isValid() || (!tt.is_date && !time.isValid())) {
        result.error = QStringLiteral("%1 is no date: %2")
                           .arg(QString::fromLatin1(name), QString::fromUtf8(icalproperty_get_value_as_string(p)));
        return result;
    }
    Moment moment;
    // A date without a time stands for local midnight at its start; `form` is what tells it from a
    // real 00:00.
    if (tt.is_date) {
        moment.form = TimeForm::date;
        moment.local = QDateTime(date, QTime(0, 0), Qt::LocalTime);
    } else if (icaltime_is_utc(tt)) {
        moment.form = TimeForm::utc;
        moment.local = QDateTime(date, time, Qt::UTC).toLocalTime();
    } else if (const char *tzid = icalproperty_get_parameter_as_string(p, "TZID")) {
        moment.form = TimeForm::zoned;
        const QByteArray id = tzid;
        // The system's own zone, or one no one here knows: its wall clock as given.
        const bool ours = QString::fromUtf8(id) == systemZoneName();
        // For the system's own zone both lookups are skipped, leaving `zone` null and `qtZone`
        // invalid, so the last branch takes the wall clock as local. For other names Qt is asked
        // only when libical has no such zone.
        icaltimezone *zone = ours ? nullptr : zoneNamed(root.get(), id);
        const QTimeZone qtZone = ours || zone ? QTimeZone() : QTimeZone(id);
        if (zone) {
            icaltimetype plain = tt;
            plain.zone = nullptr;
            moment.local = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(plain, zone), Qt::LocalTime);
        } else if (qtZone.isValid()) {
            moment.local = QDateTime(date, time, qtZone).toLocalTime();
        } else {
            moment.local = QDateTime(date, time, Qt::LocalTime);
        }
    } else {
        moment.form = TimeForm::floating;
        moment.local = QDateTime(date, time, Qt::LocalTime);
    }
    result.value = moment;
    return result;
}

// Puts `content` in place of the property `name` in the first VTODO, or adds it if missing. `name`
// must be upper case to match, and `content` is the whole unfolded line, name included, so
// parameters of the old line are lost unless repeated. Of duplicates the first is replaced and the
// others are removed. Without a complete VTODO nothing happens.
void CalendarObject::setLine(const char *name, const QByteArray &content)
{
    const std::vector<Line> lines = splitLines(bytes);
    const TodoLines todo = findTodo(lines);
    if (todo.beginLine < 0)
        return;
    // Follows the text's own style; one CRLF anywhere in it is enough to choose CRLF.
    const QByteArray lineEnd = bytes.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray folded = foldLine(content, lineEnd);
    // From the end, so that the earlier positions stay as they are.
    bool replaced = false;
    const Line *first = nullptr;
    for (const qsizetype i : todo.own) {
        if (lines[size_t(i)].name == name) {
            first = &lines[size_t(i)];
            break;
        }
    }
    for (auto it = todo.own.rbegin(); it != todo.own.rend(); ++it) {
        const Line &line = lines[size_t(*it)];
        if (line.name != name)
            continue;
        if (&line == first) {
            QByteArray replacement = folded;
            // A last line that had no line end keeps having none.
            if (line.end == bytes.size() && !bytes.endsWith('\n'))
                replacement.chop(lineEnd.size());
            bytes.replace(line.begin, line.end - line.begin, replacement);
            replaced = true;
        } else {
            bytes.remove(line.begin, line.end - line.begin);
        }
    }
    // Reached only when no line matched, so nothing was edited and `insertAt` still points to the
    // right byte.
    if (!replaced)
        bytes.insert(todo.insertAt, folded);
    reparse();
}

// Removes every occurrence in the task itself; those in its alarms stay. The text is parsed again
// only if something was removed.
void CalendarObject::removeLines(const char *name)
{
    const std::vector<Line> lines = splitLines(bytes);
    const TodoLines todo = findTodo(lines);
    bool removed = false;
    for (auto it = todo.own.rbegin(); it != todo.own.rend(); ++it) {
        const Line &line = lines[size_t(*it)];
        if (line.name == name) {
            bytes.remove(line.begin, line.end - line.begin);
            removed = true;
        }
    }
    if (removed)
        reparse();
}

void CalendarObject::setSummary(const QString &text)
{
    setLine("SUMMARY", "SUMMARY:" + escapeText(text));
}

void CalendarObject::setDescription(const QString &text)
{
    if (text.isEmpty())
        removeLines("DESCRIPTION");
    else
        setLine("DESCRIPTION", "DESCRIPTION:" + escapeText(text));
}

// With a CONTACT in the task, clearing writes "X-TOLVANE-FOR:" with no value, and forName() stops
// there with an empty string. The CONTACT line itself is not changed.
void CalendarObject::setForName(const QString &text)
{
    // An empty X-TOLVANE-FOR is kept while a CONTACT would read instead.
    icalcomponent *todo = todoOf(root.get());
    if (text.isEmpty() && !(todo && icalcomponent_get_first_property(todo, ICAL_CONTACT_PROPERTY)))
        removeLines("X-TOLVANE-FOR");
    else
        setLine("X-TOLVANE-FOR", "X-TOLVANE-FOR:" + escapeText(text));
}

void CalendarObject::setTolvaneDueNumbers(const QString &numbers)
{
    if (numbers.isEmpty())
        removeLines("X-TOLVANE-DUE");
    else
        setLine("X-TOLVANE-DUE", "X-TOLVANE-DUE:" + escapeText(numbers));
}

// Writes DUE in the system's zone, after making sure the item defines that zone. The order
// matters: the VTIMEZONE goes in and is parsed first, then DUE, and last DTSTART is compared with
// the new DUE.
void CalendarObject::setDue(const QDateTime &localWallClock)
{
    const QString zoneName = systemZoneName();
    // ";TZID=<zone>:<wall clock>", or ":<UTC>" where the zone has no name.
    const auto form = [&](const QDateTime &time) {
        return zoneName.isEmpty() ? ":" + utcStamp(time) : ";TZID=" + zoneName.toUtf8() + ":" + wallStamp(time);
    };
    if (!zoneName.isEmpty()) {
        const QByteArray id = zoneName.toUtf8();
        if (!icalcomponent_get_timezone(root.get(), id.constData())) {
            // libical's own definition, under the plain name the DUE uses.
            icalcomponent *zone = icalcomponent_new_clone(
                icaltimezone_get_component(icaltimezone_get_builtin_timezone(id.constData())));
            if (icalproperty *tzid = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY))
                icalproperty_set_tzid(tzid, id.constData());
            // The _r form hands over a buffer the caller must free; QByteArray has its own copy by
            // then.
            char *text = icalcomponent_as_ical_string_r(zone);
            QByteArray block = text;
            icalmemory_free_buffer(text);
            icalcomponent_free(zone);
            // In a text with bare LF, a block with CRLF would make setLine() take the whole text
            // for a CRLF one.
            if (!bytes.contains("\r\n"))
                block.replace("\r\n", "\n");
            const std::vector<Line> lines = splitLines(bytes);
            const TodoLines todo = findTodo(lines);
            // The definition goes before BEGIN:VTODO, as its sibling in the VCALENDAR. Positions
            // are taken afresh from the current text.
            if (todo.beginLine >= 0)
                bytes.insert(lines[size_t(todo.beginLine)].begin, block);
            reparse();
        }
    }
    setLine("DUE", "DUE" + form(localWallClock));
    // DTSTART is no later than DUE, and of the same value type.
    const Read<Moment> begin = start();
    // With DUE at 09:00, a DTSTART of 10:00 the same day moves to 09:00, and a DTSTART that is
    // only that date becomes 00:00 of it, in the form DUE has. A missing or unreadable DTSTART is
    // left as it is.
    if (begin.value && (begin.value->local > localWallClock || begin.value->form == TimeForm::date))
        setLine("DTSTART", "DTSTART" + form(qMin(begin.value->local, localWallClock)));
}

// Takes out DUE alone; DTSTART and X-TOLVANE-DUE stay until changed through their own setters.
void CalendarObject::removeDue()
{
    removeLines("DUE");
}

// Writes all three signs that isDone() looks at, so that clients which read just one of them
// agree.
void CalendarObject::setCompleted(const QDateTime &nowUtc)
{
    setLine("STATUS", "STATUS:COMPLETED");
    setLine("COMPLETED", "COMPLETED:" + utcStamp(nowUtc));
    setLine("PERCENT-COMPLETE", "PERCENT-COMPLETE:100");
}

// The other setters do not update these stamps, so a caller that changes an item calls this as
// well. CREATED is left alone.
void CalendarObject::touch(const QDateTime &nowUtc)
{
    setLine("DTSTAMP", "DTSTAMP:" + utcStamp(nowUtc));
    setLine("LAST-MODIFIED", "LAST-MODIFIED:" + utcStamp(nowUtc));
}

} // namespace caldav
