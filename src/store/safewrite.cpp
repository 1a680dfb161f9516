#include "safewrite.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SaveResult failed(const QString &why)
{
    SaveResult result;
    result.errorString = why;
    return result;
}

SaveResult moved()
{
    SaveResult result = failed(QStringLiteral("Another program changed it while it was being saved."));
    result.moved = true;
    return result;
}

} // namespace

SaveResult writeFileSafely(const QString &path, const QByteArray &bytes, const std::function<bool()> &unchanged)
{
    const QFileInfo info(path);
    // Replacing the file by rename would go straight past a read-only mark.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return failed(QStringLiteral("The file is read-only."));

    struct stat before {};
    const bool existed = ::stat(QFile::encodeName(path).constData(), &before) == 0;

    QSaveFile file(path);
    // Unbuffered, so a write that the disk refuses fails with its own reason
    // instead of as a short flush that says nothing.
    constexpr QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    bool inPlace = false;
    if (!file.open(mode)) {
        // A folder the user may not write still lets a writable file be
        // saved, though no longer atomically; the file is cut as soon as it
        // is opened so, and so is looked at first.
        if (!existed)
            return failed(file.errorString());
        if (unchanged && !unchanged())
            return moved();
        file.setDirectWriteFallback(true);
        if (!file.open(mode))
            return failed(file.errorString());
        inPlace = true;
    }

    if (existed && (before.st_uid != ::geteuid() || before.st_gid != ::getegid())) {
        // Only root may give a file away; for anyone else the file becomes
        // theirs, as any editor's save would make it.
        const int fd = file.handle();
        if (fd >= 0 && ::fchown(fd, before.st_uid, before.st_gid) == 0)
            (void)::fchmod(fd, before.st_mode & 07777); // chown clears set-id bits; the mode is what it was
    }

    // A short write is not yet an error: the next write tells why it stopped.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            return failed(why);
        }
        done += written;
    }
    if (unchanged && !inPlace) {
        // On disk first, so that only the rename is left after the look.
        (void)::fdatasync(file.handle());
        if (!unchanged()) {
            file.cancelWriting();
            return moved();
        }
    }
    // Unbuffered, there is nothing left to flush; commit() syncs to disk and
    // renames, and says when either fails.
    if (!file.commit())
        return failed(file.errorString());
    SaveResult result;
    result.saved = true;
    return result;
}

int removeLeftoverTemporaries(const QString &path, int olderThanSeconds)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    const QRegularExpression name(QLatin1Char('^') + QRegularExpression::escape(target.fileName())
                                  + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const time_t cutoff = ::time(nullptr) - olderThanSeconds;
    int removed = 0;
    const QStringList candidates =
        folder.entryList({target.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : candidates) {
        // The six characters are random letters and digits; a word or a
        // number is more likely a copy the user made.
        const QStringView tail = QStringView(entry).right(6);
        const bool lower = std::any_of(tail.begin(), tail.end(), [](QChar c) { return c.isLower(); });
        const bool upper = std::any_of(tail.begin(), tail.end(), [](QChar c) { return c.isUpper(); });
        const bool digit = std::any_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); });
        if (!name.match(entry).hasMatch() || lower + upper + digit < 2)
            continue;
        const QByteArray local = QFile::encodeName(folder.filePath(entry));
        const int fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // Only this user's plain files that no one has touched for a while.
        bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
                     && st.st_mtime <= cutoff && st.st_ctime <= cutoff;
        // A write lease is refused while anyone else has the file open: a
        // save that is slow, not one that was killed. Where leases cannot
        // be had, the age alone decides.
        if (stale) {
            (void)::fcntl(fd, F_SETSIG, SIGURG);
            if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0 && errno == EAGAIN)
                stale = false;
        }
        // And only what a save of ours writes.
        constexpr char Header[] = "; Tolvane\r\n";
        char head[sizeof Header - 1] = {};
        stale = stale && ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head)
                && std::memcmp(head, Header, sizeof head) == 0;
        if (stale && ::unlink(local.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
