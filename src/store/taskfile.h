#pragma once

#include "safewrite.h"
#include "taskstore.h"

#include <QByteArray>
#include <QString>

inline constexpr char TaskFileName[] = "tasks.txt";

// Far above what a full store of long texts takes, and far below what would
// hurt: a bigger file is not a task file of ours.
inline constexpr qint64 MaxTaskFileSize = qint64(256) << 20;

// What a file held when it was last read or written, to tell whether another
// program has written it since: a cheap stamp of the inode first, the
// contents only when that cannot decide.
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    qint64 modified = 0; // mtime, nanoseconds since the epoch
    qint64 changed = 0;  // ctime: no one can put it back, unlike the mtime
    quint64 inode = 0;
    quint64 device = 0;
    qint64 born = 0;    // the inode's birth time, 0 where not kept
    qint64 takenAt = 0; // when the stamp was taken, nanoseconds since the epoch
    QByteArray hash;    // of the whole contents; empty when not read

    bool sameContents(const FileStamp &other) const
    {
        return exists == other.exists && size == other.size && hash == other.hash;
    }
    bool sameInode(const FileStamp &other) const
    {
        return exists == other.exists && size == other.size && modified == other.modified
               && changed == other.changed && inode == other.inode && device == other.device && born == other.born;
    }
    // A write in the same clock tick as the stamp leaves the inode looking
    // the same, so such a stamp proves nothing until the contents are
    // compared (git's "racily clean" index entries).
    bool racilyClean() const;
};

struct LoadResult {
    // Missing: there is no file, and so nothing to read; the store is empty.
    // NotTaskFile: the file was read but does not look like ours (no record
    // and no section of a task file, or a leading UTF-8 byte order mark).
    enum class Status { Loaded, Missing, Unreadable, NotTaskFile };
    Status status = Status::Loaded;
    // The file held more task or rule records than the store has slots for.
    bool tooManyRecords = false;
    QString errorString;
    FileStamp stamp;
    // Another program still has the file open for writing, or wrote it a
    // moment ago: nothing was read (status Unreadable).
    bool busy = false;

    // A task file was read and every record of it is in the store.
    bool loaded() const { return status == Status::Loaded && !tooManyRecords; }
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
// contents and no due texts (dueText works them out where a task is shown).
[[nodiscard]] LoadResult loadTasksToShow(TaskStore &store, const QString &path);
// As loadTasksFrom, but only a file that has settled is taken: one that no
// process holds open for writing and whose new contents are not younger
// than a short quiet time. Contents equal to `known` are taken at once.
// Otherwise the result is busy and `store` untouched.
[[nodiscard]] LoadResult loadSettledTasksFrom(TaskStore &store, const QString &path, const FileStamp &known);
// Whether the file still holds what `known` stamped, told without parsing
// it: by its inode, and for a racily clean stamp by the hash of its bytes.
// Busy when it looks the same but someone has it open for writing; Unknown
// when it may differ. When Unchanged, `fresh` gets the stamp as of now.
enum class SettleProbe { Unchanged, Busy, Unknown };
SettleProbe probeUnchanged(const QString &path, const FileStamp &known, FileStamp *fresh = nullptr);
// The stamp of the file as it is now, from its inode alone; exists and the
// cheap fields only, never a hash.
FileStamp currentStamp(const QString &path);
// The stamp of bytes just written to `path`.
FileStamp stampOfWritten(const QString &path, const QByteArray &bytes);
// Moves the records of `from` into `to`, slot by slot; later slots of `to`
// keep what they hold.
void adoptRecords(TaskStore &to, TaskStore &from);
