/*
 * Checks the mapping between iCalendar text and a Task in both directions: what is read from a
 * to-do, what a changed Task writes into it, and what must stay untouched. The slots parse a text,
 * hand the object to readTask(), patchTask() or markDone(), and compare its text or the six due
 * numbers. Slots ending in _data fill the rows that the slot of the same name fetches. Due times
 * are expected on Berlin's wall clock, so the zone has to be set before the first case runs.
 */
#include "caldavtest.h"

#include <taskmapping.h>

#include <QTest>

using namespace caldav;
using namespace caldavtest;

namespace {
// The numbers go in unchecked, so a row can ask for month 13 or year -5. Description and forName
// keep their defaults until a row sets them.
Task taskDue(const QString &title, qint16 y, qint16 mo, qint16 d, qint16 h, qint16 mi, qint16 s)
{
    Task task;
    task.title = title;
    task.year = y;
    task.month = mo;
    task.day = d;
    task.hour = h;
    task.minute = mi;
    task.second = s;
    return task;
}

// One list lets a single comparison cover the whole due. Its order, year down to second, is that
// of the rows' lists and of the numbers in X-TOLVANE-DUE.
QList<int> numbers(const Task &t)
{
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// A fixed time of writing, so that the stamps can be spelled out: 10:00 UTC on 2 January 2027
// becomes 20270102T100000Z.
const QDateTime now(QDate(2027, 1, 2), QTime(10, 0), Qt::UTC);
} // namespace

class tst_TaskMapping : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. Berlin is one hour ahead of UTC in January,
    // which is why 16:00Z is expected as 17:00 in the rows.
    void initTestCase() { liveInBerlin(); }

    void readTask_data();
    void readTask();
    void unreadable_data();
    void unreadable();
    void unchangedWritesNothing_data();
    void unchangedWritesNothing();
    void patch_data();
    void patch();
    void markDoneShowsDone();
};

void tst_TaskMapping::readTask_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("forName");
    QTest::addColumn<QList<int>>("due");
    // The doubled backslash puts iCalendar's escape \n into the text. Each break becomes one
    // space, so the two in a row leave two spaces before "three".
    QTest::newRow("SUMMARY line breaks become spaces")
        << todo({"SUMMARY:one\\ntwo\\n\\nthree", "DUE:20270108T160000Z"}) << QStringLiteral("one two  three")
        << QString() << QString() << QList<int>{2027, 1, 8, 17, 0, 0};
    // The due in this fixture is a DATE without a time, which reads as midnight.
    QTest::newRow("DESCRIPTION takes CR LF") << fixture("polish.ics") << QStringLiteral("Call Łukasz")
                                             << QStringLiteral("Line one\r\nLine two – Żółć")
                                             << QStringLiteral("Łukasz Nowak") << QList<int>{2027, 1, 8, 0, 0, 0};
    QTest::newRow("a zone of the calendar") << fixture("due-zoned.ics") << QStringLiteral("Call the office")
                                            << QString() << QString() << QList<int>{2027, 1, 8, 17, 0, 0};
    // A Task has no empty due: 9999-12-31 23:59:59 stands for none, in both directions.
    QTest::newRow("no DUE is the last second of 9999") << todo({"SUMMARY:Some day"}) << QStringLiteral("Some day")
                                                       << QString() << QString()
                                                       << QList<int>{9999, 12, 31, 23, 59, 59};
    // Month 13 of 2027 is January 2028, which is what DUE says. The two agree, so the numbers are
    // returned as they were entered, not as the date they roll to.
    QTest::newRow("the numbers of a rolled date are kept")
        << todo({"DUE;TZID=Europe/Berlin:20280101T170000", "X-TOLVANE-DUE:2027 13 1 17 0 0"}) << QString()
        << QString() << QString() << QList<int>{2027, 13, 1, 17, 0, 0};
    // Year 27 is taken as 2027, so the numbers match DUE (16:00Z is 17:00) and the short year
    // survives.
    QTest::newRow("a two-digit year is kept")
        << todo({"DUE:20270108T160000Z", "X-TOLVANE-DUE:27 1 8 17 0 0"}) << QString() << QString() << QString()
        << QList<int>{27, 1, 8, 17, 0, 0};
    // Year -5 gives no date that DUE could hold, so a missing DUE is what these numbers expect and
    // they still count.
    QTest::newRow("numbers of no date are kept without DUE") << todo({"X-TOLVANE-DUE:-5 1 1 9 0 0"}) << QString()
                                                             << QString() << QString()
                                                             << QList<int>{-5, 1, 1, 9, 0, 0};
    // The numbers roll to 1 January 2028 but DUE says 15 February 2027. The mismatch shows that
    // they are stale.
    QTest::newRow("a DUE changed elsewhere wins over the numbers")
        << todo({"DUE:20270215T160000Z", "X-TOLVANE-DUE:2027 13 1 17 0 0"}) << QString() << QString() << QString()
        << QList<int>{2027, 2, 15, 17, 0, 0};
    QTest::newRow("a DUE added elsewhere wins over numbers of no date")
        << todo({"DUE:20270215T160000Z", "X-TOLVANE-DUE:-5 1 1 9 0 0"}) << QString() << QString() << QString()
        << QList<int>{2027, 2, 15, 17, 0, 0};
    // These numbers do name a date once rolled, so a DUE belongs beside them. Its absence means no
    // due, unlike with year -5 above.
    QTest::newRow("a DUE removed elsewhere wins over a rolled date")
        << todo({"X-TOLVANE-DUE:2027 13 1 17 0 0"}) << QString() << QString() << QString()
        << QList<int>{9999, 12, 31, 23, 59, 59};
    QTest::newRow("damaged numbers are ignored") << todo({"DUE:20270108T160000Z", "X-TOLVANE-DUE:2027 x 1"})
                                                 << QString() << QString() << QString()
                                                 << QList<int>{2027, 1, 8, 17, 0, 0};
}

void tst_TaskMapping::readTask()
{
    QFETCH(QByteArray, text);
    const CalendarObject::Parsed parsed = CalendarObject::parse(text);
    QVERIFY(parsed);
    // Qualified because the slot of the same name hides the function here.
    const Read<Task> task = caldav::readTask(*parsed.object);
    QVERIFY2(task, qPrintable(task.error));
    QTEST(task.value->title, "title");
    QTEST(task.value->description, "description");
    QTEST(task.value->forName, "forName");
    QTEST(numbers(*task.value), "due");
}

// Both texts parse as calendar objects; it is the step to a Task that has to fail.
void tst_TaskMapping::unreadable_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("an event") << fixture("event.ics");
    QTest::newRow("a DUE that is no date") << fixture("bad-due.ics");
}

void tst_TaskMapping::unreadable()
{
    QFETCH(QByteArray, text);
    CalendarObject::Parsed parsed = CalendarObject::parse(text);
    QVERIFY(parsed);
    QVERIFY(!caldav::readTask(*parsed.object));
    Task task;
    task.title = QStringLiteral("Overwrite");
    // Writing has to refuse whatever reading refuses, and leave the text byte for byte as it was
    // although the title differs.
    QVERIFY(!patchTask(*parsed.object, task, now));
    QCOMPARE(parsed.object->text(), text);
}

// An empty column leaves that field as read, so these rows can't express a field being emptied.
void tst_TaskMapping::unchangedWritesNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("forName");
    QTest::addColumn<QString>("description");
    QTest::newRow("the task as read") << fixture("others.ics") << QString() << QString() << QString();
    QTest::newRow("the file's copy of text beyond its code page")
        << fixture("polish.ics") << QStringLiteral("Call ?ukasz") << QStringLiteral("?ukasz Nowak")
        << QStringLiteral("Line one\r\nLine two – ?ó??");
    // The title was read with a space for the break, so writing that title back must not cost
    // SUMMARY its line break.
    QTest::newRow("spaces for the line breaks of a title")
        << todo({"SUMMARY:one\\ntwo", "DUE:20270108T160000Z"}) << QStringLiteral("one two") << QString() << QString();
    QTest::newRow("a floating due") << fixture("lf-floating.ics") << QString() << QString() << QString();
    QTest::newRow("a zoned due") << fixture("due-zoned.ics") << QString() << QString() << QString();
    QTest::newRow("no due") << todo({"SUMMARY:Some day"}) << QString() << QString() << QString();
    QTest::newRow("a FOR from CONTACT") << todo({"CONTACT:Carl"}) << QString() << QString() << QString();
}

void tst_TaskMapping::unchangedWritesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, title);
    QFETCH(QString, forName);
    QFETCH(QString, description);
    CalendarObject::Parsed parsed = CalendarObject::parse(text);
    QVERIFY(parsed);
    Task task = *caldav::readTask(*parsed.object).value;
    if (!title.isEmpty())
        task.title = title;
    if (!forName.isEmpty())
        task.forName = forName;
    if (!description.isEmpty())
        task.description = description;
    const Read<bool> changed = patchTask(*parsed.object, task, now);
    QVERIFY(changed);
    // Two separate answers: the call succeeded, and it reports that nothing was changed.
    QVERIFY(!*changed.value);
    QCOMPARE(parsed.object->text(), text);
}

// Entries in present are whole lines, those in absent are beginnings of lines.
void tst_TaskMapping::patch_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Task>("task");
    QTest::addColumn<QByteArrayList>("present");
    QTest::addColumn<QByteArrayList>("absent");
    const QByteArray utc = todo({"SUMMARY:Old", "DUE:20270108T160000Z"});
    // 17:00 in Berlin is still 16:00Z, so DUE keeps its UTC form while only the title and the
    // stamps change. The comma is escaped, as iCalendar text requires.
    QTest::newRow("a new title keeps the due's form")
        << utc << taskDue(QStringLiteral("New, better"), 2027, 1, 8, 17, 0, 0)
        << QByteArrayList{"SUMMARY:New\\, better", "DUE:20270108T160000Z", "LAST-MODIFIED:20270102T100000Z",
                          "DTSTAMP:20270102T100000Z"}
        << QByteArrayList{"SUMMARY:Old"};
    Task polish = taskDue(QStringLiteral("Call him"), 2027, 1, 8, 0, 0, 0);
    polish.forName = QStringLiteral("Łukasz Nowak");
    polish.description = QStringLiteral("Line one\r\nLine two – Żółć");
    QTest::newRow("a new title keeps a DATE")
        << fixture("polish.ics") << polish
        << QByteArrayList{"SUMMARY:Call him", "DUE;VALUE=DATE:20270108", "CONTACT:Łukasz Nowak"}
        << QByteArrayList{"X-TOLVANE-FOR"};
    // A changed due is written as a wall clock with TZID, and the calendar must then define that
    // zone as well.
    QTest::newRow("a new due names the system's zone")
        << utc << taskDue(QStringLiteral("Old"), 2027, 1, 9, 8, 15, 0)
        << QByteArrayList{"DUE;TZID=Europe/Berlin:20270109T081500", "TZID:Europe/Berlin"}
        << QByteArrayList{"X-TOLVANE-DUE", "DUE:20270108T160000Z"};
    QTest::newRow("the last second of 9999 removes DUE")
        << utc << taskDue(QStringLiteral("Old"), 9999, 12, 31, 23, 59, 59) << QByteArrayList{"SUMMARY:Old"}
        << QByteArrayList{"DUE"};
    QTest::newRow("a rolled date keeps its numbers")
        << utc << taskDue(QStringLiteral("Old"), 2027, 13, 1, 17, 0, 0)
        << QByteArrayList{"DUE;TZID=Europe/Berlin:20280101T170000", "X-TOLVANE-DUE:2027 13 1 17 0 0"}
        << QByteArrayList{};
    QTest::newRow("a two-digit year keeps its numbers")
        << utc << taskDue(QStringLiteral("Old"), 27, 1, 9, 17, 0, 0)
        << QByteArrayList{"DUE;TZID=Europe/Berlin:20270109T170000", "X-TOLVANE-DUE:27 1 9 17 0 0"}
        << QByteArrayList{};
    // Berlin's clocks jump from 2:00 to 3:00 on 28 March 2027, so 2:30 does not exist. DUE gets
    // 3:30 and the entered numbers are kept beside it.
    QTest::newRow("a wall clock the clocks skip keeps its numbers")
        << utc << taskDue(QStringLiteral("Old"), 2027, 3, 28, 2, 30, 0)
        << QByteArrayList{"DUE;TZID=Europe/Berlin:20270328T033000", "X-TOLVANE-DUE:2027 3 28 2 30 0"}
        << QByteArrayList{};
    QTest::newRow("numbers of no date drop DUE and are kept")
        << utc << taskDue(QStringLiteral("Old"), -5, 1, 1, 9, 0, 0) << QByteArrayList{"X-TOLVANE-DUE:-5 1 1 9 0 0"}
        << QByteArrayList{"DUE"};
    // 2 January 2028 needs no correction, so DUE alone can carry it and leftover numbers would
    // only contradict it.
    QTest::newRow("a real date again drops the numbers")
        << todo({"DUE;TZID=Europe/Berlin:20280101T170000", "X-TOLVANE-DUE:2027 13 1 17 0 0"})
        << taskDue(QString(), 2028, 1, 2, 17, 0, 0) << QByteArrayList{"DUE;TZID=Europe/Berlin:20280102T170000"}
        << QByteArrayList{"X-TOLVANE-DUE"};
    Task described = taskDue(QStringLiteral("Old"), 2027, 1, 8, 17, 0, 0);
    described.description = QStringLiteral("first\r\nsecond");
    described.forName = QStringLiteral("Łukasz");
    QTest::newRow("a description and for") << utc << described
                                           << QByteArrayList{"DESCRIPTION:first\\nsecond", "X-TOLVANE-FOR:Łukasz"}
                                           << QByteArrayList{};
    // An empty X-TOLVANE-FOR is written rather than CONTACT removed; without that line the next
    // read would take the name from CONTACT again. The empty description removes its line.
    Task cleared = taskDue(QString(), 2027, 1, 8, 0, 0, 0);
    cleared.title = QStringLiteral("Call Łukasz");
    QTest::newRow("an emptied for hides CONTACT") << fixture("polish.ics") << cleared
                                                 << QByteArrayList{"X-TOLVANE-FOR:", "CONTACT:Łukasz Nowak"}
                                                 << QByteArrayList{"DESCRIPTION"};
}

void tst_TaskMapping::patch()
{
    QFETCH(QByteArray, text);
    QFETCH(Task, task);
    QFETCH(QByteArrayList, present);
    QFETCH(QByteArrayList, absent);
    CalendarObject::Parsed parsed = CalendarObject::parse(text);
    QVERIFY(parsed);
    const Read<bool> changed = patchTask(*parsed.object, task, now);
    QVERIFY2(changed, qPrintable(changed.error));
    QVERIFY(*changed.value);
    const QByteArray after = parsed.object->text();
    // The newline in front ties the match to the start of a line. Without it, DUE would also be
    // found inside X-TOLVANE-DUE, and the rows that want DUE gone would fail.
    for (const QByteArray &line : present)
        QVERIFY2(after.contains("\n" + line + "\r\n"), line + "\n" + after);
    for (const QByteArray &word : absent)
        QVERIFY2(!after.contains("\n" + word), word + "\n" + after);

    // Read back, it is the task that was written.
    const CalendarObject::Parsed again = CalendarObject::parse(after);
    QVERIFY(again);
    const Read<Task> back = caldav::readTask(*again.object);
    QVERIFY(back);
    QCOMPARE(back.value->title, task.title);
    QCOMPARE(back.value->description, task.description);
    QCOMPARE(back.value->forName, task.forName);
    // Holds for the odd dues too: month 13, year 27 and 2:30 come back as entered because
    // X-TOLVANE-DUE carries them.
    QCOMPARE(numbers(*back.value), numbers(task));
}

void tst_TaskMapping::markDoneShowsDone()
{
    CalendarObject::Parsed parsed = CalendarObject::parse(todo({"SUMMARY:x", "STATUS:NEEDS-ACTION", "PERCENT-COMPLETE:40"}));
    QVERIFY(parsed);
    QVERIFY(!parsed.object->isDone());
    markDone(*parsed.object, now);
    QVERIFY(parsed.object->isDone());
    const QByteArray text = parsed.object->text();
    for (const char *line : {"STATUS:COMPLETED", "COMPLETED:20270102T100000Z", "PERCENT-COMPLETE:100"})
        QVERIFY2(text.contains(QByteArray("\n") + line + "\r\n"), text);
    // One occurrence each proves that the old lines were replaced, not that new ones were added
    // beside them.
    QCOMPARE(text.count("STATUS"), 1);
    QCOMPARE(text.count("PERCENT-COMPLETE"), 1);
}

// The guiless main creates no GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(tst_TaskMapping)
#include "tst_taskmapping.moc"
