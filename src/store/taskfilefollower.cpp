#include "taskfilefollower.h"

#include "taskfile.h"
#include "tasksync.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>

TaskFileFollower::TaskFileFollower(QObject *parent)
    : QObject(parent), path(QString::fromLatin1(TaskFileName)), watcher(new QFileSystemWatcher(this)), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &TaskFileFollower::follow);
    // The folder too: a save by rename replaces the file that was watched.
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &TaskFileFollower::noticed);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &TaskFileFollower::noticed);
    watcher->addPath(QDir::currentPath());
    watchFile();
}

void TaskFileFollower::watchFile()
{
    // A file replaced by rename is a new inode: the watch on the old one is gone.
    if (QFileInfo::exists(path) && !watcher->files().contains(path))
        watcher->addPath(path);
}

void TaskFileFollower::noticed()
{
    watchFile();
    if (!waiting.isValid())
        waiting.start();
    // Wait for the writes to stop, but not past the longest wait.
    const qint64 left = MaxWaitMs - waiting.elapsed();
    timer->start(int(std::clamp<qint64>(left, 0, QuietMs)));
}

void TaskFileFollower::follow()
{
    watchFile();
    if (paused > 0) {
        missed = true;
        return;
    }
    waiting.invalidate();
    if (taskFileChanged())
        emit changed();
}

void TaskFileFollower::retrySoon()
{
    if (!waiting.isValid())
        waiting.start();
    timer->start(RetryMs);
}

void TaskFileFollower::pause() { ++paused; }

void TaskFileFollower::resume()
{
    if (paused == 0 || --paused > 0)
        return;
    if (missed || timer->isActive()) {
        missed = false;
        timer->start(0);
    }
}
