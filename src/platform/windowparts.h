#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QDialog;
class QWidget;

// What the windows share in how they are framed, placed and ended.

// A dialog of the one designed size: a title and a close box, nothing to
// resize, minimise or maximise.
void makeFixedDialog(QDialog *dialog, double widthTwips, double heightTwips);

// Called as a dialog is shown: centred over its owner the first time, frame
// on frame (again once the window manager has given it its frame, unless it
// was moved meanwhile), afterwards it opens where the user left it.
void keepPlaceAfterFirstShow(QWidget *dialog, bool &shownBefore);

// Where a window of this outer size, frame included, stands centred in the
// area; one larger than the area keeps its top left corner in it.
QPoint placedWithin(const QRect &area, const QSize &outer);
// The same, centred on `centre` as far as the area allows.
QPoint placedWithin(const QRect &area, const QSize &outer, const QPoint &centre);

// The default way Exit ends a program: the application's event loop ends at
// once and main returns; nothing is saved.
void endByEventLoop();
