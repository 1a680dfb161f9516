/*
 * Checks how a store loses a task or rule, and which texts a task's numbers and line breaks turn
 * into. The removal cases mark slots with short names, remove one, and read the names back past
 * the new count, so that leftovers and neighbours are checked too. The text cases are tables of
 * input and exact result. Removals work on stores made for the case; only the first check looks at
 * the process's own store, and it changes nothing there.
 */
#include "taskstore.h"

#include "builders.h"

#include <QLocale>
#include <QTest>

#include <memory>
#include <type_traits>

// Lets a Task be a column of test data, which is kept as a QVariant. It has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Task)

namespace {
using testsupport::taskDue;

// The slots a removal may touch, by name: those below the count, then the
// one just past it, which must come out of a removal as it went in.
QStringList named(int count, int max)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("S%1").arg(i);
    // A full array has no slot past its count: named(3, 4) gives S0, S1, S2, past, while named(4,
    // 4) ends at S3.
    if (count < max)
        names << QStringLiteral("past");
    return names;
}

// Picks the string that marks a slot, by reference so that fill() can write through it. The branch
// not taken is discarded at compile time, so an item needs only its own member.
template <typename Item> QString &nameOf(Item &item)
{
    if constexpr (std::is_same_v<Item, Task>)
        return item.title;
    else
        return item.unit;
}

// The names must fit the array, as no bound is checked here; slots after the last name keep their
// defaults.
template <typename Array> void fill(Array &array, const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i)
        nameOf(array[size_t(i)]) = names.at(i);
}

template <typename Array> QStringList namesIn(Array &array, int many)
{
    QStringList names;
    for (int i = 0; i < many; ++i)
        names << nameOf(array[size_t(i)]);
    return names;
}
} // namespace

class tst_TaskStore : public QObject {
    Q_OBJECT

private slots:
    // The expected texts of dueText() are in US form, so the machine's own locale must not decide.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void startsEmpty()
    {
        const TaskStore &store = taskStore();
        QCOMPARE(store.taskCount, 0);
        QCOMPARE(store.ruleCount, 0);
        QCOMPARE(store.sortMode, 0);
        QCOMPARE(store.tasks[MaxTasks - 1].year, 0);
        QVERIFY(store.rules[MaxRules - 1].unit.isEmpty());
        QCOMPARE(&taskStore(), &store);
    }

    // Both arrays lose a slot alike; `max` says which array's bound the
    // case is about, the other case is skipped for it.
    void removeSlot_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("after"); // the slots named() gave, afterwards

        // With max 0 a row runs on both arrays. Removing slot 0 of three moves S1 and S2 down;
        // slot 2, now past the count, still holds its old S2, and the slot after it is untouched.
        QTest::newRow("first of three") << 0 << 3 << 0 << true << QStringList{"S1", "S2", "S2", "past"};
        QTest::newRow("middle of three") << 0 << 3 << 1 << true << QStringList{"S0", "S2", "S2", "past"};
        QTest::newRow("last of three") << 0 << 3 << 2 << true << QStringList{"S0", "S1", "S2", "past"};
        QTest::newRow("the only one") << 0 << 1 << 0 << true << QStringList{"S0", "past"};
        QTest::newRow("empty") << 0 << 0 << 0 << false << QStringList{"past"};
        QTest::newRow("below the first") << 0 << 3 << -1 << false << named(3, 4);
        QTest::newRow("at the count") << 0 << 3 << 3 << false << named(3, 4);
        QTest::newRow("past the count") << 0 << 3 << 7 << false << named(3, 4);
        // MaxTasks and MaxRules must differ: if they were equal, removeSlot() would skip both of
        // its blocks for these rows.
        for (const int max : {MaxTasks, MaxRules}) {
            const QString full = max == MaxTasks ? QStringLiteral("full tasks") : QStringLiteral("full rules");
            QStringList first = named(max, max);
            first.removeFirst();
            // Nothing lies beyond a full array to move in, so the last name stands twice after the
            // shift.
            first << first.last();
            QTest::addRow("%s, first", qPrintable(full)) << max << max << 0 << true << first;
            QTest::addRow("%s, last", qPrintable(full)) << max << max << max - 1 << true << named(max, max);
            QTest::addRow("%s, at the count", qPrintable(full)) << max << max << max << false << named(max, max);
        }
    }
    void removeSlot()
    {
        QFETCH(int, max);
        QFETCH(int, count);
        QFETCH(int, slot);
        QFETCH(bool, removed);
        QFETCH(QStringList, after);

        // With no bound given, count + 1 leaves room for the "past" slot: a count of 3 gives
        // named(3, 4).
        const QStringList before = named(count, max > 0 ? max : count + 1);
        const int countAfter = removed ? count - 1 : count;
        if (max != MaxRules) {
            auto store = std::make_unique<TaskStore>();
            fill(store->tasks, before);
            store->taskCount = qint16(count);
            QCOMPARE(store->removeTask(slot), removed);
            QCOMPARE(store->taskCount, countAfter);
            // Compares as many slots as the row lists, not as many as the store counts, so the
            // vacated slot is checked as well.
            QCOMPARE(namesIn(store->tasks, int(after.size())), after);
            QCOMPARE(store->ruleCount, 0);
        }
        if (max != MaxTasks) {
            auto store = std::make_unique<TaskStore>();
            fill(store->rules, before);
            store->ruleCount = qint16(count);
            QCOMPARE(store->removeRule(slot), removed);
            QCOMPARE(store->ruleCount, countAfter);
            QCOMPARE(namesIn(store->rules, int(after.size())), after);
            QCOMPARE(store->taskCount, 0);
        }
    }

    void sortKey_data()
    {
        QTest::addColumn<Task>("task");
        QTest::addColumn<QString>("expected");

        QTest::newRow("7 May 2003 14:30") << taskDue(2003, 5, 7, 14, 30, 0) << "2003-05 - 07 14:30:00";
        QTest::newRow("year of three digits") << taskDue(987, 12, 31, 0, 0, 0) << "0987-12 - 31 00:00:00";
        QTest::newRow("all numbers 0") << taskDue(0, 0, 0, 0, 0, 0) << "0000-00 - 00 00:00:00";
        // Zeros go in front of the sign: -5 in four places is 00-5, and -1 already fills its two.
        QTest::newRow("minus counts towards the width") << taskDue(-5, -1, 3, 9, 5, -7) << "00-5--1 - 03 09:05:-7";
        QTest::newRow("wider numbers keep every digit")
            << taskDue(32767, 100, -10, 24, 75, -32768) << "32767-100 - -10 24:75:-32768";
        QTest::newRow("widest numbers that fit") << taskDue(9999, 99, 10, 10, 99, 9) << "9999-99 - 10 10:99:09";
        QTest::newRow("one past the width") << taskDue(10000, 100, 100, 0, 1, 1) << "10000-100 - 100 00:01:01";
    }
    void sortKey()
    {
        QFETCH(Task, task);
        QFETCH(QString, expected);
        // The slot of the same name hides the function under test, hence the leading colons.
        QCOMPARE(::sortKey(task), expected);
    }

    void dueText_data()
    {
        QTest::addColumn<Task>("task");
        QTest::addColumn<QString>("expected");

        QTest::newRow("7 May 2003 14:30") << taskDue(2003, 5, 7, 14, 30, 0) << "5/7/2003 at 2:30:00 PM";
        QTest::newRow("midnight") << taskDue(2003, 5, 7, 0, 0, 0) << "5/7/2003 at 12:00:00 AM";
        // Year 3 counts as 2003, month 13 runs into January 2004, and day 0 steps back to 31
        // December 2003. The time 24:75 wraps to 1:15, without carrying its extra day into the
        // date.
        QTest::newRow("numbers roll over") << taskDue(3, 13, 0, 24, 75, 0) << "12/31/2003 at 1:15:00 AM";
        QTest::newRow("no date keeps the time") << taskDue(10000, 1, 1, 9, 5, 7) << " at 9:05:07 AM";
    }
    void dueText()
    {
        QFETCH(Task, task);
        QFETCH(QString, expected);
        QCOMPARE(::dueText(task), expected);
    }

    // Pairs that hold in both directions: encoding the first gives the second, and decoding that
    // gives the first again.
    void lineBreaks_data()
    {
        QTest::addColumn<QString>("decoded");
        QTest::addColumn<QString>("encoded");

        QTest::newRow("a CR LF b") << "a\r\nb" << "a|~b";
        QTest::newRow("two breaks") << "x\r\n\r\ny" << "x|~|~y";
        // Only the CR and LF that touch form a break; the outer two stay as they are.
        QTest::newRow("CR CR LF LF") << "\r\r\n\n" << "\r|~\n";
        QTest::newRow("bars and tildes around") << "|\r\n~" << "||~~";
        QTest::newRow("no break") << "plain" << "plain";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("break past position 32767")
            << QString(40000, QLatin1Char('x')) + "\r\nend" << QString(40000, QLatin1Char('x')) + "|~end";
    }
    void lineBreaks()
    {
        QFETCH(QString, decoded);
        QFETCH(QString, encoded);
        QCOMPARE(encodeBreaks(decoded), encoded);
        QCOMPARE(decodeBreaks(encoded), decoded);
    }

    // Here both functions get the same input, rather than one the other's result.
    void lineBreaksOneWay_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("decoded");

        QTest::newRow("lone CR stays") << "a\rb" << "a\rb" << "a\rb";
        QTest::newRow("lone LF stays") << "a\nb" << "a\nb" << "a\nb";
        // Encoding does not escape a typed bar and tilde, so decoding cannot tell them from a
        // break: 50|~60 becomes two lines.
        QTest::newRow("typed pattern stays when encoding") << "50|~60" << "50|~60" << "50\r\n60";
        QTest::newRow("lone bar and tilde stay") << "|a~" << "|a~" << "|a~";
    }
    void lineBreaksOneWay()
    {
        QFETCH(QString, input);
        QFETCH(QString, encoded);
        QFETCH(QString, decoded);
        QCOMPARE(encodeBreaks(input), encoded);
        QCOMPARE(decodeBreaks(input), decoded);
    }
};

QTEST_GUILESS_MAIN(tst_TaskStore)
#include "tst_taskstore.moc"
