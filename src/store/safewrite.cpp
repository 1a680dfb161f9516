#include "safewrite.h"

#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

SaveResult failed(const QString &why)
{
    SaveResult result;
    result.errorString = why;
    return result;
}

} // namespace

SaveResult writeFileSafely(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    // Replacing the file by rename would go straight past a read-only mark.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return failed(QStringLiteral("The file is read-only."));

    struct stat before {};
    const bool existed = ::stat(QFile::encodeName(path).constData(), &before) == 0;

    QSaveFile file(path);
    // A folder the user may not write still lets a writable file be saved,
    // though no longer atomically.
    file.setDirectWriteFallback(true);
    // Unbuffered, so a write that the disk refuses fails with its own reason
    // instead of as a short flush that says nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString());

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
    // commit() does not see a failure of the final flush of its buffer.
    if (!file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(why);
    }
    if (!file.commit())
        return failed(file.errorString());
    SaveResult result;
    result.saved = true;
    return result;
}
