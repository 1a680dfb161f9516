#pragma once

#include "safewrite.h"
#include "settle.h"
#include "taskstore.h"

#include <QByteArray>
#include <QString>

#include <memory>

inline constexpr char TaskFileName[] = "tasks.txt";

// Far above what a full store of long texts takes, and far below what would
// hurt: a bigger file is not a task file of ours.
inline constexpr qint64 MaxTaskFileSize = qint64(256) << 20;

struct LoadResult {
    // Missing: there is no file, and so nothing to read; the store is empty.
    // NotTaskFile: the file was read but does not look like ours (no record
    // and no section of a task file, or a leading UTF-8 byte order mark).
    enum class Status { Loaded, Missing, Unreadable, NotTaskFile };
    Status status = Status::Loaded;
    // The file held more task or rule records than the store has slots for.
    bool tooManyRecords = false;
    int recordsBeyond = 0; // how many found no slot
    // It ends inside a record (lines of one after the last "act=", or a last
    // line cut off): a write that did not finish. The records before are read.
    bool cutShort = false;
    FileProblem problem = FileProblem::None;
    QString errorString; // in English
    FileStamp stamp;
    // Another program still has the file open for writing, or wrote it a
    // moment ago: nothing was read (status Unreadable).
    bool busy = false;

    // A task file was read whole and every record of it is in the store.
    bool loaded() const { return status == Status::Loaded && !tooManyRecords && !cutShort; }
    // The store holds all there is: the file was loaded, or there is none.
    // Anything else lost something that the next save would replace.
    bool nothingLost() const { return loaded() || status == Status::Missing; }
};

// The reader and writer of the bytes alone.
[[nodiscard]] LoadResult readTasks(TaskStore &store, const QByteArray &bytes);
QByteArray serializeTasks(const TaskStore &store);
// Replaces the file at `path` with the whole of `store` through
// writeFileSafely, without looking at what the file holds now: for a file
// that no one else writes.
[[nodiscard]] SaveResult saveTasksTo(const TaskStore &store, const QString &path);
// Only a regular file is read, without ever blocking (a pipe or a device
// is refused), and no more than MaxTaskFileSize bytes of it. On success the
// records replace slots from 0 on (later slots keep what they hold); a file
// that cannot be read leaves `store` untouched.
[[nodiscard]] LoadResult loadTasksFrom(TaskStore &store, const QString &path);
// As loadTasksFrom for a program that only shows the tasks: no hash of the
// contents. No load works out the due texts: dueText does where a task is
// shown.
[[nodiscard]] LoadResult loadTasksToShow(TaskStore &store, const QString &path);
// One read of the task file, before its parse: what the file holds can be
// told apart from what was known by its stamp and bytes, and parsed only
// when it is new.
struct TaskFileRead {
    // Missing, Unreadable (busy when not settled) or Loaded; the stamp holds
    // the bytes. Whether they make a task file only parseInto tells.
    LoadResult result;
    // The inode is as `known` stamped it, and so are the bytes where the
    // stamp could not tell: there was nothing to parse.
    bool unchanged = false;
    // A file beyond KeptBytesLimit, parsed while it was read.
    std::unique_ptr<TaskStore> records;

    // The records into `store` as loadTasksFrom puts them (an unreadable
    // file leaves it untouched), with the parse's status.
    LoadResult parseInto(TaskStore &store);
    // The same with only what decides whether a rule marks a task: the due
    // numbers of each task and the rules; texts and sort keys are left
    // empty (a file parsed while it was read comes whole). The bytes stay,
    // for parseInto afterwards.
    LoadResult parseDueDaysInto(TaskStore &store) const;
};
// Reads `path` once, without parsing it. With `known`, only a file that has
// settled is taken: one that no process holds open for writing and whose
// new contents are not younger than a short quiet time; otherwise the
// result is busy. Contents equal to `known` are taken at once, and a file
// whose inode is as `known` stamped it is not read at all. Bytes read
// before under `seen` are taken instead of reading again while the inode
// still is as `seen` stamped it.
[[nodiscard]] TaskFileRead readTaskFile(const QString &path, const FileStamp *known = nullptr,
                                        const FileStamp *seen = nullptr);
// As readTaskFile for a program that only shows the tasks (loadTasksToShow).
[[nodiscard]] TaskFileRead readTaskFileToShow(const QString &path);
// The stamp of the file as it is now, from its inode alone; exists and the
// cheap fields only, never the contents.
FileStamp currentStamp(const QString &path);
// The stamp of bytes just written to `path`.
FileStamp stampOfWritten(const QString &path, const QByteArray &bytes);
// Moves the records of `from` into `to`, slot by slot; later slots of `to`
// keep what they hold.
void adoptRecords(TaskStore &to, TaskStore &from);

// How often the task file's bytes were read and parsed, for tests that pin
// how much a command costs.
struct TaskFileCounts {
    int reads = 0;
    int parses = 0;
};
TaskFileCounts &taskFileCounts();
