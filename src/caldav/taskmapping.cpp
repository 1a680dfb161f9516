/*
 * Turns a VTODO into a task and writes a task's changes back into the VTODO. patchTask() first
 * reads the item through readTask() and compares field by field, so both directions share one
 * normal form of texts and due numbers. A due passes between six plain numbers and a local moment
 * through momentOf(), and both directions use it to decide whether the numbers must be kept beside
 * DUE. No state is held here: the CalendarObject is changed in place.
 */
#include "taskmapping.h"

#include <calendar.h>
#include <codepage.h>

#include <QStringList>

#include <array>

namespace caldav {

namespace {

using Numbers = std::array<qint16, 6>;

Numbers numbersOf(const Task &task)
{
    return {task.year, task.month, task.day, task.hour, task.minute, task.second};
}

void setNumbers(Task &task, const Numbers &n)
{
    task.year = n[0];
    task.month = n[1];
    task.day = n[2];
    task.hour = n[3];
    task.minute = n[4];
    task.second = n[5];
}

constexpr Numbers noDue{noDueYear, noDueMonth, noDueDay, noDueHour, noDueMinute, noDueSecond};

Numbers numbersOf(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    return {qint16(d.year()), qint16(d.month()), qint16(d.day()), qint16(t.hour()), qint16(t.minute()),
            qint16(t.second())};
}

// The local moment the numbers stand for, as the list shows them.
std::optional<QDateTime> momentOf(const Numbers &n)
{
    const std::optional<QDate> date = calendar::dateFromParts(n[0], n[1], n[2]);
    if (!date)
        return std::nullopt;
    const QTime time = calendar::timeFromParts(n[3], n[4], n[5]);
    // Where the clocks jump from 02:00 to 03:00, 02:30 may come out invalid. The last line then
    // adds 9000 seconds to midnight and lands on 03:30.
    const QDateTime moment(*date, time, Qt::LocalTime);
    if (moment.isValid())
        return moment;
    // A wall clock the zone skips (the hour the clocks go forward): the
    // moment it rolls over to, as that much time after midnight.
    return QDateTime(*date, QTime(0, 0), Qt::LocalTime).addSecs(QTime(0, 0).secsTo(time));
}

std::optional<Numbers> parseNumbers(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 6)
        return std::nullopt;
    Numbers n{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const int value = words[i].toInt(&ok);
        // Checked before the cast to qint16, which would turn 70000 into 4464 and let a wrong
        // number through.
        if (!ok || value < -32768 || value > 32767)
            return std::nullopt;
        n[size_t(i)] = qint16(value);
    }
    return n;
}

QString formatNumbers(const Numbers &n)
{
    QStringList words;
    for (const qint16 value : n)
        words << QString::number(value);
    return words.join(QLatin1Char(' '));
}

QString oneLine(QString text)
{
    // The pair goes first, so that a CRLF becomes one space and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString withCrLf(QString text)
{
    // Every line end is brought to a bare LF before the last step widens it; widening at once
    // would turn an existing CRLF into CR CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace

bool sameAsServer(const QString &ours, const QString &server)
{
    // The order of the arguments matters: only the server's text goes through the code page and
    // back. Without this test patchTask() would write the file's poorer copy over characters that
    // Windows-1252 lacks.
    return ours == server || ours == fromCodePage(toCodePage(server));
}

Read<Task> readTask(const CalendarObject &object)
{
    Read<Task> result;
    if (!object.isTodo()) {
        result.error = QStringLiteral("the item holds no VTODO");
        return result;
    }
    const Read<Moment> due = object.due();
    if (!due) {
        result.error = due.error;
        return result;
    }
    Task task;
    task.title = oneLine(object.summary());
    task.description = withCrLf(object.description());
    task.forName = oneLine(object.forName());

    Numbers numbers = due.value ? numbersOf(due.value->local) : noDue;
    if (const std::optional<Numbers> kept = parseNumbers(object.tolvaneDueNumbers())) {
        const std::optional<QDateTime> moment = momentOf(*kept);
        // With a DUE the kept numbers count only if they give that very moment; without one, only
        // if they give none. Say a month 13 rolls over to 5 January 09:00: the numbers stand while
        // DUE says so, and once DUE is moved to the 6th its own numbers are used.
        if (due.value ? moment && *moment == due.value->local : !moment)
            numbers = *kept;
    }
    setNumbers(task, numbers);
    result.value = task;
    return result;
}

Read<bool> patchTask(CalendarObject &object, const Task &task, const QDateTime &nowUtc)
{
    Read<bool> result;
    // Comparing with this reading, not the raw properties, means that a description with bare LFs
    // is no change against a task that holds the same text with CRLFs.
    const Read<Task> current = readTask(object);
    if (!current) {
        result.error = current.error;
        return result;
    }
    bool changed = false;
    if (!sameAsServer(task.title, current.value->title)) {
        object.setSummary(task.title);
        changed = true;
    }
    if (!sameAsServer(task.description, current.value->description)) {
        object.setDescription(task.description);
        changed = true;
    }
    if (!sameAsServer(task.forName, current.value->forName)) {
        object.setForName(task.forName);
        changed = true;
    }
    const Numbers numbers = numbersOf(task);
    if (numbers != numbersOf(*current.value)) {
        const std::optional<QDateTime> moment = momentOf(numbers);
        // Tested before `moment`, because these numbers are a real date too and would otherwise be
        // written as a DUE in the year 9999.
        if (numbers == noDue) {
            object.removeDue();
            object.setTolvaneDueNumbers({});
        } else if (moment) {
            object.setDue(*moment);
            // The numbers are kept only if the moment reads back differently, as for 02:30 moved
            // to 03:30. Otherwise the property is emptied, so that none from an earlier due stays
            // behind.
            object.setTolvaneDueNumbers(numbersOf(*moment) == numbers ? QString() : formatNumbers(numbers));
        } else {
            object.removeDue();
            object.setTolvaneDueNumbers(formatNumbers(numbers));
        }
        changed = true;
    }
    if (changed)
        object.touch(nowUtc);
    result.value = changed;
    return result;
}

void markDone(CalendarObject &object, const QDateTime &nowUtc)
{
    object.setCompleted(nowUtc);
    object.touch(nowUtc);
}

} // namespace caldav
