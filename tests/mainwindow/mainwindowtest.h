#pragma once

// Shared by the main window's tests: task files from a few lines, the main
// window opened on one, and its controls; each case runs in a
// testsupport::WindowCase.

#include "builders.h"
#include "calendar.h"
#include "controls.h"
#include "windowcase.h"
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

using testsupport::fixedToday;
using testsupport::Green;
using testsupport::Red;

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
    std::vector<Task> made;
    for (const TaskLine &line : tasks)
        made.push_back(testsupport::task(line.title, line.due, line.at, line.forName, line.description));
    std::vector<AlertRule> madeRules;
    for (const RuleLine &line : rules)
        madeRules.push_back(testsupport::daysRule(line.days, line.color, line.popup));
    return testsupport::taskFileOf(made, madeRules);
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

// Sets up a suite: the locale and a fixed today already for its data
// functions, and Exit made harmless.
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
