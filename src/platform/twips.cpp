#include "twips.h"

#include <QWidget>

namespace twips {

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
