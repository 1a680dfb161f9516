// The main window from the keyboard: the list's focus and keys, its
// commands, the scroll bar's steps, and Undo Delete.

#include "mainwindowtest.h"

#include "frmtask.h"

#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace mwtest;

namespace {

// In the designed window of outer size 8730 x 6300 the outer panel is 3900
// high; inside its border 3870 twips, 15 whole rows, 258 scroll units, show.
constexpr double Visible = 3870;

} // namespace

// Drives the main window with simulated key presses and checks the selection, the scroll value,
// the stored tasks and the task file that result. A test writes its tasks to a file through
// open(), which shows the window at a fixed outer size and gives the list the focus; key() then
// sends presses to whatever widget has the focus. The fixed size matters because the expected
// scroll values are worked out from the height of the view. Row numbers start at 1, since label
// index 0 is the template row, and a selected row of 0 means that nothing is selected. Reading the
// tests as one session would mislead: init() and cleanup() run around every data row.
class tst_Keyboard : public QObject, protected testsupport::WindowCase<frmMain> {
    Q_OBJECT


    frmMain &open(const QByteArray &file)
    {
        // The window stays in a member, not a local, because the tests and helpers go on using it
        // after this returns.
        window = openMainWindow(file);
        setOuterSize(*window, 8730, 6300);
        // Focus exists only in an active window, so activation has to come before setFocus();
        // otherwise QApplication::focusWidget() could be null when key() uses it. A failed wait
        // only prints a warning, and the test goes on.
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the main window did not become active");
        control(*window, "lstContainer")->setFocus();
        return *window;
    }

    // Reads the titles from the drawn labels, not from the task store, so a comparison also proves
    // that the list was redrawn. It starts at 1 to leave out the template row: four tasks give a
    // count of 5 and four titles.
    QStringList rowTitles() const
    {
        QStringList titles;
        for (int row = 1; row < labels(*window, "lblTitle")->count(); ++row)
            titles << labels(*window, "lblTitle")->at(row).text();
        return titles;
    }

    // Sends the press to the widget that has the focus, as a real keyboard would, so moving the
    // focus first changes who gets the key. Some widget must have the focus; open() sees to that
    // for the list.
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(code), modifiers);
    }

private slots:
    void initTestCase() { Environment::init(); }

    void init()
    {
        // A failure here makes Qt Test skip the test function, so no test runs on a case that did
        // not start.
        QVERIFY(beginCase());
        // The count of program ends outlives a single test. Without this reset, the checks for 0
        // and 1 further down would depend on which tests ran before.
        Environment::ends() = 0;
    }

    void cleanup()
    {
        endCase();
    }

    // Row n covers scroll units 17n to 17n + 17, as a row is 255 / 15 = 17 units high and the
    // headings take the first 17. A row below the view is scrolled until its bottom edge shows,
    // one above it until its top edge does, and a row already in view leaves the value alone.
    void keysMoveTheSelection_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("scrolled");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("value");
        // 40 rows; the scroll maximum is (42 x 255 - 3900) / 15 = 454.
        QTest::newRow("Down without a selection selects row 1") << 0 << 0 << int(Qt::Key_Down) << 1 << 0;
        QTest::newRow("Up without a selection selects row 1") << 0 << 0 << int(Qt::Key_Up) << 1 << 0;
        QTest::newRow("Down from 1 gives 2") << 1 << 0 << int(Qt::Key_Down) << 2 << 0;
        QTest::newRow("Up from 2 gives 1") << 2 << 0 << int(Qt::Key_Up) << 1 << 0;
        QTest::newRow("Up from 1 stays") << 1 << 0 << int(Qt::Key_Up) << 1 << 0;
        // Row 14 ends at 15 x 17 = 255, within the 258 units in view, so nothing scrolls.
        QTest::newRow("Down from 13 to 14, still in view") << 13 << 0 << int(Qt::Key_Down) << 14 << 0;
        // Row 15 ends at 16 x 17 = 272, which is 272 - 258 = 14 units below the view.
        QTest::newRow("Down from 14 to 15 scrolls one row") << 14 << 0 << int(Qt::Key_Down) << 15 << 14;
        QTest::newRow("Down from 40 stays") << 40 << 454 << int(Qt::Key_Down) << 40 << 454;
        // Row 9 begins at 9 x 17 = 153, above the offset of 300, so its top edge becomes the new
        // value.
        QTest::newRow("Up to a row above the view scrolls to it") << 10 << 300 << int(Qt::Key_Up) << 9 << 153;
        // Row 31 ends at 32 x 17 = 544, and 544 - 258 = 286. The starting row 30 is itself out of
        // view, so the result depends on the new row and not on a step from the old value.
        QTest::newRow("Down to a row below the view scrolls to it") << 30 << 0 << int(Qt::Key_Down) << 31 << 286;
        // A page is the 15 whole rows that fit: 1 + 15 = 16, whose bottom edge at 17 x 17 = 289
        // needs a value of 289 - 258 = 31.
        QTest::newRow("PageDown from 1 moves a page") << 1 << 0 << int(Qt::Key_PageDown) << 16 << 31;
        // No selection counts as row 0, so a page leads to row 15 and not to 16.
        QTest::newRow("PageDown without a selection") << 0 << 0 << int(Qt::Key_PageDown) << 15 << 14;
        // 35 + 15 would be 50, past the end, so the last row is taken. Row 40 covers 680 to 697
        // and the view 454 to 712, so the value stays.
        QTest::newRow("PageDown near the end stops at the last row") << 35 << 454 << int(Qt::Key_PageDown) << 40
                                                                     << 454;
        // 40 - 15 = 25, and the top of row 25 is at 25 x 17 = 425, above the old offset of 454.
        QTest::newRow("PageUp from 40 moves a page") << 40 << 454 << int(Qt::Key_PageUp) << 25 << 425;
        QTest::newRow("PageUp near the top stops at row 1") << 5 << 0 << int(Qt::Key_PageUp) << 1 << 0;
        // Showing row 1 would need no more than 17, its top edge. Home goes on to 0 so that the
        // headings' strip above it comes back too.
        QTest::newRow("Home goes to row 1 and the top") << 30 << 454 << int(Qt::Key_Home) << 1 << 0;
        // Row 40 ends at 41 x 17 = 697, and 697 - 258 = 439. That is less than the maximum of 454,
        // because the range leaves room below the last row.
        QTest::newRow("End goes to the last row") << 1 << 0 << int(Qt::Key_End) << 40 << 439;
        QTest::newRow("End without a selection") << 0 << 0 << int(Qt::Key_End) << 40 << 439;
    }

    void keysMoveTheSelection()
    {
        QFETCH(int, from);
        QFETCH(int, scrolled);
        QFETCH(int, code);
        QFETCH(int, row);
        QFETCH(int, value);
        open(taskFile(numberedTasks(40)));
        // These two checks guard the assumptions behind the table. If the view or the range
        // differs, the test stops here and not at a puzzling scroll value.
        QCOMPARE(twips::fromPixels(control<QFrame>(*window, "pctContainer")->contentsRect().height()), Visible);
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->maximum(), 454);
        if (from > 0)
            taskList(*window)->select(from);
        // Set after the selection, so that the key press starts from the offset in the table
        // whatever selecting a row did to the view.
        control<QScrollBar>(*window, "vscroll")->setValue(scrolled);
        QCOMPARE(QApplication::focusWidget(), control(*window, "lstContainer"));
        key(code);
        QCOMPARE(int(taskList(*window)->selectedRow()), row);
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->value(), value);
        // One scroll unit is 15 twips, and the list moves up as the value grows: a value of 14
        // puts its top at -210.
        QCOMPARE(twips::top(control(*window, "lstContainer")), -15.0 * value);
        // As a click does: the row is highlighted and its description shown.
        QVERIFY(labels(*window, "lblTitle")->at(row).isOpaque());
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(),
                 QStringLiteral("Description %1").arg(row));
        // The whole row is in view.
        const QRect shown = control<QFrame>(*window, "pctContainer")->contentsRect();
        // The label's place is relative to the list, which is itself shifted by scrolling, so it
        // must be mapped to the panel before it can be compared with the visible area.
        const QRect painted = labels(*window, "lblFor")->at(row).geometry();
        const QRect label(control(*window, "lstContainer")->mapTo(control(*window, "pctContainer"), painted.topLeft()),
                          painted.size());
        QVERIFY(shown.contains(label));
    }

    // The keys go out one after another to the same window, and the checks follow the last one, so
    // a menu or dialog left open by an earlier key is noticed as well.
    void keysOnAnEmptyList()
    {
        open(taskFile({}));
        for (int code : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Menu, Qt::Key_Delete})
            key(code);
        QCOMPARE(taskList(*window)->selectedRow(), qint16(0));
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // With an outer height of 4800 the panel is 2400 twips high, 2370 inside its border, and 2370
    // / 15 = 158 units make a page. The arrow's step is a row, 255 / 15 = 17, and does not depend
    // on the height.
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
        // Resizing after open() is what tests that the page step is worked out again; open() has
        // already laid the window out at 6300.
        setOuterSize(*window, 8730, outerHeight);
        control<QScrollBar>(*window, "vscroll")->triggerAction(QAbstractSlider::SliderAction(action));
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->value(), value);
        QCOMPARE(twips::top(control(*window, "lstContainer")), -15.0 * value);
    }

    void enterAndF2EditTheRow_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // A real keypad Enter arrives with the keypad modifier, so a handler that insists on no
        // modifiers would miss it.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier);
    }

    void enterAndF2EditTheRow()
    {
        QFETCH(int, code);
        QFETCH(int, modifiers);
        open(taskFile(numberedTasks(5)));
        // The first Down selects row 1, so three presses reach row 3.
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        QString title;
        // The first function opens the editor and the second works on it while it is open. The
        // title is copied out to be compared later, when the editor has been dismissed.
        QVERIFY(withDialog<frmTask>([&] { key(code, Qt::KeyboardModifiers(modifiers)); }, [&](frmTask *editor) {
            title = control<QLineEdit>(*editor, "txtTitle")->text();
            control<QPushButton>(*editor, "Command2")->click();
        }));
        QCOMPARE(title, QStringLiteral("Task 03"));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(3));
    }

    void enterWithoutASelectionEditsNothing()
    {
        open(taskFile(numberedTasks(5)));
        bool opened = false;
        // Must be in place before the keys are sent: if a dialog did open, it is recorded and
        // closed here, so the test fails on the flag and does not wait for an answer.
        ModalAnswer modal([&](QWidget *widget) {
            opened = true;
            widget->close();
            return true;
        });
        key(Qt::Key_Return);
        key(Qt::Key_F2);
        // Lets events run for a moment, so that a dialog opened with a delay is caught too.
        QTest::qWait(50);
        QVERIFY(!opened);
    }

    void menuKeysOpenTheContextMenuAtTheRow_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("the Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void menuKeysOpenTheContextMenuAtTheRow()
    {
        QFETCH(int, code);
        QFETCH(int, modifiers);
        open(taskFile(numberedTasks(40)));
        // Without a selection there is no row for its commands.
        key(code, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!QApplication::activePopupWidget());

        taskList(*window)->select(20);
        // Puts row 20 out of view again: it covers 340 to 357, while the view ends at 258. The
        // menu can stand at the row only if the key's handler scrolls first.
        control<QScrollBar>(*window, "vscroll")->setValue(0);
        key(code, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QApplication::activePopupWidget(), menu(*window, "menu_short"));
        // The row was brought into view and the menu stands just below it.
        const QRect row = labels(*window, "lblTitle")->at(20).geometry();
        const QPoint rowBottom = control(*window, "lstContainer")->mapToGlobal(QPoint(row.left(), row.bottom()));
        // The qualified name is needed because the local variable hides the helper function of the
        // same name.
        const QRect menu = mwtest::menu(*window, "menu_short")->geometry();
        QVERIFY2(qAbs(menu.top() - rowBottom.y()) <= 2, qPrintable(QStringLiteral("menu at %1, row ends at %2")
                                                                      .arg(menu.top())
                                                                      .arg(rowBottom.y())));
        // Sideways, the menu may start up to one row's height to the right of the row's left edge.
        QVERIFY(menu.left() >= rowBottom.x() && menu.left() <= rowBottom.x() + row.height());
        QVERIFY(control<QFrame>(*window, "pctContainer")->contentsRect().contains(
            control(*window, "lstContainer")->mapTo(control<QFrame>(*window, "pctContainer"), row.center())));
        // Its commands act on the row: Edit opens it.
        QString title;
        QVERIFY(withDialog<frmTask>([&] { QTest::keyClick(mwtest::menu(*window, "menu_short"), Qt::Key_E); },
                                    [&](frmTask *editor) {
                                        title = control<QLineEdit>(*editor, "txtTitle")->text();
                                        control<QPushButton>(*editor, "Command2")->click();
                                    }));
        QCOMPARE(title, QStringLiteral("Task 20"));
    }

    // Follows one deletion through the list, the store and the file, then two deletions in a row
    // to show that the second replaces the first as the one that can be undone.
    void deleteKeyAndUndo()
    {
        const QByteArray file = taskFile(numberedTasks(5));
        open(file);
        QVERIFY(!action(*window, "menu_undo")->isEnabled());
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Delete);
        QCOMPARE(rowTitles(), QStringList({"Task 01", "Task 03", "Task 04", "Task 05"}));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(0));
        QVERIFY(!readTaskFile().contains("Task 02"));
        QVERIFY(action(*window, "menu_undo")->isEnabled());

        // Ctrl+Z puts it back in its place, selected, and saves.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rowTitles(), QStringList({"Task 01", "Task 02", "Task 03", "Task 04", "Task 05"}));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(2));
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(), QStringLiteral("Description 2"));
        // The file must match byte for byte, so undo has to restore the whole task in its old
        // position, not just its title.
        QCOMPARE(readTaskFile(), file);
        QVERIFY(!action(*window, "menu_undo")->isEnabled());

        // Only the last deletion is kept, and only once.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(taskStore().taskCount, qint16(5));
        // Undo left row 2 selected, so this deletes Task 02; Home then selects Task 01, which goes
        // next. One undo brings back Task 01, and Task 02 stays gone.
        key(Qt::Key_Delete);
        key(Qt::Key_Home);
        key(Qt::Key_Delete);
        QCOMPARE(rowTitles(), QStringList({"Task 03", "Task 04", "Task 05"}));
        action(*window, "menu_undo")->trigger();
        QCOMPARE(rowTitles(), QStringList({"Task 01", "Task 03", "Task 04", "Task 05"}));
        QVERIFY(!action(*window, "menu_undo")->isEnabled());
        // Triggering a disabled action does nothing, so the count stays at 4.
        action(*window, "menu_undo")->trigger();
        QCOMPARE(taskStore().taskCount, qint16(4));
    }

    void deleteKeyOnlyInTheList()
    {
        const QByteArray file = taskFile(numberedTasks(3));
        open(file);
        key(Qt::Key_Down);
        // Row 1 stays selected while the focus moves away, so a Delete that ignored the focus
        // would remove Task 01.
        control<QPlainTextEdit>(*window, "txtDescription")->setFocus();
        key(Qt::Key_Delete);
        QCOMPARE(taskStore().taskCount, qint16(3));
        QCOMPARE(readTaskFile(), file);
    }

    void undoFromTheContextMenuDelete()
    {
        const QByteArray file = taskFile(numberedTasks(3));
        open(file);
        // The right click has to select row 3 as well as open the menu, since no row was selected
        // before and D acts on the selection.
        QTest::mouseClick(control(*window, "lstContainer"), Qt::RightButton, {},
                          centreOf(labels(*window, "lblTitle")->at(3)));
        QCOMPARE(QApplication::activePopupWidget(), menu(*window, "menu_short"));
        QTest::keyClick(menu(*window, "menu_short"), Qt::Key_D);
        QCOMPARE(taskStore().taskCount, qint16(2));
        action(*window, "menu_undo")->trigger();
        QCOMPARE(readTaskFile(), file);
    }

    // E highlights Edit..., then Exit; Up from Exit must not land on Delete,
    // whether or not there is something to undo.
    void upFromExitIsNoDelete_data()
    {
        QTest::addColumn<bool>("undoable");
        QTest::newRow("nothing to undo") << false;
        QTest::newRow("a deletion to undo") << true;
    }

    void upFromExitIsNoDelete()
    {
        QFETCH(bool, undoable);
        open(taskFile(numberedTasks(4)));
        if (undoable) {
            key(Qt::Key_End);
            key(Qt::Key_Delete);
        }
        key(Qt::Key_Home);
        // Taken after the possible deletion, so it holds three rows when there is something to
        // undo and four otherwise.
        const QStringList rows = rowTitles();
        QMenu *menu = mwtest::menu(*window, "Menu_Tasks");
        // popup() returns at once, unlike exec(), so the test can go on to send keys to the open
        // menu.
        menu->popup(window->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // Two items answer to E, so a press moves the highlight between them and triggers neither.
        QTest::keyClick(menu, Qt::Key_E);
        QCOMPARE(menu->activeAction(), action(*window, "menu_modify"));
        QTest::keyClick(menu, Qt::Key_E);
        QCOMPARE(menu->activeAction(), action(*window, "menu_exi"));
        // Sync Now stands between them, and deletes nothing either.
        QTest::keyClick(menu, Qt::Key_Up);
        QCOMPARE(menu->activeAction(), action(*window, "menu_syncnow"));
        QTest::keyClick(menu, Qt::Key_Up);
        QCOMPARE(menu->activeAction(), action(*window, "menu_undo"));
        QTest::keyClick(menu, Qt::Key_Return);
        // A disabled item keeps the menu open.
        if (!undoable)
            QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(Environment::ends(), 0);
        // Enter on it put the deleted task back, or did nothing at all.
        QCOMPARE(taskStore().taskCount, qint16(4));
        // With a deletion undone the list has one row more than the saved titles, so they are
        // comparable only in the other case.
        if (!undoable)
            QCOMPARE(rowTitles(), rows);
    }

    void shortcuts()
    {
        open(taskFile(numberedTasks(2)));
        bool opened = false;
        QVERIFY(withDialog<frmTask>([&] { key(Qt::Key_N, Qt::ControlModifier); }, [&](frmTask *editor) {
            // With two tasks stored, a new one is edited as row 3. The count checked below stays
            // 2, so leaving through this button adds nothing.
            opened = editor->selected == 3 && control<QLineEdit>(*editor, "txtTitle")->text().isEmpty();
            control<QPushButton>(*editor, "Command2")->click();
        }));
        QVERIFY(opened);
        QCOMPARE(taskStore().taskCount, qint16(2));
        // The editor took the activation, and a shortcut works in the active window, so the main
        // window must be active again before Ctrl+Q.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(control(*window, "lstContainer"), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(Environment::ends(), 1);
    }

    // The outer panel's border turns the highlight colour while the list has
    // the focus.
    void focusFrameShowsTheFocus()
    {
        open(taskFile(numberedTasks(3)));
        const QColor highlight = control<QFrame>(*window, "pctContainer")->palette().color(QPalette::Highlight);
        // Samples the middle of the left edge and of the top edge in a fresh picture of the panel.
        // Both must have the highlight colour, so a half-drawn border does not count.
        const auto framed = [&] {
            const QImage image = control<QFrame>(*window, "pctContainer")->grab().toImage();
            const int midY = image.height() / 2;
            return image.pixelColor(0, midY) == highlight && image.pixelColor(image.width() / 2, 0) == highlight;
        };
        // open() leaves the focus on the list, so it is moved away first to see the plain border.
        // The checks are retried to give the change of focus time to take effect.
        control<QPlainTextEdit>(*window, "txtDescription")->setFocus();
        QTRY_VERIFY(!framed());
        // Tab must leave the text pane for the list and not type a tab character, or the list
        // could not be reached from here by keyboard.
        QTest::keyClick(control<QPlainTextEdit>(*window, "txtDescription"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control(*window, "lstContainer"));
        QTRY_VERIFY(framed());
    }
};

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
