/*
 * Turns a SyncState into lines of text and back, and keeps that text in one file per task file.
 * Each line is a keyword followed by fields split by single spaces; values are percent-encoded, so
 * a space or newline inside a title cannot break the layout. Writing runs from writeSideFile
 * through serializeSyncState to the field helpers, and reading runs the same way back through
 * parseSyncState. The parser gives either the whole state or damaged, never a part of it, so both
 * directions must change together.
 */
#include "sidefile.h"

#include "savestate.h"

#include <safewrite.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace caldav {

namespace {

const QByteArray magic = "tolvane-sync 1";
// Indexed by the number of AsideItem::Why when writing and cast back from the position when
// reading, so the order here must follow that enum and each value needs its word.
const char *const asideWords[] = {"done", "recurring", "not-task", "unreadable", "no-room"};
// 64 MiB, checked before the file is loaded into memory.
constexpr qsizetype maxSideFile = qsizetype(64) * 1024 * 1024;
// Keyword, then uid, href and etag, nine fields for our task, nine for theirs, and the item text:
// 23 words, at indexes 0 to 22.
constexpr int taskFields = 1 + 3 + 9 + 9 + 1;

// The hyphen is encoded too, though percent-encoding would normally leave it, so a bare hyphen can
// only mean empty. For example, "a b-c" becomes a%20b%2Dc, and a text of one hyphen becomes %2D.
QByteArray field(const QString &text)
{
    // An empty field still takes a place.
    return text.isEmpty() ? QByteArray("-") : text.toUtf8().toPercentEncoding({}, "-");
}

// Takes raw bytes without a detour through QString, so bytes that are not valid UTF-8 survive the
// round trip.
QByteArray field(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QByteArray("-") : bytes.toPercentEncoding({}, "-");
}

QByteArray decodeField(const QByteArray &word)
{
    return word == "-" ? QByteArray() : QByteArray::fromPercentEncoding(word);
}

// Puts a space before each of its nine fields, so the line must already hold its keyword. The
// order is the one readTask expects.
void appendTask(QByteArray &line, const Task &task)
{
    for (const QString *text : {&task.title, &task.forName, &task.description})
        line += ' ' + field(*text);
    for (const qint16 n : {task.year, task.month, task.day, task.hour, task.minute, task.second})
        line += ' ' + QByteArray::number(n);
}

// Reads nine words starting at `at` without checking bounds; callers test the word count first. On
// false the task may be half filled, and callers then discard the whole read.
bool readTask(const QList<QByteArray> &words, int at, Task &task)
{
    task.title = QString::fromUtf8(decodeField(words[at]));
    task.forName = QString::fromUtf8(decodeField(words[at + 1]));
    task.description = QString::fromUtf8(decodeField(words[at + 2]));
    qint16 *numbers[] = {&task.year, &task.month, &task.day, &task.hour, &task.minute, &task.second};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const int n = words[at + 3 + i].toInt(&ok);
        // Checked before narrowing: 40000 would otherwise turn into -25536 without notice.
        if (!ok || n < -32768 || n > 32767)
            return false;
        *numbers[i] = qint16(n);
    }
    return true;
}

SideFileRead damaged(const QString &why)
{
    SideFileRead read;
    read.status = SideFileRead::Status::damaged;
    read.error = why;
    return read;
}

} // namespace

QString sideFilePath(const QString &canonicalTaskFile)
{
    const QString folder = savestate::folderPath();
    if (folder.isEmpty())
        return QString();
    // The name has a fixed length and no path characters, however long the task file's path is.
    // The first 32 hex digits keep 128 bits of the hash. Another spelling of the same path gives
    // another name, hence the canonical path.
    const QByteArray hash = QCryptographicHash::hash(canonicalTaskFile.toUtf8(), QCryptographicHash::Sha256);
    return QDir(folder).filePath(QStringLiteral("sync-%1.state").arg(QString::fromLatin1(hash.toHex().left(32))));
}

QByteArray serializeSyncState(const SyncState &state)
{
    QByteArray out = magic + '\n';
    out += "file " + field(state.taskFile) + '\n';
    out += "calendar " + field(state.calendar) + '\n';
    out += "token " + field(state.syncToken) + '\n';
    out += "ctag " + field(state.ctag) + '\n';
    for (const LinkedTask &task : state.tasks) {
        QByteArray line = "task " + field(task.uid) + ' ' + field(task.href) + ' ' + field(task.etag);
        appendTask(line, task.ours);
        appendTask(line, task.theirs);
        line += ' ' + field(task.itemText);
        out += line + '\n';
    }
    for (const AsideItem &item : state.aside)
        out += "aside " + field(item.href) + ' ' + field(item.etag) + ' ' + asideWords[int(item.why)] + '\n';
    // The task lists from before and after a save are written only while one is under way; their
    // sizes come first so the parser can tell if entries went missing.
    if (state.saving) {
        out += "saving " + QByteArray::number(state.fileBefore.size()) + ' ' + QByteArray::number(state.fileAfter.size())
               + '\n';
        for (const auto &[word, list] : {std::pair{"before", &state.fileBefore}, std::pair{"after", &state.fileAfter}}) {
            for (const Task &task : *list) {
                QByteArray line = word;
                appendTask(line, task);
                out += line + '\n';
            }
        }
    }
    // The closing line both marks the text as complete and carries the task count to check
    // against.
    out += "end " + QByteArray::number(state.tasks.size()) + '\n';
    return out;
}

SideFileRead parseSyncState(const QByteArray &bytes)
{
    // Also turns away empty input. Past this check, the last newline can be cut off so that the
    // split yields no empty extra line.
    if (!bytes.endsWith('\n'))
        return damaged(QStringLiteral("the sync state is cut short"));
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    if (lines.first() != magic)
        return damaged(QStringLiteral("the sync state is of no known kind"));
    SideFileRead read;
    read.status = SideFileRead::Status::ok;
    SyncState &state = read.state;
    bool ended = false;
    // These stay zero without a "saving" line, so the final check then demands that both lists are
    // empty.
    qsizetype before = 0, after = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> words = lines[i].split(' ');
        const QByteArray &key = words.first();
        if (ended)
            return damaged(QStringLiteral("the sync state goes on after its end"));
        // The word count is part of each match, which makes the fixed indexes below valid; a known
        // keyword with the wrong count falls through to the damaged case.
        if (key == "task" && words.size() == taskFields) {
            LinkedTask task;
            task.uid = QString::fromUtf8(decodeField(words[1]));
            task.href = QString::fromUtf8(decodeField(words[2]));
            task.etag = QString::fromUtf8(decodeField(words[3]));
            // Our task fills words 4 to 12 and theirs 13 to 21, leaving 22 for the item text.
            if (task.uid.isEmpty() || !readTask(words, 4, task.ours) || !readTask(words, 13, task.theirs))
                return damaged(QStringLiteral("line %1 of the sync state is damaged").arg(i + 1));
            task.itemText = decodeField(words[22]);
            state.tasks << task;
        } else if (key == "aside" && words.size() == 4) {
            AsideItem item;
            item.href = QString::fromUtf8(decodeField(words[1]));
            item.etag = QString::fromUtf8(decodeField(words[2]));
            const auto why = std::find(std::begin(asideWords), std::end(asideWords), words[3]);
            if (item.href.isEmpty() || why == std::end(asideWords))
                return damaged(QStringLiteral("line %1 of the sync state is damaged").arg(i + 1));
            item.why = AsideItem::Why(why - std::begin(asideWords));
            state.aside << item;
        } else if (words.size() == 2 && (key == "file" || key == "calendar" || key == "token" || key == "ctag")) {
            const QString value = QString::fromUtf8(decodeField(words[1]));
            (key == "file" ? state.taskFile : key == "calendar" ? state.calendar : key == "token" ? state.syncToken : state.ctag) = value;
        } else if (key == "saving" && words.size() == 3 && !state.saving) {
            bool ok = false, ok2 = false;
            before = words[1].toLongLong(&ok);
            after = words[2].toLongLong(&ok2);
            if (!ok || !ok2 || before < 0 || after < 0)
                return damaged(QStringLiteral("line %1 of the sync state is damaged").arg(i + 1));
            state.saving = true;
        } else if ((key == "before" || key == "after") && words.size() == 10 && state.saving) {
            Task task;
            if (!readTask(words, 1, task))
                return damaged(QStringLiteral("line %1 of the sync state is damaged").arg(i + 1));
            (key == "before" ? state.fileBefore : state.fileAfter) << task;
        } else if (key == "end" && words.size() == 2) {
            bool ok = false;
            // The conversion runs first and sets ok. The ok test is still needed, because
            // unreadable text converts to 0 and would match a state with no tasks.
            if (words[1].toLongLong(&ok) != state.tasks.size() || !ok || state.fileBefore.size() != before
                || state.fileAfter.size() != after)
                return damaged(QStringLiteral("the sync state has lost tasks"));
            ended = true;
        } else {
            return damaged(QStringLiteral("line %1 of the sync state is damaged").arg(i + 1));
        }
    }
    if (!ended)
        return damaged(QStringLiteral("the sync state is cut short"));
    return read;
}

SideFileRead readSideFile(const QString &path, const QString &canonicalTaskFile)
{
    const QByteArray local = QFile::encodeName(path);
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the
    // open from hanging on a pipe with no writer.
    const int fd = ::open(local.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist is answered with a default result, not as damage.
        if (errno == ENOENT)
            return {};
        return damaged(QStringLiteral("%1 cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat st {};
    // Asked of the open descriptor, not the path, so the check concerns the same file that is read
    // afterwards. A directory opens read-only without error and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSideFile) {
        ::close(fd);
        return damaged(QStringLiteral("%1 is no sync state").arg(path));
    }
    QFile file;
    // Once this succeeds, the QFile closes the descriptor; when it fails, the descriptor is still
    // ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return damaged(QStringLiteral("%1 cannot be read").arg(path));
    }
    const QByteArray bytes = file.readAll();
    // readAll can return part of the data on an error, so the bytes count only after this check.
    if (file.error() != QFileDevice::NoError)
        return damaged(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    SideFileRead read = parseSyncState(bytes);
    // The stored path must match as well as the file name derived from it, so a state copied from
    // another task file is not taken up.
    if (read.status == SideFileRead::Status::ok && read.state.taskFile != canonicalTaskFile)
        return damaged(QStringLiteral("%1 belongs to another task file").arg(path));
    return read;
}

SideFileWrite writeSideFile(const QString &path, const SyncState &state)
{
    SideFileWrite result;
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    // The writer would follow a link to wherever it points.
    if (::lstat(local.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        result.error = QStringLiteral("%1 is not a plain file; the sync state is not written there").arg(path);
        return result;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("%1 cannot be made").arg(folder);
        return result;
    }
    const SaveResult saved = writeFileSafely(path, serializeSyncState(state));
    result.written = saved.saved;
    result.error = saved.errorString;
    return result;
}

} // namespace caldav
