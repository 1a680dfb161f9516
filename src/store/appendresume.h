#pragma once

#include "taskfile.h"

#include <memory>
#include <utility>
#include <vector>

// A writer that empties the file and appends its contents in pieces may be
// met by a save halfway; the save merges what it read and replaces the
// file, and the writer goes on appending its remaining pieces to what the
// save wrote. Its whole file is then what the save read followed by what it
// appended since, and the merge is done again with that.
struct MergeSides {
    QByteArray read;    // the file as the merge read it
    QByteArray written; // what it wrote
    std::unique_ptr<TaskStore> base;
    std::unique_ptr<TaskStore> ours;
    std::vector<std::pair<Task, Task>> edits;
};

enum class Resumed : int {
    No,              // the file does not go on from what the merge wrote
    StillAppending,  // it does, but the writer is not done: ends inside a record, and lately written
    Whole,           // `whole` holds the writer's whole file
};

Resumed resumedAppend(const MergeSides &last, const FileStamp &now, TaskStore &whole);
