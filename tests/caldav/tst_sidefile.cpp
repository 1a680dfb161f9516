/*
 * Checks how a SyncState is written as text and read back, and the rules for the file that holds
 * it. States built by sample() and whileSaving() are serialized, parsed and compared field by
 * field. The damage rows break such bytes, or spell out bad ones by hand, and each must give the
 * status damaged with an error text. The tests after that work with paths: where a task file's
 * side file lies, a side file that is not there, one that belongs to another task file, and one
 * reached through a symbolic link.
 */
#include <sidefile.h>
#include <testfiles.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace caldav;

// QTest::addColumn and QFETCH need SyncState known as a metatype, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(SyncState)

namespace {
// Month 13, day -2 and hour 25 make no date on purpose: the numbers must come back as they were,
// so a parser that checked or corrected them would fail the round trip. The damage rows also
// search for the month 13 next to the year.
Task task(const QString &title, const QString &forName, const QString &description, qint16 year)
{
    Task t;
    t.title = title;
    t.forName = forName;
    t.description = description;
    t.year = year;
    t.month = 13;
    t.day = -2;
    t.hour = 25;
    t.minute = 0;
    t.second = 59;
    return t;
}

// The texts hold what a format of lines and space-separated fields could trip over: spaces,
// quotes, CR LF, a letter beyond Latin-1 and a literal "%20", which must not come back as a space.
// The two sides of the first task differ in title and year (27 and 2027), so swapping them would
// show. The second task has only a UID, so its other fields are written as empty ones.
SyncState sample()
{
    SyncState state;
    state.taskFile = QStringLiteral("/home/a b/tasks.txt");
    state.calendar = QStringLiteral("https://dav.example.org/alice/tolvane/");
    state.syncToken = QStringLiteral("http://radicale.org/ns/sync/5f3a");
    state.ctag = QStringLiteral("\"5f3a\"");
    LinkedTask one;
    one.uid = QStringLiteral("0b7e-uid@tolvane");
    one.href = QStringLiteral("/alice/tolvane/0b7e.ics");
    one.etag = QStringLiteral("\"e 1\"");
    one.ours = task(QStringLiteral("Call ?ukasz"), QStringLiteral("-"), QStringLiteral("a\r\nb %20 c"), 27);
    one.theirs = task(QStringLiteral("Call Łukasz"), QStringLiteral("-"), QStringLiteral("a\r\nb %20 c"), 2027);
    one.itemText = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
    LinkedTask fresh;
    fresh.uid = QStringLiteral("not-yet-put");
    state.tasks << one << fresh;
    state.aside << AsideItem{QStringLiteral("/alice/tolvane/done one.ics"), QStringLiteral("\"d\""), AsideItem::Why::done}
                << AsideItem{QStringLiteral("/alice/tolvane/weekly.ics"), QString(), AsideItem::Why::recurring}
                << AsideItem{QStringLiteral("/alice/tolvane/late.ics"), QStringLiteral("e"), AsideItem::Why::noRoom};
    return state;
}

// One task before and two after, so the two lists cannot be mistaken for each other and the line
// that announces them reads "saving 1 2".
SyncState whileSaving()
{
    SyncState state = sample();
    state.saving = true;
    state.fileBefore << state.tasks.first().ours;
    state.fileAfter << state.tasks.first().theirs << state.tasks.first().ours;
    return state;
}

// Covers the nine fields that task() sets. A field added to Task has to be added here too, or the
// round trip would not notice its loss.
bool same(const Task &a, const Task &b)
{
    return a.title == b.title && a.forName == b.forName && a.description == b.description && a.year == b.year
           && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}
} // namespace

class tst_SideFile : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void damaged_data();
    void damaged();
    void onePerTaskFile();
    void missingIsNotDamaged();
    void belongsToItsTaskFile();
    void neverThroughALink();
};

void tst_SideFile::roundTrip_data()
{
    QTest::addColumn<SyncState>("state");
    QTest::newRow("tasks with every kind of text") << sample();
    QTest::newRow("while tasks.txt is saved") << whileSaving();
    // The values are given by position, so this row depends on the order of SyncState's members.
    // Only the task file is named, which leaves the six fixed lines.
    QTest::newRow("no tasks, no token") << SyncState{QStringLiteral("/t.txt"), {}, {}, {}, {}, {}, false, {}, {}};
}

void tst_SideFile::roundTrip()
{
    QFETCH(SyncState, state);
    const QByteArray bytes = serializeSyncState(state);
    // Every record takes one line, so a line break inside a text must be escaped. sample() gives 6
    // + 2 + 3 = 11 lines; whileSaving() adds the saving line, one before and two after, which
    // makes 15.
    QCOMPARE(bytes.count('\n'), 6 + state.tasks.size() + state.aside.size()
                                     + (state.saving ? 1 + state.fileBefore.size() + state.fileAfter.size() : 0));
    const SideFileRead read = parseSyncState(bytes);
    QCOMPARE(int(read.status), int(SideFileRead::Status::ok));
    QCOMPARE(read.state.taskFile, state.taskFile);
    QCOMPARE(read.state.calendar, state.calendar);
    QCOMPARE(read.state.syncToken, state.syncToken);
    QCOMPARE(read.state.ctag, state.ctag);
    // A failed QCOMPARE leaves the test function, so comparing the sizes first keeps the loop
    // below from indexing past the end of the parsed list.
    QCOMPARE(read.state.tasks.size(), state.tasks.size());
    for (qsizetype i = 0; i < state.tasks.size(); ++i) {
        const LinkedTask &a = state.tasks[i], &b = read.state.tasks[i];
        QCOMPARE(b.uid, a.uid);
        QCOMPARE(b.href, a.href);
        QCOMPARE(b.etag, a.etag);
        QVERIFY(same(b.ours, a.ours));
        QVERIFY(same(b.theirs, a.theirs));
        QCOMPARE(b.itemText, a.itemText);
    }
    QCOMPARE(read.state.aside.size(), state.aside.size());
    for (qsizetype i = 0; i < state.aside.size(); ++i) {
        QCOMPARE(read.state.aside[i].href, state.aside[i].href);
        QCOMPARE(read.state.aside[i].etag, state.aside[i].etag);
        QCOMPARE(int(read.state.aside[i].why), int(state.aside[i].why));
    }
    QCOMPARE(read.state.saving, state.saving);
    QCOMPARE(read.state.fileBefore.size(), state.fileBefore.size());
    QCOMPARE(read.state.fileAfter.size(), state.fileAfter.size());
    for (qsizetype i = 0; i < state.fileAfter.size(); ++i)
        QVERIFY(same(read.state.fileAfter[i], state.fileAfter[i]));
}

void tst_SideFile::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = serializeSyncState(sample());
    // This is the newline in front of the last task line, so lastTask + 1 is where that line
    // starts and the search for its end must begin there.
    const qsizetype lastTask = good.lastIndexOf("\ntask ");
    QTest::newRow("cut inside a line") << good.left(good.size() - 3);
    QTest::newRow("cut after a task line") << good.left(good.indexOf('\n', lastTask + 1) + 1);
    // The lines that remain are all whole; only the count on the end line can tell that one is
    // gone.
    QTest::newRow("a task line lost") << good.left(lastTask + 1) + good.mid(good.indexOf('\n', lastTask + 1) + 1);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another version") << QByteArray("tolvane-sync 2\nend 0\n");
    const qsizetype firstTask = good.indexOf("\ntask ") + 1;
    const qsizetype firstEnd = good.indexOf('\n', firstTask);
    const QByteArray line = good.mid(firstTask, firstEnd - firstTask);
    // Cuts from the last space of the line, so exactly one field goes and the newline stays.
    QTest::newRow("a task line short of a field")
        << good.left(firstTask) + line.left(line.lastIndexOf(' ')) + good.mid(firstEnd);
    // " 27 13 " is the year and month of our side of the first task. Their side reads " 2027 13 "
    // and does not match, because of the leading space.
    QTest::newRow("a due number that is none") << QByteArray(good).replace(" 27 13 ", " 27 x3 ");
    // The due fields are qint16, which ends at 32767; 40000 must be refused, not wrapped to a
    // negative number.
    QTest::newRow("a due number beyond 16 bits") << QByteArray(good).replace(" 27 13 ", " 27 40000 ");
    // The line has its full 19 fields and the count is right, so the empty UID, written "-", is
    // the one thing to object to.
    QTest::newRow("a task without UID") << QByteArray("tolvane-sync 1\nfile -\ntask - - - - - - 0 0 0 0 0 0 - - - 0 0 0 "
                                                      "0 0 0 -\nend 1\n");
    QTest::newRow("an item set aside for no known reason") << QByteArray(good).replace(" recurring\n", " weekly\n");
    QTest::newRow("an item set aside without its href") << QByteArray(good).replace("aside %2Falice%2Ftolvane%2Flate.ics", "aside -");
    const QByteArray saving = serializeSyncState(whileSaving());
    QTest::newRow("a line of what the file is to hold lost")
        << saving.left(saving.lastIndexOf("\nafter ") + 1) + saving.mid(saving.indexOf("\nend "));
    // Without its announcement the before and after lines have no place, even though each is well
    // formed.
    QTest::newRow("what the file held without saving") << QByteArray(saving).replace("saving 1 2\n", "");
    QTest::newRow("an unknown line") << QByteArray("tolvane-sync 1\nfile -\nflag 1\nend 0\n");
    QTest::newRow("lines after the end") << good + "ctag x\n";
    QTest::newRow("bytes of the task file") << testsupport::readFile(QStringLiteral(TEST_DATA_DIR "/golden-one-task.txt"));
}

void tst_SideFile::damaged()
{
    QFETCH(QByteArray, bytes);
    const SideFileRead read = parseSyncState(bytes);
    QCOMPARE(int(read.status), int(SideFileRead::Status::damaged));
    QVERIFY(!read.error.isEmpty());
}

void tst_SideFile::onePerTaskFile()
{
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    const QString a = sideFilePath(QStringLiteral("/home/u/a/tasks.txt"));
    const QString b = sideFilePath(QStringLiteral("/home/u/b/tasks.txt"));
    QVERIFY(a.startsWith(dir.path() + QStringLiteral("/tolvane/sync-")));
    QVERIFY(a != b);
    QCOMPARE(sideFilePath(QStringLiteral("/home/u/a/tasks.txt")), a);
    // A relative XDG_STATE_HOME does not count, so the path falls back to .local/state under HOME.
    qputenv("XDG_STATE_HOME", "relative/state");
    qputenv("HOME", dir.path().toUtf8());
    QVERIFY(sideFilePath(QStringLiteral("/t")).startsWith(dir.path() + QStringLiteral("/.local/state/tolvane/")));
}

void tst_SideFile::missingIsNotDamaged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state/tolvane/sync-x.state"));
    QCOMPARE(int(readSideFile(path, QStringLiteral("/t.txt")).status), int(SideFileRead::Status::missing));
    SyncState state = sample();
    // The folders state/tolvane do not exist yet, so writing has to create them.
    QVERIFY(writeSideFile(path, state));
    const SideFileRead read = readSideFile(path, state.taskFile);
    QCOMPARE(int(read.status), int(SideFileRead::Status::ok));
    QCOMPARE(read.state.tasks.size(), 2);
}

// The state names the task file it was made for. Asked for another one, the reader must refuse it,
// or the links of one list would be applied to the other.
void tst_SideFile::belongsToItsTaskFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync-x.state"));
    QVERIFY(writeSideFile(path, sample()));
    QCOMPARE(int(readSideFile(path, QStringLiteral("/elsewhere/tasks.txt")).status),
             int(SideFileRead::Status::damaged));
}

void tst_SideFile::neverThroughALink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    // The target is a valid state for the very task file asked for, so the link alone can be the
    // reason for refusing it.
    QVERIFY(testsupport::writeFile(target, serializeSyncState(sample())));
    const QString link = dir.filePath(QStringLiteral("sync-x.state"));
    QVERIFY(QFile::link(target, link));
    QCOMPARE(int(readSideFile(link, sample().taskFile).status), int(SideFileRead::Status::damaged));
    SyncState other = sample();
    // Without its tasks the state has other bytes, so a write that followed the link would show in
    // the target.
    other.tasks.clear();
    QVERIFY(!writeSideFile(link, other));
    QCOMPARE(testsupport::readFile(target), serializeSyncState(sample()));
    QVERIFY(QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(tst_SideFile)
#include "tst_sidefile.moc"
