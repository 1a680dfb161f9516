/*
 * Checks the plain-data side of the task store: its empty start, the two texts built from a task's
 * date numbers, and the coding of line breaks. Each text test is table-driven: Qt Test calls the
 * _data slot first, then runs the slot of the same name once per row. The rows call free functions
 * on values of their own, so none depends on what the shared store holds.
 */
#include "taskstore.h"

#include <QLocale>
#include <QTest>

// Test columns hold their values through Qt's meta-type system, which has to know Task before a
// row can carry one.
Q_DECLARE_METATYPE(Task)

namespace {
// Narrows each number to qint16, so rows must stay within -32768 to 32767; one row below uses both
// ends.
Task dueTask(int year, int month, int day, int hour, int minute, int second)
{
    Task task;
    task.year = qint16(year);
    task.month = qint16(month);
    task.day = qint16(day);
    task.hour = qint16(hour);
    task.minute = qint16(minute);
    task.second = qint16(second);
    return task;
}
} // namespace

class tst_TaskStore : public QObject {
    Q_OBJECT

private slots:
    // The texts expected from dueText have US date order and AM/PM, so the locale is fixed instead
    // of taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void startsEmpty()
    {
        const TaskStore &store = taskStore();
        QCOMPARE(store.taskCount, 0);
        QCOMPARE(store.ruleCount, 0);
        QCOMPARE(store.sortMode, 0);
        // The last slots are checked too, since counts of 0 say nothing about what the arrays
        // hold.
        QCOMPARE(store.tasks[MaxTasks - 1].year, 0);
        QVERIFY(store.rules[MaxRules - 1].unit.isEmpty());
        // Compares addresses: each call must return the same object, not an equal copy.
        QCOMPARE(&taskStore(), &store);
    }

    void sortKey_data()
    {
        QTest::addColumn<Task>("task");
        QTest::addColumn<QString>("expected");

        QTest::newRow("7 May 2003 14:30") << dueTask(2003, 5, 7, 14, 30, 0) << "2003-05 - 07 14:30:00";
        QTest::newRow("year of three digits") << dueTask(987, 12, 31, 0, 0, 0) << "0987-12 - 31 00:00:00";
        QTest::newRow("all numbers 0") << dueTask(0, 0, 0, 0, 0, 0) << "0000-00 - 00 00:00:00";
        // The sign takes one place of the padding: -5 in four places becomes 00-5, and -1 fills
        // its two places.
        QTest::newRow("minus counts towards the width") << dueTask(-5, -1, 3, 9, 5, -7) << "00-5--1 - 03 09:05:-7";
        QTest::newRow("wider numbers keep every digit")
            << dueTask(32767, 100, -10, 24, 75, -32768) << "32767-100 - -10 24:75:-32768";
        QTest::newRow("widest numbers that fit") << dueTask(9999, 99, 10, 10, 99, 9) << "9999-99 - 10 10:99:09";
        QTest::newRow("one past the width") << dueTask(10000, 100, 100, 0, 1, 1) << "10000-100 - 100 00:01:01";
    }
    void sortKey()
    {
        QFETCH(Task, task);
        QFETCH(QString, expected);
        // The :: is needed because the slot of the same name hides the free function.
        QCOMPARE(::sortKey(task), expected);
    }

    void dueText_data()
    {
        QTest::addColumn<Task>("task");
        QTest::addColumn<QString>("expected");

        QTest::newRow("7 May 2003 14:30") << dueTask(2003, 5, 7, 14, 30, 0) << "5/7/2003 at 2:30:00 PM";
        QTest::newRow("midnight") << dueTask(2003, 5, 7, 0, 0, 0) << "5/7/2003 at 12:00:00 AM";
        // Year 3 counts as 2003, month 13 makes it January 2004, and day 0 steps back to 31
        // December 2003. 24:75 wraps to 1:15 without moving the date on.
        QTest::newRow("numbers roll over") << dueTask(3, 13, 0, 24, 75, 0) << "12/31/2003 at 1:15:00 AM";
        QTest::newRow("no date keeps the time") << dueTask(10000, 1, 1, 9, 5, 7) << " at 9:05:07 AM";
    }
    void dueText()
    {
        QFETCH(Task, task);
        QFETCH(QString, expected);
        QCOMPARE(::dueText(task), expected);
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QString>("decoded");
        QTest::addColumn<QString>("encoded");

        QTest::newRow("a CR LF b") << "a\r\nb" << "a|~b";
        QTest::newRow("two breaks") << "x\r\n\r\ny" << "x|~|~y";
        // Only the inner CR LF pair is a break; the outer CR and LF stay as they are.
        QTest::newRow("CR CR LF LF") << "\r\r\n\n" << "\r|~\n";
        QTest::newRow("bars and tildes around") << "|\r\n~" << "||~~";
        QTest::newRow("no break") << "plain" << "plain";
        QTest::newRow("empty") << "" << "";
        // The break sits at index 40000, beyond what a 16-bit position could hold.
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

    void lineBreaksOneWay_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("decoded");

        QTest::newRow("lone CR stays") << "a\rb" << "a\rb" << "a\rb";
        QTest::newRow("lone LF stays") << "a\nb" << "a\nb" << "a\nb";
        // Encoding doesn't escape a typed |~, so this text comes back from decoding with a line
        // break; that is why it can't be a round-trip row above.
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
