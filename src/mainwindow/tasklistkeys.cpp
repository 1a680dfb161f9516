// The task list from the keyboard: moving the selection, the keys for the
// row's commands, the scroll bar's steps and the focus frame.

#include "tasklist.h"

#include "labelarray.h"
#include "mainlayout.h"
#include "twips.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace mainlayout;

// Whole rows that the visible part of the list holds, at least one.
int TaskList::rowsPerPage() const
{
    const double rowHeight = twips::height(lblFor->at(0));
    if (rowHeight <= 0)
        return 1;
    return std::max(1, int(twips::height(pctClient) / rowHeight));
}

// One row an arrow, the visible part a page, in scroll units.
void TaskList::updateScrollSteps()
{
    vscroll->setSingleStep(std::max(1, int(twips::height(lblFor->at(0)) / ScrollUnit)));
    vscroll->setPageStep(std::max(1, int(twips::height(pctClient) / ScrollUnit)));
}

void TaskList::paintEvent(QPaintEvent *event)
{
    if (lstContainer->hasFocus())
        paintFocusFrame();
    else
        QFrame::paintEvent(event);
}

// The panel's border, drawn in the highlight colour while the list has the
// focus: the rows fill everything inside it.
void TaskList::paintFocusFrame()
{
    QPainter painter(this);
    const QRect outer = rect();
    const QRect inner = contentsRect();
    const QColor colour = palette().color(QPalette::Highlight);
    painter.fillRect(QRect(outer.topLeft(), QPoint(outer.right(), inner.top() - 1)), colour);
    painter.fillRect(QRect(QPoint(outer.left(), inner.bottom() + 1), outer.bottomRight()), colour);
    painter.fillRect(QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())), colour);
    painter.fillRect(QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())), colour);
}

bool TaskList::list_KeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // After a Delete nothing is selected, and the keys go on from the row
    // that took the deleted one's place.
    const int from = currentRow();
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
        // As Edit...: without a selection there is no task to open.
        if (selected > 0)
            emit activated(selected);
        break;
    case Qt::Key_Menu:
        popUpShortMenu();
        break;
    case Qt::Key_Delete:
        emit deleteRequested();
        break;
    default:
        return false;
    }
    return true;
}

// As a click on the row does, with the row brought into view.
void TaskList::selectFromKeyboard(int row)
{
    const int count = rowCount();
    if (count < 1)
        return;
    row = std::clamp(row, 1, count);
    highlight(row);
    scrollTo(row);
}

// The least scrolling that shows the whole row; the first row brings the
// header buttons back with it.
void TaskList::scrollTo(int row)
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
void TaskList::popUpShortMenu()
{
    if (selected < 1 || selected > rowCount())
        return;
    scrollTo(selected);
    const ArrayLabel label = lblTitle->at(selected);
    emit contextMenuRequested(
        lstContainer->mapToGlobal(QPoint(label.x() + label.height() / 2, label.y() + label.height())));
}
