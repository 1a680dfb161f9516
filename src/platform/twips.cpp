#include "twips.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace twips {

namespace {
// A row of the list is 255 twips, 17 pixels; the rows were laid out for a
// line of 14 pixels, the height of the stock 9 point face.
constexpr double RowPixels = 17;
constexpr double DesignLinePixels = 14;

// The main window at its figures, frame and all, is the widest; on a screen
// narrower than it at the font's scale its list would cut the due dates.
constexpr double WidestWindowTwips = 8595;
// The frame's sides, which are not known before a window is shown.
constexpr int FramePixels = 10;

double current = 1;

double screenLimit()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::numeric_limits<double>::infinity();
    const double free = screen->availableGeometry().width() - FramePixels;
    return std::max(1.0, free * PerPixel / WidestWindowTwips);
}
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
        current = std::min(scaleFor(QApplication::font()), screenLimit());
}

QFont fittedFont(QFont font)
{
    // Only ever smaller, a half point at a time, until the rows hold it.
    while (scaleFor(font) > current && font.pointSizeF() > 1)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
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
