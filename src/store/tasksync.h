#pragma once

#include "taskfile.h"

#include <functional>
#include <vector>

// Keeps "tasks.txt" and the store in step when other programs write the
// file too: what was last read or written is remembered, a save first looks
// whether the file has changed since, and if so applies the command's change
// on top of the file instead of writing the store over it.

// What one command changed in the store, as it can be applied again to
// another copy of the file.
struct TaskChange {
    enum class Kind { Nothing, AddTask, EditTask, DeleteTask, ReplaceRules };
    Kind kind = Kind::Nothing;
    Task before; // EditTask, DeleteTask: the task as it was loaded
    Task after;  // AddTask, EditTask
    std::vector<AlertRule> rules; // ReplaceRules: all of them

    static TaskChange added(const Task &task);
    static TaskChange edited(const Task &before, const Task &after);
    static TaskChange deleted(const Task &task);
    static TaskChange rulesOf(const TaskStore &store);
};

struct TaskConflict {
    enum class Kind {
        // The task being edited was changed or removed by another program.
        TaskChangedElsewhere,
        // Another program put something there that does not load as a task file.
        NotATaskFile,
    };
    Kind kind = Kind::TaskChangedElsewhere;
    const TaskChange *change = nullptr;
    QString reason; // NotATaskFile: why it does not load
};

// KeepBoth (the other program's version stays and this one is added) and
// LeaveFile lose nothing; they are what happens when no one is asked.
enum class ConflictChoice { KeepBoth, DiscardMine, ReplaceFile, LeaveFile };
using ConflictAnswer = std::function<ConflictChoice(const TaskConflict &)>;

struct SyncResult {
    SaveResult save;
    // Another program had written the file: the store is now its contents
    // with this process's changes applied on top.
    bool merged = false;
    // There were changes of this process to apply (not just a save).
    bool changesOnTop = false;
    // Deletions left undone because the task had been changed elsewhere.
    int keptChanged = 0;
    explicit operator bool() const { return save.saved; }
};

// Saves the store after `change`. When another program has written the file
// since it was last read or written here, the file is read again, every
// change not yet saved is applied to it, and that is saved and becomes the
// store. A change that fails to reach the disk is kept and goes with the
// next save.
[[nodiscard]] SyncResult saveChange(const TaskChange &change, const ConflictAnswer &answer = {});

// Reads the file again into the store, with the changes not yet saved on
// top. Unless the file loads cleanly the store is left exactly as it was.
[[nodiscard]] LoadResult reloadTasks();

// Puts the store back to what it was after the last load or save (with the
// changes not yet saved), dropping what an editor typed into it.
void discardEdits();

// Whether the file now differs from what was last read or written here.
[[nodiscard]] bool taskFileChanged();

// Whether two tasks hold the same values (their derived texts aside).
bool sameTask(const Task &a, const Task &b);

// The due text and sort key of every task from its numbers, as a load gives them.
void refreshDerived(TaskStore &store);

// Forgets what was read or written and every unsaved change; for tests.
void resetTaskSync();
