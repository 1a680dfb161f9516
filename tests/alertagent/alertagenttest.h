#pragma once

// Shared by the agent's tests: a fixed today, task files written from a few
// lines, and a private runtime directory for the page.

#include "calendar.h"
#include "taskfile.h"
#include "taskstore.h"

#include "testfiles.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace alerttest {

// A Sunday.
inline QDate fixedToday() { return QDate(2024, 3, 10); }

struct TaskLine {
    QString title;
    int dueInDays;
    QString description = QString();
};

struct RuleLine {
    int days;
    qint32 color;
    bool popup;
};

inline QByteArray taskFile(const std::vector<TaskLine> &tasks, const std::vector<RuleLine> &rules, QDate today)
{
    auto store = std::make_unique<TaskStore>();
    for (const TaskLine &line : tasks) {
        Task &task = store->tasks[store->taskCount++];
        const QDate due = today.addDays(line.dueInDays);
        task.title = line.title;
        task.forName = QStringLiteral("Someone");
        task.year = qint16(due.year());
        task.month = qint16(due.month());
        task.day = qint16(due.day());
        task.hour = 9;
        task.description = line.description;
    }
    for (const RuleLine &line : rules) {
        AlertRule &rule = store->rules[store->ruleCount++];
        rule.value = qint16(line.days);
        rule.unit = QStringLiteral("d");
        rule.color = line.color;
        rule.popup = line.popup ? -1 : 0;
    }
    return serializeTasks(*store);
}

using testsupport::writeFile;

// A runtime directory as the session has it: the user's own, mode 0700.
struct RuntimeDir {
    QTemporaryDir dir;
    RuntimeDir()
    {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString page() const { return dir.filePath(QStringLiteral("al.html")); }
};

} // namespace alerttest
