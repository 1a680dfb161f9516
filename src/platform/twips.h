#pragma once

#include <QRect>
#include <QtGlobal>

#include <cmath>

class QWidget;

// Places and sizes are kept in twips, as the windows were designed; 15 twips
// are one logical pixel.
namespace twips {

constexpr double PerPixel = 15.0;

inline int toPixels(double value) { return int(std::lround(value / PerPixel)); }
inline double fromPixels(int pixels) { return pixels * PerPixel; }

// The one way geometry is set from twips.
void setGeometry(QWidget *widget, double left, double top, double width, double height);
void setLeft(QWidget *widget, double left);
void setTop(QWidget *widget, double top);
void setWidth(QWidget *widget, double width);
void setHeight(QWidget *widget, double height);

double left(const QWidget *widget);
double top(const QWidget *widget);
double width(const QWidget *widget);
double height(const QWidget *widget);

} // namespace twips
