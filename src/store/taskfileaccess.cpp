#include "taskfile.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <memory>
#include <utility>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

LoadResult unreadable(const QString &why, FileProblem problem = FileProblem::System)
{
    LoadResult result;
    result.status = LoadResult::Status::Unreadable;
    result.problem = problem;
    result.errorString = why;
    return result;
}

QString tooLarge()
{
    return QStringLiteral("It is larger than %1 MiB, far more than a task file can be.").arg(MaxTaskFileSize >> 20);
}

qint64 nanoseconds(const struct timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

std::function<qint64()> &fileClockHook()
{
    static std::function<qint64()> hook;
    return hook;
}

qint64 nowNs()
{
    if (fileClockHook())
        return fileClockHook()();
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

// When the inode was made, where the file system keeps it: inode numbers
// are handed out again as soon as they are free, so a file replaced twice
// over may come back with the number of the one it replaced.
qint64 bornNs(int dirfd, const char *path, int flags)
{
    struct statx sx {};
    if (::statx(dirfd, path, flags, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return 0;
    return qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
}

// The inode as fstat found it, without the clock.
FileStamp inodeStamp(const struct stat &st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtime = nanoseconds(st.st_mtim);
    stamp.ctime = nanoseconds(st.st_ctim);
    stamp.inode = st.st_ino;
    stamp.device = st.st_dev;
    return stamp;
}

FileStamp stampOf(const struct stat &st, qint64 born)
{
    FileStamp stamp = inodeStamp(st);
    stamp.born = born;
    stamp.takenAt = nowNs();
    return stamp;
}

LoadResult busy()
{
    LoadResult result = unreadable(QStringLiteral("Another program is still writing it."), FileProblem::StillWriting);
    result.busy = true;
    return result;
}

// Closes the file, giving back a read lease first.
struct OpenFile {
    int fd = -1;
    bool lease = false;
    void unlease()
    {
        if (lease)
            (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
        lease = false;
    }
    ~OpenFile()
    {
        if (fd < 0)
            return;
        unlease();
        ::close(fd);
    }
};

// Appends up to `limit` bytes of `fd` to `bytes`; `atEnd` says the file
// ended before that. False with `error` when reading fails.
bool readUpTo(int fd, qint64 limit, QByteArray &bytes, bool &atEnd, QString &error)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + qsizetype(limit));
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + start + got, size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = qt_error_string(errno);
            return false;
        }
        if (n == 0) {
            atEnd = true;
            break;
        }
        got += n;
    }
    bytes.resize(start + got);
    return true;
}

// Reads the whole file into `bytes`, sized to what fstat said with a byte to
// spare, so that the end shows without growing it. Past KeptBytesLimit it
// stops with what it has: the rest goes in chunks.
bool readWhole(int fd, qint64 expected, QByteArray &bytes, QString &error)
{
    bytes.reserve(qsizetype(std::min(expected, KeptBytesLimit) + 1));
    bool atEnd = false;
    while (!atEnd && bytes.size() <= KeptBytesLimit) {
        const qint64 room = std::max<qint64>(bytes.capacity() - bytes.size(), 1 << 16);
        if (!readUpTo(fd, std::min(room, KeptBytesLimit + 1 - bytes.size()), bytes, atEnd, error))
            return false;
    }
    return true;
}

// A file too large to keep: parsed and hashed as it is read, so that it
// costs no more memory than its records and its longest line. `head` is what
// was read of it already.
bool readInChunks(int fd, QByteArray head, TaskFileRead &out, bool toShow, qint64 &total, QString &error)
{
    auto records = std::make_unique<TaskStore>();
    ChunkReader reader(*records);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray more = std::move(head);
    total = 0;
    for (bool first = true;; first = false) {
        if (!first) {
            more.clear();
            bool atEnd = false;
            if (!readUpTo(fd, 1 << 20, more, atEnd, error))
                return false; // half a file is no store to show or to save back
        }
        total += more.size();
        if (total > MaxTaskFileSize) {
            error = tooLarge(); // it grew while being read
            return false;
        }
        if (!toShow) // nothing compares what it only shows
            hash.addData(more);
        const bool atEnd = more.isEmpty();
        reader.add(std::exchange(more, {}));
        if (atEnd)
            break;
    }
    const LoadResult parsed = reader.finish(total);
    out.result.status = parsed.status;
    out.result.errorString = parsed.errorString;
    out.result.tooManyRecords = parsed.tooManyRecords;
    out.result.recordsBeyond = parsed.recordsBeyond;
    out.result.cutShort = parsed.cutShort;
    out.records = std::move(records);
    if (!toShow)
        out.result.stamp.hash = hash.result();
    return true;
}

TaskFileRead failedRead(LoadResult result)
{
    TaskFileRead out;
    out.result = std::move(result);
    return out;
}


// Reads `path` without parsing what can be kept whole (see readTaskFile);
// whether what it read has settled is the settle rule's to say.
TaskFileRead readFile(const QString &path, const FileStamp *known, const FileStamp *seen, bool toShow = false)
{
    // Without blocking: a pipe would wait for a writer for ever. The file
    // is asked what it is once it is open, so that another program
    // replacing it cannot slip a different one in between.
    OpenFile file;
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int fd = file.fd;
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            TaskFileRead out;
            out.result.status = LoadResult::Status::Missing;
            return out;
        }
        return failedRead(unreadable(qt_error_string(error)));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failedRead(unreadable(qt_error_string(errno)));
    if (!S_ISREG(st.st_mode)) {
        return failedRead(S_ISDIR(st.st_mode)
                              ? unreadable(QStringLiteral("It is a directory."), FileProblem::Directory)
                              : unreadable(QStringLiteral("It is not a regular file but a pipe, a device or a socket."),
                                           FileProblem::NotRegular));
    }
    if (st.st_size > MaxTaskFileSize)
        return failedRead(unreadable(tooLarge(), FileProblem::TooLarge));
    // A read lease is refused while anyone has the file open for writing,
    // and is broken when someone opens it for writing while it is read. A
    // broken lease is told by a signal, SIGIO unless set otherwise, which
    // would end the program; SIGURG is ignored unless someone handles it.
    if (known) {
        (void)::fcntl(fd, F_SETSIG, SIGURG);
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
            file.lease = true;
        else if (errno == EAGAIN)
            return failedRead(busy()); // its writer still has it open: nothing to read yet
        // not the owner, or a file system without leases: the quiet time decides
    }
    const qint64 born = bornNs(fd, "", AT_EMPTY_PATH);

    TaskFileRead out;
    FileStamp before = stampOf(st, born);
    if (known && known->exists && before.sameInode(*known) && !known->racilyClean()) {
        // Without a lease, the stamp is all there is.
        out.unchanged = true;
        out.result.stamp = before;
        out.result.stamp.bytes = known->bytes;
        out.result.stamp.hash = known->hash;
        return out;
    }

    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); // a regular file never blocks anyway
    QByteArray bytes;
    qint64 total = 0;
    if (seen && seen->exists && before.sameInode(*seen) && !seen->racilyClean() && seen->bytes.size() == seen->size) {
        bytes = seen->bytes; // read a moment ago, and not written since
        total = bytes.size();
    } else {
        ++taskFileCounts().reads;
        QString error;
        if (!readWhole(fd, st.st_size, bytes, error))
            return failedRead(unreadable(error));
        total = bytes.size();
        // Too large to keep: only its hash stays with the stamp.
        if (total > KeptBytesLimit && !readInChunks(fd, std::exchange(bytes, {}), out, toShow, total, error))
            return failedRead(unreadable(error, error == tooLarge() ? FileProblem::TooLarge : FileProblem::System));
    }
    LoadResult &result = out.result;
    const QByteArray hash = result.stamp.hash; // of a file too large to keep
    result.stamp = stampOf(st, born);
    result.stamp.size = total;
    result.stamp.bytes = std::move(bytes);
    result.stamp.hash = hash;
    if (!known)
        return out;

    SettleFacts facts;
    facts.read = result.stamp;
    facts.openedSize = st.st_size;
    if (file.lease) {
        facts.lease = ::fcntl(fd, F_GETLEASE) == F_RDLCK ? ReadLease::Held : ReadLease::Broken;
        file.unlease();
    }
    struct stat after {};
    if (::fstat(fd, &after) == 0)
        facts.after = inodeStamp(after);
    const Settling settled = settling(*known, facts, result.stamp.takenAt);
    if (!settled.settled())
        return failedRead(busy());
    out.unchanged = settled.verdict == Settling::Verdict::AsKnown && before.sameInode(*known);
    return out;
}

} // namespace

LoadResult TaskFileRead::parseInto(TaskStore &store)
{
    switch (result.status) {
    case LoadResult::Status::Unreadable:
        return result;
    case LoadResult::Status::Missing:
        store.taskCount = 0;
        store.ruleCount = 0;
        return result;
    default:
        break;
    }
    if (records) {
        adoptRecords(store, *records);
        records.reset();
        return result;
    }
    // All bytes are in hand: the records go straight into the store.
    LoadResult parsed = parseTasks(store, result.stamp.bytes);
    parsed.stamp = result.stamp;
    return parsed;
}

LoadResult TaskFileRead::parseDueDaysInto(TaskStore &store) const { return parseDueDaysInto(store, nullptr); }

LoadResult TaskFileRead::parseDueDaysInto(TaskStore &store, QList<TaskTextBytes> *texts) const
{
    if (texts)
        texts->clear();
    if (result.status != LoadResult::Status::Loaded || records) {
        // Nothing to parse, or parsed whole already while it was read.
        TaskFileRead copy;
        copy.result = result;
        if (records)
            copy.records = std::make_unique<TaskStore>(*records);
        return copy.parseInto(store);
    }
    LoadResult parsed = parseDueDays(store, result.stamp.bytes, texts);
    parsed.stamp = result.stamp;
    return parsed;
}

TaskFileRead readTaskFile(const QString &path, const FileStamp *known, const FileStamp *seen)
{
    return readFile(path, known, seen);
}

LoadResult loadTasksFrom(TaskStore &store, const QString &path)
{
    return readFile(path, nullptr, nullptr).parseInto(store);
}

LoadResult loadTasksToShow(TaskStore &store, const QString &path) { return readTaskFileToShow(path).parseInto(store); }

TaskFileRead readTaskFileToShow(const QString &path) { return readFile(path, nullptr, nullptr, true); }

std::function<qint64()> setFileClockHook(std::function<qint64()> hook)
{
    return std::exchange(fileClockHook(), std::move(hook));
}

FileStamp currentStamp(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        FileStamp none;
        if (errno != ENOENT) {
            none.exists = true; // there, but cannot be asked: unlike any contents
            none.takenAt = nowNs();
        }
        return none;
    }
    return stampOf(st, bornNs(AT_FDCWD, QFile::encodeName(path).constData(), 0));
}

FileStamp stampOfWritten(const QString &path, const QByteArray &bytes, qint64 mtime)
{
    FileStamp stamp = currentStamp(path);
    // Another write since, or a file system that keeps coarser times, leaves
    // another mtime: then the bytes decide, as for any racily clean stamp.
    stamp.ownMtime = mtime != 0 && stamp.exists && stamp.mtime == mtime && stamp.ctime > mtime
                     && stamp.size == bytes.size();
    stamp.exists = true;
    stamp.size = bytes.size();
    if (bytes.size() <= KeptBytesLimit)
        stamp.bytes = bytes;
    else
        stamp.hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    return stamp;
}

SaveResult saveTasksTo(const TaskStore &store, const QString &path)
{
    return writeFileSafely(path, serializeTasks(store));
}
