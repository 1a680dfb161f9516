#include "taskfile.h"

#include "codepage.h"
#include "numbers.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The values that key lines set and "act" lines copy into a new record. They
// are never reset, so a record inherits what its own lines leave out.
struct Carried {
    Task task;
    QString description; // with its line breaks
    AlertRule rule;
};

// The text of a des= line with each "|~" made a CR LF again, as
// decodeBreaks does. Both are two characters, one byte each in the code
// page, and no two "|~" overlap, so the bytes say where and the text is
// changed in place.
QString descriptionFrom(const char *data, qsizetype size)
{
    QString text = fromCodePage(data, size);
    QChar *out = nullptr;
    for (const char *at = data, *end = data + size; at != end;) {
        const auto bar = static_cast<const char *>(std::memchr(at, '|', size_t(end - at)));
        if (!bar || bar + 1 == end)
            break;
        if (bar[1] == '~') {
            if (!out)
                out = text.data();
            out[bar - data] = u'\r';
            out[bar - data + 1] = u'\n';
            at = bar + 2;
        } else {
            at = bar + 1;
        }
    }
    return text;
}

// The three bytes of a key as one number.
constexpr quint32 keyCode(const char *key)
{
    return quint32(uchar(key[0])) | quint32(uchar(key[1])) << 8 | quint32(uchar(key[2])) << 16;
}

class Reader {
public:
    // Due texts are left to where a task is shown. With dueDaysOnly the
    // texts and sort keys are left empty too: what decides whether a rule
    // marks a task is its due day and the rules alone.
    explicit Reader(TaskStore &store, bool dueDaysOnly = false) : store(store), dueDaysOnly(dueDaysOnly)
    {
        store.taskCount = 0;
        store.ruleCount = 0;
    }

    // `unended`: the last bytes, without a line end after them.
    void line(const char *data, qsizetype size, bool unended = false)
    {
        while (size > 0 && data[0] == ' ') {
            ++data;
            --size;
        }
        while (size > 0 && data[size - 1] == ' ')
            --size;
        if (size == 0 || data[0] == ';')
            return;
        if (data[0] == '[') {
            sawSection = sawSection || (size == 7 && std::memcmp(data, "[Tasks]", 7) == 0)
                         || (size == 8 && std::memcmp(data, "[Alerts]", 8) == 0);
            return;
        }
        // The fourth character, normally '=', is dropped whatever it is.
        const qsizetype keySize = size < 3 ? size : 3;
        const char *value = size > 4 ? data + 4 : data;
        const qsizetype valueSize = size > 4 ? size - 4 : 0;
        if (keySize != 3)
            return;
        // A key line opens a record that only its "act=" closes.
        const bool wasInRecord = std::exchange(inRecord, true);
        // One switch over the three bytes rather than a comparison per key.
        switch (keyCode(data)) {
        case keyCode("ttl"):
            if (!dueDaysOnly)
                carried.task.title = fromCodePage(value, valueSize);
            break;
        case keyCode("for"):
            if (!dueDaysOnly)
                carried.task.forName = fromCodePage(value, valueSize);
            break;
        case keyCode("des"):
            if (!dueDaysOnly)
                carried.description = descriptionFrom(value, valueSize);
            break;
        case keyCode("unt"):
            carried.rule.unit = fromCodePage(value, valueSize);
            break;
        case keyCode("day"):
            carried.task.day = number16(value, valueSize);
            break;
        case keyCode("mon"):
            carried.task.month = number16(value, valueSize);
            break;
        case keyCode("yea"):
            carried.task.year = number16(value, valueSize);
            break;
        case keyCode("hou"):
            carried.task.hour = number16(value, valueSize);
            break;
        case keyCode("min"):
            carried.task.minute = number16(value, valueSize);
            break;
        case keyCode("sec"):
            carried.task.second = number16(value, valueSize);
            break;
        case keyCode("val"):
            carried.rule.value = number16(value, valueSize);
            break;
        case keyCode("clr"):
            carried.rule.color = toInt32Clamped(leadingNumber(QLatin1String(value, valueSize)));
            break;
        case keyCode("alr"):
            carried.rule.popup = (valueSize == 2 && std::memcmp(value, "on", 2) == 0) ? -1 : 0;
            break;
        case keyCode("act"):
            if (valueSize == 8 && std::memcmp(value, "addalert", 8) == 0)
                addRule();
            else if (unended && cutAct(value, valueSize))
                return; // the record is not there yet
            else
                addTask();
            inRecord = false;
            break;
        default:
            inRecord = wasInRecord; // a key of no record of ours
            break;
        }
    }

    bool tooMany = false;
    int beyond = 0; // records that found no slot
    bool inRecord = false;
    bool sawSection = false;
    bool sawRecord = false;

private:
    // "act=add" at the very end: the start of "addtask" or "addalert", cut off.
    static bool cutAct(const char *value, qsizetype size)
    {
        const auto startOf = [&](const char *word, qsizetype length) {
            return size > 0 && size < length && std::memcmp(value, word, size_t(size)) == 0;
        };
        return startOf("addtask", 7) || startOf("addalert", 8);
    }

    static qint16 number16(const char *value, qsizetype size)
    {
        // Nearly every number is a few digits, perhaps after a '-': those
        // read directly, the same as the full parse would read them.
        const bool negative = size > 0 && value[0] == '-';
        const qsizetype digits = size - (negative ? 1 : 0);
        if (digits >= 1 && digits <= 9) {
            qint32 number = 0;
            const char *at = value + (negative ? 1 : 0);
            for (qsizetype i = 0; i < digits && number >= 0; ++i) {
                const int digit = at[i] - '0';
                number = digit >= 0 && digit <= 9 ? number * 10 + digit : -1;
            }
            if (number >= 0) {
                const qint32 signedNumber = negative ? -number : number;
                return qint16(std::clamp<qint32>(signedNumber, std::numeric_limits<qint16>::min(),
                                                 std::numeric_limits<qint16>::max()));
            }
        }
        return toInt16Clamped(leadingNumber(QLatin1String(value, size)));
    }

    void addTask()
    {
        sawRecord = true;
        if (store.taskCount >= MaxTasks) {
            tooMany = true;
            ++beyond;
            return;
        }
        Task &slot = store.tasks[store.taskCount];
        slot = carried.task;
        slot.description = carried.description;
        if (!dueDaysOnly)
            slot.sortKey = sortKey(slot);
        ++store.taskCount;
    }

    void addRule()
    {
        sawRecord = true;
        if (store.ruleCount >= MaxRules) {
            tooMany = true;
            ++beyond;
            return;
        }
        store.rules[store.ruleCount] = carried.rule;
        ++store.ruleCount;
    }

    TaskStore &store;
    bool dueDaysOnly;
    Carried carried;
};

// Splits bytes into lines at CR LF, a lone LF or a lone CR. Returns how many
// bytes were consumed; a trailing part without its line end is left unless
// `atEnd`, and a CR at the very end waits for a possible LF.
qsizetype splitLines(Reader &reader, const char *data, qsizetype size, bool atEnd)
{
    // The library's scans for the next CR and the next LF, each kept until
    // passed, go faster than a loop over every byte.
    const auto next = [data, size](char c, qsizetype from) {
        const void *found = from < size ? std::memchr(data + from, c, size_t(size - from)) : nullptr;
        return found ? qsizetype(static_cast<const char *>(found) - data) : size;
    };
    qsizetype start = 0;
    qsizetype cr = next('\r', 0);
    qsizetype lf = next('\n', 0);
    for (;;) {
        qsizetype i = std::min(cr, lf);
        if (i >= size)
            break;
        const bool isCr = i == cr;
        if (isCr && i + 1 >= size && !atEnd)
            return start;
        reader.line(data + start, i - start);
        if (isCr && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
        if (cr < start)
            cr = next('\r', start);
        if (lf < start)
            lf = next('\n', start);
    }
    if (atEnd && start < size) {
        reader.line(data + start, size - start, true);
        start = size;
    }
    return start;
}

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

bool startsWithByteOrderMark(const char *data, qsizetype size)
{
    return size >= 3 && std::memcmp(data, ByteOrderMark, 3) == 0;
}

LoadResult finish(const Reader &reader, qint64 size, bool byteOrderMark)
{
    LoadResult result;
    result.tooManyRecords = reader.tooMany;
    result.recordsBeyond = reader.beyond;
    result.cutShort = reader.inRecord;
    if (reader.inRecord) {
        result.problem = FileProblem::CutShort;
        result.errorString = QStringLiteral("It ends in the middle of a record, as if its writer had not finished.");
    }
    if (byteOrderMark) {
        result.status = LoadResult::Status::NotTaskFile;
        result.problem = FileProblem::ByteOrderMark;
        result.errorString = QStringLiteral("It starts with a UTF-8 byte order mark, which was skipped.");
    } else if (size > 0 && !reader.sawRecord && !reader.sawSection) {
        result.status = LoadResult::Status::NotTaskFile;
        result.problem = FileProblem::NotTaskFile;
        result.errorString = QStringLiteral("It holds no task, no rule and no section of a task file.");
    }
    return result;
}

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

qint64 nowNs()
{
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
    stamp.modified = nanoseconds(st.st_mtim);
    stamp.changed = nanoseconds(st.st_ctim);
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

TaskFileCounts counts;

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
    ++counts.parses;
    Reader reader(*records);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const bool byteOrderMark = startsWithByteOrderMark(head.constData(), head.size());
    QByteArray buffer;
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
        if (buffer.isEmpty())
            buffer.swap(more);
        else
            buffer += more;
        if (first && byteOrderMark)
            buffer.remove(0, 3);
        buffer.remove(0, splitLines(reader, buffer.constData(), buffer.size(), atEnd));
        if (atEnd)
            break;
    }
    const LoadResult parsed = finish(reader, total, byteOrderMark);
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
        ++counts.reads;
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

// Appends to bytes reserved for the worst case up front (no text takes more
// bytes than it has UTF-16 units), so nothing grows while writing, and a
// bound that came out short would cost a reallocation, never a stray write.
// An append costs more than the few bytes it copies, so lines that follow
// each other go in one where they can.
class Writer {
public:
    explicit Writer(qsizetype bound) { bytes.reserve(bound); }

    // Whole lines, each with its CR LF.
    template <qsizetype N>
    void lines(const char (&text)[N])
    {
        bytes.append(text, N - 1);
    }

    // Text keeps its own line: a CR LF becomes "|~" where `breaks` says so
    // (as encodeBreaks would have it), and any other CR or LF a blank, since
    // stray line ends would split the record. CR and LF are one byte each in
    // the code page, so this is done on the bytes, without a copy of the text.
    void key(const char *key, const QString &value, bool breaks = false)
    {
        // Grown once to what the line can take, then cut to what it took.
        const qsizetype start = bytes.size();
        bytes.resize(start + 4 + value.size() + 2);
        char *const text = std::copy_n(key, 4, bytes.data() + start);
        char *const end = writeCodePage(text, value);
        for (char *c = std::find_if(text, end, isLineEnd); c != end; c = std::find_if(c + 1, end, isLineEnd)) {
            if (breaks && c[0] == '\r' && c + 1 != end && c[1] == '\n') {
                c[0] = '|';
                c[1] = '~';
                ++c;
            } else {
                *c = ' ';
            }
        }
        end[0] = '\r';
        end[1] = '\n';
        bytes.truncate(end + 2 - bytes.constData());
    }

    // Lines of numbers, put together here and appended at once.
    template <size_t N>
    void keys(const std::pair<const char *, qint64> (&numbers)[N])
    {
        char text[N * (4 + 20 + 2)];
        char *at = text;
        for (const auto &[key, value] : numbers) {
            at = std::copy_n(key, 4, at);
            at = std::to_chars(at, at + 20, value).ptr;
            *at++ = '\r';
            *at++ = '\n';
        }
        bytes.append(text, at - text);
    }

    QByteArray finish() { return std::move(bytes); }

private:
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

    QByteArray bytes;
};

qsizetype sizeBound(const TaskStore &store)
{
    // Lines and numbers of a task come to about 110 bytes and of a rule to 70.
    qsizetype bound = 256;
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &task = store.tasks[i];
        bound += 160 + task.title.size() + task.forName.size() + task.description.size();
    }
    for (int i = 0; i < store.ruleCount; ++i)
        bound += 96 + store.rules[i].unit.size();
    return bound;
}

} // namespace

namespace {
LoadResult parse(TaskStore &store, const QByteArray &bytes, bool dueDaysOnly)
{
    ++counts.parses;
    Reader reader(store, dueDaysOnly);
    const bool byteOrderMark = startsWithByteOrderMark(bytes.constData(), bytes.size());
    const qsizetype skip = byteOrderMark ? 3 : 0;
    splitLines(reader, bytes.constData() + skip, bytes.size() - skip, true);
    return finish(reader, bytes.size(), byteOrderMark);
}
} // namespace

LoadResult readTasks(TaskStore &store, const QByteArray &bytes) { return parse(store, bytes, false); }

void adoptRecords(TaskStore &to, TaskStore &from)
{
    for (int i = 0; i < from.taskCount; ++i)
        to.tasks[i] = std::move(from.tasks[i]);
    for (int i = 0; i < from.ruleCount; ++i)
        to.rules[i] = std::move(from.rules[i]);
    to.taskCount = from.taskCount;
    to.ruleCount = from.ruleCount;
}

TaskFileCounts &taskFileCounts() { return counts; }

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
    LoadResult parsed = readTasks(store, result.stamp.bytes);
    parsed.stamp = result.stamp;
    return parsed;
}

LoadResult TaskFileRead::parseDueDaysInto(TaskStore &store) const
{
    if (result.status != LoadResult::Status::Loaded || records) {
        // Nothing to parse, or parsed whole already while it was read.
        TaskFileRead copy;
        copy.result = result;
        if (records)
            copy.records = std::make_unique<TaskStore>(*records);
        return copy.parseInto(store);
    }
    LoadResult parsed = parse(store, result.stamp.bytes, true);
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

FileStamp stampOfWritten(const QString &path, const QByteArray &bytes)
{
    FileStamp stamp = currentStamp(path);
    stamp.exists = true;
    stamp.size = bytes.size();
    if (bytes.size() <= KeptBytesLimit)
        stamp.bytes = bytes;
    else
        stamp.hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    return stamp;
}

QByteArray serializeTasks(const TaskStore &store)
{
    Writer out(sizeBound(store));
    out.lines("; Tolvane\r\n"
              "; ----------\r\n"
              "; Tasks and settings\r\n"
              "; DO NOT MODIFY THIS FILE\r\n"
              "\r\n"
              "[Tasks]\r\n"
              "\r\n");
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &task = store.tasks[i];
        out.key("ttl=", task.title);
        out.key("for=", task.forName);
        out.keys({{"day=", task.day},
                  {"mon=", task.month},
                  {"yea=", task.year},
                  {"hou=", task.hour},
                  {"min=", task.minute},
                  {"sec=", task.second}});
        out.key("des=", task.description, true);
        out.lines("act=addtask\r\n"
                  "\r\n");
    }
    out.lines("[Alerts]\r\n"
              "\r\n");
    for (int i = 0; i < store.ruleCount; ++i) {
        const AlertRule &rule = store.rules[i];
        out.keys({{"val=", rule.value}});
        out.key("unt=", rule.unit);
        out.keys({{"clr=", rule.color}});
        if (rule.popup != 0)
            out.lines("alr=on\r\n"
                      "act=addalert\r\n"
                      "\r\n");
        else
            out.lines("alr=off\r\n"
                      "act=addalert\r\n"
                      "\r\n");
    }
    out.lines("\r\n");
    return out.finish();
}

SaveResult saveTasksTo(const TaskStore &store, const QString &path)
{
    return writeFileSafely(path, serializeTasks(store));
}
