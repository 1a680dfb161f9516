// The main window at the design font, pixel for pixel against pictures
// taken before: the layout's figures, the rows' colours, the selection and
// the focus frame, after the window grew or shrank and the list scrolled.
//
// Glyphs depend on the fonts, how the machine draws them, the style and
// Qt, so each picture keeps the setting it was taken in and is only
// compared in that one. To take
// them again, run with TOLVANE_PIXELS_WRITE=1 and look at them first.

#include "mainwindowtest.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

using namespace mwtest;

namespace {

enum class State { Opened, RowClicked, FocusedAtTheEnd, Grown, Shrunk, SortedByTitle };

// The glyphs of a font as this machine draws them, plain and bold.
QString glyphPrint(QFont font)
{
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(2, 16, QStringLiteral("Task 09, Someone: 3/24/2024 at 9:00:00 AM"));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(2, 36, QStringLiteral("Tasks Options Help Title For Due &~"));
    painter.end();
    const QByteArray bits(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    return QString::fromLatin1(QCryptographicHash::hash(bits, QCryptographicHash::Sha1).toHex().left(12));
}

// What decides the window's look besides the code: Qt and its style, and
// the fonts of the list and of the description pane as drawn here.
QString setting(const frmMain &window)
{
    QStringList fonts;
    for (const QFont &font : {control(window, "lstContainer")->font(), control(window, "txtDescription")->font()})
        fonts << QStringLiteral("%1 %2 pt %3").arg(QFontInfo(font).family()).arg(font.pointSizeF()).arg(glyphPrint(font));
    return QStringLiteral("Qt %1; %2; %3; ratio %4")
        .arg(QString::fromLatin1(qVersion()), QApplication::style()->name(), fonts.join(QLatin1String(", ")))
        .arg(qApp->devicePixelRatio());
}

QString referencePath(const QString &name)
{
    return QStringLiteral(TEST_DATA_DIR "/mainwindow-%1.png").arg(name);
}

} // namespace

class tst_Pixels : public QObject, protected testsupport::WindowCase<frmMain> {
    Q_OBJECT


private slots:
    void initTestCase() { Environment::init(); }

    void init()
    {
        QVERIFY(beginCase());
    }

    void cleanup()
    {
        endCase();
    }

    void windowAsPictured_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("name");
        QTest::newRow("opened") << State::Opened << QStringLiteral("opened");
        QTest::newRow("a row clicked") << State::RowClicked << QStringLiteral("clicked");
        QTest::newRow("focused at the end") << State::FocusedAtTheEnd << QStringLiteral("end");
        QTest::newRow("grown") << State::Grown << QStringLiteral("grown");
        QTest::newRow("shrunk") << State::Shrunk << QStringLiteral("shrunk");
        QTest::newRow("sorted by title") << State::SortedByTitle << QStringLiteral("sorted");
    }

    void windowAsPictured()
    {
        QFETCH(State, state);
        QFETCH(QString, name);
        // Overdue, due today and within two weeks: each rule's colour and
        // weight shows, and the list is longer than its panel.
        std::vector<TaskLine> tasks = numberedTasks(20);
        tasks[0].due = fixedToday().addDays(-1);
        tasks[1].due = fixedToday();
        tasks[2].title = QStringLiteral("A title long enough to be cut off at its column's edge");
        window = openMainWindow(taskFile(tasks, {{14, Green}, {2, Red, true}}));
        if (twips::scale() != 1.0)
            QSKIP("the application's font is larger than the design font");
        QWidget *list = control(*window, "lstContainer");
        switch (state) {
        case State::Opened:
            break;
        case State::RowClicked:
            QTest::mouseClick(list, Qt::LeftButton, {}, centreOf(labels(*window, "lblTitle")->at(2)));
            break;
        case State::FocusedAtTheEnd:
            list->setFocus();
            QTest::keyClick(list, Qt::Key_End);
            break;
        case State::Grown:
            QTest::mouseClick(list, Qt::LeftButton, {}, centreOf(labels(*window, "lblTitle")->at(4)));
            setOuterSize(*window, 12000, 9000);
            break;
        case State::Shrunk:
            setOuterSize(*window, 6000, 4000);
            break;
        case State::SortedByTitle:
            control<QPushButton>(*window, "cmdTitle")->click();
            break;
        }
        QCoreApplication::processEvents();
        QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);

        if (qEnvironmentVariableIsSet("TOLVANE_PIXELS_WRITE")) {
            shown.setText(QStringLiteral("setting"), setting(*window));
            QVERIFY(shown.save(referencePath(name), "PNG", 0));
            QSKIP("picture taken");
        }
        QImage pictured(referencePath(name));
        QVERIFY2(!pictured.isNull(), qPrintable(referencePath(name)));
        if (pictured.text(QStringLiteral("setting")) != setting(*window))
            QSKIP(qPrintable(QStringLiteral("pictured in \"%1\", running in \"%2\"")
                                 .arg(pictured.text(QStringLiteral("setting")), setting(*window))));
        pictured = pictured.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), pictured.size());
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != pictured.pixel(x, y)) {
                    const QString saved = QDir::temp().filePath(QStringLiteral("tolvane-%1.png").arg(name));
                    shown.save(saved);
                    QFAIL(qPrintable(QStringLiteral("first differs at %1, %2: %3 for %4; the window is in %5")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown.pixel(x, y), 8, 16)
                                         .arg(pictured.pixel(x, y), 8, 16)
                                         .arg(saved)));
                }
            }
        }
    }
};

QTEST_MAIN(tst_Pixels)
#include "tst_pixels.moc"
