#pragma once

#include <QFont>

// The dialogs' places were laid out for an 8 point face of narrow width; wider
// faces cut the captions off at the designed label widths.
QFont designFont(QFont font);
