#pragma once

#include <QFont>

class QWidget;

// The dialogs' places were laid out for an 8 point face of narrow width; wider
// faces cut the captions off at the designed label widths.
QFont designFont(QFont font);

// Where that face is missing and a wider one stands in, a caption of the
// dialog (a label, a check box, a button) wider than its room is drawn in
// the same face condensed just enough to fit, never below three quarters
// of its width. In the design face every caption fits and nothing changes.
void fitCaptions(QWidget *dialog);
