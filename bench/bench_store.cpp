#include "benchprocess.h"
#include "ordering.h"
#include "rulematch.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {
// What the summary finds, for the exit status.
bench::Goals goals;
} // namespace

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
            const LoadResult result = parseTasks(*store, fileBytes);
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
    // which first looks at the file once it has settled and finds it as it
    // left it. Back to back, every save finds the stamp of the one before
    // racily clean and compares the bytes; an Ok as the user has it comes
    // long after the last save, and the summary times that case.
    void saveChange_data()
    {
        QTest::addColumn<bool>("synced");
        QTest::newRow("plain write") << false;
        QTest::newRow("saveChange back to back, racily clean: bytes compared") << true;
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

    // The goals' figures, timed here in rounds that run every case once, so
    // that a busy machine slows all of them alike; each is the median.
    void cleanupTestCase()
    {
        constexpr int Sizes[] = {10, 501, MaxTasks};
        constexpr int Rounds = 41;
        struct Case {
            std::function<void()> timed;
            std::vector<qint64> ns;
            double median() const
            {
                std::vector<qint64> sorted = ns;
                std::sort(sorted.begin(), sorted.end());
                return sorted.empty() ? 0 : double(sorted[sorted.size() / 2]) / 1000;
            }
        };
        struct Sized {
            std::unique_ptr<TaskStore> store = std::make_unique<TaskStore>();
            std::unique_ptr<TaskStore> target = std::make_unique<TaskStore>();
            QByteArray bytes;
            std::unique_ptr<TaskFileSync> sync;
            Case parse, load, save, saveChange;
        };
        std::vector<std::unique_ptr<Sized>> sized;
        bool ok = true;
        for (const int n : Sizes) {
            auto s = std::make_unique<Sized>();
            *s->store = *full;
            s->store->taskCount = qint16(n);
            s->bytes = serializeTasks(*s->store);
            const QString file = dir.filePath(QStringLiteral("summary-%1.txt").arg(n));
            const QString plain = dir.filePath(QStringLiteral("plain-%1.txt").arg(n));
            QVERIFY(saveTasksTo(*s->store, file));
            s->sync = std::make_unique<TaskFileSync>(*s->store, dir.filePath(QStringLiteral("sync-%1.txt").arg(n)));
            QVERIFY(saveTasksTo(*s->store, dir.filePath(QStringLiteral("sync-%1.txt").arg(n))));
            QVERIFY(s->sync->load().loaded());
            Sized *p = s.get();
            p->parse.timed = [p, &ok] { ok = parseTasks(*p->target, p->bytes).loaded() && ok; };
            p->load.timed = [p, file, &ok] { ok = loadTasksFrom(*p->target, file).loaded() && ok; };
            p->save.timed = [p, plain, &ok] { ok = saveTasksTo(*p->store, plain).saved && ok; };
            p->saveChange.timed = [p, &ok] { ok = p->sync->saveChange(TaskChange()).save.saved && ok; };
            sized.push_back(std::move(s));
        }
        // A save whose stamp stays racily clean: as back to back.
        auto racyStore = std::make_unique<TaskStore>(*full);
        const QString racyPath = dir.filePath("racy.txt");
        QVERIFY(saveTasksTo(*racyStore, racyPath));
        TaskFileSync racy(*racyStore, racyPath);
        QVERIFY(racy.load().loaded());
        Case racySave;
        racySave.timed = [&] { ok = racy.saveChange(TaskChange()).save.saved && ok; };

        // The best of a few in a row, where the case can run again at once:
        // the first after a sync to disk finds the caches cold.
        const auto time = [](Case &c, int times = 1) {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int i = 0; i < times; ++i) {
                QElapsedTimer clock;
                clock.start();
                c.timed();
                best = std::min(best, clock.nsecsElapsed());
            }
            c.ns.push_back(best);
        };
        const QString warmUp = dir.filePath("warm-up.txt");
        const auto empty = std::make_unique<TaskStore>();
        for (int round = 0; round < Rounds; ++round) {
            // The first sync to disk after the pause is slow whoever does
            // it, and the order of the sizes turns, so that no size is
            // always first.
            ok = saveTasksTo(*empty, warmUp).saved && ok;
            for (size_t k = 0; k < sized.size(); ++k) {
                Sized *s = sized[(k + size_t(round)) % sized.size()].get();
                time(s->parse, 3);
                time(s->load, 3);
                // Whichever writes second finds the disk busy with the first.
                if (round % 2) {
                    time(s->save);
                    time(s->saveChange);
                } else {
                    time(s->saveChange);
                    time(s->save);
                }
            }
            time(racySave);
            // An Ok comes long after the last save, and the follower has
            // looked at the file since: the stamp is no longer racily clean.
            QThread::msleep(110);
            for (auto &s : sized)
                (void)s->sync->fileChanged();
        }
        QVERIFY(ok);

        const Sized &big = *sized.back();
        std::printf("\nSummary, medians of %d interleaved rounds (microseconds):\n", Rounds);
        const double loadParse = big.load.median() / big.parse.median();
        const double changePlain = big.saveChange.median() / big.save.median();
        std::printf("  load / parse at %d tasks: %.1f / %.1f = %.2f %s\n", MaxTasks, big.load.median(),
                    big.parse.median(), loadParse, goals.atMost("load / parse at 1001 tasks", loadParse, 1.2).constData());
        std::printf("  saveChange / plain write at %d tasks, an Ok long after the last save: %.1f / %.1f = %.2f %s\n",
                    MaxTasks, big.saveChange.median(), big.save.median(), changePlain,
                    goals.atMost("saveChange / plain write at 1001 tasks", changePlain, 1.2).constData());
        std::printf("  saveChange racily clean (back to back: bytes compared) / plain write: %.1f / %.1f = %.2f "
                    "(no goal: an Ok never comes within a clock tick of the last save)\n",
                    racySave.median(), big.save.median(), racySave.median() / big.save.median());
        // Fixed costs (opening, the rules, the sync to disk) cancel out of
        // the differences: the cost per task added in the upper half of the
        // store, against that in the lower half. Growth at most linear keeps
        // it within the margin; quadratic growth would make it three times
        // as much. Halves, not the first ten tasks: a few tasks' cost is far
        // below the noise of a sync to disk.
        constexpr double Margin = 1.5;
        const auto growth = [&](const char *name, Case Sized::*which) {
            const double t10 = (sized[0].get()->*which).median();
            const double tMid = (sized[1].get()->*which).median();
            const double t1001 = (sized[2].get()->*which).median();
            const double early = (tMid - t10) / (Sizes[1] - 10);
            const double late = (t1001 - tMid) / (MaxTasks - Sizes[1]);
            const bool linear = late <= Margin * early;
            std::printf("  %-10s 10 tasks %7.1f, %d tasks %7.1f, %d tasks %7.1f; per task added %d->%d %.3f, "
                        "10->%d %.3f: %s (goal: at most %.1f x)\n",
                        name, t10, Sizes[1], tMid, MaxTasks, t1001, Sizes[1], MaxTasks, late, Sizes[1], early,
                        linear ? "growth at most linear" : "GROWTH ABOVE LINEAR", Margin);
            goals.check(name + QByteArray(", per task added 501->1001 / 10->501"), linear,
                        QByteArray::number(late / early, 'f', 3) + " (goal <= " + QByteArray::number(Margin) + ")");
        };
        growth("parse", &Sized::parse);
        growth("load", &Sized::load);
        growth("save", &Sized::save);
        growth("saveChange", &Sized::saveChange);
        std::fflush(stdout);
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

// As QTest's own main, but the goals the summary found decide the exit
// status too.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench_Store bench;
    const int failedCases = QTest::qExec(&bench, argc, argv);
    const int missed = goals.finish();
    return failedCases != 0 ? 2 : missed;
}

#include "bench_store.moc"
