#include "taskfilefollower.h"

#include "taskfile.h"
#include "tasksync.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>

TaskFileFollower::TaskFileFollower(QObject *parent)
    : TaskFileFollower(QString::fromLatin1(TaskFileName), Defaults, &taskFileChanged, parent)
{
}

TaskFileFollower::TaskFileFollower(const QString &path, Timings timings, Check check, QObject *parent)
    : QObject(parent)
    , path(path)
    , times(timings)
    , check(std::move(check))
    , watcher(new QFileSystemWatcher(this))
    , timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &TaskFileFollower::follow);
    // The folder too: a save by rename replaces the file that was watched.
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &TaskFileFollower::noticed);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &TaskFileFollower::noticed);
    watcher->addPath(QFileInfo(path).absolutePath());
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
    const qint64 left = times.maxWaitMs - waiting.elapsed();
    timer->start(int(std::clamp<qint64>(left, 0, times.quietMs)));
}

void TaskFileFollower::follow()
{
    watchFile();
    if (paused > 0) {
        missed = true;
        emit looked(false);
        return;
    }
    waiting.invalidate();
    const bool news = check && check();
    emit looked(news);
    if (news)
        emit changed();
}

void TaskFileFollower::retrySoon()
{
    if (!waiting.isValid())
        waiting.start();
    timer->start(times.retryMs);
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
