#pragma once

// The task file's format: bytes to records and back, with no file in sight.

#include "fileproblem.h"
#include "settle.h"
#include "taskstore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>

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

// The parser and writer of the bytes alone: no file is touched.
[[nodiscard]] LoadResult parseTasks(TaskStore &store, const QByteArray &bytes);
QByteArray serializeTasks(const TaskStore &store);

// What the last write through it made of each record, so that the next
// write of the same store copies the bytes of every record whose values it
// still finds instead of writing them again. It holds values and the bytes
// written from them, not what is on disk: whatever the store holds, the
// bytes are those of serializeTasks.
class RecordCache {
public:
    RecordCache();
    ~RecordCache();
    RecordCache(const RecordCache &) = delete;
    RecordCache &operator=(const RecordCache &) = delete;

    // How many records the last write copied instead of writing them.
    int copied() const;

private:
    friend QByteArray serializeTasks(const TaskStore &store, RecordCache &cache);
    struct Private;
    std::unique_ptr<Private> d;
};
QByteArray serializeTasks(const TaskStore &store, RecordCache &cache);

// As parseTasks with only what decides whether a rule marks a task: the due
// numbers of each task and the rules; texts and sort keys are left empty.
[[nodiscard]] LoadResult parseDueDays(TaskStore &store, const QByteArray &bytes);

// Where a task's texts stand in the bytes, as its key lines gave them (a
// record's own or carried from an earlier one): the title, for and
// description values before they are read as text, so that a task can be
// recognised without decoding it.
struct TaskTextBytes {
    QByteArrayView title;
    QByteArrayView forName;
    QByteArrayView description; // its line breaks still "|~"
};
// parseDueDays that also gives each task's text bytes, slot by slot; they
// point into `bytes`, which must outlive them.
[[nodiscard]] LoadResult parseDueDays(TaskStore &store, const QByteArray &bytes, QList<TaskTextBytes> *texts);

// The reader for bytes that come in pieces, for a file too large to hold
// whole: it keeps no more than its longest line.
class ChunkReader {
public:
    explicit ChunkReader(TaskStore &store);
    ~ChunkReader();
    ChunkReader(const ChunkReader &) = delete;
    ChunkReader &operator=(const ChunkReader &) = delete;

    // The next bytes of the file; none at its end.
    void add(QByteArray more);
    // What the parse found, for a file of `size` bytes in all.
    [[nodiscard]] LoadResult finish(qint64 size) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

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
