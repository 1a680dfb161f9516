// The sync round against a calendar that keeps its items in memory: the
// merge of the file with the server, what is never taken for "all
// deleted", a write that meets another's, and a round cut off between its
// writes.
#include "caldavtest.h"
#include "fakecalendar.h"

#include <codepage.h>
#include <icalobject.h>
#include <round.h>
#include <sidefile.h>
#include <taskfile.h>
#include <taskmapping.h>

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTest>

using namespace caldav;
using namespace caldavtest;

using EditHere = std::function<void(std::vector<Task> &)>;
using EditThere = std::function<void(FakeCalendar &)>;
// Makes the two function types known to Qt's meta type system, so that whole edits can stand in a
// column and be fetched by name like any other test value.
Q_DECLARE_METATYPE(EditHere)
Q_DECLARE_METATYPE(EditThere)

namespace {

// The default due, 8 January 2027 at 17:00 in Berlin, is the 20270108T160000Z that the server's
// items use below. Tasks built from the defaults therefore differ in nothing but their title,
// which matters where a round has to pair them.
Task task(const QString &title, qint16 day = 8, qint16 hour = 17)
{
    Task t;
    t.title = title;
    t.year = 2027;
    t.month = 1;
    t.day = day;
    t.hour = hour;
    return t;
}

// What an item reads as, and whether it is done.
struct Seen {
    Task task;
    bool done = false;
    QByteArray text;
};

// Reads the calendar through the same parser as the round. Broken texts and events are left out. A
// VTODO that cannot be read as a task stays in, with an empty Task, so that its done state and its
// text are still seen.
QList<Seen> itemsOf(const FakeCalendar &calendar)
{
    QList<Seen> out;
    for (const FakeCalendar::Item &item : calendar.items) {
        CalendarObject::Parsed parsed = CalendarObject::parse(item.text);
        if (!parsed || !parsed.object->isTodo())
            continue;
        const Read<Task> read = readTask(*parsed.object);
        out << Seen{read ? *read.value : Task(), parsed.object->isDone(), item.text};
    }
    return out;
}

// The titles of the open items, sorted.
QStringList openTitles(const FakeCalendar &calendar)
{
    QStringList titles;
    for (const Seen &seen : itemsOf(calendar))
        if (!seen.done)
            titles << seen.task.title;
    // The items come in the order of their paths, which for uploaded tasks says nothing about
    // titles. Sorting lets the lists be compared directly.
    titles.sort();
    return titles;
}

// The item whose SUMMARY is `title`.
QByteArray itemPath(const FakeCalendar &calendar, const QString &title)
{
    // Done items and events are searched too, and the first match in path order wins, so a test
    // that uses this needs titles that are unique on the server. No match gives an empty path.
    for (auto it = calendar.items.cbegin(); it != calendar.items.cend(); ++it) {
        CalendarObject::Parsed parsed = CalendarObject::parse(it->text);
        if (parsed && parsed.object->summary() == title)
            return it.key();
    }
    return {};
}

void rename(FakeCalendar &calendar, const QString &from, const QByteArray &to)
{
    // The new title goes into the content line as it is. A comma, semicolon or backslash in it
    // would have to be escaped by the caller.
    replaceLine(calendar, itemPath(calendar, from), "SUMMARY", "SUMMARY:" + to);
}

void complete(FakeCalendar &calendar, const QString &title)
{
    const QByteArray at = itemPath(calendar, title);
    // Sets STATUS and leaves COMPLETED and PERCENT-COMPLETE alone, as a phone app might; isDone()
    // takes STATUS as enough.
    replaceLine(calendar, at, "STATUS", "STATUS:COMPLETED");
}

void renameHere(std::vector<Task> &tasks, const QString &from, const QString &to)
{
    for (Task &t : tasks)
        if (t.title == from)
            t.title = to;
}

void deleteHere(std::vector<Task> &tasks, const QString &title)
{
    // remove_if only moves the tasks that stay to the front and returns the new end; erase then
    // drops the leftover tail.
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [&](const Task &t) { return t.title == title; }),
                tasks.end());
}

// The two sides of a sync: tasks.txt in a temporary directory, and a calendar held in memory
// behind a local server. A test edits either side between calls of round(). What links the sides
// lives in the side file beside tasks.txt, so it lasts from one round to the next and ends with
// the fixture.
class Fixture {
public:
    // Only the file's name is settled here. Until writeTasks() is called there is no tasks.txt,
    // and several tests start their first round that way.
    Fixture()
    {
        file = dir.filePath(QStringLiteral("tasks.txt"));
        account.url = QUrl(QString::fromLatin1(calendar.server.url("/")));
        account.calendar = QUrl(QString::fromLatin1(calendar.url()));
    }

    void writeTasks(const std::vector<Task> &tasks)
    {
        // tasks must not outnumber the slots of the store, since std::copy does not make room; the
        // fullest list written here has MaxTasks entries. A QVERIFY that fails in a helper leaves
        // the helper only, and the calling test runs on with the failure recorded.
        auto store = std::make_unique<TaskStore>();
        std::copy(tasks.begin(), tasks.end(), store->tasks.begin());
        store->taskCount = qint16(tasks.size());
        QVERIFY(saveTasksTo(*store, file));
    }
    std::vector<Task> tasks() const
    {
        auto store = std::make_unique<TaskStore>();
        (void)loadTasksFrom(*store, file);
        // The store has a fixed number of slots, and only the first taskCount of them are tasks.
        return std::vector<Task>(store->tasks.begin(), store->tasks.begin() + store->taskCount);
    }
    QStringList titles() const
    {
        QStringList out;
        for (const Task &t : tasks())
            out << t.title;
        out.sort();
        return out;
    }
    QByteArray fileBytes() const { return testsupport::readFile(file); }
    // canonicalFilePath() is empty for a file that does not exist, so this gives the right path
    // only once tasks.txt has been written.
    QString sidePath() const { return sideFilePath(QFileInfo(file).canonicalFilePath()); }
    QByteArray sideBytes() const { return testsupport::readFile(sidePath()); }

    // Each call builds a new SyncRound, as a new run of the program would. Whatever one round
    // passes to the next has to come from tasks.txt, the side file or the server. setUp gets the
    // round before it starts, which is the place for answers, progress and an early cancel.
    RoundOutcome round(const std::function<void(SyncRound &)> &setUp = {})
    {
        SyncRound round(account, QString(), file);
        round.setTimeout(2000);
        if (setUp)
            setUp(round);
        const std::optional<RoundOutcome> outcome = caldavtest::runToEnd(round, 10000);
        // A round that never reports an end becomes a failed outcome with its own text, so a test
        // prints "no end" through show() and does not read an empty optional.
        if (!outcome)
            return RoundOutcome{RoundOutcome::Status::failed, {}, QStringLiteral("no end"), {}, 0};
        return *outcome;
    }

    QTemporaryDir dir;
    QString file;
    FakeCalendar calendar;
    Account account;
};

QString show(const RoundOutcome &o)
{
    // The last arg() call fills both remaining places in one pass. With two single calls, a
    // percent sign and digit inside the message could be taken for the place of the notes.
    return QStringLiteral("status %1: %2 | %3").arg(int(o.status)).arg(o.message, o.notes.join(QLatin1Char(' ')));
}

} // namespace

class tst_Round : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { liveInBerlin(); }
    // The stop hook is static and outlives the round, and the hooks set below refer to locals of
    // their test. Qt Test calls cleanup() after each row, also after a failed check, so no later
    // round can run a hook whose locals are gone.
    void cleanup() { SyncRound::setStopHook({}); }
    void firstRoundJoinsBothSides();
    void firstSyncAsksWhatItFound();
    void firstSyncAnswers_data();
    void firstSyncAnswers();
    void merges_data();
    void merges();
    void aRoundWithNothingChangedIsOneRequest();
    void neverASilentLoss_data();
    void neverASilentLoss();
    void aCalendarEmptiedRightAfterTheUpload();
    void aLossTakenWhenTheUserSaysSo();
    void aLossSentBackWhenTheUserSaysSo();
    void aDamagedSideFileChangesNothing();
    void aWriteThatMeetsAnother_data();
    void aWriteThatMeetsAnother();
    void aRoundCutOffBetweenItsWrites_data();
    void aRoundCutOffBetweenItsWrites();
    void aSaveCutOffIsDoneAgain();
    void aTaskMadeAnewIsNotPairedAgain();
    void aRoundCutOffAfterBothWereKept_data();
    void aRoundCutOffAfterBothWereKept();
    void itemsThatAreNoTaskOfTheList();
    void notesInTheWindowsLanguage_data();
    void notesInTheWindowsLanguage();
    void moreOpenTasksThanTheListHolds();
    void aLateChangeInAFullList();
    void cancelledBeforeItStarts();
    void cancelledBetweenItsWrites();
};

void tst_Round::firstRoundJoinsBothSides()
{
    Fixture f;
    f.writeTasks({task(QStringLiteral("Here")), task(QStringLiteral("Both"), 9)});
    // No question handler is set in this test, and the round then simply joins the two lists. The
    // dues are in UTC: "Both" is due on the 9th at 16:00 UTC, which is the 17:00 that task() gives
    // it here.
    f.calendar.put("phone-1.ics", vtodo("phone-1", {"SUMMARY:There", "DUE:20270108T160000Z"}));
    f.calendar.put("phone-2.ics", vtodo("phone-2", {"SUMMARY:Both", "DUE:20270109T160000Z"}));
    const RoundOutcome outcome = f.round();
    QCOMPARE(int(outcome.status), int(RoundOutcome::Status::inStep));
    QCOMPARE(f.titles(), (QStringList{QStringLiteral("Both"), QStringLiteral("Here"), QStringLiteral("There")}));
    // The task on both sides alike is one item, not two.
    QCOMPARE(openTitles(f.calendar), f.titles());
    QCOMPARE(exitStatus(outcome), 0);
}

namespace {

// Both sides hold tasks: "Both" alike (the phone's with a description),
// "Here" in the list only, "There" on the phone only.
void bothSidesHoldTasks(Fixture &f)
{
    f.writeTasks({task(QStringLiteral("Here")), task(QStringLiteral("Both"), 9)});
    f.calendar.put("phone-1.ics", vtodo("phone-1", {"SUMMARY:There", "DUE:20270108T160000Z"}));
    f.calendar.put("phone-2.ics",
                   vtodo("phone-2", {"SUMMARY:Both", "DUE:20270109T160000Z", "DESCRIPTION:from the phone"}));
}

} // namespace

// Before the first round writes anything, it tells what it found; no
// answer, or a cancel while it waits, leaves both sides as they were.
void tst_Round::firstSyncAsksWhatItFound()
{
    // The same expectations hold for both ways out: a reply without an answer in the first pass,
    // and a cancel from inside the question in the second.
    for (const bool cancel : {false, true}) {
        Fixture f;
        bothSidesHoldTasks(f);
        const QByteArray file = f.fileBytes();
        std::optional<FirstSyncFound> found;
        SyncRound *asked = nullptr;
        const RoundOutcome outcome = f.round([&](SyncRound &r) {
            // The round lives inside f.round(), so its address is valid only until that call
            // returns. The question runs before then.
            asked = &r;
            r.setFirstSyncQuestion([&](FirstSyncFound what, const SyncRound::FirstSyncReply &reply) {
                found = what;
                if (cancel)
                    asked->cancel();
                else
                    reply(std::nullopt);
            });
        });
        // Being set at all proves that the question was asked; without this the counts below would
        // read an empty optional.
        QVERIFY(found);
        QCOMPARE(found->onServer, 2);
        QCOMPARE(found->here, 2);
        // "Both" counts as alike although the server's copy has a description and the one here has
        // none. The two sides hold two tasks each, one of them shared.
        QCOMPARE(found->alike, 1);
        QCOMPARE(int(outcome.status), int(RoundOutcome::Status::failed));
        QCOMPARE(f.fileBytes(), file);
        QCOMPARE(f.calendar.writes, 0);
        QVERIFY(!QFile::exists(f.sidePath()));
    }
    // Not asked when one side is empty, nor once the sides are linked.
    Fixture f;
    // First the server is empty, so there is nothing to choose between. By the second round the
    // sides are linked, and the new item is an ordinary change. The handler never replies; it only
    // records that it was called.
    f.writeTasks({task(QStringLiteral("Here"))});
    bool asked = false;
    const auto ask = [&](SyncRound &r) {
        r.setFirstSyncQuestion([&](FirstSyncFound, const SyncRound::FirstSyncReply &) { asked = true; });
    };
    QCOMPARE(int(f.round(ask).status), int(RoundOutcome::Status::inStep));
    f.calendar.put("phone-1.ics", vtodo("phone-1", {"SUMMARY:There"}));
    QCOMPARE(int(f.round(ask).status), int(RoundOutcome::Status::inStep));
    QVERIFY(!asked);
}

void tst_Round::firstSyncAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleteOnServer");
    QTest::addColumn<bool>("cutOff");        // killed before its first write, then a round without the answer
    QTest::addColumn<QStringList>("titles"); // the file's and the server's open items, after the round
    QTest::addColumn<int>("items");          // on the server, done or not
    const int merge = int(FirstSyncAnswer::merge), take = int(FirstSyncAnswer::takeServer),
              send = int(FirstSyncAnswer::sendLocal);
    const QStringList all{QStringLiteral("Both"), QStringLiteral("Here"), QStringLiteral("There")};
    const QStringList server{QStringLiteral("Both"), QStringLiteral("There")};
    const QStringList here{QStringLiteral("Both"), QStringLiteral("Here")};
    QTest::newRow("merge: the alike ones once") << merge << false << false << all << 3;
    QTest::newRow("merge, cut off") << merge << false << true << all << 3;
    // "Here" leaves the file and the server stays as it was, with its two items.
    QTest::newRow("take the server's list") << take << false << false << server << 2;
    // "There" is marked done and not removed, so the server ends with three items of which two are
    // open. With deleteOnServer, in the next row, it is deleted and two items remain.
    QTest::newRow("send this list: the others done") << send << false << false << here << 3;
    QTest::newRow("send this list: the others deleted") << send << true << false << here << 2;
    // The second round is given no answer and still has to finish what was chosen: "There" must be
    // closed and must not come into the file, as a plain merge would bring it.
    QTest::newRow("send this list, cut off: the next round ends it") << send << false << true << here << 3;
}

void tst_Round::firstSyncAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, deleteOnServer);
    QFETCH(bool, cutOff);
    QFETCH(QStringList, titles);
    QFETCH(int, items);
    Fixture f;
    f.account.deleteOnServer = deleteOnServer;
    bothSidesHoldTasks(f);
    // -1 marks that the progress callback was never called, which a round without writes is
    // expected to leave untouched.
    std::pair<int, int> progress{-1, -1};
    const auto answered = [&](SyncRound &r) {
        r.setFirstSyncQuestion([answer](FirstSyncFound, const SyncRound::FirstSyncReply &reply) {
            reply(FirstSyncAnswer(answer));
        });
        r.setProgress([&](int done, int total) { progress = {done, total}; });
    };
    if (cutOff) {
        // Returning true ends the round at that point as if the program had been killed.
        // beforeWrites comes ahead of the first change on the server, as the count of 0 writes
        // confirms.
        SyncRound::setStopHook([](SyncRound::Stop at) { return at == SyncRound::Stop::beforeWrites; });
        QCOMPARE(int(f.round(answered).status), int(RoundOutcome::Status::failed));
        SyncRound::setStopHook({});
        QCOMPARE(f.calendar.writes, 0);
    }
    // After a cut the next round runs without a question handler, so the answer has to come from
    // what the first round left on disk.
    const RoundOutcome outcome = cutOff ? f.round() : f.round(answered);
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(show(outcome)));
    QCOMPARE(f.titles(), titles);
    QCOMPARE(openTitles(f.calendar), titles);
    QCOMPARE(int(f.calendar.items.size()), items);
    // Its progress went to the end of its writes; with none, nothing was told.
    if (answer == int(FirstSyncAnswer::takeServer)) {
        QCOMPARE(progress.second, -1);
    } else if (!cutOff) {
        QVERIFY(progress.second > 0);
        QCOMPARE(progress.first, progress.second);
    }
    // The pair keeps what either side had: the phone's description.
    for (const Task &t : f.tasks())
        if (t.title == QLatin1String("Both") && answer != int(FirstSyncAnswer::sendLocal))
            QCOMPARE(t.description, QStringLiteral("from the phone"));
    // The round after its own writes sees them once, then none.
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    const RoundOutcome quiet = f.round();
    QCOMPARE(int(quiet.status), int(RoundOutcome::Status::inStep));
    QCOMPARE(f.titles(), titles);
    // The first round after a write still has to look at what changed on the server, even though
    // the changes were its own. The one after it has nothing left to look at and needs a single
    // request.
    QCOMPARE(quiet.requests, 1);
}

void tst_Round::merges_data()
{
    QTest::addColumn<EditHere>("here");
    QTest::addColumn<EditThere>("there");
    QTest::addColumn<bool>("deleteOnServer");
    QTest::addColumn<QStringList>("file");   // after the round
    QTest::addColumn<QStringList>("server"); // its open items
    QTest::addColumn<int>("done");           // items done on the server
    QTest::addColumn<QString>("note");       // a line the round says, if any

    // These stand for a side that nobody touched. A row needs a callable in both columns, because
    // merges() calls them without a test.
    const EditHere none = [](std::vector<Task> &) {};
    const EditThere nothing = [](FakeCalendar &) {};
    const QString a = QStringLiteral("A"), b = QStringLiteral("B");
    // Sorts its titles, so the rows may name them in any order and still match titles() and
    // openTitles().
    const auto list = [](std::initializer_list<const char *> titles) {
        QStringList out;
        for (const char *t : titles)
            out << QString::fromUtf8(t);
        out.sort();
        return out;
    };
    QTest::newRow("changed here") << EditHere([=](auto &t) { renameHere(t, a, QStringLiteral("A here")); }) << nothing
                                  << false << list({"A here", "B"}) << list({"A here", "B"}) << 0 << QString();
    QTest::newRow("changed there") << none << EditThere([](FakeCalendar &c) { rename(c, QStringLiteral("A"), "A there"); })
                                   << false << list({"A there", "B"}) << list({"A there", "B"}) << 0 << QString();
    // The same new title on both sides is no conflict, so there must be one task and no note.
    QTest::newRow("changed alike")
        << EditHere([=](auto &t) { renameHere(t, a, QStringLiteral("A new")); })
        << EditThere([](FakeCalendar &c) { rename(c, QStringLiteral("A"), "A new"); }) << false << list({"A new", "B"})
        << list({"A new", "B"}) << 0 << QString();
    // Neither title may be lost, so the task becomes two on both sides, and the round says so in a
    // note.
    QTest::newRow("changed differently: both kept")
        << EditHere([=](auto &t) { renameHere(t, a, QStringLiteral("A here")); })
        << EditThere([](FakeCalendar &c) { rename(c, QStringLiteral("A"), "A there"); }) << false
        << list({"A here", "A there", "B"}) << list({"A here", "A there", "B"}) << 0 << QStringLiteral("both versions");
    QTest::newRow("deleted here: done there") << EditHere([=](auto &t) { deleteHere(t, a); }) << nothing << false
                                              << list({"B"}) << list({"B"}) << 1 << QString();
    QTest::newRow("deleted here: deleted there") << EditHere([=](auto &t) { deleteHere(t, a); }) << nothing << true
                                                 << list({"B"}) << list({"B"}) << 0 << QString();
    QTest::newRow("done there") << none << EditThere([](FakeCalendar &c) { complete(c, QStringLiteral("A")); }) << false
                                << list({"B"}) << list({"B"}) << 1 << QString();
    QTest::newRow("deleted there") << none
                                   << EditThere([](FakeCalendar &c) { c.remove(itemPath(c, QStringLiteral("A"))); })
                                   << false << list({"B"}) << list({"B"}) << 0 << QString();
    // The completed item stays as it is, which is the 1 in the done column, and the change made
    // here lives on in an open item. That gives three items on the server, two of them open.
    QTest::newRow("changed here, done there")
        << EditHere([=](auto &t) { renameHere(t, a, QStringLiteral("A here")); })
        << EditThere([](FakeCalendar &c) { complete(c, QStringLiteral("A")); }) << false << list({"A here", "B"})
        << list({"A here", "B"}) << 1 << QStringLiteral("stays");
    // A change outweighs a deletion: the task comes back into the file under its new title, and
    // the note tells the user why.
    QTest::newRow("deleted here, changed there")
        << EditHere([=](auto &t) { deleteHere(t, a); })
        << EditThere([](FakeCalendar &c) { rename(c, QStringLiteral("A"), "A there"); }) << false
        << list({"A there", "B"}) << list({"A there", "B"}) << 0 << QStringLiteral("stays");
    QTest::newRow("added on both") << EditHere([](auto &t) { t.push_back(task(QStringLiteral("X"))); })
                                   << EditThere([](FakeCalendar &c) { c.put("y.ics", vtodo("y", {"SUMMARY:Y"})); })
                                   << false << list({"A", "B", "X", "Y"}) << list({"A", "B", "X", "Y"}) << 0 << QString();
    // Hour 4 on 3 January in Berlin is 03:00 UTC, so the two new tasks are alike and must be
    // linked as one, though they never met before.
    QTest::newRow("added alike")
        << EditHere([](auto &t) { t.push_back(task(QStringLiteral("Z"), 3, 4)); })
        << EditThere([](FakeCalendar &c) { c.put("z.ics", vtodo("z", {"SUMMARY:Z", "DUE:20270103T030000Z"})); })
        << false << list({"A", "B", "Z"}) << list({"A", "B", "Z"}) << 0 << QString();
    // The titles stay the same, so the lists cannot show whether the due went up. The comparison
    // of day and hour at the end of merges() does.
    QTest::newRow("the due changed here") << EditHere([](auto &t) { t[0].day = 20; }) << nothing << false
                                          << list({"A", "B"}) << list({"A", "B"}) << 0 << QString();
}

void tst_Round::merges()
{
    QFETCH(EditHere, here);
    QFETCH(EditThere, there);
    QFETCH(bool, deleteOnServer);
    QFETCH(QStringList, file);
    QFETCH(QStringList, server);
    QFETCH(int, done);
    QFETCH(QString, note);

    Fixture f;
    f.account.deleteOnServer = deleteOnServer;
    f.writeTasks({task(QStringLiteral("A")), task(QStringLiteral("B"), 9)});
    // This round uploads both tasks and records the common state. The edits come after it, so the
    // next round can tell for each side what has changed since.
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    QCOMPARE(openTitles(f.calendar), f.titles());

    std::vector<Task> tasks = f.tasks();
    here(tasks);
    f.writeTasks(tasks);
    there(f.calendar);
    const std::vector<Task> expectedHere = tasks;
    const RoundOutcome outcome = f.round();
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(show(outcome)));
    QCOMPARE(f.titles(), file);
    QCOMPARE(openTitles(f.calendar), server);
    int doneThere = 0;
    // Adding the bool counts the done items, one for each true.
    for (const Seen &seen : itemsOf(f.calendar))
        doneThere += seen.done;
    QCOMPARE(doneThere, done);
    if (note.isEmpty())
        QVERIFY2(outcome.notes.isEmpty(), qPrintable(show(outcome)));
    else
        QVERIFY2(outcome.notes.join(QLatin1Char(' ')).contains(note), qPrintable(show(outcome)));
    // Every open item reads as the file's task of that title, due and all.
    for (const Seen &seen : itemsOf(f.calendar)) {
        if (seen.done)
            continue;
        const std::vector<Task> now = f.tasks();
        const auto match = std::find_if(now.begin(), now.end(), [&](const Task &t) { return t.title == seen.task.title; });
        // A title that is open on the server but missing in the file must fail here, before match
        // is read.
        QVERIFY(match != now.end());
        QCOMPARE(seen.task.day, match->day);
        QCOMPARE(seen.task.hour, match->hour);
    }

    // In step now: the next rounds write nothing on either side.
    const QByteArray bytes = f.fileBytes();
    // The first round after the merge may still need several requests to look at the merge's own
    // writes; the second must get by with one. Across both, neither the file nor the server may be
    // written, or two clients could keep answering each other for ever.
    const int writes = f.calendar.writes;
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    const RoundOutcome quiet = f.round();
    QCOMPARE(int(quiet.status), int(RoundOutcome::Status::inStep));
    QCOMPARE(quiet.requests, 1);
    QCOMPARE(f.fileBytes(), bytes);
    QCOMPARE(f.calendar.writes, writes);
    Q_UNUSED(expectedHere)
}

void tst_Round::aRoundWithNothingChangedIsOneRequest()
{
    Fixture f;
    f.writeTasks({task(QStringLiteral("A")), task(QStringLiteral("B"))});
    f.calendar.put("p.ics", vtodo("p", {"SUMMARY:Call Łukasz", "CATEGORIES:home"}));
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    // The round after its own writes sees them once.
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    // The state is taken after the second round, because the first one's uploads still have to be
    // seen once.
    const QByteArray file = f.fileBytes(), side = f.sideBytes();
    const QDateTime sideTime = QFileInfo(f.sidePath()).lastModified();
    const int writes = f.calendar.writes;
    const int before = f.calendar.requests().size();
    const RoundOutcome outcome = f.round();
    QCOMPARE(int(outcome.status), int(RoundOutcome::Status::inStep));
    QCOMPARE(outcome.requests, 1);
    // The requests that reached the server are counted as well, so the round's own figure is not
    // simply believed.
    QCOMPARE(f.calendar.requests().size(), before + 1);
    QCOMPARE(f.calendar.requests().last().method, QByteArray("PROPFIND"));
    QCOMPARE(f.fileBytes(), file);
    QCOMPARE(f.sideBytes(), side);
    // Equal bytes are not enough. The time shows that the side file was not even written again
    // with the same contents.
    QCOMPARE(QFileInfo(f.sidePath()).lastModified(), sideTime);
    QCOMPARE(f.calendar.writes, writes);
    // The file holds what its code page can of the server's text, and that
    // copy is no change to upload.
    QVERIFY(f.titles().contains(QStringLiteral("Call ?ukasz")));
    QCOMPARE(openTitles(f.calendar).first(), QStringLiteral("A"));
    QVERIFY(openTitles(f.calendar).contains(QStringLiteral("Call Łukasz")));

    // A due changed here goes up; the server's text stays as it was.
    std::vector<Task> tasks = f.tasks();
    // The task is found by the title as the file holds it, with the question mark. Only the due is
    // changed, so the upload must leave SUMMARY alone; writing the file's copy of the title would
    // replace the server's letter with that mark.
    for (Task &t : tasks)
        if (t.title == QLatin1String("Call ?ukasz"))
            t.day = 20;
    f.writeTasks(tasks);
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    bool seen = false;
    for (const Seen &item : itemsOf(f.calendar))
        seen = seen || (item.task.title == QStringLiteral("Call Łukasz") && item.task.day == 20);
    QVERIFY(seen);
}

void tst_Round::neverASilentLoss_data()
{
    QTest::addColumn<EditThere>("there");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const int needsUser = int(RoundOutcome::Status::needsUser), failed = int(RoundOutcome::Status::failed);
    // All five items vanish, but neverASilentLoss() renames T5 in the file first. A task changed
    // here is made anew anyway and is not counted, which leaves 4 of 5.
    QTest::newRow("emptied") << EditThere([](FakeCalendar &c) { c.emptyIt(); }) << needsUser
                             << QStringLiteral("lost 4 of its 5");
    QTest::newRow("most items deleted") << EditThere([](FakeCalendar &c) {
        for (const char *t : {"T1", "T2", "T3"})
            c.remove(itemPath(c, QString::fromLatin1(t)));
    }) << needsUser << QStringLiteral("lost 3 of its 5");
    // Without the token the round cannot ask for changes and has to compare a full listing. It
    // must come to the same count and stop in the same way.
    QTest::newRow("emptied, the token refused")
        << EditThere([](FakeCalendar &c) {
               c.emptyIt();
               c.refuseToken = true;
           })
        << needsUser << QStringLiteral("lost 4 of its 5");
    // Nothing was deleted here; the listing merely leaves the items out. To the client this looks
    // like an emptied calendar, so it must stop for the user as well. keys() returns a copy, so
    // the loop does not depend on the map.
    QTest::newRow("listed without its items") << EditThere([](FakeCalendar &c) {
        c.refuseToken = true;
        for (const QByteArray &at : c.items.keys())
            c.unlisted.insert(at);
    }) << needsUser << QStringLiteral("lost 4 of its 5");
    QTest::newRow("the calendar gone") << EditThere([](FakeCalendar &c) { c.gone = true; }) << needsUser
                                       << QStringLiteral("gone");
    QTest::newRow("a server error") << EditThere([](FakeCalendar &c) { c.failWith = 503; }) << failed
                                    << QStringLiteral("503");
    // The HTTP status says success and the body is no multistatus. Read as a list without entries,
    // it would look like five deletions.
    QTest::newRow("a login page with 200") << EditThere([](FakeCalendar &c) { c.htmlPage = true; }) << failed
                                           << QStringLiteral("multistatus");
}

void tst_Round::neverASilentLoss()
{
    QFETCH(EditThere, there);
    QFETCH(int, status);
    QFETCH(QString, message);
    Fixture f;
    f.writeTasks({task(QStringLiteral("T1")), task(QStringLiteral("T2")), task(QStringLiteral("T3")),
                  task(QStringLiteral("T4")), task(QStringLiteral("T5"))});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    // The second round lets the uploads of the first be seen, so that what there() does next is
    // the only news from the server.
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    // A change here that must wait too; a task changed here is no loss to
    // the list whatever the server did to it.
    std::vector<Task> tasks = f.tasks();
    renameHere(tasks, QStringLiteral("T5"), QStringLiteral("T5 changed"));
    f.writeTasks(tasks);
    there(f.calendar);
    const QByteArray file = f.fileBytes(), side = f.sideBytes();
    const int writes = f.calendar.writes;
    const RoundOutcome outcome = f.round();
    QCOMPARE(int(outcome.status), status);
    QVERIFY2(outcome.message.contains(message), qPrintable(show(outcome)));
    // A loss that the user must decide on gives 2 as exit status, and a plain failure gives 1, so
    // a script can tell them apart. Being in step gives 0, as the first test checks.
    QCOMPARE(exitStatus(outcome), status == int(RoundOutcome::Status::needsUser) ? 2 : 1);
    // A refused round must leave no trace: the rename of T5 stays in the file but is not uploaded,
    // and the side file still describes the last common state, so the next round meets the same
    // situation.
    QCOMPARE(f.fileBytes(), file);
    QCOMPARE(f.sideBytes(), side);
    QCOMPARE(f.calendar.writes, writes);
}

// Where the ctag is a digest of the contents, the calendar emptied right
// after the round that filled it has the ctag it had before that round.
void tst_Round::aCalendarEmptiedRightAfterTheUpload()
{
    Fixture f;
    // A round that kept the ctag from before its own uploads would find the same value again now,
    // take the calendar for unchanged and miss that both items are gone.
    f.calendar.ctagOfContents = true;
    f.writeTasks({task(QStringLiteral("T1")), task(QStringLiteral("T2"))});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    QCOMPARE(openTitles(f.calendar).size(), 2);
    f.calendar.emptyIt();
    const QByteArray file = f.fileBytes();
    const RoundOutcome outcome = f.round();
    QCOMPARE(int(outcome.status), int(RoundOutcome::Status::needsUser));
    QCOMPARE(f.fileBytes(), file);
}

void tst_Round::aLossTakenWhenTheUserSaysSo()
{
    Fixture f;
    f.writeTasks({task(QStringLiteral("T1")), task(QStringLiteral("T2")), task(QStringLiteral("T3"))});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    f.calendar.emptyIt();
    // The refused round must not record the empty calendar as seen. Otherwise the next one would
    // find no loss and there would be nothing left to take.
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::needsUser));
    const RoundOutcome taken = f.round([](SyncRound &r) { r.setTakeShrunk(true); });
    QVERIFY2(taken.status == RoundOutcome::Status::inStep, qPrintable(show(taken)));
    // With the user's consent the three deletions reach the file, and nothing is uploaded in their
    // place.
    QVERIFY(f.titles().isEmpty());
    QVERIFY(f.calendar.items.isEmpty());
}

void tst_Round::aLossSentBackWhenTheUserSaysSo()
{
    Fixture f;
    f.writeTasks({task(QStringLiteral("T1")), task(QStringLiteral("T2")), task(QStringLiteral("T3"))});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    f.calendar.emptyIt();
    // The new item arrives in the same round that restores the lost ones. Sending back must not
    // overwrite or delete what the phone has added since.
    f.calendar.put("phone.ics", vtodo("phone", {"SUMMARY:New there"}));
    const RoundOutcome sent = f.round([](SyncRound &r) { r.setSendShrunkBack(true); });
    QVERIFY2(sent.status == RoundOutcome::Status::inStep, qPrintable(show(sent)));
    const QStringList all{QStringLiteral("New there"), QStringLiteral("T1"), QStringLiteral("T2"),
                          QStringLiteral("T3")};
    QCOMPARE(f.titles(), all);
    QCOMPARE(openTitles(f.calendar), all);
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    // The restored items are linked again: one more round sees the uploads, and after it a single
    // request is enough.
    QCOMPARE(f.round().requests, 1);
    QCOMPARE(f.titles(), all);
}

void tst_Round::aDamagedSideFileChangesNothing()
{
    Fixture f;
    f.writeTasks({task(QStringLiteral("A"))});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    QByteArray side = f.sideBytes();
    // Cutting the last three bytes leaves a side file that is there but incomplete. It must not be
    // treated as missing, since that would begin a new first sync.
    side.chop(3);
    QVERIFY(testsupport::writeFile(f.sidePath(), side));
    // Gives the round something to fetch. If it went on in spite of the damage, B would turn up in
    // the file and the comparison of its bytes would fail.
    f.calendar.put("b.ics", vtodo("b", {"SUMMARY:B"}));
    const QByteArray file = f.fileBytes();
    const int writes = f.calendar.writes;
    const RoundOutcome outcome = f.round();
    QCOMPARE(int(outcome.status), int(RoundOutcome::Status::failed));
    QVERIFY2(outcome.message.contains(QLatin1String("damaged")), qPrintable(show(outcome)));
    QCOMPARE(f.fileBytes(), file);
    // The damaged bytes are left where they are; the round does not replace them with a fresh side
    // file.
    QCOMPARE(f.sideBytes(), side);
    QCOMPARE(f.calendar.writes, writes);
}

void tst_Round::aWriteThatMeetsAnother_data()
{
    QTest::addColumn<EditHere>("here");
    QTest::addColumn<QByteArray>("line"); // what the phone writes in the instant before ours
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("server");
    QTest::addColumn<bool>("categoriesKept");
    const EditHere renamed = [](auto &t) { renameHere(t, QStringLiteral("A"), QStringLiteral("A here")); };
    const EditHere deleted = [](auto &t) { deleteHere(t, QStringLiteral("A")); };
    const QStringList b{QStringLiteral("B")};
    // The phone's line is none of those that the list changes, so there is no conflict. The rename
    // is applied to the item's new text, which keeps CATEGORIES.
    QTest::newRow("another app's property: written again")
        << renamed << QByteArray("CATEGORIES:work") << QStringList{QStringLiteral("A here"), QStringLiteral("B")}
        << QStringList{QStringLiteral("A here"), QStringLiteral("B")} << true;
    QTest::newRow("the title: both kept")
        << renamed << QByteArray("SUMMARY:A there")
        << QStringList{QStringLiteral("A here"), QStringLiteral("A there"), QStringLiteral("B")}
        << QStringList{QStringLiteral("A here"), QStringLiteral("A there"), QStringLiteral("B")} << false;
    // A rename must not reopen an item that was just completed, so the task goes up as a new one.
    // The server column shows open items only and therefore lists it once.
    QTest::newRow("done there: ours made anew")
        << renamed << QByteArray("STATUS:COMPLETED") << QStringList{QStringLiteral("A here"), QStringLiteral("B")}
        << QStringList{QStringLiteral("A here"), QStringLiteral("B")} << false;
    QTest::newRow("deleted here, changed there: it stays")
        << deleted << QByteArray("SUMMARY:A there") << QStringList{QStringLiteral("A there"), QStringLiteral("B")}
        << QStringList{QStringLiteral("A there"), QStringLiteral("B")} << false;
    // Adding a category does not count as a change to the task, so the deletion made here still
    // holds and is repeated on the new text.
    QTest::newRow("deleted here, another app's property: done again")
        << deleted << QByteArray("CATEGORIES:work") << b << b << false;
    // DELETE: the phone deletes the item.
    QTest::newRow("changed here, deleted there: ours made anew")
        << renamed << QByteArray("DELETE") << QStringList{QStringLiteral("A here"), QStringLiteral("B")}
        << QStringList{QStringLiteral("A here"), QStringLiteral("B")} << false;
    // Both sides want the same, so finding the item already gone is no error.
    QTest::newRow("deleted here, deleted there") << deleted << QByteArray("DELETE") << b << b << false;
}

void tst_Round::aWriteThatMeetsAnother()
{
    QFETCH(EditHere, here);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, file);
    QFETCH(QStringList, server);
    QFETCH(bool, categoriesKept);
    Fixture f;
    f.writeTasks({task(QStringLiteral("A")), task(QStringLiteral("B"), 9)});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    std::vector<Task> tasks = f.tasks();
    here(tasks);
    f.writeTasks(tasks);
    // The path is looked up before the round, while the title on the server is still "A";
    // afterwards either side may have renamed it.
    const QByteArray at = itemPath(f.calendar, QStringLiteral("A"));
    bool met = false;
    f.calendar.beforeWrite = [&](const HttpRequest &request) {
        // Lets other items pass and acts once. Without met, each further attempt by the round
        // would meet another change. The request carries a percent-encoded path, so it is decoded
        // before it is compared with the calendar's key.
        if (met || QByteArray::fromPercentEncoding(request.path) != at)
            return;
        met = true;
        if (line == "DELETE")
            f.calendar.remove(at);
        else
            replaceLine(f.calendar, at, line.left(line.indexOf(':')), line);
    };
    const RoundOutcome outcome = f.round();
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(show(outcome)));
    // Without this a row could pass although the two writes never met.
    QVERIFY(met);
    QCOMPARE(f.titles(), file);
    QCOMPARE(openTitles(f.calendar), server);
    if (categoriesKept)
        QVERIFY(f.calendar.items.value(at).text.contains("CATEGORIES:work"));
    // The next round runs undisturbed and must change nothing more, which shows that the settled
    // conflict was recorded properly.
    f.calendar.beforeWrite = {};
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    QCOMPARE(f.titles(), file);
    QCOMPARE(openTitles(f.calendar), server);
}

void tst_Round::aRoundCutOffBetweenItsWrites_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<int>("after"); // stops of that kind to let by first
    QTest::addColumn<bool>("lagging"); // the next listing does not show what was made yet
    QTest::newRow("before the writes") << int(SyncRound::Stop::beforeWrites) << 0 << false;
    QTest::newRow("after the first PUT") << int(SyncRound::Stop::afterPut) << 0 << false;
    QTest::newRow("after the first PUT, the listing lagging") << int(SyncRound::Stop::afterPut) << 0 << true;
    QTest::newRow("after the third PUT") << int(SyncRound::Stop::afterPut) << 2 << false;
    QTest::newRow("after the file was saved") << int(SyncRound::Stop::afterSave) << 0 << false;
}

void tst_Round::aRoundCutOffBetweenItsWrites()
{
    QFETCH(int, stopAt);
    QFETCH(int, after);
    QFETCH(bool, lagging);
    Fixture f;
    f.writeTasks({task(QStringLiteral("A")), task(QStringLiteral("B"))});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    // New on both sides, changed and deleted here, changed there.
    std::vector<Task> tasks = f.tasks();
    renameHere(tasks, QStringLiteral("A"), QStringLiteral("A here"));
    tasks.push_back(task(QStringLiteral("New here 1")));
    tasks.push_back(task(QStringLiteral("New here 2")));
    f.writeTasks(tasks);
    rename(f.calendar, QStringLiteral("A"), "A there");
    f.calendar.put("phone.ics", vtodo("phone", {"SUMMARY:New there"}));

    // Whatever is on the server after the cut and not in this list was made by the round that was
    // cut off.
    const QList<QByteArray> before = f.calendar.items.keys();
    int passed = 0;
    // The counter moves only at stops of the wanted kind, because && skips the rest otherwise.
    // With after at 2, passed goes 0, 1, 2 and the third PUT is the one that ends the round.
    SyncRound::setStopHook([&](SyncRound::Stop at) { return int(at) == stopAt && passed++ == after; });
    const RoundOutcome cut = f.round();
    SyncRound::setStopHook({});
    QCOMPARE(int(cut.status), int(RoundOutcome::Status::failed));
    // Hides the new items from the next listing. That round must still know that it made them, or
    // it would upload the same tasks a second time.
    if (lagging)
        for (const QByteArray &at : f.calendar.items.keys())
            if (!before.contains(at))
                f.calendar.unlisted.insert(at);
    const RoundOutcome again = f.round();
    QVERIFY2(again.status == RoundOutcome::Status::inStep, qPrintable(show(again)));
    // Now the listing shows everything. An item uploaded twice would appear as a duplicate title
    // in the comparisons that follow.
    f.calendar.unlisted.clear();
    // "A" was renamed differently on each side, so both versions are expected, next to the
    // untouched B, the two tasks added here and the one from the phone.
    const QStringList expected{QStringLiteral("A here"), QStringLiteral("A there"), QStringLiteral("B"),
                               QStringLiteral("New here 1"), QStringLiteral("New here 2"), QStringLiteral("New there")};
    QCOMPARE(f.titles(), expected);
    QCOMPARE(openTitles(f.calendar), expected);
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    QCOMPARE(f.titles(), expected);
    QCOMPARE(openTitles(f.calendar), expected);
}

// Killed between the save of tasks.txt and the side file: the task the
// server changed, now in the file, must not be taken for a change here of
// another task alike in all but its title.
void tst_Round::aSaveCutOffIsDoneAgain()
{
    Fixture f;
    // A and B have the same due, so they differ in the title alone, and that is what would allow
    // the wrong pairing. C is due a day later and stays out of it.
    f.writeTasks({task(QStringLiteral("A")), task(QStringLiteral("B")), task(QStringLiteral("C"), 9)});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    std::vector<Task> tasks = f.tasks();
    deleteHere(tasks, QStringLiteral("A"));
    deleteHere(tasks, QStringLiteral("B"));
    f.writeTasks(tasks);
    // Deleted here but changed there, so B comes back into the file as "B there" while A stays
    // deleted. At the cut the file already holds "B there", and the side file still knows the old
    // state.
    rename(f.calendar, QStringLiteral("B"), "B there");
    SyncRound::setStopHook([](SyncRound::Stop at) { return at == SyncRound::Stop::afterSave; });
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::failed));
    SyncRound::setStopHook({});
    const QStringList expected{QStringLiteral("B there"), QStringLiteral("C")};
    // The save had gone through before the cut, so the file is already right. The next round must
    // reach the same result and must not delete or duplicate anything.
    QCOMPARE(f.titles(), expected);
    const RoundOutcome again = f.round();
    QVERIFY2(again.status == RoundOutcome::Status::inStep, qPrintable(show(again)));
    QCOMPARE(f.titles(), expected);
    QCOMPARE(openTitles(f.calendar), expected);
}

// A and B changed here; the phone marks A done in the instant before its
// upload, so A is made anew, and B is uploaded. Cut off there: the next
// round must not pair A's old values with B's new ones, alike as they are
// in all but title and due.
void tst_Round::aTaskMadeAnewIsNotPairedAgain()
{
    Fixture f;
    f.writeTasks({task(QStringLiteral("A"), 8, 17), task(QStringLiteral("B"), 9, 10)});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    std::vector<Task> tasks = f.tasks();
    renameHere(tasks, QStringLiteral("A"), QStringLiteral("A here"));
    renameHere(tasks, QStringLiteral("B"), QStringLiteral("B here"));
    // tasks[1] is B, written second and with the later due. Its title and due both change, so
    // neither of them ties it to its old values any more.
    tasks[1].day = 20;
    f.writeTasks(tasks);
    const QByteArray a = itemPath(f.calendar, QStringLiteral("A"));
    f.calendar.beforeWrite = [&](const HttpRequest &request) {
        if (QByteArray::fromPercentEncoding(request.path) == a) {
            f.calendar.beforeWrite = {};
            complete(f.calendar, QStringLiteral("A"));
        }
    };
    int puts = 0;
    // Counts PUTs and ends the round after the second one, when A's new item and B's upload are
    // both on the server.
    SyncRound::setStopHook([&](SyncRound::Stop at) { return at == SyncRound::Stop::afterPut && ++puts == 2; });
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::failed));
    SyncRound::setStopHook({});
    f.calendar.beforeWrite = {};
    const RoundOutcome again = f.round();
    QVERIFY2(again.status == RoundOutcome::Status::inStep, qPrintable(show(again)));
    // A mistaken pairing would show here as a missing or doubled title. The completed old item of
    // A does not appear, since openTitles() leaves out what is done.
    const QStringList expected{QStringLiteral("A here"), QStringLiteral("B here")};
    QCOMPARE(f.titles(), expected);
    QCOMPARE(openTitles(f.calendar), expected);
}

// The phone renames D in the instant before its upload: both are kept, the
// file's made anew. Done and added on the phone too, and the round cut off
// at one of its writes: the next must pair every task of the file as this
// one did, though the tasks alike in all but title and due are many.
void tst_Round::aRoundCutOffAfterBothWereKept_data()
{
    QTest::addColumn<int>("stopAt");
    // Counts from 1, unlike the after column of the earlier cut-off test, which says how many
    // stops to let by.
    QTest::addColumn<int>("nth");
    QTest::newRow("after the new item's PUT") << int(SyncRound::Stop::afterPut) << 1;
    QTest::newRow("after the next PUT") << int(SyncRound::Stop::afterPut) << 2;
    QTest::newRow("after the save") << int(SyncRound::Stop::afterSave) << 1;
}

void tst_Round::aRoundCutOffAfterBothWereKept()
{
    QFETCH(int, stopAt);
    QFETCH(int, nth);
    Fixture f;
    f.writeTasks({task(QStringLiteral("D"), 11, 3), task(QStringLiteral("A"), 16, 9), task(QStringLiteral("B"), 18, 9),
                  task(QStringLiteral("C"), 20, 5)});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    std::vector<Task> tasks = f.tasks();
    renameHere(tasks, QStringLiteral("D"), QStringLiteral("D here"));
    renameHere(tasks, QStringLiteral("A"), QStringLiteral("A here"));
    // A's due moves from the 16th to the 14th at 9:00, which is exactly the due of the phone's new
    // task. The two then differ in the title alone, so the round after the cut could easily mix
    // them up.
    tasks[1].day = 14;
    f.writeTasks(tasks);
    // C is done on the phone and has to leave the file, so the list also gets shorter while D's
    // second version and the new task are added.
    complete(f.calendar, QStringLiteral("C"));
    f.calendar.put("new.ics", vtodo("new", {"SUMMARY:New there", "DUE;TZID=Europe/Berlin:20270114T090000"}));
    const QByteArray d = itemPath(f.calendar, QStringLiteral("D"));
    f.calendar.beforeWrite = [&](const HttpRequest &request) {
        if (QByteArray::fromPercentEncoding(request.path) == d) {
            f.calendar.beforeWrite = {};
            rename(f.calendar, QStringLiteral("D"), "D there");
        }
    };
    int seen = 0;
    SyncRound::setStopHook([&](SyncRound::Stop at) { return int(at) == stopAt && ++seen == nth; });
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::failed));
    SyncRound::setStopHook({});
    // The phone's rename comes before D's first upload, in whichever round.
    const RoundOutcome again = f.round();
    QVERIFY2(again.status == RoundOutcome::Status::inStep, qPrintable(show(again)));
    const QStringList expected{QStringLiteral("A here"), QStringLiteral("B"), QStringLiteral("D here"),
                               QStringLiteral("D there"), QStringLiteral("New there")};
    // Prints the titles of both sides on a failure, the file's before the bar and the server's
    // after it, which shows at once which task was lost or doubled.
    QVERIFY2(f.titles() == expected, qPrintable(f.titles().join(QLatin1String(", ")) + QLatin1String(" | ")
                                                + openTitles(f.calendar).join(QLatin1String(", "))));
    QCOMPARE(openTitles(f.calendar), expected);
}

void tst_Round::itemsThatAreNoTaskOfTheList()
{
    Fixture f;
    // Six items of which one is an open, readable, single task. The event and the finished task
    // are passed over without a word; the others that are set aside are counted in the notes.
    f.calendar.put("event.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:ev\r\nDTSTAMP:20270101T090000Z\r\n"
                                "DTSTART:20270108T100000Z\r\nSUMMARY:Meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    f.calendar.put("weekly.ics", vtodo("weekly", {"SUMMARY:Weekly", "DUE:20270108T160000Z", "RRULE:FREQ=WEEKLY"}));
    f.calendar.put("broken.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:broken\r\nSUMMARY:Cut");
    // Month 13 and day 45 do not exist. With the cut-off text above, this is the second of the "2
    // item(s)" that cannot be read.
    f.calendar.put("bad-date.ics", vtodo("bad-date", {"SUMMARY:Bad", "DUE:20271345T000000Z"}));
    f.calendar.put("done.ics", vtodo("done", {"SUMMARY:Done long ago", "STATUS:COMPLETED"}));
    f.calendar.put("ok.ics", vtodo("ok", {"SUMMARY:Fine"}));
    const QMap<QByteArray, FakeCalendar::Item> before = f.calendar.items;
    const RoundOutcome outcome = f.round();
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(show(outcome)));
    QCOMPARE(f.titles(), QStringList{QStringLiteral("Fine")});
    QVERIFY2(outcome.notes.join(QLatin1Char(' ')).contains(QLatin1String("1 recurring")), qPrintable(show(outcome)));
    QVERIFY2(outcome.notes.join(QLatin1Char(' ')).contains(QLatin1String("2 item(s)")), qPrintable(show(outcome)));
    QCOMPARE(f.calendar.writes, 0);
    // Items that the list cannot show still belong to others, so their text must be untouched to
    // the last byte.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(f.calendar.items.value(it.key()).text, it->text);
    // Set aside once, they are not fetched again.
    f.calendar.refuseToken = true;
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    QVERIFY(!f.calendar.requests().last().body.contains("calendar-multiget"));
}

void tst_Round::notesInTheWindowsLanguage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("recurring");
    QTest::addColumn<QString>("unreadable");
    QTest::addColumn<QString>("keptBoth");
    // `tolvane --sync` installs no translator.
    QTest::newRow("command") << QString() << "1 recurring task(s) on the server are left alone."
                             << "2 item(s) on the server cannot be read as tasks and are left alone."
                             << "\"A here\" was changed both here and on the server; both versions are kept.";
    QTest::newRow("en") << "tolvane_en" << "1 recurring task on the server is left alone."
                        << "2 items on the server cannot be read as tasks and are left alone."
                        << "\"A here\" was changed both here and on the server; both versions are kept.";
    QTest::newRow("de") << "tolvane_de" << "1 wiederkehrende Aufgabe auf dem Server bleibt unberührt."
                        << "2 Einträge auf dem Server sind keine lesbaren Aufgaben und bleiben unberührt."
                        << "\"A here\" wurde hier und auf dem Server geändert; beide Fassungen bleiben erhalten.";
    QTest::newRow("fr") << "tolvane_fr" << "1 tâche récurrente du serveur est laissée telle quelle."
                        << "2 éléments du serveur ne peuvent pas être lus comme des tâches et sont laissés tels quels."
                        << "\"A here\" a été modifiée ici et sur le serveur ; les deux versions sont conservées.";
}

// The window shows the round's notes as they are: they must be in its language.
void tst_Round::notesInTheWindowsLanguage()
{
    QFETCH(QString, file);
    QFETCH(QString, recurring);
    QFETCH(QString, unreadable);
    QFETCH(QString, keptBoth);
    // The translator is a local object, and its destructor takes it out of the application, so one
    // row's language does not reach the next.
    QTranslator translator;
    if (!file.isEmpty()) {
        // The path starts from the directory of the built binaries, so the translations must have
        // been built before this test runs.
        QVERIFY(translator.load(file, QStringLiteral(TOLVANE_BIN_DIR "/../share/tolvane/translations")));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    Fixture f;
    f.calendar.put("weekly.ics", vtodo("weekly", {"SUMMARY:Weekly", "DUE:20270108T160000Z", "RRULE:FREQ=WEEKLY"}));
    f.calendar.put("broken.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:broken\r\nSUMMARY:Cut");
    f.calendar.put("bad-date.ics", vtodo("bad-date", {"SUMMARY:Bad", "DUE:20271345T000000Z"}));
    f.writeTasks({task(QStringLiteral("A"))});
    const RoundOutcome first = f.round();
    QVERIFY2(first.status == RoundOutcome::Status::inStep, qPrintable(show(first)));
    // contains() on a string list looks for an entry equal to the whole note, so the wording has
    // to match in full, not in part.
    QVERIFY2(first.notes.contains(recurring), qPrintable(show(first)));
    QVERIFY2(first.notes.contains(unreadable), qPrintable(show(first)));
    std::vector<Task> tasks = f.tasks();
    // The file holds one task: the recurring item and the two unreadable ones never came into it.
    tasks[0].title = QStringLiteral("A here");
    f.writeTasks(tasks);
    rename(f.calendar, QStringLiteral("A"), "A there");
    const RoundOutcome outcome = f.round();
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(show(outcome)));
    QVERIFY2(outcome.notes.contains(keptBoth), qPrintable(show(outcome)));
}

void tst_Round::moreOpenTasksThanTheListHolds()
{
    Fixture f;
    // 1100 tasks, due one hour apart, added on the phone latest first.
    for (int i = 1099; i >= 0; --i) {
        // Task i is due i hours after 1 February 00:00 UTC. Since the latest is added first, a
        // round that kept tasks in order of arrival would keep the wrong ones.
        const QDateTime due = QDateTime(QDate(2027, 2, 1), QTime(0, 0), Qt::UTC).addSecs(3600 * i);
        f.calendar.put("t" + QByteArray::number(i) + ".ics",
                       vtodo("t" + QByteArray::number(i),
                             {"SUMMARY:Task " + QByteArray::number(i),
                              "DUE:" + due.toString(QStringLiteral("yyyyMMdd'T'hhmmss'Z'")).toLatin1()}));
    }
    const RoundOutcome outcome = f.round();
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(show(outcome)));
    QCOMPARE(int(f.tasks().size()), MaxTasks);
    // 1100 tasks less the 99 left out is 1001, so tasks 0 to 1000 are kept, those due first.
    QVERIFY2(outcome.notes.join(QLatin1Char(' ')).contains(QLatin1String("99 open task(s)")), qPrintable(show(outcome)));
    QVERIFY(f.titles().contains(QStringLiteral("Task 1000")));
    QVERIFY(!f.titles().contains(QStringLiteral("Task 1001")));
    // Tasks that are left out for want of room are missing from the file, but nobody deleted them.
    // Taking them for deletions would upload 99 of those.
    QCOMPARE(f.calendar.writes, 0);
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    QCOMPARE(f.calendar.writes, 0);

    // A task done here makes room for the next due.
    std::vector<Task> tasks = f.tasks();
    deleteHere(tasks, QStringLiteral("Task 0"));
    f.writeTasks(tasks);
    const RoundOutcome room = f.round();
    QVERIFY2(room.status == RoundOutcome::Status::inStep, qPrintable(show(room)));
    QCOMPARE(int(f.tasks().size()), MaxTasks);
    QVERIFY(f.titles().contains(QStringLiteral("Task 1001")));
    // The single write is for "Task 0". Its place goes to "Task 1001", the next in order of due,
    // which only has to be copied into the file.
    QCOMPARE(f.calendar.writes, 1);
}

// Changed here and, in the instant before the upload, there: both are to
// be kept, and the list has no room for the second.
void tst_Round::aLateChangeInAFullList()
{
    Fixture f;
    std::vector<Task> tasks;
    for (int i = 0; i < MaxTasks; ++i)
        tasks.push_back(task(QStringLiteral("Task %1").arg(i), qint16(1 + i % 28), qint16(i % 24)));
    f.writeTasks(tasks);
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    tasks = f.tasks();
    renameHere(tasks, QStringLiteral("Task 7"), QStringLiteral("Task 7 here"));
    f.writeTasks(tasks);
    // Taken while the server still has the old title; the phone's change inside the hook needs the
    // path later.
    const QByteArray at = itemPath(f.calendar, QStringLiteral("Task 7"));
    f.calendar.beforeWrite = [&](const HttpRequest &) {
        f.calendar.beforeWrite = {};
        replaceLine(f.calendar, at, "SUMMARY", "SUMMARY:Task 7 there");
    };
    const QByteArray file = f.fileBytes();
    const RoundOutcome outcome = f.round();
    QCOMPARE(int(outcome.status), int(RoundOutcome::Status::failed));
    QVERIFY2(outcome.message.contains(QLatin1String("full")), qPrintable(show(outcome)));
    // With no room for the second version the round fails and leaves the file alone, and the check
    // below shows that the phone's version is not overwritten either. Neither change is lost while
    // the user makes room.
    QCOMPARE(f.fileBytes(), file);
    QVERIFY(openTitles(f.calendar).contains(QStringLiteral("Task 7 there")));
}

void tst_Round::cancelledBeforeItStarts()
{
    Fixture f;
    f.writeTasks({task(QStringLiteral("A"))});
    // setUp runs before the round is started, so the cancel comes first and the round must end
    // without a single request.
    const RoundOutcome outcome = f.round([](SyncRound &r) { r.cancel(); });
    QCOMPARE(int(outcome.status), int(RoundOutcome::Status::failed));
    QCOMPARE(outcome.requests, 0);
    QVERIFY(f.calendar.items.isEmpty());
    QVERIFY(!QFile::exists(f.sidePath()));
}

void tst_Round::cancelledBetweenItsWrites()
{
    Fixture f;
    f.writeTasks({task(QStringLiteral("A")), task(QStringLiteral("B")), task(QStringLiteral("C"))});
    // Built by hand and not through f.round(), because the hook has to reach this very round to
    // cancel it.
    SyncRound round(f.account, QString(), f.file);
    SyncRound::setStopHook([&](SyncRound::Stop at) {
        if (at == SyncRound::Stop::afterPut)
            round.cancel();
        // The hook itself never ends the round. That it stops after one PUT is thus the work of
        // cancel(), which is what sets this test apart from the cut-off ones.
        return false;
    });
    const std::optional<RoundOutcome> outcome = caldavtest::runToEnd(round, 10000);
    QVERIFY(outcome);
    QCOMPARE(int(outcome->status), int(RoundOutcome::Status::failed));
    QVERIFY2(outcome->message.contains(QLatin1String("cancelled")), qPrintable(show(*outcome)));
    // One item made, then the round stopped with its side file whole.
    QCOMPARE(f.calendar.items.size(), 1);
    // Unlike a kill, a cancel lets the round finish its bookkeeping, so the side file must read
    // without an error.
    QCOMPARE(int(readSideFile(f.sidePath(), QFileInfo(f.file).canonicalFilePath()).status),
             int(SideFileRead::Status::ok));
    // The hook still refers to the cancelled round; left in place, it would cancel that one again
    // at the next round's PUTs.
    SyncRound::setStopHook({});
    QCOMPARE(int(f.round().status), int(RoundOutcome::Status::inStep));
    QCOMPARE(openTitles(f.calendar), f.titles());
    // Three items and not four: the one uploaded before the cancel is recognised and not made a
    // second time.
    QCOMPARE(f.calendar.items.size(), 3);
}

QTEST_GUILESS_MAIN(tst_Round)
#include "tst_round.moc"
