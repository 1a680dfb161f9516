// Following tasks.txt while the window is idle, as other programs write it.

#include "frmmain.h"

#include "taskstore.h"
#include "tasksync.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <optional>

void frmMain::watchTaskFile()
{
    // The folder too: a save by rename replaces the file that was watched.
    watcher = new QFileSystemWatcher(this);
    followTimer = new QTimer(this);
    followTimer->setSingleShot(true);
    connect(followTimer, &QTimer::timeout, this, &frmMain::followOutsideChange);
    // A burst of writes settles before the file is read.
    const auto soon = [this] { followTimer->start(200); };
    connect(watcher, &QFileSystemWatcher::fileChanged, this, soon);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, soon);
    watcher->addPath(QDir::currentPath());
    if (QFileInfo::exists(QString::fromLatin1(TaskFileName)))
        watcher->addPath(QString::fromLatin1(TaskFileName));
}

// Another program wrote the file while the window was idle: show what it
// holds now, with the same task selected. While a dialog is open the file is
// left for its Ok, which puts the change on top of what it finds.
void frmMain::followOutsideChange()
{
    const QString path = QString::fromLatin1(TaskFileName);
    if (QFileInfo::exists(path) && !watcher->files().contains(path))
        watcher->addPath(path); // a replaced file is a new one to watch
    if (QApplication::activeModalWidget()) {
        followTimer->start(1000);
        return;
    }
    if (!taskFileChanged())
        return;
    TaskStore &store = taskStore();
    const std::optional<Task> selected =
        selectedRow > 0 && selectedRow <= store.taskCount ? std::optional<Task>(store.tasks[selectedRow - 1]) : std::nullopt;
    const LoadResult reread = reloadTasks();
    if (!reread.ok() || reread.status != LoadResult::Status::Loaded)
        return; // the next save writes back what the list shows
    drawList();
    selectTask(selected);
}

void frmMain::selectTask(const std::optional<Task> &task)
{
    if (!task)
        return;
    const TaskStore &store = taskStore();
    for (int i = 0; i < store.taskCount; ++i) {
        if (sameTask(store.tasks[i], *task)) {
            if (selectedRow != i + 1)
                highlight(i + 1);
            return;
        }
    }
    // Gone elsewhere: no row stands for it any more.
    selectedRow = 0;
    drawList();
}
