// Where the window's controls go as it changes size.

#include "frmmain.h"

#include "mainlayout.h"
#include "tasklist.h"
#include "twips.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

using namespace mainlayout;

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

// The layout's figures are those of a form in single-precision twips with
// 16-bit sizes; the float() steps keep that precision, so that every control
// lands on the pixel the figures give.
void frmMain::Form_Resize()
{
    // The layout's constants are for the outer size, with frame, caption
    // and menu bar.
    const double outerWidth = twips::width(centralWidget()) + FrameAllowanceWidth;
    const double outerHeight = twips::height(centralWidget()) + FrameAllowanceHeight;

    twips::setLeft(pctContainer, 0);
    twips::setTop(pctContainer, 0);
    setWidthUnlessNegative(pctContainer, float(outerWidth - 75));
    setHeightUnlessNegative(pctContainer, float(outerHeight - twips::height(txtDescription) - 705));
    // The pane keeps its height below the list, 30 twips apart.
    twips::setTop(txtDescription, float(twips::height(pctContainer) + 30));
    setWidthUnlessNegative(txtDescription, twips::width(pctContainer));
    pctContainer->layOut();
}
