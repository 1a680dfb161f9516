// The store and tasks.txt when other programs write the file too: changes go
// on top of what another program saved, a reload that fails changes
// nothing, and a change that could not be saved goes with the next save.
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

Task makeTask(const QString &title, qint16 day = 1)
{
    Task task;
    task.title = title;
    task.forName = QStringLiteral("Someone");
    task.year = 2030;
    task.month = 6;
    task.day = day;
    task.hour = 9;
    task.description = QStringLiteral("About ") + title;
    return task;
}

// A store of tasks with these titles and one rule.
std::unique_ptr<TaskStore> storeOf(const QStringList &titles)
{
    auto store = std::make_unique<TaskStore>();
    for (const QString &title : titles)
        store->tasks[store->taskCount++] = makeTask(title);
    store->rules[0].value = 3;
    store->rules[0].unit = QStringLiteral("d");
    store->rules[0].color = 255;
    store->ruleCount = 1;
    return store;
}

QString path() { return QString::fromLatin1(TaskFileName); }

// What another program does: write its own store whole.
void otherProgramSaves(const QStringList &titles) { QVERIFY(saveTasksTo(*storeOf(titles), path())); }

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
    if (!loadTasksFrom(*store, path()).ok())
        return {QStringLiteral("<not loadable>")};
    return titlesOf(*store);
}

// Loads the file into the process's store, as a window does when it opens.
void openWith(const QStringList &titles)
{
    otherProgramSaves(titles);
    QVERIFY(loadTasks().ok());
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
        for (int i = at + 1; i < store.taskCount; ++i)
            store.tasks[i - 1] = store.tasks[i];
        --store.taskCount;
        return TaskChange::deleted(gone);
    }
    if (which == QLatin1String("rules")) {
        store.rules[0].value = 9;
        return TaskChange::rulesOf(store);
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
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir->path()));
        resetTaskSync();
        taskStore() = TaskStore();
    }

    void cleanup()
    {
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        QDir::setCurrent(previous);
        dir.reset();
    }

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
        QTest::addColumn<int>("keptChanged");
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
        QFETCH(int, keptChanged);
        openWith({"A", "B", "C"});
        const TaskChange change = command(which);
        otherProgramSaves({"A", "B theirs", "C"});
        ConflictAnswer answer;
        int asked = 0;
        if (choice >= 0) {
            answer = [&asked, choice](const TaskConflict &conflict) {
                ++asked;
                if (conflict.kind != TaskConflict::Kind::TaskChangedElsewhere || conflict.base.title != QLatin1String("B"))
                    return ConflictChoice::LeaveFile;
                return ConflictChoice(choice);
            };
        }
        const SyncResult saved = saveChange(change, answer);
        QVERIFY2(saved, qPrintable(saved.save.errorString));
        QCOMPARE(asked, choice >= 0 ? 1 : 0);
        QCOMPARE(saved.keptChanged, keptChanged);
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
            if (::geteuid() == 0)
                QSKIP("root reads a file of mode 200");
            QVERIFY(saveTasksTo(*storeOf({"X"}), path()));
            QVERIFY(QFile::setPermissions(path(), QFile::WriteOwner));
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
        QVERIFY(!reloadTasks().ok());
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
        QVERIFY(!reloadTasks().ok());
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
        QVERIFY(reloadTasks().ok());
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

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString previous;
};

QTEST_GUILESS_MAIN(tst_TaskSync)
#include "tst_tasksync.moc"
