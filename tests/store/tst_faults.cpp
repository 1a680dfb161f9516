// The task file when things go wrong: the disk, the file system, the file
// itself. Every case checks that the user's data on disk survives and that
// the failure is reported, never taken as success. The cases hold for root
// too (CI runs as root, where permission bits stop nothing), except where a
// case says it needs an ordinary user.
#include "taskfile.h"
#include "taskstore.h"
#include "ordinaryuser.h"
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TOLVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVANE_ASAN 1
#endif
#endif

namespace {

bool isRoot() { return ::geteuid() == 0; }

std::unique_ptr<TaskStore> makeStore(int tasks, int rules, const QString &prefix, int descriptionSize = 20)
{
    auto store = std::make_unique<TaskStore>();
    store->taskCount = qint16(tasks);
    store->ruleCount = qint16(rules);
    for (int i = 0; i < tasks; ++i) {
        Task &task = store->tasks[i];
        task.title = prefix + QStringLiteral(" task %1").arg(i + 1);
        task.forName = QStringLiteral("Someone");
        task.year = 2003;
        task.month = qint16(1 + i % 12);
        task.day = qint16(1 + i % 28);
        task.hour = 9;
        task.description = QString(descriptionSize, QLatin1Char('d'));
    }
    for (int i = 0; i < rules; ++i) {
        AlertRule &rule = store->rules[i];
        rule.value = qint16(i + 1);
        rule.unit = QStringLiteral("d");
        rule.color = 255;
    }
    return store;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable: ") + file.errorString().toUtf8() + '>';
    return file.readAll();
}

using testsupport::writeFile;

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Starts a new peak of resident memory (VmHWM); false where the kernel does
// not let this process do so.
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && clear.write("5") == 1;
}

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class tst_Faults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        path = dir->filePath(QString::fromLatin1(TaskFileName));
        previous = makeStore(3, 1, QStringLiteral("Old"));
        previousBytes = serializeTasks(*previous);
        next = makeStore(5, 2, QStringLiteral("New"));
    }

    void cleanup()
    {
        // Give back every right taken away, so the directory can be removed.
        QDirIterator it(dir->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        while (it.hasNext()) {
            const QString entry = it.next();
            if (!QFileInfo(entry).isSymLink())
                QFile::setPermissions(entry, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        dir.reset();
    }

    // The file keeps its write mark off: the store refuses to replace it,
    // which holds for root as well, since the store checks the mark itself.
    void readOnlyFileIsNotReplaced_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::newRow("r--r--r--") << int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QTest::newRow("r-x------") << int(QFile::ReadOwner | QFile::ExeOwner);
        QTest::newRow("r--rw-rw-") << int(QFile::ReadOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    }

    void readOnlyFileIsNotReplaced()
    {
        QFETCH(int, permissions);
        QVERIFY(writeFile(path, previousBytes));
        QVERIFY(QFile::setPermissions(path, QFile::Permissions(permissions)));

        const SaveResult saved = saveTasksTo(*next, path);
        QVERIFY(!saved);
        QVERIFY(!saved.errorString.isEmpty());
        QCOMPARE(readAll(path), previousBytes);
        QCOMPARE(entries(dir->path()), QStringList{QString::fromLatin1(TaskFileName)});
        QCOMPARE(int(QFileInfo(path).permissions() & 0x7077), permissions);
    }

    // Where "tasks.txt" cannot come into being. The permission row needs an
    // ordinary user, and runs as one under root; the others hold for anyone.
    void fileCannotBeCreated_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("parent is a regular file") << QStringLiteral("parent-file");
        QTest::newRow("parent does not exist") << QStringLiteral("parent-missing");
        QTest::newRow("tasks.txt is a directory") << QStringLiteral("target-directory");
        QTest::newRow("directory without write permission") << QStringLiteral("read-only-directory");
    }

    void fileCannotBeCreated()
    {
        QFETCH(QString, setup);
        QString target;
        QString watched = dir->path(); // nothing may appear in it
        QStringList before;
        std::optional<testsupport::AsOrdinaryUser> ordinary;
        if (setup == QLatin1String("parent-file")) {
            QVERIFY(writeFile(dir->filePath(QStringLiteral("plain")), "not a directory\n"));
            target = dir->filePath(QStringLiteral("plain/tasks.txt"));
        } else if (setup == QLatin1String("parent-missing")) {
            target = dir->filePath(QStringLiteral("missing/tasks.txt"));
        } else if (setup == QLatin1String("target-directory")) {
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("tasks.txt")));
            QVERIFY(writeFile(dir->filePath(QStringLiteral("tasks.txt/kept.txt")), previousBytes));
            target = path;
            watched = path;
        } else {
            ordinary.emplace(dir->path()); // root creates files in a directory without write permission
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("locked")));
            target = dir->filePath(QStringLiteral("locked/tasks.txt"));
            watched = dir->filePath(QStringLiteral("locked"));
            QVERIFY(QFile::setPermissions(watched, QFile::ReadOwner | QFile::ExeOwner));
        }
        before = entries(watched);

        const SaveResult saved = saveTasksTo(*next, target);
        QVERIFY(!saved);
        QVERIFY(!saved.errorString.isEmpty());
        QCOMPARE(entries(watched), before);
        if (setup == QLatin1String("target-directory"))
            QCOMPARE(readAll(dir->filePath(QStringLiteral("tasks.txt/kept.txt"))), previousBytes);
        else
            QVERIFY(!QFileInfo::exists(target));
    }

    // A folder the user cannot write, holding a file the user can: the save
    // goes into the file in place, since no temporary file can be made. As
    // root the case runs in a child that has become "nobody".
    void savesInFolderWithoutWriteAccess()
    {
        const QString folder = dir->filePath(QStringLiteral("locked"));
        const QString target = folder + QStringLiteral("/tasks.txt");
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("locked")));
        QVERIFY(writeFile(target, previousBytes));
        const QByteArray expected = serializeTasks(*next);
        const auto save = [&] { return saveTasksTo(*next, target).saved; };
        if (isRoot()) {
            constexpr uid_t nobody = 65534;
            QVERIFY(QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           | QFile::ExeGroup | QFile::ExeOther));
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
            QCOMPARE(::chown(QFile::encodeName(target).constData(), nobody, nobody), 0);
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    ::_exit(2);
                ::_exit(save() ? 0 : 1);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        } else {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            QVERIFY(save());
        }
        QCOMPARE(readAll(target), expected);
        QCOMPARE(entries(folder), QStringList{QStringLiteral("tasks.txt")});
    }

    // A save in place killed halfway through a large file leaves it cut;
    // what it held was kept beside the program's state, and the next start
    // puts it back. A save that finishes keeps nothing there. As root each
    // step runs in a child that has become "nobody".
    void killedSaveInPlaceIsPutBack()
    {
        const QString folder = dir->filePath(QStringLiteral("locked"));
        const QString target = folder + QStringLiteral("/tasks.txt");
        const QString state = dir->filePath(QStringLiteral("state"));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("locked")));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("state")));
        const auto large = makeStore(900, 2, QStringLiteral("New"), 2000);
        const QByteArray before = serializeTasks(*makeStore(900, 2, QStringLiteral("Old"), 2000));
        QVERIFY(writeFile(target, before));
        constexpr uid_t nobody = 65534;
        if (isRoot()) {
            QVERIFY(QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           | QFile::ExeGroup | QFile::ExeOther));
            for (const QString &owned : {folder, target, state})
                QCOMPARE(::chown(QFile::encodeName(owned).constData(), nobody, nobody), 0);
        }
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Runs `step` in a child, as nobody where this is root; its status.
        const auto inChild = [&](const std::function<int()> &step) {
            const pid_t child = ::fork();
            if (child == 0) {
                if (isRoot() && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                    ::_exit(2);
                qputenv("XDG_STATE_HOME", QFile::encodeName(state));
                ::_exit(step());
            }
            int status = 0;
            return child > 0 && ::waitpid(child, &status, 0) == child ? status : -1;
        };
        const int killed = inChild([&] {
            setWriteStepHook([] { ::raise(SIGKILL); });
            return saveTasksTo(*large, target).saved ? 0 : 1;
        });
        QVERIFY(WIFSIGNALED(killed));
        const QByteArray cut = readAll(target);
        QVERIFY(cut.size() < serializeTasks(*large).size());
        QVERIFY(cut != before);
        QCOMPARE(entries(state + QStringLiteral("/tolvane")).size(), 1);
        // The next start.
        QCOMPARE(inChild([&] { return restoreInterruptedWrite(target) ? 0 : 1; }), 0);
        QCOMPARE(readAll(target), before);
        QCOMPARE(entries(state + QStringLiteral("/tolvane")), QStringList());
        QCOMPARE(inChild([&] { return restoreInterruptedWrite(target) ? 0 : 1; }), 1 << 8);
        // A save that is done leaves nothing to put back.
        QCOMPARE(inChild([&] { return saveTasksTo(*large, target).saved ? 0 : 1; }), 0);
        QCOMPARE(readAll(target), serializeTasks(*large));
        QCOMPARE(entries(state + QStringLiteral("/tolvane")), QStringList());
        QCOMPARE(inChild([&] { return restoreInterruptedWrite(target) ? 0 : 1; }), 1 << 8);
        QCOMPARE(readAll(target), serializeTasks(*large));
    }

    // What a message may promise of the next save: that it writes the file.
    void canBeWrittenSaysWhatASaveDoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("writable");
        QTest::newRow("a task file") << "file" << true;
        QTest::newRow("missing") << "missing" << true;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("read-only") << "read-only" << false;
        QTest::newRow("write-only") << "write-only" << true;
    }

    void canBeWrittenSaysWhatASaveDoes()
    {
        QFETCH(QString, how);
        QFETCH(bool, writable);
        if (how == QLatin1String("folder"))
            QVERIFY(QDir(dir->path()).mkdir(QString::fromLatin1(TaskFileName)));
        else if (how != QLatin1String("missing"))
            QVERIFY(writeFile(path, previousBytes));
        if (how == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        if (how == QLatin1String("write-only"))
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        QCOMPARE(canBeWritten(path), writable);
        QCOMPARE(writeFileSafely(path, previousBytes).saved, writable);
    }

    // Root saving a user's file leaves it the user's, with its mode.
    void saveKeepsOwnerAndMode()
    {
        if (!isRoot())
            QSKIP("only root can save a file that stays someone else's");
        constexpr uid_t nobody = 65534;
        QVERIFY(writeFile(path, previousBytes));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        QVERIFY(saveTasksTo(*next, path));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_uid, nobody);
        QCOMPARE(st.st_gid, gid_t(nobody));
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(readAll(path), serializeTasks(*next));
    }

    // A file that is there but gives no bytes: reported, and the store left
    // exactly as it was rather than emptied or half filled. The mode-000 row
    // needs an ordinary user.
    void fileCannotBeRead_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("tasks.txt is a directory") << QStringLiteral("directory");
        QTest::newRow("reading fails with an I/O error") << QStringLiteral("io-error");
        QTest::newRow("file with mode 000") << QStringLiteral("no-permission");
    }

    void fileCannotBeRead()
    {
        QFETCH(QString, setup);
        std::optional<testsupport::AsOrdinaryUser> ordinary;
        if (setup == QLatin1String("directory")) {
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("tasks.txt")));
        } else if (setup == QLatin1String("io-error")) {
            // Page 0 of a process is never mapped: reading its memory there
            // fails with EIO, for root as for anyone.
            if (!QFile::link(QStringLiteral("/proc/self/mem"), path))
                QSKIP("cannot link to /proc/self/mem here");
        } else {
            ordinary.emplace(dir->path()); // root reads a file with mode 000
            QVERIFY(writeFile(path, previousBytes));
            QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
        }

        TaskStore &store = *next;
        const QByteArray held = serializeTasks(store);
        const LoadResult loaded = loadTasksFrom(store, path);
        QCOMPARE(loaded.status, LoadResult::Status::Unreadable);
        QVERIFY(!loaded.nothingLost());
        QVERIFY(!loaded.errorString.isEmpty());
        QCOMPARE(serializeTasks(store), held);
        if (setup == QLatin1String("no-permission")) {
            // Nor may a save then replace what could not be read.
            QVERIFY(!saveTasksTo(store, path));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
            QCOMPARE(readAll(path), previousBytes);
        }
    }

    // Only a regular file is read, and never with a wait: a pipe would block
    // the logon agent for ever, a device would feed it without end. A guard
    // ends the test process instead of letting it hang.
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("a pipe without a writer") << QStringLiteral("fifo");
        QTest::newRow("a link to /dev/zero") << QStringLiteral("/dev/zero");
        QTest::newRow("a link to /dev/urandom") << QStringLiteral("/dev/urandom");
        QTest::newRow("a socket") << QStringLiteral("socket");
        QTest::newRow("a file above the size limit") << QStringLiteral("huge");
    }

    void onlyRegularFilesAreRead()
    {
        QFETCH(QString, setup);
        const QByteArray native = QFile::encodeName(path);
        if (setup == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (setup == QLatin1String("socket")) {
            const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(sock >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (size_t(native.size()) >= sizeof address.sun_path)
                QSKIP("the temporary path is too long for a socket address");
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            ::close(sock);
        } else if (setup == QLatin1String("huge")) {
            // Sparse: the size is there without the disk space.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(MaxTaskFileSize + 1));
        } else {
            QVERIFY(QFile::link(setup, path));
        }

        TaskStore &store = *next;
        const QByteArray held = serializeTasks(store);
        ::alarm(20);
        const LoadResult loaded = loadTasksFrom(store, path);
        ::alarm(0);
        QCOMPARE(loaded.status, LoadResult::Status::Unreadable);
        QVERIFY(!loaded.errorString.isEmpty());
        QCOMPARE(serializeTasks(store), held);
    }

    // Files that read but are not what the name says: flagged, so the
    // window warns before a save replaces them.
    void foreignFilesAreFlagged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<LoadResult::Status>("status");
        QTest::addColumn<int>("tasks");
        const auto loaded = LoadResult::Status::Loaded;
        const auto foreign = LoadResult::Status::NotTaskFile;
        QTest::newRow("an empty file is an empty list") << QByteArray() << loaded << 0;
        QTest::newRow("an empty store as saved") << serializeTasks(TaskStore()) << loaded << 0;
        QTest::newRow("a letter of that name") << QByteArray("Dear Sir,\r\nplease find attached...\r\n") << foreign << 0;
        QTest::newRow("UTF-8 byte order mark, then a task")
            << QByteArray("\xEF\xBB\xBFttl=Marked\r\nact=addtask\r\n") << foreign << 1;
        QTest::newRow("a byte order mark alone") << QByteArray("\xEF\xBB\xBF") << foreign << 0;
    }

    void foreignFilesAreFlagged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(LoadResult::Status, status);
        QFETCH(int, tasks);
        QVERIFY(writeFile(path, bytes));
        TaskStore &store = *next;
        const LoadResult loaded = loadTasksFrom(store, path);
        QCOMPARE(loaded.status, status);
        QCOMPARE(loaded.loaded(), status == LoadResult::Status::Loaded);
        QCOMPARE(int(store.taskCount), tasks);
        // The mark is skipped: the first key line still counts.
        if (tasks == 1)
            QCOMPARE(store.tasks[0].title, QStringLiteral("Marked"));
        QCOMPARE(parseTasks(*makeStore(0, 0, QString()), bytes).status, status);
    }

    // A real file system that refuses more bytes half way through a save,
    // in a child process so that nothing of it outlasts the case: the file
    // size limit (EFBIG on every write past it, for root as for anyone), and,
    // where this process may mount, a full 16 KiB tmpfs (ENOSPC) in a mount
    // namespace of its own. The previous file must stay whole and no
    // temporary file may be left beside it.
    void diskFillsDuringSave_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("descriptionSize");
        QTest::addColumn<int>("bytes");
        // A large save fails in the middle of its writes; a small one may sit in
        // a buffer until the commit flushes it.
        QTest::newRow("400 KiB save over a 64 KiB file size limit") << QStringLiteral("fsize") << 1001 << 400 << 64 * 1024;
        QTest::newRow("1 KiB save over a 256-byte file size limit") << QStringLiteral("fsize") << 5 << 20 << 256;
        QTest::newRow("400 KiB save on a full 16 KiB tmpfs") << QStringLiteral("tmpfs") << 1001 << 400 << 16 * 1024;
    }

    void diskFillsDuringSave()
    {
        QFETCH(QString, limit);
        QFETCH(int, tasks);
        QFETCH(int, descriptionSize);
        QFETCH(int, bytes);
        QVERIFY(writeFile(path, previousBytes));
        const auto big = makeStore(tasks, 2, QStringLiteral("New"), descriptionSize);
        QVERIFY(serializeTasks(*big).size() > bytes);
        const bool tmpfs = limit == QLatin1String("tmpfs");

        enum Outcome { Kept, ReportedSaved, NoReason, PreviousChanged, Litter, NotLoadable, NoLimit, NoMount = 77 };
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Only _exit from here on: the child must never run the rest of the tests.
            const QByteArray where = QFile::encodeName(dir->path());
            if (tmpfs) {
                const QByteArray options = "size=" + QByteArray::number(bytes);
                if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("tolvane-test", where.constData(), "tmpfs", 0, options.constData()) != 0)
                    ::_exit(NoMount);
                if (!writeFile(path, previousBytes))
                    ::_exit(NoLimit);
            } else {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit lim{};
                lim.rlim_cur = rlim_t(bytes);
                lim.rlim_max = rlim_t(bytes);
                if (::setrlimit(RLIMIT_FSIZE, &lim) != 0)
                    ::_exit(NoLimit);
            }
            const SaveResult saved = saveTasksTo(*big, path);
            if (saved)
                ::_exit(ReportedSaved);
            if (saved.errorString.isEmpty() || saved.errorString == QLatin1String("Unknown error"))
                ::_exit(NoReason);
            if (readAll(path) != previousBytes)
                ::_exit(PreviousChanged);
            if (entries(dir->path()) != QStringList{QString::fromLatin1(TaskFileName)})
                ::_exit(Litter);
            auto reread = std::make_unique<TaskStore>();
            if (!loadTasksFrom(*reread, path).nothingLost() || serializeTasks(*reread) != previousBytes)
                ::_exit(NotLoadable);
            ::_exit(Kept);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the saving process died");
        switch (WEXITSTATUS(status)) {
        case Kept:
            break;
        case NoMount:
            QSKIP("this process may not mount a tmpfs of its own");
        case ReportedSaved:
            QFAIL("a save that could not be written was reported as saved");
        case NoReason:
            QFAIL("a failed save gave no reason");
        case PreviousChanged:
            QFAIL("the previous file did not stay whole");
        case Litter:
            QFAIL("the failed save left a file beside tasks.txt");
        case NotLoadable:
            QFAIL("the previous file no longer loads as it was");
        default:
            QFAIL("could not set up the limit");
        }
        QCOMPARE(readAll(path), previousBytes);
        QCOMPARE(entries(dir->path()), QStringList{QString::fromLatin1(TaskFileName)});
    }

    // Another program replaces the file (write a new one, rename it over)
    // again and again while this one loads it: every load finds one whole
    // file. A stat during such a rename can see the old inode with no links
    // left; a loader that asks whether the file exists before opening it
    // then takes the user's file for missing and starts empty.
    void loadWhileAnotherProgramReplacesTheFile()
    {
        const QByteArray first = previousBytes;
        const QByteArray second = serializeTasks(*next);
        QVERIFY(writeFile(path, first));
        const QByteArray target = QFile::encodeName(path);
        const QByteArray temporary = QFile::encodeName(dir->filePath(QStringLiteral("tasks.txt.new")));

        int stop[2];
        QCOMPARE(::pipe2(stop, O_NONBLOCK), 0);
        const pid_t writer = ::fork();
        QVERIFY(writer >= 0);
        if (writer == 0) {
            // Plain system calls only, and _exit: the child never returns into the tests.
            ::close(stop[1]);
            char byte = 0;
            for (long round = 0; ::read(stop[0], &byte, 1) < 0; ++round) {
                const QByteArray &bytes = round % 2 ? first : second;
                const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::close(fd) != 0
                    || ::rename(temporary.constData(), target.constData()) != 0)
                    ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(stop[0]);

        TaskStore &store = *next;
        int missing = 0;
        int torn = 0;
        for (int i = 0; i < 3000; ++i) {
            const LoadResult loaded = loadTasksFrom(store, path);
            if (loaded.status != LoadResult::Status::Loaded)
                ++missing;
            else if (const QByteArray bytes = serializeTasks(store); bytes != first && bytes != second)
                ++torn;
        }
        ::close(stop[1]);
        int status = 0;
        QCOMPARE(::waitpid(writer, &status, 0), writer);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the other program could not replace the file");
        QCOMPARE(missing, 0);
        QCOMPARE(torn, 0);
    }

    // Files far beyond what the store holds load whole, the excess is
    // dropped and flagged for the caller to warn about, and the file reader
    // (which reads in chunks) agrees with the reader of bytes in memory.
    void beyondCapacity_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("rules");
        QTest::addColumn<bool>("tooMany");
        QTest::addColumn<QString>("lastTitle"); // of the last task kept; empty: not looked at
        QTest::addColumn<int>("titleSize");     // of the first task; -1: not looked at
        QTest::addColumn<LoadResult::Status>("status");
        const auto loaded = LoadResult::Status::Loaded;

        QByteArray manyTasks;
        for (int i = 1; i <= 20000; ++i)
            manyTasks += "ttl=Task " + QByteArray::number(i) + "\r\nfor=x\r\nday=1\r\nmon=2\r\nyea=2003\r\nhou=1\r\n"
                         "min=2\r\nsec=3\r\ndes=d\r\nact=addtask\r\n\r\n";
        manyTasks += "[Alerts]\r\nval=3\r\nunt=d\r\nclr=255\r\nalr=on\r\nact=addalert\r\n";
        QTest::newRow("20,000 task records") << manyTasks << MaxTasks << 1 << true << QStringLiteral("Task 1001") << 6 << loaded;

        QByteArray manyRules;
        for (int i = 1; i <= 500; ++i)
            manyRules += "val=" + QByteArray::number(i) + "\r\nunt=d\r\nact=addalert\r\n";
        manyRules += "ttl=After the rules\r\nact=addtask\r\n";
        QTest::newRow("500 rule records") << manyRules << 1 << MaxRules << true << QStringLiteral("After the rules") << -1 << loaded;

        const QByteArray longLine = "ttl=" + QByteArray(1 << 20, 'L') + "\r\nact=addtask\r\n";
        QTest::newRow("a 1 MiB line") << longLine << 1 << 0 << false << QString() << (1 << 20) << loaded;

        // The file reader's chunk is 1 MiB: a CR LF split across its edge is
        // one line end, not two.
        QByteArray split = "ttl=" + QByteArray((1 << 20) - 5, 'S') + "\r\nact=addtask\r\n";
        QCOMPARE(split.at((1 << 20) - 1), '\r');
        QTest::newRow("CR LF across the read chunk") << split << 1 << 0 << false << QString() << (1 << 20) - 5 << loaded;

        QRandomGenerator noise(20030507);
        QByteArray random(4 << 20, Qt::Uninitialized);
        noise.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        // No record and no section: not a task file, and said so.
        QTest::newRow("4 MiB of binary noise") << random << -1 << -1 << false << QString() << -1
                                               << LoadResult::Status::NotTaskFile;

        // Noise made of the file's own words: many records, many keys.
        const QByteArrayList words{"ttl=", "act=addtask", "act=addalert", "val=", "des=|~", "\r\n", "\r", "\n", "x", "9"};
        QByteArray wordNoise;
        while (wordNoise.size() < (2 << 20))
            wordNoise += words.at(noise.bounded(int(words.size())));
        QTest::newRow("2 MiB of the file's words at random") << wordNoise << MaxTasks << MaxRules << true << QString() << -1 << loaded;
    }

    void beyondCapacity()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tasks);
        QFETCH(int, rules);
        QFETCH(bool, tooMany);
        QFETCH(QString, lastTitle);
        QFETCH(int, titleSize);
        QFETCH(LoadResult::Status, status);
        QVERIFY(writeFile(path, bytes));

        TaskStore &store = *next;
        const LoadResult loaded = loadTasksFrom(store, path);
        QCOMPARE(loaded.status, status);
        if (tasks >= 0) {
            QCOMPARE(loaded.tooManyRecords, tooMany);
            QCOMPARE(loaded.loaded(), !tooMany);
            QCOMPARE(int(store.taskCount), tasks);
            QCOMPARE(int(store.ruleCount), rules);
        }
        QVERIFY(store.taskCount <= MaxTasks);
        QVERIFY(store.ruleCount <= MaxRules);
        // The records kept are the first ones of the file, in its order.
        if (!lastTitle.isEmpty())
            QCOMPARE(store.tasks[store.taskCount - 1].title, lastTitle);
        if (titleSize >= 0)
            QCOMPARE(store.tasks[0].title.size(), titleSize);

        // The file on disk is only read.
        QCOMPARE(QFileInfo(path).size(), bytes.size());

        const QByteArray first = serializeTasks(store);
        const auto inMemory = std::make_unique<TaskStore>();
        const LoadResult fromBytes = parseTasks(*inMemory, bytes);
        QCOMPARE(fromBytes.tooManyRecords, loaded.tooManyRecords);
        QCOMPARE(fromBytes.status, loaded.status);
        QCOMPARE(serializeTasks(*inMemory), first);

        const auto again = std::make_unique<TaskStore>();
        QVERIFY(parseTasks(*again, first).loaded());
        QCOMPARE(serializeTasks(*again), first);
    }

    // Loading costs memory for the records kept and the longest line, not
    // for the size of the file.
    void loadingMemoryIsBounded()
    {
#ifdef TOLVANE_ASAN
        QSKIP("AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing here");
#endif
        // 48 MiB of short records; only the first 1001 fit.
        QByteArray block;
        for (int i = 0; i < 1000; ++i)
            block += "ttl=A title of some length\r\nfor=x\r\ndes=a|~b\r\nact=addtask\r\n";
        const qint64 fileSize = 48 << 20;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (qint64 written = 0; written < fileSize; written += block.size())
                QCOMPARE(file.write(block), block.size());
        }
        TaskStore &store = *next;
        if (!resetPeakMemory())
            QSKIP("this kernel does not let a process reset its peak memory");
        const qint64 start = statusKiB("VmRSS:");
        const LoadResult loaded = loadTasksFrom(store, path);
        const qint64 peak = statusKiB("VmHWM:");
        QVERIFY(start > 0 && peak > 0);
        QVERIFY(loaded.tooManyRecords);
        QCOMPARE(int(store.taskCount), MaxTasks);
        const qint64 grownKiB = peak - start;
        qInfo("loading a 48 MiB file raised the peak by %lld KiB", grownKiB);
        QVERIFY2(grownKiB < 16 * 1024, qPrintable(QStringLiteral("loading a 48 MiB file took %1 KiB").arg(grownKiB)));
    }

    // Every seed of the fuzzer and every input it ever found at fault: loads,
    // and save, load, save gives the same bytes.
    void fuzzInputsRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        const QString data = QStringLiteral(TEST_DATA_DIR);
        QDirIterator seeds(data + QStringLiteral("/../fuzz/corpus"), QDir::Files);
        while (seeds.hasNext()) {
            const QString file = seeds.next();
            QTest::newRow(qPrintable(QStringLiteral("seed ") + QFileInfo(file).fileName())) << file;
        }
        QDirIterator findings(data, {QStringLiteral("fuzz-*")}, QDir::Files);
        while (findings.hasNext()) {
            const QString file = findings.next();
            QTest::newRow(qPrintable(QStringLiteral("finding ") + QFileInfo(file).fileName())) << file;
        }
    }

    void fuzzInputsRoundTrip()
    {
        QFETCH(QString, file);
        TaskStore &store = *next;
        QCOMPARE(loadTasksFrom(store, file).status, LoadResult::Status::Loaded);
        const QByteArray first = serializeTasks(store);
        const auto again = std::make_unique<TaskStore>();
        QVERIFY(parseTasks(*again, first).loaded());
        QCOMPARE(serializeTasks(*again), first);
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    std::unique_ptr<TaskStore> previous;
    QByteArray previousBytes;
    std::unique_ptr<TaskStore> next;
};

QTEST_GUILESS_MAIN(tst_Faults)
#include "tst_faults.moc"
