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
    // Without due texts for a store that only shows its tasks: they are
    // worked out where a task is shown.
    explicit Reader(TaskStore &store, bool dueTexts = true) : store(store), dueTexts(dueTexts)
    {
        store.taskCount = 0;
        store.ruleCount = 0;
    }

    void line(const char *data, qsizetype size)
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
        // One switch over the three bytes rather than a comparison per key.
        switch (keyCode(data)) {
        case keyCode("ttl"):
            carried.task.title = fromCodePage(value, valueSize);
            break;
        case keyCode("for"):
            carried.task.forName = fromCodePage(value, valueSize);
            break;
        case keyCode("des"):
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
            else
                addTask();
            break;
        default:
            break;
        }
    }

    bool tooMany = false;
    bool sawSection = false;
    bool sawRecord = false;

private:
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
            return;
        }
        Task &slot = store.tasks[store.taskCount];
        slot = carried.task;
        slot.description = carried.description;
        if (dueTexts)
            slot.dueText = dueText(slot);
        slot.sortKey = sortKey(slot);
        ++store.taskCount;
    }

    void addRule()
    {
        sawRecord = true;
        if (store.ruleCount >= MaxRules) {
            tooMany = true;
            return;
        }
        store.rules[store.ruleCount] = carried.rule;
        ++store.ruleCount;
    }

    TaskStore &store;
    bool dueTexts;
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
        reader.line(data + start, size - start);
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
    if (byteOrderMark) {
        result.status = LoadResult::Status::NotTaskFile;
        result.errorString = QStringLiteral("It starts with a UTF-8 byte order mark, which was skipped.");
    } else if (size > 0 && !reader.sawRecord && !reader.sawSection) {
        result.status = LoadResult::Status::NotTaskFile;
        result.errorString = QStringLiteral("It holds no task, no rule and no section of a task file.");
    }
    return result;
}

LoadResult unreadable(const QString &why)
{
    LoadResult result;
    result.status = LoadResult::Status::Unreadable;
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

FileStamp stampOf(const struct stat &st, qint64 born)
{
    FileStamp stamp;
    stamp.born = born;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.modified = nanoseconds(st.st_mtim);
    stamp.changed = nanoseconds(st.st_ctim);
    stamp.inode = st.st_ino;
    stamp.device = st.st_dev;
    stamp.takenAt = nowNs();
    return stamp;
}

// How long new contents must have been left alone before they are the
// truth. With a lease the kernel already says that no one has the file open
// for writing; the quiet time then only covers a writer that closes and
// opens it again between its steps. Without a lease it is the only guard.
constexpr qint64 QuietWithLeaseNs = 50'000'000;
constexpr qint64 QuietWithoutLeaseNs = 500'000'000;

LoadResult busy()
{
    LoadResult result = unreadable(QStringLiteral("Another program is still writing it."));
    result.busy = true;
    return result;
}

// Reads the file into `store`, which the caller keeps apart from the
// process's store. With `known`, only a settled file is read (see
// loadSettledTasksFrom).
LoadResult readFile(TaskStore &store, const QString &path, const FileStamp *known = nullptr, bool toShow = false)
{
    // Without blocking: a pipe would wait for a writer for ever. The file
    // is asked what it is once it is open, so that another program
    // replacing it cannot slip a different one in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            LoadResult result;
            result.status = LoadResult::Status::Missing;
            store.taskCount = 0;
            store.ruleCount = 0;
            return result;
        }
        return unreadable(qt_error_string(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return unreadable(qt_error_string(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return unreadable(S_ISDIR(st.st_mode) ? QStringLiteral("It is a directory.")
                                              : QStringLiteral("It is not a regular file but a pipe, a device or a socket."));
    }
    if (st.st_size > MaxTaskFileSize) {
        ::close(fd);
        return unreadable(tooLarge());
    }
    // A read lease is refused while anyone has the file open for writing,
    // and is broken when someone opens it for writing while it is read. A
    // broken lease is told by a signal, SIGIO unless set otherwise, which
    // would end the program; SIGURG is ignored unless someone handles it.
    bool lease = false;
    if (known) {
        (void)::fcntl(fd, F_SETSIG, SIGURG);
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            lease = true;
        } else if (errno == EAGAIN) {
            ::close(fd);
            return busy();
        } // not the owner, or a file system without leases: the quiet time decides
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); // a regular file never blocks anyway
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return unreadable(file.errorString());
    }

    Reader reader(store, !toShow);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Read in chunks so a huge file costs no more memory than its longest line.
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer;
    qint64 total = 0;
    bool byteOrderMark = false;
    for (;;) {
        const QByteArray more = file.read(chunk);
        if (more.isEmpty() && file.error() != QFileDevice::NoError)
            return unreadable(file.errorString()); // half a file is no store to show or to save back
        total += more.size();
        if (total > MaxTaskFileSize)
            return unreadable(tooLarge()); // it grew while being read
        if (!toShow) // nothing compares what it only shows
            hash.addData(more);
        const bool atEnd = more.isEmpty();
        // Most files are one chunk: take it as it is rather than copy it.
        if (buffer.isEmpty())
            buffer = more;
        else
            buffer += more;
        if (total == more.size() && startsWithByteOrderMark(buffer.constData(), buffer.size())) {
            byteOrderMark = true;
            buffer.remove(0, 3);
        }
        const qsizetype used = splitLines(reader, buffer.constData(), buffer.size(), atEnd);
        buffer.remove(0, used);
        if (atEnd)
            break;
    }
    LoadResult result = finish(reader, total, byteOrderMark);
    result.stamp = stampOf(st, bornNs(fd, "", AT_EMPTY_PATH));
    result.stamp.size = total;
    result.stamp.hash = hash.result();
    if (!known)
        return result;

    if (lease) {
        const bool held = ::fcntl(fd, F_GETLEASE) == F_RDLCK;
        (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
        if (!held)
            return busy(); // someone opened it for writing while it was read
    }
    // Its size and mtime tell a write while it was read; its ctime would
    // also tell a rename over it, which leaves what was read whole.
    struct stat after {};
    if (::fstat(fd, &after) != 0 || after.st_size != st.st_size || nanoseconds(after.st_mtim) != nanoseconds(st.st_mtim)
        || total != st.st_size)
        return busy();
    if (known->exists && result.stamp.hash == known->hash)
        return result; // nothing new: nothing to wait for
    // A file renamed into place is whole; one written in place may be in
    // the middle of its writer's steps. A file is taken for renamed into
    // place when it is another inode than the one last read here and was
    // last written about when it was made (a temporary file written and
    // renamed); an inode that was written again later is being written in
    // place. With nothing known yet there is no telling, and a first read
    // only shows the list: the lease suffices.
    constexpr qint64 WrittenWhenMadeNs = 1'000'000'000;
    const bool otherInode = st.st_ino != known->inode || st.st_dev != known->device || result.stamp.born != known->born;
    const bool writtenWhenMade = result.stamp.born == 0 || result.stamp.modified - result.stamp.born < WrittenWhenMadeNs;
    const bool newFile = !known->exists || (otherInode && writtenWhenMade);
    const qint64 quiet = lease && newFile ? 0 : lease ? QuietWithLeaseNs : QuietWithoutLeaseNs;
    if (result.stamp.takenAt - std::max(result.stamp.modified, result.stamp.changed) < quiet)
        return busy();
    return result;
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

LoadResult readTasks(TaskStore &store, const QByteArray &bytes)
{
    Reader reader(store);
    const bool byteOrderMark = startsWithByteOrderMark(bytes.constData(), bytes.size());
    const qsizetype skip = byteOrderMark ? 3 : 0;
    splitLines(reader, bytes.constData() + skip, bytes.size() - skip, true);
    return finish(reader, bytes.size(), byteOrderMark);
}

void adoptRecords(TaskStore &to, TaskStore &from)
{
    for (int i = 0; i < from.taskCount; ++i)
        to.tasks[i] = std::move(from.tasks[i]);
    for (int i = 0; i < from.ruleCount; ++i)
        to.rules[i] = std::move(from.rules[i]);
    to.taskCount = from.taskCount;
    to.ruleCount = from.ruleCount;
}

LoadResult loadTasksFrom(TaskStore &store, const QString &path)
{
    const auto fresh = std::make_unique<TaskStore>();
    LoadResult result = readFile(*fresh, path);
    if (result.status != LoadResult::Status::Unreadable)
        adoptRecords(store, *fresh);
    return result;
}

LoadResult loadTasksToShow(TaskStore &store, const QString &path)
{
    const auto fresh = std::make_unique<TaskStore>();
    LoadResult result = readFile(*fresh, path, nullptr, true);
    if (result.status != LoadResult::Status::Unreadable)
        adoptRecords(store, *fresh);
    return result;
}

LoadResult loadSettledTasksFrom(TaskStore &store, const QString &path, const FileStamp &known)
{
    const auto fresh = std::make_unique<TaskStore>();
    LoadResult result = readFile(*fresh, path, &known);
    if (result.status != LoadResult::Status::Unreadable)
        adoptRecords(store, *fresh);
    return result;
}

SettleProbe probeUnchanged(const QString &path, const FileStamp &known, FileStamp *fresh)
{
    if (!known.exists)
        return SettleProbe::Unknown;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SettleProbe::Unknown;
    struct stat st {};
    FileStamp now;
    SettleProbe probe = SettleProbe::Unknown;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        now = stampOf(st, bornNs(fd, "", AT_EMPTY_PATH));
        if (now.sameInode(known)) {
            (void)::fcntl(fd, F_SETSIG, SIGURG);
            const bool lease = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
            if (!lease && errno == EAGAIN) {
                probe = SettleProbe::Busy; // open for writing: it may be changing now
            } else if (!known.racilyClean()) {
                probe = SettleProbe::Unchanged; // without a lease, the stamp is all there is
            } else {
                // Only the bytes can tell; their hash, not a parse.
                QFile file;
                QCryptographicHash hash(QCryptographicHash::Sha1);
                if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) && hash.addData(&file)
                    && file.error() == QFileDevice::NoError && hash.result() == known.hash
                    && (!lease || ::fcntl(fd, F_GETLEASE) == F_RDLCK))
                    probe = SettleProbe::Unchanged;
            }
            if (lease)
                (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
        }
    }
    ::close(fd);
    if (probe == SettleProbe::Unchanged && fresh) {
        *fresh = now;
        fresh->hash = known.hash;
    }
    return probe;
}

bool FileStamp::racilyClean() const
{
    if (!exists)
        return false;
    // Kernels stamp files from a clock that ticks every few milliseconds;
    // file systems that keep whole seconds round to one or two.
    const bool wholeSeconds = modified % 1000000000 == 0 && changed % 1000000000 == 0;
    const qint64 granularity = wholeSeconds ? qint64(2) * 1000000000 : qint64(100) * 1000000;
    return takenAt - std::max(modified, changed) < granularity;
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

FileStamp stampOfWritten(const QString &path, const QByteArray &bytes)
{
    FileStamp stamp = currentStamp(path);
    stamp.exists = true;
    stamp.size = bytes.size();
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
