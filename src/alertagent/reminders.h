#pragma once

#include "statefolder.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <vector>

struct Task;
struct TaskStore;
struct TaskTextBytes;

// What the reminder run has told the user today. A task is known by its
// values, as the merge knows it: an edit makes it another task, and one
// deleted and added again with the same values is the same task.
struct RemindState {
    QDate day;                  // the day the set below is for
    QSet<QByteArray> reminded;  // fingerprints of the tasks reminded that day
};

// Hex digest of the task's title, for, due moment and description: sixteen
// digits. The first version of the state kept a SHA-256 of them instead,
// which a state of today may still hold.
QByteArray taskFingerprint(const Task &task);
QByteArray legacyTaskFingerprint(const Task &task);
// The same fingerprint from the bytes the task's texts are read from and its
// due numbers, without decoding them: equal to taskFingerprint of the task
// those bytes read as.
QByteArray taskFingerprint(const TaskTextBytes &texts, const Task &task);

// The tasks the rules mark for the popup, in store order: the page's tasks.
QList<int> markedTasks(const TaskStore &store);

// Of the marked tasks, those not reminded of on `today`. A state of another
// day reminds of nothing, so the first run of a day reminds of them all.
QList<int> tasksToRemind(const TaskStore &store, const RemindState &state, QDate today);
// The same of `marked`, the store's markedTasks found before.
QList<int> tasksToRemind(const TaskStore &store, const RemindState &state, QDate today, QList<int> marked);
// The same for a store of due numbers alone (parseDueDays), its tasks known
// by `texts`, their text bytes slot by slot.
QList<int> tasksToRemind(const TaskStore &store, const QList<TaskTextBytes> &texts, const RemindState &state,
                         QDate today, QList<int> marked);

// A state as numbers, for the reminder's first look, which only asks of
// each marked task whether it is there: no text for each digest.
struct RemindedValues {
    QDate day;
    std::vector<quint64> values; // the fingerprints' values, in order, each once
    // It holds digests of the first version too, which only the state
    // itself can be asked for.
    bool legacy = false;
};
// Of a state file, as parseRemindState reads it; nothing when that finds
// it no state.
RemindedValues parseRemindedValues(const QByteArray &bytes);
// The same as the tasksToRemind above, against values without `legacy`.
QList<int> tasksToRemind(const TaskStore &store, const QList<TaskTextBytes> &texts, const RemindedValues &reminded,
                         QDate today, QList<int> marked);

// The state once `tasks` have reached the user on `today`.
RemindState withReminded(const RemindState &state, const TaskStore &store, const QList<int> &tasks, QDate today);

// Whether a task is past its due moment, not only its due day.
bool isLate(const Task &task, const QDateTime &now);

// The state file: a versioned text of a few lines.
QByteArray remindStateBytes(const RemindState &state);
struct RemindStateRead {
    RemindState state;
    QString warning; // why the file was not taken; empty when read or absent
};
RemindStateRead parseRemindState(const QByteArray &bytes);
// Read and written in a StateFolder: never through a link, the folders on
// the way made with mode 0700 and the file with mode 0600.
RemindStateRead readRemindState(const QString &path);
bool writeRemindState(const QString &path, const RemindState &state, QString *errorString = nullptr);

// $XDG_STATE_HOME/tolvane/reminded, or ~/.local/state/tolvane/reminded;
// empty when neither gives an absolute folder.
QString remindStatePath();
// $XDG_RUNTIME_DIR/tolvane/reminded, for a session whose state folder
// cannot keep it; empty without an absolute runtime folder.
QString sessionStatePath();

// Where the runs keep what was reminded, and their turns on it: the state
// folder, or for the rest of the session the runtime folder when the state
// folder is not the user's own or cannot be written (read-only, full).
class RemindKeeper {
public:
    RemindKeeper();

    enum class Turn {
        Taken, // this run has the state until the keeper goes
        Busy,  // another run has it now
        None,  // no folder to take turns in: the run goes on alone
    };
    // Without waiting; `holder` receives the process that has the turn.
    Turn takeTurn(pid_t *holder = nullptr);
    // While a run's notification is out, others can tell who to stop when
    // they show its tasks themselves. In the folder of the turn.
    bool markNotifying();
    pid_t notifying();
    void releaseTurn()
    {
        notifyingMark.release();
        turn.release();
    }

    // Both folders' states of the day together.
    RemindStateRead read();
    // The same as values; none of a state that read() would not take.
    RemindedValues readValues();
    // In the state folder, else in the session's; `warning` is set only the
    // first time in a session that the state goes elsewhere or nowhere.
    bool write(const RemindState &state, QString *warning = nullptr);

private:
    StateFolder &sessionFolder();

    QString homePath;
    QString homeWhy;
    StateFolder home;
    StateFolder session;
    bool sessionOpened = false;
    StateFolder *turnFolder = nullptr;
    StateTurn turn;
    StateTurn notifyingMark;
};

// What the notification says: a summary that counts the tasks, a body of a
// line a task (title and due text; escaped when the server reads markup),
// the soonest first and the rest counted, and whether one of them is late.
struct ReminderText {
    QString summary;
    QString body;
    bool critical = false;
};
// Lines of tasks in the body; more are counted in its last line.
inline constexpr int ReminderLines = 10;
ReminderText reminderText(const TaskStore &store, const QList<int> &tasks, const QDateTime &now, bool markup);

// A title as one line of plain text: no control characters (nor the code
// page's undefined bytes, which arrive as such) and no line breaks.
QString oneLineTitle(const QString &title);
