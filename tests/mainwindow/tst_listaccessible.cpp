// The task list as assistive technology reads it: a list with one item per
// row, named by what the row shows and its alert, the selection as state,
// and events when the selection moves or the rows are rebuilt.

#include "tasklistaccessible.h"
#include "mainwindowtest.h"

#include <QAccessible>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

using namespace mwtest;

namespace {

// What one announcement said, copied out at the moment it was made. The texts and the selected
// state are taken by value because an item can be replaced at the next redraw; reading it later
// would give the state after the test's further steps, or a dead object. record() fills these, and
// the cases then look through them in the order they came.
struct Recorded {
    QAccessible::Event type;
    QString name;
    bool selected;
    QAccessible::Role role;
    QString description;
};

// The hook is the plain function record(), which has no test object to write to, so the events are
// kept here for the whole program. init() empties the list before each case and each data row.
std::vector<Recorded> &recorded()
{
    static std::vector<Recorded> events;
    return events;
}

// Passed to listaccessible::setAnnounceHook(). An event whose object has no interface is still
// recorded, with empty texts, not selected and with NoRole, so it counts in the order but matches
// no expected name.
void record(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    recorded().push_back({event->type(), iface ? iface->text(QAccessible::Name) : QString(),
                          iface && iface->state().selected, iface ? iface->role() : QAccessible::NoRole,
                          iface ? iface->text(QAccessible::Description) : QString()});
}

// The last focus event recorded, if any.
const Recorded *lastFocus()
{
    // Searched from the back, so that later events of other types do not hide the focus. The
    // result points into the vector: it holds only until the next event is recorded or the list is
    // cleared.
    const auto found = std::find_if(recorded().rbegin(), recorded().rend(),
                                    [](const Recorded &event) { return event.type == QAccessible::Focus; });
    return found == recorded().rend() ? nullptr : &*found;
}

// False when no focus was recorded at all. The start of the name is enough, since a row's name
// goes on with the other columns: "Audit, " matches "Audit, Bob, 3/16/2024 ...". The comma and
// space in it keep a longer title from matching.
bool lastFocusIs(const QString &nameStart, QAccessible::Role role)
{
    const Recorded *focus = lastFocus();
    return focus && focus->name.startsWith(nameStart) && focus->role == role;
}

} // namespace

// Two ways of counting meet here. The labels, select(), selectedRow() and currentRow() number the
// rows from 1, with 0 for none; the children of the accessible list and the rows of its table
// count from 0. So row 2 is child(1), and each comparison between the two sides shifts by one.
class tst_ListAccessible : public QObject, protected testsupport::WindowCase<frmMain> {
    Q_OBJECT


    void open(const QByteArray &file) { window = openMainWindow(file); }

    // Shown and active, so that the focus moves as it would for a user.
    void openActive(const QByteArray &file)
    {
        // hasFocus() is true only in the active window, so the cases that check it after a key
        // press or a dialog need more than open(). A window that fails to become active gives just
        // a warning here; the focus checks that follow then fail in the case itself.
        open(file);
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the main window did not become active");
    }

    // Looked for by role, since the header buttons are children of the same panel. It is asked for
    // anew at each call, and is null when the panel has no interface or no child is a list.
    QAccessibleInterface *list() const
    {
        QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(control(*window, "lstContainer"));
        if (!panel)
            return nullptr;
        for (int i = 0; i < panel->childCount(); ++i) {
            if (QAccessibleInterface *child = panel->child(i); child && child->role() == QAccessible::List)
                return child;
        }
        return nullptr;
    }

    // Names in the order of the rows. Without a list the loop does not start and the result is
    // empty, so the comparison in the case fails instead of the program crashing.
    QStringList rowNames() const
    {
        QStringList names;
        QAccessibleInterface *rows = list();
        for (int i = 0; rows && i < rows->childCount(); ++i)
            names << rows->child(i)->text(QAccessible::Name);
        return names;
    }

    // Read from the state of each item, not from the list widget, and given as row numbers from 1:
    // a selected child(1) comes back as 2.
    QList<int> selectedRows() const
    {
        QList<int> selected;
        QAccessibleInterface *rows = list();
        for (int i = 0; rows && i < rows->childCount(); ++i) {
            if (rows->child(i)->state().selected)
                selected << i + 1;
        }
        return selected;
    }

    // The row counts from 1. The mouse events go to lstContainer itself, at the centre of the
    // row's "For" label, so the container has to work out the row from the position, as it does
    // for a real press.
    void press(int row)
    {
        const QPoint at = centreOf(labels(*window, "lblFor")->at(row));
        QTest::mousePress(control(*window, "lstContainer"), Qt::LeftButton, {}, at);
        QTest::mouseRelease(control(*window, "lstContainer"), Qt::LeftButton, {}, at);
    }

    // Due yesterday, in 1, 4 and 10 days; rules: 5 days red with the popup,
    // 2 days green.
    static QByteArray fourTasks()
    {
        // The file's order is not the order shown. With today at 3/15/2024 the list opens by due
        // date: 1 Dues (3/14), 2 Audit (3/16), 3 Brief (3/19), 4 Cake (3/25). Sorted by title it
        // is Audit, Brief, Cake, Dues. The row numbers in the cases below depend on these two
        // orders.
        return taskFile({{QStringLiteral("Brief"), QStringLiteral("Ann"), fixedToday().addDays(4), QTime(9, 0), QString()},
                         {QStringLiteral("Audit"), QStringLiteral("Bob"), fixedToday().addDays(1), QTime(9, 0), QString()},
                         {QStringLiteral("Cake"), QStringLiteral("Cid"), fixedToday().addDays(10), QTime(9, 0), QString()},
                         {QStringLiteral("Dues"), QStringLiteral("Dee"), fixedToday().addDays(-1), QTime(9, 0), QString()}},
                        {{5, Red, true}, {2, Green}});
    }

private slots:
    void initTestCase() { Environment::init(); }

    void init()
    {
        QVERIFY(beginCase());
        recorded().clear();
    }

    void cleanup()
    {
        // A failed check leaves the test function at once, past any reset of its own, and several
        // cases do not reset the hook themselves. Done here, it cannot stay set for the next case.
        listaccessible::setAnnounceHook(nullptr);
        endCase();
    }

    void listHasOneItemPerRowBesideTheHeaderButtons()
    {
        open(fourTasks());
        QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(control(*window, "lstContainer"));
        QVERIFY(panel);
        QAccessibleInterface *rows = list();
        QVERIFY(rows);
        QCOMPARE(rows->parent(), panel);
        // The list comes after the header buttons, as the last child; the loop below relies on
        // this when it stops one short of childCount().
        QCOMPARE(panel->indexOfChild(rows), panel->childCount() - 1);
        // The header buttons are still there to sort by.
        QStringList buttons;
        for (int i = 0; i < panel->childCount() - 1; ++i) {
            QCOMPARE(panel->child(i)->role(), QAccessible::Button);
            buttons << panel->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(buttons, QStringList({"Title", "For", "Due"}));

        QCOMPARE(rows->childCount(), 4);
        for (int i = 0; i < rows->childCount(); ++i) {
            QAccessibleInterface *row = rows->child(i);
            QCOMPARE(row->role(), QAccessible::ListItem);
            QCOMPARE(row->parent(), rows);
            QCOMPARE(rows->indexOfChild(row), i);
            QCOMPARE(rows->child(i), row); // the same item when asked again
            QVERIFY(row->state().selectable);
            // The item lies where its labels are painted.
            const QRect painted =
                labels(*window, "lblTitle")->at(i + 1).geometry() | labels(*window, "lblDue")->at(i + 1).geometry();
            // rect() and childAt() work in screen coordinates, while the labels' geometry is
            // relative to the container, hence mapToGlobal(). The title's and the due date's
            // rectangles united span the whole row, with the "For" column between them.
            QCOMPARE(row->rect(),
                     QRect(control(*window, "lstContainer")->mapToGlobal(painted.topLeft()), painted.size()));
            QCOMPARE(rows->childAt(row->rect().center().x(), row->rect().center().y()), row);
        }
        // With four rows the valid indexes are 0 to 3; one past the end must give null.
        QVERIFY(!rows->child(4));
        // The outer panel is a panel, not a window's frame.
        QCOMPARE(QAccessible::queryAccessibleInterface(taskList(*window))->role(), QAccessible::Pane);
    }

    void rowNameSaysWhatTheRowShowsAndItsAlert_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("names");
        // Dues, at -1 days, is within both 5 and 2 days, so the later rule, 2, is named; the popup
        // still counts although only rule 1 asks for it. Brief, at 4 days, is within rule 1 alone,
        // and Cake, at 10, within neither.
        QTest::newRow("rules: the last matching rule, the popup, the days")
            << fourTasks()
            << QStringList({"Dues, Dee, 3/14/2024 at 9:00:00 AM, 1 day overdue, alert rule 2, popup at startup",
                            "Audit, Bob, 3/16/2024 at 9:00:00 AM, due in 1 day, alert rule 2, popup at startup",
                            "Brief, Ann, 3/19/2024 at 9:00:00 AM, due in 4 days, alert rule 1, popup at startup",
                            "Cake, Cid, 3/25/2024 at 9:00:00 AM, due in 10 days, no alert rule"});
        QTest::newRow("no rules: no alert rule")
            << taskFile({{QStringLiteral("Today"), QStringLiteral("Me"), fixedToday(), QTime(9, 0), QString()},
                         {QStringLiteral("Later"), QStringLiteral("You"), fixedToday().addDays(30), QTime(9, 0), QString()}})
            << QStringList({"Today, Me, 3/15/2024 at 9:00:00 AM, due today, no alert rule",
                            "Later, You, 4/14/2024 at 9:00:00 AM, due in 30 days, no alert rule"});
        // The task is for nobody, and the name goes straight from the title to the date: an empty
        // column leaves no empty piece between commas. At -3 days both rules match, and the second
        // is named.
        QTest::newRow("the same threshold twice: the later rule")
            << taskFile({{QStringLiteral("Soon"), QString(), fixedToday().addDays(-3), QTime(9, 0), QString()}}, {{1, Red}, {1, Green}})
            << QStringList({"Soon, 3/12/2024 at 9:00:00 AM, 3 days overdue, alert rule 2"});
    }

    void rowNameSaysWhatTheRowShowsAndItsAlert()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, names);
        open(file);
        QCOMPARE(rowNames(), names);
    }

    void selectedRowHasTheSelectedState()
    {
        open(fourTasks());
        QCOMPARE(selectedRows(), QList<int>());
        press(2);
        QCOMPARE(selectedRows(), QList<int>({2}));
        press(4);
        QCOMPARE(selectedRows(), QList<int>({4}));
        // A redraw selects the same row number again, now another task.
        control<QPushButton>(*window, "cmdTitle")->click();
        QCOMPARE(selectedRows(), QList<int>({4}));
        // By title, Dues is the fourth row, where Cake was when it was pressed: the selection
        // stayed with the number, not with the task.
        QVERIFY(list()->child(3)->text(QAccessible::Name).startsWith(QLatin1String("Dues, ")));
    }

    void itemsFollowTheRowsAfterARedraw()
    {
        open(fourTasks());
        // Used only before the sort. The sort puts another task in the first row, which replaces
        // that row's item, so the lines below ask the list again instead of reading this pointer.
        QAccessibleInterface *first = list()->child(0);
        QVERIFY(first->text(QAccessible::Name).startsWith(QLatin1String("Dues, ")));
        control<QPushButton>(*window, "cmdTitle")->click(); // by title
        QVERIFY(list()->child(0)->text(QAccessible::Name).startsWith(QLatin1String("Audit, ")));
        press(1);
        // deleteTask() takes the selected row, which is Audit after the press on row 1 of the list
        // sorted by title.
        window->deleteTask();
        QCOMPARE(list()->childCount(), 3);
        QVERIFY(!rowNames().join(u'|').contains(QLatin1String("Audit")));
    }

    // A reader keeps the object it last heard of (the focused row) and reads
    // it again later: a redraw that leaves the row showing the same task
    // keeps it alive; one that puts another task there replaces it.
    void rowItemLivesAsLongAsItsRowShowsTheSameTask_data()
    {
        // The item watched is child(1), row 2, which shows Audit. Deleting row 3 leaves Audit
        // where it is; deleting row 2 moves Brief up into it, and sorting by title puts Brief
        // there too.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("redrawn as it was: kept") << "draw" << true;
        QTest::newRow("a later row deleted: kept") << "delete 3" << true;
        QTest::newRow("that row deleted: replaced") << "delete 2" << false;
        QTest::newRow("sorted by title, another task there: replaced") << "sort" << false;
    }

    void rowItemLivesAsLongAsItsRowShowsTheSameTask()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        open(fourTasks());
        QAccessibleInterface *row = list()->child(1);
        QVERIFY(row);
        const QString name = row->text(QAccessible::Name);
        // The id is kept and not just the pointer, which may dangle after the redraw. Looking up
        // the id of an item that is gone gives null, so the question can be asked without touching
        // the old object.
        const QAccessible::Id id = QAccessible::uniqueId(row);
        if (change == QLatin1String("draw")) {
            window->drawList();
        } else if (change == QLatin1String("sort")) {
            control<QPushButton>(*window, "cmdTitle")->click();
        } else {
            // The number after the space is the row: "delete 3" gives 3. The row has to be
            // selected first, since deleteTask() takes no argument.
            taskList(*window)->select(change.section(u' ', 1).toInt());
            window->deleteTask();
        }
        QAccessibleInterface *after = QAccessible::accessibleInterface(id);
        QCOMPARE(after != nullptr, kept);
        if (kept) {
            // Alive is not enough: the list must still hand out this very object for the row, or a
            // reader and the list would speak of two different items.
            QCOMPARE(after, list()->child(1));
            QCOMPARE(after->text(QAccessible::Name), name);
        } else {
            QVERIFY(list()->child(1));
            QVERIFY(list()->child(1)->text(QAccessible::Name) != name);
        }
    }

    void selectionAndRebuildAreAnnounced()
    {
        open(fourTasks());
        listaccessible::setAnnounceHook(&record);
        // Nothing is selected yet, so the first press only selects. The second takes the selection
        // from Audit before giving it to Brief. The redraw then reports the reorder on the list
        // itself, and after it the selection again, as the rows have been rebuilt.
        press(2);
        press(3);
        press(3); // the same row again: nothing new to say
        window->drawList();
        listaccessible::setAnnounceHook(nullptr);

        std::vector<std::pair<QAccessible::Event, QString>> got;
        for (const Recorded &event : recorded()) {
            // Events of other types, such as focus, are left out, so the comparison fixes the
            // order of these three only. The name is cut at the first comma: "Audit, Bob, ..."
            // becomes "Audit", and "Tasks", which has none, stays whole.
            if (event.type == QAccessible::Selection || event.type == QAccessible::SelectionRemove
                || event.type == QAccessible::ObjectReorder)
                got.emplace_back(event.type, event.name.section(u',', 0, 0));
        }
        const std::vector<std::pair<QAccessible::Event, QString>> expected = {
            {QAccessible::Selection, QStringLiteral("Audit")},
            {QAccessible::SelectionRemove, QStringLiteral("Audit")},
            {QAccessible::Selection, QStringLiteral("Brief")},
            {QAccessible::ObjectReorder, QStringLiteral("Tasks")},
            {QAccessible::Selection, QStringLiteral("Brief")},
        };
        QCOMPARE(got, expected);
        // Said once the state is there to read.
        for (const Recorded &event : recorded()) {
            // The flag was read inside the hook, so this fails if the event is sent before the
            // row's state has changed, even when the state is right afterwards.
            if (event.type == QAccessible::Selection)
                QVERIFY(event.selected);
        }
    }

    // Nobody listening, no item is made to be told about; what a reader
    // then hears still starts from the selection as it was meanwhile.
    void selectionMovedUnheardIsLeftAloudOnceHeard()
    {
        open(fourTasks());
        press(2);
        press(4);
        window->drawList();
        // By now the selection has gone from row 2 to row 4 with no hook set. The first event
        // heard must therefore take it from Cake, row 4, and not from Audit, and nothing of the
        // earlier presses or the redraw may be caught up on.
        listaccessible::setAnnounceHook(&record);
        press(3);
        listaccessible::setAnnounceHook(nullptr);
        std::vector<std::pair<QAccessible::Event, QString>> got;
        for (const Recorded &event : recorded()) {
            if (event.type == QAccessible::Selection || event.type == QAccessible::SelectionRemove)
                got.emplace_back(event.type, event.name.section(u',', 0, 0));
        }
        const std::vector<std::pair<QAccessible::Event, QString>> expected = {
            {QAccessible::SelectionRemove, QStringLiteral("Cake")},
            {QAccessible::Selection, QStringLiteral("Brief")},
        };
        QCOMPARE(got, expected);
    }

    void focusOnTheListIsOnTheSelectedRow()
    {
        open(fourTasks());
        press(3);
        // The press has given the list the focus; it comes back to it.
        control<QPlainTextEdit>(*window, "txtDescription")->setFocus();
        QTRY_VERIFY(!control(*window, "lstContainer")->hasFocus());
        // Set only once the focus has left the list, so that a focus event on Brief can come only
        // from the return and not from the press on row 3.
        listaccessible::setAnnounceHook(&record);
        control(*window, "lstContainer")->setFocusPolicy(Qt::StrongFocus);
        control(*window, "lstContainer")->setFocus();
        QTRY_VERIFY(control(*window, "lstContainer")->hasFocus());
        QTRY_VERIFY(std::any_of(recorded().begin(), recorded().end(), [](const Recorded &event) {
            return event.type == QAccessible::Focus && event.name.startsWith(QLatin1String("Brief, "));
        }));
        // For Qt the focus is on lstContainer as a whole; the accessible tree has to name the row
        // within it, and that item must say itself that it is focused.
        QAccessibleInterface *focused =
            QAccessible::queryAccessibleInterface(control(*window, "lstContainer"))->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->role(), QAccessible::ListItem);
        QVERIFY(focused->state().focused);
        QVERIFY(focused->text(QAccessible::Name).startsWith(QLatin1String("Brief, ")));
        // While the list has the focus, a new selection moves it.
        recorded().clear();
        // No waiting here, unlike above: the focus event for Dues must have been sent by the time
        // the press returns.
        press(1);
        QVERIFY(std::any_of(recorded().begin(), recorded().end(), [](const Recorded &event) {
            return event.type == QAccessible::Focus && event.name.startsWith(QLatin1String("Dues, "));
        }));
    }

    // Tab into the list: the focus is on the current row, or on the list,
    // which says it is empty when it is; never on the unnamed panel.
    void tabIntoTheListLandsOnANamedObject_data()
    {
        QTest::addColumn<QByteArray>("file");
        // A row to select before tabbing, from 1; 0 selects none. The three rows cover the places
        // the focus can go: the row, the list with rows but no current one, and the list without
        // rows.
        QTest::addColumn<int>("select");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("description");
        QTest::newRow("a selected row: the row") << fourTasks() << 3 << "Brief, " << QAccessible::ListItem << "";
        QTest::newRow("no row selected: the list") << fourTasks() << 0 << "Tasks" << QAccessible::List << "";
        QTest::newRow("no rows: the list, empty") << taskFile({}) << 0 << "Tasks" << QAccessible::List << "empty";
    }

    void tabIntoTheListLandsOnANamedObject()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, select);
        QFETCH(QString, focused);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, description);
        openActive(file);
        if (select > 0)
            taskList(*window)->select(select);
        QWidget *pane = control(*window, "txtDescription");
        pane->setFocus();
        QTRY_VERIFY(pane->hasFocus());
        listaccessible::setAnnounceHook(&record);
        // For this to reach the list, the pane must let Tab go instead of taking it as text, and
        // the list must come next in the tab order.
        QTest::keyClick(pane, Qt::Key_Tab);
        QVERIFY(control(*window, "lstContainer")->hasFocus());
        // Only the last focus event counts, because one for the panel itself comes before it. Once
        // this has passed, lastFocus() is not null and can be read on the next line.
        QTRY_VERIFY(lastFocusIs(focused, role));
        QCOMPARE(lastFocus()->description, description);
        // Qt's own word on the panel, said before, names it too.
        QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(control(*window, "lstContainer"));
        QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("Tasks"));
    }

    // Delete keeps the place: the row that took the deleted one's place is
    // current (not selected) and has the focus, and the arrows go on from it.
    void deleteKeepsThePlace_data()
    {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after");
        // With row 2 deleted, Task 03 moves up into row 2 and becomes current; Down then selects
        // row 3, which is Task 04 by now.
        QTest::newRow("middle row, Down: the one after") << 2 << 2 << "Task 03, " << int(Qt::Key_Down) << 3;
        QTest::newRow("middle row, Up: the one before") << 2 << 2 << "Task 03, " << int(Qt::Key_Up) << 1;
        QTest::newRow("first row, Down") << 1 << 1 << "Task 02, " << int(Qt::Key_Down) << 2;
        // There is no fourth row any more, so the current row drops to 3. Down cannot go further,
        // but it still selects row 3, which was current without being selected.
        QTest::newRow("last row: the new last, Down stays") << 4 << 3 << "Task 03, " << int(Qt::Key_Down) << 3;
        QTest::newRow("last row, Up") << 4 << 3 << "Task 03, " << int(Qt::Key_Up) << 2;
    }

    void deleteKeepsThePlace()
    {
        QFETCH(int, deleted);
        QFETCH(int, current);
        QFETCH(QString, announced);
        QFETCH(int, key);
        QFETCH(int, after);
        openActive(taskFile(numberedTasks(4)));
        QWidget *panel = control(*window, "lstContainer");
        panel->setFocus();
        taskList(*window)->select(deleted);
        // Set after select(), so that the focus event checked below comes from the deletion. The
        // panel has the focus before that, as a row is announced as focused only while the list
        // has it.
        listaccessible::setAnnounceHook(&record);
        QTest::keyClick(panel, Qt::Key_Delete);
        QCOMPARE(taskStore().taskCount, qint16(3));
        // Selected and current part here: no row is selected after the deletion, so a second
        // Delete has no selected row to take, while currentRow() keeps the place for the arrows.
        QCOMPARE(taskList(*window)->selectedRow(), qint16(0));
        QCOMPARE(taskList(*window)->currentRow(), current);
        QVERIFY(lastFocusIs(announced, QAccessible::ListItem));
        QAccessibleInterface *focused = QAccessible::queryAccessibleInterface(panel)->focusChild();
        QVERIFY(focused);
        QVERIFY(focused->text(QAccessible::Name).startsWith(announced));
        QVERIFY(focused->state().focused);
        QVERIFY(!focused->state().selected);
        QTest::keyClick(panel, Qt::Key(key));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(after));
    }

    void deletingTheLastTaskLeavesTheEmptyList()
    {
        openActive(taskFile(numberedTasks(1)));
        QWidget *panel = control(*window, "lstContainer");
        panel->setFocus();
        taskList(*window)->select(1);
        listaccessible::setAnnounceHook(&record);
        QTest::keyClick(panel, Qt::Key_Delete);
        // With no row left to stand on, the focus falls back to the list itself, as when tabbing
        // into an empty one.
        QCOMPARE(taskList(*window)->currentRow(), 0);
        QVERIFY(lastFocusIs(QStringLiteral("Tasks"), QAccessible::List));
        QCOMPARE(lastFocus()->description, QStringLiteral("empty"));
    }

    // A dialog opened from the list hands the focus back to the row.
    void closingADialogReturnsToTheRow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("task editor") << "menu_modify";
        QTest::newRow("rule editor") << "menu_manage";
        QTest::newRow("message box") << "menu_about";
    }

    void closingADialogReturnsToTheRow()
    {
        QFETCH(QString, command);
        openActive(fourTasks());
        QWidget *panel = control(*window, "lstContainer");
        panel->setFocus();
        taskList(*window)->select(2);
        // The row was selected and focused before the hook was set, so the event on Audit at the
        // end can only come from the focus returning.
        listaccessible::setAnnounceHook(&record);
        bool shown = false;
        // Escape closes the dialog without accepting it, so the task and the rules stay as they
        // were and row 2 is still Audit. The flag proves that a dialog was really there; otherwise
        // the case could pass without the focus ever being taken away.
        QVERIFY(withDialog<QDialog>([&] { action(*window, command.toLatin1().constData())->trigger(); },
                                    [&](QDialog *dialog) {
                                        shown = true;
                                        QTest::keyClick(dialog, Qt::Key_Escape);
                                    }));
        QVERIFY(shown);
        // A window manager activates the main window again; offscreen, the
        // test does.
        QApplication::setActiveWindow(window.get());
        QTRY_VERIFY(panel->hasFocus());
        QTRY_VERIFY(lastFocusIs(QStringLiteral("Audit, "), QAccessible::ListItem));
    }

    // The selection as a reader reads and changes it: the list's table of
    // one column, whose selected rows the AT-SPI bridge hands on.
    void selectionThroughTheTable_data()
    {
        QTest::addColumn<int>("pressed");   // a row pressed first, 0 for none
        QTest::addColumn<int>("selectRow"); // then asked for through the table, -1 for none
        QTest::addColumn<int>("unselectRow");
        QTest::addColumn<QList<int>>("selected"); // from 0
        QTest::newRow("nothing selected") << 0 << -1 << -1 << QList<int>();
        QTest::newRow("a pressed row") << 2 << -1 << -1 << QList<int>({1});
        QTest::newRow("a row selected through the table") << 2 << 3 << -1 << QList<int>({3});
        // The table counts from 0, so 4 is one past the last row. The request is refused and the
        // pressed row stays selected.
        QTest::newRow("a row beyond the list: no change") << 2 << 4 << -1 << QList<int>({1});
        QTest::newRow("the selected row unselected") << 2 << -1 << 1 << QList<int>();
        QTest::newRow("another row unselected: no change") << 2 << -1 << 0 << QList<int>({1});
    }

    void selectionThroughTheTable()
    {
        QFETCH(int, pressed);
        QFETCH(int, selectRow);
        QFETCH(int, unselectRow);
        QFETCH(QList<int>, selected);
        open(fourTasks());
        if (pressed > 0)
            press(pressed);
        QAccessibleTableInterface *table = list()->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->columnCount(), 1);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(table->cellAt(row, 0), list()->child(row));
        // The return value tells whether the request was met: true for 3, false for 4.
        if (selectRow >= 0)
            QCOMPARE(table->selectRow(selectRow), selectRow < 4);
        // True only for the row that is selected. With row 2 pressed that is 1 in the table;
        // asking for 0 gives false and leaves the selection alone.
        if (unselectRow >= 0)
            QCOMPARE(table->unselectRow(unselectRow), unselectRow == pressed - 1);
        QCOMPARE(table->selectedRows(), selected);
        QCOMPARE(table->selectedRowCount(), selected.size());
        for (int row = 0; row < 4; ++row)
            QCOMPARE(table->isRowSelected(row), selected.contains(row));
        // The same as the rows' state and the list's own selection.
        QList<int> byState;
        // selectedRows() counts from 1 and the table from 0, so each number is lowered by one
        // before comparing. On the last line it goes the other way: table row 3 is the list's row
        // 4, and an empty selection is 0.
        for (int row : selectedRows())
            byState << row - 1;
        QCOMPARE(byState, selected);
        QCOMPARE(int(taskList(*window)->selectedRow()), selected.isEmpty() ? 0 : selected.first() + 1);
    }

    void pressActionSelectsTheRow()
    {
        open(fourTasks());
        QAccessibleInterface *row = list()->child(1);
        QAccessibleActionInterface *actions = row->actionInterface();
        QVERIFY(actions);
        // The way in for a reader that wants to press the row: it must end in the same selection
        // as a mouse press, in the list as well as in the items' state.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(taskList(*window)->selectedRow(), qint16(2));
        QCOMPARE(selectedRows(), QList<int>({2}));
    }

    // The header buttons press on Enter and say the order, whichever is read.
    void headerButtonsSayTheOrder_data()
    {
        // Buttons pressed one after another, starting from the order at opening, by due date
        // ascending. Pressing the column already sorted by turns the direction; pressing another
        // keeps it. Due, then For: the first press makes it descending, the second keeps that, and
        // Dee comes before Cid, Bob and Ann, so Dues is first.
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("firstRow");
        QTest::newRow("as opened: by due") << QStringList() << false << "sorted by Due, ascending" << "Dues";
        QTest::newRow("Due again reverses") << QStringList({"cmdDue"}) << false << "sorted by Due, descending"
                                            << "Cake";
        QTest::newRow("Title keeps the direction") << QStringList({"cmdTitle"}) << false
                                                   << "sorted by Title, ascending" << "Audit";
        QTest::newRow("Due, then For: descending") << QStringList({"cmdDue", "cmdFor"}) << false
                                                   << "sorted by For, descending" << "Dues";
        QTest::newRow("Enter on Title") << QStringList({"cmdTitle"}) << true << "sorted by Title, ascending"
                                        << "Audit";
        QTest::newRow("Enter on Due, then on For") << QStringList({"cmdDue", "cmdFor"}) << true
                                                   << "sorted by For, descending" << "Dues";
    }

    void headerButtonsSayTheOrder()
    {
        QFETCH(QStringList, presses);
        QFETCH(bool, byEnter);
        QFETCH(QString, order);
        QFETCH(QString, firstRow);
        open(fourTasks());
        for (const QString &name : presses) {
            auto *button = control<QPushButton>(*window, name.toLatin1().constData());
            if (byEnter) {
                button->setFocus();
                // Outside a dialog a QPushButton does not answer Return unless autoDefault is
                // switched on; by itself it answers only Space. So the header buttons do not get
                // this for nothing.
                QTest::keyClick(button, Qt::Key_Return);
            } else {
                button->click();
            }
        }
        QVERIFY(list()->child(0)->text(QAccessible::Name).startsWith(firstRow + QLatin1String(", ")));
        // All three are asked, not just the one sorted by, since a reader may be on any of them
        // when it wants to know the order.
        for (const char *name : {"cmdTitle", "cmdFor", "cmdDue"}) {
            QAccessibleInterface *header = QAccessible::queryAccessibleInterface(control(*window, name));
            QCOMPARE(header->text(QAccessible::Description), order);
        }
    }

    void descriptionPaneHasAName()
    {
        open(fourTasks());
        // An edit's contents are its value, not its name, so the name has to be given to the pane
        // separately.
        QAccessibleInterface *pane = QAccessible::queryAccessibleInterface(control(*window, "txtDescription"));
        QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("Description"));
    }
};

// The class is declared with Q_OBJECT in this .cpp, so the moc file has to be included after it;
// without that the test does not link.
QTEST_MAIN(tst_ListAccessible)
#include "tst_listaccessible.moc"
