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

// The text colour of a list row from the alert rules' colour (0x00BBGGRR).
// Black, the colour of a row no rule colours, is the palette's text colour
// on a dark desktop; every other colour is the user's and stays.
QColor rowTextColor(qint32 bgr, const QPalette &palette);
