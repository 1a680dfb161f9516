// The main window's scroll bar: its steps follow the rows.

#include "mainwindowtest.h"

#include <QScrollBar>

using namespace mwtest;

namespace {

// In the designed window of outer size 8730 x 6300 the outer panel is 3900
// high; inside its border 3870 twips, 15 whole rows, 258 scroll units, show.
constexpr double Visible = 3870;

} // namespace

class tst_Keyboard : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<frmMain> window;

    frmMain &open(const QByteArray &file)
    {
        window = openMainWindow(file);
        setOuterSize(*window, 8730, 6300);
        return *window;
    }

    QStringList rowTitles() const
    {
        QStringList titles;
        for (int row = 1; row < window->lblTitle->count(); ++row)
            titles << window->lblTitle->at(row).text();
        return titles;
    }

    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(code), modifiers);
    }

private slots:
    void initTestCase() { Environment::init(); }

    void init()
    {
        dir = std::make_unique<WorkDir>();
        QVERIFY(dir->isValid());
        Environment::ends() = 0;
    }

    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    void scrollBarSteps_data()
    {
        QTest::addColumn<double>("outerHeight");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("value");
        QTest::newRow("an arrow is one row") << 6300.0 << int(QAbstractSlider::SliderSingleStepAdd) << 17;
        QTest::newRow("a page is the visible part") << 6300.0 << int(QAbstractSlider::SliderPageStepAdd) << 258;
        QTest::newRow("a page follows the window's height") << 4800.0 << int(QAbstractSlider::SliderPageStepAdd)
                                                            << 158;
        QTest::newRow("an arrow stays a row after a resize") << 4800.0 << int(QAbstractSlider::SliderSingleStepAdd)
                                                             << 17;
    }

    void scrollBarSteps()
    {
        QFETCH(double, outerHeight);
        QFETCH(int, action);
        QFETCH(int, value);
        open(taskFile(numberedTasks(40)));
        setOuterSize(*window, 8730, outerHeight);
        window->vscroll->triggerAction(QAbstractSlider::SliderAction(action));
        QCOMPARE(window->vscroll->value(), value);
        QCOMPARE(twips::top(window->lstContainer), -15.0 * value);
    }
};

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
