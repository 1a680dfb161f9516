/*
 * Maps desktop colours to palette roles, paints widgets with them, and picks row text colours that
 * can be read. Plain widgets are given a role and follow the palette by themselves; edit fields
 * get copied colours, which an event filter on the parent copies again after each palette change.
 * The row colours rest on the contrast functions: rowTextColor leaves light lists alone and sends
 * other colours through readableOn.
 */
#include "systemcolors.h"

#include "colorcomponent.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// A child of its field, so it is destroyed with it, and Qt then drops the filter from the parent.
class FieldBackground : public QObject {
public:
    FieldBackground(QWidget *field, QPalette::ColorRole role, QPalette::ColorRole textRole)
        : QObject(field)
        , field(field)
        , role(role)
        , textRole(textRole)
    {
    }

    void apply()
    {
        if (!field)
            return;
        const QWidget *from = field->parentWidget();
        const QPalette source = from ? from->palette() : QApplication::palette();
        QPalette palette = field->palette();
        // Taken from the parent's palette: the field's own Base was overwritten by the previous
        // call and no longer tells the desktop's colour.
        palette.setColor(QPalette::Base, source.color(role));
        palette.setColor(QPalette::Text, source.color(textRole));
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
    QPalette::ColorRole role, textRole;
};

// Each background's role, and the role of the text a palette draws on it.
struct Roles {
    QPalette::ColorRole background, text;
};

Roles rolesOf(SystemColor color)
{
    switch (color) {
    case SystemColor::WindowBackground:
        return {QPalette::Base, QPalette::Text};
    case SystemColor::ApplicationWorkspace:
        return {QPalette::Dark, QPalette::WindowText};
    case SystemColor::ButtonFace:
        return {QPalette::Button, QPalette::ButtonText};
    }
    return {QPalette::Window, QPalette::WindowText};
}

} // namespace

QPalette::ColorRole paletteRole(SystemColor color) { return rolesOf(color).background; }

void setSystemBackground(QWidget *widget, SystemColor color)
{
    widget->setBackgroundRole(paletteRole(color));
    widget->setAutoFillBackground(true);
}

void setSystemFieldBackground(QWidget *field, SystemColor color)
{
    auto *background = new FieldBackground(field, rolesOf(color).background, rolesOf(color).text);
    background->apply();
    // The filter goes on the parent the field has now, so place the field in its parent before
    // calling.
    if (QWidget *parent = field->parentWidget())
        parent->installEventFilter(background);
}

double relativeLuminance(const QColor &color)
{
    // Undoes the sRGB curve, since the weights hold for linear light: grey 128 is 0.502 here but
    // gives a luminance of about 0.216.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter; 0.05 keeps
    // the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &color, const QColor &background, double ratio)
{
    if (contrastRatio(color, background) >= ratio)
        return color;
    // Towards white or black, whichever can stand out more; the hue and
    // saturation stay, so a red row is still a red row.
    const bool lighter = contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background);
    const QColor hsl = color.toHsl();
    const float hue = hsl.hslHueF(), saturation = hsl.hslSaturationF();
    float near = hsl.lightnessF(), far = lighter ? 1.0f : 0.0f;
    const auto at = [&](float lightness) { return QColor(QColor::fromHslF(hue, saturation, lightness).rgb()); };
    // When even white or black falls short, that end is returned as the best there is, so the
    // result can stay below `ratio`.
    if (contrastRatio(at(far), background) < ratio)
        return at(far);
    // The least change that is readable, judged on the 8-bit colour drawn.
    for (int step = 0; step < 24; ++step) {
        // `far` is readable at every step and `near` is taken as too faint, so returning `far`
        // keeps the ratio. 24 halvings bring them closer than one 8-bit step.
        const float middle = (near + far) / 2;
        if (contrastRatio(at(middle), background) >= ratio)
            far = middle;
        else
            near = middle;
    }
    return at(far);
}

// Black has luminance 0, so 15 means a background luminance of at least 0.7.
bool isLightBackground(const QColor &background) { return contrastRatio(Qt::black, background) >= 15.0; }

QColor rowTextColor(qint32 bgr, const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    if (isLightBackground(base))
        return colorFromBgr(bgr);
    // The mask ignores the top byte, which holds no colour. The palette's text colour is checked
    // for contrast as well.
    const QColor chosen = (bgr & 0xffffff) == 0 ? palette.color(QPalette::Text) : colorFromBgr(bgr);
    return readableOn(chosen, base, ReadableContrast);
}
