// Label arrays and the system colours of the platform layer.

#include "labelarray.h"
#include "systemcolors.h"
#include "twips.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

class tst_LabelArray : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> panel;
    LabelArray *array = nullptr;

    // A template at 60, 30 twips, 900 x 255, bold blue text.
    void design()
    {
        ArrayLabel first = array->at(0);
        twips::setGeometry(first, 60, 30, 900, 255);
        QFont font = first.font();
        font.setBold(true);
        first.setFont(font);
        first.setTextColor(Qt::blue);
        first.setText(QStringLiteral("template"));
    }

    QColor pixelAt(const QPoint &point)
    {
        QApplication::processEvents();
        return panel->grab().toImage().pixelColor(point);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        panel = std::make_unique<QWidget>();
        panel->resize(200, 200);
        setSystemBackground(panel.get(), SystemColor::WindowBackground);
        array = new LabelArray(QStringLiteral("lblTest"), panel.get(), panel.get());
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }

    void cleanup() { panel.reset(); }

    void startsWithTheTemplate()
    {
        QCOMPARE(array->count(), 1);
        QCOMPARE(array->objectName(), QStringLiteral("lblTest"));
        QVERIFY(array->at(0).isValid());
        QVERIFY(array->at(0).isVisible());
        QVERIFY(!array->at(0).isOpaque());
        QVERIFY(!array->at(1).isValid());
    }

    void loadCopiesTheTemplate()
    {
        design();
        const ArrayLabel copy = array->load(1);
        QVERIFY(copy.isValid());
        QCOMPARE(array->count(), 2);
        QCOMPARE(twips::left(copy), 60.0);
        QCOMPARE(twips::width(copy), 900.0);
        QCOMPARE(twips::height(copy), 255.0);
        QCOMPARE(copy.font(), array->at(0).font());
        QVERIFY(copy.isBold());
        QCOMPARE(copy.textColor(), QColor(Qt::blue));
        QVERIFY(!copy.isOpaque());
        QVERIFY(!copy.isVisible());
        // The caption is not part of the copy.
        QCOMPARE(copy.text(), QString());
    }

    void loadsOnlyTheNextIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("the template again") << 0;
        QTest::newRow("a gap") << 2;
        QTest::newRow("negative") << -1;
    }

    void loadsOnlyTheNextIndex()
    {
        QFETCH(int, index);
        QVERIFY(!array->load(index).isValid());
        QCOMPARE(array->count(), 1);
    }

    void unloadRemovesOnlyTheLast()
    {
        QVERIFY(array->load(1).isValid());
        QVERIFY(array->load(2).isValid());
        QVERIFY(!array->unload(1));
        QVERIFY(!array->unload(0));
        QVERIFY(array->unload(2));
        QVERIFY(array->unload(1));
        QCOMPARE(array->count(), 1);
        QVERIFY(!array->unload(0));
        QVERIFY(array->at(0).isValid());
        // A handle to a removed label ignores changes.
        ArrayLabel gone = array->at(1);
        gone.setText(QStringLiteral("ignored"));
        QCOMPARE(gone.text(), QString());
    }

    void pressReportsIndexAndButton()
    {
        design();
        ArrayLabel row = array->load(1);
        row.setVisible(true);
        twips::setTop(row, 600);
        QSignalSpy pressed(array, &LabelArray::mouseDown);
        QTest::mouseClick(panel.get(), Qt::RightButton, {}, row.geometry().center());
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(pressed.at(0).at(0).toInt(), 1);
        QCOMPARE(pressed.at(0).at(1).value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(pressed.at(0).at(2).toPoint(), panel->mapToGlobal(row.geometry().center()));

        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, array->at(0).geometry().center());
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(pressed.at(1).at(0).toInt(), 0);
    }

    void hiddenLabelsAndBackgroundTakeNoPress()
    {
        design();
        ArrayLabel row = array->load(1);
        twips::setTop(row, 600);
        QSignalSpy pressed(array, &LabelArray::mouseDown);
        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, row.geometry().center());
        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(190, 190));
        QCOMPARE(pressed.size(), 0);
    }

    void laterLabelsLieOnTop()
    {
        design();
        ArrayLabel row = array->load(1);
        row.setVisible(true);
        QSignalSpy pressed(array, &LabelArray::mouseDown);
        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, row.geometry().center());
        QCOMPARE(pressed.at(0).at(0).toInt(), 1);
    }

    void doubleClickIsAPressAndADoubleClick()
    {
        design();
        QSignalSpy pressed(array, &LabelArray::mouseDown);
        QSignalSpy doubled(array, &LabelArray::doubleClicked);
        QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, array->at(0).geometry().center());
        QCOMPARE(doubled.size(), 1);
        QCOMPARE(doubled.at(0).at(0).toInt(), 0);
        QVERIFY(pressed.size() >= 1);
    }

    void drawsOpaqueAndTransparentLabels()
    {
        design();
        ArrayLabel row = array->load(1);
        twips::setTop(row, 600);
        row.setText(QStringLiteral("  "));
        const QPoint inside = row.geometry().center();
        const QColor base = panel->palette().color(QPalette::Base);
        QCOMPARE(pixelAt(inside), base);
        row.setVisible(true);
        row.setBackgroundColor(QColor(0, 0, 100));
        QCOMPARE(pixelAt(inside), base);
        row.setOpaque(true);
        QCOMPARE(pixelAt(inside), QColor(0, 0, 100));
        row.setOpaque(false);
        QCOMPARE(pixelAt(inside), base);
        row.setOpaque(true);
        row.setVisible(false);
        QCOMPARE(pixelAt(inside), base);
    }

    void drawsTheCaptionInItsColour()
    {
        design();
        ArrayLabel row = array->load(1);
        twips::setTop(row, 600);
        row.setVisible(true);
        row.setText(QStringLiteral("WWWWWWWW"));
        row.setTextColor(QColor(255, 0, 0));
        QApplication::processEvents();
        const QImage image = panel->grab().toImage();
        bool red = false;
        for (int y = row.geometry().top(); y <= row.geometry().bottom() && !red; ++y)
            for (int x = row.geometry().left(); x <= row.geometry().right() && !red; ++x) {
                const QColor c = image.pixelColor(x, y);
                red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY(red);
    }

    void systemColoursMapToPaletteRoles_data()
    {
        QTest::addColumn<SystemColor>("color");
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::newRow("application workspace is Dark") << SystemColor::ApplicationWorkspace << QPalette::Dark;
        QTest::newRow("window background is Base") << SystemColor::WindowBackground << QPalette::Base;
        QTest::newRow("button face is Button") << SystemColor::ButtonFace << QPalette::Button;
    }

    void systemColoursMapToPaletteRoles()
    {
        QFETCH(SystemColor, color);
        QFETCH(QPalette::ColorRole, role);
        QCOMPARE(paletteRole(color), role);
        QWidget widget;
        setSystemBackground(&widget, color);
        QCOMPARE(widget.backgroundRole(), role);
        QVERIFY(widget.autoFillBackground());
    }
};

QTEST_MAIN(tst_LabelArray)
#include "tst_labelarray.moc"
