#include "merge.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>

namespace {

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

template <class R>
Records<R> viewOf(const std::vector<R> &records)
{
    return {records.data(), int(records.size())};
}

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

template <class R>
struct Merged {
    std::vector<R> records;
    std::vector<MergeChange> changes;
    std::vector<MergeQuestion> questions;
};

// The three-way merge of one kind of record: theirs, with what ours did to
// the base done on top. `answers[answered]` answers the first record here
// changed differently on both sides, and so on. The records come out in
// theirs' order, ours' new ones after. With `restoreLost`, what theirs deleted and
// ours kept comes back.
template <class R>
Merged<R> merge(MergeRecord kind, Records<R> base, Records<R> ours, Records<R> theirs,
                const std::vector<std::pair<R, R>> &hints, const std::vector<MergeAnswer> &answers, size_t answered,
                bool restoreLost)
{
    using Kind = MergeChange::Kind;
    Merged<R> m;
    const auto note = [&](Kind what, int inBase, int inOurs, int inTheirs) {
        m.changes.push_back({kind, what, inBase, inOurs, inTheirs});
    };
    const SideDiff o = diff(base, ours, hints);
    SideDiff t = diff(base, theirs);
    alignCopies(base, o, t);
    std::vector<char> dropped(size_t(theirs.size), 0);
    std::vector<const R *> replaced(size_t(theirs.size), nullptr);
    std::vector<const R *> appended;
    for (int i = 0; i < base.size; ++i) {
        const int oKept = o.kept[size_t(i)];
        const int tKept = t.kept[size_t(i)];
        const int tChanged = t.changed[size_t(i)];
        const int oChanged = o.changed[size_t(i)];
        if (oKept >= 0) {
            if (tKept >= 0)
                continue; // alike on both sides
            if (restoreLost && tChanged < 0) {
                appended.push_back(&ours[oKept]);
                note(Kind::Restored, i, oKept, -1);
            } else {
                note(Kind::TakenTheirs, i, oKept, tChanged); // whatever theirs did stands
            }
            continue;
        }
        if (oChanged < 0) { // deleted here
            if (tKept >= 0) {
                dropped[size_t(tKept)] = 1;
                note(Kind::TakenOurs, i, -1, tKept);
            } else if (tChanged >= 0) {
                note(Kind::KeptAgainstDelete, i, -1, tChanged);
            } else {
                note(Kind::Alike, i, -1, -1);
            }
            continue;
        }
        const R &mine = ours[oChanged];
        if (tKept >= 0) {
            replaced[size_t(tKept)] = &mine;
            note(Kind::TakenOurs, i, oChanged, tKept);
        } else if (tChanged >= 0) {
            if (same(mine, theirs[tChanged])) {
                note(Kind::Alike, i, oChanged, tChanged);
                continue;
            }
            const size_t asked = answered + m.questions.size();
            m.questions.push_back({kind, i, oChanged, tChanged});
            if (asked < answers.size() && answers[asked] == MergeAnswer::DropOurs) {
                note(Kind::DroppedOurs, i, oChanged, tChanged);
            } else {
                appended.push_back(&mine);
                note(Kind::KeptBoth, i, oChanged, tChanged);
            }
        } else {
            appended.push_back(&mine);
            note(Kind::KeptAgainstDelete, i, oChanged, -1);
        }
    }
    // Added on both sides alike is added once.
    std::unordered_multimap<size_t, int> theirsAdded;
    for (const int j : t.added)
        theirsAdded.emplace(hashOf(theirs[j]), j);
    for (const int j : o.added) {
        auto [from, to] = theirsAdded.equal_range(hashOf(ours[j]));
        const auto twin = std::find_if(from, to, [&](const auto &entry) { return same(theirs[entry.second], ours[j]); });
        if (twin != to) {
            note(Kind::Alike, -1, j, twin->second);
            theirsAdded.erase(twin);
        } else {
            appended.push_back(&ours[j]);
            note(Kind::TakenOurs, -1, j, -1);
        }
    }
    for (const int j : t.added) {
        const auto [from, to] = theirsAdded.equal_range(hashOf(theirs[j]));
        if (std::any_of(from, to, [&](const auto &entry) { return entry.second == j; }))
            note(Kind::TakenTheirs, -1, -1, j);
    }
    m.records.reserve(size_t(theirs.size) + appended.size());
    for (int j = 0; j < theirs.size; ++j) {
        if (!dropped[size_t(j)])
            m.records.push_back(replaced[size_t(j)] ? *replaced[size_t(j)] : theirs[j]);
    }
    for (const R *r : appended)
        m.records.push_back(*r);
    return m;
}

} // namespace

MergeRecords recordsOf(const TaskStore &store)
{
    MergeRecords records;
    const auto tasks = store.tasks.begin();
    const auto rules = store.rules.begin();
    records.tasks.assign(tasks, tasks + std::clamp<int>(store.taskCount, 0, MaxTasks));
    records.rules.assign(rules, rules + std::clamp<int>(store.ruleCount, 0, MaxRules));
    return records;
}

MergeResult mergeRecords(const MergeRecords &base, const MergeRecords &ours, const MergeRecords &theirs,
                         const MergeOptions &options)
{
    Merged<Task> tasks = merge(MergeRecord::Task, viewOf(base.tasks), viewOf(ours.tasks), viewOf(theirs.tasks),
                               options.edits, options.answers, 0, options.restoreTasks);
    Merged<AlertRule> rules = merge(MergeRecord::Rule, viewOf(base.rules), viewOf(ours.rules), viewOf(theirs.rules),
                                    {}, options.answers, tasks.questions.size(), options.restoreRules);
    MergeResult result;
    result.merged.tasks = std::move(tasks.records);
    result.merged.rules = std::move(rules.records);
    result.changes = std::move(tasks.changes);
    result.changes.insert(result.changes.end(), rules.changes.begin(), rules.changes.end());
    result.questions = std::move(tasks.questions);
    result.questions.insert(result.questions.end(), rules.questions.begin(), rules.questions.end());
    return result;
}

bool sameRecords(const MergeRecords &a, const MergeRecords &b)
{
    return sameRecords(viewOf(a.tasks), viewOf(b.tasks)) && sameRecords(viewOf(a.rules), viewOf(b.rules));
}

bool sameTask(const Task &a, const Task &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute
           && a.second == b.second && a.title == b.title && a.forName == b.forName && a.description == b.description;
}

bool sameRule(const AlertRule &a, const AlertRule &b)
{
    return a.value == b.value && a.unit == b.unit && a.color == b.color && a.popup == b.popup;
}
