/*
 * Drives the alert rule dialog through its widgets and compares what they show with the rules in
 * the shared taskStore() and with the bytes of the task file. For every data row init makes a new
 * work folder and a new dialog, whose callback counts its calls and notes whether the window was
 * hidden by then. Tests that need rules call start first: it writes the file, loads it into the
 * store, draws the first rule and shows the window. Edits reach the store at once, while the file
 * changes only on Ok, and leaving by Cancel brings the store back to the file's state. Answers to
 * modal dialogs are set up before the click that opens them.
 */
#include "frmalerts.h"

#include "palettetest.h"

#include "colorcomponent.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"
#include "twips.h"

#include "controls.h"
#include "modal.h"
#include "testfiles.h"
#include "workfolder.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using testsupport::answerModal;

namespace {

// Ends every text with CR LF, the last one too, so that results can be joined without a separator.
QByteArray lines(const QList<QByteArray> &texts)
{
    QByteArray out;
    for (const QByteArray &text : texts)
        out += text + "\r\n";
    return out;
}

// One rule as the file holds it, closed by act=addalert. The colour is written in decimal with red
// in the lowest byte: 0x0000ff becomes clr=255 and is shown as pure red.
QByteArray ruleLines(int value, const char *unit, int color, bool popup)
{
    return lines({"val=" + QByteArray::number(value), QByteArray("unt=") + unit, "clr=" + QByteArray::number(color),
                  popup ? "alr=on" : "alr=off", "act=addalert"});
}

// One task and the given rules.
QByteArray fixture(const QByteArray &rules)
{
    // The [Alerts] line comes last, so the rules appended to it fall into that section; with no
    // rules the section is there but empty.
    return lines({"[Tasks]", "ttl=Report", "for=Sales", "day=7", "mon=5", "yea=2003", "hou=14", "min=30",
                  "sec=0", "des=", "act=addtask", "[Alerts]"})
        + rules;
}

// Rules numbered by their thresholds 10, 20, 30, ...
QByteArray countedRules(int count)
{
    // The colour is the rule's own number, so the threshold is ten times the colour: rule 3 gets
    // val=30 and clr=3. deleteRule relies on this to see that a record moved as a whole.
    QByteArray rules;
    for (int i = 1; i <= count; ++i)
        rules += ruleLines(i * 10, "d", i, false);
    return rules;
}

// Reads the same name that start writes, so two calls around an action tell whether that action
// touched the file.
QByteArray fileBytes() { return testsupport::readFile(QString::fromLatin1(TaskFileName)); }

// Answers the colour dialog: a valid colour confirms it, an invalid one cancels.
// `opened` receives the colour the dialog came up with.
void answerColorDialog(const QColor &color, bool *answered, QColor *opened = nullptr)
{
    answerModal([color, answered, opened](QWidget *modal) {
        auto *picker = qobject_cast<QColorDialog *>(modal);
        if (!picker)
            return false;
        // Read before the answer is set, as setCurrentColor below would overwrite the colour the
        // dialog came up with.
        if (opened)
            *opened = picker->currentColor();
        if (color.isValid()) {
            picker->setCurrentColor(color);
            picker->accept();
        } else {
            picker->reject();
        }
        *answered = true;
        return true;
    });
}

// Takes the number as the dialog shows it, from 1 up, and gives the live record in the store, so a
// later call sees later edits. Zero is not allowed: it would turn into a huge index.
const AlertRule &rule(int number) { return taskStore().rules[std::size_t(number - 1)]; }

} // namespace

Q_DECLARE_METATYPE(QPalette)

class tst_frmAlerts : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::WorkFolder> work;
    std::unique_ptr<frmAlerts> dialog;
    // How often the dialog has called back: the tests expect one call after Ok or Cancel and none
    // after a failed save.
    int drawCount = 0;
    // Set anew at each callback, so it speaks of the latest one; it means something only once
    // drawCount is above zero.
    bool hiddenWhenDrawn = false;

    void start(const QByteArray &rules)
    {
        // Written directly and not through the dialog, so a test knows exactly which bytes were
        // there before it acted.
        QFile file(QString::fromLatin1(TaskFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = fixture(rules);
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing flushes the bytes to disk; loadTasks in the next step opens the file by itself.
        file.close();
        // The store has to be filled before drawAlert, which takes an index from 0 and shows that
        // rule from the store.
        QVERIFY(loadTasks().loaded());
        dialog->drawAlert(0);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

    template <typename T = QWidget>
    T *control(const char *name) const
    {
        // Looks the widget up by its object name. The plain QWidget default serves where only
        // position or focus matters.
        return testsupport::control<T>(*dialog, name);
    }

    // The number on screen counts from 1 while drawAlert counts from 0: after drawAlert(1) this
    // gives "2".
    QString shown() const { return control<QLineEdit>("lblID")->text(); }

private slots:
    // Set once, before any dialog is built, so that the run does not depend on the machine's own
    // number format; the typed thresholds use a decimal point, as in "2.5".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        work = std::make_unique<testsupport::WorkFolder>();
        QVERIFY(work->isValid());
        drawCount = 0;
        hiddenWhenDrawn = false;
        // The lambda looks at the dialog member when it is called, not when it is made. During
        // construction that member is still empty, so the callback can only work after this
        // assignment.
        dialog = std::make_unique<frmAlerts>([this] {
            ++drawCount;
            hiddenWhenDrawn = !dialog->isVisible();
        });
    }

    void cleanup()
    {
        // The dialog goes first, while its folder still exists.
        dialog.reset();
        work.reset();
    }

    void window()
    {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Colors & Alerts"));
        QCOMPARE(dialog->size(), QSize(twips::toPixels(3585), twips::toPixels(2595)));
        // Equal limits mean that the user cannot resize the window.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The six characters of "Rule #" and 41 blanks make the 47 checked next. The blanks belong
        // to the visible title only; the accessible name is expected without them.
        QCOMPARE(control<QGroupBox>("Frame1")->title(), QStringLiteral("Rule #") + QString(41, QLatin1Char(' ')));
        QCOMPARE(control<QGroupBox>("Frame1")->title().size(), 47);
        QVERIFY(control<QPushButton>("cmdOk")->isDefault());
        QVERIFY(dialog->findChild<ColorComponent *>(QStringLiteral("CommonDialog1")));
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inFrame");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place"); // twips, relative to the parent

        // The third column tells which parent the position counts from: the dialog here, Frame1
        // for the rows with true.
        QTest::newRow("Frame1") << "Frame1" << false << "" << QRect(120, 120, 3375, 2055);
        QTest::newRow("cmdBack") << "cmdBack" << false << "<" << QRect(840, 120, 375, 255);
        QTest::newRow("lblID") << "lblID" << false << "" << QRect(1200, 120, 495, 285);
        QTest::newRow("cmdNext") << "cmdNext" << false << ">" << QRect(1680, 120, 375, 255);
        QTest::newRow("cmdNew") << "cmdNew" << false << "&New" << QRect(2040, 120, 495, 255);
        QTest::newRow("cmdCancel") << "cmdCancel" << false << "&Cancel" << QRect(1920, 2280, 735, 255);
        QTest::newRow("cmdOk") << "cmdOk" << false << "&Ok" << QRect(2760, 2280, 735, 255);
        QTest::newRow("Label2") << "Label2" << true << "If project is due in:" << QRect(120, 360, 1335, 255);
        QTest::newRow("txtInterval") << "txtInterval" << true << "" << QRect(1560, 360, 615, 285);
        QTest::newRow("Label3") << "Label3" << true << "days or less," << QRect(2280, 360, 975, 255);
        QTest::newRow("Label4") << "Label4" << true << "Change color to:" << QRect(120, 840, 1455, 255);
        QTest::newRow("pctColor") << "pctColor" << true << "" << QRect(1560, 840, 615, 255);
        QTest::newRow("cmdSelect") << "cmdSelect" << true << "&Select..." << QRect(2280, 840, 855, 255);
        QTest::newRow("Label5") << "Label5" << true << "Popup at Startup?" << QRect(120, 1320, 1455, 255);
        QTest::newRow("chkAlert") << "chkAlert" << true << "Check1" << QRect(1920, 1320, 255, 255);
        QTest::newRow("Label6") << "Label6" << true << "yes" << QRect(2280, 1320, 615, 255);
        QTest::newRow("cmdDelete") << "cmdDelete" << true << "&Delete" << QRect(2280, 1680, 855, 255);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(bool, inFrame);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        // Exactly one match is asked for, because control() finds widgets by name and a second one
        // with the same name would make its result unclear.
        const QList<QWidget *> found = dialog->findChildren<QWidget *>(name);
        QCOMPARE(found.size(), 1);
        QWidget *widget = found.first();
        QCOMPARE(widget->parentWidget(), inFrame ? static_cast<QWidget *>(control<QGroupBox>("Frame1")) : dialog.get());
        // Pixels are turned back into twips and cut to whole numbers, so the rows can hold the
        // layout in the unit it is given in.
        QCOMPARE(QRect(int(twips::left(widget)), int(twips::top(widget)), int(twips::width(widget)),
                       int(twips::height(widget))),
                 place);
        // Captions are compared for labels and buttons alone. For others, such as Frame1 or
        // txtInterval, the empty caption in the row is only a filler.
        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), caption);
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(button->text(), caption);
    }

    // Named for assistive technology by what their labels say; the tick box
    // keeps its caption "Check1" on screen (controls above).
    void fieldsHaveAccessibleNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QAccessible::Role>("role");

        QTest::newRow("txtInterval is the threshold")
            << "txtInterval" << "If project is due in, days or less" << QAccessible::EditableText;
        QTest::newRow("chkAlert asks about the popup") << "chkAlert" << "Popup at Startup?" << QAccessible::CheckBox;
        QTest::newRow("lblID is the rule number") << "lblID" << "Rule number" << QAccessible::EditableText;
        QTest::newRow("pctColor is a picture of its colour") << "pctColor" << "Color: #FF0000" << QAccessible::Graphic;
        QTest::newRow("< is Previous rule") << "cmdBack" << "Previous rule" << QAccessible::Button;
        QTest::newRow("> is Next rule") << "cmdNext" << "Next rule" << QAccessible::Button;
        QTest::newRow("Frame1 is Rule # without its blanks") << "Frame1" << "Rule #" << QAccessible::Grouping;
    }
    void fieldsHaveAccessibleNames()
    {
        QFETCH(QString, field);
        QFETCH(QString, accessibleName);
        QFETCH(QAccessible::Role, role);
        // The swatch row depends on this colour: 0x0000ff has its red in the lowest byte, hence
        // the expected name "Color: #FF0000".
        start(ruleLines(3, "d", 0x0000ff, true));
        QWidget *widget = dialog->findChild<QWidget *>(field);
        QVERIFY(widget);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), accessibleName);
        QCOMPARE(iface->role(), role);
    }

    void swatchNameFollowsTheColour()
    {
        // The second rule's 0x302010 reads as red 0x10, green 0x20 and blue 0x30, which gives the
        // "#102030" expected after the step to it.
        start(ruleLines(3, "d", 0x0000ff, false) + ruleLines(4, "d", 0x302010, false));
        // Fetched once and kept through both changes, so the name has to follow the colour and
        // cannot be one fixed at the first query.
        QAccessibleInterface *swatch = QAccessible::queryAccessibleInterface(control<QFrame>("pctColor"));
        control<QPushButton>("cmdNext")->click();
        QCOMPARE(swatch->text(QAccessible::Name), QStringLiteral("Color: #102030"));
        bool answered = false;
        answerColorDialog(QColor(0xab, 0xcd, 0xef), &answered);
        control<QPushButton>("cmdSelect")->click();
        QTRY_VERIFY(answered);
        QCOMPARE(swatch->text(QAccessible::Name), QStringLiteral("Color: #ABCDEF"));
    }

    // The number box is painted in the button face; its text must stay
    // readable on every palette, also one that changes while it is shown.
    void numberBoxReadsOnEachPalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("changedWhileShown");
        QTest::newRow("light") << QApplication::palette() << false;
        QTest::newRow("dark") << palettetest::darkPalette() << false;
        QTest::newRow("high contrast") << palettetest::highContrastPalette() << false;
        QTest::newRow("dark after the dialog was shown") << palettetest::darkPalette() << true;
        QTest::newRow("light window, dark fields") << palettetest::lightWindowDarkListPalette() << false;
    }
    void numberBoxReadsOnEachPalette()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, changedWhileShown);
        const QPalette original = QApplication::palette();
        // The palette belongs to the whole application. The guard puts it back even when a failed
        // check leaves the test early, or later tests would run in the wrong colours.
        const auto restore = qScopeGuard([original] { QApplication::setPalette(original); });
        if (!changedWhileShown) {
            QApplication::setPalette(palette);
            // Replaces the dialog from init, so that this one is built under the new palette from
            // the start. It gets no callback, as drawCount plays no part here.
            dialog = std::make_unique<frmAlerts>(nullptr);
        }
        start(countedRules(3));
        if (changedWhileShown) {
            QApplication::setPalette(palette); // reaches the widgets through the event loop
            QTRY_COMPARE(dialog->palette().color(QPalette::Button), palette.color(QPalette::Button));
        }
        // A line edit paints its background with Base, so that role has to carry the palette's
        // Button colour, also after a change of palette.
        QCOMPARE(control<QLineEdit>("lblID")->palette().color(QPalette::Base), palette.color(QPalette::Button));
        const QImage shot = control<QLineEdit>("lblID")->grab().toImage();
        // Three pixels are taken off each side, so that the border is not measured as text or
        // background.
        const palettetest::Ink ink
            = palettetest::inkIn(shot, control<QLineEdit>("lblID")->rect().adjusted(3, 3, -3, -3));
        QCOMPARE(ink.background, palette.color(QPalette::Button));
        QVERIFY2(ink.contrast >= 4.5, qPrintable(QString::number(ink.contrast)));
    }

    void overTheFrameEdge()
    {
        start(countedRules(1));
        // Drawn over the frame, not hidden behind it.
        for (QWidget *over : {control("cmdBack"), control("lblID"), control("cmdNext"), control("cmdNew")}) {
            // These four are children of the dialog, so their geometry is already in the
            // coordinates childAt expects. If the frame lay above them, childAt would return the
            // frame.
            const QPoint centre = over->geometry().center();
            QCOMPARE(dialog->childAt(centre), over);
        }
        QCOMPARE(control<QLineEdit>("lblID")->palette().color(QPalette::Base),
                 dialog->palette().color(QPalette::Button));
    }

    void emptyRulesGiveOneNewRule()
    {
        // Loads an empty [Alerts] section. The dialog does not show an empty list; it adds a rule
        // with threshold 0, unit d, black and no popup.
        start(QByteArray());
        QCOMPARE(taskStore().ruleCount, 1);
        QCOMPARE(shown(), QStringLiteral("1"));
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), QStringLiteral("0"));
        QVERIFY(!control<QCheckBox>("chkAlert")->isChecked());
        QCOMPARE(control<QFrame>("pctColor")->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(rule(1).unit, QStringLiteral("d"));
        control<QPushButton>("cmdOk")->click();
        QVERIFY(!dialog->isVisible());
        // The blank line after [Alerts] is not in the fixture, so a match also shows that Ok wrote
        // the file anew, with the added rule in it.
        QVERIFY(fileBytes().contains("[Alerts]\r\n\r\nval=0\r\nunt=d\r\nclr=0\r\nalr=off\r\nact=addalert\r\n"));
    }

    void drawAlertShowsTheRule()
    {
        // The two rules differ in sign, colour and popup, so a field left over from the other rule
        // would be noticed.
        start(ruleLines(5, "d", 0x0000ff, false) + ruleLines(-3, "d", 0xff0000, true));
        dialog->drawAlert(1);
        QCOMPARE(shown(), QStringLiteral("2"));
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), QStringLiteral("-3"));
        QVERIFY(control<QCheckBox>("chkAlert")->isChecked());
        QCOMPARE(control<QFrame>("pctColor")->palette().color(QPalette::Window), QColor(0, 0, 255));
        // Back to the first rule: the tick and the minus sign of the second must not stay behind.
        dialog->drawAlert(0);
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), QStringLiteral("5"));
        QVERIFY(!control<QCheckBox>("chkAlert")->isChecked());
        QCOMPARE(control<QFrame>("pctColor")->palette().color(QPalette::Window), QColor(255, 0, 0));
        // Showing a rule writes nothing new into either rule.
        QCOMPARE(rule(1).value, qint16(5));
        QCOMPARE(rule(1).popup, qint16(0));
        QCOMPARE(rule(2).value, qint16(-3));
        // A set popup flag is held as -1, not 1; alr=on in the file gives this value and alr=off
        // gives 0.
        QCOMPARE(rule(2).popup, qint16(-1));
    }

    void stepping()
    {
        start(countedRules(3));
        QCOMPARE(shown(), QStringLiteral("1"));
        // On the first rule the step back does nothing; it does not go round to rule 3.
        control<QPushButton>("cmdBack")->click();
        QCOMPARE(shown(), QStringLiteral("1"));
        control<QPushButton>("cmdNext")->click();
        QCOMPARE(shown(), QStringLiteral("2"));
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), QStringLiteral("20"));
        control<QPushButton>("cmdNext")->click();
        // The second click here comes when rule 3 is already shown and has to leave it there.
        control<QPushButton>("cmdNext")->click();
        QCOMPARE(shown(), QStringLiteral("3"));
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), QStringLiteral("30"));
        control<QPushButton>("cmdBack")->click();
        QCOMPARE(shown(), QStringLiteral("2"));
        // Stepping past the end must not have added a rule.
        QCOMPARE(taskStore().ruleCount, 3);
    }

    void newAppendsAndShowsTheNewRule()
    {
        start(countedRules(5));
        // Moves to rule 2 first, which tells appending from inserting: the new rule has to become
        // number 6, not 3, and rule 2 must keep its 20.
        control<QPushButton>("cmdNext")->click();
        control<QPushButton>("cmdNew")->click();
        QCOMPARE(taskStore().ruleCount, 6);
        QCOMPARE(shown(), QStringLiteral("6"));
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), QStringLiteral("0"));
        QCOMPARE(rule(6).value, qint16(0));
        QCOMPARE(rule(6).unit, QStringLiteral("d"));
        QCOMPARE(rule(6).color, 0);
        QCOMPARE(rule(6).popup, qint16(0));
        QCOMPARE(rule(2).value, qint16(20));
    }

    void newIsRefusedWhenTheListIsFull()
    {
        start(countedRules(MaxRules));
        QCOMPARE(taskStore().ruleCount, MaxRules);
        // Leaves the first rule, so that a refusal which also jumped back to rule 1 would be
        // caught below.
        control<QPushButton>("cmdNext")->click();
        QString message;
        // Returns false for a modal window of another kind and true once the box is dealt with.
        // The text is taken before accept closes the box.
        answerModal([&message](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return false;
            message = box->text();
            box->accept();
            return true;
        });
        control<QPushButton>("cmdNew")->click();
        // The handler runs from the event loop, so the test waits for the text before it looks at
        // it.
        QTRY_VERIFY(!message.isEmpty());
        QVERIFY(message.contains(QLatin1String("full")));
        QCOMPARE(taskStore().ruleCount, MaxRules);
        QCOMPARE(shown(), QStringLiteral("2"));
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), QStringLiteral("20"));
        QVERIFY(dialog->isVisible());
    }

    void deleteRule_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("countAfter");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<QString>("thresholdAfter");
        QTest::addColumn<QList<int>>("thresholds");

        // From 10, 20, 30 the middle rule goes: the number shown stays 2, and the rule behind it
        // is now the one with 30.
        QTest::newRow("rule 2 of 3 shows the former rule 3 as rule 2")
            << 3 << 2 << 2 << "2" << "30" << QList<int>{10, 30};
        // With the last rule gone there is no rule 3 to show, and the dialog goes to the first
        // one, not to the new last one.
        QTest::newRow("rule 3 of 3 shows rule 1") << 3 << 3 << 2 << "1" << "10" << QList<int>{10, 20};
        QTest::newRow("rule 1 of 3 shows the former rule 2 as rule 1")
            << 3 << 1 << 2 << "1" << "20" << QList<int>{20, 30};
        // The list never becomes empty this way: the rule stays and keeps its threshold of 10 as
        // well.
        QTest::newRow("the only rule stays") << 1 << 1 << 1 << "1" << "10" << QList<int>{10};
    }
    void deleteRule()
    {
        QFETCH(int, count);
        QFETCH(int, deleted);
        QFETCH(int, countAfter);
        QFETCH(QString, shownAfter);
        QFETCH(QString, thresholdAfter);
        QFETCH(QList<int>, thresholds);
        start(countedRules(count));
        const QByteArray before = fileBytes();
        // The column counts rules from 1, drawAlert from 0, so "rule 2" is drawn with 1.
        dialog->drawAlert(deleted - 1);
        control<QPushButton>("cmdDelete")->click();
        QCOMPARE(int(taskStore().ruleCount), countAfter);
        QCOMPARE(shown(), shownAfter);
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), thresholdAfter);
        QList<int> left;
        for (int i = 1; i <= taskStore().ruleCount; ++i)
            left << rule(i).value;
        QCOMPARE(left, thresholds);
        // Whole records move: the colour went along with the threshold.
        for (int i = 1; i <= taskStore().ruleCount; ++i)
            QCOMPARE(rule(i).color * 10, int(rule(i).value));
        // Deleting changes the store only; the file keeps the old rules until Ok.
        QCOMPARE(fileBytes(), before);
    }

    void colourDialogStartsFromTheRule_data()
    {
        QTest::addColumn<QColor>("answer");
        QTest::addColumn<QColor>("after");
        // An invalid QColor makes answerColorDialog cancel, so the expected colour is the one the
        // rule had: 0xc08040 read from its lowest byte up is 0x40, 0x80, 0xc0.
        QTest::newRow("Cancel leaves the rule and the swatch") << QColor() << QColor(0x40, 0x80, 0xc0);
        QTest::newRow("OK takes the chosen colour") << QColor(0x10, 0x20, 0x30) << QColor(0x10, 0x20, 0x30);
    }

    void colourDialogStartsFromTheRule()
    {
        QFETCH(QColor, answer);
        QFETCH(QColor, after);
        // Rule 2 is shown, so the colour cannot come from rule 1 by mistake.
        start(ruleLines(3, "d", 0x0000ff, false) + ruleLines(4, "d", 0xc08040, false));
        control<QPushButton>("cmdNext")->click();
        bool answered = false;
        QColor opened;
        answerColorDialog(answer, &answered, &opened);
        control<QPushButton>("cmdSelect")->click();
        QTRY_VERIFY(answered);
        QCOMPARE(opened, QColor(0x40, 0x80, 0xc0));
        // bgrFromColor turns the expected colour into the stored order; in the row with Cancel it
        // gives 0xc08040 again, the value from the file.
        QCOMPARE(rule(2).color, bgrFromColor(after));
        QCOMPARE(control<QFrame>("pctColor")->palette().color(QPalette::Window), after);
        QCOMPARE(rule(1).color, 0x0000ff);
    }

    void confirmedColourPersists()
    {
        start(ruleLines(3, "d", 0, false) + ruleLines(4, "d", 0, false));
        bool answered = false;
        answerColorDialog(QColor(0x10, 0x20, 0x30), &answered);
        control<QPushButton>("cmdSelect")->click();
        QTRY_VERIFY(answered);
        // Red 0x10 goes into the lowest byte and blue 0x30 into the highest, which makes 0x302010,
        // or 3153936 in decimal as the file has it below.
        QCOMPARE(rule(1).color, 0x302010);
        QCOMPARE(control<QFrame>("pctColor")->palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
        control<QPushButton>("cmdOk")->click();
        QVERIFY(fileBytes().contains("val=3\r\nunt=d\r\nclr=3153936\r\n"));

        // Opened again on another rule: the dialog shows that rule's colour,
        // not the one confirmed before, and a cancel keeps it.
        dialog->drawAlert(0);
        // Ok only hid the dialog, so the same object is shown again, with whatever its colour
        // component kept from the first choice.
        dialog->show();
        control<QPushButton>("cmdNext")->click();
        // Has to be cleared, or the wait below would pass at once on the answer from the first
        // round.
        answered = false;
        QColor opened;
        answerColorDialog(QColor(), &answered, &opened);
        control<QPushButton>("cmdSelect")->click();
        QTRY_VERIFY(answered);
        QCOMPARE(opened, QColor(Qt::black));
        QCOMPARE(rule(2).color, 0);
        QCOMPARE(control<QFrame>("pctColor")->palette().color(QPalette::Window), QColor(Qt::black));
    }

    // Each button takes Enter while it has the focus; elsewhere Enter is Ok.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<int>("countAfter");
        QTest::addColumn<bool>("openAfter");
        // The test stands on rule 2 of 3 before the key is pressed: back gives 1, on gives 3, New
        // gives rule 4 of 4, and Delete leaves 2 rules with number 2 still shown.
        QTest::newRow("Return on < steps back") << "cmdBack" << int(Qt::Key_Return) << "1" << 3 << true;
        QTest::newRow("Return on > steps on") << "cmdNext" << int(Qt::Key_Return) << "3" << 3 << true;
        QTest::newRow("keypad Enter on > steps on") << "cmdNext" << int(Qt::Key_Enter) << "3" << 3 << true;
        QTest::newRow("Return on New appends") << "cmdNew" << int(Qt::Key_Return) << "4" << 4 << true;
        QTest::newRow("Return on Delete deletes") << "cmdDelete" << int(Qt::Key_Return) << "2" << 2 << true;
        QTest::newRow("keypad Enter on Delete deletes") << "cmdDelete" << int(Qt::Key_Enter) << "2" << 2 << true;
        // In the rows that close the dialog the number shown is not compared; the test looks at
        // the callback count instead.
        QTest::newRow("Return on Cancel cancels") << "cmdCancel" << int(Qt::Key_Return) << "2" << 3 << false;
        QTest::newRow("keypad Enter on Ok saves") << "cmdOk" << int(Qt::Key_Enter) << "2" << 3 << false;
        QTest::newRow("Return in the tick box is Ok") << "chkAlert" << int(Qt::Key_Return) << "2" << 3 << false;
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(QString, shownAfter);
        QFETCH(int, countAfter);
        QFETCH(bool, openAfter);
        start(countedRules(3));
        QApplication::setActiveWindow(dialog.get());
        // Without an active window the focus set below would not take effect, and the key would
        // not meet the button as it does for a user.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        control<QPushButton>("cmdNext")->click();
        auto *target = dialog->findChild<QWidget *>(button);
        target->setFocus();
        // The keypad's Enter is a key of its own and carries the keypad modifier, so both ways of
        // pressing Enter are tried as the keyboard sends them.
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(dialog->isVisible(), openAfter);
        QCOMPARE(int(taskStore().ruleCount), countAfter);
        if (openAfter)
            QCOMPARE(shown(), shownAfter);
        else
            QCOMPARE(drawCount, 1);
    }

    void enterOnSelectOpensTheColourDialog()
    {
        start(countedRules(1));
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        control<QPushButton>("cmdSelect")->setFocus();
        bool answered = false;
        // Set up before the key press, since that press is what opens the dialog.
        answerColorDialog(QColor(0x10, 0x20, 0x30), &answered);
        QTest::keyClick(control<QPushButton>("cmdSelect"), Qt::Key_Return);
        QTRY_VERIFY(answered);
        QCOMPARE(rule(1).color, 0x302010);
        // Still open: Enter went to the focused button and was not taken as Ok as well.
        QVERIFY(dialog->isVisible());
    }

    void altKeysTypeNothing()
    {
        start(countedRules(1));
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        control<QLineEdit>("txtInterval")->setFocus();
        // Setting the text clears the selection that came with the focus, and the change reaches
        // the store as if it had been typed.
        control<QLineEdit>("txtInterval")->setText(QStringLiteral("1"));
        // Puts the cursor behind the 1 without selecting anything, so that the plain 5 typed at
        // the end makes 15 and does not replace the 1.
        control<QLineEdit>("txtInterval")->end(false);
        QTest::keyClick(control<QLineEdit>("txtInterval"), Qt::Key_5, Qt::AltModifier);
        QTest::keyClick(control<QLineEdit>("txtInterval"), Qt::Key_X, Qt::AltModifier);
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), QStringLiteral("1"));
        QCOMPARE(rule(1).value, qint16(1));
        // The same key without Alt does arrive, so the checks above did not pass merely because
        // the box took no keys.
        QTest::keyClick(control<QLineEdit>("txtInterval"), Qt::Key_5);
        QCOMPARE(rule(1).value, qint16(15));
    }

    void threshold_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");

        QTest::newRow("-2 stores -2") << "-2" << -2;
        QTest::newRow("letters alone store 0") << "abc" << 0;
        // A half goes to the even neighbour: 2.5 becomes 2, while 3.5 in the next row becomes 4.
        QTest::newRow("2.5 stores 2") << "2.5" << 2;
        QTest::newRow("3.5 stores 4") << "3.5" << 4;
        QTest::newRow("7 days and more stores 7") << "7 days" << 7;
        // The store follows every key: 4, 40, 400 and 4000 fit into 16 bits, but 40000 is above
        // 32767, so the 4000 from the key before stays.
        QTest::newRow("40000 keeps the last value that fitted") << "40000" << 4000;
    }
    void threshold()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        start(countedRules(2));
        // Edits go to the rule that is shown, so rule 2 is used and rule 1 has to keep its 10 at
        // the end.
        control<QPushButton>("cmdNext")->click();
        control<QLineEdit>("txtInterval")->setFocus();
        control<QLineEdit>("txtInterval")->selectAll();
        // The box is emptied first, so that the typed characters alone decide the value.
        QTest::keyClick(control<QLineEdit>("txtInterval"), Qt::Key_Delete);
        QTest::keyClicks(control<QLineEdit>("txtInterval"), typed);
        // The box keeps what was typed, even where the stored number differs, as with "abc" or
        // "40000".
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), typed);
        QCOMPARE(int(rule(2).value), stored);
        QCOMPARE(rule(1).value, qint16(10));
    }

    void focusSelectsTheThreshold_data()
    {
        QTest::addColumn<int>("reason");
        QTest::newRow("by Tab") << int(Qt::TabFocusReason);
        QTest::newRow("by the mouse") << int(Qt::MouseFocusReason);
        QTest::newRow("by an access key") << int(Qt::ShortcutFocusReason);
        QTest::newRow("by the program") << int(Qt::OtherFocusReason);
    }
    void focusSelectsTheThreshold()
    {
        QFETCH(int, reason);
        start(ruleLines(123, "d", 0, false));
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // Clears any selection made earlier, so that the one found below must come from the focus.
        control<QLineEdit>("txtInterval")->deselect();
        // A real click is needed here: after giving the focus it also places the cursor, which
        // could undo the selection, and setFocus with the mouse reason would not show that.
        if (reason == Qt::MouseFocusReason)
            QTest::mouseClick(control<QLineEdit>("txtInterval"), Qt::LeftButton);
        else
            control<QLineEdit>("txtInterval")->setFocus(Qt::FocusReason(reason));
        // Waits, as the selection may be made only after the focus event has been handled.
        QTRY_COMPARE(control<QLineEdit>("txtInterval")->selectedText(), QStringLiteral("123"));
        QCOMPARE(control<QLineEdit>("txtInterval")->selectionStart(), 0);
        // With all of 123 selected, one key replaces the whole number, leaving 9 and not 1239 or
        // 9123.
        QTest::keyClicks(control<QLineEdit>("txtInterval"), QStringLiteral("9"));
        QCOMPARE(control<QLineEdit>("txtInterval")->text(), QStringLiteral("9"));
        QCOMPARE(rule(1).value, qint16(9));
    }

    void tickBoxSetsThePopupFlag()
    {
        start(countedRules(2));
        control<QPushButton>("cmdNext")->click();
        QTest::mouseClick(control<QCheckBox>("chkAlert"), Qt::LeftButton);
        QCOMPARE(rule(2).popup, qint16(-1));
        QTest::mouseClick(control<QCheckBox>("chkAlert"), Qt::LeftButton);
        QCOMPARE(rule(2).popup, qint16(0));
        // A third click leaves the box ticked, so that Ok has alr=on to write; after two clicks
        // the file would look as it did before.
        QTest::mouseClick(control<QCheckBox>("chkAlert"), Qt::LeftButton);
        QCOMPARE(rule(1).popup, qint16(0));
        control<QPushButton>("cmdOk")->click();
        QVERIFY(fileBytes().contains("val=20\r\nunt=d\r\nclr=2\r\nalr=on\r\n"));
    }

    void numberBoxTakesNoEdits()
    {
        start(countedRules(3));
        control<QPushButton>("cmdNext")->click();
        // The box can hold the focus although it only displays, so typing, deleting and pasting
        // are each tried on it.
        control<QLineEdit>("lblID")->setFocus();
        QTest::keyClicks(control<QLineEdit>("lblID"), QStringLiteral("3"));
        QTest::keyClick(control<QLineEdit>("lblID"), Qt::Key_Backspace);
        QTest::keyClick(control<QLineEdit>("lblID"), Qt::Key_Delete);
        QTest::keyClick(control<QLineEdit>("lblID"), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(shown(), QStringLiteral("2"));
        // The step still counts from rule 2, so the 3 typed above changed neither the text nor the
        // dialog's place in the list.
        control<QPushButton>("cmdNext")->click();
        QCOMPARE(shown(), QStringLiteral("3"));
    }

    void enterActsAsOk()
    {
        start(countedRules(1));
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // Through the buttons before it, each of which was the default while it had the focus.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<QPushButton>("cmdBack")));
        // Three Tabs lead from cmdBack over cmdNext and cmdNew to txtInterval.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<QLineEdit>("txtInterval")));
        // A focused push button can take over the default role in a dialog; once the focus is in
        // the text box the role has to be back with cmdOk, or Enter would press another button.
        QVERIFY(control<QPushButton>("cmdOk")->isDefault());
        // Arriving by Tab selected the old 10, so the typed digits replace it; otherwise the box
        // would hold 1015 or 1510.
        QTest::keyClicks(control<QLineEdit>("txtInterval"), QStringLiteral("15"));
        QTest::keyClick(control<QLineEdit>("txtInterval"), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(drawCount, 1);
        // The callback has to come after the window is hidden, not while it is still on screen.
        QVERIFY(hiddenWhenDrawn);
        QVERIFY(fileBytes().contains("val=15\r\nunt=d\r\n"));
        QCOMPARE(rule(1).value, qint16(15));
    }

    void cancelThrowsTheChangesAway_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }
    void cancelThrowsTheChangesAway()
    {
        QFETCH(QString, how);
        start(countedRules(3));
        const QByteArray before = fileBytes();
        // Each kind of edit is made once, so that Cancel has something of every kind to undo.
        control<QLineEdit>("txtInterval")->setText(QStringLiteral("99"));
        // New shows rule 4 of 4, back goes to 3, Delete makes the former rule 4 the third, and the
        // tick lands on that one. The count is 3 again even before Cancel, so it is the value of
        // rule 1 and the popup of rule 3 that show whether the rules came back.
        control<QPushButton>("cmdNew")->click();
        control<QPushButton>("cmdBack")->click();
        control<QPushButton>("cmdDelete")->click();
        control<QCheckBox>("chkAlert")->click();
        // Changed past the dialog: its return to "Report" shows that Cancel brings back the tasks
        // as well, not just the rules.
        taskStore().tasks[0].title = QStringLiteral("Touched");
        if (how == QLatin1String("button"))
            control<QPushButton>("cmdCancel")->click();
        else if (how == QLatin1String("esc"))
            QTest::keyClick(control<QLineEdit>("txtInterval"), Qt::Key_Escape);
        else
            QVERIFY(dialog->close());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(drawCount, 1);
        QVERIFY(hiddenWhenDrawn);
        // The rules came back without the file being changed on the way.
        QCOMPARE(fileBytes(), before);
        QCOMPARE(taskStore().ruleCount, 3);
        QCOMPARE(rule(1).value, qint16(10));
        QCOMPARE(rule(3).popup, qint16(0));
        QCOMPARE(taskStore().tasks[0].title, QStringLiteral("Report"));
    }

    void okDoesNotReadBack()
    {
        start(countedRules(1));
        // A marker that exists only in the store. Reading the file again after the save would
        // replace it, so its survival shows that Ok writes and does not reload.
        taskStore().tasks[0].dueText = QStringLiteral("not read back");
        control<QPushButton>("cmdOk")->click();
        QCOMPARE(taskStore().tasks[0].dueText, QStringLiteral("not read back"));
        QCOMPARE(drawCount, 1);
    }

    void otherUnitSurvives()
    {
        start(ruleLines(2, "w", 0, false));
        // The label does not follow the unit: it says days although this rule has w.
        QCOMPARE(control<QLabel>("Label3")->text(), QStringLiteral("days or less,"));
        // Only the number is edited; the unit has no field in the dialog and must go back to the
        // file as it was read.
        control<QLineEdit>("txtInterval")->setText(QStringLiteral("4"));
        control<QPushButton>("cmdOk")->click();
        QVERIFY(fileBytes().contains("val=4\r\nunt=w\r\n"));
    }

    void failedSaveKeepsTheChanges()
    {
        start(countedRules(2));
        // An unsaved rule that would be lost if the failed save emptied or reloaded the store.
        control<QPushButton>("cmdNew")->click();
        const QByteArray before = fileBytes();
        // With the file readable only, the save behind Ok cannot go through, which is the failure
        // wanted here.
        QVERIFY(QFile::setPermissions(QString::fromLatin1(TaskFileName), QFile::ReadOwner));
        QString warning;
        answerModal([&warning](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return false;
            warning = box->text();
            box->accept();
            return true;
        });
        control<QPushButton>("cmdOk")->click();
        QTRY_VERIFY(!warning.isEmpty());
        QVERIFY(warning.contains(QLatin1String("tasks.txt")));
        // The user can try again or cancel: the window stays, the callback is not called, and the
        // third rule is still in the store and on screen.
        QVERIFY(dialog->isVisible());
        QCOMPARE(drawCount, 0);
        QCOMPARE(taskStore().ruleCount, 3);
        QCOMPARE(shown(), QStringLiteral("3"));
        QCOMPARE(fileBytes(), before);
    }

    void tabOrderAndFirstFocus()
    {
        start(countedRules(2));
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // The dialog opens with the focus on cmdBack, and the walk below starts from there.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<QPushButton>("cmdBack")));
        // Starts with the stop after cmdBack and ends with cmdBack itself, so the eleven Tabs make
        // one full round and show that the chain closes.
        const QStringList expected = {"cmdNext", "cmdNew", "txtInterval", "cmdSelect", "chkAlert", "cmdDelete",
                                      "cmdOk", "cmdCancel", "pctColor", "lblID", "cmdBack"};
        QStringList walked;
        for (int i = 0; i < expected.size(); ++i) {
            // Sent to whichever widget has the focus at that moment, so each Tab carries on from
            // where the one before it led.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, expected);
    }
};

QTEST_MAIN(tst_frmAlerts)
#include "tst_frmalerts.moc"
