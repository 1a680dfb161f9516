#pragma once

#include "merge.h"
#include "taskfile.h"

#include <functional>
#include <memory>
#include <vector>

enum class Resumed : int;

// Keeps "tasks.txt" and the store in step when other programs write the
// file too. Three versions of the records are in play: the base (the file
// as last read or written here), ours (the store as the last command left
// it) and theirs (the file now). A save or a reload merges them record by
// record; tasks have no identity in the file, so they are matched by their
// values, and identical records are counted, not collapsed: two identical
// tasks stay two, and deleting one on each side deletes one.

// What one command did to the store. The store itself is what gets saved;
// the change only tells which record an edit came from, so that an edit
// that changes every field is still one record edited.
struct TaskChange {
    enum class Kind { Nothing, AddTask, EditTask, DeleteTask, ReplaceRules };
    Kind kind = Kind::Nothing;
    Task before; // EditTask, DeleteTask: the task as the command found it
    Task after;  // AddTask, EditTask

    static TaskChange added(const Task &task);
    static TaskChange edited(const Task &before, const Task &after);
    static TaskChange deleted(const Task &task);
    // The rule editor's Ok: the store's rules replace the file's.
    static TaskChange rulesReplaced();
};

struct TaskConflict {
    enum class Kind {
        // A task edited here was edited differently by another program.
        TaskEditedElsewhere,
        // A rule edited here was edited differently by another program.
        RuleEditedElsewhere,
        // Another program put something there that does not load as a task file.
        NotATaskFile,
        // The file holds far fewer tasks than when it was last read here.
        FileShrank,
        // The file holds records beyond the list's capacity, shown nowhere,
        // that a save would drop (ReplaceFile drops them; LeaveFile saves nothing).
        TooManyRecords,
    };
    Kind kind = Kind::TaskEditedElsewhere;
    Task base;   // TaskEditedElsewhere: the task as last read
    Task mine;   // TaskEditedElsewhere
    Task theirs; // TaskEditedElsewhere
    QString reason;     // NotATaskFile: why it does not load, in English
    FileProblem problem = FileProblem::None; // and what it is
    int tasksBefore = 0; // FileShrank: tasks in the file as last read
    int tasksNow = 0;    // FileShrank; WriteBack brings the lost ones back
    bool cut = false;    // FileShrank: the file ends inside a record, a write not finished
    int beyond = 0;      // TooManyRecords: the records that found no slot
};

// The answers that lose nothing (KeepBoth: the other program's version
// stays and this one is added; LeaveFile; WriteBack) are what happens when
// no one is asked.
enum class ConflictChoice { KeepBoth, DiscardMine, ReplaceFile, LeaveFile, TakeFile, WriteBack };
using ConflictAnswer = std::function<ConflictChoice(const TaskConflict &)>;

struct SyncResult {
    SaveResult save;
    // Another program had written the file: the store is now the merge.
    bool merged = false;
    // Something another program wrote was kept beside this process's change.
    bool changesOnTop = false;
    // Tasks deleted here that had been edited there, and so were kept.
    int keptEditedThere = 0;
    // Tasks deleted here that another program had deleted already.
    int alreadyGone = 0;
    // Tasks edited here that another program had deleted: this version stays.
    int keptEditedHere = 0;
    // Another program kept writing the file for longer than a save waits.
    bool unsettled = false;
    // Nothing was saved because the user said so; the change waits.
    bool declined = false;
    explicit operator bool() const { return save.saved; }
};

// Fills the process's store from "tasks.txt" in the current directory; a
// missing file is an empty store and no error. A file that cannot be read
// leaves the store as it was. Remembers what was read, for saveChange and
// taskFileChanged.
[[nodiscard]] LoadResult loadTasks();

// Saves the store after `change`. The file must first have settled (no
// other writer has it open, nothing written a moment ago); a save waits a
// few seconds for that and otherwise saves nothing. When the file differs
// from the base, the store is merged with it, that is saved and becomes
// the store. A save that fails keeps the store as the state to save: the
// next save or a Cancel starts from it, never from the change twice.
[[nodiscard]] SyncResult saveChange(const TaskChange &change, const ConflictAnswer &answer = {});

// Whether the store holds a change that has not reached the disk yet (a
// save that failed, or a reload that kept what was not saved).
[[nodiscard]] bool taskChangesWaiting();
// Tries that change again, waiting at most `wait` milliseconds for the
// file to settle.
[[nodiscard]] SyncResult saveWaitingChange(const ConflictAnswer &answer = {}, int wait = 0);

struct ReloadResult : LoadResult {
    // The file held other contents, and the store is updated: it shows them
    // merged with what is not yet saved here.
    bool updated = false;
    // The file holds far fewer tasks than the base, lost its rules with
    // tasks, or ends inside a record; the store was left as it is until the user says which is right (reloadTasks(true) takes
    // the file, writeBackTasks the store).
    bool shrank = false;
    int tasksBefore = 0;
    int tasksNow = 0;
    bool cut = false; // it ends inside a record: never taken unasked
};

// Reads the file again and merges it into the store with what is not yet
// saved here. Unless the file loads cleanly and has settled, the store is
// left exactly as it was. `takeShrunk` takes a file that lost most of its
// tasks as the truth; `wait` waits that many milliseconds for it to settle.
[[nodiscard]] ReloadResult reloadTasks(bool takeShrunk = false, int wait = 0);

// The answer "write my list back" to a file that lost most of its tasks:
// once it has settled, what it lost comes back, and what another program
// changed in what it kept stays.
[[nodiscard]] SyncResult writeBackTasks();

// Puts the store back to what the last command left (the last load or
// save, with what is still waiting for the disk), dropping what an editor
// typed into it.
void discardEdits();

// Whether the file differs from what was last read or written here: its
// inode says so, or, when its stamp is racily clean, its contents do.
[[nodiscard]] bool taskFileChanged();

// The same for any store and file: a second store on the same file is a
// second program, as far as the file can tell. The functions above work on
// the process's store and "tasks.txt" in the current directory.
class TaskFileSync {
public:
    TaskFileSync(TaskStore &store, QString path);
    ~TaskFileSync();
    TaskFileSync(const TaskFileSync &) = delete;
    TaskFileSync &operator=(const TaskFileSync &) = delete;

    [[nodiscard]] LoadResult load();
    // `wait`: how long to wait for the file to settle; -1 for setSettleWait's.
    [[nodiscard]] SyncResult saveChange(const TaskChange &change, const ConflictAnswer &answer = {}, int wait = -1);
    [[nodiscard]] ReloadResult reload(bool takeShrunk = false, int wait = 0);
    [[nodiscard]] SyncResult writeBack();
    void discardEdits();
    [[nodiscard]] bool fileChanged();
    // Whether the store holds a change that has not reached the disk.
    [[nodiscard]] bool hasUnsaved() const;

private:
    void noteChange(const TaskChange &change);
    SyncResult saveOnce(const ConflictAnswer &answer, int wait);
    void mergeAndWrite(const TaskStore &disk, const QByteArray &read, const ConflictAnswer &answer, bool restoreLost,
                       SyncResult &result, const FileStamp &asRead);
    Resumed resumeLastMerge(const FileStamp &now, TaskStore &disk);
    void writeOurs(SyncResult &result, const FileStamp &asRead);
    bool mayDropBeyond(const ConflictAnswer &answer, SyncResult &result);
    std::function<bool()> stillAsRead(const FileStamp &asRead) const;

    struct State;
    TaskStore &store;
    QString path;
    std::unique_ptr<State> d;
};

// Whether going from `before` tasks to `now` lost most of them (all, or
// three and at least two fifths): more likely a mistake or a writer not
// done than what anyone meant, so it is asked about first.
[[nodiscard]] bool lostMostTasks(int before, int now);

// The sort key of a task from its numbers, as a load gives it; the due text
// is left to where the task is shown (dueText), as after a load.
void refreshDerived(Task &task);
void refreshDerived(TaskStore &store);

// How long a save waits for another writer to finish (milliseconds).
void setSettleWait(int milliseconds);
// Called with true when a save starts to wait for another writer and with
// false when it stops, so a window can show that it is busy.
std::function<void(bool)> setSettleWaitHook(std::function<void(bool)> hook);
// Called as soon as a save has put the file in place, before anything else
// it does; for a bench that times a command up to there.
std::function<void()> setWrittenHook(std::function<void()> hook);
// Called when a save has its bytes on disk and is about to replace the file;
// for tests that write the file in that instant, as another program may.
std::function<void()> setBeforeReplaceHook(std::function<void()> hook);

// Forgets what was read or written and every unsaved change; for tests.
void resetTaskSync();
