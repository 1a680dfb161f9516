// The windows with the font a user may set: at the stock font every place
// is at its figure in twips; with a larger one the layout grows so that no text
// overlaps or is cut.

#include "mainwindowtest.h"

#include "frmalerts.h"
#include "frmtask.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace mwtest;

namespace {

QString describe(const QWidget *w)
{
    return w->objectName() + QStringLiteral(" %1x%2").arg(w->width()).arg(w->height());
}

// Text of a caption as drawn, without its access-key mark.
QString shown(QString caption) { return caption.remove(QLatin1Char('&')); }

// Every caption of the window is as wide and high as its text needs.
void captionsFit(const QWidget *window)
{
    // isVisibleTo tells whether a child would show if the window did, so the check also holds for
    // forms that were never shown. A failed QVERIFY2 returns from this helper only; the test is
    // marked failed but its caller goes on.
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().trimmed().isEmpty() || !label->isVisibleTo(window))
            continue;
        const QFontMetricsF metrics(label->font());
        // Widths are whole pixels while the metrics are fractions, so a label may fall short by up
        // to half a pixel.
        QVERIFY2(metrics.horizontalAdvance(shown(label->text())) <= label->width() + 0.5, qPrintable(describe(label)));
        QVERIFY2(metrics.height() <= label->height() + 0.5, qPrintable(describe(label)));
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // A check box is a QAbstractButton too, and is passed over here.
        if (qobject_cast<const QCheckBox *>(button) || !button->isVisibleTo(window))
            continue;
        const QFontMetricsF metrics(button->font());
        QVERIFY2(metrics.horizontalAdvance(shown(button->text())) <= button->width(), qPrintable(describe(button)));
        QVERIFY2(metrics.height() <= button->height(), qPrintable(describe(button)));
    }
    for (const QLineEdit *field : window->findChildren<QLineEdit *>()) {
        // Inside its frame of a pixel a side.
        const QFontMetricsF metrics(field->font());
        // Only the height counts, as a line edit scrolls text that is too wide. Metrics of 15
        // pixels need a field of at least 17.
        QVERIFY2(metrics.height() + 2 <= field->height(), qPrintable(describe(field)));
    }
}

} // namespace

class tst_Fonts : public QObject, protected testsupport::WindowCase<frmMain> {
    Q_OBJECT

    QFont stock;

private slots:
    void initTestCase()
    {
        Environment::init();
        stock = QApplication::font();
    }

    void init()
    {
        QVERIFY(beginCase());
    }

    void cleanup()
    {
        QApplication::setFont(stock);
        twips::fitToApplicationFont();
        endCase();
    }

    void layoutFollowsTheFont_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("designed"); // every place exactly at its figure
        QTest::newRow("the stock 9 point face") << 9.0 << true;
        QTest::newRow("10 points") << 10.0 << true;
        QTest::newRow("12 points") << 12.0 << false;
        QTest::newRow("16 points") << 16.0 << false;
        QTest::newRow("24 points") << 24.0 << false;
    }

    void layoutFollowsTheFont()
    {
        QFETCH(double, points);
        QFETCH(bool, designed);
        QFont font = stock;
        font.setPointSizeF(points);
        QApplication::setFont(font);

        std::vector<TaskLine> tasks = numberedTasks(4);
        tasks[0].due = QDate(2024, 12, 31);
        tasks[0].at = QTime(12, 59, 59); // the widest due text of the locale
        auto window = openMainWindow(taskFile(tasks));
        QCOMPARE(twips::scale() == 1.0, designed);

        const QFontMetricsF metrics(font);
        const int rows = labels(*window, "lblTitle")->count() - 1;
        QCOMPARE(rows, 4);
        for (int row = 1; row <= rows; ++row) {
            for (const char *name : {"lblTitle", "lblFor", "lblDue"}) {
                LabelArray *column = labels(*window, name);
                const ArrayLabel label = column->at(row);
                QVERIFY2(metrics.height() <= label.height(), qPrintable(QStringLiteral("row %1 is %2 high").arg(row).arg(label.height())));
                if (row > 1)
                    QVERIFY(column->at(row - 1).y() + column->at(row - 1).height() <= label.y());
            }
            const ArrayLabel due = labels(*window, "lblDue")->at(row);
            QVERIFY2(metrics.horizontalAdvance(due.text()) <= due.width(), qPrintable(due.text()));
        }
        if (designed)
            QCOMPARE(labels(*window, "lblFor")->at(1).height(), twips::toPixels(255));
        // Beside the scroll bar the panel shows its one pixel, as designed,
        // never a band that grows with the font; the list reaches the bar.
        const QWidget *bar = control(*window, "vscroll");
        const QWidget *client = bar->parentWidget();
        QVERIFY2(bar->geometry().right() >= client->width() - 2,
                 qPrintable(QStringLiteral("the bar ends at %1 of %2").arg(bar->geometry().right()).arg(client->width())));
        QVERIFY(control(*window, "lstContainer")->geometry().right() >= bar->x());
        captionsFit(window.get());

        frmTask editor([] {});
        editor.prepare(1);
        captionsFit(&editor);
        frmAlerts rules([] {});
        rules.drawAlert(0);
        captionsFit(&rules);
        if (designed) {
            QCOMPARE(editor.size(), QSize(twips::toPixels(3975), twips::toPixels(3225)));
            QCOMPARE(control<QLineEdit>(editor, "txtTitle")->font().pointSizeF(), 8.0);
        }
    }
};

// The layout grows with the font only as far as the screen holds it: the
// suite wants a screen that holds the largest of its fonts, also when it is
// run alone rather than through CTest.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            QByteArrayLiteral("offscreen:configfile=" TEST_DATA_DIR "/screen-1920x1200.json"));
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_Fonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fonts.moc"
