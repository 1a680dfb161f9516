#include "ordering.h"
#include "taskstore.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <numeric>
#include <random>
#include <vector>
#include <utility>

namespace {

// The exchange passes written out plainly, as the reference for the fast sort.
bool mustExchange(const Task &a, const Task &b, int mode)
{
    // Modes 0 to 2 sort ascending by title, forName and sortKey; 10 to 12 sort the same fields
    // descending. Only 0 and 1 ignore case. The comparisons are strict, so equal keys are not
    // exchanged.
    switch (mode) {
    case 0:
        return a.title.toLower() > b.title.toLower();
    case 1:
        return a.forName.toLower() > b.forName.toLower();
    case 2:
        return a.sortKey > b.sortKey;
    case 10:
        return a.title < b.title;
    case 11:
        return a.forName < b.forName;
    case 12:
        return a.sortKey < b.sortKey;
    default:
        // Any other mode exchanges nothing and so keeps the order as it is.
        return false;
    }
}

// Pass i compares slot i with each slot from i on and exchanges at once, so after the pass slot i
// holds the record that belongs there. The sort is not stable: an exchange can carry a record past
// others with an equal key. That exact outcome is what sortTasks must reproduce.
void referenceSort(TaskStore &store)
{
    const int n = store.taskCount;
    // n has to be signed: with no task or one task, n - 2 is negative and the loop does not run.
    for (int i = 0; i <= n - 2; ++i) {
        for (int j = i; j <= n - 1; ++j) {
            if (mustExchange(store.tasks[i], store.tasks[j], store.sortMode)) {
                const Task temporary = store.tasks[i];
                store.tasks[i] = store.tasks[j];
                store.tasks[j] = temporary;
            }
        }
    }
}

// Every field of the slots in use, so a record that lands in the wrong slot or
// loses a field shows.
QStringList records(const TaskStore &store)
{
    QStringList out;
    // Only slots below taskCount are listed; what lies beyond is checked separately.
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &t = store.tasks[i];
        out << QStringList{t.title, t.forName, QString::number(t.year), QString::number(t.month),
                           QString::number(t.day), QString::number(t.hour), QString::number(t.minute),
                           QString::number(t.second), t.description, t.dueText, t.sortKey}
                   .join(QLatin1Char('|'));
    }
    return out;
}

QStringList titles(const TaskStore &store)
{
    QStringList out;
    for (int i = 0; i < store.taskCount; ++i)
        out << store.tasks[i].title;
    return out;
}

} // namespace

class tst_Ordering : public QObject {
    Q_OBJECT

private slots:
    // Pins the default locale so that texts and sorting that depend on it do not vary with the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void byText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");

        const QStringList fruit{"apple", "Banana", "cherry"};
        QTest::newRow("mode 0 ignores case") << 0 << fruit << fruit;
        // With case kept, capitals (B is 66) lie below small letters (a is 97), so in descending
        // order Banana comes last.
        QTest::newRow("mode 10 keeps case") << 10 << fruit << QStringList{"cherry", "apple", "Banana"};
        QTest::newRow("mode 0 empty title first") << 0 << QStringList{"b", "", "a"} << QStringList{"", "a", "b"};
        QTest::newRow("mode 10 empty title last") << 10 << QStringList{"b", "", "a"} << QStringList{"b", "a", ""};
        // Shows the effect of the exchanges on equal keys. In b, B, a the first pass leaves b and
        // B alone, then swaps b with a, giving a, B, b; a stable sort would give a, b, B.
        QTest::newRow("mode 0 b B a") << 0 << QStringList{"b", "B", "a"} << QStringList{"a", "B", "b"};
        QTest::newRow("mode 0 shorter text first") << 0 << QStringList{"ab", "A"} << QStringList{"A", "ab"};
        // UTF-16 units compare as unsigned numbers: a surrogate (D83D)
        // comes before a unit of the FFxx block, both after ASCII.
        QTest::newRow("mode 10 orders by UTF-16 units")
            << 10 << QStringList::fromVector({QString::fromUtf16(u"z"), QString::fromUtf16(u"\U0001F600"),
                                              QString::fromUtf16(u"\uFF41")})
            << QStringList::fromVector({QString::fromUtf16(u"\uFF41"), QString::fromUtf16(u"\U0001F600"),
                                        QString::fromUtf16(u"z")});
        // Once É is lower-cased to é, the second letter decides. Lower-casing just A to Z would
        // put "Éb" first, since C9 is less than E9.
        QTest::newRow("mode 0 lower-cases beyond A to Z")
            << 0 << QStringList::fromVector({QString::fromUtf16(u"\u00E9c"), QString::fromUtf16(u"\u00C9b"),
                                             QString::fromUtf16(u"\u00E9a")})
            << QStringList::fromVector({QString::fromUtf16(u"\u00E9a"), QString::fromUtf16(u"\u00C9b"),
                                        QString::fromUtf16(u"\u00E9c")});
        QTest::newRow("mode 1 orders forName") << 1 << QStringList{"Sales", "board", "Admin"}
                                               << QStringList{"Admin", "board", "Sales"};
        QTest::newRow("mode 11 orders forName with case") << 11 << QStringList{"Sales", "board", "Admin"}
                                                          << QStringList{"board", "Sales", "Admin"};
        // A mode outside the six known ones must leave the tasks in their order, not fall back to
        // some column.
        QTest::newRow("unknown mode 5 changes nothing") << 5 << QStringList{"b", "a", "c"} << QStringList{"b", "a", "c"};
        QTest::newRow("one task") << 0 << QStringList{"z"} << QStringList{"z"};
        QTest::newRow("no task") << 0 << QStringList() << QStringList();
    }
    void byText()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);
        // The store has room for at least 1001 tasks, so it goes on the heap and not on the stack.
        auto store = std::make_unique<TaskStore>();
        for (int i = 0; i < texts.size(); ++i) {
            // Title and forName get the same text, so one table serves the modes for either field,
            // and the loop after the sort can tell whether the two stayed together.
            store->tasks[i].title = texts[i];
            store->tasks[i].forName = texts[i];
        }
        store->taskCount = qint16(texts.size());
        store->sortMode = qint16(mode);
        sortTasks(*store);
        QStringList sorted;
        for (int i = 0; i < store->taskCount; ++i) {
            QCOMPARE(store->tasks[i].forName, store->tasks[i].title);
            sorted << store->tasks[i].title;
        }
        QCOMPARE(sorted, expected);
        // Sorting must not alter the mode.
        QCOMPARE(store->sortMode, qint16(mode));
    }

    void byDue_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");

        // The parts of a key run from year to second and are padded with zeros, so comparing them
        // as text gives the order in time: "09" comes before "10".
        QTest::newRow("mode 2 hour before minute")
            << 2 << QStringList{"2003-05 - 07 10:00:00", "2003-05 - 07 09:05:00"}
            << QStringList{"2003-05 - 07 09:05:00", "2003-05 - 07 10:00:00"};
        QTest::newRow("mode 2 over the new year")
            << 2 << QStringList{"2004-01 - 01 00:00:00", "2003-12 - 31 23:59:59"}
            << QStringList{"2003-12 - 31 23:59:59", "2004-01 - 01 00:00:00"};
        // Keys beyond their widths order as text, the others among them too.
        QTest::newRow("mode 2 a five-digit year sorts as text")
            << 2 << QStringList{"2003-05 - 07 10:00:00", "10000-01 - 01 00:00:00", "2003-05 - 07 09:05:00"}
            << QStringList{"10000-01 - 01 00:00:00", "2003-05 - 07 09:05:00", "2003-05 - 07 10:00:00"};
        // The minus sign (45) lies below the digits (48 to 57), so in descending order the day -1
        // comes after 07.
        QTest::newRow("mode 12 a negative day sorts as text")
            << 12 << QStringList{"2003-05 - -1 10:00:00", "2003-05 - 07 10:00:00", "2003-05 - 10 10:00:00"}
            << QStringList{"2003-05 - 10 10:00:00", "2003-05 - 07 10:00:00", "2003-05 - -1 10:00:00"};
        QTest::newRow("mode 2 other characters between the numbers sort as text")
            << 2 << QStringList{"2003-05 x 07 10:00:00", "2003-05 - 07 10:00:00"}
            << QStringList{"2003-05 - 07 10:00:00", "2003-05 x 07 10:00:00"};
        QTest::newRow("mode 12 latest first")
            << 12 << QStringList{"2003-12 - 31 23:59:59", "2004-01 - 01 00:00:00", "2003-05 - 07 09:05:00"}
            << QStringList{"2004-01 - 01 00:00:00", "2003-12 - 31 23:59:59", "2003-05 - 07 09:05:00"};
    }
    void byDue()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        auto store = std::make_unique<TaskStore>();
        for (int i = 0; i < keys.size(); ++i) {
            store->tasks[i].sortKey = keys[i];
            store->tasks[i].title = QString::number(keys.size() - i); // against sorting the wrong field
        }
        store->taskCount = qint16(keys.size());
        store->sortMode = qint16(mode);
        sortTasks(*store);
        QStringList sorted;
        for (int i = 0; i < store->taskCount; ++i)
            sorted << store->tasks[i].sortKey;
        QCOMPARE(sorted, expected);
    }

    void sameAsTheExchangePasses_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("distinct");

        for (int mode : {0, 1, 2, 10, 11, 12, 3, -1}) {
            for (int count : {2, 3, 7, 60, 400, 1001}) {
                const quint32 seed = quint32(mode * 7919 + count);
                QTest::addRow("mode %d, %d tasks", mode, count) << mode << count << seed << false;
            }
            // Keys that all differ, shuffled and already in order.
            QTest::addRow("mode %d, 1001 distinct tasks", mode) << mode << 1001 << quint32(mode + 17) << true;
            QTest::addRow("mode %d, 1001 distinct tasks in order", mode) << mode << 1001 << quint32(0) << true;
        }
    }
    void sameAsTheExchangePasses()
    {
        QFETCH(int, mode);
        QFETCH(int, count);
        QFETCH(quint32, seed);
        QFETCH(bool, distinct);
        // Few distinct keys, differing in case and beyond ASCII, so that equal
        // keys meet often and get carried past each other.
        const QStringList words{"", "a", "A", "b", "B", "ab", "Ab", "aB", " a", QString::fromUtf16(u"\u00E9"),
                                QString::fromUtf16(u"\u00C9"), "z"};
        QRandomGenerator random(seed);
        auto fast = std::make_unique<TaskStore>();
        for (int i = 0; i < count; ++i) {
            Task &t = fast->tasks[i];
            t.title = words[random.bounded(int(words.size()))];
            t.forName = words[random.bounded(int(words.size()))];
            t.year = qint16(2003 + random.bounded(2));
            t.month = qint16(1 + random.bounded(2));
            t.day = qint16(random.bounded(3));
            t.sortKey = sortKey(t);
            t.dueText = dueText(t);
            t.description = QString::number(i); // tells records with equal keys apart
        }
        if (distinct) {
            // seed 0 keeps them ascending; any other seed shuffles them.
            std::vector<int> order(count);
            std::iota(order.begin(), order.end(), 0);
            if (seed != 0)
                std::shuffle(order.begin(), order.end(), std::mt19937(seed));
            for (int i = 0; i < count; ++i) {
                Task &t = fast->tasks[i];
                t.title = QStringLiteral("t%1").arg(order[i], 4, 10, QLatin1Char('0'));
                t.forName = QStringLiteral("f%1").arg(order[i], 4, 10, QLatin1Char('0'));
                t.year = qint16(5000 + order[i]);
                t.sortKey = sortKey(t);
            }
        }
        fast->taskCount = qint16(count);
        fast->sortMode = qint16(mode);
        if (count < MaxTasks)
            fast->tasks[count].title = QStringLiteral("past the count");
        auto reference = std::make_unique<TaskStore>(*fast);

        sortTasks(*fast);
        referenceSort(*reference);
        QCOMPARE(records(*fast), records(*reference));
        if (count < MaxTasks)
            QCOMPARE(fast->tasks[count].title, QStringLiteral("past the count"));

        // Drawn again in order, ties and all, and again with one task
        // edited in place and one edited out of it.
        sortTasks(*fast);
        referenceSort(*reference);
        QCOMPARE(records(*fast), records(*reference));
        for (const int edited : {count / 2, 0}) {
            for (TaskStore *store : {fast.get(), reference.get()}) {
                Task &t = store->tasks[edited];
                t.description += QStringLiteral(" edited");
                if (edited == 0) {
                    t.title = QStringLiteral("zz");
                    t.forName = QStringLiteral("zz");
                    t.year = 9999;
                    t.sortKey = sortKey(t);
                }
            }
            sortTasks(*fast);
            referenceSort(*reference);
            QCOMPARE(records(*fast), records(*reference));
        }
    }

    // Covers the overload without arguments, which sorts the store that taskStore() returns.
    void theProcessStore()
    {
        TaskStore &store = taskStore();
        store.tasks[0].title = QStringLiteral("b");
        store.tasks[1].title = QStringLiteral("a");
        store.taskCount = 2;
        store.sortMode = 0;
        sortTasks();
        QCOMPARE(titles(store), QStringList({"a", "b"}));
        // Leaves the shared store empty for the other slots; the two titles stay in their slots
        // beyond the count.
        store.taskCount = 0;
    }

    // A mode of 9 or more counts as descending, a lower one as ascending. Choosing the current
    // column flips the direction; choosing another keeps it. From 11, forName turns to 1, while
    // title gives 10 and due gives 12. Modes that name no column, such as 8 and 9, have just a
    // direction to pass on.
    void chooseSortColumn_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("forName");
        QTest::addColumn<int>("due");

        QTest::newRow("from 0") << 0 << 10 << 1 << 2;
        QTest::newRow("from 1") << 1 << 0 << 11 << 2;
        QTest::newRow("from 2") << 2 << 0 << 1 << 12;
        QTest::newRow("from 10") << 10 << 0 << 11 << 12;
        QTest::newRow("from 11") << 11 << 10 << 1 << 12;
        QTest::newRow("from 12") << 12 << 10 << 11 << 2;
        QTest::newRow("from 8, below 9") << 8 << 0 << 1 << 2;
        QTest::newRow("from 9, 9 or more") << 9 << 10 << 11 << 12;
        QTest::newRow("from -1") << -1 << 0 << 1 << 2;
        QTest::newRow("from 32767") << 32767 << 10 << 11 << 12;
    }
    void chooseSortColumn()
    {
        QFETCH(int, mode);
        QFETCH(int, title);
        QFETCH(int, forName);
        QFETCH(int, due);
        const std::pair<SortColumn, int> cases[] = {
            {SortColumn::Title, title}, {SortColumn::For, forName}, {SortColumn::Due, due}};
        for (const auto &[column, expected] : cases) {
            // The call overwrites the mode, so each column has to start again from the row's
            // value.
            taskStore().sortMode = qint16(mode);
            ::chooseSortColumn(column);
            QCOMPARE(int(taskStore().sortMode), expected);
        }
    }
};

QTEST_GUILESS_MAIN(tst_Ordering)
#include "tst_ordering.moc"
