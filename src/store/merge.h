#pragma once

#include "taskstore.h"

#include <utility>
#include <vector>

// The three-way merge of records, apart from any file: the base (what both
// sides last agreed on), ours and theirs go in as values, and the merged
// records, what happened to each record and the questions to ask come out.
// Records have no identity, so they are matched by their values; identical
// records are counted, not collapsed.

struct MergeRecords {
    std::vector<Task> tasks;
    std::vector<AlertRule> rules;
};

// Whether two tasks hold the same values (their derived texts aside).
bool sameTask(const Task &a, const Task &b);
bool sameRule(const AlertRule &a, const AlertRule &b);

// The records of a store, in its order.
MergeRecords recordsOf(const TaskStore &store);

enum class MergeRecord { Task, Rule };

// A record changed differently on both sides.
struct MergeQuestion {
    MergeRecord record = MergeRecord::Task;
    int base = -1; // its index in each side
    int ours = -1;
    int theirs = -1;
};

enum class MergeAnswer {
    KeepBoth, // theirs stays and ours comes after it
    DropOurs, // theirs stays alone
};

struct MergeChange {
    enum class Kind {
        TakenOurs,         // changed, added or deleted here only
        TakenTheirs,       // changed, added or deleted there only
        Alike,             // changed, added or deleted alike on both sides: once
        KeptBoth,          // changed differently on both: theirs, and ours after it
        DroppedOurs,       // changed differently on both, and ours was let go
        KeptAgainstDelete, // changed on one side, deleted on the other: the change stays
        Restored,          // deleted there only, and brought back
    };
    MergeRecord record = MergeRecord::Task;
    Kind kind = Kind::TakenOurs;
    int base = -1; // its index in each side; -1 where that side has none
    int ours = -1;
    int theirs = -1;
};

struct MergeOptions {
    // Which task ours made of which, as its commands said: such a pair is
    // one task changed however little the two have in common.
    std::vector<std::pair<Task, Task>> edits;
    // What theirs deleted and ours kept unchanged comes back.
    bool restoreTasks = false;
    bool restoreRules = false;
    // The answers to the questions, in their order; one not given keeps both.
    std::vector<MergeAnswer> answers;
};

struct MergeResult {
    // Theirs' order, with what ours did done on top; what ours adds after.
    MergeRecords merged;
    // Only records that changed somewhere: tasks, then rules.
    std::vector<MergeChange> changes;
    // The same whatever the answers: tasks, then rules, in the base's order.
    std::vector<MergeQuestion> questions;
};

[[nodiscard]] MergeResult mergeRecords(const MergeRecords &base, const MergeRecords &ours, const MergeRecords &theirs,
                                       const MergeOptions &options = {});

// Whether both hold the same records, in any order.
[[nodiscard]] bool sameRecords(const MergeRecords &a, const MergeRecords &b);
