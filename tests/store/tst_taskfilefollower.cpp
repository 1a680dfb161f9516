// Following tasks.txt as other programs write it: every kind of write is
// seen, a writer that never stops is still followed, and nothing is said
// while paused.
#include "taskfile.h"
#include "taskfilefollower.h"
#include "taskstore.h"
#include "tasksync.h"
#include "testfiles.h"
#include "workfolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QString path() { return QString::fromLatin1(TaskFileName); }

QByteArray version(int n)
{
    auto store = std::make_unique<TaskStore>();
    store->tasks[0].title = QStringLiteral("Version %1").arg(n);
    store->taskCount = 1;
    return serializeTasks(*store);
}

// Another program's save by rename, as the programs that care do it.
void replaceWith(const QByteArray &bytes)
{
    QVERIFY(testsupport::writeFile(QStringLiteral("incoming"), bytes));
    QVERIFY(::rename("incoming", TaskFileName) == 0);
}

QString firstTitle() { return taskStore().taskCount > 0 ? taskStore().tasks[0].title : QString(); }

// The window's waits made shorter, the quiet spell still past the 100 ms
// in which a stamp is racily clean (and so past the 50 ms a file written in
// place needs to settle): the rules are the same, and the suite does not
// sit out a second for every case.
constexpr TaskFileFollower::Timings Quick{150, 400, 20};

} // namespace

class tst_TaskFileFollower : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        work = std::make_unique<testsupport::WorkFolder>(testsupport::WorkFolder::Store::Fresh);
        QVERIFY(work->isValid());
        QVERIFY(testsupport::writeFile(path(), version(0)));
        QVERIFY(loadTasks().loaded());
        follower = std::make_unique<TaskFileFollower>(path(), Quick, &taskFileChanged);
        looked = std::make_unique<QSignalSpy>(follower.get(), &TaskFileFollower::looked);
        // What a window does on the signal.
        connect(follower.get(), &TaskFileFollower::changed, this, [this] {
            ++emitted;
            if (reloadTasks().busy)
                follower->retrySoon();
        });
        emitted = 0;
    }

    void cleanup()
    {
        looked.reset();
        follower.reset();
        work.reset();
    }

    // Each write is followed, also in place into a file that was itself put
    // there by rename (the watch on the file it replaced is gone), and read
    // once.
    void everyKindOfWriteIsFollowed_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("in place") << QStringList{"in place"};
        QTest::newRow("by rename") << QStringList{"rename"};
        QTest::newRow("by rename, then in place") << QStringList{"rename", "in place"};
        QTest::newRow("by rename, twice, then in place") << QStringList{"rename", "rename", "in place"};
    }

    void everyKindOfWriteIsFollowed()
    {
        QFETCH(QStringList, steps);
        int n = 0;
        for (const QString &step : steps) {
            ++n;
            taskFileCounts() = TaskFileCounts();
            if (step == QLatin1String("rename"))
                replaceWith(version(n));
            else
                QVERIFY(testsupport::writeFile(path(), version(n)));
            QTRY_COMPARE(firstTitle(), QStringLiteral("Version %1").arg(n));
            // The follower's look and the reload share one read, and a
            // second look finds nothing new without reading.
            looked->clear();
            follower->retrySoon();
            QTRY_COMPARE(looked->count(), 1);
            QCOMPARE(looked->at(0).at(0).toBool(), false);
            QCOMPARE(taskFileCounts().reads, 1);
        }
    }

    // A writer that replaces the file more often than the quiet spell the
    // follower waits for is followed while it runs, not only once it stops.
    void aWriterThatNeverStopsIsFollowed()
    {
        int written = 0;
        QTimer writer;
        connect(&writer, &QTimer::timeout, this, [&written] { replaceWith(version(++written)); });
        writer.start(Quick.quietMs / 2);
        QTRY_VERIFY_WITH_TIMEOUT(firstTitle() != QLatin1String("Version 0"), 5000);
        QVERIFY(writer.isActive());
        const int seenAt = written;
        // And again: it is not a single catch-up.
        QTRY_VERIFY_WITH_TIMEOUT(firstTitle().mid(8).toInt() > seenAt, 5000);
        writer.stop();
        QTRY_COMPARE(firstTitle(), QStringLiteral("Version %1").arg(written));
    }

    // Paused (an editor is open), nothing is said; on resume what was
    // missed is followed.
    void pausedSaysNothingUntilResumed()
    {
        follower->pause();
        follower->pause();
        QVERIFY(testsupport::writeFile(path(), version(1)));
        // It saw the write and looked, paused.
        QTRY_VERIFY(!looked->isEmpty());
        follower->resume();
        looked->clear();
        follower->retrySoon();
        QTRY_COMPARE(looked->count(), 1); // still paused once
        QCOMPARE(looked->at(0).at(0).toBool(), false);
        QCOMPARE(emitted, 0);
        QCOMPARE(firstTitle(), QStringLiteral("Version 0"));
        follower->resume();
        QTRY_COMPARE(firstTitle(), QStringLiteral("Version 1"));
    }

    // A writer that still has the file open is waited for, and followed
    // once it has closed it.
    void aWriterStillWritingIsFollowedOnceDone()
    {
        const QByteArray whole = version(1);
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
            QCOMPARE(file.write(whole.left(20)), qint64(20));
            QTRY_VERIFY(emitted > 0);
            // It keeps looking while the writer holds the file, and never
            // takes the half file.
            const int before = emitted;
            QTRY_VERIFY(emitted >= before + 3);
            QCOMPARE(firstTitle(), QStringLiteral("Version 0"));
            QCOMPARE(file.write(whole.mid(20)), whole.size() - 20);
        }
        QTRY_COMPARE(firstTitle(), QStringLiteral("Version 1"));
    }

private:
    std::unique_ptr<testsupport::WorkFolder> work;
    std::unique_ptr<TaskFileFollower> follower;
    std::unique_ptr<QSignalSpy> looked;
    int emitted = 0;
};

QTEST_GUILESS_MAIN(tst_TaskFileFollower)
#include "tst_taskfilefollower.moc"
