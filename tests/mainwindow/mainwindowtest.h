#pragma once

// Shared by the main window's tests: a task file in a temporary current
// directory, a fixed today, and answers to modal dialogs.

#include "calendar.h"
#include "controls.h"
#include "workfolder.h"
#include "frmmain.h"
#include "labelarray.h"
#include "mainlayout.h"
#include "modal.h"
#include "tasklist.h"
#include "testfiles.h"
#include "taskstore.h"
#include "tasksync.h"
#include "twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace mwtest {

inline QDate fixedToday() { return QDate(2024, 3, 15); }

// Colours as the rules keep them, 0x00BBGGRR.
constexpr qint32 Red = 0x0000ff;
constexpr qint32 Green = 0x008000;

struct TaskLine {
    QString title;
    QString forName;
    QDate due;
    QTime at = QTime(9, 0);
    QString description;
};

struct RuleLine {
    qint16 days;
    qint32 color;
    bool popup = false;
};

inline QByteArray taskFile(const std::vector<TaskLine> &tasks, const std::vector<RuleLine> &rules = {})
{
    auto store = std::make_unique<TaskStore>();
    for (const TaskLine &line : tasks) {
        Task &task = store->tasks[store->taskCount++];
        task.title = line.title;
        task.forName = line.forName;
        task.year = qint16(line.due.year());
        task.month = qint16(line.due.month());
        task.day = qint16(line.due.day());
        task.hour = qint16(line.at.hour());
        task.minute = qint16(line.at.minute());
        task.second = qint16(line.at.second());
        task.description = line.description;
    }
    for (const RuleLine &line : rules) {
        AlertRule &rule = store->rules[store->ruleCount++];
        rule.value = line.days;
        rule.unit = QStringLiteral("d");
        rule.color = line.color;
        rule.popup = line.popup ? -1 : 0;
    }
    return serializeTasks(*store);
}

// n tasks due on consecutive days from today, titled "Task 01", "Task 02", ...
inline std::vector<TaskLine> numberedTasks(int n)
{
    std::vector<TaskLine> tasks;
    for (int i = 1; i <= n; ++i)
        tasks.push_back({QStringLiteral("Task %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Someone"),
                         fixedToday().addDays(i), QTime(9, 0), QStringLiteral("Description %1").arg(i)});
    return tasks;
}

inline QByteArray readTaskFile() { return testsupport::readFile(QString::fromLatin1(TaskFileName)); }

inline bool writeTaskFile(const QByteArray &bytes)
{
    QFile::setPermissions(QString::fromLatin1(TaskFileName), QFile::ReadOwner | QFile::WriteOwner);
    return testsupport::writeFile(QString::fromLatin1(TaskFileName), bytes);
}

// A main window loaded from this task file and shown on screen.
inline std::unique_ptr<frmMain> openMainWindow(const QByteArray &file)
{
    if (!writeTaskFile(file))
        qFatal("cannot write the task file");
    auto window = std::make_unique<frmMain>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("window not exposed");
    return window;
}

using testsupport::ModalAnswer;
using testsupport::withDialog;

// Sets up each test: the locale, a fixed today, a fresh temporary directory
// as the current directory, and Exit made harmless.
struct Environment {
    static int &ends()
    {
        static int count = 0;
        return count;
    }
    static void recordEnd() { ++ends(); }

    static void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        calendar::setClockHook(&fixedToday);
        frmMain::setEndProgramHook(&recordEnd);
    }
};

using WorkDir = testsupport::WorkFolder;

// Outer size in twips as the layout sees it: the client area plus the frame
// allowances.
inline void setOuterSize(frmMain &window, double width, double height)
{
    const int client = twips::toPixels(width - mainlayout::FrameAllowanceWidth);
    const int clientHeight = twips::toPixels(height - mainlayout::FrameAllowanceHeight);
    window.resize(client, clientHeight + window.menuBar()->heightForWidth(client));
}

using testsupport::control;

// A column of the list: lblTitle, lblFor or lblDue.
inline LabelArray *labels(const QObject &window, const char *name) { return control<LabelArray>(window, name); }

inline QAction *action(const QObject &window, const char *name) { return control<QAction>(window, name); }
inline QMenu *menu(const QObject &window, const char *name) { return control<QMenu>(window, name); }

inline TaskList *taskList(const QObject &window) { return control<TaskList>(window, "pctContainer"); }

// The centre of a row's label, in the list panel.
inline QPoint centreOf(ArrayLabel label) { return label.geometry().center(); }

} // namespace mwtest
