#include "taskstore.h"

#include "calendar.h"

TaskStore &taskStore()
{
    static TaskStore store;
    return store;
}

QString dueText(const Task &task)
{
    const auto date = calendar::dateFromParts(task.year, task.month, task.day);
    const QString time = calendar::regionalTime(calendar::timeFromParts(task.hour, task.minute, task.second));
    return (date ? calendar::regionalDate(*date) : QString()) + QLatin1String(" at ") + time;
}

namespace {
void appendPadded(QString &out, qint16 number, int width)
{
    out += QString::number(number).rightJustified(width, QLatin1Char('0'));
}
} // namespace

QString sortKey(const Task &task)
{
    QString key;
    key.reserve(21);
    appendPadded(key, task.year, 4);
    key += QLatin1Char('-');
    appendPadded(key, task.month, 2);
    key += QLatin1String(" - ");
    appendPadded(key, task.day, 2);
    key += QLatin1Char(' ');
    appendPadded(key, task.hour, 2);
    key += QLatin1Char(':');
    appendPadded(key, task.minute, 2);
    key += QLatin1Char(':');
    appendPadded(key, task.second, 2);
    return key;
}

QString encodeBreaks(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("|~"));
    return out;
}

QString decodeBreaks(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("|~"), QLatin1String("\r\n"));
    return out;
}
