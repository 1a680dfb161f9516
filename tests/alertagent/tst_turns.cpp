// tolvane and dawnpost on one tasks.txt at the same time, many rounds over.
// The main window of this process does tolvane's saving (the same frmMain
// and saveChange the program runs; its dialogs only add the typing), a second
// process saves as another tolvane would, and real dawnpost processes start,
// read the file and write their page alongside. Whenever the file is looked
// at it must be whole: a store as one writer saved it, or the window's
// merge of its own on top of the other's, loadable, with no temporary file
// left over.
#include "frmmain.h"
#include "tasklist.h"
#include "taskstore.h"
#include "tasksync.h"
#include "testfiles.h"
#include "workfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Rounds = 30;
constexpr int AgentsPerRound = 4;
// The second writer's versions, far from this process's own.
constexpr int OtherWriter = 1000000;

// A store that differs in every version: other counts, other texts. The
// rules mark nothing, so each dawnpost ends once its page is written.
void fillVersion(TaskStore &store, int version)
{
    store.taskCount = qint16(150 + (version * 37) % 120);
    for (int i = 0; i < store.taskCount; ++i) {
        Task &task = store.tasks[i];
        task.title = QStringLiteral("Version %1 task %2").arg(version).arg(i + 1);
        task.forName = QStringLiteral("Team %1").arg(i % 7);
        task.year = qint16(2030 + i % 50);
        task.month = qint16(1 + i % 12);
        task.day = qint16(1 + i % 28);
        task.hour = qint16(i % 24);
        task.minute = qint16(version % 60);
        task.second = 0;
        task.description = QStringLiteral("First line of %1\r\nsecond line").arg(version);
    }
    store.ruleCount = qint16(1 + version % 3);
    for (int i = 0; i < store.ruleCount; ++i) {
        store.rules[i].value = qint16(i + 1);
        store.rules[i].unit = QStringLiteral("d");
        store.rules[i].color = 0x0000FF;
        store.rules[i].popup = 0;
    }
}

QByteArray fileBytes(const QString &path) { return testsupport::readFile(path); }

// The version whose bytes these are exactly, or -1: a torn, mixed or
// truncated file matches none.
int wholeVersion(const QByteArray &bytes)
{
    auto store = std::make_unique<TaskStore>();
    if (!parseTasks(*store, bytes).loaded() || store->taskCount == 0)
        return -1;
    static const QRegularExpression title(QStringLiteral("^Version (\\d+) task 1$"));
    const QRegularExpressionMatch match = title.match(store->tasks[0].title);
    if (!match.hasMatch())
        return -1;
    const int version = match.captured(1).toInt();
    auto expected = std::make_unique<TaskStore>();
    fillVersion(*expected, version);
    return serializeTasks(*expected) == bytes ? version : -1;
}

// The second writer: saves its own versions until the pipe from the parent
// closes. Only _exit from here: the child never returns into the tests.
[[noreturn]] void otherWriter(int stop)
{
    auto store = std::make_unique<TaskStore>();
    int saves = 0;
    char byte = 0;
    while (::read(stop, &byte, 1) < 0) {
        fillVersion(*store, OtherWriter + saves);
        if (!saveTasksTo(*store, QString::fromLatin1(TaskFileName)))
            ::_exit(1);
        ++saves;
        ::usleep(2000);
    }
    ::_exit(saves > 0 ? 0 : 2);
}

// Whether these bytes are a whole file that Tolvane wrote, every task of it
// exactly as some version has it: one writer's version, or the merge of two.
// A torn or truncated file is none of these.
bool wholeFile(const QByteArray &bytes, bool *hasOthers = nullptr)
{
    auto store = std::make_unique<TaskStore>();
    if (!parseTasks(*store, bytes).loaded() || store->taskCount == 0 || serializeTasks(*store) != bytes)
        return false;
    static const QRegularExpression title(QStringLiteral("^Version (\\d+) task (\\d+)$"));
    auto expected = std::make_unique<TaskStore>();
    for (int i = 0; i < store->taskCount; ++i) {
        const QRegularExpressionMatch match = title.match(store->tasks[i].title);
        if (!match.hasMatch())
            return false;
        const int version = match.captured(1).toInt();
        const int number = match.captured(2).toInt();
        fillVersion(*expected, version);
        if (number < 1 || number > expected->taskCount)
            return false;
        const Task &task = expected->tasks[number - 1];
        const Task &seen = store->tasks[i];
        if (seen.forName != task.forName || seen.description != task.description || seen.year != task.year
            || seen.month != task.month || seen.day != task.day || seen.hour != task.hour || seen.minute != task.minute)
            return false;
        if (hasOthers && version >= OtherWriter)
            *hasOthers = true;
    }
    return true;
}

} // namespace

class tst_Turns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        dawnpost = QStringLiteral(TOLVANE_BIN_DIR "/dawnpost");
        QVERIFY2(QFile::exists(dawnpost), qPrintable(dawnpost + QStringLiteral(" is not built")));
        work = std::make_unique<testsupport::WorkFolder>();
        QVERIFY(work->isValid());
        QVERIFY(QDir(work->path()).mkdir(QStringLiteral("run")));
        QVERIFY(QFile::setPermissions(work->filePath(QStringLiteral("run")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void cleanupTestCase() { work.reset(); }

    void savingAndLoadingInTurns()
    {
        // The first version on disk before any program starts.
        auto first = std::make_unique<TaskStore>();
        fillVersion(*first, 0);
        QVERIFY(saveTasksTo(*first, QString::fromLatin1(TaskFileName)));

        // The line that a save went on top of the other writer's, and the
        // question when a merged file has shrunk to one writer's version
        // again, are closed (closing writes the list back). Any other box (a
        // save the window could not make) fails the test instead of waiting
        // for a click that never comes.
        QStringList dialogs;
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, this, [&dialogs] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (modal->objectName() != QLatin1String("mergeNote")
                    && modal->objectName() != QLatin1String("shrinkQuestion"))
                    dialogs << modal->objectName() + QLatin1Char(' ') + modal->windowTitle();
                modal->close();
            }
        });
        watchdog.start(50);

        frmMain window;
        const TaskList *list = window.findChild<TaskList *>(QStringLiteral("pctContainer"));
        QVERIFY(list);
        TaskStore &store = taskStore();
        // The window has loaded the file (and put it in due order).
        QCOMPARE(store.taskCount, first->taskCount);
        QCOMPARE(store.ruleCount, first->ruleCount);

        int pipeEnds[2];
        QCOMPARE(::pipe2(pipeEnds, O_NONBLOCK), 0);
        const pid_t writer = ::fork();
        QVERIFY(writer >= 0);
        if (writer == 0) {
            ::close(pipeEnds[1]);
            otherWriter(pipeEnds[0]);
        }
        ::close(pipeEnds[0]);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work->filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        int version = 0;
        int ownSaves = 0;
        int othersSeen = 0;
        bool ok = true;
        // Any failure below must still stop the writer; run the rounds in a
        // lambda and look at its result afterwards.
        const auto rounds = [&] {
            for (int round = 0; round < Rounds; ++round) {
                std::vector<std::unique_ptr<QProcess>> agents;
                for (int i = 0; i < AgentsPerRound; ++i) {
                    auto agent = std::make_unique<QProcess>();
                    agent->setProcessEnvironment(environment);
                    agent->setWorkingDirectory(work->path());
                    agent->setProcessChannelMode(QProcess::MergedChannels);
                    agent->start(dawnpost, {});
                    agents.push_back(std::move(agent));
                }
                const auto running = [&agents] {
                    for (const auto &agent : agents) {
                        if (agent->state() != QProcess::NotRunning)
                            return true;
                    }
                    return false;
                };

                // Save as long as any agent is still running: each save
                // replaces the file under the readers' feet.
                int saves = 0;
                do {
                    fillVersion(store, ++version);
                    // Delete with nothing selected only saves.
                    if (list->selectedRow() != 0)
                        return QStringLiteral("round %1: a row is selected").arg(round);
                    window.deleteTask();
                    ++saves;
                    // What the task editor does right after its save; the
                    // other writer may have saved in between.
                    const LoadResult result = loadTasks();
                    if (!result.nothingLost())
                        return QStringLiteral("round %1: the file did not load: %2").arg(round).arg(result.errorString);
                    // The window's version goes on top of the other writer's
                    // when that one saved since the window last read.
                    bool others = false;
                    if (!wholeFile(serializeTasks(store), &others))
                        return QStringLiteral("round %1: the loaded store (status %2, %3 tasks, %4 rules) is no saved file")
                            .arg(round).arg(int(result.status)).arg(store.taskCount).arg(store.ruleCount);
                    const int loaded = wholeVersion(serializeTasks(store));
                    if (others)
                        ++othersSeen;
                    else if (loaded != version)
                        return QStringLiteral("round %1: loaded version %2 after saving %3").arg(round).arg(loaded).arg(version);
                    QCoreApplication::processEvents();
                } while (running() && saves < 50);
                ownSaves += saves;

                for (const auto &agent : agents) {
                    if (agent->state() != QProcess::NotRunning && !agent->waitForFinished(60000))
                        return QStringLiteral("round %1: dawnpost did not end").arg(round);
                    if (agent->error() == QProcess::FailedToStart)
                        return agent->errorString();
                    if (agent->exitStatus() != QProcess::NormalExit || agent->exitCode() != 0)
                        return QStringLiteral("round %1: dawnpost failed: %2").arg(round).arg(QString::fromLocal8Bit(agent->readAll()));
                }

                const QByteArray onDisk = fileBytes(QString::fromLatin1(TaskFileName));
                if (!wholeFile(onDisk))
                    return QStringLiteral("round %1: the file on disk is not whole").arg(round);
                const QByteArray page = fileBytes(work->filePath(QStringLiteral("run/al.html")));
                if (!page.contains("</body></html>"))
                    return QStringLiteral("round %1: the agents' page is not whole").arg(round);
            }
            return QString();
        };
        const QString failure = rounds();
        ok = failure.isEmpty();

        ::close(pipeEnds[1]);
        int status = 0;
        QCOMPARE(::waitpid(writer, &status, 0), writer);
        QVERIFY2(ok, qPrintable(failure));
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the other writer could not save");

        // At rest: one whole version, and nothing else beside it.
        QVERIFY(wholeFile(fileBytes(QString::fromLatin1(TaskFileName))));
        QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(TaskFileName)});
        QVERIFY2(dialogs.isEmpty(), qPrintable(dialogs.join(QStringLiteral(", "))));
        qInfo("%d rounds of %d dawnpost processes; %d saves by the window, %d loads that found the other writer's save",
              Rounds, AgentsPerRound, ownSaves, othersSeen);
    }

private:
    std::unique_ptr<testsupport::WorkFolder> work;
    QString dawnpost;
};

QTEST_MAIN(tst_Turns)
#include "tst_turns.moc"
