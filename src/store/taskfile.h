#pragma once

// What callers include: the file access (below), the format
// (taskformat.h) and the stamps with the settle rule (settle.h).

#include "safewrite.h"
#include "settle.h"
#include "taskformat.h"
#include "taskstore.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

inline constexpr char TaskFileName[] = "tasks.txt";

// Far above what a full store of long texts takes, and far below what would
// hurt: a bigger file is not a task file of ours.
inline constexpr qint64 MaxTaskFileSize = qint64(256) << 20;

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
    // The same, with each task's text bytes in `texts` (pointing into the
    // bytes kept here). A file parsed while it was read leaves `texts`
    // empty: its tasks come whole.
    LoadResult parseDueDaysInto(TaskStore &store, QList<TaskTextBytes> *texts) const;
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
// The stamp of bytes just written to `path`, which gave it `mtime`
// (SaveResult::mtime): while the file still has that mtime, no one has
// written it since.
FileStamp stampOfWritten(const QString &path, const QByteArray &bytes, qint64 mtime = 0);

// The clock that stamps take their time by (nanoseconds since the epoch),
// which the settle rule and "racily clean" measure a file's age against;
// for tests that let a file age without waiting.
std::function<qint64()> setFileClockHook(std::function<qint64()> hook);
