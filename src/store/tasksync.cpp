#include "tasksync.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

struct SyncState {
    FileStamp stamp;                 // of what was last read or written
    std::vector<TaskChange> pending; // saved to the store, not yet to the file
    std::unique_ptr<TaskStore> synced; // the store after the last load or save
};

SyncState &state()
{
    static SyncState s;
    return s;
}

QString taskFilePath() { return QString::fromLatin1(TaskFileName); }

void remember(const FileStamp &stamp)
{
    SyncState &s = state();
    s.stamp = stamp;
    if (!s.synced)
        s.synced = std::make_unique<TaskStore>();
    *s.synced = taskStore();
}

int findTask(const TaskStore &store, const Task &task)
{
    for (int i = 0; i < store.taskCount; ++i) {
        if (sameTask(store.tasks[i], task))
            return i;
    }
    return -1;
}

Task withDerived(Task task)
{
    task.dueText = dueText(task);
    task.sortKey = sortKey(task);
    return task;
}

bool append(TaskStore &store, const Task &task)
{
    if (store.taskCount >= MaxTasks)
        return false;
    store.tasks[store.taskCount] = withDerived(task);
    ++store.taskCount;
    return true;
}

// Applies one change to a store read from the file. False when the file has
// no room for it.
bool apply(TaskStore &store, const TaskChange &change, const ConflictAnswer &answer, SyncResult *result)
{
    switch (change.kind) {
    case TaskChange::Kind::Nothing:
        return true;
    case TaskChange::Kind::AddTask:
        return append(store, change.after);
    case TaskChange::Kind::EditTask: {
        const int at = findTask(store, change.before);
        if (at >= 0) {
            store.tasks[at] = withDerived(change.after);
            return true;
        }
        // Nothing of the user's to keep when the edit changed nothing, or
        // when the file already holds the edited task.
        if (sameTask(change.before, change.after) || findTask(store, change.after) >= 0)
            return true;
        TaskConflict conflict;
        conflict.kind = TaskConflict::Kind::TaskChangedElsewhere;
        conflict.change = &change;
        const ConflictChoice choice = answer ? answer(conflict) : ConflictChoice::KeepBoth;
        if (choice == ConflictChoice::DiscardMine)
            return true;
        return append(store, change.after);
    }
    case TaskChange::Kind::DeleteTask: {
        const int at = findTask(store, change.before);
        if (at < 0) {
            // Changed elsewhere: that version is not the one the user deleted.
            if (result)
                ++result->keptChanged;
            return true;
        }
        for (int i = at + 1; i < store.taskCount; ++i)
            store.tasks[i - 1] = store.tasks[i];
        --store.taskCount;
        return true;
    }
    case TaskChange::Kind::ReplaceRules: {
        const int count = int(std::min<size_t>(change.rules.size(), MaxRules));
        for (int i = 0; i < count; ++i)
            store.rules[i] = change.rules[size_t(i)];
        store.ruleCount = qint16(count);
        return true;
    }
    }
    return true;
}

SaveResult failed(const QString &why)
{
    SaveResult result;
    result.errorString = why;
    return result;
}

SaveResult writeStore(const TaskStore &store)
{
    const QByteArray bytes = serializeTasks(store);
    SaveResult saved = writeFileSafely(taskFilePath(), bytes);
    if (saved)
        remember(stampOfWritten(taskFilePath(), bytes));
    return saved;
}

} // namespace

TaskChange TaskChange::added(const Task &task)
{
    TaskChange change;
    change.kind = Kind::AddTask;
    change.after = task;
    return change;
}

TaskChange TaskChange::edited(const Task &before, const Task &after)
{
    TaskChange change;
    change.kind = Kind::EditTask;
    change.before = before;
    change.after = after;
    return change;
}

TaskChange TaskChange::deleted(const Task &task)
{
    TaskChange change;
    change.kind = Kind::DeleteTask;
    change.before = task;
    return change;
}

TaskChange TaskChange::rulesOf(const TaskStore &store)
{
    TaskChange change;
    change.kind = Kind::ReplaceRules;
    const int count = std::clamp<int>(store.ruleCount, 0, MaxRules);
    change.rules.assign(store.rules.begin(), store.rules.begin() + count);
    return change;
}

bool sameTask(const Task &a, const Task &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute
           && a.second == b.second && a.title == b.title && a.forName == b.forName && a.description == b.description;
}

void refreshDerived(TaskStore &store)
{
    for (int i = 0; i < store.taskCount; ++i) {
        store.tasks[i].dueText = dueText(store.tasks[i]);
        store.tasks[i].sortKey = sortKey(store.tasks[i]);
    }
}

LoadResult loadTasks()
{
    LoadResult result = loadTasksFrom(taskStore(), taskFilePath());
    if (result.status != LoadResult::Status::Unreadable) {
        state().pending.clear();
        remember(result.stamp);
    }
    return result;
}

SaveResult saveTasks() { return writeStore(taskStore()); }

SyncResult saveChange(const TaskChange &change, const ConflictAnswer &answer)
{
    SyncState &s = state();
    if (change.kind != TaskChange::Kind::Nothing)
        s.pending.push_back(change);
    SyncResult result;

    const auto disk = std::make_unique<TaskStore>();
    const LoadResult onDisk = loadTasksFrom(*disk, taskFilePath());
    // Gone or unreadable (a file one may write but not read): the store is
    // the only copy left of the user's tasks, so it is what goes to disk.
    const bool readable = onDisk.status == LoadResult::Status::Loaded || onDisk.status == LoadResult::Status::NotTaskFile;
    if (!readable || onDisk.stamp.sameContents(s.stamp)) {
        result.save = writeStore(taskStore());
    } else if (!onDisk.ok()) {
        TaskConflict conflict;
        conflict.kind = TaskConflict::Kind::NotATaskFile;
        conflict.reason = onDisk.tooManyRecords ? QStringLiteral("It holds more records than Tolvane can keep.")
                                                : onDisk.errorString;
        const ConflictChoice choice = answer ? answer(conflict) : ConflictChoice::LeaveFile;
        result.save = choice == ConflictChoice::ReplaceFile
                          ? writeStore(taskStore())
                          : failed(QStringLiteral("Another program has put a file there that is not a task list; "
                                                  "it was left as it is."));
    } else if (s.pending.empty()) {
        // Nothing of this process's to add: the file as it is now wins.
        adoptRecords(taskStore(), *disk);
        remember(onDisk.stamp);
        result.save.saved = true;
        result.merged = true;
    } else {
        for (const TaskChange &one : s.pending) {
            if (!apply(*disk, one, answer, &result)) {
                result.save = failed(QStringLiteral("The task list in the file is full."));
                return result;
            }
        }
        result.save = writeStore(*disk);
        if (result.save) {
            result.merged = true;
            result.changesOnTop = true;
            adoptRecords(taskStore(), *disk);
            *s.synced = taskStore();
        }
    }
    if (result.save)
        s.pending.clear();
    return result;
}

LoadResult reloadTasks()
{
    SyncState &s = state();
    const auto disk = std::make_unique<TaskStore>();
    LoadResult result = loadTasksFrom(*disk, taskFilePath());
    if (result.status == LoadResult::Status::Missing && s.stamp.exists) {
        // It was there when last read or written: someone took it away.
        result.status = LoadResult::Status::Unreadable;
        result.errorString = qt_error_string(ENOENT);
    }
    // Gone, unreadable or not ours: what the user sees stays.
    if (result.status != LoadResult::Status::Loaded || result.tooManyRecords)
        return result;
    for (const TaskChange &one : s.pending)
        (void)apply(*disk, one, {}, nullptr); // no room: the change waits in the store's copy
    adoptRecords(taskStore(), *disk);
    remember(result.stamp);
    return result;
}

void discardEdits()
{
    SyncState &s = state();
    if (!s.synced)
        return;
    TaskStore &store = taskStore();
    const qint16 sortMode = store.sortMode; // the list's order is no edit
    store = *s.synced;
    store.sortMode = sortMode;
    // A change that is waiting for the disk is no edit either.
    for (const TaskChange &one : s.pending)
        (void)apply(store, one, {}, nullptr); // no room: it waits in pending

}

bool taskFileChanged()
{
    const SyncState &s = state();
    return !currentStamp(taskFilePath(), s.stamp).sameContents(s.stamp);
}

void resetTaskSync()
{
    SyncState &s = state();
    s.stamp = FileStamp();
    s.pending.clear();
    s.synced.reset();
}
