// The task list on light, dark and high-contrast palettes: on a light one
// every row is drawn in the colour chosen for it; on a dark one rows no rule
// colours take the palette's text colour and every row colour is made
// readable against the list, keeping its hue; the selected row keeps its own
// colours everywhere.

#include "palettetest.h"
#include "colorcomponent.h"
#include "mainwindowtest.h"

#include <QApplication>
#include <QColorDialog>

using namespace mwtest;
using namespace palettetest;

Q_DECLARE_METATYPE(QPalette)

namespace {
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor SelectedBackground(0, 0, 100);
} // namespace

class tst_ListTheme : public QObject, protected testsupport::WindowCase<frmMain> {
    Q_OBJECT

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

    // What every palette must give: the rule's red (as chosen on a light
    // palette, a readable red on a dark one), the selected row's white on
    // dark blue, and readable rows.
    void verifyDesignedColours(bool dark)
    {
        const QColor red = labels(*window, "lblTitle")->at(1).textColor();
        const Ink redRow = inkOfRow(1);
        QCOMPARE(redRow.text, red);
        if (dark) {
            QCOMPARE(red.hslHue(), colorFromBgr(Red).hslHue());
            QVERIFY2(redRow.contrast >= 4.5, qPrintable(QString::number(redRow.contrast)));
        } else {
            QCOMPARE(red, colorFromBgr(Red));
        }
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
        QVERIFY(beginCase());
    }

    void cleanup()
    {
        window.reset();
        QApplication::setPalette(original);
        endCase();
    }

    void rowsOnEachPalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light: black rows") << original << false;
        QTest::newRow("dark: plain rows in the palette's text colour") << darkPalette() << true;
        QTest::newRow("high contrast: plain rows white on black") << highContrastPalette() << true;
        QTest::newRow("high contrast black on white: black rows") << highContrastLightPalette() << false;
        QTest::newRow("light window, dark list: plain rows in the list's text colour")
            << lightWindowDarkListPalette() << true;
        QTest::newRow("mid grey list: plain rows in the list's text colour") << midGreyPalette() << true;
    }

    void rowsOnEachPalette()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        QApplication::setPalette(palette);
        open();
        verifyDesignedColours(dark);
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
        verifyDesignedColours(true);
        QApplication::setPalette(original);
        QTRY_COMPARE(labels(*window, "lblTitle")->at(2).textColor(), Black);
        verifyDesignedColours(false);
        // A redraw afterwards still gives the same.
        window->drawList();
        QCOMPARE(labels(*window, "lblTitle")->at(2).textColor(), Black);
        verifyDesignedColours(false);
    }

    // Every basic colour of the colour dialog as a rule colour, measured in
    // the pixels drawn.
    void ruleColoursAreReadable_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("chosen");
        const std::pair<const char *, QPalette> palettes[] = {{"light", original},
                                                              {"dark", darkPalette()},
                                                              {"high contrast white on black", highContrastPalette()},
                                                              {"high contrast black on white", highContrastLightPalette()},
                                                              {"light window, dark list", lightWindowDarkListPalette()},
                                                              {"mid grey list", midGreyPalette()}};
        for (const auto &[name, palette] : palettes) {
            // The colours stay as chosen only on the white or near-white
            // list they were chosen against.
            const bool dark = contrast(Black, palette.color(QPalette::Base)) < 15;
            for (int i = 0; i < 48; ++i) {
                const QColor chosen = QColorDialog::standardColor(i);
                QTest::addRow("%s: %s", name, qPrintable(chosen.name())) << palette << dark << chosen;
            }
        }
    }

    void ruleColoursAreReadable()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark); // not the light list the colours were chosen on
        QFETCH(QColor, chosen);
        QApplication::setPalette(palette);
        window = openMainWindow(taskFile({{QStringLiteral("Coloured row"), QStringLiteral("Someone"),
                                           fixedToday().addDays(1), QTime(9, 0), QString()}},
                                         {{3, bgrFromColor(chosen)}}));
        const QColor background = palette.color(QPalette::Base);
        const Ink row = inkOfRow(1);
        QCOMPARE(row.background, background);
        const QColor drawn = labels(*window, "lblTitle")->at(1).textColor();
        if (!dark) {
            // The user's colour, however faint it is there.
            QCOMPARE(drawn, chosen);
            if (chosen != background)
                QCOMPARE(row.text, chosen);
            return;
        }
        QCOMPARE(row.text, drawn);
        QVERIFY2(row.contrast >= 4.5, qPrintable(QStringLiteral("%1 drawn as %2: %3")
                                                     .arg(chosen.name(), drawn.name())
                                                     .arg(row.contrast)));
        if (chosen == Black)
            QCOMPARE(drawn, palette.color(QPalette::Text));
        else if (contrast(chosen, background) >= 4.5)
            QCOMPARE(drawn, chosen);
        if (chosen.hslSaturation() > 0 && chosen != Black) {
            // The same hue, as far as eight bits a channel keep it.
            const int turn = std::abs(drawn.hslHue() - chosen.hslHue());
            QVERIFY2(std::min(turn, 360 - turn) <= 4,
                     qPrintable(QStringLiteral("%1 drawn as %2").arg(chosen.name(), drawn.name())));
        }
    }
};

QTEST_MAIN(tst_ListTheme)
#include "tst_listtheme.moc"
