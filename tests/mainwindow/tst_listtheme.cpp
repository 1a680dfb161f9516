// The task list on light, dark and high-contrast palettes: rows no rule
// colours take the palette's text colour on a dark one, rule colours and the
// selected row keep their own colours, and on a light palette plain rows
// stay black.

#include "../palettetest.h"
#include "colorcomponent.h"
#include "mainwindowtest.h"

#include <QApplication>

using namespace mwtest;
using namespace palettetest;

Q_DECLARE_METATYPE(QPalette)

namespace {
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor SelectedBackground(0, 0, 100);
} // namespace

class tst_ListTheme : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<frmMain> window;
    QPalette original;

    // Row 1 red by the rule, rows 2 and 3 beyond it; row 3 is selected.
    void open()
    {
        window = openMainWindow(taskFile({{QStringLiteral("Plain row"), QStringLiteral("Nobody"),
                                           fixedToday().addDays(10), QTime(9, 0), QString()},
                                          {QStringLiteral("Urgent row"), QStringLiteral("Someone"),
                                           fixedToday().addDays(1), QTime(9, 0), QString()},
                                          {QStringLiteral("Picked row"), QStringLiteral("Anyone"),
                                           fixedToday().addDays(20), QTime(9, 0), QString()}},
                                         {{3, Red}}));
        taskList(*window)->select(3);
    }

    Ink inkOfRow(int row)
    {
        const QImage image = control(*window, "lstContainer")->grab().toImage();
        return inkIn(image, labels(*window, "lblTitle")->at(row).geometry());
    }

    // What every palette must give: the rule's red, the selected row's white
    // on dark blue, and readable rows.
    void verifyDesignedColours()
    {
        QCOMPARE(labels(*window, "lblTitle")->at(1).textColor(), colorFromBgr(Red));
        const Ink red = inkOfRow(1);
        QCOMPARE(red.text, colorFromBgr(Red));
        const Ink selected = inkOfRow(3);
        QCOMPARE(selected.background, SelectedBackground);
        QCOMPARE(selected.text, White);
        QVERIFY2(selected.contrast >= 4.5, qPrintable(QString::number(selected.contrast)));
    }

private slots:
    void initTestCase()
    {
        Environment::init();
        original = QApplication::palette();
    }

    void init()
    {
        dir = std::make_unique<WorkDir>();
        QVERIFY(dir->isValid());
    }

    void cleanup()
    {
        window.reset();
        QApplication::setPalette(original);
        dir.reset();
    }

    void rowsOnEachPalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light: black rows") << original << false;
        QTest::newRow("dark: plain rows in the palette's text colour") << darkPalette() << true;
        QTest::newRow("high contrast: plain rows white on black") << highContrastPalette() << true;
    }

    void rowsOnEachPalette()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        QApplication::setPalette(palette);
        open();
        verifyDesignedColours();
        const Ink plain = inkOfRow(2);
        QCOMPARE(plain.background, palette.color(QPalette::Base));
        if (dark) {
            QCOMPARE(labels(*window, "lblTitle")->at(2).textColor(), palette.color(QPalette::Text));
            QCOMPARE(plain.text, palette.color(QPalette::Text));
            QVERIFY2(plain.contrast >= 4.5, qPrintable(QString::number(plain.contrast)));
        } else {
            QCOMPARE(labels(*window, "lblTitle")->at(2).textColor(), Black);
            QCOMPARE(plain.text, Black);
        }
        // The three columns of a row agree.
        QCOMPARE(labels(*window, "lblFor")->at(2).textColor(), labels(*window, "lblTitle")->at(2).textColor());
        QCOMPARE(labels(*window, "lblDue")->at(2).textColor(), labels(*window, "lblTitle")->at(2).textColor());
    }

    void rowsFollowAPaletteChange()
    {
        open();
        QCOMPARE(labels(*window, "lblTitle")->at(2).textColor(), Black);
        QApplication::setPalette(darkPalette()); // reaches the widgets through the event loop
        QTRY_COMPARE(labels(*window, "lblTitle")->at(2).textColor(), darkPalette().color(QPalette::Text));
        QCOMPARE(inkOfRow(2).text, darkPalette().color(QPalette::Text));
        verifyDesignedColours();
        QApplication::setPalette(original);
        QTRY_COMPARE(labels(*window, "lblTitle")->at(2).textColor(), Black);
        verifyDesignedColours();
        // A redraw afterwards still gives the same.
        window->drawList();
        QCOMPARE(labels(*window, "lblTitle")->at(2).textColor(), Black);
        verifyDesignedColours();
    }
};

QTEST_MAIN(tst_ListTheme)
#include "tst_listtheme.moc"
