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
// field's parent, with the text colour the palette pairs with it, and keeps
// them so when the palette changes: set once, they would stay the old
// colours under the new palette.
void setSystemFieldBackground(QWidget *field, SystemColor color);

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

// A white or near-white background, the kind the rule colours were chosen
// against: black reads on it at 15:1 or better.
bool isLightBackground(const QColor &background);

// The text colour of a list row from the alert rules' colour (0x00BBGGRR),
// decided by the list's own background (QPalette::Base), whatever the
// window around it. On a light list it is the user's colour as chosen. On
// any other (dark, or a mid grey) black, the colour of a row no rule
// colours, is the palette's text colour, and any colour too faint there is
// made readable. A black-on-white high-contrast scheme is a light list like
// any other: its colours stay.
QColor rowTextColor(qint32 bgr, const QPalette &palette);
