#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

struct Task {
    QString title;
    QString forName;
    qint16 year = 0;
    qint16 month = 0;
    qint16 day = 0;
    qint16 second = 0;
    qint16 minute = 0;
    qint16 hour = 0;
    QString description; // line breaks are CR LF
    QString dueText;     // empty: dueText(task) where the task is shown
    QString sortKey;     // derived when loaded
};

struct AlertRule {
    qint16 value = 0;
    QString unit;
    qint32 color = 0; // 0x00BBGGRR
    qint16 popup = 0; // -1 on, 0 off
};

constexpr int MaxTasks = 1001;
constexpr int MaxRules = 101;

struct TaskStore {
    std::array<Task, MaxTasks> tasks;
    std::array<AlertRule, MaxRules> rules;
    qint16 taskCount = 0;
    qint16 ruleCount = 0;
    qint16 sortMode = 0;

    // Takes out the 0-based slot below the count; the slots after it move
    // down one. The slots from the new count on are left as they were, so
    // the old last slot keeps a copy of the last task or rule. False, and
    // nothing changed, for a slot outside the count.
    bool removeTask(int slot);
    bool removeRule(int slot);
};

// The one store of the process that every window reads and writes.
TaskStore &taskStore();

// Regional date, " at ", regional time; the time alone after " at " when the
// numbers make no date. A window passes the word of its language instead.
QString dueText(const Task &task, QStringView between = u" at ");
// yyyy-mm - dd hh:nn:ss from the stored numbers; wider numbers keep all digits.
QString sortKey(const Task &task);

// CR LF <-> "|~", so a description fits on one line of the task file.
QString encodeBreaks(const QString &text);
QString decodeBreaks(const QString &text);
