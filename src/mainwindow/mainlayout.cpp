// Where the controls go as the window changes size, and the list scrolling.

#include "frmmain.h"

#include "labelarray.h"
#include "mainlayout.h"
#include "taskstore.h"
#include "twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include <cmath>

using namespace mainlayout;

namespace {

// A size the toolkit cannot take is skipped: the control keeps its value.
void setWidthUnlessNegative(QWidget *widget, double width)
{
    if (width >= 0)
        twips::setWidth(widget, width);
}

void setHeightUnlessNegative(QWidget *widget, double height)
{
    if (height >= 0)
        twips::setHeight(widget, height);
}

} // namespace

// It is shown without an owner, so it opens in the middle of the screen. The
// frame is only known once the window exists; until then it counts as none.
void frmMain::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize outer = size().grownBy(frame);
    const QPoint centre = screen->availableGeometry().center();
    move(centre.x() - (outer.width() - 1) / 2, centre.y() - (outer.height() - 1) / 2);
}

void frmMain::Form_Resize()
{
    const TaskStore &store = taskStore();
    const double outerWidth = twips::width(centralWidget()) + FrameAllowanceWidth;
    const double outerHeight = twips::height(centralWidget()) + FrameAllowanceHeight;

    twips::setLeft(pctContainer, 0);                                                            // 1
    twips::setTop(pctContainer, 0);                                                             // 2
    setWidthUnlessNegative(pctContainer, float(outerWidth - 75));                               // 3
    setHeightUnlessNegative(pctContainer, float(outerHeight - twips::height(txtDescription) - 705)); // 4
    twips::setTop(txtDescription, float(twips::height(pctContainer) + 30));                     // 5
    setWidthUnlessNegative(txtDescription, twips::width(pctContainer));                        // 6
    setWidthUnlessNegative(lstContainer, float(twips::width(pctContainer) - twips::width(vscroll))); // 7
    setHeightUnlessNegative(lstContainer,
                            qint16(store.taskCount + 2) * float(twips::height(lblFor->at(0)))); // 8
    setHeightUnlessNegative(vscroll, twips::height(pctContainer));                              // 9
    twips::setLeft(vscroll, float(twips::width(lstContainer) - 45));                            // 10
    twips::setLeft(cmdTitle, 0);                                                                // 11
    twips::setTop(cmdTitle, 0);                                                                 // 12
    twips::setTop(cmdFor, 0);                                                                   // 13
    twips::setTop(cmdDue, 0);                                                                   // 14
    setWidthUnlessNegative(cmdTitle, float(twips::width(lstContainer) * 0.4));                  // 15
    twips::setLeft(cmdFor, twips::width(cmdTitle));                                             // 16
    setWidthUnlessNegative(cmdFor, float(twips::width(lstContainer) * 0.25));                   // 17
    twips::setLeft(cmdDue, float(twips::left(cmdFor) + twips::width(cmdFor)));                  // 18
    setWidthUnlessNegative(cmdDue, float(twips::width(lstContainer) * 0.35 - 90));              // 19

    // 20: every row's labels follow their column's header button.
    // Each array is a column of its own, so they can follow one at a time.
    const int labels = lblFor->count();
    lblFor->setColumn(labels, twips::toPixels(twips::left(cmdFor)), twips::toPixels(twips::width(cmdFor)));
    lblTitle->setColumn(labels, std::nullopt, twips::toPixels(twips::width(cmdTitle)));
    lblDue->setColumn(labels, twips::toPixels(twips::left(cmdDue)), twips::toPixels(twips::width(cmdDue)));

    // 21: the scroll range.
    const double listHeight = twips::height(lstContainer);
    const double panelHeight = twips::height(pctContainer);
    updateScrollRange(listHeight, panelHeight);

    setHeightUnlessNegative(lstContainer, float(listHeight + panelHeight)); // 22
}

// The scroll bar covers what of the list lies below the panel; without any,
// the list stands at the top.
void frmMain::updateScrollRange(double listHeight, double panelHeight)
{
    if (listHeight > panelHeight) {
        // A lower maximum brings the value down with it, which moves the list.
        vscroll->setMaximum(int(std::fabs(listHeight - panelHeight) / ScrollUnit));
        twips::setTop(lstContainer, -ScrollUnit * vscroll->value());
    } else {
        twips::setTop(lstContainer, 0);
        vscroll->setMaximum(0);
    }
}

void frmMain::vscroll_Change(int value)
{
    // In 32 bits: long lists scroll past the 16-bit range of twips.
    twips::setTop(lstContainer, -ScrollUnit * value);
}

void frmMain::scrollByWheel(int angleDelta)
{
    // Three rows a notch, in scroll units; partial notches add up.
    const int unitsPerNotch = WheelRows * int(twips::height(lblFor->at(0)) / ScrollUnit);
    wheelRemainder += angleDelta * unitsPerNotch;
    const int units = wheelRemainder / WheelNotch;
    wheelRemainder -= units * WheelNotch;
    if (units != 0)
        vscroll->setValue(vscroll->value() - units);
}
