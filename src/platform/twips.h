#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

#include <cmath>

class QFont;
class QWidget;

// Places and sizes are kept in twips, the unit the windows' figures are given
// in; 15 twips are one logical pixel, times the layout's scale.
namespace twips {

constexpr double PerPixel = 15.0;

// 1 while the application's font fits the rows as laid out, as the fonts of
// a stock desktop do: then every place is its figure in twips over 15. A
// larger font (a user's choice, or a higher font DPI) scales the whole layout
// by what its text needs, as dialog units would, so nothing overlaps or clips.
double scale();
double scaleFor(const QFont &font);
// Each window takes the scale of the application's font as it is made, at
// most as much as lets the widest window fit the screen's free width.
void fitToApplicationFont();
// The font a window draws its text in: the application's, made smaller
// when the screen held the layout back from the scale it needs.
QFont fittedFont(QFont font);

inline int toPixels(double value) { return int(std::lround(value * scale() / PerPixel)); }
inline double fromPixels(int pixels) { return pixels * PerPixel / scale(); }

// The one way geometry is set from twips.
void setGeometry(QWidget *widget, double left, double top, double width, double height);

// A control as the windows make theirs: named, so tests and readers find
// it, and placed at its figures in twips.
template <typename W>
W *placed(W *widget, const char *name, double left, double top, double width, double height)
{
    widget->setObjectName(QLatin1String(name));
    setGeometry(widget, left, top, width, height);
    return widget;
}
void setLeft(QWidget *widget, double left);
void setTop(QWidget *widget, double top);
void setWidth(QWidget *widget, double width);
void setHeight(QWidget *widget, double height);

double left(const QWidget *widget);
double top(const QWidget *widget);
double width(const QWidget *widget);
double height(const QWidget *widget);

} // namespace twips
