// The menus' commands, and putting a deleted task back.

#include "frmmain.h"

#include "frmalerts.h"
#include "frmtask.h"
#include "messages.h"
#include "tasklist.h"
#include "taskstore.h"
#include "taskfilefollower.h"
#include "tasksync.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>

void frmMain::deleteTask()
{
    TaskStore &store = taskStore();
    const int r = pctContainer->selectedRow();
    TaskChange change;
    if (r > 0) {
        const int slot = TaskList::slotOf(r);
        change = TaskChange::deleted(store.tasks[slot]);
        pctContainer->clear();
        store.removeTask(slot);
        drawList();
        // The place in the list is kept: the next row, or the last one.
        pctContainer->setCurrentRow(std::min<int>(r, store.taskCount));
    }
    // The store keeps the deletion when the file cannot take it; the user is
    // told, and it is tried again once the file settles.
    const TaskFileFollower::Pause pause(follower);
    const SyncResult saved = saveChange(change, askAboutConflicts(this));
    if (!saved) {
        if (!saved.declined)
            warnSaveWaits(this, reasonText(saved.save));
        keepTryingToSave();
        return;
    }
    if (saved.merged) {
        drawList();
        noteMerged(this, saved);
    }
    savedForSync();
}

frmTask *frmMain::taskEditor()
{
    // Created on first use and afterwards only shown again; owned by this
    // window, so it stays over it, opens centred on it and has no taskbar
    // entry of its own.
    if (!frmTaskWindow)
        frmTaskWindow = new frmTask([this] { drawList(); }, this);
    return frmTaskWindow;
}

frmAlerts *frmMain::ruleEditor()
{
    if (!frmAlertsWindow)
        frmAlertsWindow = new frmAlerts([this] { drawList(); }, this);
    return frmAlertsWindow;
}

void frmMain::menu_new_Click()
{
    TaskStore &store = taskStore();
    if (store.taskCount >= MaxTasks) {
        QMessageBox box(QMessageBox::Information, tr("Tolvane"),
                        tr("The task list is full.\r\n"
                           "Tolvane keeps at most %1 tasks; delete one to make room.")
                            .arg(MaxTasks),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    store.taskCount = qint16(store.taskCount + 1);
    store.tasks[store.taskCount - 1] = Task{};
    frmTask *editor = taskEditor();
    editor->prepare(store.taskCount, true);
    bool saved = false;
    {
        const TaskFileFollower::Pause pause(follower);
        saved = editor->exec() == QDialog::Accepted;
    }
    if (saved)
        savedForSync();
    keepTryingToSave();
}

void frmMain::menu_modify_Click()
{
    if (const int row = pctContainer->selectedRow(); row > 0) {
        frmTask *editor = taskEditor();
        editor->prepare(row);
        bool saved = false;
        {
            const TaskFileFollower::Pause pause(follower);
            saved = editor->exec() == QDialog::Accepted;
        }
        if (saved)
            savedForSync();
        keepTryingToSave();
    }
}

// The press that opened the menu selected the row; without one there is no
// slot to bind, as for Edit... itself.
void frmMain::menu_modify2_Click() { menu_modify_Click(); }

void frmMain::menu_manage_Click()
{
    frmAlerts *editor = ruleEditor();
    editor->drawAlert(0);
    bool saved = false;
    {
        const TaskFileFollower::Pause pause(follower);
        saved = editor->exec() == QDialog::Accepted;
    }
    if (saved)
        savedForSync();
    keepTryingToSave();
}

void frmMain::menu_about_Click()
{
    const QString text = tr("Tolvane Beta version -0.0001a\r\n"
                            "Written by the Tolvane authors.\r\n"
                            "Thank you for keeping your deadlines with Tolvane!");
    QMessageBox box(QMessageBox::NoIcon, tr("About..."), text, QMessageBox::Ok, this);
    box.exec();
}

void frmMain::menu_exi_Click()
{
    if (!readyToEnd())
        return;
    // At once, also in the middle of a round with the server.
    if (sync)
        sync->quitting();
    endProgram();
}

void frmMain::menu_delete_Click()
{
    const int row = pctContainer->selectedRow();
    if (row >= 1 && row <= taskStore().taskCount) {
        lastDeleted = taskStore().tasks[size_t(TaskList::slotOf(row))];
        menu_undo->setEnabled(true);
    }
    deleteTask();
}

// The task comes back where the current order puts it, selected, and is
// saved as a task added, on top of whatever another program wrote since.
void frmMain::menu_undo_Click()
{
    TaskStore &store = taskStore();
    if (!lastDeleted || store.taskCount >= MaxTasks)
        return;
    const Task task = *lastDeleted;
    lastDeleted.reset();
    menu_undo->setEnabled(false);
    store.tasks[size_t(store.taskCount)] = task;
    store.taskCount = qint16(store.taskCount + 1);
    const auto reselect = [this, &store, &task] {
        drawList();
        for (int row = 1; row <= pctContainer->rowCount(); ++row) {
            if (sameTask(store.tasks[size_t(TaskList::slotOf(row))], task)) {
                pctContainer->select(row);
                pctContainer->scrollTo(row);
                break;
            }
        }
    };
    // Drawn first: the file takes the tasks in the order shown.
    reselect();
    const TaskFileFollower::Pause pause(follower);
    const SyncResult saved = saveChange(TaskChange::added(task), askAboutConflicts(this));
    if (saved.merged)
        reselect();
    if (!saved) {
        if (!saved.declined)
            warnSaveWaits(this, reasonText(saved.save));
        keepTryingToSave();
    } else {
        noteMerged(this, saved);
        savedForSync();
    }
}
