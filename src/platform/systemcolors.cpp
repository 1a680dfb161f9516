#include "systemcolors.h"

#include "colorcomponent.h"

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

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

QColor rowTextColor(qint32 bgr, const QPalette &palette)
{
    if ((bgr & 0xffffff) == 0 && isDark(palette))
        return palette.color(QPalette::Text);
    return colorFromBgr(bgr);
}
