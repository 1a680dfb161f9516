/*
 * Converts between QColor and a packed integer, and runs a modal dialog that starts from the
 * stored colour and replaces it on acceptance.
 */
#include "colorcomponent.h"

#include <QColorDialog>
#include <QWidget>

QColor colorFromBgr(qint32 bgr)
{
    const quint32 bits = quint32(bgr);
    // The top byte is ignored: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(bits & 0xff), int((bits >> 8) & 0xff), int((bits >> 16) & 0xff));
}

qint32 bgrFromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // Alpha is dropped, so the top byte stays zero.
    return qint32(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

ColorComponent::ColorComponent(QObject *parent)
    : QObject(parent)
{
}

bool ColorComponent::showColor(QWidget *parent)
{
    QColorDialog dialog(colorFromBgr(value), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return false;
    value = bgrFromColor(chosen);
    return true;
}
