#include "savestate.h"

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

namespace {

constexpr char NotePrefix[] = "saving.";

// A relative XDG_STATE_HOME (or HOME) counts as unset.
QString folderPath()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return QString();
        base = QDir(home).filePath(QStringLiteral(".local/state"));
    }
    return QDir(base).filePath(QStringLiteral("tolvane"));
}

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
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TemporaryNote::TemporaryNote(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    QByteArray temporary(4096, Qt::Uninitialized);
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
    const QByteArray prefix = QFile::encodeName(QDir(folderOfFile).filePath(target.fileName())) + '.';
    int removed = 0;
    DIR *dir = ::fdopendir(::dup(folder));
    while (dir) {
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (!name.startsWith(NotePrefix))
            continue;
        bool number = false;
        const pid_t pid = pid_t(name.mid(qsizetype(sizeof NotePrefix) - 1).toInt(&number));
        if (!number || (processAlive(pid) && pid != ::getpid()))
            continue; // a save that may still be under way
        const QList<QByteArray> lines = readAll(folder, name.constData()).split('\n');
        if (lines.size() < 2)
            continue;
        const QByteArray &temporary = lines[0];
        // Only the temporaries of this file: "<path>.XXXXXX", as the note says.
        if (!temporary.startsWith(prefix) || temporary.size() != prefix.size() + 6 || temporary.indexOf('/', prefix.size()) >= 0) {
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

} // namespace savestate
