// The windows on small screens at large fonts: each opens wholly on the
// screen's free area, and nothing in it is cut. Each row runs in a process
// of its own, whose offscreen screen has the row's size.

#include "mainwindowtest.h"

#include "frmalerts.h"
#include "frmtask.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>

using namespace mwtest;

namespace {

// Names a widget in failure messages. The position is relative to the parent widget, so it can be
// compared directly with the bounds that nothingCut checks.
QString describe(const QWidget *w)
{
    return QStringLiteral("%1 %2 at %3,%4 %5x%6")
        .arg(w->window()->objectName(), w->objectName())
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height());
}

// Drops the mnemonic marks so that widths are measured on the text as painted: "&Help" is measured
// as "Help".
QString shown(QString caption) { return caption.remove(QLatin1Char('&')); }

// The list panel is taller than its view and scrolls inside it.
bool scrolls(const QWidget *w) { return w->objectName() == QLatin1String("lstContainer"); }

// Checks geometry first, then whether the text fits inside its own widget. A failed check returns
// from this function but not from the calling test, which goes on with its next step.
void nothingCut(const QWidget *window)
{
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        // findChildren also goes down into dialogs parented to this window; those are measured on
        // their own. isVisibleTo leaves out controls that are hidden even when the window shows.
        if (w->isWindow() || w->window() != window || !w->isVisibleTo(window))
            continue;
        const QRect inParent = w->parentWidget()->rect();
        // The geometry is in the parent's coordinates, and right() and bottom() are inclusive: a
        // child at 0 that is 100 wide ends at 99, which just fits a parent 100 wide.
        const QRect box = w->geometry();
        QVERIFY2(box.left() >= 0 && box.right() <= inParent.right(), qPrintable(describe(w)));
        // The scroll bar runs the list panel's whole height, over its border.
        const int bottom = w->objectName() == QLatin1String("vscroll") ? w->parentWidget()->parentWidget()->height() - 1
                                                                        : inParent.bottom();
        // The list panel is excused from the vertical check alone. Its width is still checked, and
        // its children are held to its full height, not to the part in view.
        if (!scrolls(w))
            QVERIFY2(box.top() >= 0 && box.bottom() <= bottom, qPrintable(describe(w)));
    }
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().trimmed().isEmpty() || !label->isVisibleTo(window))
            continue;
        const QFontMetricsF metrics(label->font());
        // Advances are fractional while widgets have whole pixels, so half a pixel is allowed:
        // 80.4 passes in a label 80 wide, 80.6 does not.
        QVERIFY2(metrics.horizontalAdvance(shown(label->text())) <= label->width() + 0.5, qPrintable(describe(label)));
        QVERIFY2(metrics.height() <= label->height() + 0.5, qPrintable(describe(label)));
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Check boxes are left out because their caption may be wider than the box; captionShown
        // tests that case by drawing.
        if (qobject_cast<const QCheckBox *>(button) || !button->isVisibleTo(window))
            continue;
        const QFontMetricsF metrics(button->font());
        QVERIFY2(metrics.horizontalAdvance(shown(button->text())) <= button->width(), qPrintable(describe(button)));
        QVERIFY2(metrics.height() <= button->height(), qPrintable(describe(button)));
    }
    // Text wider than a line edit scrolls, so the height alone is checked, for hidden fields too.
    for (const QLineEdit *field : window->findChildren<QLineEdit *>()) {
        const QFontMetricsF metrics(field->font());
        QVERIFY2(metrics.height() + 2 <= field->height(), qPrintable(describe(field)));
    }
}

void onScreen(const QWidget *window)
{
    // The free area leaves out space the desktop reserves, and the frame geometry includes the
    // title bar and borders, so these must fit too.
    const QRect free = window->screen()->availableGeometry();
    QVERIFY2(free.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
                            .arg(window->objectName())
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(free.width())
                            .arg(free.height())));
}

// Whether the check box paints any of its caption: as drawn with it and
// without it.
bool captionShown(QCheckBox *box)
{
    const QImage with = box->grab().toImage();
    const QString caption = box->text();
    box->setText(QString());
    const QImage without = box->grab().toImage();
    // The caption is put back because the caller prints it if the check fails. An empty caption
    // gives two equal pictures, hence false.
    box->setText(caption);
    return with != without;
}

// Writes the offscreen platform's screen description and returns its path, or an empty string if
// the file can't be opened. With 96 dpi and a ratio of 1, a 24 pt font is 24 * 96 / 72 = 32 pixels
// high.
QString screenConfig(const QSize &size, const QString &dir)
{
    const QString path = dir + QStringLiteral("/screen.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"fit\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2,"
                              " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    return path;
}

} // namespace

class tst_ScreenFit : public QObject, protected testsupport::WindowCase<frmMain> {
    Q_OBJECT

    QFont stock;

private slots:
    void initTestCase()
    {
        Environment::init();
        // Kept before any row changes the font, so that sizes don't build on one another.
        stock = QApplication::font();
    }

    void init()
    {
        QVERIFY(beginCase());
    }

    void cleanup()
    {
        // Runs after failed and skipped rows as well. The font goes back first, so that the refit
        // works from the stock font.
        QApplication::setFont(stock);
        twips::fitToApplicationFont();
        endCase();
    }

    void windowsFitTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("points");
        for (const QSize screen : {QSize(1280, 1024), QSize(1366, 768)}) {
            // The tag, such as "1366x768 12 pt", also selects the row in the child process, so it
            // must stay unique.
            for (const double points : {9.0, 12.0, 16.0, 24.0, 28.0})
                QTest::addRow("%dx%d %g pt", screen.width(), screen.height(), points) << screen << points;
        }
    }

    void windowsFitTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(double, points);
        if (QGuiApplication::primaryScreen()->size() != screen) {
            // The screen is the platform's from its start: the row runs
            // again in a process of its own on a screen of that size.
            if (qEnvironmentVariableIsSet("TOLVANE_SCREENFIT_CHILD"))
                QSKIP("the offscreen platform took no screen size from its configuration file");
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                               QStringLiteral("offscreen:configfile=") + screenConfig(screen, work->path()));
            // Marks the child: if its screen still has another size it skips, instead of starting
            // processes without end.
            environment.insert(QStringLiteral("TOLVANE_SCREENFIT_CHILD"), QStringLiteral("1"));
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // Qt Test runs a single row when given "function:tag". It is passed as one argument,
            // so the spaces in the tag do no harm.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("windowsFitTheScreen:") + QString::fromUtf8(QTest::currentDataTag())});
            QVERIFY(child.waitForFinished(120000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            // A skipped row also exits with 0, so the skip has to be found in the output and
            // passed on.
            if (output.contains("SKIP   : "))
                QSKIP(output.constData());
            // An exit code of 0 doesn't prove that the row ran. The full function name is needed,
            // since initTestCase prints a PASS line too.
            QVERIFY2(output.contains("PASS   : tst_ScreenFit::windowsFitTheScreen("), output.constData());
            return;
        }

        QFont font = stock;
        font.setPointSizeF(points);
        // Set before the window is built, so that its layout starts from this size.
        QApplication::setFont(font);

        std::vector<TaskLine> tasks = numberedTasks(30);
        tasks[0].due = QDate(2024, 12, 31);
        tasks[0].at = QTime(12, 59, 59); // the widest due text of the locale
        // Declared before the editor and the rules window, which receive its pointer, so it is
        // destroyed after them.
        auto window = openMainWindow(taskFile(tasks));
        onScreen(window.get());
        nothingCut(window.get());
        const QFontMetricsF metrics(control(*window, "lstContainer")->font());
        const ArrayLabel due = labels(*window, "lblDue")->at(1);
        QVERIFY2(metrics.horizontalAdvance(due.text()) <= due.width(), qPrintable(due.text()));
        // The column may end exactly at the panel's edge: at x 300 and 100 wide, it needs a panel
        // of at least 400.
        QVERIFY2(due.x() + due.width() <= control(*window, "lstContainer")->width(), qPrintable(due.text()));
        QVERIFY2(metrics.height() <= due.height(), qPrintable(due.text()));

        frmTask editor([] {}, window.get());
        editor.prepare(1);
        editor.show();
        // Position and frame are settled once the window is exposed, so the checks wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        onScreen(&editor);
        nothingCut(&editor);
        editor.hide();

        frmAlerts rules([] {}, window.get());
        rules.drawAlert(0);
        rules.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rules));
        onScreen(&rules);
        nothingCut(&rules);
        QCheckBox *chkAlert = control<QCheckBox>(rules, "chkAlert");
        // Here the caption must not be painted at all, at any font size.
        QVERIFY2(!captionShown(chkAlert), qPrintable(chkAlert->text()));
    }
};

// Builds the QApplication, which reads the platform from the environment, and handles the
// "function:tag" argument the child is started with.
QTEST_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"
