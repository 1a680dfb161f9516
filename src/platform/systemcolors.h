#pragma once

#include <QPalette>

class QWidget;

// The desktop colours the windows were designed with, by their old numbers.
enum class SystemColor {
    WindowBackground = 5,
    ApplicationWorkspace = 12,
    ButtonFace = 15,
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
