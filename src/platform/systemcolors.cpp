#include "systemcolors.h"

#include "colorcomponent.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

class FieldBackground : public QObject {
public:
    FieldBackground(QWidget *field, QPalette::ColorRole role)
        : QObject(field)
        , field(field)
        , role(role)
    {
    }

    void apply()
    {
        if (!field)
            return;
        const QWidget *from = field->parentWidget();
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, (from ? from->palette() : QApplication::palette()).color(role));
        field->setPalette(palette);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The parent has its new palette when told; the field inherits its
        // other colours after this.
        if (event->type() == QEvent::PaletteChange)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> field;
    QPalette::ColorRole role;
};

} // namespace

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

void setSystemFieldBackground(QWidget *field, SystemColor color)
{
    auto *background = new FieldBackground(field, paletteRole(color));
    background->apply();
    if (QWidget *parent = field->parentWidget())
        parent->installEventFilter(background);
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
