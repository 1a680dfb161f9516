#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

class QWidget;

// The desktop colours that the windows' backgrounds take.
enum class SystemColor {
    WindowBackground,
    ApplicationWorkspace,
    ButtonFace,
};

// The palette role the desktop uses for each:
// - application workspace: QPalette::Dark, the role Qt's own workspace (the
//   MDI area) fills its background with;
// - window background: QPalette::Base, the background of lists and text fields;
// - button face: QPalette::Button.
QPalette::ColorRole paletteRole(SystemColor color);

// Fills the widget's background with that role, so it follows palette and
// style changes of the desktop.
void setSystemBackground(QWidget *widget, SystemColor color);

// Paints an edit field's background (QPalette::Base) in that colour of the
// field's parent, and keeps it so when the palette changes: set once, it
// would stay the old colour under the new palette's text.
void setSystemFieldBackground(QWidget *field, SystemColor color);

// A dark desktop: its window background is darker than its text. The fixed
// colours of the windows are chosen for a light desktop and change only here.
bool isDark(const QPalette &palette);

// Relative luminance of a colour (0 black, 1 white) and the contrast ratio
// of two colours (1 to 21), as readability is commonly judged.
double relativeLuminance(const QColor &color);
double contrastRatio(const QColor &a, const QColor &b);

// The contrast that text needs against its background to be read easily.
constexpr double ReadableContrast = 4.5;

// The colour itself when it has that contrast against the background;
// otherwise the same hue and saturation made lighter (or, on a light
// background, darker) just enough to reach it.
QColor readableOn(const QColor &color, const QColor &background, double ratio);

// The text colour of a list row from the alert rules' colour (0x00BBGGRR),
// against the list's background (QPalette::Base). On a light desktop it is
// the user's colour as chosen. On a dark one black, the colour of a row no
// rule colours, is the palette's text colour, and any colour too faint on
// the dark background is made readable. A black-on-white high-contrast
// scheme is a light desktop like any other: its colours stay.
QColor rowTextColor(qint32 bgr, const QPalette &palette);
