#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

struct Task;
struct TaskStore;

// What the reminder run has told the user today. A task is known by its
// values, as the merge knows it: an edit makes it another task, and one
// deleted and added again with the same values is the same task.
struct RemindState {
    QDate day;                  // the day the set below is for
    QSet<QByteArray> reminded;  // fingerprints of the tasks reminded that day
};

// Hex digest of the task's title, for, due moment and description.
QByteArray taskFingerprint(const Task &task);

// The tasks the rules mark for the popup, in store order: the page's tasks.
QList<int> markedTasks(const TaskStore &store);

// Of the marked tasks, those not reminded of on `today`. A state of another
// day reminds of nothing, so the first run of a day reminds of them all.
QList<int> tasksToRemind(const TaskStore &store, const RemindState &state, QDate today);

// The state once `tasks` have reached the user on `today`.
RemindState withReminded(const RemindState &state, const TaskStore &store, const QList<int> &tasks, QDate today);

// Whether a marked task is past its due day (the page's "LATE").
bool isOverdue(const Task &task, QDate today);

// The state file: a versioned text of a few lines.
QByteArray remindStateBytes(const RemindState &state);
struct RemindStateRead {
    RemindState state;
    QString warning; // why the file was not taken; empty when read or absent
};
RemindStateRead parseRemindState(const QByteArray &bytes);
RemindStateRead readRemindState(const QString &path);
// Written with the safe writer, its folder made first (mode 0700).
bool writeRemindState(const QString &path, const RemindState &state, QString *errorString = nullptr);

// $XDG_STATE_HOME/tolvane/reminded, or ~/.local/state/tolvane/reminded;
// empty when neither gives an absolute folder.
QString remindStatePath();

// What the notification says: a summary that counts the tasks, a body of a
// line a task (title and due text, escaped for the notification markup) and
// whether one of them is overdue.
struct ReminderText {
    QString summary;
    QString body;
    bool critical = false;
};
ReminderText reminderText(const TaskStore &store, const QList<int> &tasks, QDate today);
