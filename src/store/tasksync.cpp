#include "tasksync.h"

#include "appendresume.h"
#include "givenanswers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_map>

namespace {

// --- Records as values -----------------------------------------------------

size_t hashOf(const Task &t)
{
    return qHashMulti(0, t.title, t.forName, t.description, t.year, t.month, t.day, t.hour, t.minute, t.second);
}

size_t hashOf(const AlertRule &r) { return qHashMulti(0, r.value, r.unit, r.color, r.popup); }

bool same(const Task &a, const Task &b) { return sameTask(a, b); }
bool same(const AlertRule &a, const AlertRule &b) { return sameRule(a, b); }

// How much a record that one side removed looks like one that the same side
// added, so that the pair counts as one record changed. A task that keeps
// its title, or two of whom it is for, when it is due and its description,
// is the same task changed; a rule that keeps two of its four fields.
int likeness(const Task &a, const Task &b)
{
    const bool sameDue = a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour
                         && a.minute == b.minute && a.second == b.second;
    return (a.title == b.title ? 2 : 0) + (a.forName == b.forName) + sameDue + (a.description == b.description);
}

int likeness(const AlertRule &a, const AlertRule &b)
{
    return (a.value == b.value) + (a.unit == b.unit) + (a.color == b.color) + (a.popup == b.popup);
}

constexpr int LikeEnough = 2;

template <class R>
struct Records {
    const R *data;
    int size;
    const R &operator[](int i) const { return data[i]; }
};

Records<Task> tasksOf(const TaskStore &store) { return {store.tasks.data(), std::clamp<int>(store.taskCount, 0, MaxTasks)}; }
Records<AlertRule> rulesOf(const TaskStore &store) { return {store.rules.data(), std::clamp<int>(store.ruleCount, 0, MaxRules)}; }

// What one side did to the base: each base record kept (at a side index),
// changed into a side record, or deleted; side records that no base record
// accounts for were added.
struct SideDiff {
    std::vector<int> kept;     // by base index: the side index, or -1
    std::vector<int> changed;  // by base index: the side index, or -1
    std::vector<int> added;    // side indices, in order
};

template <class R>
SideDiff diff(Records<R> base, Records<R> side, const std::vector<std::pair<R, R>> &hints = {})
{
    SideDiff d;
    d.kept.assign(size_t(base.size), -1);
    d.changed.assign(size_t(base.size), -1);
    std::vector<char> taken(size_t(side.size), 0);
    std::unordered_multimap<size_t, int> bySide;
    bySide.reserve(size_t(side.size));
    for (int j = 0; j < side.size; ++j)
        bySide.emplace(hashOf(side[j]), j);
    std::vector<int> removed;
    for (int i = 0; i < base.size; ++i) {
        auto [from, to] = bySide.equal_range(hashOf(base[i]));
        for (auto it = from; it != to; ++it) {
            if (same(base[i], side[it->second])) {
                d.kept[size_t(i)] = it->second;
                taken[size_t(it->second)] = 1;
                bySide.erase(it);
                break;
            }
        }
        if (d.kept[size_t(i)] < 0)
            removed.push_back(i);
    }
    const auto pair = [&](int i, int j) {
        d.changed[size_t(i)] = j;
        taken[size_t(j)] = 1;
    };
    // What a command said it changed comes first, then what looks alike.
    for (const auto &hint : hints) {
        const auto i = std::find_if(removed.begin(), removed.end(),
                                    [&](int b) { return d.changed[size_t(b)] < 0 && same(base[b], hint.first); });
        if (i == removed.end())
            continue;
        for (int j = 0; j < side.size; ++j) {
            if (!taken[size_t(j)] && same(side[j], hint.second)) {
                pair(*i, j);
                break;
            }
        }
    }
    // The likest pairs first, so that a record is not paired with a
    // stranger that came before its own new version.
    struct Candidate {
        int likeness, i, j;
    };
    std::vector<Candidate> candidates;
    // A record added that equals one of the base's is a copy of that one,
    // not another record's new version.
    std::vector<char> copy(size_t(side.size), 0);
    if (!removed.empty()) {
        std::unordered_multimap<size_t, int> byBase;
        byBase.reserve(size_t(base.size));
        for (int i = 0; i < base.size; ++i)
            byBase.emplace(hashOf(base[i]), i);
        for (int j = 0; j < side.size; ++j) {
            auto [from, to] = byBase.equal_range(hashOf(side[j]));
            copy[size_t(j)] = !taken[size_t(j)] && std::any_of(from, to, [&](const auto &e) { return same(base[e.second], side[j]); });
        }
    }
    for (const int i : removed) {
        if (d.changed[size_t(i)] >= 0)
            continue;
        for (int j = 0; j < side.size; ++j) {
            const int l = taken[size_t(j)] || copy[size_t(j)] ? 0 : likeness(base[i], side[j]);
            if (l >= LikeEnough)
                candidates.push_back({l, i, j});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.likeness > b.likeness; });
    for (const Candidate &c : candidates) {
        if (d.changed[size_t(c.i)] < 0 && !taken[size_t(c.j)])
            pair(c.i, c.j);
    }
    for (int j = 0; j < side.size; ++j) {
        if (!taken[size_t(j)])
            d.added.push_back(j);
    }
    return d;
}

// Whether both hold the same records, in any order.
template <class R>
bool sameRecords(Records<R> a, Records<R> b)
{
    if (a.size != b.size)
        return false;
    // A record changed is paired, not added: every one must be kept.
    const SideDiff d = diff(a, b);
    return std::all_of(d.kept.begin(), d.kept.end(), [](int j) { return j >= 0; });
}

// Identical copies cannot tell which of them a side changed. Where one side
// changed one copy and the other side another, it is taken for the same
// one, as both sides deleting a copy delete the same one.
template <class R>
void alignCopies(Records<R> base, const SideDiff &o, SideDiff &t)
{
    std::unordered_multimap<size_t, int> changedHere;
    for (int i = 0; i < base.size; ++i) {
        if (o.changed[size_t(i)] >= 0 && t.changed[size_t(i)] < 0)
            changedHere.emplace(hashOf(base[i]), i);
    }
    for (int k = 0; k < base.size && !changedHere.empty(); ++k) {
        if (t.changed[size_t(k)] < 0 || o.changed[size_t(k)] >= 0)
            continue;
        auto [from, to] = changedHere.equal_range(hashOf(base[k]));
        const auto twin = std::find_if(from, to, [&](const auto &e) { return same(base[e.second], base[k]); });
        if (twin == to)
            continue;
        const size_t i = size_t(twin->second);
        std::swap(t.changed[i], t.changed[size_t(k)]);
        std::swap(t.kept[i], t.kept[size_t(k)]);
        changedHere.erase(twin);
    }
}

struct MergeCounts {
    int keptChanged = 0;
    int alreadyGone = 0;
    int keptEdited = 0;
};

// The three-way merge of one kind of record: theirs, with what ours did to
// the base done on top. `keepBoth` answers a record changed differently on
// both sides. The records come out in theirs' order, ours' new ones after.
// With `restoreLost`, what theirs deleted and ours kept comes back.
template <class R, class KeepBoth>
std::vector<R> merge(Records<R> base, Records<R> ours, Records<R> theirs, const std::vector<std::pair<R, R>> &hints,
                     KeepBoth keepBoth, MergeCounts &counts, bool restoreLost = false)
{
    const SideDiff o = diff(base, ours, hints);
    SideDiff t = diff(base, theirs);
    alignCopies(base, o, t);
    std::vector<char> dropped(size_t(theirs.size), 0);
    std::vector<const R *> replaced(size_t(theirs.size), nullptr);
    std::vector<const R *> appended;
    for (int i = 0; i < base.size; ++i) {
        if (o.kept[size_t(i)] >= 0) {
            if (restoreLost && t.kept[size_t(i)] < 0 && t.changed[size_t(i)] < 0)
                appended.push_back(&ours[o.kept[size_t(i)]]);
            continue; // otherwise whatever theirs did stands
        }
        const int tKept = t.kept[size_t(i)];
        const int tChanged = t.changed[size_t(i)];
        const int oChanged = o.changed[size_t(i)];
        if (oChanged < 0) { // deleted here
            if (tKept >= 0)
                dropped[size_t(tKept)] = 1;
            else if (tChanged >= 0)
                ++counts.keptChanged;
            else
                ++counts.alreadyGone;
            continue;
        }
        const R &mine = ours[oChanged];
        if (tKept >= 0) {
            replaced[size_t(tKept)] = &mine;
        } else if (tChanged >= 0) {
            if (!same(mine, theirs[tChanged]) && keepBoth(base[i], mine, theirs[tChanged]))
                appended.push_back(&mine);
        } else {
            ++counts.keptEdited;
            appended.push_back(&mine);
        }
    }
    // Added on both sides alike is added once.
    std::unordered_multimap<size_t, int> theirsAdded;
    for (const int j : t.added)
        theirsAdded.emplace(hashOf(theirs[j]), j);
    for (const int j : o.added) {
        auto [from, to] = theirsAdded.equal_range(hashOf(ours[j]));
        const auto twin = std::find_if(from, to, [&](const auto &entry) { return same(theirs[entry.second], ours[j]); });
        if (twin != to)
            theirsAdded.erase(twin);
        else
            appended.push_back(&ours[j]);
    }
    std::vector<R> out;
    out.reserve(size_t(theirs.size) + appended.size());
    for (int j = 0; j < theirs.size; ++j) {
        if (!dropped[size_t(j)])
            out.push_back(replaced[size_t(j)] ? *replaced[size_t(j)] : theirs[j]);
    }
    for (const R *r : appended)
        out.push_back(*r);
    return out;
}

// A file that lost much of its tasks at once (all, or three and some two
// fifths of them), or its rules with tasks, or that ends inside a record, is
// more likely a writer that is not done, or a mistake, than what anyone meant.
bool shrankSuspiciously(const TaskStore &base, const TaskStore &now, bool cut)
{
    const int lost = base.taskCount - now.taskCount;
    return cut
           || (lost > 0
               && (now.taskCount == 0 || (lost >= 3 && lost * 5 >= base.taskCount * 2)
                   || (base.ruleCount > 0 && now.ruleCount == 0)));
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

// The due text is worked out where the task is shown; the sort needs the key.
Task withDerived(Task task)
{
    task.dueText.clear();
    task.sortKey = sortKey(task);
    return task;
}

// A store of these records, each task with its sort key.
std::unique_ptr<TaskStore> storeOf(const std::vector<Task> &tasks, const std::vector<AlertRule> &rules,
                                   qint16 sortMode)
{
    auto out = std::make_unique<TaskStore>();
    for (size_t i = 0; i < tasks.size(); ++i)
        out->tasks[i] = withDerived(tasks[i]);
    std::copy(rules.begin(), rules.end(), out->rules.begin());
    out->taskCount = qint16(tasks.size());
    out->ruleCount = qint16(rules.size());
    out->sortMode = sortMode;
    return out;
}

} // namespace

struct TaskFileSync::State {
    FileStamp stamp;                 // of what was last read or written, with its bytes
    std::unique_ptr<TaskStore> base; // the records then; null: those of stamp.bytes, parsed when needed
    std::unique_ptr<TaskStore> ours; // the store the last command left; null when saved
    std::vector<std::pair<Task, Task>> edits; // which task became which, until saved
    FileStamp seen; // what a look at the file read that differs from stamp, for the read that follows
    int beyond = 0; // records of the file as last read that found no slot
    std::optional<MergeSides> lastMerge; // while the file holds what it wrote
    bool lastTry = false; // a save's last try replaces the file without a last look

    // Most loads and saves never merge: the base is parsed only for one that does.
    const TaskStore &baseRecords()
    {
        if (!base) {
            base = std::make_unique<TaskStore>();
            (void)readTasks(*base, stamp.bytes);
        }
        return *base;
    }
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
    MergeCounts counts;
    const auto askTask = [&](const Task &base, const Task &mine, const Task &theirs) {
        TaskConflict conflict;
        conflict.kind = TaskConflict::Kind::TaskChangedElsewhere;
        conflict.base = base;
        conflict.mine = mine;
        conflict.theirs = theirs;
        return (answer ? answer(conflict) : ConflictChoice::KeepBoth) != ConflictChoice::DiscardMine;
    };
    const auto askRule = [&](const AlertRule &, const AlertRule &, const AlertRule &) {
        TaskConflict conflict;
        conflict.kind = TaskConflict::Kind::RuleChangedElsewhere;
        return (answer ? answer(conflict) : ConflictChoice::KeepBoth) != ConflictChoice::DiscardMine;
    };
    const TaskStore &base = d->baseRecords();
    const std::vector<Task> tasks =
        merge(tasksOf(base), tasksOf(ours), tasksOf(disk), d->edits, askTask, counts, restoreLost);
    // A file that lost tasks but kept rules lost none of them; an emptied
    // one lost them all.
    const std::vector<AlertRule> rules =
        merge(rulesOf(base), rulesOf(ours), rulesOf(disk), {}, askRule, counts, restoreLost && disk.ruleCount == 0);
    if (tasks.size() > size_t(MaxTasks) || rules.size() > size_t(MaxRules)) {
        result.save = saveFailed(FileProblem::ListFull, QStringLiteral("The task list in the file is full."));
        return;
    }
    const std::unique_ptr<TaskStore> merged = storeOf(tasks, rules, store.sortMode);

    const QByteArray bytes = serializeTasks(*merged);
    result.save = writeFileSafely(path, bytes, stillAsRead(asRead));
    if (!result.save)
        return;
    written();
    d->stamp = stampOfWritten(path, bytes);
    d->beyond = 0;
    d->lastMerge = MergeSides{read, bytes, std::make_unique<TaskStore>(base), std::make_unique<TaskStore>(ours),
                              d->edits};
    result.merged = true;
    result.changesOnTop = !sameRecords(tasksOf(*merged), tasksOf(ours)) || !sameRecords(rulesOf(*merged), rulesOf(ours));
    // Bringing back what the file lost is no news of the tasks concerned.
    result.keptChanged = counts.keptChanged;
    result.alreadyGone = restoreLost ? 0 : counts.alreadyGone;
    result.keptEdited = restoreLost ? 0 : counts.keptEdited;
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
    const TaskStore &base = d->baseRecords();
    if (!takeShrunk && shrankSuspiciously(base, *disk, parsed.cutShort)) {
        result.shrank = true;
        result.tasksBefore = base.taskCount;
        result.tasksNow = disk->taskCount;
        result.cut = parsed.cutShort;
        return result;
    }
    // Nobody is asked here: a task changed on both sides keeps both versions.
    const TaskStore &ours = d->ours ? *d->ours : base;
    MergeCounts counts;
    const auto keepBoth = [](const auto &, const auto &, const auto &) { return true; };
    const std::vector<Task> tasks = merge(tasksOf(base), tasksOf(ours), tasksOf(*disk), d->edits, keepBoth, counts);
    const std::vector<AlertRule> rules = merge(rulesOf(base), rulesOf(ours), rulesOf(*disk), {}, keepBoth, counts);
    if (tasks.size() > size_t(MaxTasks) || rules.size() > size_t(MaxRules)) {
        result.status = LoadResult::Status::Unreadable;
        result.tooManyRecords = true;
        return result;
    }
    const std::unique_ptr<TaskStore> merged = storeOf(tasks, rules, store.sortMode);
    // The file holds a writer's pieces after what was written here: the
    // merge with its whole file is yet to be saved.
    const bool unsaved = resumed == Resumed::Whole || !sameRecords(tasksOf(*merged), tasksOf(*disk))
                         || !sameRecords(rulesOf(*merged), rulesOf(*disk));
    d->base = std::move(disk);
    d->stamp = result.stamp;
    d->beyond = 0; // only a file read whole gets here
    if (unsaved)
        d->ours = std::make_unique<TaskStore>(*merged);
    else
        d->ours.reset();
    adoptRecords(store, *merged);
    result.changed = true;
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
    const QByteArray bytes = serializeTasks(d->ours ? *d->ours : store);
    result.save = writeFileSafely(path, bytes, stillAsRead(asRead));
    if (!result.save) {
        if (!d->ours)
            d->ours = std::make_unique<TaskStore>(store);
        return;
    }
    written();
    d->stamp = stampOfWritten(path, bytes);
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
        MergeCounts counts;
        const auto keepBoth = [](const auto &, const auto &, const auto &) { return true; };
        const auto tasks = merge(tasksOf(*last.base), tasksOf(*last.ours), tasksOf(*whole), last.edits, keepBoth, counts);
        const auto rules = merge(rulesOf(*last.base), rulesOf(*last.ours), rulesOf(*whole), {}, keepBoth, counts);
        if (tasks.size() <= size_t(MaxTasks) && rules.size() <= size_t(MaxRules))
            adoptRecords(disk, *storeOf(tasks, rules, store.sortMode));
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

void setSettleWaitHook(std::function<void(bool)> hook) { settleHook() = std::move(hook); }

void setWrittenHook(std::function<void()> hook) { writtenHook() = std::move(hook); }

void setBeforeReplaceHook(std::function<void()> hook) { beforeReplaceHook() = std::move(hook); }
