// The task list from the keyboard: focus, moving the selection, its
// commands, the scroll bar's steps, and putting a deleted task back.

#include "frmmain.h"

#include "labelarray.h"
#include "mainlayout.h"
#include "messages.h"
#include "taskfile.h"
#include "taskfilefollower.h"
#include "taskstore.h"
#include "tasksync.h"
#include "twips.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace mainlayout;

namespace {

// Disabled items can still be highlighted from the keyboard, so that a
// disabled Undo Delete stands between Exit and Delete for the arrow keys.
class DisabledItemsReachable : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void frmMain::setUpKeyboard()
{
    menu_new->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    menu_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    menu_exi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    menu_undo->setEnabled(false);

    auto *reachable = new DisabledItemsReachable(style()->name());
    // Owned by the window, so that it outlives the menu that uses it.
    reachable->setParent(this);
    Menu_Tasks->setStyle(reachable);

    updateScrollSteps();
}

int frmMain::rowCount() const { return std::min(lblFor->count() - 1, MaxTasks); }

// Whole rows that the visible part of the list holds, at least one.
int frmMain::rowsPerPage() const
{
    const double rowHeight = twips::height(lblFor->at(0));
    if (rowHeight <= 0)
        return 1;
    return std::max(1, int(twips::height(pctClient) / rowHeight));
}

// One row an arrow, the visible part a page, in scroll units.
void frmMain::updateScrollSteps()
{
    vscroll->setSingleStep(std::max(1, int(twips::height(lblFor->at(0)) / ScrollUnit)));
    vscroll->setPageStep(std::max(1, int(twips::height(pctClient) / ScrollUnit)));
}

bool frmMain::listEvent(QObject *watched, QEvent *event)
{
    if (watched == lstContainer) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return list_KeyDown(static_cast<QKeyEvent *>(event));
        case QEvent::ContextMenu:
            // The window system may send one for the Menu key besides the
            // key itself, which already opens the menu at the row.
            return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            pctContainer->update();
            break;
        default:
            break;
        }
    } else if (watched == pctContainer && event->type() == QEvent::Paint && lstContainer->hasFocus()) {
        paintFocusFrame();
        return true;
    } else if (watched == pctClient && event->type() == QEvent::Resize) {
        updateScrollSteps();
    }
    return false;
}

// The panel's border, drawn in the highlight colour while the list has the
// focus: the rows fill everything inside it.
void frmMain::paintFocusFrame()
{
    QPainter painter(pctContainer);
    const QRect outer = pctContainer->rect();
    const QRect inner = pctContainer->contentsRect();
    const QColor colour = pctContainer->palette().color(QPalette::Highlight);
    painter.fillRect(QRect(outer.topLeft(), QPoint(outer.right(), inner.top() - 1)), colour);
    painter.fillRect(QRect(QPoint(outer.left(), inner.bottom() + 1), outer.bottomRight()), colour);
    painter.fillRect(QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())), colour);
    painter.fillRect(QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())), colour);
}

bool frmMain::list_KeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int from = selectedRow;
    if (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
        popUpShortMenu();
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
        selectFromKeyboard(from - 1);
        break;
    case Qt::Key_Down:
        selectFromKeyboard(from + 1);
        break;
    case Qt::Key_PageUp:
        selectFromKeyboard(from - rowsPerPage());
        break;
    case Qt::Key_PageDown:
        selectFromKeyboard(from + rowsPerPage());
        break;
    case Qt::Key_Home:
        selectFromKeyboard(1);
        break;
    case Qt::Key_End:
        selectFromKeyboard(rowCount());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        menu_modify_Click();
        break;
    case Qt::Key_Menu:
        popUpShortMenu();
        break;
    case Qt::Key_Delete:
        menu_delete_Click();
        break;
    default:
        return false;
    }
    return true;
}

// As a click on the row does, with the row brought into view.
void frmMain::selectFromKeyboard(int row)
{
    const int count = rowCount();
    if (count < 1)
        return;
    row = std::clamp(row, 1, count);
    highlight(row);
    scrollIntoView(row);
}

// The least scrolling that shows the whole row; the first row brings the
// header buttons back with it.
void frmMain::scrollIntoView(int row)
{
    if (row < 1 || row > rowCount())
        return;
    if (row == 1) {
        vscroll->setValue(0);
        return;
    }
    const ArrayLabel label = lblFor->at(row);
    const double top = twips::top(label);
    const double bottom = top + twips::height(label);
    const double viewTop = vscroll->value() * ScrollUnit;
    const double viewHeight = twips::height(pctClient);
    if (top < viewTop)
        vscroll->setValue(int(std::floor(top / ScrollUnit)));
    else if (bottom > viewTop + viewHeight)
        vscroll->setValue(int(std::ceil((bottom - viewHeight) / ScrollUnit)));
}

// At the selected row, as a right-button press on it would; without a
// selection there is no row for its commands.
void frmMain::popUpShortMenu()
{
    if (selectedRow < 1 || selectedRow > rowCount())
        return;
    scrollIntoView(selectedRow);
    const ArrayLabel label = lblTitle->at(selectedRow);
    menu_short->popup(lstContainer->mapToGlobal(QPoint(label.x() + label.height() / 2, label.y() + label.height())));
}

void frmMain::menu_delete_Click()
{
    if (selectedRow >= 1 && selectedRow <= taskStore().taskCount) {
        lastDeleted = taskStore().tasks[size_t(selectedRow - 1)];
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
        for (int row = 1; row <= rowCount(); ++row) {
            if (sameTask(store.tasks[size_t(row - 1)], task)) {
                selectFromKeyboard(row);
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
    if (!saved)
        warnNotSaved(this, saved.save.errorString);
    else
        noteMerged(this, saved);
}
