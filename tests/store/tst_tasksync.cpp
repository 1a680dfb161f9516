// The store and tasks.txt when other programs write the file too: changes go
// on top of what another program saved, a reload that fails changes
// nothing, and a change that could not be saved goes with the next save.
#include "savestate.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"

#include "builders.h"
#include "hooks.h"
#include "ordinaryuser.h"
#include "testfiles.h"
#include "workfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

Task makeTask(const QString &title, qint16 day = 1)
{
    return testsupport::task(title, QDate(2030, 6, day), QTime(9, 0), QStringLiteral("Someone"),
                             QStringLiteral("About ") + title);
}

// A store of tasks with these titles and one rule.
std::unique_ptr<TaskStore> storeOf(const QStringList &titles)
{
    std::vector<Task> tasks;
    for (const QString &title : titles)
        tasks.push_back(makeTask(title));
    return testsupport::storeOf(tasks, {testsupport::daysRule(3, 255)});
}

QString path() { return QString::fromLatin1(TaskFileName); }

// What another program does: write its own store whole.
void otherProgramSaves(const QStringList &titles) { QVERIFY(saveTasksTo(*storeOf(titles), path())); }

// Tasks as another program wrote them: "B~new text" is B with that description.
std::vector<Task> tasksFrom(const QStringList &entries)
{
    std::vector<Task> tasks;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('~'));
        Task task = makeTask(parts[0]);
        if (parts.size() > 1)
            task.description = parts[1];
        tasks.push_back(task);
    }
    return tasks;
}

void otherProgramSavesTasks(const QStringList &entries)
{
    auto store = storeOf({});
    for (const Task &task : tasksFrom(entries))
        store->tasks[store->taskCount++] = task;
    QVERIFY(saveTasksTo(*store, path()));
}

// Another program that has truncated the file and is still writing it.
class SlowWriter {
public:
    explicit SlowWriter(const QByteArray &firstPart) : file(path())
    {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
        QCOMPARE(file.write(firstPart), firstPart.size());
    }
    void finish(const QByteArray &rest)
    {
        QCOMPARE(file.write(rest), rest.size());
        file.close();
    }

private:
    QFile file;
};

QStringList titlesOf(const TaskStore &store)
{
    QStringList titles;
    for (int i = 0; i < store.taskCount; ++i)
        titles << store.tasks[i].title;
    return titles;
}

QStringList titlesOnDisk()
{
    auto store = std::make_unique<TaskStore>();
    if (!loadTasksFrom(*store, path()).nothingLost())
        return {QStringLiteral("<not loadable>")};
    return titlesOf(*store);
}

// Loads the file into the process's store, as a window does when it opens.
void openWith(const QStringList &titles)
{
    otherProgramSaves(titles);
    QVERIFY(loadTasks().loaded());
}

int indexOf(const QString &title)
{
    const TaskStore &store = taskStore();
    for (int i = 0; i < store.taskCount; ++i) {
        if (store.tasks[i].title == title)
            return i;
    }
    return -1;
}

// The store side of a command: change the store, then the change to save.
TaskChange command(const QString &which)
{
    TaskStore &store = taskStore();
    if (which == QLatin1String("add")) {
        store.tasks[store.taskCount++] = makeTask(QStringLiteral("Mine"));
        return TaskChange::added(store.tasks[store.taskCount - 1]);
    }
    if (which == QLatin1String("edit")) {
        Task &task = store.tasks[indexOf(QStringLiteral("B"))];
        const Task before = task;
        task.title = QStringLiteral("B edited");
        return TaskChange::edited(before, task);
    }
    if (which == QLatin1String("delete")) {
        const int at = indexOf(QStringLiteral("B"));
        const Task gone = store.tasks[at];
        store.removeTask(at);
        return TaskChange::deleted(gone);
    }
    if (which == QLatin1String("rules")) {
        store.rules[0].value = 9;
        return TaskChange::rulesReplaced();
    }
    qFatal("unknown command %s", qPrintable(which));
}

} // namespace

class tst_TaskSync : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        work = std::make_unique<testsupport::WorkFolder>(testsupport::WorkFolder::Store::Fresh);
        QVERIFY(work->isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome()));
    }

    void cleanup() { work.reset(); }

    // Each command with the file as it was loaded, and after another
    // program added a task of its own: that task is never lost.
    void changeGoesOnTopOfOtherWrites_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<qint16>("ruleValue");
        QTest::newRow("add, file unchanged") << "add" << false << QStringList{"A", "B", "C", "Mine"} << qint16(3);
        QTest::newRow("add, another program added") << "add" << true << QStringList{"A", "B", "C", "Theirs", "Mine"} << qint16(3);
        QTest::newRow("edit, file unchanged") << "edit" << false << QStringList{"A", "B edited", "C"} << qint16(3);
        QTest::newRow("edit, another program added") << "edit" << true << QStringList{"A", "B edited", "C", "Theirs"} << qint16(3);
        QTest::newRow("delete, file unchanged") << "delete" << false << QStringList{"A", "C"} << qint16(3);
        QTest::newRow("delete, another program added") << "delete" << true << QStringList{"A", "C", "Theirs"} << qint16(3);
        QTest::newRow("rules, file unchanged") << "rules" << false << QStringList{"A", "B", "C"} << qint16(9);
        QTest::newRow("rules, another program added") << "rules" << true << QStringList{"A", "B", "C", "Theirs"} << qint16(9);
    }

    void changeGoesOnTopOfOtherWrites()
    {
        QFETCH(QString, which);
        QFETCH(bool, outside);
        QFETCH(QStringList, expected);
        QFETCH(qint16, ruleValue);
        openWith({"A", "B", "C"});
        const TaskChange change = command(which);
        if (outside)
            otherProgramSaves({"A", "B", "C", "Theirs"});
        int asked = 0;
        const SyncResult saved = saveChange(change, [&asked](const TaskConflict &) {
            ++asked;
            return ConflictChoice::KeepBoth;
        });
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(asked, 0);
        QCOMPARE(saved.merged, outside);
        QCOMPARE(titlesOnDisk(), expected);
        QCOMPARE(titlesOf(taskStore()), expected);
        QCOMPARE(taskStore().rules[0].value, ruleValue);
        QVERIFY(!taskFileChanged());
    }

    // The task being edited or deleted here was changed elsewhere: the
    // user's answer decides, and no answer loses nothing.
    void conflictingChange_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("choice"); // -1: nobody asked
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("keptEditedThere");
        QTest::newRow("edit, keep both") << "edit" << int(ConflictChoice::KeepBoth)
                                         << QStringList{"A", "B theirs", "C", "B edited"} << 0;
        QTest::newRow("edit, discard mine") << "edit" << int(ConflictChoice::DiscardMine)
                                            << QStringList{"A", "B theirs", "C"} << 0;
        QTest::newRow("edit, nobody to ask keeps both") << "edit" << -1 << QStringList{"A", "B theirs", "C", "B edited"} << 0;
        QTest::newRow("delete keeps the changed task") << "delete" << -1 << QStringList{"A", "B theirs", "C"} << 1;
    }

    void conflictingChange()
    {
        QFETCH(QString, which);
        QFETCH(int, choice);
        QFETCH(QStringList, expected);
        QFETCH(int, keptEditedThere);
        openWith({"A", "B", "C"});
        const TaskChange change = command(which);
        otherProgramSaves({"A", "B theirs", "C"});
        ConflictAnswer answer;
        int asked = 0;
        if (choice >= 0) {
            answer = [&asked, choice](const TaskConflict &conflict) {
                ++asked;
                if (conflict.kind != TaskConflict::Kind::TaskEditedElsewhere || conflict.base.title != QLatin1String("B"))
                    return ConflictChoice::LeaveFile;
                return ConflictChoice(choice);
            };
        }
        const SyncResult saved = saveChange(change, answer);
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(asked, choice >= 0 ? 1 : 0);
        QCOMPARE(saved.keptEditedThere, keptEditedThere);
        QCOMPARE(titlesOnDisk(), expected);
    }

    // Another program put something there that is no task list: it is
    // replaced only when the user says so.
    void foreignFileIsReplacedOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("leave it") << int(ConflictChoice::LeaveFile) << false;
        QTest::newRow("replace it") << int(ConflictChoice::ReplaceFile) << true;
    }

    void foreignFileIsReplacedOnlyWhenAsked()
    {
        QFETCH(int, choice);
        QFETCH(bool, replaced);
        openWith({"A"});
        const TaskChange change = command(QStringLiteral("add"));
        const QByteArray foreign("Shopping list\r\nmilk\r\n");
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(foreign), foreign.size());
        }
        const SyncResult saved = saveChange(change, [choice](const TaskConflict &conflict) {
            return conflict.kind == TaskConflict::Kind::NotATaskFile ? ConflictChoice(choice) : ConflictChoice::KeepBoth;
        });
        QCOMPARE(bool(saved), replaced);
        if (replaced) {
            QCOMPARE(titlesOnDisk(), (QStringList{"A", "Mine"}));
        } else {
            QVERIFY(!saved.save.errorString.isEmpty());
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), foreign);
        }
    }

    // Every way the file can fail to load again: the store stays exactly
    // as it was, and the next save writes it back.
    void failedReloadChangesNothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("deleted") << QStringLiteral("missing");
        QTest::newRow("replaced by a folder") << QStringLiteral("folder");
        QTest::newRow("replaced by a pipe") << QStringLiteral("fifo");
        QTest::newRow("reading fails with an I/O error") << QStringLiteral("io-error");
        QTest::newRow("replaced by a file that is no task list") << QStringLiteral("foreign");
        QTest::newRow("mode 200, write only") << QStringLiteral("write-only");
    }

    void failedReloadChangesNothing()
    {
        QFETCH(QString, setup);
        openWith({"A", "B", "C"});
        const QByteArray held = serializeTasks(taskStore());
        QVERIFY(QFile::remove(path()));
        std::optional<testsupport::AsOrdinaryUser> ordinary;
        if (setup == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path()));
        } else if (setup == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(TaskFileName, 0600), 0);
        } else if (setup == QLatin1String("io-error")) {
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path()));
        } else if (setup == QLatin1String("foreign")) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("\x01\x02junk\r\n") > 0);
        } else if (setup == QLatin1String("write-only")) {
            QVERIFY(saveTasksTo(*storeOf({"X"}), path()));
            QVERIFY(QFile::setPermissions(path(), QFile::WriteOwner));
            ordinary.emplace(work->path()); // root reads a file of mode 200
        } else if (setup != QLatin1String("missing")) {
            QFAIL(qPrintable(QStringLiteral("unknown set-up %1").arg(setup)));
        }

        ::alarm(20);
        const LoadResult reread = reloadTasks();
        ::alarm(0);
        QVERIFY(reread.status != LoadResult::Status::Loaded);
        QCOMPARE(serializeTasks(taskStore()), held);

        // What the list shows reaches the disk once the file can take it.
        if (setup == QLatin1String("missing") || setup == QLatin1String("write-only")) {
            const SyncResult saved = saveChange(command(QStringLiteral("add")));
            QVERIFY2(saved, qPrintable(saved.save.errorString));
            QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(titlesOnDisk(), (QStringList{"A", "B", "C", "Mine"}));
        }
    }

    // Cancel drops what an editor typed, even when the file cannot be read.
    void discardEditsGoesBackToTheLastLoad()
    {
        openWith({"A", "B"});
        const QByteArray held = serializeTasks(taskStore());
        taskStore().sortMode = 12;
        QVERIFY(QFile::remove(path()));
        QVERIFY(QDir().mkdir(path()));
        taskStore().tasks[0].title = QStringLiteral("typed");
        taskStore().tasks[taskStore().taskCount++] = makeTask(QStringLiteral("new slot"));
        discardEdits();
        QVERIFY(!reloadTasks().nothingLost());
        QCOMPARE(serializeTasks(taskStore()), held);
        QCOMPARE(taskStore().sortMode, qint16(12));
    }

    // Cancel after a save that failed, with the file unreadable: the change
    // that waits for the disk stays in the list and goes with the next save.
    void discardKeepsAnUnsavedChange()
    {
        openWith({"A", "B"});
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner));
        QVERIFY(!saveChange(command(QStringLiteral("add"))));
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::rename(path(), QStringLiteral("aside")));
        QVERIFY(QDir().mkdir(path()));
        taskStore().tasks[0].title = QStringLiteral("typed");
        discardEdits();
        QVERIFY(!reloadTasks().nothingLost());
        QCOMPARE(titlesOf(taskStore()), (QStringList{"A", "B", "Mine"}));
        QVERIFY(QDir().rmdir(path()));
        QVERIFY(QFile::rename(QStringLiteral("aside"), path()));
        const SyncResult saved = saveChange(TaskChange());
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(titlesOnDisk(), (QStringList{"A", "B", "Mine"}));
    }

    // A save that failed keeps its change; the next one takes it along,
    // also on top of what another program has saved meanwhile.
    void unsavedChangeGoesWithTheNextSave()
    {
        openWith({"A", "B"});
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner));
        QVERIFY(!saveChange(command(QStringLiteral("delete"))));
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
        otherProgramSaves({"A", "B", "Theirs"});
        // The outside change shows, without bringing the deleted task back.
        QVERIFY(taskFileChanged());
        QVERIFY(reloadTasks().loaded());
        QCOMPARE(titlesOf(taskStore()), (QStringList{"A", "Theirs"}));
        const SyncResult saved = saveChange(command(QStringLiteral("add")));
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(titlesOnDisk(), (QStringList{"A", "Theirs", "Mine"}));
    }

    // Two programs each adding their own tasks in turns: none is lost. The
    // other one is a child process with a store and file state of its own.
    void twoProgramsSavingInTurns()
    {
        openWith({"Start"});
        int toChild[2];
        int toParent[2];
        QCOMPARE(::pipe(toChild), 0);
        QCOMPARE(::pipe(toParent), 0);
        constexpr int Turns = 5;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            char token = 0;
            for (int i = 0; i < Turns; ++i) {
                if (::read(toChild[0], &token, 1) != 1)
                    ::_exit(2);
                TaskStore &store = taskStore();
                store.tasks[store.taskCount++] = makeTask(QStringLiteral("Other %1").arg(i), qint16(i + 1));
                if (!saveChange(TaskChange::added(store.tasks[store.taskCount - 1])))
                    ::_exit(1);
                if (::write(toParent[1], "x", 1) != 1)
                    ::_exit(2);
            }
            ::_exit(0);
        }
        char token = 0;
        for (int i = 0; i < Turns; ++i) {
            TaskStore &store = taskStore();
            store.tasks[store.taskCount++] = makeTask(QStringLiteral("This %1").arg(i), qint16(i + 1));
            QVERIFY(saveChange(TaskChange::added(store.tasks[store.taskCount - 1])));
            QCOMPARE(::write(toChild[1], "x", 1), ssize_t(1));
            QCOMPARE(::read(toParent[0], &token, 1), ssize_t(1));
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QStringList titles = titlesOnDisk();
        titles.sort();
        QStringList expected{"Start"};
        for (int i = 0; i < Turns; ++i)
            expected << QStringLiteral("Other %1").arg(i) << QStringLiteral("This %1").arg(i);
        expected.sort();
        QCOMPARE(titles, expected);
    }

    // Saves one after another write the store as a write from scratch
    // would, keep it as what a Cancel goes back to, and merge with it what
    // another program wrote in between, edits and additions of its own.
    void savesInARowKeepTheirBase()
    {
        openWith({"A", "B", "C", "D", "E"});
        TaskStore &store = taskStore();
        for (int step = 0; step < 12; ++step) {
            Task &task = store.tasks[step % store.taskCount];
            const Task before = task;
            task.forName = QStringLiteral("Edited %1").arg(step);
            TaskChange change = TaskChange::edited(before, task);
            if (step % 4 == 3) {
                store.tasks[store.taskCount++] = makeTask(QStringLiteral("Added %1").arg(step));
                change = TaskChange::added(store.tasks[store.taskCount - 1]);
            }
            const bool outside = step % 3 == 2;
            const QString theirs = QStringLiteral("Theirs %1").arg(step);
            if (outside) {
                auto other = std::make_unique<TaskStore>();
                QVERIFY(loadTasksFrom(*other, path()).loaded());
                other->tasks[other->taskCount - 1].description = theirs;
                other->tasks[other->taskCount++] = makeTask(theirs);
                QVERIFY(saveTasksTo(*other, path()));
            }
            const SyncResult saved = saveChange(change);
            QVERIFY2(saved, qPrintable(saved.save.errorString));
            QCOMPARE(saved.merged, outside);
            const QByteArray written = testsupport::readFile(path());
            QCOMPARE(written, serializeTasks(store));
            if (outside) {
                QVERIFY(titlesOf(store).contains(theirs));
                QVERIFY(written.contains("\r\ndes=" + theirs.toLatin1() + "\r\n"));
            }
            QVERIFY(written.contains("\r\nfor=Edited " + QByteArray::number(step) + "\r\n"));
            store.tasks[0].title = QStringLiteral("Typed, then cancelled");
            discardEdits();
            QCOMPARE(serializeTasks(store), written);
        }
    }

    // What each side did to a task of the base, and what the merge makes
    // of it: asked only when both changed it differently.
    void mergeRecordByRecord_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("expected"); // titles, "~" and the description where it matters
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("told"); // the counts: kept changed, already gone, kept edited
        QTest::addColumn<bool>("onTop");  // something of theirs kept beside mine
        QTest::newRow("edited here, description changed there: asked, both kept")
            << QStringList{"A", "B", "C"} << "edit" << QStringList{"A", "B~changed there", "C"}
            << QStringList{"A", "B~changed there", "C", "B edited"} << 1 << "0 0 0" << true;
        QTest::newRow("the same edit on both sides: taken once, unasked")
            << QStringList{"A", "B", "C"} << "edit" << QStringList{"A", "B edited~About B", "C"}
            << QStringList{"A", "B edited", "C"} << 0 << "0 0 0" << false;
        QTest::newRow("edited here, deleted there: mine kept, unasked")
            << QStringList{"A", "B", "C"} << "edit" << QStringList{"A", "C"} << QStringList{"A", "C", "B edited"} << 0
            << "0 0 1" << false;
        QTest::newRow("deleted on both sides: gone, and told so")
            << QStringList{"A", "B", "C"} << "delete" << QStringList{"A", "C"} << QStringList{"A", "C"} << 0 << "0 1 0" << false;
        QTest::newRow("deleted here, description changed there: kept")
            << QStringList{"A", "B", "C"} << "delete" << QStringList{"A", "B~changed there", "C"}
            << QStringList{"A", "B~changed there", "C"} << 0 << "1 0 0" << true;
        QTest::newRow("the same task added on both sides: once")
            << QStringList{"A", "B", "C"} << "add" << QStringList{"A", "B", "C", "Mine"}
            << QStringList{"A", "B", "C", "Mine"} << 0 << "0 0 0" << false;
        QTest::newRow("one of two identical tasks deleted here: the other stays")
            << QStringList{"A", "B", "B"} << "delete" << QStringList{"A", "B", "B", "Theirs"}
            << QStringList{"A", "B", "Theirs"} << 0 << "0 0 0" << true;
        QTest::newRow("one of two identical tasks deleted on each side: one deleted")
            << QStringList{"A", "B", "B"} << "delete" << QStringList{"A", "B"} << QStringList{"A", "B"} << 0 << "0 1 0" << false;
        QTest::newRow("a second identical task added there: both stay")
            << QStringList{"A", "B"} << "edit" << QStringList{"A", "B", "A"} << QStringList{"A", "B edited", "A"} << 0
            << "0 0 0" << true;
    }

    void mergeRecordByRecord()
    {
        QFETCH(QStringList, base);
        QFETCH(QString, which);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, expected);
        QFETCH(int, asked);
        QFETCH(QString, told);
        QFETCH(bool, onTop);
        otherProgramSavesTasks(base);
        QVERIFY(loadTasks().loaded());
        const TaskChange change = command(which);
        otherProgramSavesTasks(theirs);
        int questions = 0;
        const SyncResult saved = saveChange(change, [&questions](const TaskConflict &conflict) {
            ++questions;
            return conflict.kind == TaskConflict::Kind::TaskEditedElsewhere ? ConflictChoice::KeepBoth
                                                                              : ConflictChoice::LeaveFile;
        });
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(questions, asked);
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(saved.keptEditedThere).arg(saved.alreadyGone).arg(saved.keptEditedHere), told);
        auto disk = std::make_unique<TaskStore>();
        QVERIFY(loadTasksFrom(*disk, path()).loaded());
        QStringList onDisk;
        for (int i = 0; i < disk->taskCount; ++i) {
            const Task &task = disk->tasks[i];
            const bool ownText = task.description == QStringLiteral("About ") + task.title.section(QLatin1Char(' '), 0, 0);
            onDisk << (ownText ? task.title : task.title + QLatin1Char('~') + task.description);
        }
        QCOMPARE(onDisk, expected);
        QCOMPARE(serializeTasks(taskStore()), serializeTasks(*disk));
        QCOMPARE(saved.changesOnTop, onTop);
    }

    // The rule editor's Ok saves every rule, but only the rules it changed
    // go on top of the file.
    void rulesMergeOneByOne_data()
    {
        QTest::addColumn<int>("mineAt");   // the rule changed here
        QTest::addColumn<int>("theirsAt"); // the rule changed there
        QTest::addColumn<QList<qint16>>("expected"); // values of the rules in the file
        QTest::addColumn<int>("asked");
        QTest::newRow("different rules") << 0 << 1 << QList<qint16>{30, 20, 3} << 0;
        QTest::newRow("the same rule, differently: asked, both kept") << 0 << 0 << QList<qint16>{40, 2, 3, 30} << 1;
        QTest::newRow("one deleted here, another changed there") << -1 << 1 << QList<qint16>{20, 3} << 0;
    }

    void rulesMergeOneByOne()
    {
        QFETCH(int, mineAt);
        QFETCH(int, theirsAt);
        QFETCH(QList<qint16>, expected);
        QFETCH(int, asked);
        auto three = storeOf({"A"});
        three->ruleCount = 3;
        for (int i = 0; i < 3; ++i) {
            three->rules[i].value = qint16(i + 1);
            three->rules[i].unit = QStringLiteral("d");
            three->rules[i].color = 255 << (8 * i);
        }
        QVERIFY(saveTasksTo(*three, path()));
        QVERIFY(loadTasks().loaded());
        TaskStore &store = taskStore();
        if (mineAt >= 0) {
            store.rules[mineAt].value = 30;
        } else {
            store.rules[0] = store.rules[1];
            store.rules[1] = store.rules[2];
            store.ruleCount = 2;
        }
        three->rules[theirsAt].value = qint16(theirsAt == mineAt ? 40 : 20);
        QVERIFY(saveTasksTo(*three, path()));
        int questions = 0;
        const SyncResult saved = saveChange(TaskChange::rulesReplaced(), [&questions](const TaskConflict &conflict) {
            ++questions;
            return conflict.kind == TaskConflict::Kind::RuleEditedElsewhere ? ConflictChoice::KeepBoth
                                                                              : ConflictChoice::LeaveFile;
        });
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(questions, asked);
        auto disk = std::make_unique<TaskStore>();
        QVERIFY(loadTasksFrom(*disk, path()).loaded());
        QList<qint16> values;
        for (int i = 0; i < disk->ruleCount; ++i)
            values << disk->rules[i].value;
        QCOMPARE(values, expected);
    }

    // A save tried again after it failed, or a Cancel after it, carries the
    // change once: what is saved is the store as the last command left it.
    void retriesCountOnce_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("new task, Ok failed three times") << "add" << false << QStringList{"A", "B", "C", "Mine 3"};
        QTest::newRow("edit, Ok failed three times") << "edit" << false << QStringList{"A", "B 3", "C"};
        QTest::newRow("edit, Ok failed three times, then Cancel") << "edit" << true << QStringList{"A", "B 3", "C"};
        QTest::newRow("new task, Ok failed three times, then Cancel") << "add" << true << QStringList{"A", "B", "C", "Mine 3"};
    }

    void retriesCountOnce()
    {
        QFETCH(QString, which);
        QFETCH(bool, cancel);
        QFETCH(QStringList, expected);
        openWith({"A", "B", "C"});
        setSettleWait(30);
        TaskStore &store = taskStore();
        const int at = which == QLatin1String("add") ? store.taskCount++ : indexOf(QStringLiteral("B"));
        const Task original = which == QLatin1String("add") ? makeTask(QStringLiteral("Mine")) : store.tasks[at];
        {
            // Held open for writing, the file takes no save.
            QFile holder(path());
            QVERIFY(holder.open(QIODevice::Append));
            for (int attempt = 1; attempt <= 3; ++attempt) {
                store.tasks[at] = original;
                store.tasks[at].title = original.title + QStringLiteral(" %1").arg(attempt);
                const TaskChange change = which == QLatin1String("add") ? TaskChange::added(store.tasks[at])
                                                                         : TaskChange::edited(original, store.tasks[at]);
                const SyncResult saved = saveChange(change);
                QVERIFY(!saved);
                QVERIFY(saved.unsettled);
            }
        }
        if (cancel) {
            store.tasks[0].title = QStringLiteral("typed, then cancelled");
            discardEdits();
            QCOMPARE(titlesOf(store), expected);
        }
        QVERIFY(saveChange(TaskChange()));
        QCOMPARE(titlesOnDisk(), expected);
        QCOMPARE(titlesOf(store), expected);
        setSettleWait(3000);
    }

    // Cancel after a failed save and a failed reload: the waiting change is
    // in the list once, not once more for the reload's attempt.
    void cancelAfterAFailedReloadAppliesNothingTwice()
    {
        openWith({"A", "B"});
        setSettleWait(30);
        {
            QFile holder(path());
            QVERIFY(holder.open(QIODevice::Append));
            QVERIFY(!saveChange(command(QStringLiteral("add"))));
        }
        setSettleWait(3000);
        QVERIFY(QFile::rename(path(), QStringLiteral("aside")));
        QVERIFY(QDir().mkdir(path()));
        QVERIFY(!reloadTasks().nothingLost());
        discardEdits();
        QCOMPARE(titlesOf(taskStore()), (QStringList{"A", "B", "Mine"}));
        discardEdits();
        QCOMPARE(titlesOf(taskStore()), (QStringList{"A", "B", "Mine"}));
        QVERIFY(QDir().rmdir(path()));
        QVERIFY(QFile::rename(QStringLiteral("aside"), path()));
        QVERIFY(saveChange(TaskChange()));
        QCOMPARE(titlesOnDisk(), (QStringList{"A", "B", "Mine"}));
    }

    // Another program has truncated the file and is still writing it: a save
    // waits, and saves nothing over it when the writer does not finish in
    // time; once it has, the change goes on top of all it wrote.
    void writerStillWritingIsWaitedFor_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("delete") << "delete" << QStringList{"A", "C", "D", "E"};
        QTest::newRow("add") << "add" << QStringList{"A", "B", "C", "D", "E", "Mine"};
        QTest::newRow("emptied, not yet written") << "empty" << QStringList{"A", "B", "C", "D", "E", "Mine"};
    }

    void writerStillWritingIsWaitedFor()
    {
        QFETCH(QString, which);
        QFETCH(QStringList, expected);
        openWith({"A", "B", "C"});
        const QByteArray whole = serializeTasks(*storeOf({"A", "B", "C", "D", "E"}));
        const qsizetype half = which == QLatin1String("empty") ? 0 : whole.size() / 2;
        const TaskChange change = command(which == QLatin1String("delete") ? which : QStringLiteral("add"));
        setSettleWait(50);
        SlowWriter writer(whole.left(half));
        const SyncResult early = saveChange(change);
        QVERIFY(!early);
        QVERIFY(early.unsettled);
        QVERIFY2(early.save.errorString.contains(QLatin1String("still writing")), qPrintable(early.save.errorString));
        QCOMPARE(testsupport::readFile(path()), whole.left(half)); // nothing written over it
        writer.finish(whole.mid(half));
        setSettleWait(3000);
        const SyncResult saved = saveChange(TaskChange());
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QVERIFY(saved.changesOnTop);
        QCOMPARE(titlesOnDisk(), expected);
    }

    // Another program saved by rename, and a third now writes that file in
    // place, closing between its steps: though it is another inode than the
    // one read here, it is not whole yet.
    void inPlaceWriteIntoAnotherInodeIsWaitedFor()
    {
        openWith({"A", "B", "C"});
        otherProgramSaves({"A", "B", "C", "D"});
        const QByteArray whole = serializeTasks(*storeOf({"A", "B", "C", "D", "E"}));
        QVERIFY(testsupport::writeFile(path(), whole.left(whole.size() / 2)));
        // As if that write came 1.1 s after the rename: older than a file
        // renamed in just after it was written, and the save right after it.
        struct stat written {};
        QCOMPARE(::stat(TaskFileName, &written), 0);
        struct timespec times[2] = {written.st_atim, written.st_mtim};
        times[1].tv_sec += 1;
        times[1].tv_nsec += 100000000;
        if (times[1].tv_nsec >= 1000000000) {
            times[1].tv_nsec -= 1000000000;
            ++times[1].tv_sec;
        }
        QCOMPARE(::utimensat(AT_FDCWD, TaskFileName, times, 0), 0);
        const testsupport::FileClockAhead later(1100);
        setSettleWait(20);
        const SyncResult early = saveChange(command(QStringLiteral("add")));
        setSettleWait(3000);
        QVERIFY(!early);
        QVERIFY(early.unsettled);
        QCOMPARE(testsupport::readFile(path()), whole.left(whole.size() / 2));
    }

    // The file suddenly holds far fewer tasks: the list is not given up
    // without the user's word, and an empty file can still be accepted.
    void shrunkFileIsAskedAbout_data()
    {
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<int>("answer"); // -1: nobody to ask
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"A", "B", "C", "D", "Mine"};
        QTest::newRow("emptied, write my list back") << QStringList{} << int(ConflictChoice::WriteBack) << all;
        QTest::newRow("emptied, nobody to ask: written back") << QStringList{} << -1 << all;
        QTest::newRow("emptied, take the file") << QStringList{} << int(ConflictChoice::TakeFile) << QStringList{"Mine"};
        QTest::newRow("one of four left, take the file") << QStringList{"C"} << int(ConflictChoice::TakeFile)
                                                          << QStringList{"C", "Mine"};
        QTest::newRow("one of four left and changed, write my list back")
            << QStringList{"C~changed there"} << int(ConflictChoice::WriteBack) << QStringList{"C", "A", "B", "D", "Mine"};
    }

    void shrunkFileIsAskedAbout()
    {
        QFETCH(QStringList, theirs);
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        openWith({"A", "B", "C", "D"});
        const TaskChange change = command(QStringLiteral("add"));
        if (theirs.isEmpty())
            QVERIFY(testsupport::writeFile(path(), QByteArray()));
        else
            otherProgramSavesTasks(theirs);
        QList<TaskConflict> asked;
        ConflictAnswer reply;
        if (answer >= 0) {
            reply = [&asked, answer](const TaskConflict &conflict) {
                asked << conflict;
                return ConflictChoice(answer);
            };
        }
        const SyncResult saved = saveChange(change, reply);
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(titlesOnDisk(), expected);
        const int c = indexOf(QStringLiteral("C"));
        if (theirs.value(0).contains(QLatin1Char('~')) && c >= 0)
            QCOMPARE(taskStore().tasks[c].description, QStringLiteral("changed there")); // kept, not reverted
        if (answer >= 0) {
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked[0].kind, TaskConflict::Kind::FileShrank);
            QCOMPARE(asked[0].tasksBefore, 4);
            QCOMPARE(asked[0].tasksNow, int(theirs.size()));
        }
    }

    // Another program writes the file while a question about it is open:
    // the answer was about the file as it was, so the save reads it again
    // and merges that, asking only what it did not ask before.
    void answerAppliesToTheFileAskedAbout_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("asked");
        const QStringList whole{"A", "B", "C", "D", "E", "F", "G", "H", "V", "W", "X", "Y", "Z", "Mine"};
        QTest::newRow("emptied, take the file; written back whole with more meanwhile")
            << "shrank" << int(ConflictChoice::TakeFile) << whole << 1;
        QTest::newRow("emptied, write my list back; written back whole with more meanwhile")
            << "shrank" << int(ConflictChoice::WriteBack) << whole << 1;
        QTest::newRow("changed on both sides, keep both; tasks added meanwhile")
            << "conflict" << int(ConflictChoice::KeepBoth)
            << QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "V", "W", "X", "Y", "Z", "B edited"} << 1;
        QTest::newRow("changed on both sides, discard mine; tasks added meanwhile")
            << "conflict" << int(ConflictChoice::DiscardMine)
            << QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "V", "W", "X", "Y", "Z"} << 1;
    }

    void answerAppliesToTheFileAskedAbout()
    {
        QFETCH(QString, question);
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        QFETCH(int, asked);
        const QStringList eight{"A", "B", "C", "D", "E", "F", "G", "H"};
        openWith(eight);
        QStringList theirs = eight;
        TaskChange change;
        if (question == QLatin1String("shrank")) {
            change = command(QStringLiteral("add"));
            QVERIFY(testsupport::writeFile(path(), QByteArray()));
        } else {
            change = command(QStringLiteral("edit"));
            theirs[1] = QStringLiteral("B~changed there");
            otherProgramSavesTasks(theirs);
        }
        int questions = 0;
        const SyncResult saved = saveChange(change, [&](const TaskConflict &) {
            // While the box is open, the other program writes its list whole, with five more.
            if (++questions == 1)
                otherProgramSavesTasks(theirs + QStringList{"V", "W", "X", "Y", "Z"});
            return ConflictChoice(answer);
        });
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(questions, asked);
        QCOMPARE(titlesOnDisk(), expected);
        QCOMPARE(titlesOf(taskStore()), expected);
        QCOMPARE(taskStore().ruleCount, qint16(1));
        QVERIFY(saved.changesOnTop);
    }

    // A complete write by another program after the save read the file and
    // before it renamed its own into place is merged, not replaced.
    void writeJustBeforeTheRenameIsMerged_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("add") << "add" << QStringList{"A", "B", "C", "Theirs", "Mine"};
        QTest::newRow("delete") << "delete" << QStringList{"A", "C", "Theirs"};
    }

    void writeJustBeforeTheRenameIsMerged()
    {
        QFETCH(QString, which);
        QFETCH(QStringList, expected);
        openWith({"A", "B", "C"});
        int writes = 0;
        setBeforeReplaceHook([&] {
            if (++writes == 1)
                otherProgramSaves({"A", "B", "C", "Theirs"});
        });
        const SyncResult saved = saveChange(command(which));
        setBeforeReplaceHook({});
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(titlesOnDisk(), expected);
        QCOMPARE(titlesOf(taskStore()), expected);
        QVERIFY(saved.merged);
    }

    // A file of 20 tasks and two rules cut short (a sync or a copy that
    // stopped), or that lost half of its tasks: asked about, never taken
    // as it is unasked, while idle or at a save.
    void halfFileIsAskedAbout_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer"); // -1: followed while idle
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("tasks");  // in the file after the save; the list while idle
        QTest::addColumn<int>("rules");
        QTest::newRow("cut at its middle, idle") << "middle" << -1 << true << 20 << 2;
        QTest::newRow("cut at its middle, write my list back") << "middle" << int(ConflictChoice::WriteBack) << true << 21 << 2;
        QTest::newRow("cut at its middle, take the file") << "middle" << int(ConflictChoice::TakeFile) << true << 11 << 0;
        QTest::newRow("cut after a task, its rules lost, idle") << "after a task" << -1 << false << 20 << 2;
        QTest::newRow("cut after a task, its rules lost, write my list back")
            << "after a task" << int(ConflictChoice::WriteBack) << false << 21 << 2;
        QTest::newRow("half the tasks deleted, written whole, idle") << "half deleted" << -1 << false << 20 << 2;
        QTest::newRow("half the tasks deleted, take the file")
            << "half deleted" << int(ConflictChoice::TakeFile) << false << 11 << 2;
    }

    void halfFileIsAskedAbout()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(bool, cut);
        QFETCH(int, tasks);
        QFETCH(int, rules);
        QStringList titles;
        for (int i = 1; i <= 20; ++i)
            titles << QStringLiteral("Task %1").arg(i, 2, 10, QLatin1Char('0'));
        auto full = storeOf(titles);
        full->rules[1] = full->rules[0];
        full->rules[1].value = 7;
        full->ruleCount = 2;
        const QByteArray bytes = serializeTasks(*full);
        QVERIFY(testsupport::writeFile(path(), bytes));
        QVERIFY(loadTasks().loaded());
        if (how == QLatin1String("middle")) {
            QVERIFY(testsupport::writeFile(path(), bytes.left(bytes.size() / 2)));
        } else if (how == QLatin1String("after a task")) {
            QVERIFY(testsupport::writeFile(path(), bytes.left(bytes.indexOf("ttl=Task 11\r\n"))));
        } else {
            full->taskCount = 10;
            QVERIFY(saveTasksTo(*full, path()));
        }
        const testsupport::FileClockAhead later(60); // written in place: past the quiet time
        if (answer < 0) {
            const ReloadResult reread = reloadTasks(false, 1000);
            QVERIFY(reread.shrank);
            QCOMPARE(reread.cut, cut);
            QCOMPARE(reread.tasksBefore, 20);
            QCOMPARE(taskStore().taskCount, qint16(tasks));
            QCOMPARE(taskStore().ruleCount, qint16(rules));
            return;
        }
        QList<TaskConflict> asked;
        const SyncResult saved = saveChange(command(QStringLiteral("add")), [&](const TaskConflict &conflict) {
            asked << conflict;
            return ConflictChoice(answer);
        });
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, TaskConflict::Kind::FileShrank);
        QCOMPARE(asked[0].cut, cut);
        auto disk = std::make_unique<TaskStore>();
        QVERIFY(loadTasksFrom(*disk, path()).loaded());
        QCOMPARE(disk->taskCount, qint16(tasks));
        QCOMPARE(disk->ruleCount, qint16(rules));
        QCOMPARE(titlesOf(*disk).last(), QStringLiteral("Mine"));
    }

    // A file beyond the list's capacity: the records that found no slot are
    // shown nowhere, so no save drops them until the user says so.
    void recordsBeyondCapacityAreNotDroppedUnasked_data()
    {
        QTest::addColumn<int>("answer"); // -1: nobody to ask
        QTest::addColumn<bool>("saved");
        QTest::newRow("nobody to ask: nothing saved") << -1 << false;
        QTest::newRow("don't save") << int(ConflictChoice::LeaveFile) << false;
        QTest::newRow("save without them") << int(ConflictChoice::ReplaceFile) << true;
    }

    void recordsBeyondCapacityAreNotDroppedUnasked()
    {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QStringList titles;
        for (int i = 0; i < 1500; ++i)
            titles << QStringLiteral("T%1").arg(i);
        QByteArray bytes = serializeTasks(*storeOf(titles.mid(0, MaxTasks)));
        QByteArray rest;
        for (const QString &title : titles.mid(MaxTasks))
            rest += "ttl=" + title.toLatin1() + "\r\nact=addtask\r\n";
        bytes.insert(bytes.indexOf("[Alerts]"), rest);
        QVERIFY(testsupport::writeFile(path(), bytes));
        const LoadResult loaded = loadTasks();
        QVERIFY(loaded.tooManyRecords);
        QCOMPARE(loaded.recordsBeyond, 499);
        QList<TaskConflict> asked;
        ConflictAnswer reply;
        if (answer >= 0) {
            reply = [&](const TaskConflict &conflict) {
                asked << conflict;
                return ConflictChoice(answer);
            };
        }
        TaskStore &store = taskStore();
        const Task before = store.tasks[0];
        store.tasks[0].title = QStringLiteral("T0 edited");
        const SyncResult result = saveChange(TaskChange::edited(before, store.tasks[0]), reply);
        QCOMPARE(bool(result), saved);
        QCOMPARE(result.declined, !saved && answer >= 0);
        QCOMPARE(taskChangesWaiting(), !saved);
        if (answer >= 0) {
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked[0].kind, TaskConflict::Kind::TooManyRecords);
            QCOMPARE(asked[0].beyond, 499);
        }
        if (!saved) {
            QCOMPARE(testsupport::readFile(path()), bytes);
            return;
        }
        QCOMPARE(titlesOnDisk().size(), MaxTasks);
        QCOMPARE(titlesOnDisk().value(0), QStringLiteral("T0 edited"));
        // Nothing beyond any more: the next save asks nothing.
        asked.clear();
        const Task gone = store.tasks[0];
        std::move(store.tasks.begin() + 1, store.tasks.begin() + store.taskCount, store.tasks.begin());
        --store.taskCount;
        QVERIFY(saveChange(TaskChange::deleted(gone), reply));
        QVERIFY(asked.isEmpty());
        QCOMPARE(titlesOnDisk().size(), MaxTasks - 1);
    }

    // Another program empties the file and appends its new contents in ten
    // pieces, closing the file in between (a shell's >> in a loop), and an
    // Ok comes in the middle: wherever it lands, nothing it wrote and
    // nothing typed here is lost or doubled once the window has followed
    // the file. The writer either keeps to its own pace (a gap below the
    // quiet time: the save waits it out), or waits after its first piece
    // until this side lets it go on: once the save is done, or in the
    // instant before the save replaces the file.
    void appendingWriterMeetsASave_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("when"); // "20 ms apart", "after the save", "during the save"
        QTest::addColumn<QStringList>("expected");
        const QStringList theirs{"A", "B", "C", "D", "E", "F", "G", "H", "X", "Y"};
        for (const char *when : {"20 ms apart", "after the save", "during the save"}) {
            const QString at = QStringLiteral(", ") + QLatin1String(when);
            QTest::newRow(qPrintable(QStringLiteral("edit") + at))
                << "edit" << when << QStringList{"A", "B edited", "C", "D", "E", "F", "G", "H", "X", "Y"};
            QTest::newRow(qPrintable(QStringLiteral("delete") + at))
                << "delete" << when << QStringList{"A", "C", "D", "E", "F", "G", "H", "X", "Y"};
            QTest::newRow(qPrintable(QStringLiteral("add") + at)) << "add" << when << theirs + QStringList{"Mine"};
        }
    }

    void appendingWriterMeetsASave()
    {
        QFETCH(QString, which);
        QFETCH(QString, when);
        QFETCH(QStringList, expected);
        const bool paced = when == QLatin1String("20 ms apart");
        // B is in the second piece, so the Ok after the first meets a file without it.
        openWith({"A", "B", "C", "D", "E", "F", "G", "H"});
        const QByteArray whole = serializeTasks(*storeOf({"A", "B", "C", "D", "E", "F", "G", "H", "X", "Y"}));
        QList<QByteArray> pieces;
        for (int i = 0; i < 10; ++i)
            pieces << whole.mid(whole.size() * i / 10, whole.size() * (i + 1) / 10 - whole.size() * i / 10);
        // The writer says when a piece is on disk; unless paced, it waits
        // for a word before its second piece and before its third.
        int done[2];
        int go[2];
        QCOMPARE(::pipe(done), 0);
        QCOMPARE(::pipe(go), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(done[0]);
            ::close(go[1]);
            ::close(::open(TaskFileName, O_WRONLY | O_TRUNC));
            char word = 0;
            for (int i = 0; i < pieces.size(); ++i) {
                if (!paced && (i == 1 || i == 2) && ::read(go[0], &word, 1) != 1)
                    ::_exit(1);
                const int fd = ::open(TaskFileName, O_WRONLY | O_APPEND);
                (void)!::write(fd, pieces[i].constData(), size_t(pieces[i].size()));
                ::close(fd);
                (void)!::write(done[1], "1", 1);
                if (paced)
                    ::usleep(20000);
            }
            ::_exit(0);
        }
        ::close(done[1]);
        ::close(go[0]);
        const auto pieceWritten = [&] {
            char word = 0;
            return ::read(done[0], &word, 1) == 1;
        };
        const auto nextPiece = [&] { return ::write(go[1], "1", 1) == 1 && pieceWritten(); };
        QVERIFY(pieceWritten());
        if (paced)
            QTest::qWait(60); // the first piece has settled as far as the quiet time goes
        // Once: a save that finds the file moved reads it again.
        bool sent = false;
        bool written = false;
        const testsupport::Hooked during(setBeforeReplaceHook, [&] {
            if (when == QLatin1String("during the save") && !sent) {
                sent = true;
                written = nextPiece();
            }
        });
        // Not paced, the save waits for the first piece to settle.
        (void)saveChange(command(which));
        if (when == QLatin1String("during the save"))
            QVERIFY(sent && written);
        if (!paced) {
            if (when == QLatin1String("after the save"))
                QVERIFY(nextPiece());
            QVERIFY(nextPiece());
        }
        ::close(go[1]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::close(done[0]);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The window follows the file, and saves a change that waits.
        for (int i = 0; i < 100; ++i) {
            const ReloadResult reread = reloadTasks(false, 1000);
            if (!reread.busy && !taskChangesWaiting())
                break;
            if (!reread.busy)
                (void)saveWaitingChange({}, 1000);
        }
        QStringList onDisk = titlesOnDisk();
        QStringList shown = titlesOf(taskStore());
        onDisk.sort();
        shown.sort();
        expected.sort();
        QCOMPARE(onDisk, expected);
        QCOMPARE(shown, expected);
        QCOMPARE(taskStore().ruleCount, qint16(1));
    }

    // While idle the same file is not taken: the reload says so and leaves
    // the store; taking it is the user's choice.
    void shrunkFileIsNotReloadedUnasked()
    {
        openWith({"A", "B", "C", "D"});
        QVERIFY(testsupport::writeFile(path(), QByteArray()));
        const ReloadResult reread = reloadTasks(false, 1000);
        QVERIFY(reread.shrank);
        QVERIFY(!reread.updated);
        QCOMPARE(reread.tasksBefore, 4);
        QCOMPARE(reread.tasksNow, 0);
        QCOMPARE(titlesOf(taskStore()), (QStringList{"A", "B", "C", "D"}));
        QVERIFY(testsupport::readFile(path()).isEmpty());
        QVERIFY(reloadTasks(true, 1000).updated);
        QCOMPARE(taskStore().taskCount, qint16(0));
    }

    // "Write my list back" brings back what the file lost, and keeps what
    // another program changed in what it kept.
    void writeBackKeepsWhatTheFileChanged()
    {
        openWith({"A", "B", "C", "D"});
        otherProgramSavesTasks({"C~changed there"});
        QVERIFY(reloadTasks(false, 1000).shrank);
        const SyncResult written = writeBackTasks();
        QVERIFY2(written, qPrintable(written.save.errorString));
        QCOMPARE(titlesOnDisk(), (QStringList{"C", "A", "B", "D"}));
        QCOMPARE(taskStore().tasks[indexOf(QStringLiteral("C"))].description, QStringLiteral("changed there"));
        QCOMPARE(taskStore().ruleCount, qint16(1));
    }

    // What a command costs in reads and parses of the file: a file that its
    // stamp shows unchanged is not read, one whose bytes show it unchanged
    // is not parsed, and another program's change is read once, also when
    // it is followed (the look at the file and the reload share the read).
    void fileIsReadOnce_data()
    {
        QTest::addColumn<QString>("since");   // what happened since the load
        QTest::addColumn<QString>("command"); // "save", or "follow" as the follower and the window do
        QTest::addColumn<int>("reads"); // at most: a slow sync to disk may leave a save's stamp settled already
        QTest::addColumn<int>("parses");
        QTest::addColumn<bool>("changed");
        QTest::newRow("save, stamp settled") << "settled" << "save" << 0 << 0 << false;
        QTest::newRow("save right after a save") << "saved" << "save" << 1 << 0 << false;
        // Theirs, and the base for the merge.
        QTest::newRow("save over another program's change") << "theirs" << "save" << 1 << 2 << true;
        QTest::newRow("follow, stamp settled, nothing new") << "settled" << "follow" << 0 << 0 << false;
        QTest::newRow("follow right after a save, nothing new") << "saved" << "follow" << 1 << 0 << false;
        // Nothing unsaved here: the file is the merge, and only it is parsed.
        QTest::newRow("follow another program's change") << "theirs" << "follow" << 1 << 1 << true;
        // The base is the store as saved: only theirs is parsed.
        QTest::newRow("follow a write in place right after a save") << "in place" << "follow" << 1 << 1 << true;
    }

    void fileIsReadOnce()
    {
        QFETCH(QString, since);
        QFETCH(QString, command);
        QFETCH(int, reads);
        QFETCH(int, parses);
        QFETCH(bool, changed);
        openWith({"A", "B"});
        {
            // Past the tick of the file's write: once the bytes matched,
            // the stamp decides alone.
            const testsupport::FileClockAhead later(150);
            QVERIFY(!taskFileChanged());
        }
        if (since != QLatin1String("settled") && since != QLatin1String("theirs"))
            QVERIFY(saveChange(::command(QStringLiteral("edit"))));
        if (since == QLatin1String("theirs"))
            otherProgramSaves({"A", "B", "Theirs"});
        std::optional<testsupport::FileClockAhead> later;
        if (since == QLatin1String("in place")) {
            QByteArray other = testsupport::readFile(path());
            other.replace("ttl=A\r\n", "ttl=Z\r\n");
            QVERIFY(testsupport::writeFile(path(), other));
            later.emplace(150); // as the follower waits for the writes to stop
        }
        taskFileCounts() = TaskFileCounts();
        if (command == QLatin1String("save")) {
            const SyncResult saved = saveChange(::command(QStringLiteral("add")));
            QVERIFY2(saved, qPrintable(saved.save.errorString));
            QCOMPARE(saved.merged, changed);
        } else {
            const bool looked = taskFileChanged();
            QCOMPARE(looked && reloadTasks().updated, changed);
        }
        QVERIFY2(taskFileCounts().reads <= reads, qPrintable(QString::number(taskFileCounts().reads)));
        QCOMPARE(taskFileCounts().parses, parses);
        const QStringList titles = titlesOf(taskStore());
        QCOMPARE(titles.contains(QStringLiteral("Theirs")) || titles.contains(QStringLiteral("Z")), changed);
    }

    // An outside change that leaves size and mtime as they were is still
    // seen: by the ctime, and within a clock tick of the last save by the
    // contents.
    void outsideChangeIsSeen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("looked"); // the inode or the racy stamp sends the follower to read
        QTest::addColumn<bool>("changed");
        QTest::newRow("same size, mtime put back") << "mtime back" << true << true;
        QTest::newRow("same size and mtime, right after the save") << "racy" << true << true;
        QTest::newRow("nothing written") << "nothing" << false << false;
        QTest::newRow("same bytes written again, mtime put back") << "same bytes" << true << false;
    }

    void outsideChangeIsSeen()
    {
        QFETCH(QString, how);
        QFETCH(bool, looked);
        QFETCH(bool, changed);
        openWith({"A", "B"});
        QVERIFY(saveChange(command(QStringLiteral("edit"))));
        const QByteArray mine = testsupport::readFile(path());
        struct stat before {};
        QCOMPARE(::stat(TaskFileName, &before), 0);
        if (how != QLatin1String("nothing")) {
            QByteArray other = mine;
            if (how != QLatin1String("same bytes"))
                other.replace("ttl=A\r\n", "ttl=Z\r\n");
            QCOMPARE(other.size(), mine.size());
            if (how == QLatin1String("mtime back"))
                QTest::qWait(150); // past the tick, so the ctime differs
            QVERIFY(testsupport::writeFile(path(), other));
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, TaskFileName, times, 0), 0);
        }
        QCOMPARE(taskFileChanged(), looked);
        const ReloadResult reread = reloadTasks(false, 1000);
        QVERIFY(reread.loaded());
        QCOMPARE(reread.updated, changed);
        QCOMPARE(titlesOf(taskStore()).contains(QStringLiteral("Z")), changed);
    }

    // The window's own save is known by the mtime it gave the file, a
    // nanosecond before its write's: the look that follows it reads
    // nothing, and another program's write right after it, in the same
    // clock tick or not, gives another mtime and is read.
    void ownSaveIsKnownWithoutReading_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("read"); // a write in place is read again once it has settled
        QTest::addColumn<bool>("changed");
        QTest::newRow("nothing written since") << "nothing" << false << false;
        QTest::newRow("same size written in place right after") << "other" << true << true;
        QTest::newRow("same bytes written in place right after") << "same" << true << false;
        QTest::newRow("replaced by rename right after") << "rename" << true << true;
    }

    void ownSaveIsKnownWithoutReading()
    {
        QFETCH(QString, then);
        QFETCH(bool, read);
        QFETCH(bool, changed);
        openWith({"A", "B"});
        {
            // Where times are kept coarser, the bytes decide, as for any
            // stamp within a tick of the file's last change.
            const struct timespec odd[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
            struct stat st {};
            QCOMPARE(::utimensat(AT_FDCWD, TaskFileName, odd, 0), 0);
            QCOMPARE(::stat(TaskFileName, &st), 0);
            if (st.st_mtim.tv_nsec != odd[1].tv_nsec)
                QSKIP("this file system keeps coarser times than nanoseconds");
        }
        QVERIFY(saveChange(command(QStringLiteral("edit"))));
        const QByteArray mine = testsupport::readFile(path());
        QByteArray other = mine;
        if (then == QLatin1String("other") || then == QLatin1String("rename"))
            other.replace("ttl=A\r\n", "ttl=Z\r\n");
        QCOMPARE(other.size(), mine.size());
        if (then == QLatin1String("other") || then == QLatin1String("same"))
            QVERIFY(testsupport::writeFile(path(), other));
        if (then == QLatin1String("rename")) {
            QVERIFY(testsupport::writeFile(QStringLiteral("incoming"), other));
            QCOMPARE(::rename("incoming", TaskFileName), 0);
        }
        taskFileCounts() = TaskFileCounts();
        QCOMPARE(taskFileChanged(), then != QLatin1String("nothing"));
        const ReloadResult reread = reloadTasks(false, 1000);
        QCOMPARE(taskFileCounts().reads > 0, read);
        QCOMPARE(reread.updated, changed);
        QCOMPARE(titlesOf(taskStore()).contains(QStringLiteral("Z")), changed);
    }

    // What a killed save leaves behind is removed; nothing else is: not a
    // copy the user made by hand, whatever its name, nor the temporary of a
    // save that is still under way.
    void leftoverTemporariesAreRemoved_data()
    {
        QTest::addColumn<QString>("name"); // empty: what a save killed halfway left
        QTest::addColumn<QString>("held"); // "open": another process has it open; "noted": by a live save
        QTest::addColumn<bool>("removed");
        QTest::newRow("a killed save's temporary") << QString() << QString() << true;
        QTest::newRow("a killed save's temporary, open elsewhere") << QString() << "open" << false;
        QTest::newRow("noted by a save still under way") << "tasks.txt.Ab3dE9" << "noted" << false;
        for (const char *copy : {"tasks.txt.June26", "tasks.txt.Monday", "tasks.txt.bak001", "tasks.txt.v2copy",
                                 "tasks.txt.Ab3dE9", "tasks.txt.backup", "tasks.txt.202612"})
            QTest::newRow(qPrintable(QStringLiteral("a copy the user made: %1").arg(QLatin1String(copy))))
                << QString::fromLatin1(copy) << QString() << false;
    }

    void leftoverTemporariesAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(QString, held);
        QFETCH(bool, removed);
        const QByteArray bytes = serializeTasks(*storeOf({"A", "B"}));
        QVERIFY(testsupport::writeFile(path(), bytes));
        if (name.isEmpty()) {
            // Where the file system has no unnamed temporary files, a save
            // names one beside the file and notes it, and is killed there.
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                char temporary[] = "tasks.txt.XXXXXX";
                const int fd = ::mkstemp(temporary);
                const savestate::TemporaryNote note(fd);
                (void)!::write(fd, bytes.constData(), size_t(bytes.size() / 2));
                ::raise(SIGKILL);
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status));
            const QStringList left = QDir().entryList({QStringLiteral("tasks.txt.??????")}, QDir::Files);
            QCOMPARE(left.size(), 1);
            name = left[0];
        } else {
            QVERIFY(testsupport::writeFile(name, bytes));
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
        }
        if (held == QLatin1String("noted")) {
            // As a save of another process that runs still would note it.
            QVERIFY(QDir().mkpath(stateHome() + QStringLiteral("/tolvane")));
            const QString note = QStringLiteral("%1/tolvane/saving.%2").arg(stateHome()).arg(::getppid());
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(name).constData(), &st), 0);
            QVERIFY(testsupport::writeFile(note, QFile::encodeName(QDir(QDir::current().canonicalPath()).filePath(name))
                                                     + '\n' + QByteArray::number(quint64(st.st_ino)) + '\n'));
        }
        QFile open(name);
        if (held == QLatin1String("open"))
            QVERIFY(open.open(QIODevice::ReadOnly));
        QCOMPARE(removeLeftoverTemporaries(path()), removed ? 1 : 0);
        QCOMPARE(QFile::exists(name), !removed);
        QCOMPARE(testsupport::readFile(path()), bytes);
    }

private:
    // Beside the folder of the file, as a user's state folder is.
    QString stateHome() const { return work->filePath(QStringLiteral("state")); }

    std::unique_ptr<testsupport::WorkFolder> work;
};

QTEST_GUILESS_MAIN(tst_TaskSync)
#include "tst_tasksync.moc"
