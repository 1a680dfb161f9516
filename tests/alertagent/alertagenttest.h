#pragma once

// Shared by the agent's tests: task files written from a few lines, and a
// private runtime directory for the page.

#include "calendar.h"
#include "taskfile.h"
#include "taskstore.h"

#include "builders.h"
#include "testfiles.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace alerttest {

using testsupport::fixedSunday;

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
    std::vector<Task> made;
    for (const TaskLine &line : tasks)
        made.push_back(testsupport::task(line.title, today.addDays(line.dueInDays), QTime(9, 0),
                                         QStringLiteral("Someone"), line.description));
    std::vector<AlertRule> madeRules;
    for (const RuleLine &line : rules)
        madeRules.push_back(testsupport::daysRule(line.days, line.color, line.popup));
    return testsupport::taskFileOf(made, madeRules);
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
