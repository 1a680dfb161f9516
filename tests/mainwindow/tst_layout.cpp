// Where the main window's resize handling puts its controls.

#include "mainwindowtest.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

using namespace mwtest;

// Opens the main window with a given number of tasks, resizes it and compares the places of its
// controls with figures in twips, 15 to a pixel. Most figures come from an outer size of 8730 x
// 6300, whose client area is 8655 x 5625; the outer size less fixed allowances gives the panel's
// height, and the list, scroll bar, buttons and columns follow from the panel. The later tests
// leave that size, to show that a size that would come out negative is skipped and the old one
// kept.
class tst_Layout : public QObject, protected testsupport::WindowCase<frmMain> {
    Q_OBJECT


    frmMain &open(int tasks)
    {
        window = openMainWindow(taskFile(numberedTasks(tasks)));
        return *window;
    }

    // Holds only while the list panel is 8400 wide: 0.4 of it is 3360, 0.25 is 2100, and 0.35 less
    // 90 is 2850. A failed check leaves this helper but not its caller, which goes on although the
    // test is marked as failed.
    void checkColumns(int rows)
    {
        // One label more than there are tasks, because index 0 is the template row.
        QCOMPARE(labels(*window, "lblFor")->count(), rows + 1);
        // The template row moves with the others.
        for (int i = 0; i <= rows; ++i) {
            QCOMPARE(twips::left(labels(*window, "lblTitle")->at(i)), 0.0);
            QCOMPARE(twips::width(labels(*window, "lblTitle")->at(i)), 3360.0);
            QCOMPARE(twips::left(labels(*window, "lblFor")->at(i)), 3360.0);
            QCOMPARE(twips::width(labels(*window, "lblFor")->at(i)), 2100.0);
            QCOMPARE(twips::left(labels(*window, "lblDue")->at(i)), 5460.0);
            QCOMPARE(twips::width(labels(*window, "lblDue")->at(i)), 2850.0);
        }
    }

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

    void opensAtItsDesignedSizeInTheMiddle()
    {
        open(0);
        QCOMPARE(window->windowTitle(), QStringLiteral("Tolvane"));
        QCOMPARE(twips::width(window->centralWidget()), 8520.0);
        QCOMPARE(twips::height(window->centralWidget()), 5010.0);
        const QPoint screenCentre = window->screen()->availableGeometry().center();
        // A pixel of difference is allowed, since centring an odd size in an even one, or the
        // reverse, has to round.
        QVERIFY(qAbs(window->frameGeometry().center().x() - screenCentre.x()) <= 1);
        QVERIFY(qAbs(window->frameGeometry().center().y() - screenCentre.y()) <= 1);
        // Laid out as it came up: the pane ends at the client area's bottom.
        QCOMPARE(twips::width(control<QFrame>(*window, "pctContainer")), 8520.0);
        QWidget *pane = control(*window, "txtDescription");
        QCOMPARE(twips::top(pane) + twips::height(pane), 5010.0);
    }

    // The list's height is the panel's 3900 plus 255 for each task and for two more rows: with 5
    // tasks, 3900 + 7 x 255 = 5685. The scroll maximum is what those rows need beyond the panel,
    // in pixels: with 20 tasks, (22 x 255 - 3900) / 15 = 114. With 5 tasks the need is 1785, less
    // than the panel, so it is 0.
    void figuresOfTheDesignedWindow_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<double>("finalHeight");
        QTest::newRow("no tasks") << 0 << 0 << 4410.0;
        QTest::newRow("5 tasks fit") << 5 << 0 << 5685.0;
        QTest::newRow("20 tasks scroll") << 20 << 114 << 9510.0;
    }

    void figuresOfTheDesignedWindow()
    {
        QFETCH(int, tasks);
        QFETCH(int, maximum);
        QFETCH(double, finalHeight);
        open(tasks);
        setOuterSize(*window, 8730, 6300);
        QCOMPARE(twips::width(window->centralWidget()), 8655.0);
        QCOMPARE(twips::height(window->centralWidget()), 5625.0);

        QCOMPARE(twips::left(control<QFrame>(*window, "pctContainer")), 0.0);
        QCOMPARE(twips::top(control<QFrame>(*window, "pctContainer")), 0.0);
        QCOMPARE(twips::width(control<QFrame>(*window, "pctContainer")), 8655.0);
        // 6300 less the pane's 1695 and an allowance of 705 leaves 3900. The pane starts 30 below
        // that and ends at 3930 + 1695 = 5625, the bottom of the client area.
        QCOMPARE(twips::height(control<QFrame>(*window, "pctContainer")), 3900.0);
        QCOMPARE(twips::top(control<QPlainTextEdit>(*window, "txtDescription")), 3930.0);
        QCOMPARE(twips::width(control<QPlainTextEdit>(*window, "txtDescription")), 8655.0);
        QCOMPARE(twips::height(control<QPlainTextEdit>(*window, "txtDescription")), 1695.0);
        QCOMPARE(twips::left(control<QPlainTextEdit>(*window, "txtDescription")), 0.0);
        // The panel's 8655 less the scroll bar's 255. The bar itself starts 45 further left, at
        // 8355, so it overlaps the list's right edge.
        QCOMPARE(twips::width(control(*window, "lstContainer")), 8400.0);
        QCOMPARE(twips::height(control<QScrollBar>(*window, "vscroll")), 3900.0);
        QCOMPARE(twips::left(control<QScrollBar>(*window, "vscroll")), 8355.0);
        QCOMPARE(twips::top(control<QScrollBar>(*window, "vscroll")), 0.0);
        QCOMPARE(twips::width(control<QScrollBar>(*window, "vscroll")), 255.0);

        struct Span {
            QPushButton *button;
            double left, right;
        };
        // Each button must end where the next begins, at the same edges as the columns below, so
        // the headings stay above their columns.
        for (const Span &span : {Span{control<QPushButton>(*window, "cmdTitle"), 0, 3360},
                                 Span{control<QPushButton>(*window, "cmdFor"), 3360, 5460},
                                 Span{control<QPushButton>(*window, "cmdDue"), 5460, 8310}}) {
            QCOMPARE(twips::left(span.button), span.left);
            QCOMPARE(twips::left(span.button) + twips::width(span.button), span.right);
            QCOMPARE(twips::top(span.button), 0.0);
            QCOMPARE(twips::height(span.button), 255.0);
        }
        checkColumns(tasks);

        QCOMPARE(control<QScrollBar>(*window, "vscroll")->maximum(), maximum);
        QCOMPARE(twips::top(control(*window, "lstContainer")), 0.0);
        QCOMPARE(twips::height(control(*window, "lstContainer")), finalHeight);
    }

    // The list's position must follow when the range shrinks below the current value; otherwise it
    // would stay scrolled past its new end.
    void growingBringsTheScrollValueDown()
    {
        open(20);
        // Lower first, so that 150 is within the range.
        setOuterSize(*window, 8730, 4800);
        QCOMPARE(twips::height(control<QFrame>(*window, "pctContainer")), 2400.0);
        // 5610 is 22 rows of 255, the 20 tasks and two more, so the maximum here is 214 and a
        // value of 150 is accepted.
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->maximum(), (5610 - 2400) / 15);
        control<QScrollBar>(*window, "vscroll")->setValue(150);
        QCOMPARE(twips::top(control(*window, "lstContainer")), -2250.0);

        setOuterSize(*window, 8730, 6300);
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->maximum(), 114);
        // The value is cut from 150 to the new maximum, and the list moves with it: 114 x 15 =
        // 1710.
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->value(), 114);
        QCOMPARE(twips::top(control(*window, "lstContainer")), -1710.0);
        QCOMPARE(twips::height(control(*window, "lstContainer")), 9510.0);
    }

    void rowsDrawnAfterAResizeLineUp()
    {
        open(3);
        setOuterSize(*window, 8730, 6300);
        // Rows 4 to 6 do not exist when the window is resized, so they can line up only if drawing
        // gives them the current column places and not the designed ones. The file has to be
        // loaded into the store before drawList() can show it.
        writeTaskFile(taskFile(numberedTasks(6)));
        QVERIFY(loadTasks().nothingLost());
        window->drawList();
        checkColumns(6);
        QCOMPARE(twips::top(labels(*window, "lblDue")->at(6)), 6 * 255.0);
    }

    void tinyWindowSkipsNegativeSizes()
    {
        open(20);
        setOuterSize(*window, 8730, 6300);
        // A client area too small for the pane and the panel's scroll bar.
        window->setMinimumSize(0, 0);
        // The menu bar wraps into more lines when it is this narrow, so its height at this width
        // is added to leave about 20 pixels of client height.
        window->resize(10, 20 + window->menuBar()->heightForWidth(10));
        // Measured and not assumed, because the platform may not grant the requested width. The
        // two checks that follow confirm that the window is small enough for the negative cases to
        // arise.
        const double clientWidth = twips::width(window->centralWidget());
        QVERIFY2(clientWidth < 255, "the client area must be narrower than the scroll bar");
        QVERIFY(twips::height(window->centralWidget()) + mainlayout::FrameAllowanceHeight < 1695 + 705);

        // The panel takes the new width but keeps its height; so does
        // everything that follows from the height.
        QCOMPARE(twips::width(control<QFrame>(*window, "pctContainer")), clientWidth);
        QCOMPARE(twips::height(control<QFrame>(*window, "pctContainer")), 3900.0);
        QCOMPARE(twips::top(control<QPlainTextEdit>(*window, "txtDescription")), 3930.0);
        QCOMPARE(twips::width(control<QPlainTextEdit>(*window, "txtDescription")), clientWidth);
        // The list panel would be narrower than nothing: it keeps 8400, and
        // the buttons and columns that follow from it stay.
        QCOMPARE(twips::width(control(*window, "lstContainer")), 8400.0);
        QCOMPARE(twips::left(control<QScrollBar>(*window, "vscroll")), 8355.0);
        QCOMPARE(twips::width(control<QPushButton>(*window, "cmdTitle")), 3360.0);
        checkColumns(20);
        // The scroll range was still worked out again.
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->maximum(), 114);
        QCOMPARE(twips::height(control(*window, "lstContainer")), 9510.0);
    }

    void narrowWindowKeepsTheDueButtonWidth()
    {
        open(0);
        setOuterSize(*window, 8730, 6300);
        // List panel 255 wide: 0.35 of it less 90 is below nothing.
        window->setMinimumSize(0, 0);
        // 34 pixels are 510 twips, and less the scroll bar's 255 they leave a list panel of 255.
        window->resize(34, window->height());
        if (twips::width(window->centralWidget()) != 510.0)
            QSKIP("the window cannot be made this narrow here");
        QCOMPARE(twips::width(control(*window, "lstContainer")), 255.0);
        // Widths land on whole pixels: 0.4 x 255 = 102 becomes 7 pixels, 105 twips, and 0.25 x 255
        // = 63.75 becomes 4 pixels, 60 twips.
        QCOMPARE(twips::width(control<QPushButton>(*window, "cmdTitle")), 105.0);
        QCOMPARE(twips::width(control<QPushButton>(*window, "cmdFor")), 60.0);
        // 0.35 x 255 - 90 = -0.75 is no usable width, so the earlier 2850 stays. The button still
        // moves, to 105 + 60 = 165, because its place does not depend on its width.
        QCOMPARE(twips::width(control<QPushButton>(*window, "cmdDue")), 2850.0);
        QCOMPARE(twips::left(control<QPushButton>(*window, "cmdDue")), 165.0);
    }
};

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
