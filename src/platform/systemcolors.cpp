#include "systemcolors.h"

#include <QWidget>

QPalette::ColorRole paletteRole(SystemColor color)
{
    switch (color) {
    case SystemColor::WindowBackground:
        return QPalette::Base;
    case SystemColor::ApplicationWorkspace:
        return QPalette::Dark;
    case SystemColor::ButtonFace:
        return QPalette::Button;
    }
    return QPalette::Window;
}

void setSystemBackground(QWidget *widget, SystemColor color)
{
    widget->setBackgroundRole(paletteRole(color));
    widget->setAutoFillBackground(true);
}
