#include "ordering.h"
#include "rulematch.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// A full store as a long-used list looks: repeated owners, mixed case, dates
// spread over years, a few multi-line descriptions.
class bench_Store : public QObject {
    Q_OBJECT

    std::unique_ptr<TaskStore> full;
    QByteArray fileBytes;
    QTemporaryDir dir;

    static void fill(TaskStore &store)
    {
        static const char *const words[] = {"report", "Budget", "review", "Call", "invoice", "plan", "Meeting",
                                            "draft", "Audit", "order", "release", "Survey", "contract", "notes"};
        static const char *const owners[] = {"Sales team", "board", "Finance", "me", "Legal", "support",
                                             "Marketing", "it desk", "Anna", "bob"};
        QRandomGenerator random(20030507);
        // Around today, so that rules meet tasks ahead, due and overdue.
        const int thisYear = QDate::currentDate().year();
        for (int i = 0; i < MaxTasks; ++i) {
            Task &t = store.tasks[i];
            t.title = QStringLiteral("%1 %2 %3")
                          .arg(QLatin1String(words[random.bounded(14)]), QLatin1String(words[random.bounded(14)]))
                          .arg(random.bounded(100));
            t.forName = QLatin1String(owners[random.bounded(10)]);
            t.year = qint16(thisYear - 2 + random.bounded(5));
            t.month = qint16(1 + random.bounded(12));
            t.day = qint16(1 + random.bounded(28));
            t.hour = qint16(random.bounded(24));
            t.minute = qint16(random.bounded(60));
            t.second = qint16(random.bounded(60));
            t.description = i % 3 == 0 ? QStringLiteral("First line of task %1\r\nsecond line\r\nthird").arg(i)
                                       : QStringLiteral("Notes for task %1").arg(i);
        }
        store.taskCount = MaxTasks;
        refreshDerived(store);
        static const char *const units[] = {"d", "d", "d", "d", "w", "m", "ww", "D"};
        for (int i = 0; i < MaxRules; ++i) {
            AlertRule &r = store.rules[i];
            r.value = qint16(random.bounded(-30, 400));
            r.unit = QLatin1String(units[random.bounded(8)]);
            r.color = qint32(random.bounded(0x1000000));
            r.popup = random.bounded(4) == 0 ? -1 : 0;
        }
        store.ruleCount = MaxRules;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(dir.isValid());
        full = std::make_unique<TaskStore>();
        fill(*full);
        fileBytes = serializeTasks(*full);
        QFile file(dir.filePath("load.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(fileBytes), fileBytes.size());
        auto one = std::make_unique<TaskStore>();
        one->tasks[0] = full->tasks[0];
        one->taskCount = 1;
        QVERIFY(saveTasksTo(*one, dir.filePath("one.txt")));
    }

    void loadFromBytes()
    {
        auto store = std::make_unique<TaskStore>();
        QBENCHMARK {
            const LoadResult result = readTasks(*store, fileBytes);
            Q_UNUSED(result);
        }
        QCOMPARE(store->taskCount, MaxTasks);
        QCOMPARE(store->ruleCount, MaxRules);
    }

    void loadFromFile()
    {
        auto store = std::make_unique<TaskStore>();
        const QString path = dir.filePath("load.txt");
        QBENCHMARK {
            const LoadResult result = loadTasksFrom(*store, path);
            Q_UNUSED(result);
        }
        QCOMPARE(store->taskCount, MaxTasks);
    }

    // The writer alone, without the file system's share of a save.
    void serialize()
    {
        qsizetype size = 0;
        QBENCHMARK {
            size = serializeTasks(*full).size();
        }
        QCOMPARE(size, fileBytes.size());
    }

    void save()
    {
        const QString path = dir.filePath("save.txt");
        bool saved = true;
        QBENCHMARK {
            saved = saveTasksTo(*full, path).saved && saved;
        }
        QVERIFY(saved);
    }

    // The read a save does before it writes, with the settle check (a read
    // lease taken and given back, the file asked again after the read) and
    // without; what a follow costs is the same read.
    void loadSettled_data()
    {
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain read, full") << false << "load.txt";
        QTest::newRow("settled read, full") << true << "load.txt";
        // Where the fixed costs of the check show.
        QTest::newRow("plain read, one task") << false << "one.txt";
        QTest::newRow("settled read, one task") << true << "one.txt";
    }
    void loadSettled()
    {
        QFETCH(bool, settled);
        QFETCH(QString, file);
        auto store = std::make_unique<TaskStore>();
        const QString path = dir.filePath(file);
        // Known as other contents, so that the settled read reads and parses
        // the file as it does for a change another program made.
        FileStamp known = loadTasksFrom(*store, path).stamp;
        known.size = -2;
        bool busy = false;
        QBENCHMARK {
            const LoadResult result = settled ? readTaskFile(path, &known).parseInto(*store) : loadTasksFrom(*store, path);
            busy = busy || result.busy;
        }
        QVERIFY(!busy);
        QVERIFY(store->taskCount > 0);
    }

    // Ok on a full list: a plain serialise-and-write against saveChange,
    // which first reads the file once it has settled and finds it as it
    // left it.
    void saveChange_data()
    {
        QTest::addColumn<bool>("synced");
        QTest::newRow("plain write") << false;
        QTest::newRow("saveChange, file as left") << true;
    }
    void saveChange()
    {
        QFETCH(bool, synced);
        const QString path = dir.filePath("sync.txt");
        QVERIFY(saveTasksTo(*full, path));
        auto store = std::make_unique<TaskStore>(*full);
        TaskFileSync sync(*store, path);
        QVERIFY(sync.load().loaded());
        bool saved = true;
        QBENCHMARK {
            if (synced)
                saved = sync.saveChange(TaskChange()).save.saved && saved;
            else
                saved = saveTasksTo(*store, path).saved && saved;
        }
        QVERIFY(saved);
    }

    void sort_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 0") << 0;
        QTest::newRow("mode 2") << 2;
        QTest::newRow("mode 10") << 10;
    }
    void sort()
    {
        QFETCH(int, mode);
        auto store = std::make_unique<TaskStore>();
        // Every iteration sorts the same unsorted list afresh; copying the
        // implicitly shared texts costs little next to the sort.
        QBENCHMARK {
            *store = *full;
            store->sortMode = qint16(mode);
            sortTasks(*store);
        }
        const auto before = [&](const Task &a, const Task &b) {
            return mode == 0 ? a.title.toLower() <= b.title.toLower()
                 : mode == 2 ? a.sortKey <= b.sortKey
                             : a.title >= b.title;
        };
        for (int i = 0; i + 1 < store->taskCount; ++i)
            QVERIFY(before(store->tasks[i], store->tasks[i + 1]));
    }

    void copyOnly()
    {
        // What the sort figures include besides sorting.
        auto store = std::make_unique<TaskStore>();
        QBENCHMARK {
            *store = *full;
        }
    }

    void matchAllTasks()
    {
        int bold = 0;
        QBENCHMARK {
            bold = 0;
            for (int i = 0; i < full->taskCount; ++i)
                bold += ::matchRules(*full, full->tasks[i]).emphasis == RuleMatch::Emphasis::Bold;
        }
        QVERIFY(bold > 0);
    }
};

QTEST_GUILESS_MAIN(bench_Store)
#include "bench_store.moc"
