/*
 * Records in a private state folder what a save is doing, so that a later run can clean up after
 * one that was killed. A "saving." note, named by process id, holds the path and inode of a
 * temporary file; TemporaryNote writes it and removes it again, and removeNotedTemporaries acts on
 * those left over. A "previous." file holds a file's old contents; PreviousContents must be built
 * before that file is cut and done() called after the write, or restoreCutFile may find work to
 * do. Both kinds are reached through the descriptor openFolder has checked, not by looking the
 * folder's path up again.
 */
#include "savestate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace savestate {

// A relative XDG_STATE_HOME (or HOME) counts as unset.
QString folderPath()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable reads as an empty string, which is not absolute either, so it takes the
    // same way to HOME.
    if (!QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return QString();
        base = QDir(home).filePath(QStringLiteral(".local/state"));
    }
    return QDir(base).filePath(QStringLiteral("tolvane"));
}

namespace {

constexpr char NotePrefix[] = "saving.";


// One read of at most 4096 bytes, enough for a note. A failure gives the same empty array as an
// empty file. O_NONBLOCK keeps a pipe by that name from holding up the open.
QByteArray readAll(int folder, const char *name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray bytes(4096, Qt::Uninitialized);
    const ssize_t n = ::read(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    bytes.resize(n > 0 ? qsizetype(n) : 0);
    return bytes;
}

// Signal 0 delivers nothing and just asks whether the process exists; EPERM means it does, under
// another user. Zero and negative numbers would address process groups, so they are ruled out
// first.
bool processAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// Whether some process still has the file open: a write lease is refused
// then. Where leases cannot be had, a noted file counts as unopened.
bool heldOpen(int fd)
{
    (void)::fcntl(fd, F_SETSIG, SIGURG);
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0)
        return errno == EAGAIN;
    (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
}

constexpr char PreviousHeader[] = "Tolvane: the contents before a write in place\n";

// The file by its folder's real path, however it was named.
QByteArray realPath(const QString &path)
{
    const QFileInfo info(path);
    return QFile::encodeName(QDir(QFileInfo(info.absolutePath()).canonicalFilePath()).filePath(info.fileName()));
}

// One name per file written in place.
QByteArray previousName(const QString &path)
{
    // The 16 hex digits are a shortened hash, so two paths could share a name; the full path in
    // the file's head settles whose contents they are.
    return "previous." + QCryptographicHash::hash(realPath(path), QCryptographicHash::Sha1).toHex().left(16);
}

// Carries on after a short write or an interrupted call. A write that returns 0 counts as failed,
// or the loop might never end.
bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

int openFolder()
{
    const QString path = folderPath();
    if (path.isEmpty())
        return -1;
    const QByteArray native = QFile::encodeName(path);
    // The parents as any program of the user makes them; the folder itself
    // private, and only taken when it is a plain folder of this user.
    (void)QDir().mkpath(QFileInfo(path).path());
    (void)::mkdir(native.constData(), 0700);
    // The result of mkdir is ignored because the folder usually exists; this open and the fstat on
    // its descriptor decide, so what is checked is what gets used.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // The mask 022 is the write bits of group and others: mode 0755 passes, 0775 is refused.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Gets the file's name from its descriptor through /proc. When a step fails the name stays empty
// or is cleared, so the save goes on without a note and the destructor has none to remove.
TemporaryNote::TemporaryNote(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    QByteArray temporary(4096, Qt::Uninitialized);
    // readlink cuts a long path without saying so, hence a length that fills the buffer is refused
    // below.
    const ssize_t length = ::readlink(link, temporary.data(), size_t(temporary.size()));
    struct stat st {};
    // An unnamed temporary file ("/#123 (deleted)") leaves nothing behind.
    if (length <= 0 || length >= temporary.size() || temporary[0] != '/' || ::fstat(fd, &st) != 0 || st.st_nlink == 0)
        return;
    temporary.resize(qsizetype(length));
    folder = openFolder();
    if (folder < 0)
        return;
    name = NotePrefix + QByteArray::number(::getpid());
    // The inode lets a later run tell this temporary file from another one that has since taken
    // its name.
    const QByteArray note = temporary + '\n' + QByteArray::number(quint64(st.st_ino)) + '\n';
    const int out = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0 || ::write(out, note.constData(), size_t(note.size())) != ssize_t(note.size())) {
        if (out >= 0) {
            ::close(out);
            (void)::unlinkat(folder, name.constData(), 0);
        }
        name.clear();
        return;
    }
    ::close(out);
}

TemporaryNote::~TemporaryNote()
{
    if (!name.isEmpty())
        (void)::unlinkat(folder, name.constData(), 0);
    if (folder >= 0)
        ::close(folder);
}

int removeNotedTemporaries(const QString &path)
{
    const int folder = openFolder();
    if (folder < 0)
        return 0;
    // The kernel names the temporary by its folder's real path.
    const QFileInfo target(path);
    const QString folderOfFile = QFileInfo(target.absolutePath()).canonicalFilePath();
    // For /home/u/a.txt this is "/home/u/a.txt.", which a temporary's name must follow with
    // exactly six characters and no slash.
    const QByteArray prefix = QFile::encodeName(QDir(folderOfFile).filePath(target.fileName())) + '.';
    int removed = 0;
    // closedir closes the descriptor it was given, so it gets a duplicate; `folder` is still
    // needed for the openat and unlinkat calls.
    DIR *dir = ::fdopendir(::dup(folder));
    while (dir) {
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (!name.startsWith(NotePrefix))
            continue;
        bool number = false;
        // sizeof counts the closing NUL, so 8 - 1 = 7 characters are skipped: "saving.1234" gives
        // 1234.
        const pid_t pid = pid_t(name.mid(qsizetype(sizeof NotePrefix) - 1).toInt(&number));
        // A note under this process's own id is looked at too, since ids are reused; heldOpen
        // still spares a file that is open.
        if (!number || (processAlive(pid) && pid != ::getpid()))
            continue; // a save that may still be under way
        const QList<QByteArray> lines = readAll(folder, name.constData()).split('\n');
        // A finished note splits into three parts, the last one empty. Fewer than two means it
        // could not be read or was not written to its end.
        if (lines.size() < 2)
            continue;
        const QByteArray &temporary = lines[0];
        // Only the temporaries of this file: "<path>.XXXXXX", as the note says.
        if (!temporary.startsWith(prefix) || temporary.size() != prefix.size() + 6 || temporary.indexOf('/', prefix.size()) >= 0) {
            // A note for some other file stays while its temporary exists, for a call with that
            // file's path.
            struct stat st {};
            if (::lstat(temporary.constData(), &st) != 0 && errno == ENOENT)
                (void)::unlinkat(folder, name.constData(), 0); // its save is long done
            continue;
        }
        const int fd = ::open(temporary.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0) {
            if (errno == ENOENT)
                (void)::unlinkat(folder, name.constData(), 0);
            continue;
        }
        const bool same = ::fstat(fd, &st) == 0 && QByteArray::number(quint64(st.st_ino)) == lines[1];
        // The lease is tried last, on a regular file of this user with the noted inode. If the
        // file is still open somewhere, file and note both stay for a later call.
        const bool ours = same && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && !heldOpen(fd);
        if (ours && ::unlink(temporary.constData()) == 0)
            ++removed;
        ::close(fd);
        if (ours || !same) // removed, or another file by that name now
            (void)::unlinkat(folder, name.constData(), 0);
    }
    if (dir)
        ::closedir(dir);
    ::close(folder);
    return removed;
}

PreviousContents::PreviousContents(const QString &path, qint64 newSize)
{
    QFile file(path);
    struct stat st {};
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &st) != 0)
        return;
    previous = file.readAll();
    // A size other than fstat's means the file changed while it was read; such a copy is not kept,
    // and kept() stays false.
    if (previous.size() != st.st_size || (folder = openFolder()) < 0)
        return;
    // What was there, and how to know the write that follows: its inode,
    // and the size it ends with.
    const QByteArray head = PreviousHeader + realPath(path) + '\n' + QByteArray::number(quint64(st.st_ino))
                            + '\n' + QByteArray::number(newSize) + '\n';
    name = previousName(path);
    // Written under a side name, synced and then renamed, so a kill midway leaves no half-written
    // copy under the name restoreCutFile reads.
    const QByteArray partial = name + ".part";
    const int out = ::openat(folder, partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool written = out >= 0 && writeAll(out, head) && writeAll(out, previous) && ::fsync(out) == 0;
    if (out >= 0)
        ::close(out);
    if (!written || ::renameat(folder, partial.constData(), folder, name.constData()) != 0 || ::fsync(folder) != 0) {
        (void)::unlinkat(folder, partial.constData(), 0);
        name.clear();
    }
}

// Leaves the kept file in place on purpose: without done() the write may have failed, and the old
// contents are still needed.
PreviousContents::~PreviousContents()
{
    if (folder >= 0)
        ::close(folder);
}

void PreviousContents::done()
{
    if (kept())
        (void)::unlinkat(folder, name.constData(), 0);
    // With the name gone kept() turns false, so a second call removes nothing.
    name.clear();
}

bool restoreCutFile(const QString &path)
{
    const int folder = openFolder();
    if (folder < 0)
        return false;
    const QByteArray name = previousName(path);
    QByteArray kept;
    {
        const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        QFile file;
        if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            kept = file.readAll();
        else if (fd >= 0)
            ::close(fd);
    }
    bool restored = false;
    qsizetype at = 0;
    QList<QByteArray> head;
    // Takes the four head lines apart: header, real path, inode, final size. Afterwards `at` is
    // where the old contents begin, or -1 when a line end is missing.
    for (int i = 0; i < 4 && at >= 0; ++i) {
        const qsizetype end = kept.indexOf('\n', at);
        head << kept.mid(at, end - at);
        at = end < 0 ? -1 : end + 1;
    }
    const bool whole = at >= 0 && head[0] + '\n' == PreviousHeader;
    // A copy without a whole head is useless and is deleted; a whole one that names another path
    // is left for that file.
    if (!whole || head[1] != realPath(path)) {
        if (!kept.isEmpty() && !whole)
            (void)::unlinkat(folder, name.constData(), 0);
        ::close(folder);
        return false;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        // The same inode, short of the size the write was to end with: cut.
        // Anything else is that write done, or another program's since.
        const bool cut = QByteArray::number(quint64(st.st_ino)) == head[2] && st.st_size < head[3].toLongLong();
        // With a final size of 900, the same inode at 300 bytes is cut, while at 900 or more the
        // write counts as done. The old size plays no part.
        if (cut) {
            QFile file(path);
            restored = file.open(QIODevice::WriteOnly) && file.write(kept.constData() + at, kept.size() - at) == kept.size() - at
                       && file.flush() && ::fsync(file.handle()) == 0;
        }
        // After a failed attempt to put the file back, the kept copy stays so that a later call
        // can try again.
        if (restored || !cut)
            (void)::unlinkat(folder, name.constData(), 0);
    }
    ::close(folder);
    return restored;
}

} // namespace savestate
