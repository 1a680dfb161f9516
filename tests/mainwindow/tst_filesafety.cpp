// The windows when tasks.txt misbehaves: it fails to load again after Ok
// or Cancel, another program writes it while a command runs or while the
// window is idle, or it holds what no task file should. Nothing the user
// wrote may be lost, and every failure is said.

#include "mainwindowtest.h"

#include "frmalerts.h"
#include "frmtask.h"
#include "messages.h"
#include "taskfilefollower.h"
#include "tasksync.h"
#include "ordinaryuser.h"
#include "testfiles.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

using namespace mwtest;

namespace {

std::vector<TaskLine> lettered(const QStringList &titles)
{
    // The same title is the same task whichever list it is in.
    std::vector<TaskLine> tasks;
    for (const QString &title : titles)
        tasks.push_back({title, QStringLiteral("Lee"), fixedToday().addDays(title.at(0).unicode() - 'A' + 1), QTime(9, 0),
                         QStringLiteral("About ") + title});
    return tasks;
}

QStringList fileTitles()
{
    auto store = std::make_unique<TaskStore>();
    if (!loadTasksFrom(*store, QString::fromLatin1(TaskFileName)).nothingLost())
        return {QStringLiteral("<not loadable>")};
    QStringList titles;
    for (int i = 0; i < store->taskCount; ++i)
        titles << store->tasks[i].title;
    titles.sort();
    return titles;
}

// Another program saving its own list whole.
void otherProgramSaves(const QStringList &titles)
{
    auto store = std::make_unique<TaskStore>();
    QVERIFY(parseTasks(*store, taskFile(lettered(titles))).nothingLost());
    QVERIFY(saveTasksTo(*store, QString::fromLatin1(TaskFileName)));
}

// Makes the file fail to load in one of the ways a file can.
void breakFile(const QString &how)
{
    const QString path = QString::fromLatin1(TaskFileName);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QFile::remove(path));
    if (how == QLatin1String("write-only")) {
        otherProgramSaves({QStringLiteral("X")});
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    } else if (how == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (how == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(TaskFileName, 0600), 0);
    else if (how == QLatin1String("io-error"))
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
    else if (how != QLatin1String("missing"))
        QFAIL(qPrintable(QStringLiteral("unknown way to break the file: %1").arg(how)));
}

void repairFile()
{
    const QString path = QString::fromLatin1(TaskFileName);
    if (QFileInfo(path).isDir())
        QVERIFY(QDir().rmdir(path));
    else
        QFile::remove(path);
}

// Every message box that comes up: its name and text are kept, and the
// button with `press` as its text is clicked (the default one otherwise).
class Boxes : public QObject {
public:
    Boxes()
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen << box->objectName();
            texts << box->text();
            QAbstractButton *button = box->defaultButton();
            for (QAbstractButton *candidate : box->buttons())
                if (!press.isEmpty() && candidate->text() == press)
                    button = candidate;
            if (!button)
                button = box->buttons().value(0);
            button->click();
        });
        timer.start();
    }
    QStringList seen;
    QStringList texts;
    QString press;

private:
    QTimer timer;
};

using testsupport::AsOrdinaryUser;

} // namespace

// Waits until the window's follower has looked at the file after what the
// test did, so that a check that nothing happened means something.
class Looked {
public:
    explicit Looked(QWidget *window)
        : spy(window->findChild<TaskFileFollower *>(QStringLiteral("follower")), &TaskFileFollower::looked)
    {
    }
    bool wait()
    {
        const int before = spy.count();
        return QTest::qWaitFor([&] { return spy.count() > before; }, 10000);
    }

private:
    QSignalSpy spy;
};

class tst_FileSafety : public QObject, protected testsupport::WindowCase<frmMain> {
    Q_OBJECT

    // A main window whose follower waits a tenth of its usual times: what
    // it does once it follows is the same.
    static std::unique_ptr<frmMain> open(const QByteArray &file)
    {
        auto opened = openMainWindow(file);
        control<TaskFileFollower>(*opened, "follower")->setTimings({20, 100, 10});
        return opened;
    }


    QStringList rowTitles() const
    {
        QStringList titles;
        for (int row = 1; row < labels(*window, "lblTitle")->count(); ++row)
            titles << labels(*window, "lblTitle")->at(row).text();
        titles.sort();
        return titles;
    }

    void selectRow(const QString &title)
    {
        for (int row = 1; row < labels(*window, "lblTitle")->count(); ++row)
            if (labels(*window, "lblTitle")->at(row).text() == title)
                taskList(*window)->select(row);
    }

    QString selectedTitle() const
    {
        const int row = taskList(*window)->selectedRow();
        return row > 0 ? labels(*window, "lblTitle")->at(row).text() : QString();
    }

private slots:
    void initTestCase() { Environment::init(); }

    void init()
    {
        QVERIFY(beginCase(testsupport::WorkFolder::Store::Fresh));
        reportReload(nullptr, LoadResult()); // a new test starts with nothing told
    }

    void cleanup()
    {
        setSettleWait(3000);
        window.reset();
        repairFile();
        endCase();
    }

    // Ok of the task editor, its Cancel and the rule editor's Cancel each
    // read the file again. When that fails the list stays, the user is told
    // once, and the next command saves what the list shows.
    void failedReloadKeepsTheList_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("how");
        // After Ok's save only a file that can be written but not read fails.
        QTest::newRow("task Ok, file write-only") << QStringLiteral("task Ok") << QStringLiteral("write-only");
        for (const char *point : {"task Cancel", "rules Cancel"}) {
            for (const char *how : {"folder", "missing", "fifo", "io-error", "write-only"})
                QTest::newRow(qPrintable(QStringLiteral("%1, file %2").arg(QLatin1String(point), QLatin1String(how))))
                    << QString::fromLatin1(point) << QString::fromLatin1(how);
        }
    }

    void failedReloadKeepsTheList()
    {
        QFETCH(QString, point);
        QFETCH(QString, how);
        AsOrdinaryUser ordinary(work->path());
        window = open(taskFile(lettered({"A", "B", "C"})));
        selectRow(QStringLiteral("B"));
        Boxes boxes;
        bool broken = false;
        const auto sabotage = [&] {
            breakFile(how);
            broken = true;
        };
        if (point == QLatin1String("task Ok")) {
            // The save goes through; the reload right after it fails.
            QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_modify")->trigger(); }, [&](frmTask *editor) {
                control<QLineEdit>(*editor, "txtFor")->setText(QStringLiteral("Kim"));
                sabotage();
                control<QPushButton>(*editor, "Command1")->click();
            }));
        } else if (point == QLatin1String("task Cancel")) {
            QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_modify")->trigger(); }, [&](frmTask *editor) {
                control<QLineEdit>(*editor, "txtTitle")->setText(QStringLiteral("typed, then cancelled"));
                sabotage();
                control<QPushButton>(*editor, "Command2")->click();
            }));
        } else {
            QVERIFY(withDialog<frmAlerts>([&] { action(*window, "menu_manage")->trigger(); }, [&](frmAlerts *editor) {
                control<QLineEdit>(*editor, "txtInterval")->setText(QStringLiteral("99"));
                sabotage();
                control<QPushButton>(*editor, "cmdCancel")->click();
            }));
        }
        QVERIFY(broken);
        QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("reloadWarning")});
        QVERIFY2(boxes.texts.value(0).contains(QLatin1String("tasks.txt")), qPrintable(boxes.texts.value(0)));
        QCOMPARE(rowTitles(), (QStringList{"A", "B", "C"}));
        QCOMPARE(selectedTitle(), QStringLiteral("B"));
        const TaskStore &store = taskStore();
        QCOMPARE(store.ruleCount, qint16(0));
        for (int i = 0; i < store.taskCount; ++i) {
            QVERIFY(store.tasks[i].title != QLatin1String("typed, then cancelled"));
            QCOMPARE(store.tasks[i].forName, QLatin1String(point == QLatin1String("task Ok") && store.tasks[i].title == QLatin1String("B") ? "Kim" : "Lee"));
        }

        // Told once: a second failing reload says nothing more.
        QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_modify")->trigger(); },
                                    [](frmTask *editor) { control<QPushButton>(*editor, "Command2")->click(); }));
        QTest::qWait(50);
        QCOMPARE(boxes.seen.size(), 1);

        // Once the file can be written again, Delete saves the list as shown.
        repairFile();
        QFile::remove(QString::fromLatin1(TaskFileName));
        selectRow(QStringLiteral("C"));
        window->deleteTask();
        QCOMPARE(fileTitles(), (QStringList{"A", "B"}));
    }

    // Another program writes the file while a command's dialog is open (or
    // just before Delete): its change and this one both end up in the file
    // and in the list, said in one line.
    void outsideChangeDuringCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("question"); // asked first; empty: none
        const QStringList added{"A", "B", "C", "Theirs"};
        QTest::newRow("New") << "new" << added << QStringList{"A", "B", "C", "Mine", "Theirs"} << QString();
        QTest::newRow("Edit") << "edit" << added << QStringList{"A", "B mine", "C", "Theirs"} << QString();
        QTest::newRow("Edit of a task changed there keeps both")
            << "edit" << QStringList{"A", "B theirs", "C"} << QStringList{"A", "B mine", "B theirs", "C"}
            << QStringLiteral("conflictQuestion");
        QTest::newRow("Edit of a task removed there keeps mine, unasked")
            << "edit" << QStringList{"A", "C"} << QStringList{"A", "B mine", "C"} << QString();
        QTest::newRow("Delete") << "delete" << added << QStringList{"A", "C", "Theirs"} << QString();
        QTest::newRow("Delete of a task changed there keeps it")
            << "delete" << QStringList{"A", "B theirs", "C"} << QStringList{"A", "B theirs", "C"} << QString();
        QTest::newRow("Rules") << "rules" << added << added << QString();
        QTest::newRow("Reorder, then Delete") << "reorder" << added << QStringList{"A", "C", "Theirs"} << QString();
    }

    void outsideChangeDuringCommand()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, expected);
        QFETCH(QString, question);
        window = open(taskFile(lettered({"A", "B", "C"})));
        selectRow(QStringLiteral("B"));
        Boxes boxes;
        if (command == QLatin1String("new")) {
            QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_new")->trigger(); }, [&](frmTask *editor) {
                control<QLineEdit>(*editor, "txtTitle")->setText(QStringLiteral("Mine"));
                otherProgramSaves(theirs);
                control<QPushButton>(*editor, "Command1")->click();
            }));
        } else if (command == QLatin1String("edit")) {
            QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_modify")->trigger(); }, [&](frmTask *editor) {
                control<QLineEdit>(*editor, "txtTitle")->setText(QStringLiteral("B mine"));
                otherProgramSaves(theirs);
                control<QPushButton>(*editor, "Command1")->click();
            }));
        } else if (command == QLatin1String("rules")) {
            QVERIFY(withDialog<frmAlerts>([&] { action(*window, "menu_manage")->trigger(); }, [&](frmAlerts *editor) {
                control<QLineEdit>(*editor, "txtInterval")->setText(QStringLiteral("4"));
                otherProgramSaves(theirs);
                control<QPushButton>(*editor, "cmdOk")->click();
            }));
            QCOMPARE(taskStore().ruleCount, qint16(1));
            QCOMPARE(taskStore().rules[0].value, qint16(4));
        } else {
            // No event in between: the window has no chance to follow first.
            otherProgramSaves(theirs);
            if (command == QLatin1String("reorder"))
                control<QPushButton>(*window, "cmdTitle")->click();
            selectRow(QStringLiteral("B"));
            window->deleteTask();
        }
        QCOMPARE(fileTitles(), expected);
        QCOMPARE(rowTitles(), expected);
        QStringList told{QStringLiteral("mergeNote")};
        if (!question.isEmpty())
            told.prepend(question);
        QTRY_COMPARE(boxes.seen, told);
    }

    // Delete while another program holds the file open for writing: it is
    // refused and said so, the row stays gone, Exit asks while the change
    // waits, and once the writer lets go the deletion is saved by itself.
    void refusedDeleteIsSavedLater_data()
    {
        QTest::addColumn<QString>("exit"); // what Exit is answered while the change waits
        QTest::newRow("saved once the writer lets go") << QString();
        QTest::newRow("Exit while it waits, Stay: saved once the writer lets go") << QStringLiteral("Stay");
        QTest::newRow("Exit while it waits, Quit Without Saving") << QStringLiteral("Quit Without Saving");
    }

    void refusedDeleteIsSavedLater()
    {
        QFETCH(QString, exit);
        window = open(taskFile(lettered({"A", "B", "C"})));
        const QByteArray before = readTaskFile();
        setSettleWait(100);
        auto writer = std::make_unique<QFile>(QString::fromLatin1(TaskFileName));
        QVERIFY(writer->open(QIODevice::WriteOnly | QIODevice::Append));
        Boxes boxes;
        selectRow(QStringLiteral("B"));
        action(*window, "menu_delete")->trigger();
        QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("saveWaitsWarning")});
        QCOMPARE(rowTitles(), (QStringList{"A", "C"}));
        const int ends = Environment::ends();
        if (!exit.isEmpty()) {
            boxes.press = exit;
            action(*window, "menu_exi")->trigger();
            QCOMPARE(boxes.seen, (QStringList{"saveWaitsWarning", "quitQuestion"}));
            const bool quit = exit == QLatin1String("Quit Without Saving");
            QCOMPARE(Environment::ends(), ends + (quit ? 1 : 0));
            if (quit)
                return;
        }
        // The window tries again while the file is held, and writes nothing.
        auto *retry = window->findChild<QTimer *>(QStringLiteral("saveRetry"));
        QVERIFY(retry && retry->isActive());
        retry->setInterval(25); // a tenth of the usual: the tries are the same
        QSignalSpy retried(retry, &QTimer::timeout);
        QVERIFY(retried.wait(5000));
        QCOMPARE(readTaskFile(), before); // nothing written while it is held
        writer.reset();
        QTRY_COMPARE(fileTitles(), (QStringList{"A", "C"}));
        QCOMPARE(rowTitles(), (QStringList{"A", "C"}));
        // Nothing waits any more: Exit ends at once.
        action(*window, "menu_exi")->trigger();
        QCOMPARE(Environment::ends(), ends + 1);
        QCOMPARE(boxes.seen.size(), exit.isEmpty() ? 1 : 2);
    }

    // A file beyond the list's capacity: a Delete asks before it drops the
    // records that found no slot, and Don't Save leaves the file as it is.
    void recordsBeyondCapacityAreAskedAbout_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("tasks"); // in the file afterwards
        QTest::newRow("don't save") << QStringLiteral("Don't Save") << 1500;
        QTest::newRow("save without them") << QStringLiteral("Save Without Them") << MaxTasks - 1;
    }

    void recordsBeyondCapacityAreAskedAbout()
    {
        QFETCH(QString, press);
        QFETCH(int, tasks);
        QByteArray bytes = taskFile(lettered({"A"}));
        QByteArray more;
        for (int i = 1; i < 1500; ++i)
            more += "ttl=More " + QByteArray::number(i) + "\r\nact=addtask\r\n";
        bytes.insert(bytes.indexOf("[Alerts]"), more);
        Boxes boxes;
        window = open(bytes);
        QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("loadWarning")});
        QVERIFY2(boxes.texts[0].contains(QLatin1String("asks before")), qPrintable(boxes.texts[0]));
        boxes.press = press;
        selectRow(QStringLiteral("A"));
        action(*window, "menu_delete")->trigger();
        QCOMPARE(boxes.seen, (QStringList{"loadWarning", "tooManyQuestion"}));
        QVERIFY2(boxes.texts[1].contains(QLatin1String("499 record")), qPrintable(boxes.texts[1]));
        auto disk = std::make_unique<TaskStore>();
        const LoadResult read = loadTasksFrom(*disk, QString::fromLatin1(TaskFileName));
        QCOMPARE(read.recordsBeyond + disk->taskCount, tasks);
        if (tasks == 1500)
            QCOMPARE(readTaskFile(), bytes);
    }

    // While the window is idle it follows what another program saves, and
    // the selected task stays selected though its row moves.
    void idleWindowFollowsTheFile()
    {
        window = open(taskFile(lettered({"B", "C"})));
        selectRow(QStringLiteral("C"));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(2));
        Boxes boxes;
        otherProgramSaves({"A", "B", "C"});
        QTRY_COMPARE(rowTitles(), (QStringList{"A", "B", "C"}));
        QCOMPARE(selectedTitle(), QStringLiteral("C"));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(3));
        // And again after a save here, which replaced the file it watched.
        window->deleteTask();
        otherProgramSaves({"A", "B", "D"});
        QTRY_COMPARE(rowTitles(), (QStringList{"A", "B", "D"}));
        QVERIFY(boxes.seen.isEmpty());
    }

    // The pane below the list does not keep showing a task that another
    // program has deleted.
    void descriptionOfATaskGoneElsewhereGoes()
    {
        window = open(taskFile(lettered({"A", "B", "C"})));
        selectRow(QStringLiteral("B"));
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(), QStringLiteral("About B"));
        otherProgramSaves({"A", "C"});
        QTRY_COMPARE(rowTitles(), (QStringList{"A", "C"}));
        QCOMPARE(taskList(*window)->selectedRow(), qint16(0));
        QCOMPARE(control<QPlainTextEdit>(*window, "txtDescription")->toPlainText(), QString());
    }

    // While idle, a file that can no longer be read is told once, by a box
    // that is not modal and that waits until the window is the active one.
    void idleFailureIsToldOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("next"); // what the message says the next save does
        const QString writes = QStringLiteral("the next save writes it back");
        QTest::newRow("deleted") << "missing" << true << writes;
        QTest::newRow("replaced by a folder") << "folder" << true << QStringLiteral("it cannot be saved until");
        QTest::newRow("deleted while another window is active") << "missing" << false << writes;
    }

    void idleFailureIsToldOnce()
    {
        QFETCH(QString, how);
        QFETCH(bool, active);
        QFETCH(QString, next);
        window = open(taskFile(lettered({"A", "B"})));
        QWidget other;
        if (active) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        Looked looked(window.get());
        breakFile(how);
        const auto warning = [this] { return window->findChild<QMessageBox *>(QStringLiteral("reloadWarning")); };
        if (!active) {
            QVERIFY(looked.wait());
            QVERIFY(!warning() || !warning()->isVisible());
            QVERIFY(other.isActiveWindow());
            window->activateWindow();
        }
        QTRY_VERIFY(warning() && warning()->isVisible());
        QCOMPARE(warning()->windowModality(), Qt::NonModal);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY2(warning()->text().contains(QLatin1String("tasks.txt")), qPrintable(warning()->text()));
        QVERIFY2(warning()->text().contains(next), qPrintable(warning()->text()));
        QCOMPARE(rowTitles(), (QStringList{"A", "B"}));
        warning()->close();
        QTRY_VERIFY(!warning());
        // The same failure again, as the folder changes: nothing more is said.
        Looked again(window.get());
        QVERIFY(testsupport::writeFile(QStringLiteral("unrelated.txt"), "x"));
        QVERIFY(again.wait());
        QVERIFY(!warning());
    }

    // Another program empties the file while the window is idle: the list
    // stays, nothing is written, and the user is asked once which is right.
    void emptiedFileIsAskedAboutOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("write my list back") << "writeBack" << QStringList{"A", "B", "C", "D"};
        QTest::newRow("take the file") << "takeFile" << QStringList{};
    }

    void emptiedFileIsAskedAboutOnce()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, rows);
        window = open(taskFile(lettered({"A", "B", "C", "D"})));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(writeTaskFile(QByteArray()));
        const auto questions = [this] { return window->findChildren<QMessageBox *>(QStringLiteral("shrinkQuestion")); };
        QTRY_COMPARE(questions().size(), 1);
        QMessageBox *question = questions().value(0);
        QVERIFY(question->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(rowTitles(), (QStringList{"A", "B", "C", "D"}));
        // Emptied again: still one question, and still nothing written.
        Looked looked(window.get());
        QVERIFY(writeTaskFile(QByteArray()));
        QVERIFY(looked.wait());
        QCOMPARE(questions().size(), 1);
        QVERIFY(readTaskFile().isEmpty());
        auto *answer = question->findChild<QPushButton *>(button);
        QVERIFY(answer);
        answer->click();
        QTRY_COMPARE(rowTitles(), rows);
        if (rows.isEmpty())
            QVERIFY(readTaskFile().isEmpty());
        else
            QTRY_COMPARE(fileTitles(), rows);
        QTRY_VERIFY(questions().isEmpty());
    }

    // A title far beyond a line edit's default limit goes through the
    // editor and Ok unchanged.
    void longTitleSurvivesTheEditor()
    {
        const QString title(100000, QLatin1Char('t'));
        window = open(taskFile({{title, QStringLiteral("Lee"), fixedToday(), QTime(9, 0), QString()}}));
        taskList(*window)->select(1);
        QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_modify")->trigger(); }, [](frmTask *editor) {
            QTest::keyClick(control<QLineEdit>(*editor, "txtFor"), Qt::Key_End);
            QTest::keyClicks(control<QLineEdit>(*editor, "txtFor"), QStringLiteral("x"));
            control<QPushButton>(*editor, "Command1")->click();
        }));
        auto store = std::make_unique<TaskStore>();
        QVERIFY(loadTasksFrom(*store, QString::fromLatin1(TaskFileName)).nothingLost());
        QCOMPARE(store->tasks[0].title, title);
        QCOMPARE(store->tasks[0].forName, QStringLiteral("Leex"));
    }

    // Characters the file cannot hold are named before Ok saves them as
    // "?"; Go Back leaves the editor open and the file as it was.
    void unencodableTextIsNamedBeforeSaving_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("saved");
        QTest::newRow("go back") << QStringLiteral("Go Back") << false;
        QTest::newRow("save anyway") << QStringLiteral("Save Anyway") << true;
    }

    void unencodableTextIsNamedBeforeSaving()
    {
        QFETCH(QString, press);
        QFETCH(bool, saved);
        const QByteArray before = taskFile(lettered({"A"}));
        window = open(before);
        Boxes boxes;
        boxes.press = press;
        bool stillOpen = false;
        QVERIFY(withDialog<frmTask>([&] { action(*window, "menu_new")->trigger(); }, [&](frmTask *editor) {
            control<QLineEdit>(*editor, "txtTitle")
                ->setText(QString::fromUtf8("Caf\xC3\xA9 \xCE\xB1\xCE\xB2 \xF0\x9F\x98\x80"));
            control<QPushButton>(*editor, "Command1")->click();
            stillOpen = editor->isVisible();
        }));
        QCOMPARE(boxes.seen.value(0), QStringLiteral("unencodableQuestion"));
        // Named, each once; the é the file can hold is not.
        QVERIFY2(boxes.texts.value(0).contains(QString::fromUtf8("\xCE\xB1 \xCE\xB2 \xF0\x9F\x98\x80")), qPrintable(boxes.texts.value(0)));
        QVERIFY(!boxes.texts.value(0).contains(QString::fromUtf8("\xC3\xA9")));
        QCOMPARE(stillOpen, !saved);
        if (saved)
            QVERIFY(readTaskFile().contains("ttl=Caf\xE9 ?? ?\r\n"));
        else
            QCOMPARE(readTaskFile(), before);
    }

    // Files that do not load as a task list: the window warns as it opens,
    // before any save could replace them.
    void foreignFileIsWarnedAbout_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::addColumn<int>("rows");
        QTest::newRow("random bytes") << QByteArray("\x8F\x01\xFFz\x13\r\n\x02\x03", 9) << QStringLiteral("no task") << 0;
        QTest::newRow("UTF-8 byte order mark")
            << QByteArray("\xEF\xBB\xBF") + taskFile(lettered({"A"})) << QStringLiteral("byte order mark") << 1;
        QTest::newRow("a pipe") << QByteArray() << QStringLiteral("pipe") << 0;
        const QByteArray two = taskFile(lettered({"A", "B"}));
        QTest::newRow("cut inside its second task")
            << two.left(two.indexOf("ttl=B") + 12) << QStringLiteral("in the middle of a task") << 1;
    }

    void foreignFileIsWarnedAbout()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        QFETCH(int, rows);
        Boxes boxes;
        if (says == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(TaskFileName, 0600), 0);
            ::alarm(20);
            window = std::make_unique<frmMain>();
            ::alarm(0);
            window->show();
        } else {
            window = open(bytes);
        }
        QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("loadWarning")});
        QVERIFY2(boxes.texts.value(0).contains(says), qPrintable(boxes.texts.value(0)));
        QCOMPARE(labels(*window, "lblTitle")->count() - 1, rows);
    }
};

QTEST_MAIN(tst_FileSafety)
#include "tst_filesafety.moc"
