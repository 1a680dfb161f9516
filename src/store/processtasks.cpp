// The process's store and "tasks.txt" in the current directory, through one
// TaskFileSync, and a command's change.

#include "tasksync.h"

#include <memory>

namespace {

// Holds the one TaskFileSync, empty until processSync() fills it; a separate function so that
// resetTaskSync() can empty it without first building one.
std::unique_ptr<TaskFileSync> &processSyncSlot()
{
    static std::unique_ptr<TaskFileSync> sync;
    return sync;
}

TaskFileSync &processSync()
{
    std::unique_ptr<TaskFileSync> &sync = processSyncSlot();
    // True on first use and again after resetTaskSync(), so a reference returned earlier must not
    // be kept across a reset.
    if (!sync)
        sync = std::make_unique<TaskFileSync>(taskStore(), QString::fromLatin1(TaskFileName));
    return *sync;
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

// Carries no task: before and after stay as default-built.
TaskChange TaskChange::rulesReplaced()
{
    TaskChange change;
    change.kind = Kind::ReplaceRules;
    return change;
}

// sortTasks() compares the stored sortKey and never recomputes it, so call this after changing a
// task's fields and before sorting.
void refreshDerived(Task &task)
{
    task.dueText.clear();
    task.sortKey = sortKey(task);
}

void refreshDerived(TaskStore &store)
{
    for (int i = 0; i < store.taskCount; ++i)
        refreshDerived(store.tasks[i]);
}

LoadResult loadTasks() { return processSync().load(); }

SyncResult saveChange(const TaskChange &change, const ConflictAnswer &answer)
{
    return processSync().saveChange(change, answer);
}

bool taskChangesWaiting() { return processSync().hasUnsaved(); }

SyncResult saveWaitingChange(const ConflictAnswer &answer, int wait)
{
    // Takes the same path as a new edit, with a default-built TaskChange in its place;
    // saveChange() above leaves wait at its default.
    return processSync().saveChange(TaskChange(), answer, wait);
}

ReloadResult reloadTasks(bool takeShrunk, int wait) { return processSync().reload(takeShrunk, wait); }

SyncResult writeBackTasks() { return processSync().writeBack(); }

void discardEdits() { processSync().discardEdits(); }

bool taskFileChanged() { return processSync().fileChanged(); }

// Destroys the sync object with the state it holds; the next call that needs one builds it anew.
void resetTaskSync() { processSyncSlot().reset(); }
