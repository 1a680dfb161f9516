#include "tasksync.h"

#include "appendresume.h"
#include "givenanswers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace {

// A file that lost much of its tasks at once (all, or three and some two
// fifths of them), or its rules with tasks, or that ends inside a record, is
// more likely a writer that is not done, or a mistake, than what anyone meant.
bool shrankSuspiciously(int baseTasks, int baseRules, const TaskStore &now, bool cut)
{
    return cut || lostMostTasks(baseTasks, now.taskCount)
           || (baseTasks > now.taskCount && baseRules > 0 && now.ruleCount == 0);
}

bool shrankSuspiciously(const TaskStore &base, const TaskStore &now, bool cut)
{
    return shrankSuspiciously(base.taskCount, base.ruleCount, now, cut);
}

// --- Settings --------------------------------------------------------------

int &settleWait()
{
    static int milliseconds = 3000;
    return milliseconds;
}

std::function<void(bool)> &settleHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

std::function<void()> &writtenHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> &beforeReplaceHook()
{
    static std::function<void()> hook;
    return hook;
}

// The file now holds what a save wrote.
void written()
{
    if (writtenHook())
        writtenHook()();
}

// A save that waited for another writer in vain.
SyncResult unsettled()
{
    SyncResult result;
    result.unsettled = true;
    result.save = saveFailed(FileProblem::StillWriting,
                             QStringLiteral("Another program is still writing it; nothing was saved over it."));
    return result;
}

bool fitsStore(const MergeRecords &records)
{
    return records.tasks.size() <= size_t(MaxTasks) && records.rules.size() <= size_t(MaxRules);
}

// A store of these records, each task with its sort key.
std::unique_ptr<TaskStore> storeOf(const MergeRecords &records, qint16 sortMode)
{
    auto out = std::make_unique<TaskStore>();
    std::copy(records.tasks.begin(), records.tasks.end(), out->tasks.begin());
    std::copy(records.rules.begin(), records.rules.end(), out->rules.begin());
    out->taskCount = qint16(records.tasks.size());
    out->ruleCount = qint16(records.rules.size());
    refreshDerived(*out);
    out->sortMode = sortMode;
    return out;
}

// What a merge with no one to ask makes of the three: a record changed on
// both sides keeps both versions.
MergeRecords mergedUnasked(const TaskStore &base, const TaskStore &ours, const TaskStore &theirs,
                           const std::vector<std::pair<Task, Task>> &edits)
{
    MergeOptions options;
    options.edits = edits;
    return mergeRecords(recordsOf(base), recordsOf(ours), recordsOf(theirs), options).merged;
}

} // namespace

bool lostMostTasks(int before, int now)
{
    const int lost = before - now;
    return lost > 0 && (now == 0 || (lost >= 3 && lost * 5 >= before * 2));
}

struct TaskFileSync::State {
    FileStamp stamp;                 // of what was last read or written, with its bytes
    std::unique_ptr<TaskStore> base; // the records then; null: those of stamp.bytes, parsed when needed
    int baseTasks = 0; // how many records the base holds, also while it is not parsed
    int baseRules = 0;
    std::unique_ptr<TaskStore> ours; // the store the last command left; null when saved
    std::vector<std::pair<Task, Task>> edits; // which task became which, until saved
    FileStamp seen; // what a look at the file read that differs from stamp, for the read that follows
    int beyond = 0; // records of the file as last read that found no slot
    std::optional<MergeSides> lastMerge; // while the file holds what it wrote
    bool lastTry = false; // a save's last try replaces the file without a last look
    RecordCache records; // the bytes of the records last written, for the next write

    // Most loads and saves never merge: the base is parsed only for one that does.
    const TaskStore &baseRecords()
    {
        if (!base) {
            base = std::make_unique<TaskStore>();
            (void)parseTasks(*base, stamp.bytes);
        }
        return *base;
    }
    // The base is the records of stamp.bytes, which hold these many.
    void baseFromBytes(const TaskStore &records)
    {
        base.reset();
        baseTasks = records.taskCount;
        baseRules = records.ruleCount;
    }
    int tasksInBase() const { return base ? base->taskCount : baseTasks; }
    int rulesInBase() const { return base ? base->ruleCount : baseRules; }
};

TaskFileSync::TaskFileSync(TaskStore &store, QString path) : store(store), path(std::move(path)), d(std::make_unique<State>()) {}

TaskFileSync::~TaskFileSync() = default;

namespace {

// Reads `path` once it has settled, waiting up to `wait` milliseconds. A
// file that its inode shows unchanged is not read, and one whose bytes show
// it unchanged is not parsed. What `seen` holds is taken instead of reading
// again while the file is as it was then; it serves one read.
TaskFileRead readSettled(const QString &path, const FileStamp &known, FileStamp &seen, int wait, bool tell)
{
    QElapsedTimer clock;
    clock.start();
    bool told = false;
    for (;;) {
        TaskFileRead read = readTaskFile(path, &known, seen.exists ? &seen : nullptr);
        seen = FileStamp();
        if (!read.result.busy || clock.elapsed() >= wait) {
            if (told)
                settleHook()(false);
            return read;
        }
        if (tell && !told && settleHook()) {
            settleHook()(true);
            told = true;
        }
        QThread::msleep(20);
    }
}

// The inode as the read found it; one that could not be read, as it is now.
FileStamp stampOfRead(const TaskFileRead &read, const QString &path)
{
    return read.result.status == LoadResult::Status::Loaded ? read.result.stamp : currentStamp(path);
}

} // namespace

LoadResult TaskFileSync::load()
{
    TaskFileRead read = readSettled(path, FileStamp(), d->seen, settleWait(), false);
    if (read.result.busy) // still being written after the wait: what is there beats nothing
        read = readTaskFile(path);
    if (read.result.status == LoadResult::Status::Unreadable)
        return read.result;
    // A file too large to keep whole keeps its records as the base instead.
    std::unique_ptr<TaskStore> records = std::move(read.records);
    LoadResult result = read.result;
    if (records) {
        for (int i = 0; i < records->taskCount; ++i)
            store.tasks[i] = records->tasks[i];
        for (int i = 0; i < records->ruleCount; ++i)
            store.rules[i] = records->rules[i];
        store.taskCount = records->taskCount;
        store.ruleCount = records->ruleCount;
    } else {
        result = read.parseInto(store);
    }
    d->base = std::move(records);
    d->baseTasks = store.taskCount;
    d->baseRules = store.ruleCount;
    d->ours.reset();
    d->edits.clear();
    d->stamp = result.stamp;
    d->beyond = result.recordsBeyond;
    d->lastMerge.reset();
    return result;
}

SyncResult TaskFileSync::saveChange(const TaskChange &change, const ConflictAnswer &answer, int wait)
{
    if (wait < 0)
        wait = settleWait();
    noteChange(change);
    // The store as this command left it is what is to be saved, however
    // often the save is tried, and what Cancel goes back to. Nothing else
    // writes the store while it is saved, so when the file is as it was,
    // the copy of it waits until the file is written.
    d->ours.reset();
    GivenAnswers answers(answer);
    // Against a writer that replaces the file faster than a save takes, the
    // last try goes through as saves did before the look: one of its
    // changes may be undone then, but the user's is not held back for ever.
    constexpr int Tries = 4;
    SyncResult result;
    for (int tries = 1;; ++tries) {
        d->lastTry = tries == Tries;
        result = saveOnce(answers.asker(), wait);
        if (!result.save.moved || d->lastTry)
            break;
    }
    d->lastTry = false;
    return result;
}

void TaskFileSync::noteChange(const TaskChange &change)
{
    auto &edits = d->edits;
    if (change.kind == TaskChange::Kind::EditTask) {
        const auto earlier = std::find_if(edits.begin(), edits.end(), [&](const auto &e) {
            return sameTask(e.second, change.before) || sameTask(e.first, change.before);
        });
        if (earlier == edits.end())
            edits.emplace_back(change.before, change.after);
        else if (sameTask(earlier->first, change.after))
            edits.erase(earlier); // changed back
        else
            earlier->second = change.after; // a retry, or the same task changed again
    } else if (change.kind == TaskChange::Kind::DeleteTask) {
        edits.erase(std::remove_if(edits.begin(), edits.end(),
                                   [&](const auto &e) { return sameTask(e.second, change.before); }),
                    edits.end());
    }
}

// One try: read, merge where the file moved, ask, write. A result that
// says the file moved before it was written is tried again.
SyncResult TaskFileSync::saveOnce(const ConflictAnswer &answer, int wait)
{
    SyncResult result;
    TaskFileRead read = readSettled(path, d->stamp, d->seen, wait, true);
    if (read.result.busy) {
        d->ours = std::make_unique<TaskStore>(store);
        return unsettled();
    }
    // What the answers and the merge are about; the file is compared with
    // it again right before it is replaced.
    const FileStamp asRead = stampOfRead(read, path);
    // Gone or unreadable (a file one may write but not read): the store is
    // the only copy left of the user's tasks, so it is what goes to disk.
    const LoadResult::Status status = read.result.status;
    const bool readable = status != LoadResult::Status::Missing && status != LoadResult::Status::Unreadable;
    const bool unchanged = d->stamp.exists ? read.result.stamp.sameContents(d->stamp)
                                           : status == LoadResult::Status::Missing;
    if (!readable || unchanged) {
        if (!unchanged || mayDropBeyond(answer, result))
            writeOurs(result, asRead);
        return result;
    }
    d->ours = std::make_unique<TaskStore>(store);
    const auto disk = std::make_unique<TaskStore>();
    const LoadResult onDisk = read.parseInto(*disk);
    if (resumeLastMerge(read.result.stamp, *disk) == Resumed::StillAppending)
        return unsettled();
    if (!onDisk.loaded() && !onDisk.cutShort) {
        TaskConflict conflict;
        conflict.kind = TaskConflict::Kind::NotATaskFile;
        conflict.reason = onDisk.tooManyRecords ? QStringLiteral("It holds more records than Tolvane can keep.")
                                                : onDisk.errorString;
        conflict.problem = onDisk.tooManyRecords ? FileProblem::TooManyRecords : onDisk.problem;
        const ConflictChoice choice = answer ? answer(conflict) : ConflictChoice::LeaveFile;
        if (choice == ConflictChoice::ReplaceFile)
            writeOurs(result, asRead);
        else
            result.save = saveFailed(FileProblem::LeftNotATaskList,
                                     QStringLiteral("Another program has put a file there that is not a task list; "
                                                    "it was left as it is."));
        return result;
    }
    bool restoreLost = false;
    if (shrankSuspiciously(d->baseRecords(), *disk, onDisk.cutShort)) {
        TaskConflict conflict;
        conflict.kind = TaskConflict::Kind::FileShrank;
        conflict.tasksBefore = d->baseRecords().taskCount;
        conflict.tasksNow = disk->taskCount;
        conflict.cut = onDisk.cutShort;
        restoreLost = (answer ? answer(conflict) : ConflictChoice::WriteBack) != ConflictChoice::TakeFile;
    }
    mergeAndWrite(*disk, read.result.stamp.bytes, answer, restoreLost, result, asRead);
    return result;
}

// The file holds records beyond the store's slots, shown nowhere: a save
// would drop them, so it goes ahead only when the user says so. Otherwise
// the change waits, and nothing is saved over them.
bool TaskFileSync::mayDropBeyond(const ConflictAnswer &answer, SyncResult &result)
{
    if (d->beyond == 0)
        return true;
    TaskConflict conflict;
    conflict.kind = TaskConflict::Kind::TooManyRecords;
    conflict.beyond = d->beyond;
    if (answer && answer(conflict) == ConflictChoice::ReplaceFile)
        return true;
    result.declined = bool(answer);
    if (!d->ours)
        d->ours = std::make_unique<TaskStore>(store);
    result.save = saveFailed(FileProblem::TooManyRecords,
                             QStringLiteral("It holds more records than Tolvane can keep; nothing was saved over them."));
    return false;
}

// Merges the file as read into `disk` with ours, saves that, and makes it
// the base and the store.
void TaskFileSync::mergeAndWrite(const TaskStore &disk, const QByteArray &read, const ConflictAnswer &answer,
                                 bool restoreLost, SyncResult &result, const FileStamp &asRead)
{
    const TaskStore &ours = *d->ours;
    const TaskStore &base = d->baseRecords();
    const MergeRecords baseRecords = recordsOf(base);
    const MergeRecords oursRecords = recordsOf(ours);
    const MergeRecords theirsRecords = recordsOf(disk);
    MergeOptions options;
    options.edits = d->edits;
    options.restoreTasks = restoreLost;
    // A file that lost tasks but kept rules lost none of them; an emptied
    // one lost them all.
    options.restoreRules = restoreLost && disk.ruleCount == 0;
    MergeResult merge = mergeRecords(baseRecords, oursRecords, theirsRecords, options);
    if (!merge.questions.empty()) {
        // The answers change only what is kept, never what is asked.
        for (const MergeQuestion &question : merge.questions) {
            TaskConflict conflict;
            if (question.record == MergeRecord::Task) {
                conflict.kind = TaskConflict::Kind::TaskEditedElsewhere;
                conflict.base = baseRecords.tasks[size_t(question.base)];
                conflict.mine = oursRecords.tasks[size_t(question.ours)];
                conflict.theirs = theirsRecords.tasks[size_t(question.theirs)];
            } else {
                conflict.kind = TaskConflict::Kind::RuleEditedElsewhere;
            }
            const bool discard = answer && answer(conflict) == ConflictChoice::DiscardMine;
            options.answers.push_back(discard ? MergeAnswer::DropOurs : MergeAnswer::KeepBoth);
        }
        merge = mergeRecords(baseRecords, oursRecords, theirsRecords, options);
    }
    if (!fitsStore(merge.merged)) {
        result.save = saveFailed(FileProblem::ListFull, QStringLiteral("The task list in the file is full."));
        return;
    }
    const std::unique_ptr<TaskStore> merged = storeOf(merge.merged, store.sortMode);

    const QByteArray bytes = serializeTasks(*merged, d->records);
    result.save = writeFileSafely(path, bytes, stillAsRead(asRead), WriteStamp::OwnMtime);
    if (!result.save)
        return;
    written();
    d->stamp = stampOfWritten(path, bytes, result.save.mtime);
    d->beyond = 0;
    d->lastMerge = MergeSides{read, bytes, std::make_unique<TaskStore>(base), std::make_unique<TaskStore>(ours),
                              d->edits};
    result.merged = true;
    result.changesOnTop = !sameRecords(merge.merged, oursRecords);
    using Kind = MergeChange::Kind;
    for (const MergeChange &change : merge.changes) {
        result.keptEditedThere += change.kind == Kind::KeptAgainstDelete && change.ours < 0;
        result.keptEditedHere += change.kind == Kind::KeptAgainstDelete && change.theirs < 0;
        result.alreadyGone += change.kind == Kind::Alike && change.base >= 0 && change.ours < 0;
    }
    // Bringing back what the file lost is no news of the tasks concerned.
    if (restoreLost) {
        result.alreadyGone = 0;
        result.keptEditedHere = 0;
    }
    d->base = std::make_unique<TaskStore>(*merged);
    adoptRecords(store, *merged);
    d->ours.reset();
    d->edits.clear();
}

ReloadResult TaskFileSync::reload(bool takeShrunk, int wait)
{
    ReloadResult result;
    TaskFileRead read = readSettled(path, d->stamp, d->seen, wait, false);
    static_cast<LoadResult &>(result) = read.result;
    if (result.busy)
        return result;
    if (result.status == LoadResult::Status::Missing && d->stamp.exists) {
        // It was there when last read or written: someone took it away.
        result.status = LoadResult::Status::Unreadable;
        result.errorString = qt_error_string(ENOENT);
    }
    if (read.unchanged) {
        d->stamp = result.stamp; // no longer racily clean
        return result;
    }
    // Gone, unreadable or not ours: what the user sees stays.
    if (!result.loaded() && !result.cutShort)
        return result;
    auto disk = std::make_unique<TaskStore>();
    const LoadResult parsed = read.parseInto(*disk);
    static_cast<LoadResult &>(result) = parsed;
    if (!parsed.loaded() && !parsed.cutShort)
        return result;
    const Resumed resumed = resumeLastMerge(result.stamp, *disk);
    if (resumed == Resumed::StillAppending) {
        result.status = LoadResult::Status::Unreadable;
        result.busy = true;
        return result;
    }
    if (d->stamp.exists && result.stamp.sameContents(d->stamp)) {
        d->stamp = result.stamp; // no longer racily clean
        return result;
    }
    if (!takeShrunk && shrankSuspiciously(d->tasksInBase(), d->rulesInBase(), *disk, parsed.cutShort)) {
        result.shrank = true;
        result.tasksBefore = d->tasksInBase();
        result.tasksNow = disk->taskCount;
        result.cut = parsed.cutShort;
        return result;
    }
    if (!d->ours && resumed == Resumed::No) {
        // Nothing here to go on top: the merge would be the file as it
        // stands, which becomes the base as its bytes, parsed again only
        // for a merge that needs it.
        d->stamp = result.stamp;
        d->beyond = 0;
        if (result.stamp.bytes.size() == result.stamp.size)
            d->baseFromBytes(*disk);
        else
            d->base = std::make_unique<TaskStore>(*disk); // too large to keep its bytes
        adoptRecords(store, *disk);
        result.updated = true;
        return result;
    }
    const TaskStore &base = d->baseRecords();
    // Nobody is asked here: a task changed on both sides keeps both versions.
    const TaskStore &ours = d->ours ? *d->ours : base;
    const MergeRecords records = mergedUnasked(base, ours, *disk, d->edits);
    if (!fitsStore(records)) {
        result.status = LoadResult::Status::Unreadable;
        result.tooManyRecords = true;
        return result;
    }
    const std::unique_ptr<TaskStore> merged = storeOf(records, store.sortMode);
    // The file holds a writer's pieces after what was written here: the
    // merge with its whole file is yet to be saved.
    const bool unsaved = resumed == Resumed::Whole || !sameRecords(records, recordsOf(*disk));
    d->base = std::move(disk);
    d->stamp = result.stamp;
    d->beyond = 0; // only a file read whole gets here
    if (unsaved)
        d->ours = std::make_unique<TaskStore>(*merged);
    else
        d->ours.reset();
    adoptRecords(store, *merged);
    result.updated = true;
    return result;
}

SyncResult TaskFileSync::writeBack()
{
    SyncResult result;
    d->ours = std::make_unique<TaskStore>(store);
    TaskFileRead read = readSettled(path, d->stamp, d->seen, settleWait(), true);
    if (read.result.busy)
        return unsettled();
    const FileStamp asRead = stampOfRead(read, path);
    // What the file still holds that another program changed is kept; what
    // it lost comes back.
    if (read.result.status == LoadResult::Status::Loaded && !read.unchanged
        && !(d->stamp.exists && read.result.stamp.sameContents(d->stamp))) {
        const auto disk = std::make_unique<TaskStore>();
        const LoadResult onDisk = read.parseInto(*disk);
        if (onDisk.loaded() || onDisk.cutShort) {
            mergeAndWrite(*disk, read.result.stamp.bytes, {}, true, result, asRead);
            return result;
        }
    }
    writeOurs(result, asRead);
    return result;
}

// Saves ours whole, whatever the file holds, and makes it the base. Without
// a copy of ours, the store is ours: copied once written, or kept as the
// state to save when the save fails.
void TaskFileSync::writeOurs(SyncResult &result, const FileStamp &asRead)
{
    const QByteArray bytes = serializeTasks(d->ours ? *d->ours : store, d->records);
    result.save = writeFileSafely(path, bytes, stillAsRead(asRead), WriteStamp::OwnMtime);
    if (!result.save) {
        if (!d->ours)
            d->ours = std::make_unique<TaskStore>(store);
        return;
    }
    written();
    d->stamp = stampOfWritten(path, bytes, result.save.mtime);
    d->beyond = 0;
    d->lastMerge.reset();
    d->base = d->ours ? std::move(d->ours) : std::make_unique<TaskStore>(store);
    d->edits.clear();
}

void TaskFileSync::discardEdits()
{
    const qint16 sortMode = store.sortMode; // the list's order is no edit
    store = d->ours ? *d->ours : d->baseRecords();
    store.sortMode = sortMode;
}

// A look at the file's inode, and only where that cannot tell, at its
// bytes; those are kept, so that the reload that follows a change seen so
// need not read them again.
bool TaskFileSync::fileChanged()
{
    if (!currentStamp(path).sameInode(d->stamp))
        return true;
    if (!d->stamp.racilyClean())
        return false;
    TaskFileRead read = readTaskFile(path, &d->stamp);
    if (read.unchanged) {
        d->stamp = read.result.stamp; // once the bytes match, the stamp is no longer racy
        return false;
    }
    if (read.result.status == LoadResult::Status::Loaded && !read.result.busy && !read.records)
        d->seen = read.result.stamp;
    return true;
}

bool TaskFileSync::hasUnsaved() const { return d->ours != nullptr; }

// After a read parsed into `disk`: while the writer that the last merge met
// halfway goes on appending to what it wrote, the file has not settled; once
// that writer is done, `disk` becomes that merge done again with its whole
// file, which the merge here then goes on top of.
Resumed TaskFileSync::resumeLastMerge(const FileStamp &now, TaskStore &disk)
{
    if (!d->lastMerge)
        return Resumed::No;
    const MergeSides &last = *d->lastMerge;
    auto whole = std::make_unique<TaskStore>();
    Resumed resumed = resumedAppend(last, now, *whole);
    if (resumed == Resumed::Whole) {
        const MergeRecords records = mergedUnasked(*last.base, *last.ours, *whole, last.edits);
        if (fitsStore(records))
            adoptRecords(disk, *storeOf(records, store.sortMode));
        else
            resumed = Resumed::No;
    }
    if (resumed != Resumed::StillAppending)
        d->lastMerge.reset();
    return resumed;
}

// Whether the file is still the one read: only a write in the instant
// between this look and the rename can go unseen.
std::function<bool()> TaskFileSync::stillAsRead(const FileStamp &asRead) const
{
    if (d->lastTry)
        return {};
    return [this, asRead] {
        if (beforeReplaceHook())
            beforeReplaceHook()();
        return currentStamp(path).sameInode(asRead);
    };
}

void setSettleWait(int milliseconds) { settleWait() = milliseconds; }

std::function<void(bool)> setSettleWaitHook(std::function<void(bool)> hook) { return std::exchange(settleHook(), std::move(hook)); }

std::function<void()> setWrittenHook(std::function<void()> hook) { return std::exchange(writtenHook(), std::move(hook)); }

std::function<void()> setBeforeReplaceHook(std::function<void()> hook) { return std::exchange(beforeReplaceHook(), std::move(hook)); }
