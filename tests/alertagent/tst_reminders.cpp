/*
 * Checks which tasks a reminder names, how it remembers them for the rest of the day, and what its
 * notification says. Most tests build a small TaskStore, pass it through run() (read the state
 * file, choose tasks, write the state back) and compare the titles that come out. Others feed the
 * same bytes to two readers, one that decodes texts or digests and one that keeps bytes or
 * numbers, and demand the same answer from both. The date comes from clockDay through a clock
 * hook, so a test moves to another day by setting that variable, and init() puts it back before
 * each test function and row. Expected texts rest on the US English locale and the translation
 * that initTestCase() installs.
 */
#include "calendar.h"
#include "reminders.h"
#include "taskformat.h"
#include "taskstore.h"
#include "translations.h"

#include "builders.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {
// A Sunday.
const QDate day0 = testsupport::fixedSunday();
// Shared by all tests and changed by the NextDay case; the hook reads it at each call, so a new
// value counts from the next run().
QDate clockDay = day0;
QDate testClock() { return clockDay; }

// No expectation rests on the colour: the RuleColour case swaps it and still wants no new
// reminder.
constexpr qint32 red = 0x0000FF;

// Due at 9:00 on the day counted from day0, with fixed other fields. The digest pinned in
// fingerprintIsStable() is taken over these values, so changing them changes that digest too.
Task task(const QString &title, int dueInDays)
{
    Task t = testsupport::task(title, day0.addDays(dueInDays), QTime(9, 0), QStringLiteral("Someone"),
                               QStringLiteral("notes"));
    // Derived from the due fields, so it has to come after they are filled in. A test that alters
    // minute or second later leaves this text behind, and some rely on that.
    t.dueText = dueText(t);
    return t;
}

// Tasks due in 1, 2 and 7 days; the rule marks those due within 3 days.
std::unique_ptr<TaskStore> sampleStore()
{
    // The order matters to callers: rent is index 0, which stateOfAnotherDayIsDropped() uses
    // directly, and run() gives titles in store order. With the limit of 3 days, 1 and 2 are
    // marked and 7 is not, hence the expected "rent", "taxes".
    return testsupport::storeOf(
        {task(QStringLiteral("rent"), 1), task(QStringLiteral("taxes"), 2), task(QStringLiteral("dentist"), 7)},
        {testsupport::daysRule(3, red, true)});
}

// Gives the first match, or -1 when there is none. Callers index with the result unchecked, so
// they may ask only for titles that are in the store.
int find(const TaskStore &store, const QString &title)
{
    for (int i = 0; i < store.taskCount; ++i) {
        if (store.tasks[i].title == title)
            return i;
    }
    return -1;
}

// Closes the gap by moving later tasks down one place. Indexes and references taken before the
// call then denote the following task: with rent at 0 removed, tasks[0] is taxes.
void remove(TaskStore &store, int index)
{
    for (int i = index; i + 1 < store.taskCount; ++i)
        store.tasks[i] = store.tasks[i + 1];
    // The last slot still holds a copy of the task moved down, so it is cleared as the count
    // drops. The index must be below taskCount, or the wrong task is lost.
    store.tasks[--store.taskCount] = Task();
}

QStringList titles(const TaskStore &store, const QList<int> &tasks)
{
    QStringList out;
    for (const int i : tasks)
        out << store.tasks[i].title;
    return out;
}

// One run of the reminder as the program makes it: state from the file,
// the tasks to remind, the state written back.
QStringList run(const TaskStore &store, const QString &statePath)
{
    // The warning is passed over here, so a state that can't be used simply counts as one with
    // nothing reminded.
    const RemindStateRead read = readRemindState(statePath);
    // Taken once, so that the choice of tasks and the day written to the state agree even if the
    // clock moved in between.
    const QDate today = calendar::today();
    const QList<int> due = tasksToRemind(store, read.state, today);
    // Written even when nothing is due, as the state must keep what was reminded earlier in the
    // day. A failed write comes back as a marker title, since QVERIFY returns no value and can't
    // be used in a function that gives a list.
    if (!writeRemindState(statePath, withReminded(read.state, store, due, today)))
        return {QStringLiteral("<not written>")};
    return titles(store, due);
}

// What the reminder's first look must find in a state read as values:
// its day, and the value of each fingerprint of this version, in order.
RemindedValues valuesOf(const RemindState &state)
{
    // Built from the decoded state to serve as the expected value for parseRemindedValues().
    RemindedValues values;
    values.day = state.day;
    for (const QByteArray &digest : state.reminded) {
        // A digest of 16 hex digits fits a 64-bit number. One of another length, such as the 64
        // digits of the first version, has no value here and only sets the legacy flag.
        if (digest.size() == 16)
            values.values.push_back(digest.toULongLong(nullptr, 16));
        else
            values.legacy = true;
    }
    // A QSet has no fixed order, while the comparison below goes element by element, so without
    // the sort equal states could differ.
    std::sort(values.values.begin(), values.values.end());
    return values;
}

// Compares the day and the flag as well as the numbers, so a reader that finds the right digests
// under the wrong day still fails.
bool operator==(const RemindedValues &a, const RemindedValues &b)
{
    return a.day == b.day && a.values == b.values && a.legacy == b.legacy;
}

// One edit made between two runs on the same state file; remindedAgain() applies it in its switch.
enum class Change { None, NextDay, Title, Description, DueMoved, ForName, RuleWidened, RuleColour, RuleOffAndOn,
                    DeletedAndReAdded, DeletedOtherAdded };
} // namespace

// Lets QTest hold a Change in a data column. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Change)

class tst_Reminders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Dates in the expected notification texts, such as 3/11/2024 at 9:00 AM, are in this
        // locale's short form. A test that changes the default must put this one back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        calendar::setClockHook(testClock);
        // English's plural forms, as the program loads them.
        QVERIFY(installTranslation(QLocale(QLocale::English),
                                   translationsDir(QCoreApplication::applicationDirPath())));
    }
    // QTest calls this before each data row too, so the day moved by one row never reaches the
    // next.
    void init() { clockDay = day0; }
    void cleanupTestCase() { calendar::setClockHook(nullptr); }

    void remindedAgain_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("second");

        const QStringList none;
        QTest::newRow("same day, nothing changed") << Change::None << none;
        // On day0 + 1 the tasks are due in 0, 1 and 6 days, so the rule still marks the first two,
        // and the state of the day before no longer holds them back.
        QTest::newRow("next day: all marked again") << Change::NextDay << QStringList{"rent", "taxes"};
        QTest::newRow("title edited") << Change::Title << QStringList{"rent!"};
        QTest::newRow("description edited") << Change::Description << QStringList{"rent"};
        QTest::newRow("due moved, still marked") << Change::DueMoved << QStringList{"rent"};
        QTest::newRow("for edited") << Change::ForName << QStringList{"rent"};
        // At 10 days the rule also takes in dentist, due in 7. Only that one is new, as rent and
        // taxes are already in the state.
        QTest::newRow("rule widened marks one more") << Change::RuleWidened << QStringList{"dentist"};
        QTest::newRow("rule colour changed") << Change::RuleColour << none;
        // The run made while the rule is off marks nothing, yet it must not wipe the state, or
        // both tasks would come up again.
        QTest::newRow("rule off, run, on again") << Change::RuleOffAndOn << none;
        QTest::newRow("deleted and re-added") << Change::DeletedAndReAdded << none;
        QTest::newRow("deleted, another added") << Change::DeletedOtherAdded << QStringList{"gas"};
    }
    void remindedAgain()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, second);

        QTemporaryDir dir;
        // The folders in between do not exist yet, so the first run also shows that writing the
        // state creates them.
        const QString statePath = dir.filePath(QStringLiteral("state/tolvane/reminded"));
        auto store = sampleStore();
        QCOMPARE(run(*store, statePath), (QStringList{"rent", "taxes"}));

        // A reference to a slot of the array, not to the task: after remove() it denotes whatever
        // moved there, so the cases that delete must not use it afterwards.
        Task &rent = store->tasks[find(*store, QStringLiteral("rent"))];
        switch (change) {
        case Change::None:
            break;
        case Change::NextDay:
            clockDay = day0.addDays(1);
            break;
        case Change::Title:
            rent.title = QStringLiteral("rent!");
            break;
        case Change::Description:
            rent.description = QStringLiteral("other notes");
            break;
        case Change::DueMoved:
            // Still the same day, so the rule marks it as before; only the fingerprint changes.
            // dueText is left stale, which does no harm because the fingerprint leaves it out.
            rent.minute = 30;
            break;
        case Change::ForName:
            rent.forName = QStringLiteral("Landlord");
            break;
        case Change::RuleWidened:
            store->rules[0].value = 10;
            break;
        case Change::RuleColour:
            store->rules[0].color = 0x00FF00;
            break;
        case Change::RuleOffAndOn:
            store->rules[0].popup = 0;
            QCOMPARE(run(*store, statePath), QStringList());
            store->rules[0].popup = -1;
            break;
        case Change::DeletedAndReAdded: {
            // Copied by value before the removal, since the reference would then read taxes.
            const Task copy = rent;
            remove(*store, find(*store, QStringLiteral("rent")));
            // A run without the task in the store: its fingerprint has to stay in the state, or
            // adding the task back would remind of it a second time.
            QCOMPARE(run(*store, statePath), QStringList());
            store->tasks[store->taskCount++] = copy;
            break;
        }
        case Change::DeletedOtherAdded:
            remove(*store, find(*store, QStringLiteral("rent")));
            // Due like rent and put in a store of the same size, so only the new title can make it
            // count as not yet reminded.
            store->tasks[store->taskCount++] = task(QStringLiteral("gas"), 1);
            break;
        }
        QCOMPARE(run(*store, statePath), second);
        // What was reminded is never reminded twice the same day.
        QCOMPARE(run(*store, statePath), QStringList());
    }

    void stateOfAnotherDayIsDropped()
    {
        // Yesterday's file must not grow into today's.
        auto store = sampleStore();
        RemindState old{day0.addDays(-1), {QByteArray(64, 'a')}};
        // Exact equality below means the old digest is gone and only the task named by index 0 is
        // in, under the new day.
        const RemindState next = withReminded(old, *store, {0}, day0);
        QCOMPARE(next.day, day0);
        QCOMPARE(next.reminded, (QSet<QByteArray>{taskFingerprint(store->tasks[0])}));
    }

    void fingerprintTellsFieldsApart()
    {
        // Values run together must not give the same task.
        Task a = task(QStringLiteral("ab"), 1);
        a.forName = QStringLiteral("c");
        Task b = a;
        b.title = QStringLiteral("a");
        b.forName = QStringLiteral("bc");
        QVERIFY(taskFingerprint(a) != taskFingerprint(b));
        Task c = a;
        // A text made from the other fields follows the locale, so if it counted, a change of
        // language would remind of everything again.
        c.dueText = QStringLiteral("derived, not a value");
        QCOMPARE(taskFingerprint(c), taskFingerprint(a));
    }

    // The fingerprints are kept in the state: one that changed between
    // versions would remind of every task again.
    void fingerprintIsStable()
    {
        // The pinned digest holds for this exact task, due on day0 + 1 at 9:00:00. If the check
        // fails, either the fingerprint or the helper's values have changed.
        const Task rent = task(QStringLiteral("rent"), 1);
        QCOMPARE(taskFingerprint(rent), QByteArray("48e04d7c07c3b365"));
    }

    // The first look of a reminder knows a task by the bytes its texts are
    // read from; it must give the fingerprint of the task they read as, or
    // a run would remind again of what it has reminded of.
    void fingerprintOfBytesIsTheTasks_data()
    {
        // Each row is a whole task file. The first record must differ from the others in its row,
        // because the test puts only that one in the state and expects exactly one task to drop
        // out.
        QTest::addColumn<QByteArray>("file");

        const QByteArray due = "day=4\r\nmon=3\r\nyea=2024\r\nhou=9\r\nmin=5\r\nsec=0\r\n";
        QTest::newRow("plain") << "[Tasks]\r\nttl=rent\r\nfor=me\r\ndes=notes\r\n" + due + "act=addtask\r\n";
        QTest::newRow("code page's own bytes") << "ttl=caf\xe9 \x80\x93\r\nfor=\x81\x9f\xff\r\ndes=\x85\r\n" + due
                                                     + "act=addtask\r\n";
        QTest::newRow("line breaks") << "ttl=a|~b\r\ndes=one|~two||~|~~|\r\n" + due + "act=addtask\r\n";
        QTest::newRow("bar at the end") << "ttl=t\r\ndes=ends|\r\n" + due + "act=addtask\r\n";
        QTest::newRow("spaces trimmed, lone LF") << QByteArray("  ttl=  padded  \nfor=x \ndes= d\n") + due
                                                        + "act=addtask\n";
        QTest::newRow("empty and missing") << "ttl=\r\n" + due + "act=addtask\r\n";
        // The second and third records set only a title or a day, so both readers must agree on
        // what the fields they leave out contain.
        QTest::newRow("carried into the next record")
            << "ttl=first\r\nfor=who\r\ndes=kept|~on\r\n" + due + "act=addtask\r\nttl=second\r\nact=addtask\r\n"
                   + "day=9\r\nact=addtask\r\n";
        QTest::newRow("rules between") << "ttl=a\r\n" + due
                                              + "act=addtask\r\nval=3\r\nunt=d\r\nact=addalert\r\nfor=b\r\nact=addtask\r\n";
        // The last record stops in the middle of its act line; both readers have to count the same
        // number of tasks.
        QTest::newRow("cut short") << "ttl=a\r\n" + due + "act=addtask\r\nttl=b\r\nact=add";
        // Texts of every length about the eight bytes the look takes at a
        // time, of ASCII, the code page's upper half, bars and tildes.
        QRandomGenerator random(20270103);
        QByteArray mixed = "[Tasks]\r\n";
        // The zero byte is added on its own because a QByteArray made from a literal stops at the
        // first zero.
        const QByteArray alphabet = QByteArray("abc XYZ 09 |~|~ ~| \x80\x81\x9f\xa0\xe9\xff") + '\0';
        const auto text = [&] {
            QByteArray bytes;
            // Lengths from 0 to 40, since bounded() leaves out its upper limit. That covers empty
            // texts and the ones just below, at and above 8, 16, 24, 32 and 40 bytes, save those
            // over 40.
            for (int n = int(random.bounded(41)); n > 0; --n)
                bytes += alphabet.at(random.bounded(int(alphabet.size())));
            return bytes;
        };
        for (int i = 0; i < 300; ++i)
            mixed += "ttl=" + text() + "\r\nfor=" + text() + "\r\ndes=" + text() + "\r\n" + due + "act=addtask\r\n";
        QTest::newRow("seeded random texts") << mixed;
    }
    void fingerprintOfBytesIsTheTasks()
    {
        QFETCH(QByteArray, file);
        auto whole = std::make_unique<TaskStore>();
        (void)parseTasks(*whole, file);
        // Takes the due days from the bytes and collects the undecoded texts beside them; texts[i]
        // belongs to tasks[i], so the counts are compared before anything is indexed.
        auto dueDays = std::make_unique<TaskStore>();
        QList<TaskTextBytes> texts;
        (void)parseDueDays(*dueDays, file, &texts);
        QVERIFY(whole->taskCount > 0);
        QCOMPARE(dueDays->taskCount, whole->taskCount);
        QCOMPARE(texts.size(), qsizetype(whole->taskCount));
        for (int i = 0; i < whole->taskCount; ++i)
            QCOMPARE(taskFingerprint(texts[i], dueDays->tasks[i]), taskFingerprint(whole->tasks[i]));

        // And the look by bytes reminds of what the look by texts does,
        // against a state of either version.
        QList<int> all;
        // The indexes to choose from, passed in so that the rules play no part and only the state
        // can take a task out.
        for (int i = 0; i < whole->taskCount; ++i)
            all << i;
        for (const bool legacy : {false, true}) {
            RemindState state;
            state.day = day0;
            state.reminded.insert(legacy ? legacyTaskFingerprint(whole->tasks[0]) : taskFingerprint(whole->tasks[0]));
            QCOMPARE(tasksToRemind(*dueDays, texts, state, day0, all), tasksToRemind(*whole, state, day0, all));
            // Equality alone would also hold if both looks returned nothing, so the count proves
            // that just the task in the state was dropped.
            QCOMPARE(tasksToRemind(*dueDays, texts, state, day0, all).size(), qsizetype(whole->taskCount - 1));
            // And by the state's values, which know no digest of the first
            // version.
            const RemindedValues values = parseRemindedValues(remindStateBytes(state));
            QCOMPARE(values.legacy, legacy);
            // Values say only that an old digest is present, not which one, so there is nothing to
            // compare in that case.
            if (!legacy) {
                QCOMPARE(tasksToRemind(*dueDays, texts, values, day0, all), tasksToRemind(*whole, state, day0, all));
                // The state is of day0; asked about the following day it must hold back no task.
                QCOMPARE(tasksToRemind(*dueDays, texts, values, day0.addDays(1), all), all);
            }
        }
        // Every task, taken two at a time by the look by values: those the
        // state holds go, by the fingerprints of the decoded tasks.
        RemindState half;
        half.day = day0;
        QList<int> others;
        for (int i = 0; i < whole->taskCount; ++i) {
            // Steps of three against pairs of two move the held task about: in (0, 1) it is the
            // second, in (2, 3) there is none, in (4, 5) it is the first. A file of one task holds
            // none, so that task stays.
            if (i % 3 == 1)
                half.reminded.insert(taskFingerprint(whole->tasks[i]));
            else
                others << i;
        }
        QCOMPARE(tasksToRemind(*dueDays, texts, parseRemindedValues(remindStateBytes(half)), day0, all), others);
    }

    // A state of many digests, most of no task: the look by values finds
    // the tasks the state holds, and only those.
    void manyRemindedAreFoundAsInTheState()
    {
        const QByteArray due = "day=4\r\nmon=3\r\nyea=2024\r\nhou=9\r\nmin=5\r\nsec=0\r\n";
        QByteArray file = "[Tasks]\r\n";
        for (int i = 0; i < 400; ++i)
            file += "ttl=task " + QByteArray::number(i) + "\r\n" + due + "act=addtask\r\n";
        auto store = std::make_unique<TaskStore>();
        QList<TaskTextBytes> texts;
        (void)parseDueDays(*store, file, &texts);
        QList<int> all;
        for (int i = 0; i < store->taskCount; ++i)
            all << i;
        QRandomGenerator random(20270103);
        RemindState state;
        state.day = day0;
        for (int i = 0; i < store->taskCount; i += 3)
            state.reminded.insert(taskFingerprint(texts[i], store->tasks[i]));
        // number() drops leading zeros, and a digest with fewer than 16 digits would be refused,
        // so they are padded back.
        for (int i = 0; i < 3000; ++i)
            state.reminded.insert(QByteArray::number(random.generate64(), 16).rightJustified(16, '0'));
        // The lowest and highest 64-bit values, so a search has entries at both ends of the range.
        for (const QByteArray &edge : {QByteArray(16, '0'), QByteArray(16, 'f')})
            state.reminded.insert(edge);
        const RemindedValues values = parseRemindedValues(remindStateBytes(state));
        // No digest may be lost or merged on the way through the bytes.
        QCOMPARE(values.values.size(), size_t(state.reminded.size()));
        const QList<int> byValues = tasksToRemind(*store, texts, values, day0, all);
        QCOMPARE(byValues, tasksToRemind(*store, texts, state, day0, all));
        // Indexes 0, 3, 6 and so on are held, which is the count divided by 3 and rounded up. With
        // 400 tasks that is 402 / 3 = 134 held and 266 left.
        QCOMPARE(byValues.size(), qsizetype(store->taskCount - (store->taskCount + 2) / 3));
    }

    // A state the first version wrote today still knows the tasks it
    // reminded of, and the next state keeps them known.
    void stateOfTheFirstVersionStillKnowsItsTasks()
    {
        // The old state is written out by hand, since remindStateBytes() writes the newer header.
        auto store = sampleStore();
        const int rent = find(*store, QStringLiteral("rent"));
        const QByteArray v1 = "tolvane-reminded 1\nday " + day0.toString(Qt::ISODate).toLatin1() + "\n"
                              + legacyTaskFingerprint(store->tasks[rent]) + "\n";
        const RemindStateRead read = parseRemindState(v1);
        QVERIFY2(read.warning.isEmpty(), qPrintable(read.warning));
        const QList<int> due = tasksToRemind(*store, read.state, day0);
        QVERIFY(!due.contains(rent));
        QVERIFY(!due.isEmpty());
        // Only the tasks now due are passed in, and rent is not among them, so its mark has to
        // come over from the old state. The last check reads the new bytes back and finds nothing
        // left to remind.
        const RemindState next = withReminded(read.state, *store, due, day0);
        QVERIFY(remindStateBytes(next).startsWith("tolvane-reminded 2\n"));
        QCOMPARE(tasksToRemind(*store, parseRemindState(remindStateBytes(next)).state, day0), QList<int>());
    }

    // The first look reads the state as values; they must be the state's.
    void stateReadAsValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray day = "day 2024-03-10\n";
        QTest::newRow("no digests") << "tolvane-reminded 2\n" + day;
        QTest::newRow("in order") << "tolvane-reminded 2\n" + day + "0000000000000001\n00ff00ff00ff00ff\nffffffffffffffff\n";
        // The set behind the decoded state holds the repeated digest once, so the values must come
        // out as two, sorted: 0123456789abcdef, then fedcba9876543210.
        QTest::newRow("out of order, twice") << "tolvane-reminded 2\n" + day
                                                    + "fedcba9876543210\n0123456789abcdef\nfedcba9876543210\n";
        // The older header is followed by digests of both lengths: the long one sets the flag and
        // the short one gives a value.
        QTest::newRow("first version's beside") << "tolvane-reminded 1\n" + day + QByteArray(64, 'e') + "\n"
                                                       + "0123456789abcdef\n";
    }
    void stateReadAsValues()
    {
        QFETCH(QByteArray, bytes);
        const RemindStateRead read = parseRemindState(bytes);
        // Checked first, because a refused state is empty on both sides and the comparison would
        // then prove nothing.
        QCOMPARE(read.warning, QString());
        QVERIFY(parseRemindedValues(bytes) == valuesOf(read.state));
    }

    // Both folders' states, as the keeper reads them whole and as values.
    void keeperReadsValuesAsTheState_data()
    {
        QTest::addColumn<QByteArray>("home");    // empty: no file
        QTest::addColumn<QByteArray>("session"); // empty: no file
        // Writes a well-formed state, so rows differ only in day and digests; the rows that need
        // bad bytes spell them out.
        const auto state = [](QDate day, const QList<QByteArray> &digests) {
            return remindStateBytes({day, QSet<QByteArray>(digests.cbegin(), digests.cend())});
        };
        const QByteArray a(16, 'a'), b(16, 'b'), c(16, 'c');
        const QDate day(2024, 3, 10);
        QTest::newRow("one day in both") << state(day, {a, b}) << state(day, {b, c});
        QTest::newRow("the session's older") << state(day, {a}) << state(day.addDays(-1), {c});
        QTest::newRow("the home's older") << state(day.addDays(-1), {a}) << state(day, {c});
        QTest::newRow("home alone") << state(day, {a}) << QByteArray();
        QTest::newRow("session alone") << QByteArray() << state(day, {c});
        QTest::newRow("neither") << QByteArray() << QByteArray();
        QTest::newRow("the home's not a state") << QByteArray("not ours\n") << state(day, {c});
        QTest::newRow("the session's not a state") << state(day, {a}) << QByteArray("not ours\n");
        // 16000 lines of 17 bytes, about 272 kB. Each line is well formed, so only the size can
        // make the keeper refuse it.
        QTest::newRow("the home's too large")
            << "tolvane-reminded 2\nday 2024-03-10\n" + (a + "\n").repeated(16000) << state(day, {c});
        QTest::newRow("the first version's in the session")
            << state(day, {a}) << state(day, {QByteArray(64, 'd')});
    }
    void keeperReadsValuesAsTheState()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, session);
        QTemporaryDir state;
        QTemporaryDir runtime;
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
        // Both paths are worked out from the environment, so it has to be set before they are
        // asked for and before the keeper is made.
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        for (const auto &[path, bytes] : {std::pair(remindStatePath(), home), std::pair(sessionStatePath(), session)}) {
            // No file at all is meant here, which is not the same as an empty one: that counts as
            // a bad state, a missing one does not.
            if (bytes.isEmpty())
                continue;
            // The folders made as the keeper makes them, then the bytes.
            QVERIFY(writeRemindState(path, {}));
            QVERIFY(testsupport::writeFile(path, bytes));
        }
        RemindKeeper keeper;
        const RemindState whole = keeper.read().state;
        // Nothing is written between the two reads, so both see the same files and any difference
        // comes from the way of reading.
        QVERIFY(keeper.readValues() == valuesOf(whole));
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void badStateIsRebuilt_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        const QByteArray digest(64, 'b');
        QTest::newRow("empty") << QByteArray();
        // The length is given because the leading zero byte would otherwise end the string at
        // once.
        QTest::newRow("garbage") << QByteArray("\x00\xff\x13 not ours\n", 14);
        QTest::newRow("another version") << QByteArray("tolvane-reminded 3\nday 2024-03-10\n");
        QTest::newRow("cut short") << QByteArray("tolvane-reminded 1\nday 2024-03-10\n" + digest.left(30));
        QTest::newRow("no day") << QByteArray("tolvane-reminded 1\n" + digest + "\n");
        QTest::newRow("header alone") << QByteArray("tolvane-reminded 2\n");
        QTest::newRow("a line break alone") << QByteArray("\n");
        QTest::newRow("an empty line among the digests")
            << QByteArray("tolvane-reminded 2\nday 2024-03-10\n0123456789abcdef\n\n0123456789abcdee\n");
        QTest::newRow("a digest one digit short")
            << QByteArray("tolvane-reminded 2\nday 2024-03-10\n0123456789abcde\n");
        // Well formed but not in the calendar, so the day has to be checked as a date and not only
        // by its digits.
        QTest::newRow("day not a date") << QByteArray("tolvane-reminded 1\nday 2024-02-30\n");
        QTest::newRow("digest with upper case") << QByteArray("tolvane-reminded 1\nday 2024-03-10\n" + digest.toUpper() + "\n");
        // 5000 lines of 65 bytes, 325 kB. The bytes parse well on their own; the refusal comes
        // from reading them as a file.
        QTest::newRow("too large") << QByteArray("tolvane-reminded 1\nday 2024-03-10\n" + (digest + "\n").repeated(5000));
    }
    void badStateIsRebuilt()
    {
        QFETCH(QByteArray, bytes);
        // Read as values, nothing is taken from it either (the size is the
        // file's, asked of the keeper below).
        if (!parseRemindState(bytes).warning.isEmpty())
            QVERIFY(parseRemindedValues(bytes) == RemindedValues());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("reminded"));
        QVERIFY(testsupport::writeFile(path, bytes));
        const RemindStateRead read = readRemindState(path);
        // The warning has to be there along with the empty state, since a missing file gives an
        // empty state without one.
        QVERIFY(!read.warning.isEmpty());
        QVERIFY(read.state.reminded.isEmpty());
        // Nothing is taken from it, so no reminder is missed; the next write
        // replaces it with one that reads cleanly.
        auto store = sampleStore();
        QCOMPARE(run(*store, path), (QStringList{"rent", "taxes"}));
        QCOMPARE(readRemindState(path).warning, QString());
        // Shows that the run before stored both tasks in place of the bad bytes.
        QCOMPARE(run(*store, path), QStringList());
    }

    void unreadableStateIsRebuilt_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("not readable") << false;
        QTest::newRow("a pipe") << true;
    }
    void unreadableStateIsRebuilt()
    {
        QFETCH(bool, pipe);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("reminded"));
        if (pipe) {
            // Opening a pipe to read normally waits for a writer, and none comes here, so a reader
            // that opened it like a plain file would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // A valid state of today, so the warning can come only from the permissions and not
            // from the content.
            QVERIFY(testsupport::writeFile(path, remindStateBytes({day0, {QByteArray(64, 'c')}})));
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            // Root can read the file whatever its mode, which leaves nothing to test.
            if (QFile(path).open(QIODevice::ReadOnly))
                QSKIP("running as root: every file is readable");
        }
        QVERIFY(!readRemindState(path).warning.isEmpty());
        auto store = sampleStore();
        QCOMPARE(run(*store, path), (QStringList{"rent", "taxes"}));
        QCOMPARE(run(*store, path), QStringList());
    }

    void missingStateIsNoWarning()
    {
        QTemporaryDir dir;
        const RemindStateRead read = readRemindState(dir.filePath(QStringLiteral("reminded")));
        QCOMPARE(read.warning, QString());
        // With no valid day the state matches no date, so it can hold back no reminder.
        QVERIFY(!read.state.day.isValid());
    }

    void statePath_data()
    {
        QTest::addColumn<QString>("stateHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");

        QTest::newRow("state home") << "/x/state" << "/home/u" << "/x/state/tolvane/reminded";
        QTest::newRow("default") << "" << "/home/u" << "/home/u/.local/state/tolvane/reminded";
        // A relative path would depend on the folder the program was started in.
        QTest::newRow("relative state home is ignored") << "state" << "/home/u" << "/home/u/.local/state/tolvane/reminded";
        QTest::newRow("no home") << "" << "" << "";
    }
    void statePath()
    {
        QFETCH(QString, stateHome);
        QFETCH(QString, home);
        QFETCH(QString, expected);

        const QByteArray savedState = qgetenv("XDG_STATE_HOME");
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("XDG_STATE_HOME", stateHome.toLocal8Bit());
        qputenv("HOME", home.toLocal8Bit());
        const QString path = remindStatePath();
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests would run with this row's paths.
        qputenv("XDG_STATE_HOME", savedState);
        qputenv("HOME", savedHome);
        QCOMPARE(path, expected);
    }

    void stateFolderIsPrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("state/tolvane/reminded"));
        QVERIFY(writeRemindState(path, {day0, {}}));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Looks at the folder that writeRemindState() made itself; masking keeps the owner's own
        // rights out of the result.
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("state/tolvane"))).permissions() & others,
                 QFileDevice::Permissions());
    }

    void notificationText_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("dueInDays");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("critical");

        const QTime morning(8, 0);
        const QString one = QStringLiteral("1 task needs your attention");
        QTest::newRow("one, due tomorrow: no seconds")
            << QStringList{"rent"} << QList<int>{1} << morning << true << one << "rent (due 3/11/2024 at 9:00 AM)"
            << false;
        QTest::newRow("a past day is late")
            << QStringList{"late", "today"} << QList<int>{-1, 0} << morning << true << "2 tasks need your attention"
            << "late (late: due 3/9/2024 at 9:00 AM)\ntoday (due 3/10/2024 at 9:00 AM)" << true;
        QTest::newRow("today, past its hour, is late")
            << QStringList{"today"} << QList<int>{0} << QTime(18, 0) << true << one
            << "today (late: due 3/10/2024 at 9:00 AM)" << true;
        // One minute before the due time of 9:00, the near side of the limit that the row above
        // crosses.
        QTest::newRow("today, before its hour, is not")
            << QStringList{"today"} << QList<int>{0} << QTime(8, 59) << true << one
            << "today (due 3/10/2024 at 9:00 AM)" << false;
        QTest::newRow("markup in a title is text for a server of markup")
            << QStringList{"<b>bold</b> & <a href=\"x\">co</a>"} << QList<int>{0} << morning << true << one
            << "&lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;co&lt;/a&gt; (due 3/10/2024 at 9:00 AM)"
            << false;
        QTest::newRow("plain text for a server without markup")
            << QStringList{"Pay <b>rent</b> & gas"} << QList<int>{0} << morning << false << one
            << "Pay <b>rent</b> & gas (due 3/10/2024 at 9:00 AM)" << false;
        // The tab and the line break between words turn into spaces while the other control
        // characters vanish, so the pieces close up to "Taxes" and the title stays on one line.
        QTest::newRow("control characters and undefined code page bytes are left out")
            << QStringList{QString::fromUtf8("Ta\x01x\u0081es\u009d\tnow\nplease\x7f")} << QList<int>{0} << morning
            << false << one << "Taxes now please (due 3/10/2024 at 9:00 AM)" << false;
        QTest::newRow("an empty title")
            << QStringList{QString::fromUtf8(" \x02 ")} << QList<int>{0} << morning << false << one
            << "Untitled task (due 3/10/2024 at 9:00 AM)" << false;
        QStringList twelve;
        QList<int> days;
        QStringList lines;
        for (int i = 0; i < 12; ++i) {
            twelve << QStringLiteral("t%1").arg(i);
            days << 1;
            // One line is kept free for the count: t0 to t8 are listed, and 12 - 9 = 3 are left
            // for the last line.
            if (i < ReminderLines - 1)
                lines << QStringLiteral("t%1 (due 3/11/2024 at 9:00 AM)").arg(i);
        }
        lines << QStringLiteral("and 3 more tasks");
        QTest::newRow("twelve: the soonest nine and the rest counted")
            << twelve << days << morning << false << "12 tasks need your attention" << lines.join('\n') << false;
        // The late task comes last in the order given and so is not listed, yet it still makes the
        // notification critical. The << appends to twelve and days themselves, which hold 13
        // entries from here on; replace() works on the joined text and leaves lines alone.
        QTest::newRow("a late one among those counted")
            << (twelve << "late") << (days << -1) << morning << false << "13 tasks need your attention"
            << lines.join('\n').replace("and 3 more tasks", "and 4 more tasks") << true;
        // Cuts the 13 entries back to ten. The count line goes as well and t9 takes its place, as
        // ten tasks fit without a summary.
        twelve.resize(ReminderLines);
        days.resize(ReminderLines);
        lines.resize(ReminderLines - 1);
        lines << QStringLiteral("t9 (due 3/11/2024 at 9:00 AM)");
        QTest::newRow("ten: all of them") << twelve << days << morning << false << "10 tasks need your attention"
                                          << lines.join('\n') << false;
    }
    void notificationText()
    {
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, dueInDays);
        QFETCH(QTime, now);
        QFETCH(bool, markup);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(bool, critical);

        auto store = std::make_unique<TaskStore>();
        QList<int> tasks;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            // The index is noted before the count goes up in the next line, so it names the slot
            // about to be filled. The two columns must be equally long.
            tasks << store->taskCount;
            store->tasks[store->taskCount++] = task(titles.at(i), dueInDays.at(i));
        }
        // The time is passed in, so lateness depends on the row's time and not on the clock hook.
        const ReminderText text = reminderText(*store, tasks, QDateTime(day0, now), markup);
        QCOMPARE(text.summary, summary);
        QCOMPARE(text.body, body);
        QCOMPARE(text.critical, critical);
    }

    void dueTimeWithoutSeconds_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("line");

        QTest::newRow("C") << QLocale::c() << "rent (due 11 Mar 2024 at 09:30)";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "rent (due 11.03.2024 at 09:30)";
        QTest::newRow("English (UK)") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                                      << "rent (due 11/03/2024 at 09:30)";
    }
    void dueTimeWithoutSeconds()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, line);

        auto store = std::make_unique<TaskStore>();
        Task t = task(QStringLiteral("rent"), 1);
        // Changed after task() has made dueText for 9:00, so the expected 09:30 shows that the
        // line is built from the due fields. The 15 seconds must not appear.
        t.minute = 30;
        t.second = 15;
        store->tasks[store->taskCount++] = t;
        QLocale::setDefault(locale);
        const ReminderText text = reminderText(*store, {0}, QDateTime(day0, QTime(8, 0)), false);
        // Restored before the comparison, which may leave the function, so that other tests keep
        // the US forms.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(text.body, line);
    }
};

// Makes a QCoreApplication, so the tests need no display, and initTestCase() can ask for the
// program's folder.
QTEST_GUILESS_MAIN(tst_Reminders)
#include "tst_reminders.moc"
