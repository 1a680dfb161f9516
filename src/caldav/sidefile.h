#pragma once

#include <taskstore.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What ties a task file to its calendar, kept beside it in
// $XDG_STATE_HOME/tolvane/: tasks.txt holds no ids. One file a task file,
// named by a hash of its canonical path, which it also holds. Its text is
// UTF-8 lines of space-separated fields, each percent-encoded:
//
//   tolvane-sync 1
//   file <canonical path of the task file>
//   calendar <url>
//   token <sync-token>
//   ctag <ctag>
//   task <uid> <href> <etag> <9 fields ours> <9 fields theirs> <item text>
//   ...
//   aside <href> <etag> <why>
//   ...
//   saving <n> <m>                      while tasks.txt is being saved:
//   before <9 fields>  (n lines)        what it held,
//   after <9 fields>   (m lines)        and what it is to hold
//   end <number of task lines>
//
// The 9 fields are the title, for, description and the six due numbers;
// "ours" are the task's values last in step, "theirs" the server's (which
// may hold what the file cannot). The "aside" lines are the calendar's items
// that are in no task (done, recurring, no task, not read, or beyond the
// list's room), so that a full listing need not fetch them again. A file
// that does not read whole is damaged, never taken for "nothing linked yet".
namespace caldav {

struct LinkedTask {
    QString uid;
    QString href;
    QString etag; // empty until the server has the item
    Task ours;
    Task theirs;
    QByteArray itemText; // the item as last read or written, when known
};

// An item of the calendar that is in no task, as it was when last seen.
struct AsideItem {
    enum class Why { done, recurring, notTask, unreadable, noRoom };
    QString href;
    QString etag;
    Why why = Why::done;
};

struct SyncState {
    QString taskFile; // canonical path
    QString calendar;
    QString syncToken;
    QString ctag;
    QList<LinkedTask> tasks;
    QList<AsideItem> aside;
    // Written before tasks.txt is saved, and gone once it is: the tasks'
    // lines are then those of what it is to hold. A round that finds it
    // does the save again, merged with whatever the file holds now.
    bool saving = false;
    QList<Task> fileBefore;
    QList<Task> fileAfter;
};

struct SideFileRead {
    enum class Status { missing, ok, damaged };
    Status status = Status::missing;
    SyncState state;
    QString error;
};

// The side file of a task file: empty when the state folder is unknown.
QString sideFilePath(const QString &canonicalTaskFile);

QByteArray serializeSyncState(const SyncState &state);
[[nodiscard]] SideFileRead parseSyncState(const QByteArray &bytes);

// Read and written without following a symbolic link; written through the
// store's safe writer. A state of another task file is damaged.
[[nodiscard]] SideFileRead readSideFile(const QString &path, const QString &canonicalTaskFile);
struct SideFileWrite {
    bool written = false;
    QString error;
    explicit operator bool() const { return written; }
};
[[nodiscard]] SideFileWrite writeSideFile(const QString &path, const SyncState &state);

} // namespace caldav
