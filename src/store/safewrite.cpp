#include "safewrite.h"

#include "savestate.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SaveResult saveFailed(FileProblem problem, const QString &why)
{
    SaveResult result;
    result.problem = problem;
    result.errorString = why;
    return result;
}

namespace {

SaveResult failed(const QString &why) { return saveFailed(FileProblem::System, why); }

std::function<void()> &writeStepHook()
{
    static std::function<void()> hook;
    return hook;
}

SaveResult moved()
{
    SaveResult result =
        saveFailed(FileProblem::ChangedWhileSaving, QStringLiteral("Another program changed it while it was being saved."));
    result.moved = true;
    return result;
}

qint64 nanoseconds(const struct timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

// The mtime set, or 0.
qint64 setMtimeBeforeLastWrite(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 0;
    const qint64 mtime = nanoseconds(st.st_mtim) - 1;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(mtime / 1000000000), long(mtime % 1000000000)}};
    return mtime > 0 && ::futimens(fd, times) == 0 ? mtime : 0;
}

} // namespace

SaveResult writeFileSafely(const QString &path, const QByteArray &bytes, const std::function<bool()> &unchanged,
                           WriteStamp stamp)
{
    const QFileInfo info(path);
    // Replacing the file by rename would go straight past a read-only mark.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return saveFailed(FileProblem::ReadOnly, QStringLiteral("The file is read-only."));

    struct stat before {};
    const bool existed = ::stat(QFile::encodeName(path).constData(), &before) == 0;

    QSaveFile file(path);
    std::optional<savestate::PreviousContents> previous;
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
        previous.emplace(path, bytes.size());
        file.setDirectWriteFallback(true);
        if (!file.open(mode)) {
            previous->done(); // not cut: nothing to put back
            return failed(file.errorString());
        }
        inPlace = true;
    }
    // A write in place that fails has cut the file: what it held goes back.
    const auto failedInPlace = [&](const QString &why) {
        if (previous) {
            QFile back(path);
            if (back.open(QIODevice::WriteOnly) && back.write(previous->bytes()) == previous->bytes().size() && back.flush())
                previous->done();
        }
        return failed(why);
    };

    if (existed && (before.st_uid != ::geteuid() || before.st_gid != ::getegid())) {
        // Only root may give a file away; for anyone else the file becomes
        // theirs, as any editor's save would make it.
        const int fd = file.handle();
        if (fd >= 0 && ::fchown(fd, before.st_uid, before.st_gid) == 0)
            (void)::fchmod(fd, before.st_mode & 07777); // chown clears set-id bits; the mode is what it was
    }

    // What a killed save leaves is known for a save's own.
    std::optional<savestate::TemporaryNote> note;
    if (!inPlace)
        note.emplace(file.handle());

    // A short write is not yet an error: the next write tells why it stopped.
    const qint64 half = bytes.size() / 2;
    for (qint64 done = 0; done < bytes.size();) {
        if (done == half && writeStepHook())
            writeStepHook()();
        const qint64 end = done < half ? half : bytes.size();
        const qint64 written = file.write(bytes.constData() + done, end - done);
        if (written <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            return failedInPlace(why);
        }
        done += written;
    }
    // A write gives the file the clock's time, at best its tick: one that
    // lands in the tick of this save would leave the stamp as this save
    // left it. An mtime a nanosecond before this write's own is one that no
    // later write gives, so the writer of the file can tell it is still
    // what it wrote from the stamp alone.
    // Set before the sync to disk, which then takes it along.
    const qint64 mtime = stamp == WriteStamp::OwnMtime ? setMtimeBeforeLastWrite(file.handle()) : 0;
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
        return failedInPlace(file.errorString());
    if (previous)
        previous->done();
    SaveResult result;
    result.saved = true;
    result.mtime = mtime;
    return result;
}

bool canBeWritten(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) // the checks above, with the rights the save has
        return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) && ::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) == 0;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return errno == ENOENT && ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

int removeLeftoverTemporaries(const QString &path) { return savestate::removeNotedTemporaries(path); }

bool restoreInterruptedWrite(const QString &path) { return savestate::restoreCutFile(path); }

std::function<void()> setWriteStepHook(std::function<void()> hook)
{
    return std::exchange(writeStepHook(), std::move(hook));
}
