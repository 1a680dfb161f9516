// The task list of the main window: rows built from the store, selection,
// colours, the description pane, scrolling and the warning at opening.

#include "mainwindowtest.h"

#include "colorcomponent.h"
#include "frmtask.h"
#include "hooks.h"
#include "ordering.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>
#include <utility>

using namespace mwtest;

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor DarkBlue(0, 0, 100);

// The last member has a default, so the tables of expected looks can give three values, as in
// {Black, false, false}. look() clears it when the columns of a row differ, and tests check it
// before they trust the other three.
struct RowLook {
    QColor color;
    bool bold;
    bool opaque;
    bool columnsAgree = true;
};

constexpr qint32 Blue = 0xff0000; // 0x00BBGGRR

// Whether some pixel of the rectangle is clearly of the colour, not a blend
// with the background.
bool paintedIn(const QImage &image, const QRect &rect, const QColor &color)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may be off by up to 59, so the solid core of a glyph counts while the
            // faint blends at its edges mostly do not. The rectangle is read in image pixels, so
            // label geometry fits as it stands at a device pixel ratio of 1.
            if (std::abs(c.red() - color.red()) < 60 && std::abs(c.green() - color.green()) < 60
                && std::abs(c.blue() - color.blue()) < 60)
                return true;
        }
    return false;
}

// Changes to the store that the rows must not show before the next drawList,
// as an editor makes them behind the window.
void changeStore(const QString &change)
{
    // The changes go straight into the fields of the process's store, with no redraw and no
    // refreshDerived, so the list gets no hint that something is different. Callers run this after
    // the window has drawn once and before the drawList or select under test.
    TaskStore &store = taskStore();
    if (change == "rule colours") {
        for (int i = 0; i < store.ruleCount; ++i)
            store.rules[i].color = Blue;
    } else if (change == "rules removed") {
        // Lowering the count is enough to take the rules away; the entries themselves keep their
        // old values.
        store.ruleCount = 0;
    } else if (change == "due days") {
        // The sum is not carried into the next month: with the four tasks the days 14, 16, 19 and
        // 25 become 34, 36, 39 and 45. A row that read its due date late would show one of these.
        for (int i = 0; i < store.taskCount; ++i)
            store.tasks[i].day = qint16(store.tasks[i].day + 20);
    } else if (change == "due times") {
        // For the overdue task this turns "9:00:00 AM" into "5:00:00 PM", the text that the check
        // after the redraw looks for.
        for (int i = 0; i < store.taskCount; ++i)
            store.tasks[i].hour = 17;
    } else if (change == "slots swapped") {
        // Needs at least four tasks. Drawing has put the slots in due order, so this exchanges the
        // first and the last row's tasks, and a row that looked up its slot only when painted
        // would show the wrong one.
        std::swap(store.tasks[0], store.tasks[3]);
    } else {
        // A misspelt name in a data row ends the run here; otherwise the store would stay
        // unchanged and the checks for old content would pass without testing a change.
        qFatal("unknown change of the store: %s", qPrintable(change));
    }
}

// What a widget was painted since: the union of its paint events' regions.
class PaintSpy : public QObject {
public:
    // The spy is neither parent nor child of the widget. Qt drops the filter when either of them
    // is destroyed, so a spy on the stack of a test needs no removal.
    explicit PaintSpy(QWidget *widget) { widget->installEventFilter(this); }
    // Grows with each paint event until a test assigns an empty QRegion. Tests do that after the
    // preparing paints are through, so that what remains comes from the step under test.
    QRegion region;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        // The base class returns false, which lets the event go on to the widget. Returning true
        // for a paint would leave the widget unpainted.
        return QObject::eventFilter(watched, event);
    }
};

// More task records than the store has slots for.
QByteArray overfullFile()
{
    QByteArray bytes = "[Tasks]\r\n";
    // The bound is inclusive, so the loop writes MaxTasks + 1 records, one more than fits. Each
    // title comes before the act line that closes its record.
    for (int i = 0; i <= MaxTasks; ++i)
        bytes += "ttl=Task " + QByteArray::number(i + 1) + "\r\nact=addtask\r\n";
    return bytes;
}

// Everything one label shows, its deferred parts worked out as a paint
// would work them out.
struct LabelShown {
    QString text;
    QColor color;
    QFont font;
    bool opaque = false;
    QColor background;
    // Geometry within the list panel, so a row that has the right text at the wrong height or
    // width still counts as different.
    QRect place;
    bool visible = false;
    bool operator==(const LabelShown &other) const
    {
        // The background counts only for opaque labels. A transparent label may still hold the
        // colour of an earlier selection, which is not painted and must not make two equal-looking
        // lists differ.
        return text == other.text && color == other.color && font == other.font && opaque == other.opaque
               && (!opaque || background == other.background) && place == other.place && visible == other.visible;
    }
};

// The labels of every row of the list, the template's among them, and the
// selection: what its panel paints.
struct ListShown {
    // Filled column by column, titles first, then lblFor, then lblDue, with the template at the
    // start of each column. With 12 tasks a column has 13 labels, so label 15 in a message is row
    // 2 of lblFor: 13 + 2.
    std::vector<LabelShown> labels;
    int selected = 0;
    bool operator==(const ListShown &other) const { return labels == other.labels && selected == other.selected; }
};

ListShown shownBy(const TaskList &list)
{
    // Taking this snapshot is not neutral: reading text, colour and font makes the rows work out
    // what they had put off. A test that wants rows to stay unread has to leave the call out, as
    // the seeded series does about half the time.
    ListShown shown;
    shown.selected = list.selectedRow();
    for (const char *name : {"lblTitle", "lblFor", "lblDue"}) {
        auto *array = list.findChild<LabelArray *>(QLatin1String(name));
        // An array that is not found adds no labels instead of being dereferenced. If just one of
        // two lists lacks it, the sizes differ and firstDifference says so.
        for (int i = 0; array && i < array->count(); ++i) {
            const ArrayLabel label = array->at(i);
            shown.labels.push_back({label.text(), label.textColor(), label.font(), label.isOpaque(),
                                    label.backgroundColor(), label.geometry(), label.isVisible()});
        }
    }
    return shown;
}

// A list made anew for the store as it is, with the same size, font and
// selected row as `list`: what a first draw shows.
ListShown drawnAfresh(const TaskList &list, TaskStore &store)
{
    // The host is declared before the list, so the list is destroyed first and takes itself out of
    // its parent. The other way round the parent would delete a child that lives on the stack.
    QWidget host;
    // Font and palette are set on the host before the list exists, so that the list and its labels
    // inherit them from the start and are measured with the same font as the list under test.
    host.setFont(list.font());
    host.setPalette(list.palette());
    TaskList fresh(&host, store);
    fresh.setGeometry(list.geometry());
    // The size has to be in place before layOut, and the columns laid out before draw, or the new
    // rows would be placed for another width than those of the list compared with.
    fresh.layOut();
    // Drawing puts the slots of the store it is given in order, and this is the live store, not a
    // copy. The callers have just redrawn the list under test, so the store is already in the
    // order being drawn.
    fresh.draw();
    // Row 0 is the template and stands for no selection, so select is called for real rows alone.
    if (list.selectedRow() > 0)
        fresh.select(list.selectedRow());
    // The snapshot holds values, not label handles, so it outlives the list, which goes away at
    // the end of this function.
    return shownBy(fresh);
}

// Where two lists first show something else, for the message.
QString firstDifference(const ListShown &got, const ListShown &expected)
{
    if (got.selected != expected.selected)
        return QStringLiteral("selected row %1, not %2").arg(got.selected).arg(expected.selected);
    // This must come before the loop, which walks the labels of one list and uses the same index
    // in the other.
    if (got.labels.size() != expected.labels.size())
        return QStringLiteral("%1 labels, not %2").arg(got.labels.size()).arg(expected.labels.size());
    for (size_t i = 0; i < got.labels.size(); ++i) {
        const LabelShown &a = got.labels[i];
        const LabelShown &b = expected.labels[i];
        // The comparison covers more than the message prints: a difference in font family, label
        // size, background or visibility is found too, but the text given for both sides can then
        // look alike.
        if (!(a == b))
            return QStringLiteral("label %1: \"%2\" %3 bold %4 opaque %5 at %6,%7, not \"%8\" %9 bold %10 opaque %11 at %12,%13")
                .arg(i)
                .arg(a.text, a.color.name())
                .arg(a.font.bold())
                .arg(a.opaque)
                .arg(a.place.x())
                .arg(a.place.y())
                .arg(b.text, b.color.name())
                .arg(b.font.bold())
                .arg(b.opaque)
                .arg(b.place.x())
                .arg(b.place.y());
    }
    // Reached when nothing differs. The result is then an empty message, which the callers build
    // in any case because QVERIFY2 gets it ready before the outcome is known.
    return QString();
}

// A copy that shares no buffer with the original, as a parse gives.
QString deepCopy(const QString &text) { return QString(text.constData(), text.size()); }

} // namespace

// The cases share one pattern. A task file is written, the window is opened with open() or made
// unshown as a bare frmMain, then the test presses, edits taskStore() directly or reloads, calls
// drawList and reads the label arrays. Index 0 of an array is the template and index i is row i.
// Store and clock hook belong to the process, so a test's changes reach whatever reads them next.
class tst_ListView : public QObject, protected testsupport::WindowCase<frmMain> {
    Q_OBJECT


    frmMain &open(const QByteArray &file)
    {
        // The base class member owns the window, and assigning here destroys a window left from
        // before. The returned reference is good until the member is assigned or reset again.
        window = openMainWindow(file);
        return *window;
    }

    RowLook look(int row) const
    {
        // The three labels of a row always agree; report one, compare the others.
        const ArrayLabel title = labels(*window, "lblTitle")->at(row);
        // Reading the title works out the deferred look of the row, so calling look() counts as a
        // read and must come after the store change that a test wants to hide from the row.
        RowLook result{title.textColor(), title.isBold(), title.isOpaque()};
        for (LabelArray *array : {labels(*window, "lblFor"), labels(*window, "lblDue")}) {
            const ArrayLabel other = array->at(row);
            // The background is compared even for transparent labels, so the three columns have to
            // be reset together when a row loses the selection, not merely stop showing their
            // colour.
            if (other.textColor() != title.textColor() || other.isBold() != title.isBold()
                || other.isOpaque() != title.isOpaque() || other.backgroundColor() != title.backgroundColor())
                result.columnsAgree = false;
        }
        return result;
    }

    void press(int row, Qt::MouseButton button, LabelArray *column = nullptr)
    {
        // A null column means the title column. The events go to the list panel at the centre of
        // the label, so the panel itself has to find out which row was hit.
        LabelArray *array = column ? column : labels(*window, "lblTitle");
        QTest::mousePress(control(*window, "lstContainer"), button, {}, centreOf(array->at(row)));
        QTest::mouseRelease(control(*window, "lstContainer"), button, {}, centreOf(array->at(row)));
    }

    // Four tasks given out of order, two rules: 5 days red, 2 days green.
    static QByteArray fourTasks()
    {
        // File order differs from due order on purpose of the checks: by due day, with today at 15
        // March 2024, the rows are Dues (-1), Audit (+1), Brief (+4) and Cake (+10). Tests rely on
        // these rows by number, so a changed date here moves the expected colours and texts too.
        return taskFile({{QStringLiteral("Brief"), QStringLiteral("Ann"), fixedToday().addDays(4), QTime(9, 0),
                          QStringLiteral("Brief text")},
                         {QStringLiteral("Audit"), QStringLiteral("Bob"), fixedToday().addDays(1), QTime(9, 0),
                          QStringLiteral("Line one\r\nLine two")},
                         {QStringLiteral("Cake"), QStringLiteral("Cid"), fixedToday().addDays(10), QTime(9, 0),
                          QStringLiteral("Cake text")},
                         {QStringLiteral("Dues"), QStringLiteral("Dee"), fixedToday().addDays(-1), QTime(9, 0),
                          QStringLiteral("Dues text")}},
                        {{5, Red}, {2, Green}});
    }

private slots:
    void initTestCase() { Environment::init(); }

    void init()
    {
        // A failed check in init makes Qt Test skip the test function for that data row, so no
        // case runs on a half-prepared environment.
        QVERIFY(beginCase());
    }

    void cleanup()
    {
        // Qt Test calls this after each data row, also when a failed check has returned early from
        // the test. Closing steps placed here are reached in cases where the last lines of a test
        // are not.
        endCase();
    }

    void rowsShowTheStoreInDueOrder()
    {
        open(fourTasks());
        // Four tasks and the template label at index 0 make five, and the three columns must grow
        // in step.
        QCOMPARE(labels(*window, "lblTitle")->count(), 5);
        QCOMPARE(labels(*window, "lblFor")->count(), 5);
        QCOMPARE(labels(*window, "lblDue")->count(), 5);
        const QStringList titles = {"Dues", "Audit", "Brief", "Cake"};
        const QStringList names = {"Dee", "Bob", "Ann", "Cid"};
        for (int row = 1; row <= 4; ++row) {
            QCOMPARE(labels(*window, "lblTitle")->at(row).text(), titles[row - 1]);
            QCOMPARE(labels(*window, "lblFor")->at(row).text(), names[row - 1]);
            QVERIFY(labels(*window, "lblTitle")->at(row).isVisible());
            // Row i lies below the header, i rows of 255 down.
            QCOMPARE(twips::top(labels(*window, "lblFor")->at(row)), row * 255.0);
            QCOMPARE(twips::top(labels(*window, "lblTitle")->at(row)), row * 255.0);
            QCOMPARE(twips::top(labels(*window, "lblDue")->at(row)), row * 255.0);
        }
        // Row 2 is Audit, due tomorrow. The text leaves out leading zeros in day, month and hour,
        // keeps the seconds and uses the twelve-hour clock.
        QCOMPARE(labels(*window, "lblDue")->at(2).text(), QStringLiteral("3/16/2024 at 9:00:00 AM"));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(0));
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(), QString());
        // The template row stays blank at the top, behind the header buttons.
        QCOMPARE(labels(*window, "lblFor")->at(0).text(), QStringLiteral(" "));
        QCOMPARE(twips::top(labels(*window, "lblFor")->at(0)), 0.0);
    }

    // The list draws, orders and selects in the store it was given; the
    // process's store is left as it was.
    void listShowsTheStoreItIsGiven()
    {
        // The process's store is about to be overwritten with a marker task. The copy is put back
        // on the last line, so later cases do not start from that marker.
        const auto processStore = std::make_unique<TaskStore>(taskStore());
        taskStore().taskCount = 1;
        taskStore().tasks[0].title = QStringLiteral("Process");
        auto given = std::make_unique<TaskStore>();
        given->taskCount = 2;
        given->tasks[0].title = QStringLiteral("Later");
        given->tasks[0].year = 2024;
        given->tasks[1].title = QStringLiteral("Sooner");
        given->tasks[1].year = 2023;
        // Setting the date fields does not fill in the sort key. It has to be worked out before
        // draw, or ordering by due date would have nothing to tell 2023 from 2024.
        for (int i = 0; i < given->taskCount; ++i)
            given->tasks[i].sortKey = sortKey(given->tasks[i]);
        given->sortMode = SortMode::DueAscending;
        {
            // The inner scope destroys the list before the store it refers to, and before the
            // process's store is put back.
            QWidget parent;
            TaskList list(&parent, *given);
            list.draw();
            QCOMPARE(list.rowCount(), 2);
            QCOMPARE(labels(list, "lblTitle")->at(1).text(), QStringLiteral("Sooner"));
            QCOMPARE(labels(list, "lblTitle")->at(2).text(), QStringLiteral("Later"));
            list.select(2);
            // "Sooner" was put in slot 1, yet after the draw it is in slot 0 and row 2 is slot 1.
            // Drawing reorders the store itself, so a pointer or slot number taken before a draw
            // may mean another task afterwards.
            QCOMPARE(list.selectedTask(), &given->tasks[1]);
            QCOMPARE(given->tasks[0].title, QStringLiteral("Sooner"));
        }
        QCOMPARE(taskStore().taskCount, 1);
        QCOMPARE(taskStore().tasks[0].title, QStringLiteral("Process"));
        taskStore() = *processStore;
    }

    void dueTextIsRegional()
    {
        // A single-digit month and hour with uneven minutes and seconds shows that nothing is
        // padded or rounded: 02:57:39 becomes "2:57:39 AM".
        open(taskFile({{QStringLiteral("Old"), QString(), QDate(2003, 9, 14), QTime(2, 57, 39), QString()}}));
        QCOMPARE(labels(*window, "lblDue")->at(1).text(), QStringLiteral("9/14/2003 at 2:57:39 AM"));
    }

    void rowsTakeRuleColoursAndWeight()
    {
        // With the limits 5 and 2, Audit at 1 day is within both and takes the second rule's
        // green, Brief at 4 is within the first alone and takes red, and Cake at 10 is outside
        // both and stays black.
        open(fourTasks());
        // Overdue: green and bold (the last rule's days are below 1); due in
        // 1 day green, in 4 days red, in 10 days black.
        const RowLook expected[] = {{colorFromBgr(Green), true, false},
                                    {colorFromBgr(Green), false, false},
                                    {colorFromBgr(Red), false, false},
                                    {Black, false, false}};
        for (int row = 1; row <= 4; ++row) {
            const RowLook got = look(row);
            QVERIFY(got.columnsAgree);
            QCOMPARE(got.color, expected[row - 1].color);
            QCOMPARE(got.bold, expected[row - 1].bold);
            QCOMPARE(got.opaque, false);
        }
    }

    // The due text, colour and weight of a row are worked out when it is
    // first painted or read; they must still be those of the last drawList.
    void rowsShowTheStoreAsAtTheLastDrawList_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("paintFirst");
        // Five changes in two variants give ten rows. Reading and painting both work out what a
        // row had put off, so each has to be shown to use the values of the last draw.
        for (const char *change : {"rule colours", "rules removed", "due days", "due times", "slots swapped"}) {
            QTest::addRow("%s, rows read first", change) << QString::fromLatin1(change) << false;
            QTest::addRow("%s, rows painted first", change) << QString::fromLatin1(change) << true;
        }
    }

    void rowsShowTheStoreAsAtTheLastDrawList()
    {
        QFETCH(QString, change);
        QFETCH(bool, paintFirst);
        QVERIFY(writeTaskFile(fourTasks()));
        // Not shown, so that no row has been painted before the change.
        window = std::make_unique<frmMain>();
        // Making the window has already loaded the file and drawn the list. The change therefore
        // falls between that draw and the first paint or read, which is the gap this test is
        // about.
        changeStore(change);
        if (paintFirst) {
            // Grabbing renders the panel into an image although the window was not shown, so the
            // rows go through a real paint here before their values are read below.
            const QImage image = control(*window, "lstContainer")->grab().toImage();
            const QRect overdue = labels(*window, "lblTitle")->at(1).geometry();
            const QRect inFourDays = labels(*window, "lblTitle")->at(3).geometry();
            // The positive checks come with the negative ones because a blank image would contain
            // no blue either. Finding green and red proves that text was painted at all.
            QVERIFY(paintedIn(image, overdue, colorFromBgr(Green)));
            QVERIFY(paintedIn(image, inFourDays, colorFromBgr(Red)));
            QVERIFY(!paintedIn(image, overdue, colorFromBgr(Blue)));
            QVERIFY(!paintedIn(image, inFourDays, colorFromBgr(Blue)));
        }
        // The same looks as for the unchanged store, whatever the data row altered: the expected
        // values do not depend on the change.
        const RowLook expected[] = {{colorFromBgr(Green), true, false},
                                    {colorFromBgr(Green), false, false},
                                    {colorFromBgr(Red), false, false},
                                    {Black, false, false}};
        const QStringList titles = {"Dues", "Audit", "Brief", "Cake"};
        const QStringList due = {"3/14/2024 at 9:00:00 AM", "3/16/2024 at 9:00:00 AM", "3/19/2024 at 9:00:00 AM",
                                 "3/25/2024 at 9:00:00 AM"};
        for (int row = 1; row <= 4; ++row) {
            const RowLook got = look(row);
            QVERIFY(got.columnsAgree);
            QCOMPARE(got.color, expected[row - 1].color);
            QCOMPARE(got.bold, expected[row - 1].bold);
            QCOMPARE(labels(*window, "lblTitle")->at(row).text(), titles[row - 1]);
            QCOMPARE(labels(*window, "lblDue")->at(row).text(), due[row - 1]);
        }
        // The next redraw shows the store as it is now.
        window->drawList();
        // Row 3 is Brief, which was red, so it shows both the new colour and the loss of the
        // rules. For the changed days and the swapped slots the redraw is run, but no value is
        // compared after it.
        if (change == "rules removed")
            QCOMPARE(look(3).color, Black);
        else if (change == "rule colours")
            QCOMPARE(look(3).color, colorFromBgr(Blue));
        else if (change == "due times")
            QCOMPARE(labels(*window, "lblDue")->at(1).text(), QStringLiteral("3/14/2024 at 5:00:00 PM"));
        else if (change != QLatin1String("due days") && change != QLatin1String("slots swapped"))
            QFAIL(qPrintable(QStringLiteral("unknown change %1").arg(change)));
    }

    // A selection colours every row again from the store as it is then; a
    // weight the rules leave unchanged stays what the last colouring gave,
    // even when that row was never painted or read.
    void selectionRecoloursFromTheStoreAsItIsNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QColor>("ruleColor");
        QTest::newRow("rule colours: rows take the new colour") << "rule colours" << colorFromBgr(Blue);
        QTest::newRow("rules removed: rows turn black and keep their weight") << "rules removed" << Black;
    }

    void selectionRecoloursFromTheStoreAsItIsNow()
    {
        QFETCH(QString, change);
        QFETCH(QColor, ruleColor);
        QVERIFY(writeTaskFile(fourTasks()));
        window = std::make_unique<frmMain>();
        changeStore(change);
        // No drawList comes before this, so the new colours below can only come from the selection
        // itself.
        taskList(*window)->select(1);
        const RowLook selected = look(1);
        QVERIFY(selected.columnsAgree);
        QCOMPARE(selected.color, White);
        // Row 1 is overdue and was bold at the first draw. With the rules removed there is nothing
        // left to set its weight, so bold here shows that the earlier weight was carried over
        // although the row had not been read.
        QCOMPARE(selected.bold, true);
        for (int row : {2, 3}) {
            QVERIFY(look(row).columnsAgree);
            QCOMPARE(look(row).color, ruleColor);
            QCOMPARE(look(row).bold, false);
        }
        QCOMPARE(look(4).color, Black);
    }

    void longTextsLeaveAGapBetweenColumns()
    {
        // Sixty of the widest common letter overflow a column, so the text is cut at the column's
        // end, where two columns could run together.
        const QString wide(60, QLatin1Char('W'));
        open(taskFile({{wide, wide, fixedToday(), QTime(9, 0), QString()}}));
        setOuterSize(*window, 8730, 6300);
        QApplication::processEvents();
        const QImage image = control(*window, "lstContainer")->grab().toImage();
        // The row is not selected, so its labels are transparent and an untouched pixel has the
        // panel's base colour. The test inked() counts any other colour as text.
        const QColor base = control(*window, "lstContainer")->palette().color(QPalette::Base);
        const QRect forLabel = labels(*window, "lblFor")->at(1).geometry();
        const QRect dueLabel = labels(*window, "lblDue")->at(1).geometry();
        const auto inked = [&](int x) {
            for (int y = forLabel.top(); y <= forLabel.bottom(); ++y)
                if (image.pixelColor(x, y) != base)
                    return true;
            return false;
        };
        // Ten pixels to either side of the border there must be ink. Without this the gap checks
        // below would also pass for texts that end early or were not painted.
        QVERIFY(inked(forLabel.left() - 10) && inked(forLabel.left() + 10));
        // Two pixel columns must be clear: the last one before the label and the label's own first
        // one.
        for (int x = forLabel.left() - 1; x <= forLabel.left(); ++x)
            QVERIFY2(!inked(x), qPrintable(QStringLiteral("Title and For touch at x = %1").arg(x)));
        for (int x = dueLabel.left() - 1; x <= dueLabel.left(); ++x)
            QVERIFY2(!inked(x), qPrintable(QStringLiteral("For and Due touch at x = %1").arg(x)));
        // The columns stay at their figures.
        QCOMPARE(twips::left(labels(*window, "lblFor")->at(1)), 3360.0);
        // The title is as wide as the distance to the next column, 3360 twips or 224 pixels. The
        // gap is thus kept inside the labels by cutting the text, not by moving or narrowing a
        // column.
        QCOMPARE(twips::width(labels(*window, "lblTitle")->at(1)), 3360.0);
    }

    void withoutRulesRowsAreBlackAndRegular()
    {
        open(taskFile(numberedTasks(3)));
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(look(row).color, Black);
            QCOMPARE(look(row).bold, false);
        }
    }

    void anyButtonSelects_data()
    {
        // The button travels as a plain int, which the test data can hold without a registered
        // type, and is cast back when pressed.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("menu");
        QTest::newRow("left press selects") << int(Qt::LeftButton) << false;
        QTest::newRow("middle press selects") << int(Qt::MiddleButton) << false;
        QTest::newRow("right press selects, then opens the context menu") << int(Qt::RightButton) << true;
    }

    void anyButtonSelects()
    {
        QFETCH(int, button);
        QFETCH(bool, menu);
        open(fourTasks());
        // Row 1 is selected first so that the press under test has to take the selection away from
        // another row. Its return to the rule colour is checked at the end.
        press(1, Qt::LeftButton);
        QCOMPARE(taskList(*window)->selectedRow(), qint16(1));

        // The press lands in the last column, so this also shows that a row is selected from
        // outside its title.
        press(3, Qt::MouseButton(button), labels(*window, "lblDue"));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(3));
        // The press selected the row before the menu came up.
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(), QStringLiteral("Brief text"));
        // The qualified name is needed because the bool fetched above is also called menu and
        // hides the function.
        QMenu *shortMenu = mwtest::menu(*window, "menu_short");
        // Compared in both directions: the popup must be up after the right button and must not be
        // after the other two.
        QCOMPARE(QApplication::activePopupWidget() == shortMenu, menu);
        if (menu) {
            QVERIFY(shortMenu->isVisible());
            // An open popup would keep taking the input meant for the window, so it is closed
            // before the test goes on.
            shortMenu->close();
        }

        const RowLook selected = look(3);
        QVERIFY(selected.columnsAgree);
        QCOMPARE(selected.color, White);
        QCOMPARE(selected.opaque, true);
        QCOMPARE(labels(*window, "lblTitle")->at(3).backgroundColor(), DarkBlue);
        // The row selected before is back to transparent and its rule colour.
        QCOMPARE(look(1).opaque, false);
        QCOMPARE(look(1).color, colorFromBgr(Green));
        QCOMPARE(look(1).bold, true);
    }

    void selectedBoldRowStaysBold()
    {
        open(fourTasks());
        press(1, Qt::LeftButton, labels(*window, "lblFor"));
        QCOMPARE(look(1).color, White);
        QCOMPARE(look(1).bold, true);
        // Pressing it again keeps it selected.
        press(1, Qt::LeftButton);
        QCOMPARE(taskList(*window)->selectedRow(), qint16(1));
        QCOMPARE(look(1).opaque, true);
    }

    void pressOutsideTheLabelsDoesNothing()
    {
        // Row 2 is selected beforehand, so the test can tell a press that is ignored from one that
        // clears the selection.
        open(fourTasks());
        press(2, Qt::LeftButton);
        // Below the last row, and on the Due column's free right edge.
        QTest::mousePress(control(*window, "lstContainer"), Qt::LeftButton, {},
                          QPoint(5, labels(*window, "lblTitle")->at(4).geometry().bottom() + 20));
        // The right button is used at the free edge, two pixels past the label, so that both
        // effects of a hit would show: another selected row and a popup.
        QTest::mousePress(control(*window, "lstContainer"), Qt::RightButton, {},
                          QPoint(labels(*window, "lblDue")->at(3).geometry().right() + 2,
                                 centreOf(labels(*window, "lblDue")->at(3)).y()));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(2));
        QVERIFY(!QApplication::activePopupWidget());
    }

    void descriptionShowsLineBreaks()
    {
        open(fourTasks());
        press(2, Qt::LeftButton);
        // The file and the store keep CR LF while the pane reports single line feeds. The block
        // count of two rules out an extra empty line made from the pair.
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(),
                 QStringLiteral("Line one\nLine two"));
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->document()->blockCount(), 2);
    }

    // A redraw selects the row again, and the pane shows its task's text:
    // set anew only where that shows something else (another text, or a
    // pane scrolled or with a part selected, which setting it brings back
    // to its start); the same text at the start is left as it is.
    void descriptionIsSetAgainOnlyWhereItWouldShowSomethingElse_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("setAgain");
        QTest::newRow("the same text at its start: left alone") << "nothing" << false;
        QTest::newRow("another text") << "text" << true;
        QTest::newRow("scrolled down") << "scrolled" << true;
        QTest::newRow("a part selected") << "selected" << true;
    }

    void descriptionIsSetAgainOnlyWhereItWouldShowSomethingElse()
    {
        QFETCH(QString, before);
        QFETCH(bool, setAgain);
        std::vector<TaskLine> tasks = numberedTasks(3);
        QString longText;
        // Forty lines are more than the pane can show, which gives the scrolled case something to
        // scroll.
        for (int line = 1; line <= 40; ++line)
            longText += QStringLiteral("Line %1\r\n").arg(line);
        tasks[1].description = longText;
        open(taskFile(tasks));
        press(2, Qt::LeftButton);
        auto *pane = control<QPlainTextEdit>(*window, "txtDescription");
        // The scroll range is known only after the text is laid out, so the test waits for it
        // before it scrolls to the maximum.
        QTRY_VERIFY(pane->verticalScrollBar()->maximum() > 0);
        QString expected = QString(longText).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (before == QLatin1String("text")) {
            // The edit goes through slotOf because rows count from 1 and the store's slots do not
            // have to be in the same order. No label shows the description, so the redraw has to
            // compare the pane's own text.
            taskStore().tasks[TaskList::slotOf(2)].description = QStringLiteral("Other");
            expected = QStringLiteral("Other");
        } else if (before == QLatin1String("scrolled")) {
            pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
        } else if (before == QLatin1String("selected")) {
            QTextCursor cursor = pane->textCursor();
            // Keeping the anchor turns the move to the next word into a selection. Scroll position
            // and text stay as they were, so the selection is the one reason left to set the text
            // again.
            cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            pane->setTextCursor(cursor);
        }
        // The spy is made after the preparation, so it counts the redraw's changes and not those
        // of the press. One setting may emit the signal more than once, hence the comparison with
        // zero instead of one.
        QSignalSpy set(pane, &QPlainTextEdit::textChanged);
        window->drawList();
        QCOMPARE(set.count() > 0, setAgain);
        QCOMPARE(pane->toPlainText(), expected);
        // Either way the pane is at its start, nothing selected.
        QCOMPARE(pane->verticalScrollBar()->value(), 0);
        QCOMPARE(pane->textCursor().position(), 0);
        QVERIFY(!pane->textCursor().hasSelection());
    }

    void selectionKeepsItsRowAcrossAReorder()
    {
        open(fourTasks());
        // Brief is selected at row 3. After the click the selection must still be on row 3, now
        // with Cake's text in the pane: it follows the row number, not the task.
        press(3, Qt::LeftButton);
        QCOMPARE(labels(*window, "lblTitle")->at(3).text(), QStringLiteral("Brief"));
        // By title: Audit, Brief, Cake, Dues; row 3 is now Cake.
        control<QPushButton>(*window, "cmdTitle")->click();
        QCOMPARE(labels(*window, "lblTitle")->at(3).text(), QStringLiteral("Cake"));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(3));
        QCOMPARE(look(3).opaque, true);
        QCOMPARE(look(3).color, White);
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(), QStringLiteral("Cake text"));
        for (int row : {1, 2, 4})
            QCOMPARE(look(row).opaque, false);
    }

    // A redraw makes again only the rows that would show something else,
    // and only those are painted again: a task changed, or every row
    // already coloured on a day that has passed.
    void redrawRepaintsOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("repainted");
        QTest::newRow("nothing") << "nothing" << QList<int>{};
        QTest::newRow("one title") << "title" << QList<int>{2};
        QTest::newRow("a new day") << "day" << QList<int>{1, 2, 3, 4};
    }

    void redrawRepaintsOnlyWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(QList<int>, repainted);
        open(fourTasks());
        QWidget *list = control(*window, "lstContainer");
        PaintSpy paints(list);
        // The first whole paint settles the deferred colours. Rows not yet coloured would have
        // nothing to compare the new day with, and the case of the passed day would prove nothing.
        list->update();
        QTRY_VERIFY(!paints.region.isEmpty()); // painted whole, so coloured today
        QApplication::processEvents();
        // Cleared after the events have run out, so that paints left over from opening the window
        // are not taken for the redraw's.
        paints.region = QRegion();
        if (change == QLatin1String("title"))
            taskStore().tasks[TaskList::slotOf(2)].title = QStringLiteral("Audit again");
        calendar::Clock before;
        // Three days on, the distances -1, 1, 4 and 10 become -4, -2, 1 and 7. All four rows are
        // expected to repaint, even Dues and Cake, whose rule stays the same.
        if (change == QLatin1String("day"))
            before = calendar::setClockHook([] { return fixedToday().addDays(3); });
        window->drawList();
        // The labels' repaints are gathered into one update, which the
        // next rounds of events paint.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        // The clock goes back before the checks, because a failing check leaves the function at
        // once. It is empty in the data rows that did not set a hook.
        if (before)
            calendar::setClockHook(std::move(before));
        for (int row = 1; row <= 4; ++row) {
            bool painted = false;
            // A row counts as painted when the region touches one of its three labels, so a
            // repaint of a single column is enough.
            for (LabelArray *array : {labels(*window, "lblTitle"), labels(*window, "lblFor"), labels(*window, "lblDue")})
                painted = painted || paints.region.intersects(array->at(row).geometry());
            // Tested as an equality, so both a missing repaint and a needless one fail.
            QVERIFY2(painted == repainted.contains(row), qPrintable(QStringLiteral("row %1").arg(row)));
        }
        QCOMPARE(labels(*window, "lblTitle")->at(2).text(),
                 change == QLatin1String("title") ? QStringLiteral("Audit again") : QStringLiteral("Audit"));
    }

    // A redraw looks again only at rows whose task or labels changed since
    // the last draw; whatever happened in between, the list must show what
    // a list drawn afresh shows. Seeded series of the changes a window
    // makes: edits that move rows or change their colour, a reload's new
    // copies of the same texts, rules, days, selections, sizes and orders.
    void redrawShowsWhatADrawAfreshShows_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void redrawShowsWhatADrawAfreshShows()
    {
        QFETCH(quint32, seed);
        std::vector<TaskLine> tasks = numberedTasks(12);
        tasks[4].title = tasks[5].title; // alike titles, so some orders have ties
        tasks[7].due = tasks[8].due;
        open(taskFile(tasks, {{5, Red}, {2, Green}, {-1, Blue}}));
        // The series follows from the seed alone. A failing data row can be run again and reaches
        // the same step with the same changes.
        QRandomGenerator random(seed);
        // The hook below captures this by reference, so changing it moves the clock without
        // setting a new hook. It is declared first and so outlives the guard that takes the hook
        // out.
        int days = 0;
        const testsupport::Hooked<calendar::Clock> clock(calendar::setClockHook,
                                                         [&days] { return fixedToday().addDays(days); });
        TaskStore &store = taskStore();
        TaskList *list = taskList(*window);
        const QStringList titles = {"Alpha", "Beta", "Task 03", "task 03", "Zed", ""};
        for (int step = 0; step < 150; ++step) {
            const int slot = store.taskCount > 0 ? int(random.bounded(quint32(store.taskCount))) : 0;
            Task &task = store.tasks[size_t(slot)];
            QString did;
            // Fourteen outcomes for thirteen cases: 13 falls to the default and redraws with
            // nothing changed.
            switch (random.bounded(14)) {
            case 0:
                // The choices include a pair that differs in case alone and an empty title, both
                // of which test the order by title.
                task.title = titles[int(random.bounded(quint32(titles.size())))];
                did = QStringLiteral("title");
                break;
            case 1:
                // Half the time the text is equal but in a new buffer, so a redraw that compared
                // buffers alone would still have to end with the same picture.
                task.forName = random.bounded(2) ? deepCopy(task.forName) : task.forName + QLatin1Char('x');
                did = QStringLiteral("for");
                break;
            case 2:
                // bounded(9) gives 0 to 8, so the day moves by -4 to +4. refreshDerived must
                // follow an edit of the due fields, or the order would go by the old date.
                task.day = qint16(task.day + int(random.bounded(9)) - 4);
                refreshDerived(task);
                did = QStringLiteral("due day");
                break;
            case 3:
                task.hour = qint16(random.bounded(24));
                refreshDerived(task);
                did = QStringLiteral("due hour");
                break;
            case 4:
                for (int i = 0; i < store.taskCount; ++i) {
                    store.tasks[size_t(i)].title = deepCopy(store.tasks[size_t(i)].title);
                    store.tasks[size_t(i)].forName = deepCopy(store.tasks[size_t(i)].forName);
                }
                did = QStringLiteral("texts copied");
                break;
            case 5:
                // The other slot is drawn at random too and may be the same one, in which case the
                // swap changes nothing. The lower bound of 1 keeps the range from being empty.
                std::swap(task, store.tasks[size_t(random.bounded(quint32(std::max<int>(1, store.taskCount))))]);
                did = QStringLiteral("slots swapped");
                break;
            case 6:
                // The range covers the 24 bits of a 0x00BBGGRR colour. The number of rules stays
                // at three.
                store.rules[size_t(random.bounded(quint32(store.ruleCount)))].color = qint32(random.bounded(0x1000000));
                did = QStringLiteral("rule colour");
                break;
            case 7:
                // Moves the day by -1, 0 or +1, so the clock also runs backwards at times and
                // colours must not be assumed to change in one direction.
                days += int(random.bounded(3)) - 1;
                did = QStringLiteral("day");
                break;
            case 8:
                list->select(1 + int(random.bounded(quint32(std::max(1, list->rowCount())))));
                did = QStringLiteral("select");
                break;
            case 9:
                // Tasks are added below 16 and taken out at 16. Starting from 12, the count climbs
                // to 16 and then swings between 15 and 16, so both growing and shrinking lists
                // come up.
                if (store.taskCount < 16) {
                    store.tasks[size_t(store.taskCount)] = testsupport::task(QStringLiteral("Added %1").arg(step),
                                                                       fixedToday().addDays(int(random.bounded(12))));
                    store.taskCount = qint16(store.taskCount + 1);
                } else {
                    store.removeTask(slot);
                }
                did = QStringLiteral("added or removed");
                break;
            case 10:
                window->resize(window->width() + int(random.bounded(41)) - 20, window->height());
                did = QStringLiteral("resized");
                break;
            case 11:
                chooseSortColumn(SortColumn(random.bounded(3)));
                did = QStringLiteral("order");
                break;
            case 12: {
                // A copy, because drawing reorders the slots: a reference into the store could end
                // up naming another task in the middle of the call.
                const Task found = store.tasks[size_t(slot)];
                list->drawSelecting(&found);
                did = QStringLiteral("drawn selecting");
                break;
            }
            default:
                did = QStringLiteral("nothing");
                break;
            }
            window->drawList();
            // Half the time the rows are read (as a paint reads them) before
            // the next change, half the time they stay unread.
            if (random.bounded(2))
                continue;
            const ListShown shown = shownBy(*list);
            const ListShown expected = drawnAfresh(*list, store);
            // The message carries the step, the change made just before it and the first label
            // that differs. Rows left unread in earlier steps mean the cause can lie several steps
            // back.
            QVERIFY2(shown == expected, qPrintable(QStringLiteral("step %1 (%2): %3")
                                                       .arg(step)
                                                       .arg(did, firstDifference(shown, expected))));
        }
    }

    // The editor's Ok redraws from the one task it changed; after each of
    // a series of edits the list shows what a list drawn afresh shows, and
    // the selected row repaints only the labels the edit changed.
    void okShowsWhatADrawAfreshShows()
    {
        open(taskFile(numberedTasks(8), {{5, Red}, {2, Green}}));
        const testsupport::FileClockAhead aged(1000);
        QWidget *panel = control(*window, "lstContainer");
        PaintSpy paints(panel);
        // One edit made through the editor: the row to open, the field to fill and what to type.
        // The edits run in order on one store, so each starts from what the earlier ones left
        // behind.
        struct Edit {
            QString name;
            int row;
            QString field;
            QString text;
            // Left empty where the repaint is not checked by column, as when the row moves.
            QStringList repainted; // the selected row's columns that change
        };
        const std::vector<Edit> edits = {
            {"a name", 3, "txtFor", "Kim", {"lblFor"}},
            {"the title", 3, "txtTitle", "Task 03 again", {"lblTitle"}},
            {"a time: the due text", 3, "txtHour", "10", {"lblDue"}},
            {"a day that moves the row down", 2, "txtDay", QString::number(fixedToday().addDays(6).day()), {}},
            {"a day that changes the colour", 5, "txtDay", QString::number(fixedToday().addDays(1).day()), {}},
            {"an outside change merged", 4, "txtFor", "Lee", {}},
            {"nothing changed", 4, "txtFor", "Lee", {}},
        };
        for (const Edit &edit : edits) {
            // Selecting repaints the old and the new row. The events are run out and the region
            // cleared before the editor opens, so these paints are not charged to the edit.
            taskList(*window)->select(edit.row);
            for (int round = 0; round < 3; ++round) {
                QCoreApplication::sendPostedEvents();
                QApplication::processEvents();
            }
            paints.region = QRegion();
            // The first function opens the editor and does not return until it is closed; the
            // second works inside the open editor and has to end by pressing its button.
            QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_modify")->trigger(); }, [&](frmTask *editor) {
                control<QLineEdit>(*editor, edit.field.toLatin1().constData())->setText(edit.text);
                if (edit.name == QLatin1String("an outside change merged")) {
                    // Another program renames the last task meanwhile.
                    QByteArray bytes = readTaskFile();
                    bytes.replace("ttl=Task 08", "ttl=Task 08 elsewhere");
                    // Written while the editor is open and before Ok, so the save meets a file
                    // that no longer matches what was loaded.
                    QVERIFY(writeTaskFile(bytes));
                    // Which the window says once the save is done.
                    testsupport::answerModal([](QWidget *modal) {
                        // Set up before the click, since the box comes up in the course of it.
                        // Returning false for another modal window, such as the editor itself,
                        // leaves the answer waiting for the box.
                        auto *box = qobject_cast<QMessageBox *>(modal);
                        if (box)
                            box->accept();
                        return box != nullptr;
                    });
                }
                control<QPushButton>(*editor, "Command1")->click();
            }));
            for (int round = 0; round < 3; ++round) {
                QCoreApplication::sendPostedEvents();
                QApplication::processEvents();
            }
            const ListShown shown = shownBy(*taskList(*window));
            // The fresh list is drawn from the same store, so the comparison finds rows that lag
            // behind the store but not an edit that failed to reach it.
            const ListShown expected = drawnAfresh(*taskList(*window), taskStore());
            QVERIFY2(shown == expected, qPrintable(edit.name + QStringLiteral(": ") + firstDifference(shown, expected)));
            if (edit.name == QLatin1String("an outside change merged")) {
                QStringList titles;
                for (int row = 1; row < labels(*window, "lblTitle")->count(); ++row)
                    titles << labels(*window, "lblTitle")->at(row).text();
                // Needed next to the comparison above: had the other program's title been lost
                // from the store, both lists would lack it and still agree.
                QVERIFY2(titles.contains(QStringLiteral("Task 08 elsewhere")), qPrintable(titles.join(u',')));
            }
            // An edit that kept its row: only the changed label painted.
            if (!edit.repainted.isEmpty()) {
                for (const char *name : {"lblTitle", "lblFor", "lblDue"}) {
                    const bool painted = paints.region.intersects(labels(*window, name)->at(edit.row).geometry());
                    // The named column must have painted and the other two must not, so repainting
                    // the whole row fails as well.
                    QVERIFY2(painted == edit.repainted.contains(QLatin1String(name)),
                             qPrintable(edit.name + QStringLiteral(": ") + QLatin1String(name)));
                }
            }
            // "Lee" is already in the field from the edit before, so Ok changes nothing. This case
            // depends on following the merged one on the same row.
            if (edit.name == QLatin1String("nothing changed"))
                QVERIFY2(!paints.region.intersects(labels(*window, "lblFor")->at(edit.row).geometry()),
                         qPrintable(edit.name));
        }
    }

    void redrawWithFewerRowsDropsTheSelection()
    {
        open(taskFile(numberedTasks(5)));
        press(5, Qt::LeftButton);
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(), QStringLiteral("Description 5"));
        writeTaskFile(taskFile(numberedTasks(3)));
        // Loading replaces the content of the store but draws nothing; the list keeps its five
        // rows until drawList.
        QVERIFY(loadTasks().nothingLost());
        window->drawList();
        QCOMPARE(labels(*window, "lblFor")->count(), 4);
        // Row 5 no longer exists. The selection goes back to 0 instead of moving to the new last
        // row, and the pane keeps the text it had.
        QCOMPARE(taskList(*window)->selectedRow(), qint16(0));
        for (int row = 1; row <= 3; ++row)
            QCOMPARE(look(row).opaque, false);
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(), QStringLiteral("Description 5"));
    }

    void cleanListKeepsTheTemplateAndThePane()
    {
        open(fourTasks());
        press(2, Qt::LeftButton);
        // Clears the list directly, without a redraw. The template must survive at index 0, and
        // losing the selection must not empty the pane.
        taskList(*window)->clear();
        QCOMPARE(labels(*window, "lblTitle")->count(), 1);
        QCOMPARE(labels(*window, "lblFor")->count(), 1);
        QCOMPARE(labels(*window, "lblDue")->count(), 1);
        QCOMPARE(taskList(*window)->selectedRow(), qint16(0));
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(),
                 QStringLiteral("Line one\nLine two"));
    }

    void emptyStoreHasNoRows()
    {
        open(taskFile({}));
        QCOMPARE(labels(*window, "lblFor")->count(), 1);
        // With no rows the list panel is still two rows of 255 twips taller than the container
        // around it, yet the scroll range below must be 0. The range therefore cannot be taken
        // from the panel's height alone.
        QCOMPARE(twips::height(control(*window, "lstContainer")),
                 2 * 255 + twips::height(control(*window, "pctContainer")));
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->maximum(), 0);
    }

    void descriptionPaneRefusesChanges_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("typing letters") << "type";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Backspace and Delete") << "erase";
        QTest::newRow("pasting with Ctrl+V") << "paste";
        QTest::newRow("pasting with Shift+Insert") << "insert";
        QTest::newRow("dropping text") << "drop";
    }

    void descriptionPaneRefusesChanges()
    {
        QFETCH(QString, how);
        open(fourTasks());
        press(2, Qt::LeftButton);
        QPlainTextEdit *pane = control<QPlainTextEdit>(*window, "txtDescription");
        pane->setFocus();
        // Puts the cursor behind "Line one", so that Backspace has a letter to take. The erase
        // case then goes to the start of the line to give Delete one as well.
        QTest::keyClick(pane, Qt::Key_End);
        // Filled in for each data row, so that the two pasting cases have something to insert and
        // cannot pass because of an empty clipboard.
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        if (how == "type") {
            QTest::keyClicks(pane, QStringLiteral("abc"));
        } else if (how == "enter") {
            QTest::keyClick(pane, Qt::Key_Return);
        } else if (how == "erase") {
            QTest::keyClick(pane, Qt::Key_Backspace);
            QTest::keyClick(pane, Qt::Key_Home);
            QTest::keyClick(pane, Qt::Key_Delete);
        } else if (how == "paste") {
            QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
        } else if (how == "insert") {
            QTest::keyClick(pane, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == "drop") {
            QMimeData data;
            data.setText(QStringLiteral("dropped"));
            const QPoint at = pane->viewport()->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            // A drop is preceded by a drag entering the widget, so both events are sent. They go
            // to the viewport, the part of a text edit that receives them.
            QApplication::sendEvent(pane->viewport(), &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(pane->viewport(), &drop);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown way to change the pane: %1").arg(how)));
        }
        QCOMPARE(pane->toPlainText(), QStringLiteral("Line one\nLine two"));
        // The pane shows the second row, which is slot 1 after the draw. The store must keep its
        // CR LF, which shows that the pane's own line feeds were not written back.
        QCOMPARE(taskStore().tasks[1].description, QStringLiteral("Line one\r\nLine two"));
    }

    void descriptionPaneKeysStillMove()
    {
        open(fourTasks());
        press(2, Qt::LeftButton);
        QPlainTextEdit *pane = control<QPlainTextEdit>(*window, "txtDescription");
        pane->setFocus();
        // Starts from position 0, so two steps to the right give exactly 2. Down must then reach
        // the second block: the pane refuses edits but still has a cursor that keys can move.
        QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(pane, Qt::Key_Right);
        QTest::keyClick(pane, Qt::Key_Right);
        QCOMPARE(pane->textCursor().position(), 2);
        QTest::keyClick(pane, Qt::Key_Down);
        QCOMPARE(pane->textCursor().blockNumber(), 1);
    }

    void descriptionPaneLeadsTheTabOrder()
    {
        open(fourTasks());
        QApplication::setActiveWindow(window.get());
        // Without an active window there is no focus widget, and the checks below would compare
        // with null.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), control(*window, "txtDescription"));
        // The list panel takes the focus for the list; its outer panel and
        // the scroll bar, which shows no focus, do not.
        QWidget *order[] = {control(*window, "txtDescription"), control(*window, "lstContainer"),
                            control(*window, "cmdTitle"),       control(*window, "cmdFor"),
                            control(*window, "cmdDue"),         control(*window, "txtDescription")};
        // Five Tabs for six entries: the last entry is not tabbed from but is checked after the
        // loop, where the focus has to be back at the description pane.
        for (size_t i = 0; i + 1 < std::size(order); ++i) {
            QCOMPARE(QApplication::focusWidget(), order[i]);
            QTest::keyClick(order[i], Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), control(*window, "txtDescription"));
        QVERIFY(control<QPlainTextEdit>(*window, "txtDescription")->font().pointSizeF() > 9.7);
        QVERIFY(control<QPlainTextEdit>(*window, "txtDescription")->font().pointSizeF() < 9.8);
    }

    void scrollingMovesTheListPanel()
    {
        // 1001 rows scroll far beyond the 16-bit range of twips.
        open(taskFile(numberedTasks(MaxTasks)));
        // Makes sure the value of 3000 set next is within range; the scroll bar would otherwise
        // cut it down and the position below would fail for a misleading reason.
        QVERIFY(control<QScrollBar>(*window, "vscroll")->maximum() > 3000);
        control<QScrollBar>(*window, "vscroll")->setValue(3000);
        // One scroll unit is 15 twips, so 3000 units move the panel up by 45000, past the -32768
        // that 16 bits can hold.
        QCOMPARE(twips::top(control(*window, "lstContainer")), -45000.0);
        control<QScrollBar>(*window, "vscroll")->setValue(7);
        QCOMPARE(twips::top(control(*window, "lstContainer")), -105.0);
        // An arrow is one row; a page is the visible part, inside the panel's border.
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->singleStep(), 17);
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->pageStep(),
                 control<QFrame>(*window, "pctContainer")->contentsRect().height());
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->minimum(), 0);
    }

    void wheelScrollsThreeRowsANotch_data()
    {
        QTest::addColumn<bool>("overScrollBar");
        QTest::newRow("over a row") << false;
        QTest::newRow("over the scroll bar") << true;
    }

    void wheelScrollsThreeRowsANotch()
    {
        QFETCH(bool, overScrollBar);
        open(taskFile(numberedTasks(40)));
        QWidget *target = control(*window, overScrollBar ? "vscroll" : "lstContainer");
        const QPoint at = overScrollBar ? target->rect().center() : centreOf(labels(*window, "lblTitle")->at(2));
        auto wheel = [&](int delta) {
            // The pixel delta is left empty and the angle delta carries the movement, as from a
            // plain mouse wheel, where 120 is one notch and a negative value scrolls down.
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
        };
        wheel(-120);
        // Three rows of 255 twips are 51 scroll units.
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->value(), 51);
        QCOMPARE(twips::top(control(*window, "lstContainer")), -765.0);
        // Half a notch is 25.5 units, which the bar cannot hold. Two of them must still add up to
        // 51, from 51 to 102, so a fraction may not be lost between events.
        wheel(-60);
        wheel(-60);
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->value(), 102);
        // Five notches up are 255 units, more than the 102 there are. The bar must stop at 0 and
        // the panel with it.
        wheel(120 * 5);
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->value(), 0);
        QCOMPARE(twips::top(control(*window, "lstContainer")), 0.0);
    }

    void redrawClampsTheScrollValue()
    {
        open(taskFile(numberedTasks(40)));
        control<QScrollBar>(*window, "vscroll")->setValue(control<QScrollBar>(*window, "vscroll")->maximum());
        // Twenty-five rows still overflow the visible part, so the maximum falls but stays above
        // 0. The second reload, with two rows, covers the case in which nothing is left to scroll.
        writeTaskFile(taskFile(numberedTasks(25)));
        QVERIFY(loadTasks().nothingLost());
        window->drawList();
        // The value comes down with the maximum and the list follows.
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->value(), control<QScrollBar>(*window, "vscroll")->maximum());
        // Checked apart from the bar's value, because a maximum that comes down must also move the
        // panel; otherwise the view would stay below the last row.
        QCOMPARE(twips::top(control(*window, "lstContainer")),
                 -15.0 * control<QScrollBar>(*window, "vscroll")->maximum());
        writeTaskFile(taskFile(numberedTasks(2)));
        QVERIFY(loadTasks().nothingLost());
        window->drawList();
        QCOMPARE(control<QScrollBar>(*window, "vscroll")->maximum(), 0);
        QCOMPARE(twips::top(control(*window, "lstContainer")), 0.0);
    }

    // Four days on, the task due in four days is due tomorrow: red turns green.
    void aNewDayRecoloursTheRows_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("at midnight") << "timer";
        QTest::newRow("when the window is activated, as after a suspend") << "activate";
    }

    void aNewDayRecoloursTheRows()
    {
        QFETCH(QString, how);
        open(fourTasks());
        QCOMPARE(look(3).color, colorFromBgr(Red));
        auto *midnight = window->findChild<QTimer *>(QStringLiteral("midnight"));
        QVERIFY(midnight);
        QVERIFY(midnight->isActive());
        // Taken from the real clock, not from the hooked date: the timer has to wait for the
        // machine's midnight whatever day the tests pretend it is.
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 toMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
        // Armed for a second after midnight, give or take a tick.
        QVERIFY(midnight->remainingTime() <= toMidnight + 1100);
        // The lower bound leaves a minute for the time that passes between arming the timer in the
        // window and reading it here.
        QVERIFY(midnight->remainingTime() >= toMidnight - 60000);

        // Three days later Brief, due in 4 days, is 1 day away and falls under the second rule.
        calendar::setClockHook([] { return fixedToday().addDays(3); });
        if (how == "timer") {
            // Restarting the window's own timer with no delay runs its real handler in the next
            // round of events, without waiting for midnight.
            midnight->start(0);
        } else if (how != QLatin1String("activate")) {
            QFAIL(qPrintable(QStringLiteral("unknown way for the day to change: %1").arg(how)));
        } else {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(window.get(), &activate);
        }
        // The timer fires from the event loop, so the colour is awaited. After the activation,
        // which is sent directly, it can be right at the first look.
        QTRY_COMPARE(look(3).color, colorFromBgr(Green));
        QCOMPARE(labels(*window, "lblTitle")->at(3).text(), QStringLiteral("Brief"));
        // Armed again for the next midnight.
        QVERIFY(midnight->isActive());
        // A timer still on the zero interval set above would fail here. The second part lets the
        // test pass when it runs within two seconds of midnight, where a short remaining time is
        // correct.
        QVERIFY(midnight->remainingTime() > 1000 || toMidnight < 2000);
        calendar::setClockHook(&fixedToday);
    }

    // A dialog bound to a slot must not see the store reordered under it.
    void aNewDayWaitsForAnOpenDialog()
    {
        open(fourTasks());
        taskList(*window)->select(1);
        auto *midnight = window->findChild<QTimer *>(QStringLiteral("midnight"));
        QColor duringDialog;
        bool closed = false;
        ModalAnswer answer([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return false;
            calendar::setClockHook([] { return fixedToday().addDays(3); });
            midnight->start(0);
            // Gives the timer time to fire while the box is open. Without the wait the colour
            // would be unchanged simply because no event had been handled.
            QTest::qWait(30);
            // The colour is kept and compared after the box has closed, since a failing check in
            // here would return from this callback with the box still open.
            duringDialog = look(3).color;
            box->accept();
            closed = true;
            return true;
        });
        window->findChild<QAction *>(QStringLiteral("menu_about"))->trigger();
        QTRY_VERIFY(closed);
        QCOMPARE(duringDialog, colorFromBgr(Red));
        // The main window, active again, catches up.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window.get(), &activate);
        // Compared at once, because sendEvent returns after the window has handled the activation.
        // The selection made before the dialog must come through the late redraw.
        QCOMPARE(look(3).color, colorFromBgr(Green));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(1));
        calendar::setClockHook(&fixedToday);
    }

    void openingWarnsOnceAboutALossyLoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("says");
        QTest::newRow("tasks.txt cannot be read") << "unreadable" << "could not be read";
        QTest::newRow("tasks.txt holds more tasks than fit") << "toomany" << "more records";
    }

    void openingWarnsOnceAboutALossyLoad()
    {
        QFETCH(QString, file);
        QFETCH(QString, says);
        // A directory with the file's name exists but cannot be opened as a file, which makes
        // reading fail without depending on the rights of the user who runs the test.
        if (file == "unreadable")
            QVERIFY(QDir().mkdir(QString::fromLatin1(TaskFileName)));
        else if (file == "toomany")
            QVERIFY(writeTaskFile(overfullFile()));
        else
            QFAIL(qPrintable(QStringLiteral("unknown file %1").arg(file)));
        QString text;
        int boxes = 0;
        // Waits from before the window is made, since a box that comes up during showing would
        // block the test with nobody to close it. The count is kept to find a second box.
        ModalAnswer answer([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return false;
            ++boxes;
            text = box->text();
            box->accept();
            return true;
        });
        window = std::make_unique<frmMain>();
        window->show();
        QTRY_VERIFY(answer.done);
        QVERIFY2(text.contains(says), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("tasks.txt")));
        // Shown again, the window says nothing more.
        window->hide();
        window->show();
        // Leaves time for a box that would be raised from the event loop after showing, so that
        // its absence means more than having looked too early.
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(boxes, 1);
        // The record that did not fit is left out while the others are shown: MaxTasks rows and
        // the template.
        if (file == "toomany")
            QCOMPARE(labels(*window, "lblFor")->count(), MaxTasks + 1);
    }

    void goodOrMissingFileOpensSilently()
    {
        // Made directly and without writing a task file first. There is no ModalAnswer here, so a
        // box that came up would stay open and be seen by the check below.
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// Supplies main with a QApplication and runs the slots. The class is declared in a source file, so
// its generated meta-object code has to be included after it, at the end.
QTEST_MAIN(tst_ListView)
#include "tst_listview.moc"
