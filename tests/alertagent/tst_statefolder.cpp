/*
 * Checks the folder where the reminder state is kept, against real folders, links and a second
 * process. The tests climb from the bottom layer up: which folders open at all, how a state file
 * in an opened folder is read and replaced, how one process holding the turn shuts out another,
 * and how the keeper on top falls back to the runtime folder and returns. Each test works in
 * temporary folders of its own, and the last one also points the XDG variables at them. The data
 * tests change one property per row, so a failing row names its cause.
 */
#include "reminders.h"
#include "statefolder.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Looks at a link itself, not its target. The mask leaves at most 07777, so the -1 of a failed
// lstat equals no mode a test expects.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// QCOMPARE returns from this helper only: a failed chmod marks the test as failed, but the caller
// runs on.
void setMode(const QString &path, mode_t mode) { QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0); }

enum class Folder { Own, Missing, Link, GroupWritable, OtherWritable, Foreign, NotAFolder };

// A process apart that holds a turn until it is told to end.
struct OtherRun {
    pid_t pid = -1;
    // The child blocks reading the first end; nothing is ever written, and closing the second end
    // is the signal to leave.
    int release[2] = {-1, -1};

    explicit OtherRun(const QString &folder)
    {
        // The child reports through this pipe, so the constructor returns only once the turn is
        // held or known not to be.
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(release[1]);
            // The child must drop its copy of the write end first, or its read below would never
            // see the end of the pipe.
            const StateFolder opened = StateFolder::open(folder, false);
            const StateTurn turn = StateTurn::take(opened, "reminded.lock");
            const char byte = turn.isTaken() ? 'y' : 'n';
            (void)!::write(ready[1], &byte, 1);
            char wait;
            (void)!::read(release[0], &wait, 1);
            ::_exit(0);
        }
        ::close(release[0]);
        ::close(ready[1]);
        // Stays 0 if the child dies before it reports or fork failed: the parent's own write end
        // is closed, so the read returns instead of hanging. Anything but 'y' leaves pid at -1,
        // which the test checks.
        char byte = 0;
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (byte != 'y')
            end();
    }
    // Returns only after the child is reaped, so its turn is gone by then.
    void end()
    {
        if (pid > 0) {
            ::close(release[1]);
            ::waitpid(pid, nullptr, 0);
        }
        // Makes a second call harmless, as when the destructor follows an earlier end().
        pid = -1;
    }
    ~OtherRun() { end(); }
};

} // namespace

// Lets the enum be a test data column; the macro has to stand at global scope, outside the
// namespace above.
Q_DECLARE_METATYPE(Folder)

class tst_StateFolder : public QObject {
    Q_OBJECT

private slots:
    void onlyTheUsersOwnFolder_data()
    {
        QTest::addColumn<Folder>("folder");
        QTest::addColumn<bool>("opens");

        QTest::newRow("the user's own, mode 0700") << Folder::Own << true;
        QTest::newRow("missing: made, with the base folders") << Folder::Missing << true;
        QTest::newRow("a link to a folder of the user's") << Folder::Link << false;
        QTest::newRow("group may write") << Folder::GroupWritable << false;
        QTest::newRow("others may write") << Folder::OtherWritable << false;
        QTest::newRow("another user's") << Folder::Foreign << false;
        QTest::newRow("a file") << Folder::NotAFolder << false;
    }
    void onlyTheUsersOwnFolder()
    {
        QFETCH(Folder, folder);
        QFETCH(bool, opens);

        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("state/tolvane"));
        const QString real = dir.filePath(QStringLiteral("real"));
        switch (folder) {
        case Folder::Own:
            QVERIFY(QDir().mkpath(path));
            setMode(path, 0700);
            break;
        case Folder::Missing:
            // Four levels are missing here, so the base folders have to be made as well; their
            // modes are checked at the end.
            path = dir.filePath(QStringLiteral("home/.local/state/tolvane"));
            break;
        case Folder::Link:
            QVERIFY(QDir().mkpath(real));
            // The target would pass by itself, so only the link can be the reason for the refusal.
            setMode(real, 0700);
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("state"))));
            QVERIFY(QFile::link(real, path));
            break;
        case Folder::GroupWritable:
        case Folder::OtherWritable:
            QVERIFY(QDir().mkpath(path));
            // One write bit too many per row: 0770 lets the group write, 0703 gives the group
            // nothing and others write and search.
            setMode(path, folder == Folder::GroupWritable ? 0770 : 0703);
            break;
        case Folder::Foreign:
            // Only root can give a folder away. The mode stays 0700, so the owner is all that
            // differs from the first row.
            if (::geteuid() == 0) {
                QVERIFY(QDir().mkpath(path));
                setMode(path, 0700);
                QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
            } else {
                path = QStringLiteral("/"); // root's, and there to be opened
            }
            break;
        case Folder::NotAFolder:
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("state"))));
            QVERIFY(writeFile(path, "not a folder\n"));
            break;
        }
        QString why;
        const StateFolder opened = StateFolder::open(path, true, &why);
        QCOMPARE(opened.isOpen(), opens);
        // A reason is given exactly when the folder is refused.
        QCOMPARE(why.isEmpty(), opens);
        if (!opens) {
            QVERIFY(!opened.write("reminded", "x\n"));
            QVERIFY(!QFileInfo::exists(path + QStringLiteral("/reminded")));
            // For the link row, a write that followed the link would land here.
            QVERIFY(!QFileInfo::exists(real + QStringLiteral("/reminded")));
            return;
        }
        if (folder == Folder::Missing) {
            for (const char *made : {"home", "home/.local", "home/.local/state", "home/.local/state/tolvane"})
                QCOMPARE(modeOf(dir.filePath(QLatin1String(made))), mode_t(0700));
        }
    }

    void stateFileNeverThroughALink_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("a link to a file of the user's") << QByteArray("tasks of the user\n");
        // An empty target means the file is never made, so the link dangles.
        QTest::newRow("a link to nothing") << QByteArray();
    }
    void stateFileNeverThroughALink()
    {
        QFETCH(QByteArray, target);

        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("tolvane"));
        const QString other = dir.filePath(QStringLiteral("tasks.txt"));
        QVERIFY(QDir().mkpath(folder));
        setMode(folder, 0700);
        if (!target.isEmpty())
            QVERIFY(writeFile(other, target));
        QVERIFY(QFile::link(other, folder + QStringLiteral("/reminded")));
        const StateFolder opened = StateFolder::open(folder, false);
        QVERIFY(opened.isOpen());
        const StateFolder::Read read = opened.read("reminded", 1024);
        // The link itself counts as existing, even when it points to nothing.
        QVERIFY(read.exists);
        QCOMPARE(read.error, QStringLiteral("it is a link"));
        QVERIFY(read.bytes.isEmpty());
        // The link is replaced by the state; where it pointed is left alone.
        QVERIFY(opened.write("reminded", "state\n"));
        QCOMPARE(readFile(other), target);
        // Tells a missing file from an empty one: writing through the dangling link would have
        // created it.
        QCOMPARE(QFileInfo::exists(other), !target.isEmpty());
        QVERIFY(!QFileInfo(folder + QStringLiteral("/reminded")).isSymLink());
        QCOMPARE(readFile(folder + QStringLiteral("/reminded")), QByteArray("state\n"));
    }

    void stateFileIsTheUsersAlone_data()
    {
        // -1 stands for no file; 0 is a real mode, a file nobody has rights to.
        QTest::addColumn<int>("oldMode");
        QTest::newRow("none before") << -1;
        QTest::newRow("unreadable before") << 0;
        QTest::newRow("readable by all before") << 0666;
    }
    void stateFileIsTheUsersAlone()
    {
        QFETCH(int, oldMode);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tolvane/reminded"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        setMode(QFileInfo(path).path(), 0700);
        if (oldMode >= 0) {
            // Filled before the mode is set, since mode 0 would keep an ordinary user from writing
            // it.
            QVERIFY(writeFile(path, "old\n"));
            setMode(path, mode_t(oldMode));
        }
        // With no mask the mode seen is the one asked for. Under a mask of 077, a file made with
        // 0666 would come out as 0600 and pass unnoticed. The old mask returns before the first
        // check, because a failed check leaves the function.
        const mode_t mask = ::umask(0);
        const bool written = writeRemindState(path, {QDate(2024, 3, 10), {}});
        ::umask(mask);
        QVERIFY(written);
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(readRemindState(path).warning, QString());
    }

    void runsTakeTurns()
    {
        QTemporaryDir dir;
        const StateFolder folder = StateFolder::open(dir.filePath(QStringLiteral("tolvane")), true);
        QVERIFY(folder.isOpen());
        {
            // The block bounds the other process's life: its destructor waits for the child before
            // the turn is tried again.
            OtherRun other(folder.path());
            QVERIFY(other.pid > 0);
            pid_t holder = 0;
            QVERIFY(!StateTurn::take(folder, "reminded.lock", &holder).isTaken());
            QCOMPARE(holder, other.pid);
        }
        // Its turn ends with it.
        StateTurn turn = StateTurn::take(folder, "reminded.lock");
        QVERIFY(turn.isTaken());
        QCOMPARE(modeOf(folder.filePath("reminded.lock")), mode_t(0600));
    }

    void keptForTheSessionWhenTheFolderWillNot()
    {
        QTemporaryDir home;
        QTemporaryDir runtime;
        setMode(runtime.path(), 0700);
        const QString folder = home.filePath(QStringLiteral("tolvane"));
        QVERIFY(QDir().mkpath(folder));
        // Not the user's alone: nothing is kept in it.
        setMode(folder, 0777);
        // The keeper is given no path; these variables lead it to the folders, so they are set
        // before the first one is made.
        qputenv("XDG_STATE_HOME", QFile::encodeName(home.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QDate day(2024, 3, 10);
        const RemindState first{day, {QByteArray(64, 'a')}};
        // One entry more than the first state, so a comparison shows which of the two writes was
        // read back.
        const RemindState second{day, {QByteArray(64, 'a'), QByteArray(64, 'b')}};
        {
            RemindKeeper keeper;
            QCOMPARE(keeper.takeTurn(), RemindKeeper::Turn::Taken);
            QString warning;
            QVERIFY(keeper.write(first, &warning));
            QVERIFY2(warning.contains(runtime.path()), qPrintable(warning));
        }
        QVERIFY(QDir(folder).isEmpty());
        {
            // Said once in a session; read back from there.
            RemindKeeper keeper;
            QCOMPARE(keeper.read().state.reminded, first.reminded);
            QString warning;
            QVERIFY(keeper.write(second, &warning));
            QCOMPARE(warning, QString());
        }
        setMode(folder, 0700);
        {
            // The folder is fit again: the state goes back there, whole.
            RemindKeeper keeper;
            // The fit folder is still empty, so this state can only come from the runtime folder.
            QCOMPARE(keeper.read().state.reminded, second.reminded);
            QString warning;
            QVERIFY(keeper.write(second, &warning));
            QCOMPARE(warning, QString());
        }
        QCOMPARE(readRemindState(folder + QStringLiteral("/reminded")).state.reminded, second.reminded);
        // The session's copy goes once the state is back in its folder, leaving one state and not
        // two that could differ.
        QVERIFY(!QFileInfo::exists(runtime.filePath(QStringLiteral("tolvane/reminded"))));
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_GUILESS_MAIN(tst_StateFolder)
#include "tst_statefolder.moc"
