/*
 * Checks the conversion between QColor and a number that holds red in its lowest byte, and the
 * component that remembers the last colour confirmed in a dialog. The dialog blocks its caller, so
 * each answer is queued before showColor() is called and is given from within the dialog's own
 * event loop.
 */
#include "colorcomponent.h"

#include <QApplication>
#include <QColorDialog>
#include <QLocale>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Answers the colour dialog once it is up: a valid colour confirms it, an invalid one cancels.
void answerColorDialog(const QColor &color, bool *answered, int tries = 200)
{
    QTimer::singleShot(0, [color, answered, tries] {
        auto *picker = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (!picker) {
            // Not up yet: queues itself again, up to 200 more times. When the tries run out, the
            // flag stays false.
            if (tries > 0)
                answerColorDialog(color, answered, tries - 1);
            return;
        }
        if (color.isValid()) {
            picker->setCurrentColor(color);
            picker->accept();
        } else {
            picker->reject();
        }
        *answered = true;
    });
}

} // namespace

class tst_ColorComponent : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void layout_data()
    {
        QTest::addColumn<qint32>("bgr");
        QTest::addColumn<QColor>("color");

        QTest::newRow("red in the low byte") << qint32(0x0000ff) << QColor(255, 0, 0);
        QTest::newRow("green in the middle") << qint32(0x00ff00) << QColor(0, 255, 0);
        QTest::newRow("blue in the third byte") << qint32(0xff0000) << QColor(0, 0, 255);
        // Three different bytes expose any swap: 0x10 is red, 0x20 green and 0x30 blue.
        QTest::newRow("mixed") << qint32(0x302010) << QColor(0x10, 0x20, 0x30);
        QTest::newRow("black") << qint32(0) << QColor(0, 0, 0);
    }
    void layout()
    {
        QFETCH(qint32, bgr);
        QFETCH(QColor, color);
        QCOMPARE(colorFromBgr(bgr), color);
        QCOMPARE(bgrFromColor(color), bgr);
    }

    // The top byte 0x80 is dropped and the low byte 0x0f becomes red.
    void highByteIsNoColour() { QCOMPARE(colorFromBgr(qint32(0x8000000f)), QColor(0x0f, 0, 0)); }

    void keepsTheLastConfirmedColour()
    {
        ColorComponent component;
        QCOMPARE(component.color(), 0);

        bool answered = false;
        answerColorDialog(QColor(), &answered);
        // Cancelling returns false and leaves the initial 0.
        QVERIFY(!component.showColor());
        QVERIFY(answered);
        QCOMPARE(component.color(), 0);

        answered = false;
        answerColorDialog(QColor(0x12, 0x34, 0x56), &answered);
        QVERIFY(component.showColor());
        QVERIFY(answered);
        // Red 0x12 lands in the low byte and blue 0x56 in the third.
        QCOMPARE(component.color(), qint32(0x563412));

        answered = false;
        answerColorDialog(QColor(), &answered);
        QVERIFY(!component.showColor());
        // Cancelling after a confirmed choice keeps that choice and doesn't fall back to 0.
        QCOMPARE(component.color(), qint32(0x563412));
    }
};

QTEST_MAIN(tst_ColorComponent)
#include "tst_colorcomponent.moc"
