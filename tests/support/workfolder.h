#pragma once

// A suite's case runs in a folder of its own: a temporary folder made the
// working directory, so tasks.txt is the case's own, and the one before
// restored when the case ends. With the suites' locale (English, United
// States) and, when given, a fixed today; with a fresh process store and
// sync, as a program that has just started has them, when asked. All of it
// is put back as it was when the folder goes.

#include "calendar.h"
#include "taskstore.h"
#include "tasksync.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class WorkFolder {
public:
    enum class Store { Kept, Fresh };

    explicit WorkFolder(Store store = Store::Kept, QDate today = QDate())
        : previous(QDir::currentPath()), previousLocale(QLocale())
    {
        QDir::setCurrent(dir.path());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (today.isValid()) {
            clockSet = true;
            previousClock = calendar::setClockHook([today] { return today; });
        }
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
        QLocale::setDefault(previousLocale);
        if (clockSet)
            calendar::setClockHook(previousClock);
    }
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    bool isValid() const { return dir.isValid() && QDir::currentPath() == QDir(dir.path()).canonicalPath(); }
    QString path() const { return dir.path(); }
    QString filePath(const QString &name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
    QString previous;
    QLocale previousLocale;
    bool clockSet = false;
    calendar::Clock previousClock;
};

} // namespace testsupport
