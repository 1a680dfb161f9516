// The scroll bar of the task list: its steps follow the rows.

#include "frmmain.h"

#include "labelarray.h"
#include "twips.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr double ScrollUnit = 15; // twips per unit of vscroll

} // namespace

void frmMain::setUpKeyboard() { updateScrollSteps(); }

// One row an arrow, the visible part a page, in scroll units.
void frmMain::updateScrollSteps()
{
    vscroll->setSingleStep(std::max(1, int(twips::height(lblFor->at(0)) / ScrollUnit)));
    vscroll->setPageStep(std::max(1, int(twips::height(pctClient) / ScrollUnit)));
}

bool frmMain::listEvent(QObject *watched, QEvent *event)
{
    if (watched == pctClient && event->type() == QEvent::Resize)
        updateScrollSteps();
    return false;
}
