/*
 * Drives the task dialog the way a user would and checks both the in-memory task store and the
 * bytes of the task file after each step. Each test function and each data row starts from init():
 * a new work folder, the same three-task file, a loaded store and a new dialog, which cleanup()
 * takes down again. Edits go straight from the fields into the store's live slots. The tests
 * therefore look at a slot before Ok or Cancel to see the binding, and at the slot and the file
 * afterwards to see what was saved or restored. A callback passed to the dialog counts the redraws
 * it asks for and notes whether the dialog was already hidden at that moment.
 */
#include "frmtask.h"

#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"
#include "twips.h"

#include "controls.h"
#include "modal.h"
#include "testfiles.h"
#include "workfolder.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Every text gets its own CRLF, the last one included, so the result ends with a line break. The
// file checks look for the same "\r\n" between keys.
QByteArray lines(std::initializer_list<const char *> texts)
{
    QByteArray out;
    for (const char *text : texts) {
        out += text;
        out += "\r\n";
    }
    return out;
}

// Three tasks: a two-line description, a task with no month, one with a month
// the list cannot show.
const QByteArray fixture = lines({
    "[Tasks]",
    "ttl=Quarterly report", "for=Sales team", "day=7", "mon=5", "yea=2003", "hou=14", "min=30", "sec=0",
    "des=Line one|~Line two", "act=addtask",
    "ttl=Budget", "for=Finance", "day=1", "mon=0", "yea=2004", "hou=9", "min=5", "sec=30",
    "des=", "act=addtask",
    "ttl=Odd month", "for=Nobody", "day=2", "mon=13", "yea=2005", "hou=1", "min=2", "sec=3",
    "des=x", "act=addtask",
    "[Alerts]",
    "val=3", "unt=d", "clr=255", "alr=on", "act=addalert",
});

// Reads the file anew on each call, so a copy taken before an action can be compared with a second
// call after it.
QByteArray fileBytes() { return testsupport::readFile(QString::fromLatin1(TaskFileName)); }

// Task numbers start at 1 while the array starts at 0: slot(1) is tasks[0]. The number must be at
// least 1, as 0 would become a huge index in the cast to std::size_t. The reference is to the live
// entry, so a test that needs the old values has to copy the Task before acting.
Task &slot(int number) { return taskStore().tasks[std::size_t(number - 1)]; }

} // namespace

using testsupport::answerModal;

class tst_frmTask : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::WorkFolder> work;
    // Declared after the folder, so it is also destroyed before it if cleanup() never gets to run.
    std::unique_ptr<frmTask> dialog;
    // These two are written by the callback that init() gives the dialog. A test that expects no
    // redraw checks for 0, which works because init() resets the count each time.
    int drawCount = 0;
    bool hiddenWhenDrawn = false;

    // A failed QVERIFY or QCOMPARE returns only from the function it stands in. Here that ends the
    // helper and records the failure, while the caller goes on to its next line. The file is
    // closed when the QFile goes out of scope, so the bytes are on disk before loadTasks() reads
    // them.
    void writeFixture(const QByteArray &bytes)
    {
        QFile file(QString::fromLatin1(TaskFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The dialog is bound to the task before it appears, so the fields are filled by the time the
    // window is exposed. Tests that only need the values call prepare() alone and never show the
    // window.
    void showOn(int number)
    {
        dialog->prepare(number);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

    template <typename T>
    T *control(const char *name)
    {
        return testsupport::control<T>(*dialog, name);
    }

    // The colon between the parts of the time that the Label7 array holds at `index`.
    QLabel *colon(int index)
    {
        for (QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("Label7")))
            if (label->property("index").toInt() == index)
                return label;
        // qFatal() does not return, so the function needs no return value after the loop.
        qFatal("no Label7 of index %d", index);
    }

private slots:
    // The expected texts are English month names and a date such as "5/9/2003 at 2:30:00 PM", so
    // the default locale is fixed once, before the first test, whatever the machine uses.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The order matters: the folder exists before the fixture is written, the file is written
    // before it is loaded, and the store is filled before a dialog is made that a test will bind
    // to one of its slots.
    void init()
    {
        work = std::make_unique<testsupport::WorkFolder>();
        QVERIFY(work->isValid());
        writeFixture(fixture);
        QVERIFY(loadTasks().loaded());
        QCOMPARE(taskStore().taskCount, 3);
        drawCount = 0;
        hiddenWhenDrawn = false;
        // The callback reads the dialog member, which is assigned only once the constructor has
        // returned. It is therefore meant for calls made later, when Ok or Cancel finishes the
        // dialog.
        dialog = std::make_unique<frmTask>([this] {
            ++drawCount;
            hiddenWhenDrawn = !dialog->isVisible();
        });
    }

    // The dialog goes first, while the work folder it may still use exists; then the folder goes.
    void cleanup()
    {
        dialog.reset();
        work.reset();
    }

    void window()
    {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("New / Edit task"));
        QCOMPARE(dialog->size(), QSize(twips::toPixels(3975), twips::toPixels(3225)));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // A row's caption is compared only for labels and buttons. For the edit fields and the
        // month list it is left empty and not looked at.
        QTest::addColumn<QRect>("place"); // twips: left, top, width, height

        QTest::newRow("Label1") << "Label1" << "Title:" << QRect(120, 120, 975, 255);
        QTest::newRow("txtTitle") << "txtTitle" << "" << QRect(840, 120, 3015, 285);
        QTest::newRow("Label2") << "Label2" << "For:" << QRect(120, 480, 975, 255);
        QTest::newRow("txtFor") << "txtFor" << "" << QRect(840, 480, 3015, 285);
        QTest::newRow("Label3") << "Label3" << "Due:" << QRect(120, 840, 975, 255);
        QTest::newRow("txtDay") << "txtDay" << "" << QRect(840, 840, 375, 285);
        QTest::newRow("lstMonth") << "lstMonth" << "" << QRect(1320, 840, 1815, 315);
        QTest::newRow("txtYear") << "txtYear" << "" << QRect(3240, 840, 615, 285);
        QTest::newRow("Label5") << "Label5" << "(yyyy)" << QRect(3240, 1200, 615, 255);
        QTest::newRow("Label6") << "Label6" << "Time:" << QRect(120, 1440, 615, 255);
        QTest::newRow("txtHour") << "txtHour" << "" << QRect(840, 1440, 375, 285);
        QTest::newRow("txtMinute") << "txtMinute" << "" << QRect(1440, 1440, 375, 285);
        QTest::newRow("txtSecond") << "txtSecond" << "" << QRect(2040, 1440, 375, 285);
        QTest::newRow("Label4") << "Label4" << "Description:" << QRect(120, 1800, 975, 255);
        QTest::newRow("txtDescript") << "txtDescript" << "" << QRect(120, 2040, 3735, 735);
        QTest::newRow("Command2") << "Command2" << "&Cancel" << QRect(1800, 2880, 975, 255);
        QTest::newRow("Command1") << "Command1" << "&Ok" << QRect(2880, 2880, 975, 255);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        // Exactly one widget may carry the name. This is why Label7 has no row here: two labels
        // share that name, and colonLabelsAreOneArray() checks them instead.
        const QList<QWidget *> found = dialog->findChildren<QWidget *>(name);
        QCOMPARE(found.size(), 1);
        QWidget *widget = found.first();
        // The places are relative to the parent, so the expected numbers hold only for direct
        // children of the dialog.
        QCOMPARE(widget->parentWidget(), dialog.get());
        QCOMPARE(QRect(int(twips::left(widget)), int(twips::top(widget)), int(twips::width(widget)),
                       int(twips::height(widget))),
                 place);
        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), caption);
        if (auto *button = qobject_cast<QPushButton *>(widget))
            QCOMPARE(button->text(), caption);
    }

    // Alt+Down opens the month list and moves the focus into it: a reader
    // hears which field's list it is.
    void openMonthListIsNamed()
    {
        showOn(1);
        QComboBox *month = dialog->findChild<QComboBox *>(QStringLiteral("lstMonth"));
        QVERIFY(month);
        month->setFocus();
        QTest::keyClick(month, Qt::Key_Down, Qt::AltModifier);
        // The popup may open and take the focus after the key click has returned, so both checks
        // retry instead of testing once.
        QTRY_VERIFY(month->view()->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), month->view());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(month->view());
        QVERIFY(list);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Due month"));
        // Closes the popup so that it is not left open when cleanup() destroys the dialog.
        month->hidePopup();
    }

    // Assistive technology reads each field by a name of its own; the labels
    // on screen keep their captions (controls above).
    void fieldsHaveAccessibleNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("label"); // the label that names it, if one does
        QTest::addColumn<int>("text");      // where the name is read
        // The column is declared as int, and QTest requires the streamed value to have the
        // column's type, so the enumerator is turned into an int first.
        const int name = QAccessible::Name;

        QTest::newRow("txtTitle is Title") << "txtTitle" << "Title" << "Label1" << name;
        QTest::newRow("txtFor is For") << "txtFor" << "For" << "Label2" << name;
        QTest::newRow("txtDay is Due day") << "txtDay" << "Due day" << "Label3" << name;
        // On Linux a drop-down list's name is its chosen item; a label of its
        // own says which field it is.
        QTest::newRow("lstMonth is Due month") << "lstMonth" << "Due month" << "lblMonthName"
                                               << int(QAccessible::Description);
        // A QLabel has a single buddy. "Due:" is already tied to the day and "Time:" to the hour,
        // so the year, minute and second have no label to check and rely on their accessible name
        // alone.
        QTest::newRow("txtYear is Due year") << "txtYear" << "Due year" << "" << name;
        QTest::newRow("txtHour is Time hour") << "txtHour" << "Time hour" << "Label6" << name;
        QTest::newRow("txtMinute is Time minute") << "txtMinute" << "Time minute" << "" << name;
        QTest::newRow("txtSecond is Time second") << "txtSecond" << "Time second" << "" << name;
        QTest::newRow("txtDescript is Description") << "txtDescript" << "Description" << "Label4" << name;
    }
    void fieldsHaveAccessibleNames()
    {
        QFETCH(QString, field);
        QFETCH(QString, accessibleName);
        QFETCH(QString, label);
        QFETCH(int, text);
        showOn(1);
        QWidget *widget = dialog->findChild<QWidget *>(field);
        QVERIFY(widget);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Text(text)), accessibleName);
        QCOMPARE(widget->accessibleName(), accessibleName);
        // An empty label name skips the buddy check. For the others the link is tested from both
        // ends: the label points to the field, and the field reports the label to assistive
        // technology.
        if (!label.isEmpty()) {
            auto *labelling = dialog->findChild<QLabel *>(label);
            QCOMPARE(labelling->buddy(), widget);
            // Each relation is a pair of an interface and the kind of relation; first->object() is
            // the widget behind that interface. Any one match is enough, so further labelling
            // relations do no harm.
            const auto relations = iface->relations(QAccessible::Label);
            QVERIFY(std::any_of(relations.begin(), relations.end(),
                                [labelling](const auto &relation) { return relation.first->object() == labelling; }));
        }
    }

    void colonLabelsAreOneArray()
    {
        const QList<QLabel *> colons = dialog->findChildren<QLabel *>(QStringLiteral("Label7"));
        QCOMPARE(colons.size(), 2);
        QList<int> indices;
        for (const QLabel *colon : colons)
            indices << colon->property("index").toInt();
        // The indices are sorted because only their values matter here, not the order in which
        // findChildren() returns the labels.
        std::sort(indices.begin(), indices.end());
        QCOMPARE(indices, QList<int>({0, 1}));
        // The indices run against the order on screen: index 1 stands between hour and minute at
        // 1200 twips, index 0 between minute and second at 1800. Swapping them would still look
        // the same but would fail here.
        QCOMPARE(colon(1)->geometry().topLeft(), QPoint(twips::toPixels(1200), twips::toPixels(1440)));
        QCOMPARE(colon(0)->geometry().topLeft(), QPoint(twips::toPixels(1800), twips::toPixels(1440)));
        for (const QLabel *colon : colons)
            QCOMPARE(colon->text(), QStringLiteral(":"));
    }

    // Fixes the mapping the other tests rely on: list index is month minus 1, so January is 0, May
    // is 4 and December is 11.
    void monthList()
    {
        QComboBox *months = control<QComboBox>("lstMonth");
        QVERIFY(!months->isEditable());
        QCOMPARE(months->count(), 12);
        QCOMPARE(months->itemText(0), QStringLiteral("January"));
        QCOMPARE(months->itemText(11), QStringLiteral("December"));
    }

    void tabOrderAndFirstFocus()
    {
        showOn(1);
        // Without an active window there is no focus widget to compare or to send keys to, so the
        // test waits for activation first.
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<QLineEdit>("txtTitle")));
        // Eleven Tabs are sent from the title, and the eleventh has to come back to it. The walk
        // also passes through txtDescript, so Tab must leave the description instead of being
        // typed into it. Ok comes before Cancel, although Cancel is further left.
        const QStringList expected = {"txtFor", "txtDay", "lstMonth", "txtYear", "txtHour", "txtMinute",
                                      "txtSecond", "txtDescript", "Command1", "Command2", "txtTitle"};
        QStringList walked;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, expected);
    }

    void prepareFillsEveryField()
    {
        dialog->prepare(1);
        QCOMPARE(dialog->selected, qint16(1));
        QCOMPARE(control<QLineEdit>("txtTitle")->text(), QStringLiteral("Quarterly report"));
        QCOMPARE(control<QLineEdit>("txtFor")->text(), QStringLiteral("Sales team"));
        QCOMPARE(control<QLineEdit>("txtDay")->text(), QStringLiteral("7"));
        // The fixture has mon=5 and the list starts at 0, so May is index 4.
        QCOMPARE(control<QComboBox>("lstMonth")->currentIndex(), 4);
        QCOMPARE(control<QLineEdit>("txtYear")->text(), QStringLiteral("2003"));
        QCOMPARE(control<QLineEdit>("txtHour")->text(), QStringLiteral("14"));
        QCOMPARE(control<QLineEdit>("txtMinute")->text(), QStringLiteral("30"));
        QCOMPARE(control<QLineEdit>("txtSecond")->text(), QStringLiteral("0"));
        // The stored CRLF becomes one break between two blocks in the editor. The next check makes
        // sure that filling the editor did not write a changed line ending back into the store.
        QCOMPARE(control<QPlainTextEdit>("txtDescript")->document()->blockCount(), 2);
        QCOMPARE(slot(1).description, QStringLiteral("Line one\r\nLine two"));

        // The second task replaces every field, and the first slot is left as it was.
        dialog->prepare(2);
        QCOMPARE(dialog->selected, qint16(2));
        QCOMPARE(control<QLineEdit>("txtTitle")->text(), QStringLiteral("Budget"));
        QCOMPARE(control<QLineEdit>("txtFor")->text(), QStringLiteral("Finance"));
        QCOMPARE(control<QLineEdit>("txtDay")->text(), QStringLiteral("1"));
        // Month 0 has no item in the list and shows as no selection. The last check of this test
        // confirms that showing it this way leaves the stored 0 alone.
        QCOMPARE(control<QComboBox>("lstMonth")->currentIndex(), -1);
        QCOMPARE(control<QLineEdit>("txtYear")->text(), QStringLiteral("2004"));
        QCOMPARE(control<QLineEdit>("txtHour")->text(), QStringLiteral("9"));
        QCOMPARE(control<QLineEdit>("txtMinute")->text(), QStringLiteral("5"));
        QCOMPARE(control<QLineEdit>("txtSecond")->text(), QStringLiteral("30"));
        QCOMPARE(control<QPlainTextEdit>("txtDescript")->toPlainText(), QString());
        // If the dialog filled its fields for task 2 while still bound to task 1, the change
        // signals would copy "Budget" and its date into slot 1. These checks would catch that.
        QCOMPARE(slot(1).title, QStringLiteral("Quarterly report"));
        QCOMPARE(slot(1).month, qint16(5));
        QCOMPARE(slot(1).day, qint16(7));
        QCOMPARE(slot(2).month, qint16(0));
    }

    // setText() and setPlainText() involve no key press, so this shows that the store follows any
    // change of the text, not just typing, and does so at once without Ok.
    void programChangesAreBound()
    {
        dialog->prepare(1);
        control<QLineEdit>("txtTitle")->setText(QStringLiteral("Set by the program"));
        control<QLineEdit>("txtYear")->setText(QStringLiteral("2010"));
        control<QPlainTextEdit>("txtDescript")->setPlainText(QStringLiteral("a\nb"));
        QCOMPARE(slot(1).description, QStringLiteral("a\r\nb"));
        // Tabs and non-breaking blanks are text like any other.
        control<QPlainTextEdit>("txtDescript")->setPlainText(QStringLiteral("a\tb\u00a0c\n\nd"));
        QCOMPARE(slot(1).title, QStringLiteral("Set by the program"));
        QCOMPARE(slot(1).year, qint16(2010));
        QCOMPARE(slot(1).description, QStringLiteral("a\tb\u00a0c\r\n\r\nd"));
    }

    void numberFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");

        QTest::newRow("12abc stores 12") << "txtDay" << "12abc" << 12;
        QTest::newRow("letters alone store 0") << "txtDay" << "abc" << 0;
        QTest::newRow("empty stores 0") << "txtDay" << "" << 0;
        // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Plain
        // rounding away from zero would give 3 for the first, and cutting off the fraction would
        // give 3 for the second.
        QTest::newRow("2.5 stores 2") << "txtDay" << "2.5" << 2;
        QTest::newRow("3.5 stores 4") << "txtDay" << "3.5" << 4;
        QTest::newRow("-1 stores -1") << "txtDay" << "-1" << -1;
        QTest::newRow("-2.5 stores -2") << "txtDay" << "-2.5" << -2;
        QTest::newRow("blanks before the number") << "txtDay" << "  8" << 8;
        QTest::newRow("45 is not checked against the calendar") << "txtDay" << "45" << 45;
        // Every key press is stored on its own: 4, 40, 400, 4000. The last one makes 40000, which
        // is above the qint16 limit of 32767, so the slot keeps 4000 while the field shows what
        // was typed.
        QTest::newRow("40000 keeps the last value that fitted") << "txtDay" << "40000" << 4000;
        QTest::newRow("32767 fits") << "txtDay" << "32767" << 32767;
        QTest::newRow("-32768 fits") << "txtDay" << "-32768" << -32768;
        QTest::newRow("txtYear stores the year") << "txtYear" << "1999" << 1999;
        QTest::newRow("txtHour stores the hour") << "txtHour" << "23" << 23;
        QTest::newRow("txtMinute stores the minute") << "txtMinute" << "59" << 59;
        QTest::newRow("txtSecond stores the second") << "txtSecond" << "58" << 58;
    }
    void numberFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        showOn(1);
        auto *edit = dialog->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        edit->selectAll();
        // Clearing the field first makes the typed text the whole text. In the empty row nothing
        // is typed afterwards, so this Delete alone has to turn the 7 into 0.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        // The field keeps the text exactly as typed even where the stored number differs, as with
        // "12abc" and 12. A dialog that wrote the number back into the field would disturb the
        // user in the middle of typing.
        QCOMPARE(edit->text(), typed);
        const Task &task = slot(1);
        // The values are copied after the typing is done. They are compared with the first fixture
        // task below, so a field wired to the wrong member shows up twice: its own number is
        // missing and another one has changed.
        const QMap<QString, qint16> values = {{"txtDay", task.day},
                                              {"txtYear", task.year},
                                              {"txtHour", task.hour},
                                              {"txtMinute", task.minute},
                                              {"txtSecond", task.second}};
        QCOMPARE(int(values.value(field)), stored);
        // Only the field's own number changes.
        const QMap<QString, qint16> before = {
            {"txtDay", 7}, {"txtYear", 2003}, {"txtHour", 14}, {"txtMinute", 30}, {"txtSecond", 0}};
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (it.key() != field)
                QCOMPARE(values.value(it.key()), it.value());
        }
    }

    void monthZeroStaysZero()
    {
        // From a task with a month, so the list really goes back to no item.
        dialog->prepare(1);
        showOn(2);
        QCOMPARE(control<QComboBox>("lstMonth")->currentIndex(), -1);
        QCOMPARE(slot(2).month, qint16(0));
        control<QPushButton>("Command1")->click();
        QVERIFY(fileBytes().contains("ttl=Budget\r\nfor=Finance\r\nday=1\r\nmon=0\r\n"));
    }

    // Month 13 is the stricter case. With no item chosen the list index is -1, and index plus 1
    // would give 0, which happens to be right for a task without a month. Here the same sum would
    // turn 13 into 0, so the stored month must be left alone until the user picks one.
    void monthBeyondTheListIsKept()
    {
        dialog->prepare(1);
        showOn(3);
        QCOMPARE(control<QComboBox>("lstMonth")->currentIndex(), -1);
        QCOMPARE(control<QComboBox>("lstMonth")->currentText(), QString());
        control<QPushButton>("Command1")->click();
        QVERIFY(fileBytes().contains("ttl=Odd month\r\nfor=Nobody\r\nday=2\r\nmon=13\r\n"));
    }

    void monthChosenByKeyboard_data()
    {
        QTest::addColumn<int>("task");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("month");

        QTest::newRow("End chooses December") << 1 << int(Qt::Key_End) << 12;
        QTest::newRow("Home chooses January") << 1 << int(Qt::Key_Home) << 1;
        // From no selection, index -1, Down moves to index 0, which is stored as month 1. Month 13
        // in the next row starts from the same -1 and so ends at January too.
        QTest::newRow("Down from no month chooses January") << 2 << int(Qt::Key_Down) << 1;
        QTest::newRow("Down from month 13 chooses January") << 3 << int(Qt::Key_Down) << 1;
    }
    void monthChosenByKeyboard()
    {
        QFETCH(int, task);
        QFETCH(int, key);
        QFETCH(int, month);
        showOn(task);
        QTest::keyClick(control<QComboBox>("lstMonth"), Qt::Key(key));
        QCOMPARE(int(slot(task).month), month);
        control<QPushButton>("Command1")->click();
        // Looked up a second time because Ok writes the file and refreshes the store; the chosen
        // month has to survive that trip.
        QCOMPARE(int(slot(task).month), month);
    }

    void descriptionKeepsItsLineBreaks()
    {
        showOn(2);
        control<QPlainTextEdit>("txtDescript")->setFocus();
        QTest::keyClicks(control<QPlainTextEdit>("txtDescript"), QStringLiteral("Line one"));
        // Return has to start a new line here, not press a button, which is why the dialog must
        // still be visible below.
        QTest::keyClick(control<QPlainTextEdit>("txtDescript"), Qt::Key_Return);
        QTest::keyClicks(control<QPlainTextEdit>("txtDescript"), QStringLiteral("Line two"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(slot(2).description, QStringLiteral("Line one\r\nLine two"));
        control<QPushButton>("Command1")->click();
        QVERIFY(fileBytes().contains("ttl=Budget\r\n"));
        // The file holds one key per line, so a break inside the description is written as "|~"
        // and des= stays on a single line. The check after it sees the CRLF back in the store.
        QVERIFY(fileBytes().contains("des=Line one|~Line two\r\nact=addtask\r\n"));
        QCOMPARE(slot(2).description, QStringLiteral("Line one\r\nLine two"));
    }

    void enterInAOneLineFieldDoesNothing()
    {
        showOn(1);
        const QByteArray before = fileBytes();
        for (const char *name :
             {"txtTitle", "txtFor", "txtDay", "lstMonth", "txtYear", "txtHour", "txtMinute", "txtSecond"}) {
            QWidget *field = control<QWidget>(name);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            // Return and the keypad's Enter are different key codes in Qt, so both are sent to
            // each field.
            QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY2(dialog->isVisible(), qPrintable(field->objectName()));
        }
        // The result is still 0 because nothing has finished the dialog. Together with no redraw
        // and an unchanged file, this shows that neither Ok nor Cancel ran unseen.
        QCOMPARE(dialog->result(), 0);
        QCOMPARE(drawCount, 0);
        QCOMPARE(fileBytes(), before);
        // A default button would take Enter from the fields.
        QVERIFY(!control<QPushButton>("Command1")->autoDefault() && !control<QPushButton>("Command1")->isDefault());
        QVERIFY(!control<QPushButton>("Command2")->autoDefault() && !control<QPushButton>("Command2")->isDefault());
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Return on Ok saves") << "Command1" << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter on Ok saves") << "Command1" << int(Qt::Key_Enter) << true;
        QTest::newRow("Return on Cancel cancels") << "Command2" << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter on Cancel cancels") << "Command2" << int(Qt::Key_Enter) << false;
    }

    // Neither button is a default or autoDefault one, so Qt's default-button handling cannot be
    // what presses them here. The title is changed first so that saving and cancelling leave
    // different traces in the file and the slot.
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(bool, saved);
        showOn(1);
        control<QLineEdit>("txtTitle")->setText(QStringLiteral("Changed"));
        auto *pressed = control<QPushButton>(qPrintable(button));
        pressed->setFocus();
        QTest::keyClick(pressed, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(drawCount, 1);
        // After Ok the dialog still names its task; after Cancel selected is -1. Both ways ask for
        // exactly one redraw.
        QCOMPARE(dialog->selected, qint16(saved ? 1 : -1));
        QCOMPARE(fileBytes().contains("ttl=Changed\r\n"), saved);
        QCOMPARE(slot(1).title, saved ? QStringLiteral("Changed") : QStringLiteral("Quarterly report"));
    }

    // Alt goes with access keys; one that is not there must not type.
    void altKeysTypeNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("cancels");
        QTest::newRow("Alt+X in the title types nothing") << "txtTitle" << int(Qt::Key_X) << false;
        QTest::newRow("Alt+1 in the day types nothing") << "txtDay" << int(Qt::Key_1) << false;
        QTest::newRow("Alt+X in the description types nothing") << "txtDescript" << int(Qt::Key_X) << false;
        QTest::newRow("Alt+C in the title cancels and types nothing") << "txtTitle" << int(Qt::Key_C) << true;
    }

    void altKeysTypeNothing()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(bool, cancels);
        showOn(1);
        QApplication::setActiveWindow(dialog.get());
        // Access keys work as shortcuts, and those fire only in the active window; without this
        // wait the Alt+C row could not cancel.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        auto *target = control<QWidget>(qPrintable(field));
        target->setFocus();
        // This has to be a copy. A reference to slot(1) would follow the edits, and the
        // comparisons below would always hold.
        const Task before = slot(1);
        QTest::keyClick(target, Qt::Key(key), Qt::AltModifier);
        if (cancels) {
            // An access key animates its click.
            QTRY_VERIFY(!dialog->isVisible());
            QCOMPARE(dialog->selected, qint16(-1));
        } else {
            QVERIFY(dialog->isVisible());
        }
        QCOMPARE(slot(1).title, before.title);
        QCOMPARE(slot(1).day, before.day);
        QCOMPARE(slot(1).description, before.description);
        // Without Alt the same key types as ever.
        if (!cancels) {
            // Proves that the field does take the key, since the checks above would also pass for
            // a field that ignores all input. In the day field, for example, adding a 1 to the 7
            // gives 17 or 71, and either differs from 7.
            QTest::keyClick(target, Qt::Key(key));
            QVERIFY(slot(1).title != before.title || slot(1).day != before.day
                    || slot(1).description != before.description);
        }
    }

    void okSavesAndReloads()
    {
        showOn(1);
        QTest::keyClicks(control<QLineEdit>("txtFor"), QStringLiteral(" East"));
        control<QLineEdit>("txtDay")->setText(QStringLiteral("9"));
        // Plants a text that no longer fits the task, so the check below fails if Ok leaves an old
        // due text behind.
        slot(1).dueText = QStringLiteral("stale");
        control<QPushButton>("Command1")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(drawCount, 1);
        // The dialog must be hidden before it asks for the redraw, not after it.
        QVERIFY(hiddenWhenDrawn);
        QCOMPARE(dialog->selected, qint16(1));
        QVERIFY(fileBytes().contains("ttl=Quarterly report\r\nfor=Sales team East\r\nday=9\r\nmon=5\r\n"));
        // What the task shows is its new date, and its key sorts it by that;
        // no text from before is left to be shown instead.
        QVERIFY(slot(1).dueText.isEmpty() || slot(1).dueText == dueText(slot(1)));
        QCOMPARE(dueText(slot(1)), QStringLiteral("5/9/2003 at 2:30:00 PM"));
        // The key comes from the edited day 9 with month 5 and the time 14:30:00. Year first,
        // padded numbers and a 24-hour clock let four-digit years sort by date when keys are
        // compared as text, which the displayed "5/9/2003 at 2:30:00 PM" would not.
        QCOMPARE(slot(1).sortKey, QStringLiteral("2003-05 - 09 14:30:00"));
    }

    void cancelThrowsTheEditsAway_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }
    void cancelThrowsTheEditsAway()
    {
        QFETCH(QString, how);
        // As New Task does: one more slot, bound to the dialog.
        TaskStore &store = taskStore();
        // The count rises from 3 to 4 first, so that slot(taskCount) is the new last slot. It is
        // then overwritten with an empty Task, in case it still holds older values.
        ++store.taskCount;
        slot(store.taskCount) = Task();
        showOn(store.taskCount);
        const QByteArray before = fileBytes();
        QTest::keyClicks(control<QLineEdit>("txtTitle"), QStringLiteral("Never saved"));
        // The typed title is already in the store at this point, so Cancel has something to undo:
        // it must drop the slot and bring the count back to 3.
        QCOMPARE(slot(4).title, QStringLiteral("Never saved"));
        if (how == QLatin1String("button"))
            control<QPushButton>("Command2")->click();
        else if (how == QLatin1String("esc"))
            QTest::keyClick(control<QLineEdit>("txtTitle"), Qt::Key_Escape);
        else
            QVERIFY(dialog->close());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->selected, qint16(-1));
        QCOMPARE(store.taskCount, 3);
        QCOMPARE(drawCount, 1);
        QVERIFY(hiddenWhenDrawn);
        QCOMPARE(fileBytes(), before);
        QVERIFY(!fileBytes().contains("Never saved"));
    }

    // Title and month are changed in the live slot itself, so closing the dialog is not enough.
    // Cancel has to put the old values back, month 5 instead of the 12 that End has stored.
    void cancelRestoresAnEditedTask()
    {
        showOn(1);
        control<QLineEdit>("txtTitle")->setText(QStringLiteral("Changed"));
        QTest::keyClick(control<QComboBox>("lstMonth"), Qt::Key_End);
        control<QPushButton>("Command2")->click();
        QCOMPARE(slot(1).title, QStringLiteral("Quarterly report"));
        QCOMPARE(slot(1).month, qint16(5));
    }

    void failedSaveKeepsTheEdits()
    {
        showOn(1);
        control<QLineEdit>("txtTitle")->setText(QStringLiteral("Kept in the store"));
        const QByteArray before = fileBytes();
        // Makes the save fail by leaving the file readable but not writable. This only works under
        // an account that file permissions bind; root, for one, could write regardless.
        QVERIFY(QFile::setPermissions(QString::fromLatin1(TaskFileName), QFile::ReadOwner));
        QString warning;
        // Set up before the click, because a message box that runs its own event loop would keep
        // click() from returning until someone answers it. The text is copied before accept(),
        // while the box still exists.
        answerModal([&warning](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return false;
            warning = box->text();
            box->accept();
            return true;
        });
        control<QPushButton>("Command1")->click();
        QTRY_VERIFY(!warning.isEmpty());
        QVERIFY(warning.contains(QLatin1String("tasks.txt")));
        // After a failed save the dialog stays open, no redraw is asked for and the edits remain
        // in the slot, so the user can try again. The file has to be byte for byte as it was.
        QVERIFY(dialog->isVisible());
        QCOMPARE(drawCount, 0);
        QCOMPARE(slot(1).title, QStringLiteral("Kept in the store"));
        QCOMPARE(fileBytes(), before);

        // Once the file can be written again, Ok goes through.
        QVERIFY(QFile::setPermissions(QString::fromLatin1(TaskFileName), QFile::ReadOwner | QFile::WriteOwner));
        control<QPushButton>("Command1")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(drawCount, 1);
        QVERIFY(fileBytes().contains("ttl=Kept in the store\r\n"));
    }

    // Ok and Cancel end exec() with their result and hide the dialog, which
    // keeps its window for the next time: closed, Qt would destroy it, and
    // the next Edit... make it again.
    void doneHidesAndKeepsTheWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("Ok") << "Command1" << int(QDialog::Accepted);
        QTest::newRow("Cancel") << "Command2" << int(QDialog::Rejected);
    }

    void doneHidesAndKeepsTheWindow()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        // The second round uses the same dialog object again, which is where a window lost after
        // the first round would show. prepare() is repeated because the dialog has let go of its
        // task after Cancel.
        for (int round = 0; round < 2; ++round) {
            dialog->prepare(1);
            // New spies in each round keep the counts at 1. The second one listens to accepted or
            // rejected, whichever matches the button, so a dialog that only hid itself would fail
            // here.
            QSignalSpy finished(dialog.get(), &QDialog::finished);
            QSignalSpy ended(dialog.get(), result == QDialog::Accepted ? &QDialog::accepted : &QDialog::rejected);
            // exec() blocks until the dialog is done, so the answer has to be arranged beforehand.
            // It presses the button only if the modal window is this dialog and is already on
            // screen.
            answerModal([&](QWidget *modal) {
                if (modal != dialog.get() || !QTest::qWaitForWindowExposed(dialog.get()))
                    return false;
                // The temporary byte array lives until the end of the whole statement, so the
                // pointer stays valid while control() searches for the name.
                control<QPushButton>(button.toLatin1().constData())->click();
                return true;
            });
            QCOMPARE(dialog->exec(), result);
            QVERIFY(!dialog->isVisible());
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.first().first().toInt(), result);
            QCOMPARE(ended.count(), 1);
            QVERIFY(dialog->windowHandle());
            // handle() is the platform's own window behind the QWindow. It would be null if hiding
            // the dialog had destroyed that window.
            QVERIFY(dialog->windowHandle()->handle());
        }
        // One redraw for each round, whichever button ended it.
        QCOMPARE(drawCount, 2);
    }

    void reopenedDialogStartsAtTheTitle()
    {
        showOn(1);
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // The focus is left far from the title on purpose. click() does not move it, so the dialog
        // is hidden with txtSecond as its last focused field and would come back there unless the
        // focus is set again.
        control<QLineEdit>("txtSecond")->setFocus();
        control<QPushButton>("Command2")->click();
        showOn(2);
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<QLineEdit>("txtTitle")));
        QCOMPARE(control<QLineEdit>("txtTitle")->text(), QStringLiteral("Budget"));
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// the class as well.
QTEST_MAIN(tst_frmTask)
#include "tst_frmtask.moc"
