/*
 * Checks how a CalendarObject reads iCalendar text and writes it back after a change. Most tests
 * run over rows: a _data slot fills the table, and the slot of the same name parses each row's
 * text and compares what the getters return. The patch tests change one object through its setters
 * and search the new text, mainly to see that foreign lines survive. Expected local times are wall
 * clock times in Berlin, so the zone must be set before a row builds a QDateTime.
 */
#include "caldavtest.h"

#include <icalobject.h>

#include <QTest>

using namespace caldav;
using namespace caldavtest;

class tst_IcalObject : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the rows are built. The local times below need it: 16:00 UTC
    // equals 17:00 local in January only at an offset of one hour.
    void initTestCase() { liveInBerlin(); }

    void parse_data();
    void parse();
    void due_data();
    void due();
    void kinds_data();
    void kinds();
    void patchKeepsTheRest_data();
    void patchKeepsTheRest();
    void changedDueNamesTheSystemZone();
    void startMovesToAnEarlierDue_data();
    void startMovesToAnEarlierDue();
    void textRoundTrips_data();
    void textRoundTrips();
    void forName_data();
    void forName();
    void patchKeepsLineEnds();
};

void tst_IcalObject::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("a VTODO parses") << todo({"SUMMARY:x"}) << true;
    QTest::newRow("an event parses") << fixture("event.ics") << true;
    QTest::newRow("truncated text is an error") << fixture("truncated.ics") << false;
    QTest::newRow("empty text is an error") << QByteArray() << false;
    QTest::newRow("an HTML page is an error") << QByteArray("<html><body>Login</body></html>") << false;
    QTest::newRow("a VCARD is no calendar") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\n")
                                           << false;
    // The length is spelled out because a QByteArray made from a plain C string ends at the first
    // NUL. SUMMARY: is 8 bytes, then a, NUL and b make 11.
    QTest::newRow("a NUL byte is an error") << todo({QByteArray("SUMMARY:a\0b", 11)}) << false;
    // A lone 0xE9 is a letter in Latin-1, but in UTF-8 it opens a three-byte sequence, and the two
    // bytes that must continue it are not there.
    QTest::newRow("text that is not UTF-8 is an error") << todo({"SUMMARY:caf\xe9"}) << false;
}

void tst_IcalObject::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    // A Parsed converts to true exactly when its error is empty, for good and bad text alike. An
    // object that nobody changed gives its text back byte for byte, so reading alone never makes
    // an item look edited.
    const CalendarObject::Parsed parsed = CalendarObject::parse(text);
    QCOMPARE(bool(parsed), ok);
    QCOMPARE(parsed.error.isEmpty(), ok);
    if (ok)
        QCOMPARE(parsed.object->text(), text);
}

void tst_IcalObject::due_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<int>("form");
    // 17:00 in Berlin on 8 January 2027 is 16:00 UTC and 11:00 in New York, so rows written in
    // three zones can share this one value.
    const QDateTime five(QDate(2027, 1, 8), QTime(17, 0), Qt::LocalTime);
    // An invalid QDateTime stands for no DUE at all. The form of -1 beside it is never compared,
    // since due() returns before that check.
    const QDateTime none;
    QTest::newRow("UTC reads as local") << todo({"DUE:20270108T160000Z"}) << five << int(TimeForm::utc);
    QTest::newRow("a TZID of the calendar's VTIMEZONE") << fixture("due-zoned.ics") << five << int(TimeForm::zoned);
    QTest::newRow("a known TZID without VTIMEZONE") << todo({"DUE;TZID=America/New_York:20270108T110000"}) << five
                                                    << int(TimeForm::zoned);
    QTest::newRow("the system's zone is the wall clock") << todo({"DUE;TZID=Europe/Berlin:20270108T170000"}) << five
                                                         << int(TimeForm::zoned);
    QTest::newRow("floating is the wall clock") << fixture("lf-floating.ics") << five << int(TimeForm::floating);
    // The time falls back to the wall clock, but the form still says zoned, because the property
    // does name a TZID.
    QTest::newRow("an unknown TZID is the wall clock") << todo({"DUE;TZID=Nowhere/Special:20270108T170000"}) << five
                                                       << int(TimeForm::zoned);
    QTest::newRow("a DATE is its midnight")
        << todo({"DUE;VALUE=DATE:20270108"}) << QDateTime(QDate(2027, 1, 8), QTime(0, 0), Qt::LocalTime)
        << int(TimeForm::date);
    // In July New York is four hours behind UTC and Berlin two ahead: 11:00 becomes 15:00 UTC and
    // then 17:00. An offset fixed at its winter value on one side alone would be an hour out.
    QTest::newRow("summer time in the other zone")
        << todo({"DUE;TZID=America/New_York:20270708T110000"})
        << QDateTime(QDate(2027, 7, 8), QTime(17, 0), Qt::LocalTime) << int(TimeForm::zoned);
    QTest::newRow("no DUE has no value") << todo({"SUMMARY:x"}) << none << -1;
}

void tst_IcalObject::due()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, local);
    QFETCH(int, form);
    const CalendarObject::Parsed parsed = CalendarObject::parse(text);
    QVERIFY2(parsed, qPrintable(parsed.error));
    const Read<Moment> due = parsed.object->due();
    QVERIFY2(due, qPrintable(due.error));
    // Two levels are kept apart here: the Read is true when nothing was unreadable, and its value
    // is empty when the task has no DUE. A missing DUE is therefore not an error.
    QCOMPARE(due.value.has_value(), local.isValid());
    if (!due.value)
        return;
    QCOMPARE(due.value->local, local);
    // Comparing two QDateTimes compares instants, so 16:00 UTC would equal 17:00 in Berlin. The
    // clock time is compared as well, to make sure the value really is expressed in local time.
    QCOMPARE(due.value->local.time(), local.time());
    QCOMPARE(int(due.value->form), form);
}

void tst_IcalObject::kinds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isTodo");
    QTest::addColumn<bool>("recurring");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("dueReadable");
    // dueReadable is true for a task without a DUE as well; only a DUE that names no real date or
    // time makes it false.
    QTest::newRow("an open task") << todo({"STATUS:NEEDS-ACTION"}) << true << false << false << true;
    QTest::newRow("an event is no task") << fixture("event.ics") << false << false << false << true;
    QTest::newRow("RRULE is recurring") << fixture("recurring.ics") << true << true << false << true;
    QTest::newRow("RECURRENCE-ID is recurring") << todo({"RECURRENCE-ID:20270104T080000Z"}) << true << true << false
                                                << true;
    QTest::newRow("RDATE is recurring") << todo({"RDATE:20270104T080000Z"}) << true << true << false << true;
    QTest::newRow("STATUS COMPLETED is done") << todo({"STATUS:COMPLETED"}) << true << false << true << true;
    QTest::newRow("STATUS CANCELLED is done") << todo({"STATUS:CANCELLED"}) << true << false << true << true;
    // Any one sign is enough for done. Other apps may write just the COMPLETED time, or just the
    // percentage, and leave STATUS out.
    QTest::newRow("a COMPLETED time alone is done") << todo({"COMPLETED:20270102T100000Z"}) << true << false << true
                                                    << true;
    QTest::newRow("100 per cent is done") << todo({"PERCENT-COMPLETE:100"}) << true << false << true << true;
    QTest::newRow("50 per cent is open") << todo({"PERCENT-COMPLETE:50"}) << true << false << false << true;
    QTest::newRow("DUE 2027-13-45 is no date") << fixture("bad-due.ics") << true << false << false << false;
    QTest::newRow("DUE on 30 February is no date") << todo({"DUE:20270230T100000Z"}) << true << false << false
                                                   << false;
    QTest::newRow("DUE at 25 o'clock is no date") << todo({"DUE:20270210T250000Z"}) << true << false << false
                                                  << false;
}

void tst_IcalObject::kinds()
{
    QFETCH(QByteArray, text);
    const CalendarObject::Parsed parsed = CalendarObject::parse(text);
    QVERIFY2(parsed, qPrintable(parsed.error));
    QTEST(parsed.object->isTodo(), "isTodo");
    QTEST(parsed.object->isRecurring(), "recurring");
    QTEST(parsed.object->isDone(), "done");
    // The text with an impossible DUE still parses, as the QVERIFY2 above demands. The bad date
    // shows up only when due() is asked, so such an item can still be told apart as a task.
    QTEST(bool(parsed.object->due()), "dueReadable");
}

namespace {
// The content lines of a text, unfolded.
QByteArrayList unfolded(const QByteArray &text)
{
    QByteArrayList lines;
    for (const QByteArray &physical : text.split('\n')) {
        // Cutting an optional CR lets the same helper read CRLF and LF texts. It also means that
        // line ends are not compared by the tests that use it.
        QByteArray line = physical.endsWith('\r') ? physical.chopped(1) : physical;
        // A physical line that starts with a space or tab continues the one before, and that first
        // character belongs to the folding, not to the value: "SUMMARY:ab" followed by " c" gives
        // "SUMMARY:abc".
        if (!lines.isEmpty() && (line.startsWith(' ') || line.startsWith('\t')))
            lines.last() += line.mid(1);
        else if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// Takes the part before the first semicolon or colon, in upper case, so that parameters don't
// matter: "due;TZID=Europe/Berlin:2027" gives "DUE". A line with neither is returned whole.
QByteArray nameOf(const QByteArray &line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    return line.left(end).toUpper();
}

using Patch = void (*)(CalendarObject &);
} // namespace

void tst_IcalObject::patchKeepsTheRest_data()
{
    // The lambdas below capture nothing and so convert to a plain function pointer. The conversion
    // is written out because the type streamed into a row must be exactly the column's type.
    QTest::addColumn<Patch>("patch");
    // The properties a patch may add, change or drop on the task. The test ignores lines with
    // these names outside an alarm and demands that all others stay as they were.
    QTest::addColumn<QByteArrayList>("owned");
    const QDateTime now(QDate(2027, 1, 2), QTime(10, 0), Qt::UTC);
    Q_UNUSED(now);
    QTest::newRow("a new SUMMARY") << Patch([](CalendarObject &o) { o.setSummary(QStringLiteral("Water all plants")); })
                                   << QByteArrayList{"SUMMARY"};
    QTest::newRow("a new DUE") << Patch([](CalendarObject &o) {
        o.setDue(QDateTime(QDate(2027, 1, 9), QTime(18, 0), Qt::LocalTime));
    }) << QByteArrayList{"DUE"};
    QTest::newRow("done") << Patch([](CalendarObject &o) {
        o.setCompleted(QDateTime(QDate(2027, 1, 2), QTime(10, 0), Qt::UTC));
    }) << QByteArrayList{"STATUS", "COMPLETED", "PERCENT-COMPLETE"};
    QTest::newRow("a new description and for")
        << Patch([](CalendarObject &o) {
               o.setDescription(QStringLiteral("Short"));
               o.setForName(QStringLiteral("Anna"));
           })
        << QByteArrayList{"DESCRIPTION", "X-TOLVANE-FOR"};
    QTest::newRow("touched") << Patch([](CalendarObject &o) {
        o.touch(QDateTime(QDate(2027, 1, 2), QTime(10, 0), Qt::UTC));
    }) << QByteArrayList{"DTSTAMP", "LAST-MODIFIED"};
}

// Applies one patch, then unfolds the text from before and after, takes the owned lines out of
// both and compares what is left. A line that was lost, moved or rewritten shows up as a
// difference.
void tst_IcalObject::patchKeepsTheRest()
{
    QFETCH(Patch, patch);
    QFETCH(QByteArrayList, owned);
    const QByteArray before = fixture("others.ics");
    CalendarObject::Parsed parsed = CalendarObject::parse(before);
    QVERIFY(parsed);
    patch(*parsed.object);
    const QByteArray after = parsed.object->text();
    QVERIFY(after != before);
    QVERIFY(CalendarObject::parse(after));

    // Every other line is there, byte for byte and in its order; the alarm's
    // DESCRIPTION is the alarm's, not the task's.
    QByteArrayList kept = unfolded(after);
    QByteArrayList expected = unfolded(before);
    bool inAlarm = false;
    // The predicate carries state from line to line, so the lines must be visited in order.
    // BEGIN:VALARM sets inAlarm and END:VALARM resets it, which also leaves it false for the
    // second list.
    const auto isOwned = [&](const QByteArray &line) {
        if (line == "BEGIN:VALARM")
            inAlarm = true;
        if (line == "END:VALARM")
            inAlarm = false;
        return !inAlarm && owned.contains(nameOf(line));
    };
    expected.removeIf(isOwned);
    kept.removeIf(isOwned);
    // A VTIMEZONE that a new DUE needs comes in as a whole block.
    const qsizetype zoneBegin = kept.indexOf("BEGIN:VTIMEZONE");
    // The count includes both ends: from index 3 to index 9 there are 9 - 3 + 1 = 7 lines. The
    // block is cut from kept alone, so others.ics must not bring a VTIMEZONE of its own.
    if (zoneBegin >= 0)
        kept.remove(zoneBegin, kept.indexOf("END:VTIMEZONE") - zoneBegin + 1);
    QCOMPARE(kept, expected);
    // The colon inside the quoted parameter must not end the parameters, and the backslashes of
    // the value must be neither removed nor doubled on the way through.
    QVERIFY(after.contains("X-PHONE-COLOR;X-KIND=\"a:b\":#ff8800\\;bold\\,big\r\n"));
    QVERIFY(after.contains("BEGIN:X-PHONE-SETTINGS\r\nX-LAYOUT:grid\r\nEND:X-PHONE-SETTINGS\r\n"));
}

void tst_IcalObject::changedDueNamesTheSystemZone()
{
    CalendarObject::Parsed parsed = CalendarObject::parse(todo({"DUE:20270108T160000Z"}));
    QVERIFY(parsed);
    CalendarObject &object = *parsed.object;
    const QDateTime nine(QDate(2027, 7, 9), QTime(9, 30), Qt::LocalTime);
    object.setDue(nine);
    // The line ends on both sides make this a match of the whole line. The DUE was in UTC before;
    // a due set here is written as wall clock time with the zone's name.
    QVERIFY2(object.text().contains("\r\nDUE;TZID=Europe/Berlin:20270709T093000\r\n"), object.text());
    QVERIFY(!object.text().contains("freeassociation"));
    QVERIFY(object.text().contains("BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"));
    // The zone is defined ahead of the task that refers to it.
    QVERIFY(object.text().indexOf("BEGIN:VTIMEZONE") < object.text().indexOf("BEGIN:VTODO"));
    QCOMPARE(object.due().value->local, nine);
    // One hit means that the new DUE replaced the old one and was not put beside it. This relies
    // on no other line of the text containing these three letters.
    QCOMPARE(object.text().count("DUE"), 1);

    // Once there, the zone is not added again.
    object.setDue(nine.addDays(1));
    QCOMPARE(object.text().count("BEGIN:VTIMEZONE"), 1);
    QCOMPARE(object.due().value->local, nine.addDays(1));
}

void tst_IcalObject::startMovesToAnEarlierDue_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("expected");
    // The start, 10 January 08:00 UTC, lies after the new due, 9 January 18:00 in Berlin or 17:00
    // UTC. It is pulled back to the due itself, since a task must not begin after it is due.
    QTest::newRow("a later DTSTART moves to the due")
        << QByteArray("DTSTART:20270110T080000Z") << QByteArray("DTSTART;TZID=Europe/Berlin:20270109T180000");
    // iCalendar wants DTSTART and DUE to have the same value type. The new due has a time, so the
    // date gets one too, midnight local, though its day was early enough already.
    QTest::newRow("a DATE DTSTART becomes a time") << QByteArray("DTSTART;VALUE=DATE:20270105")
                                                   << QByteArray("DTSTART;TZID=Europe/Berlin:20270105T000000");
    QTest::newRow("an earlier DTSTART stays") << QByteArray("DTSTART:20270105T080000Z")
                                              << QByteArray("DTSTART:20270105T080000Z");
}

void tst_IcalObject::startMovesToAnEarlierDue()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, expected);
    // The old due, 11 January, comes after each of the three starts, so the objects are in order
    // until setDue() moves the due to the 9th.
    CalendarObject::Parsed parsed = CalendarObject::parse(todo({start, "DUE:20270111T080000Z"}));
    QVERIFY(parsed);
    parsed.object->setDue(QDateTime(QDate(2027, 1, 9), QTime(18, 0), Qt::LocalTime));
    QVERIFY2(parsed.object->text().contains("\r\n" + expected + "\r\n"), parsed.object->text());
    QVERIFY(parsed.object->start().value->local <= parsed.object->due().value->local);
}

void tst_IcalObject::textRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("commas, semicolons, backslashes") << QStringLiteral("a,b;c\\d:e");
    QTest::newRow("line breaks") << QStringLiteral("one\ntwo\n\nthree");
    QTest::newRow("long text beyond one line") << QString(200, QLatin1Char('x'));
    // U+0141 takes two bytes in UTF-8, so 100 of them fill 200 bytes. Folding counts bytes and
    // must still not cut between the two.
    QTest::newRow("long text of two-byte characters") << QString(100, QChar(0x0141));
    // The plant sign takes four bytes in UTF-8 and two units in a QString. One repeat is 4 + 7 + 4
    // = 15 bytes, so ten of them need folding.
    QTest::newRow("characters beyond the BMP") << QString::fromUtf8("\xF0\x9F\x8C\xB1 plant \xF0\x9F\x8C\xB1").repeated(10);
}

void tst_IcalObject::textRoundTrips()
{
    QFETCH(QString, text);
    CalendarObject::Parsed parsed = CalendarObject::parse(todo({"SUMMARY:old"}));
    QVERIFY(parsed);
    parsed.object->setSummary(text);
    parsed.object->setDescription(text);
    parsed.object->setForName(text);
    // The values are read from a second object made from the written text, so the escaping and
    // folding are undone by the parser and not merely remembered by the setters.
    const CalendarObject::Parsed again = CalendarObject::parse(parsed.object->text());
    QVERIFY(again);
    QCOMPARE(again.object->summary(), text);
    QCOMPARE(again.object->description(), text);
    QCOMPARE(again.object->forName(), text);
    for (const QByteArray &line : parsed.object->text().split('\n')) {
        QVERIFY2(line.size() <= 76, line); // 75 and the CR
        // A character split by a fold would decode to a replacement character and come back as
        // other bytes, so this comparison fails for any line that is not whole UTF-8.
        QVERIFY(QString::fromUtf8(line).toUtf8() == line);
    }
}

void tst_IcalObject::forName_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("forName");
    QTest::newRow("X-TOLVANE-FOR") << todo({"X-TOLVANE-FOR:Anna\\, Ben", "CONTACT:Carl"}) << QStringLiteral("Anna, Ben");
    // The quoted colon belongs to the parameter. A reader that stops at the first colon would
    // return the rest of the parameter along with the name.
    QTest::newRow("CONTACT when there is none") << todo({"CONTACT;ALTREP=\"x:y\":Carl"}) << QStringLiteral("Carl");
    // A property that is present but empty still counts, so a name that was cleared does not come
    // back from CONTACT. CONTACT stands first here to show that the order of the lines doesn't
    // decide.
    QTest::newRow("an empty X-TOLVANE-FOR wins") << todo({"CONTACT:Carl", "X-TOLVANE-FOR:"}) << QString();
    QTest::newRow("neither") << todo({"SUMMARY:x"}) << QString();
    QTest::newRow("an alarm's property is not the task's")
        << todo({"BEGIN:VALARM", "X-TOLVANE-FOR:Alarm", "END:VALARM"}) << QString();
}

void tst_IcalObject::forName()
{
    QFETCH(QByteArray, text);
    const CalendarObject::Parsed parsed = CalendarObject::parse(text);
    QVERIFY(parsed);
    QTEST(parsed.object->forName(), "forName");
}

void tst_IcalObject::patchKeepsLineEnds()
{
    // A text that came with bare LF must keep it in the lines that the setters write as well; a
    // single CR anywhere fails the test.
    CalendarObject::Parsed parsed = CalendarObject::parse(fixture("lf-floating.ics"));
    QVERIFY(parsed);
    parsed.object->setSummary(QStringLiteral("Still LF"));
    parsed.object->setDue(QDateTime(QDate(2027, 1, 9), QTime(18, 0), Qt::LocalTime));
    QVERIFY(!parsed.object->text().contains('\r'));
    QVERIFY(parsed.object->text().contains("\nSUMMARY:Still LF\n"));
}

// Runs under a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_IcalObject)
#include "tst_icalobject.moc"
