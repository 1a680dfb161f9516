#pragma once

// Tasks, rules and stores as the suites build them, and the days they take
// for today. A suite keeps only what is its own (its titles, its tables).

#include "taskformat.h"
#include "taskstore.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <memory>
#include <vector>

namespace testsupport {

// The today of the window suites, whose files and pictures are made for it:
// a Friday.
inline QDate fixedToday() { return QDate(2024, 3, 15); }
// The today of the agent's suites: a Sunday, the first day of a week.
inline QDate fixedSunday() { return QDate(2024, 3, 10); }

// Colours as the rules keep them, 0x00BBGGRR.
constexpr qint32 Red = 0x0000ff;
constexpr qint32 Green = 0x008000;

// A task with nothing but its due numbers, as the file keeps them: in
// their ranges or not.
inline Task taskDue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    Task made;
    made.year = qint16(year);
    made.month = qint16(month);
    made.day = qint16(day);
    made.hour = qint16(hour);
    made.minute = qint16(minute);
    made.second = qint16(second);
    return made;
}

// A task with nothing but its due date and time.
inline Task dueOn(QDate due, QTime at = QTime(0, 0))
{
    return taskDue(due.year(), due.month(), due.day(), at.hour(), at.minute(), at.second());
}

// A task due on `due` at `at`; what is not given stays as in a new Task.
inline Task task(const QString &title, QDate due, QTime at = QTime(0, 0), const QString &forName = QString(),
                 const QString &description = QString())
{
    Task made = dueOn(due, at);
    made.title = title;
    made.forName = forName;
    made.description = description;
    return made;
}

// A rule; `popup` is kept as the file keeps it, -1 for on.
inline AlertRule rule(int value, const QString &unit, qint32 color, bool popup = false)
{
    AlertRule made;
    made.value = qint16(value);
    made.unit = unit;
    made.color = color;
    made.popup = popup ? -1 : 0;
    return made;
}

inline AlertRule daysRule(int days, qint32 color, bool popup = false)
{
    return rule(days, QStringLiteral("d"), color, popup);
}

inline void add(TaskStore &store, const Task &task) { store.tasks[store.taskCount++] = task; }
inline void add(TaskStore &store, const AlertRule &rule) { store.rules[store.ruleCount++] = rule; }

// A store of these tasks and rules, in this order.
inline std::unique_ptr<TaskStore> storeOf(const std::vector<Task> &tasks, const std::vector<AlertRule> &rules = {})
{
    auto store = std::make_unique<TaskStore>();
    for (const Task &each : tasks)
        add(*store, each);
    for (const AlertRule &each : rules)
        add(*store, each);
    return store;
}

// The bytes of a task file that holds these.
inline QByteArray taskFileOf(const std::vector<Task> &tasks, const std::vector<AlertRule> &rules = {})
{
    return serializeTasks(*storeOf(tasks, rules));
}

} // namespace testsupport
