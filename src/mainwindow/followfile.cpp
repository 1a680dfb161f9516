// Following tasks.txt while the window is idle, as other programs write it.

#include "frmmain.h"

#include "messages.h"
#include "taskfilefollower.h"
#include "tasklist.h"
#include "taskstore.h"
#include "tasksync.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace {
// How often a change the file refused is tried again while another program
// holds the file.
constexpr int SaveRetryMs = 250;
} // namespace

void frmMain::watchTaskFile()
{
    follower = new TaskFileFollower(this);
    follower->setObjectName(QStringLiteral("follower"));
    connect(follower, &TaskFileFollower::changed, this, &frmMain::followOutsideChange);
    // A save that waits for another writer shows that it is busy.
    setSettleWaitHook([](bool waiting) {
        if (waiting) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        } else {
            QApplication::restoreOverrideCursor();
        }
    });
}

// Another program wrote the file while the window was idle: show what it
// holds now, with the same task selected. The editors pause the follower,
// and their Ok puts the change on top of what it finds.
void frmMain::followOutsideChange()
{
    TaskStore &store = taskStore();
    const int row = pctContainer->selectedRow();
    const std::optional<Task> selected =
        row > 0 && row <= store.taskCount ? std::optional<Task>(store.tasks[TaskList::slotOf(row)]) : std::nullopt;
    const ReloadResult reread = reloadTasks();
    if (reread.busy) {
        follower->retrySoon();
        return;
    }
    if (reread.shrank) {
        askAboutShrunkFile(reread.tasksBefore, reread.tasksNow, reread.cut);
        return;
    }
    if (shrinkBox)
        shrinkBox->close(); // whole again, or read as it is: nothing left to ask
    if (!reread.nothingLost() || reread.status != LoadResult::Status::Loaded) {
        // Told once, and only while this window is the active one, so that
        // no other application loses the focus to it.
        const QString text = reloadFailureToTell(reread);
        if (!text.isEmpty()) {
            QMessageBox *box = reloadWarning(this, text);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::NonModal);
            showWhenActive(box);
        }
        return;
    }
    (void)reloadFailureToTell(reread); // read again: a later failure is news
    const bool saved = taskChangesWaiting() && saveWaiting();
    if (!reread.updated && !saved)
        return;
    // The same task selected again, in the one draw.
    pctContainer->drawSelecting(selected ? &*selected : nullptr);
}

void frmMain::keepTryingToSave()
{
    if (!taskChangesWaiting())
        return;
    if (!saveRetry) {
        saveRetry = new QTimer(this);
        saveRetry->setObjectName(QStringLiteral("saveRetry"));
        saveRetry->setInterval(SaveRetryMs);
        connect(saveRetry, &QTimer::timeout, this, &frmMain::tryWaitingChange);
    }
    saveRetry->start();
}

// No change is made while a dialog is open; otherwise the file is read
// again, and what waits goes on top of it.
void frmMain::tryWaitingChange()
{
    if (!taskChangesWaiting()) {
        saveRetry->stop();
        return;
    }
    if (!follower->isPaused() && !QApplication::activeModalWidget())
        followOutsideChange();
}

// Saves what waits on top of the file just read, without a question: the
// answers that lose nothing. True when the list may differ now.
bool frmMain::saveWaiting()
{
    const TaskFileFollower::Pause pause(follower);
    const SyncResult saved = saveWaitingChange();
    // Another program still at it: the timer tries again. Anything else is
    // tried again when the file changes.
    if ((saved || !saved.unsettled) && saveRetry)
        saveRetry->stop();
    if (saved)
        savedForSync();
    return saved.merged;
}

bool frmMain::readyToEnd()
{
    if (!taskChangesWaiting())
        return true;
    const TaskFileFollower::Pause pause(follower);
    const SyncResult saved = saveWaitingChange(askAboutConflicts(this), -1);
    if (saved.merged)
        drawList();
    return saved || confirmQuitUnsaved(this, reasonText(saved.save));
}

// The file lost most of its tasks while the window was idle: the list stays
// as it is and nothing is written until the user says which is right.
void frmMain::askAboutShrunkFile(int tasksBefore, int tasksNow, bool cut)
{
    if (shrinkBox)
        return; // asked once
    QMessageBox *box = shrinkQuestion(this, tasksBefore, tasksNow, cut);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    shrinkBox = box;
    connect(box, &QMessageBox::buttonClicked, this, [this](QAbstractButton *button) {
        if (button->objectName() == QLatin1String("takeFile")) {
            const TaskFileFollower::Pause pause(follower);
            const ReloadResult taken = reloadTasks(true, 1000);
            if (taken.updated) {
                drawList();
                selectTask(std::nullopt);
            }
        } else {
            const TaskFileFollower::Pause pause(follower);
            const SyncResult written = writeBackTasks();
            if (!written)
                warnNotSaved(this, reasonText(written.save));
            else
                savedForSync();
        }
    });
    showWhenActive(box);
}

void frmMain::showWhenActive(QMessageBox *box)
{
    if (isActiveWindow()) {
        box->show();
        return;
    }
    if (waitingForActivation)
        waitingForActivation->deleteLater();
    waitingForActivation = box;
}

void frmMain::showWaitingMessage()
{
    if (QMessageBox *box = waitingForActivation) {
        waitingForActivation = nullptr;
        box->show();
    }
}

void frmMain::selectTask(const std::optional<Task> &task)
{
    const TaskStore &store = taskStore();
    if (task) {
        for (int row = 1; row <= store.taskCount; ++row) {
            if (sameTask(store.tasks[TaskList::slotOf(row)], *task)) {
                if (pctContainer->selectedRow() != row)
                    pctContainer->select(row);
                return;
            }
        }
    }
    // Gone elsewhere: no row stands for it any more, nor does the pane.
    pctContainer->deselect();
}
