// The main window's menus and commands, against the task file on disk.

#include "mainwindowtest.h"

#include "frmalerts.h"
#include "frmtask.h"

#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

using namespace mwtest;

namespace {

// What Exit does until a test says otherwise, read before any test does.
const frmMain::EndProgram defaultEnd = [] {
    // Setting a hook hands back the one it replaces, so null goes in just long enough to read the
    // default, and the next line puts it back. This has to run before Environment::init() installs
    // its counting hook, or the counter would be what is remembered.
    const frmMain::EndProgram end = frmMain::setEndProgramHook(nullptr);
    frmMain::setEndProgramHook(end);
    return end;
}();

// Three tasks whose six orderings all differ: by title A B C, by "for" B A C,
// by due date A C B.
QByteArray threeTasks()
{
    // With a fixed today of 15 March, Alpha is due on the 16th, Gamma on the 17th and Beta on the
    // 18th. The tasks are written in title order, so a list showing Alpha, Gamma, Beta has been
    // sorted by due date and not just read in file order.
    return taskFile({{QStringLiteral("Alpha"), QStringLiteral("Lee"), fixedToday().addDays(1), QTime(9, 0),
                      QStringLiteral("About alpha")},
                     {QStringLiteral("Beta"), QStringLiteral("Kim"), fixedToday().addDays(3), QTime(9, 0),
                      QStringLiteral("About beta")},
                     {QStringLiteral("Gamma"), QStringLiteral("Max"), fixedToday().addDays(2), QTime(9, 0),
                      QStringLiteral("About gamma")}});
}

// Titles in the order in which the file holds them. An empty title still gives an entry, so the
// size of the result is the number of tasks in the file.
QStringList fileTitles(const QByteArray &bytes)
{
    QStringList titles;
    // Lines end in CR LF. Splitting at the LF leaves the CR on the title, and trimmed() takes it
    // off; mid(4) skips "ttl=".
    for (const QByteArray &line : bytes.split('\n'))
        if (line.startsWith("ttl="))
            titles << QString::fromLatin1(line.mid(4).trimmed());
    return titles;
}

} // namespace

// Runs the commands through real actions, clicks and keys, then compares up to three views of the
// result: the rows on screen, the store in memory and the bytes of the task file. A case normally
// starts with open(), which fills the inherited window that the other helpers dereference, so they
// must not be called before it. Commands that open a dialog are triggered inside withDialog, whose
// second function checks the dialog and closes it.
class tst_Commands : public QObject, protected testsupport::WindowCase<frmMain> {
    Q_OBJECT


    frmMain &open(const QByteArray &file)
    {
        // The window reads the task file as it is built, so a case has to pass its whole starting
        // state here; the inherited pointer then owns the window.
        window = openMainWindow(file);
        return *window;
    }

    // Titles as shown, from the top down. Compare with fileTitles() to see whether the screen and
    // the file agree in both content and order.
    QStringList rowTitles() const
    {
        QStringList titles;
        // Rows count from 1. The label at index 0 stands for no task, so a list without tasks
        // gives an empty result.
        for (int row = 1; row < labels(*window, "lblTitle")->count(); ++row)
            titles << labels(*window, "lblTitle")->at(row).text();
        return titles;
    }

    // Clicks a row by its number, counted from 1. The click goes to the list panel and not to the
    // label, at the centre of that row's title.
    void press(int row, Qt::MouseButton button)
    {
        QTest::mouseClick(control(*window, "lstContainer"), button, {}, centreOf(labels(*window, "lblTitle")->at(row)));
    }

    // The task editor now on screen, or null. Being visible is part of the test because an editor
    // that was closed earlier may still exist, hidden, among the top-level widgets.
    static frmTask *openTaskEditor()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *editor = qobject_cast<frmTask *>(widget); editor && editor->isVisible())
                return editor;
        return nullptr;
    }

private slots:
    // Runs once, ahead of the data functions, so dates built from the fixed today are the same
    // there as in the tests.
    void initTestCase() { Environment::init(); }

    void init()
    {
        // When this fails, Qt Test skips the test function, so no case runs on a half-made setup.
        QVERIFY(beginCase());
        // The count is static and outlives a case. It starts from 0 each time because the exit
        // test expects exact totals.
        Environment::ends() = 0;
    }

    // Qt Test calls this after a failed case too, so what beginCase() set up is ended either way.
    void cleanup()
    {
        endCase();
    }

    void menusAsDesigned()
    {
        open(threeTasks());
        QMenuBar *bar = window->menuBar();
        const QList<QAction *> top = {menu(*window, "Menu_Tasks")->menuAction(),
                                      menu(*window, "menu_options")->menuAction(),
                                      menu(*window, "menu_help")->menuAction()};
        // Compares the whole list, so an extra menu or a different order fails as well as a
        // missing one.
        QCOMPARE(bar->actions(), top);
        QCOMPARE(menu(*window, "Menu_Tasks")->title(), QStringLiteral("&Tasks"));
        QCOMPARE(menu(*window, "menu_options")->title(), QStringLiteral("&Options"));
        QCOMPARE(menu(*window, "menu_help")->title(), QStringLiteral("&Help"));
        QCOMPARE(menu(*window, "menu_short")->title(), QStringLiteral("&submenu"));

        struct Item {
            QMenu *menu;
            QList<QAction *> actions;
            QStringList captions;
        };
        // Actions and captions are matched by position, so both lists of an entry must have the
        // same length. The empty captions hold the places of the separators, whose text is not
        // compared.
        const Item items[] = {
            {menu(*window, "Menu_Tasks"),
             {action(*window, "menu_new"), action(*window, "menu_modify"), action(*window, "menu_delete"),
              action(*window, "menu_undo"), action(*window, "menu_sep2"), action(*window, "menu_syncnow"),
              action(*window, "menu_sep"), action(*window, "menu_exi")},
             {"&New Task...", "&Edit...", "&Delete", "&Undo Delete", "", "&Sync Now", "", "&Exit"}},
            {menu(*window, "menu_options"),
             {action(*window, "menu_manage"), action(*window, "menu_sync")},
             {"&Colors And Alerts", "&Sync With Server..."}},
            {menu(*window, "menu_help"), {action(*window, "menu_about")}, {"&About"}},
            {menu(*window, "menu_short"),
             {action(*window, "menu_modify2"), action(*window, "menu_delete2")},
             {"&Edit...", "&Delete"}},
        };
        const QStringList names = {"Menu_Tasks", "menu_new",     "menu_modify",  "menu_delete",
                                   "menu_undo",  "menu_sep",     "menu_exi",     "menu_options",
                                   "menu_manage", "menu_help",   "menu_about",   "menu_short",
                                   "menu_modify2", "menu_delete2", "menu_sep2",  "menu_syncnow", "menu_sync"};
        // Shortcuts beside the access keys; Delete's key works in the list only.
        const QMap<QAction *, QKeySequence> shortcuts = {
            {action(*window, "menu_new"), QKeySequence(Qt::CTRL | Qt::Key_N)},
            {action(*window, "menu_undo"), QKeySequence(Qt::CTRL | Qt::Key_Z)},
            {action(*window, "menu_exi"), QKeySequence(Qt::CTRL | Qt::Key_Q)},
            {action(*window, "menu_syncnow"), QKeySequence(Qt::Key_F5)}};
        // Looks each object up by its name alone, whatever its type, and reports the name that is
        // missing.
        for (const QString &name : names)
            QVERIFY2(window->findChild<QObject *>(name), qPrintable(name));
        for (const Item &item : items) {
            QCOMPARE(item.menu->actions(), item.actions);
            for (int i = 0; i < item.actions.size(); ++i) {
                QAction *action = item.actions[i];
                QCOMPARE(action->isSeparator(), action == mwtest::action(*window, "menu_sep")
                                                    || action == mwtest::action(*window, "menu_sep2"));
                if (!action->isSeparator())
                    QCOMPARE(action->text(), item.captions[i]);
                // An action that is not in the map gives an empty key sequence, so this also
                // proves that the others, Delete among them, carry no shortcut.
                QCOMPARE(action->shortcut(), shortcuts.value(action));
                QVERIFY(!action->isCheckable());
                // Nothing to undo yet.
                QCOMPARE(action->isEnabled(), action != mwtest::action(*window, "menu_undo"));
            }
        }
        QCOMPARE(action(*window, "menu_sep")->objectName(), QStringLiteral("menu_sep"));
        // The submenu is there for the right click only and must not show up in the menu bar.
        QVERIFY(!bar->actions().contains(menu(*window, "menu_short")->menuAction()));
    }

    // Command2 cancels the editor and Command1 accepts it. Cancelling has to leave the file, the
    // store and the rows alone, and must not leave the typed text behind for the next New.
    void newThenCancelKeepsTheFile()
    {
        open(threeTasks());
        const QByteArray before = readTaskFile();
        QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_new")->trigger(); }, [](frmTask *editor) {
            // A new task gets the number after the last one: three tasks are stored, so 4. The
            // store still counts 3 after the cancel, so the number alone reserves nothing.
            QCOMPARE(editor->selected, qint16(4));
            QCOMPARE(control<QLineEdit>(*editor, "txtTitle")->text(), QString());
            control<QLineEdit>(*editor, "txtTitle")->setText(QStringLiteral("Typed, then cancelled"));
            control<QPushButton>(*editor, "Command2")->click();
        }));
        QCOMPARE(readTaskFile(), before);
        QCOMPARE(taskStore().taskCount, qint16(3));
        QCOMPARE(rowTitles(), QStringList({"Alpha", "Gamma", "Beta"}));

        // The next New starts empty again, not with what was typed.
        QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_new")->trigger(); }, [](frmTask *editor) {
            QCOMPARE(control<QLineEdit>(*editor, "txtTitle")->text(), QString());
            QCOMPARE(control<QLineEdit>(*editor, "txtFor")->text(), QString());
            QCOMPARE(control<QLineEdit>(*editor, "txtDay")->text(), QStringLiteral("0"));
            QCOMPARE(control<QLineEdit>(*editor, "txtYear")->text(), QStringLiteral("0"));
            // An index of -1 means that no month is chosen, which goes with the day and year of 0.
            QCOMPARE(control<QComboBox>(*editor, "lstMonth")->currentIndex(), -1);
            QCOMPARE(control<QPlainTextEdit>(*editor, "txtDescript")->toPlainText(), QString());
            control<QPushButton>(*editor, "Command2")->click();
        }));
        QCOMPARE(readTaskFile(), before);
    }

    void newThenOkAddsAnEmptyTask()
    {
        open(threeTasks());
        QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_new")->trigger(); },
                                    [](frmTask *editor) { control<QPushButton>(*editor, "Command1")->click(); }));
        const QByteArray file = readTaskFile();
        // Works only because fileTitles() keeps empty titles: three named tasks and the new one
        // without a name make 4.
        QCOMPARE(fileTitles(file).size(), 4);
        QVERIFY(file.contains("ttl=\r\nfor=\r\nday=0\r\nmon=0\r\nyea=0\r\nhou=0\r\nmin=0\r\nsec=0\r\ndes=\r\n"));
        // Due on day 0 of year 0, it comes first by due date.
        QCOMPARE(rowTitles(), QStringList({"", "Alpha", "Gamma", "Beta"}));
    }

    // Alpha starts in row 1 as the first one due. Moving its year to 2030 makes it the last, so
    // the list is sorted again while its row is selected.
    void editOfARowThatThenMoves()
    {
        open(threeTasks());
        press(1, Qt::LeftButton);
        QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_modify")->trigger(); }, [](frmTask *editor) {
            QCOMPARE(control<QLineEdit>(*editor, "txtTitle")->text(), QStringLiteral("Alpha"));
            control<QLineEdit>(*editor, "txtYear")->setText(QStringLiteral("2030"));
            control<QPushButton>(*editor, "Command1")->click();
        }));
        // Only the year was typed. Day 16 and month 3 are those of the fixed today plus one day,
        // and they must come through the editor unchanged.
        QVERIFY(readTaskFile().contains("ttl=Alpha\r\nfor=Lee\r\nday=16\r\nmon=3\r\nyea=2030\r\n"));
        QCOMPARE(rowTitles(), QStringList({"Gamma", "Beta", "Alpha"}));
        // The selection is a row number: row 1 now shows Gamma.
        QCOMPARE(taskList(*window)->selectedRow(), qint16(1));
        // The description follows the row number too, so it changes from Alpha's text to Gamma's
        // without a click.
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(), QStringLiteral("About gamma"));
    }

    void editWithoutASelectionDoesNothing()
    {
        open(threeTasks());
        bool opened = false;
        // Has to be in place before the command is triggered, since a modal dialog would hold up
        // trigger() until something closed it. The flag records that one appeared.
        ModalAnswer modal([&](QWidget *widget) {
            opened = true;
            widget->close();
            return true;
        });
        action(*window, "menu_modify")->trigger();
        // Gives the event loop time to show a dialog that opens late, so that the checks below do
        // not pass too early.
        QTest::qWait(50);
        QVERIFY(!opened);
        QVERIFY(!openTaskEditor());
    }

    void contextEditOpensTheRightClickedRow()
    {
        open(threeTasks());
        press(1, Qt::LeftButton);
        // Row 1 is selected first on purpose: the menu must act on Gamma in row 2, under the
        // pointer, and not on the earlier selection.
        press(2, Qt::RightButton);
        QCOMPARE(QApplication::activePopupWidget(), menu(*window, "menu_short"));
        // "E", the access key of "&Edit...".
        QVERIFY(withDialog<frmTask>([&] { QTest::keyClick(menu(*window, "menu_short"), Qt::Key_E); },
                                    [](frmTask *editor) {
                                        QCOMPARE(control<QLineEdit>(*editor, "txtTitle")->text(),
                                                 QStringLiteral("Gamma"));
                                        control<QPushButton>(*editor, "Command2")->click();
                                    }));
    }

    void doubleClickEditsTheRow()
    {
        open(threeTasks());
        QVERIFY(withDialog<frmTask>(
            [&] {
                // Aims at the For column, so the double click is seen to work away from the title
                // as well. Row 3 by due date is Beta, though Beta is second in the file.
                QTest::mouseDClick(control(*window, "lstContainer"), Qt::LeftButton, {},
                                   centreOf(labels(*window, "lblFor")->at(3)));
            },
            [](frmTask *editor) {
                QCOMPARE(control<QLineEdit>(*editor, "txtTitle")->text(), QStringLiteral("Beta"));
                control<QPushButton>(*editor, "Command2")->click();
            }));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(3));
    }

    // Row 0 stands for giving the command with nothing selected; then every task must remain. Row
    // 2 is Gamma, the second one due.
    void deleteTask_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("fromContextMenu");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("the middle row") << 3 << 2 << false << QStringList({"Alpha", "Beta"});
        QTest::newRow("the middle row, from the context menu") << 3 << 2 << true << QStringList({"Alpha", "Beta"});
        QTest::newRow("the only row") << 1 << 1 << false << QStringList();
        QTest::newRow("no row") << 3 << 0 << false << QStringList({"Alpha", "Gamma", "Beta"});
    }

    void deleteTask()
    {
        QFETCH(int, tasks);
        QFETCH(int, row);
        QFETCH(bool, fromContextMenu);
        QFETCH(QStringList, left);
        // Written by hand, with a comment: every Delete writes the file anew.
        QByteArray file = tasks == 1 ? taskFile({{QStringLiteral("Only"), QString(), fixedToday(), QTime(9, 0),
                                                  QStringLiteral("The only one")}})
                                     : threeTasks();
        open("; kept until the next save\r\n" + file);
        // Rows start at 1, so for row 0 there is nothing to click and the command runs without a
        // selection.
        if (row > 0)
            press(row, Qt::LeftButton);
        // Taken before the deletion, because the description box is expected to keep its text even
        // though the selection goes back to 0.
        const QString shown = control<QPlainTextEdit>(*window, "txtDescription")->toPlainText();
        if (fromContextMenu) {
            press(row, Qt::RightButton);
            QTest::keyClick(menu(*window, "menu_short"), Qt::Key_D);
        } else {
            action(*window, "menu_delete")->trigger();
        }
        QCOMPARE(rowTitles(), left);
        QCOMPARE(taskList(*window)->selectedRow(), qint16(0));
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(), shown);
        const QByteArray after = readTaskFile();
        QVERIFY(!after.contains("; kept until the next save"));
        // The file is saved in the order of the list. In the case without a row, the titles go in
        // as Alpha, Beta, Gamma and come out as Alpha, Gamma, Beta, so the rewrite shows even when
        // nothing is deleted.
        QCOMPARE(fileTitles(after), left);
        QCOMPARE(after, serializeTasks(taskStore()));
    }

    void deleteIntoAReadOnlyFileWarnsAndKeepsTheStore()
    {
        open(threeTasks());
        const QByteArray before = readTaskFile();
        press(2, Qt::LeftButton);
        // Done only after the window has loaded and the row is selected, so that saving is the one
        // step to fail. writeTaskFile() gives the write permission back before a later case writes
        // its file.
        QVERIFY(QFile::setPermissions(QString::fromLatin1(TaskFileName), QFile::ReadOwner));
        QString warning;
        QVERIFY(withDialog<QMessageBox>([&] { action(*window, "menu_delete")->trigger(); }, [&](QMessageBox *box) {
            warning = box->text();
            box->accept();
        }));
        QVERIFY2(warning.contains(QLatin1String("\"tasks.txt\" could not be saved")), qPrintable(warning));
        // The file still holds three tasks while the store and the list go on with two: a failed
        // save does not undo the deletion in memory.
        QCOMPARE(readTaskFile(), before);
        // Nothing was reloaded over the deletion.
        QCOMPARE(taskStore().taskCount, qint16(2));
        QCOMPARE(rowTitles(), QStringList({"Alpha", "Beta"}));
    }

    // Modes 0, 1 and 2 sort upwards by title, "for" and due date; adding 10 reverses the order. A
    // click on the column already sorted by flips the direction, and a click on another column
    // keeps it: from 11, For gives 1 while Title gives 10. Six modes with three buttons make 18
    // cases.
    void headerButtons_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("to");
        const struct {
            int from;
            int title, forName, due;
        } table[] = {{0, 10, 1, 2}, {1, 0, 11, 2}, {2, 0, 1, 12}, {10, 0, 11, 12}, {11, 10, 1, 12}, {12, 10, 11, 2}};
        for (const auto &line : table) {
            QTest::addRow("mode %d, Title gives %d", line.from, line.title) << line.from << "Title" << line.title;
            QTest::addRow("mode %d, For gives %d", line.from, line.forName) << line.from << "For" << line.forName;
            QTest::addRow("mode %d, Due gives %d", line.from, line.due) << line.from << "Due" << line.due;
        }
    }

    void headerButtons()
    {
        QFETCH(int, from);
        QFETCH(QString, button);
        QFETCH(int, to);
        open(threeTasks());
        const QMap<int, QStringList> order = {{0, {"Alpha", "Beta", "Gamma"}},  {10, {"Gamma", "Beta", "Alpha"}},
                                              {1, {"Beta", "Alpha", "Gamma"}},  {11, {"Gamma", "Alpha", "Beta"}},
                                              {2, {"Alpha", "Gamma", "Beta"}},  {12, {"Beta", "Gamma", "Alpha"}}};
        // Puts the starting mode straight into the store, so that each case depends on one click
        // only and not on a chain of earlier ones.
        taskStore().sortMode = qint16(from);
        auto *header = control<QPushButton>(*window, button == "Title" ? "cmdTitle"
                                                     : button == "For" ? "cmdFor"
                                                                       : "cmdDue");
        QCOMPARE(header->text(), button);
        QTest::mouseClick(header, Qt::LeftButton);
        QCOMPARE(int(taskStore().sortMode), to);
        QCOMPARE(rowTitles(), order[to]);
    }

    void aboutHasThreeLines()
    {
        open(threeTasks());
        // Starts as an icon that the box must not have, so the check below passes only if the
        // handler really read it from the box.
        QMessageBox::Icon icon = QMessageBox::Warning;
        QString title, text;
        qsizetype buttons = 0;
        QVERIFY(withDialog<QMessageBox>([&] { action(*window, "menu_about")->trigger(); }, [&](QMessageBox *box) {
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            buttons = box->buttons().size();
            box->accept();
        }));
        QCOMPARE(title, QStringLiteral("About..."));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, 1);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Tolvane Beta version -0.0001a"));
        QVERIFY(lines[1].contains(QLatin1String("the Tolvane authors")));
        QVERIFY(!lines[2].isEmpty());
        // The split found two CR LF pairs. Exactly two of each character means that there is no
        // single CR or LF besides them.
        QCOMPARE(text.count(QLatin1Char('\n')), 2);
        QCOMPARE(text.count(QLatin1Char('\r')), 2);
    }

    // With MaxTasks tasks stored, New must answer with a message box in place of the editor and
    // change neither the store, the list nor the file.
    void newTaskIsRefusedWhenTheListIsFull()
    {
        open(taskFile(numberedTasks(MaxTasks)));
        const QByteArray before = readTaskFile();
        QString text;
        QVERIFY(withDialog<QMessageBox>([&] { action(*window, "menu_new")->trigger(); }, [&](QMessageBox *box) {
            text = box->text();
            box->accept();
        }));
        QVERIFY2(text.contains(QLatin1String("full")), qPrintable(text));
        QCOMPARE(taskStore().taskCount, qint16(MaxTasks));
        // One label for each task, plus the one at index 0.
        QCOMPARE(labels(*window, "lblFor")->count(), MaxTasks + 1);
        QVERIFY(!openTaskEditor());
        QCOMPARE(readTaskFile(), before);
    }

    void colorsAndAlertsOpensOnRuleOne()
    {
        open(taskFile(numberedTasks(2), {{5, Red}, {2, Green}}));
        QVERIFY(withDialog<frmAlerts>([&] { action(*window, "menu_manage")->trigger(); }, [](frmAlerts *editor) {
            QCOMPARE(control<QLineEdit>(*editor, "lblID")->text(), QStringLiteral("1"));
            // Leaves the editor on rule 2 before cancelling, so that the second opening shows it
            // starts at rule 1 again and does not remember the last position.
            control<QPushButton>(*editor, "cmdNext")->click();
            QCOMPARE(control<QLineEdit>(*editor, "lblID")->text(), QStringLiteral("2"));
            control<QPushButton>(*editor, "cmdCancel")->click();
        }));
        QVERIFY(withDialog<frmAlerts>([&] { action(*window, "menu_manage")->trigger(); }, [](frmAlerts *editor) {
            QCOMPARE(control<QLineEdit>(*editor, "lblID")->text(), QStringLiteral("1"));
            control<QPushButton>(*editor, "cmdCancel")->click();
        }));
    }

    // Every dialog of the main window is its own: transient for it, so it
    // stays over it and has no taskbar entry, centred on it when it first
    // opens, of one size, with no minimise or maximise button.
    void dialogsBelongToTheMainWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("the task editor") << "menu_new";
        QTest::newRow("the rule editor") << "menu_manage";
        QTest::newRow("the About box") << "menu_about";
    }

    void dialogsBelongToTheMainWindow()
    {
        QFETCH(QString, command);
        open(threeTasks());
        // Moves the window away from where it first came up, so a dialog placed by the old
        // position, or by the screen, would miss the centre.
        window->move(window->pos() + QPoint(40, 30));
        auto *action = window->findChild<QAction *>(command);
        QVERIFY(action);
        QWidget *parent = nullptr;
        QWindow *transientFor = nullptr;
        Qt::WindowFlags flags;
        Qt::WindowType type = Qt::Widget;
        QSize minimum, maximum;
        QPoint centre;
        // The values are copied out while the dialog is open, since its place and its window
        // handle are to be judged as shown; the comparisons wait until it has closed.
        QVERIFY(withDialog<QDialog>([&] { action->trigger(); }, [&](QDialog *dialog) {
            parent = dialog->parentWidget();
            transientFor = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
            flags = dialog->windowFlags();
            type = dialog->windowType();
            minimum = dialog->minimumSize();
            maximum = dialog->maximumSize();
            centre = dialog->frameGeometry().center();
            dialog->reject();
        }));
        QCOMPARE(parent, window.get());
        QCOMPARE(transientFor, window->windowHandle());
        QCOMPARE(type, Qt::Dialog);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
        QCOMPARE(minimum, maximum);
        const QPoint mainCentre = window->frameGeometry().center();
        // Allows for rounding and window frames. The distance is the sum of both offsets, so 2
        // across and 2 down still passes, and 3 across and 2 down does not.
        QVERIFY2((centre - mainCentre).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("dialog centred at %1,%2, main window at %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(mainCentre.x())
                                .arg(mainCentre.y())));
    }

    void exitAndTheCloseBoxEndTheProgram()
    {
        open(threeTasks());
        const QByteArray before = readTaskFile();
        // The hook set by Environment only counts, so the window lives on after Exit and the same
        // case can go on to try the close box.
        action(*window, "menu_exi")->trigger();
        QCOMPARE(Environment::ends(), 1);
        // A hidden editor does not keep the program alive.
        press(1, Qt::LeftButton);
        QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_modify")->trigger(); },
                                    [](frmTask *editor) { control<QPushButton>(*editor, "Command2")->click(); }));
        // Closing the window must count as a second end, even though the cancelled editor may
        // still exist, hidden.
        window->close();
        QCOMPARE(Environment::ends(), 2);
        QCOMPARE(readTaskFile(), before);
    }

    void theProgramEndsThroughItsEventLoop()
    {
        // Exit's own way: the running event loop ends at once.
        QEventLoop loop;
        // Calls the hook saved at startup, because the one now installed only counts. The zero
        // timer makes it run once the loop below has started; called earlier, it would have no
        // running loop to end.
        QTimer::singleShot(0, [] { defaultEnd(); });
        // A way out if the loop does not end: after five seconds it returns 99, and the comparison
        // with 0 fails where the test would otherwise hang. With the loop as its context, the
        // timer cannot fire once the loop is gone.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(99); });
        QCOMPARE(loop.exec(), 0);
    }
};

// Creates the QApplication and runs the test slots in the order they are declared. The class is
// declared in this source file, so its moc file has to be included after it.
QTEST_MAIN(tst_Commands)
#include "tst_commands.moc"
