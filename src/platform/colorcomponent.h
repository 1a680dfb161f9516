#pragma once

#include <QColor>
#include <QObject>
#include <QtGlobal>

class QWidget;

// Colours are kept as 0x00BBGGRR (red in the low byte).
QColor colorFromBgr(qint32 bgr);
qint32 bgrFromColor(const QColor &color);

// The colour-picker component: opens the desktop's colour dialog modally and
// keeps the last colour confirmed in it. A cancelled dialog leaves the value
// as it was, so it is black until a colour has been confirmed.
class ColorComponent : public QObject {
    Q_OBJECT
public:
    explicit ColorComponent(QObject *parent = nullptr);

    // Modal; returns whether the user confirmed a colour.
    bool showColor(QWidget *parent = nullptr);
    qint32 color() const { return value; }
    void setColor(qint32 bgr) { value = bgr; }

private:
    qint32 value = 0;
};
