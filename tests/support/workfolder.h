#pragma once

// A suite's case runs in a folder of its own: a temporary folder made the
// working directory, so tasks.txt is the case's own, and the one before
// restored when the case ends. With a fresh process store and sync, as a
// program that has just started has them.

#include "taskstore.h"
#include "tasksync.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class WorkFolder {
public:
    enum class Store { Kept, Fresh };

    explicit WorkFolder(Store store = Store::Kept)
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(dir.path());
        if (store == Store::Fresh) {
            resetTaskSync();
            taskStore() = TaskStore();
        }
    }
    ~WorkFolder()
    {
        // A case may have made the file read-only; the folder must go.
        QFile::setPermissions(dir.filePath(QString::fromLatin1(TaskFileName)), QFile::ReadOwner | QFile::WriteOwner);
        QDir::setCurrent(previous);
    }
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    bool isValid() const { return dir.isValid() && QDir::currentPath() == QDir(dir.path()).canonicalPath(); }
    QString path() const { return dir.path(); }
    QString filePath(const QString &name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
    QString previous;
};

} // namespace testsupport
