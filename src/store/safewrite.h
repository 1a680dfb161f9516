#pragma once

#include "fileproblem.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct SaveResult {
    bool saved = false;
    // The file changed while the save was under way: nothing was written.
    bool moved = false;
    FileProblem problem = FileProblem::None;
    QString errorString; // in English
    // The mtime the file was given, nanoseconds since the epoch: one just
    // before that of its own last write, which no later write can give it
    // (see FileStamp::ownMtime); 0 when it could not be set.
    qint64 mtime = 0;
    explicit operator bool() const { return saved; }
};

// A save that did not happen, and why.
SaveResult saveFailed(FileProblem problem, const QString &why);

// Replaces the file at `path` with `bytes` so that a reader sees either the
// old or the new contents, never a part. Every step is checked: a short
// write, a failed flush or a failed rename is an error. Where the folder
// cannot take a temporary file but the file itself is writable, the file is
// written in place instead, its previous contents kept until it is done
// (see restoreInterruptedWrite). A file owned by someone else keeps its owner and
// mode when the writer may set them (root saving in a user's folder).
// `unchanged`, when given, is asked at the last moment before the file is
// replaced (after the new bytes are on disk, before the rename); false
// leaves the file as it is, and the result says it moved. With OwnMtime the
// file gets an mtime by which its writer knows it later (SaveResult::mtime).
enum class WriteStamp { Plain, OwnMtime };
[[nodiscard]] SaveResult writeFileSafely(const QString &path, const QByteArray &bytes,
                                         const std::function<bool()> &unchanged = {},
                                         WriteStamp stamp = WriteStamp::Plain);

// Whether writeFileSafely could write `path` as it is now: not a folder, not
// a file it may not write, not missing in a folder it may not write.
bool canBeWritten(const QString &path);

// A save killed between naming its temporary file and the rename leaves
// "<path>.XXXXXX" behind. Removes those that a save of this user noted
// beside the program's state and that no process has open; a file by such
// a name that no save noted is a copy the user made, and stays. Returns
// how many were removed.
int removeLeftoverTemporaries(const QString &path);

// A save that wrote `path` in place (its folder takes no temporary file)
// keeps what it held beside the program's state until it is done. When the
// save was killed before that, the file is cut: this puts it back as it
// was. True when it did.
bool restoreInterruptedWrite(const QString &path);

// Called halfway through the bytes of every save; for tests that end a
// save there, as a kill would.
std::function<void()> setWriteStepHook(std::function<void()> hook);
