#pragma once

// Shared by the tests of how the windows look on dark desktops: palettes to
// set in-process and the contrast read back from a grabbed widget.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace palettetest {

inline QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2d, 0x2d, 0x30), base(0x1e, 0x1e, 0x1e), text(0xe6, 0xe6, 0xe6);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(group, QPalette::Midlight, QColor(0x40, 0x40, 0x40));
        p.setColor(group, QPalette::Mid, QColor(0x30, 0x30, 0x30));
        p.setColor(group, QPalette::Dark, QColor(0x14, 0x14, 0x14));
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

// Black and white only, as high-contrast desktop themes give it.
inline QPalette highContrastPalette()
{
    QPalette p(Qt::white, Qt::black, Qt::white, Qt::white, Qt::white, Qt::white, Qt::white, Qt::black, Qt::black);
    p.setColor(QPalette::Highlight, Qt::white);
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// Black on white, the light high-contrast scheme.
inline QPalette highContrastLightPalette()
{
    QPalette p(Qt::black, Qt::white, Qt::black, Qt::black, Qt::black, Qt::black, Qt::black, Qt::white, Qt::white);
    p.setColor(QPalette::Highlight, Qt::black);
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// A light window whose lists and fields are dark, as some themes draw them.
inline QPalette lightWindowDarkListPalette()
{
    QPalette p;
    const QColor window(0xef, 0xef, 0xef), base(0x20, 0x20, 0x20);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, Qt::black);
        p.setColor(group, QPalette::Button, QColor(0xdd, 0xdd, 0xdd));
        p.setColor(group, QPalette::ButtonText, Qt::black);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
        p.setColor(group, QPalette::Text, Qt::white);
    }
    return p;
}

// Every background a mid grey, as a dusky scheme has it.
inline QPalette midGreyPalette()
{
    QPalette p;
    const QColor grey(0x80, 0x80, 0x80);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, QColor(0x70, 0x70, 0x70));
        p.setColor(group, QPalette::WindowText, Qt::black);
        p.setColor(group, QPalette::Button, QColor(0x78, 0x78, 0x78));
        p.setColor(group, QPalette::ButtonText, Qt::black);
        p.setColor(group, QPalette::Base, grey);
        p.setColor(group, QPalette::AlternateBase, grey);
        p.setColor(group, QPalette::Text, Qt::black);
    }
    return p;
}

// Relative luminance and contrast ratio as the accessibility guidelines define them.
inline double luminance(const QColor &color)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Ink {
    QColor background; // the commonest colour in the area
    QColor text;       // the colour that stands out from it most
    double contrast = 1;
};

inline Ink inkIn(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    Ink ink;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ink.background = QColor(it.key());
        }
    }
    ink.text = ink.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (const double c = contrast(QColor(it.key()), ink.background); c > ink.contrast) {
            ink.contrast = c;
            ink.text = QColor(it.key());
        }
    }
    return ink;
}

} // namespace palettetest
