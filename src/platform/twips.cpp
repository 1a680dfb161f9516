#include "twips.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>

namespace twips {

namespace {
// A row of the list is 255 twips, 17 pixels; the rows were laid out for a
// line of 14 pixels, the height of the stock 9 point face.
constexpr double RowPixels = 17;
constexpr double DesignLinePixels = 14;

double current = 1;
} // namespace

double scale() { return current; }

double scaleFor(const QFont &font)
{
    const double line = QFontMetricsF(font).height();
    return line <= RowPixels ? 1.0 : line / DesignLinePixels;
}

void fitToApplicationFont()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        current = scaleFor(QApplication::font());
}

void setGeometry(QWidget *widget, double left, double top, double width, double height)
{
    widget->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

void setLeft(QWidget *widget, double left) { widget->move(toPixels(left), widget->y()); }
void setTop(QWidget *widget, double top) { widget->move(widget->x(), toPixels(top)); }
void setWidth(QWidget *widget, double width) { widget->resize(toPixels(width), widget->height()); }
void setHeight(QWidget *widget, double height) { widget->resize(widget->width(), toPixels(height)); }

double left(const QWidget *widget) { return fromPixels(widget->x()); }
double top(const QWidget *widget) { return fromPixels(widget->y()); }
double width(const QWidget *widget) { return fromPixels(widget->width()); }
double height(const QWidget *widget) { return fromPixels(widget->height()); }

} // namespace twips
