/*
 * Keeps small state files in one folder and lets processes take turns on them. StateFolder::open
 * checks the folder and holds a descriptor of it; reading, writing and removing then go by name
 * from that descriptor, so another folder put at the same path later is not used. write fills a
 * temporary file and renames it over the old one, so a reader finds the old content or the new.
 * StateTurn locks a file in an open folder for as long as its own descriptor stays open. Both
 * types own a descriptor, with -1 for none.
 */
#include "statefolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void say(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// Every folder on the way, as the base directory rules want them made.
bool makeFolders(const QString &path, QString *why)
{
    // For /a//b/ this gives a and b, so /a is made and then /a/b. A name already there passes as
    // EEXIST even when it is a plain file; O_DIRECTORY in open refuses that one.
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString &part : parts) {
        prefix += QLatin1Char('/') + part;
        if (::mkdir(QFile::encodeName(prefix).constData(), 0700) != 0 && errno != EEXIST) {
            say(why, QStringLiteral("cannot make the folder %1: %2").arg(prefix, errnoText(errno)));
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

StateFolder::StateFolder(StateFolder &&other) noexcept : fd(other.fd), folderPath(std::move(other.folderPath))
{
    other.fd = -1;
}

StateFolder &StateFolder::operator=(StateFolder &&other) noexcept
{
    // The swap hands the old descriptor to the other object, whose destructor closes it.
    std::swap(fd, other.fd);
    std::swap(folderPath, other.folderPath);
    return *this;
}

StateFolder::~StateFolder()
{
    if (fd >= 0)
        ::close(fd);
}

StateFolder StateFolder::open(const QString &path, bool create, QString *why)
{
    StateFolder folder;
    if (!QDir::isAbsolutePath(path)) {
        say(why, QStringLiteral("the folder %1 is not an absolute path").arg(path));
        return folder;
    }
    if (create && !makeFolders(path, why))
        return folder;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved before lstat can change errno. lstat only finds better words for the refusal.
        const int error = errno;
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
            say(why, QStringLiteral("the folder %1 is a link").arg(path));
        else
            say(why, QStringLiteral("cannot open the folder %1: %2").arg(path, errnoText(error)));
        return folder;
    }
    struct stat info {};
    // Asked of the open descriptor, not of the path, so the folder checked is the one held.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH))) {
        say(why, info.st_uid != ::geteuid()
                     ? QStringLiteral("the folder %1 is not the user's own").arg(path)
                     : QStringLiteral("others may write in the folder %1").arg(path));
        ::close(fd);
        return folder;
    }
    folder.fd = fd;
    folder.folderPath = QDir::cleanPath(path);
    return folder;
}

QString StateFolder::filePath(const char *name) const { return folderPath + QLatin1Char('/') + QLatin1String(name); }

StateFolder::Read StateFolder::read(const char *name, qint64 maxBytes) const
{
    Read read;
    // Without O_NONBLOCK, opening a pipe would wait for a writer before fstat could refuse it. On
    // a closed folder the descriptor is -1 and this fails, which is reported as an error, not as
    // an absent file.
    const int file = ::openat(fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        if (errno == ENOENT)
            return read;
        read.exists = true;
        read.error = errno == ELOOP ? QStringLiteral("it is a link") : errnoText(errno);
        return read;
    }
    read.exists = true;
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A pipe or a device in its place would block the run or never end.
        read.error = QStringLiteral("it is not a regular file");
    } else if (info.st_size > maxBytes) {
        read.error = QStringLiteral("it is too large");
    } else {
        // The spare byte shows a file that grew after fstat: with maxBytes 10 and a size of 10 the
        // buffer takes 11, and an eleventh byte makes the read too large instead of cutting it
        // short.
        read.bytes.resize(qsizetype(info.st_size) + 1);
        qsizetype have = 0;
        while (have < read.bytes.size()) {
            const ssize_t got = ::read(file, read.bytes.data() + have, size_t(read.bytes.size() - have));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                read.error = errnoText(errno);
                break;
            }
            if (got == 0)
                break;
            have += got;
        }
        read.bytes.truncate(have);
        if (read.error.isEmpty() && have > maxBytes)
            read.error = QStringLiteral("it is too large");
        if (!read.error.isEmpty())
            read.bytes.clear();
    }
    ::close(file);
    return read;
}

bool StateFolder::write(const char *name, const QByteArray &bytes, QString *why) const
{
    if (fd < 0) {
        say(why, QStringLiteral("no folder"));
        return false;
    }
    QByteArray temporary;
    int file = -1;
    // O_EXCL refuses a name that exists, so another process's temporary file is never reused; only
    // that clash is worth another random name.
    for (int attempt = 0; attempt < 10 && file < 0; ++attempt) {
        temporary = QByteArray(name) + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        file = ::openat(fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0 && errno != EEXIST)
            break;
    }
    if (file < 0) {
        say(why, errnoText(errno));
        return false;
    }
    // Whatever the umask left, and whatever mode an old file had.
    bool done = ::fchmod(file, 0600) == 0 && writeAll(file, bytes) && ::fsync(file) == 0;
    // Saved at once, because close and unlinkat may overwrite errno.
    int error = errno;
    if (::close(file) != 0 && done) {
        done = false;
        error = errno;
    }
    // A rename replaces a link by the file; it never writes where one points.
    if (done && ::renameat(fd, temporary.constData(), fd, name) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        ::unlinkat(fd, temporary.constData(), 0);
        say(why, errnoText(error));
        return false;
    }
    (void)::fsync(fd);
    // A failed flush of the folder is no failure of the write: the new file already stands under
    // its name.
    return true;
}

bool StateFolder::remove(const char *name) const { return fd >= 0 && ::unlinkat(fd, name, 0) == 0; }

StateTurn::StateTurn(StateTurn &&other) noexcept : fd(other.fd) { other.fd = -1; }

StateTurn &StateTurn::operator=(StateTurn &&other) noexcept
{
    std::swap(fd, other.fd);
    return *this;
}

StateTurn::~StateTurn() { release(); }

void StateTurn::release()
{
    // Closing the file ends the lock.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The lock belongs to the process, not to the object: a second take in the same process is not
// refused, and closing any other descriptor of this file there, as StateFolder::read would, ends
// the lock. The file stays behind after the turn.
StateTurn StateTurn::take(const StateFolder &folder, const char *name, pid_t *holder)
{
    StateTurn turn;
    if (holder)
        *holder = 0;
    if (!folder.isOpen())
        return turn;
    const int file = ::openat(folder.descriptor(), name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return turn;
    // Start and length stay 0, which locks the whole file however long it grows.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // A record lock, not flock: the one who waits can be told who holds it.
    if (::fcntl(file, F_SETLK, &lock) != 0) {
        struct flock held {};
        held.l_type = F_WRLCK;
        held.l_whence = SEEK_SET;
        // The holder may have let go since F_SETLK failed; then the type is F_UNLCK and holder
        // stays 0.
        if (holder && ::fcntl(file, F_GETLK, &held) == 0 && held.l_type != F_UNLCK)
            *holder = held.l_pid;
        ::close(file);
        return turn;
    }
    turn.fd = file;
    return turn;
}
