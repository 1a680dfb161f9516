/*
 * Runs alert rules against due dates through matchRules, both on a TaskStore and on what
 * compileRules makes of it, and requires the two ways to agree. One table pins colour, emphasis
 * and mark for single cases; compiledAgreesWithPlain instead takes the plain result as the
 * expected one and sweeps units, thresholds, due dates and todays. The tests share a process-wide
 * clock hook: initTestCase fixes it to one Wednesday, and a test that installs another clock has
 * to put that one back, because later tests count their days from it.
 */
#include "calendar.h"
#include "rulematch.h"
#include "taskstore.h"

#include "builders.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(QList<AlertRule>)
Q_DECLARE_METATYPE(RuleMatch::Emphasis)

namespace {
// The day the rules are matched on, a Wednesday.
const QDate wednesday(2003, 5, 7);

// Red sits in the lowest byte and blue in the third, the reverse of the usual 0xRRGGBB order.
constexpr qint32 red = 0x0000FF;
constexpr qint32 green = 0x00FF00;
constexpr qint32 blue = 0xFF0000;

using testsupport::dueOn;
using testsupport::rule;

// Overloads the dueOn brought in by the using declaration. The call inside passes a QTime, which
// does not convert to an int, so it reaches that other dueOn and not this one.
Task dueOn(QDate date, int hour, int minute = 0) { return dueOn(date, QTime(hour, minute)); }

// Counts from the fixed Wednesday, not from the clock, so under another today the distance is no
// longer `days`.
Task dueIn(int days) { return dueOn(wednesday.addDays(days)); }

// Takes bare numbers instead of a QDate, so that rows can hold dates a QDate would refuse, such as
// day 37.
Task dueParts(int year, int month, int day) { return testsupport::taskDue(year, month, day); }

// Due days about where a rule of `units` in any unit starts or stops taking
// a task on `today`, found by QDate's own arithmetic: each unit's step
// from today and the next one, the day before and after.
std::vector<Task> edgesOf(QDate today, std::vector<int> units)
{
    // The count is taken before the loop because the body makes the list grow: {0, 7} becomes {0,
    // 7, 1, 8} and then stops.
    for (size_t i = 0, count = units.size(); i < count; ++i)
        units.push_back(units[i] + 1);
    std::vector<Task> tasks;
    if (!today.isValid())
        return tasks;
    // QDate numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0. From Wednesday 7
    // May it steps back 3 days to 4 May, while a Sunday stays where it is.
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
    const QDate month(today.year(), today.month(), 1);
    // Integer division finds the quarter's first month: May gives (5 - 1) / 3 * 3 + 1 = 4, so 1
    // April.
    const QDate quarter(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    const QDate year(today.year(), 1, 1);
    for (const int n : units) {
        // For n = 1 these are 1, 7 and 13 days ahead and the Sunday of next week; 7 and 13 are the
        // first and last distances that hold exactly one whole week.
        std::vector<QDate> steps{today.addDays(n), today.addDays(7 * qint64(n)), today.addDays(7 * qint64(n) + 6),
                                 sunday.addDays(7 * qint64(n))};
        // Calendar units turn on the first of a month, quarter or year, not on today's day of the
        // month: from 7 May 2003, n = 1 gives 1 June, 1 July and 1 January 2004.
        for (QDate edge : {month.addMonths(n), quarter.addMonths(3 * n), year.addYears(n)}) {
            // QDate has no year 0: from a year before it, a step in months
            // or years lands a year later than the units count.
            if (today.year() < 0 && edge.year() > 0)
                edge = edge.addYears(-1);
            steps.push_back(edge);
        }
        for (const QDate edge : steps) {
            for (const int day : {-1, 0, 1}) {
                const QDate due = edge.addDays(day);
                // Large steps leave the years a due date can have, 32767 years for instance, and
                // are dropped here instead of being made into tasks.
                if (due.isValid() && due.year() >= 100 && due.year() <= 9999)
                    tasks.push_back(dueOn(due));
            }
        }
    }
    return tasks;
}
} // namespace

Q_DECLARE_METATYPE(Task)

class tst_RuleMatch : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The locale is fixed along with the clock, so that the results do
    // not hang on the machine's settings.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        calendar::setClockHook([] { return wednesday; });
    }
    void cleanupTestCase() { calendar::setClockHook(nullptr); }

    // listColor 0 stands for no rule matching. Emphasis does not depend on a match: it follows the
    // count of the last rule that could be counted, bold at 0 or below and normal above, and stays
    // Unchanged when no rule could be. markColor is compared only where marked is true.
    void matchRules_data()
    {
        QTest::addColumn<QList<AlertRule>>("rules");
        QTest::addColumn<Task>("task");
        QTest::addColumn<qint32>("listColor");
        QTest::addColumn<RuleMatch::Emphasis>("emphasis");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<qint32>("markColor");

        using E = RuleMatch::Emphasis;
        const QList<AlertRule> zeroDays{rule(0, "d", red)};
        const QList<AlertRule> redThenGreen{rule(5, "d", red), rule(2, "d", green)};
        const QList<AlertRule> greenThenRed{rule(2, "d", green), rule(5, "d", red)};
        // The order of these two decides the mark. A matching rule takes over unless its threshold
        // is above that of the one already taken. With popup 10 first, its red mark stays when
        // plain 5 takes the list colour; with plain 5 first, popup 10 never takes over and leaves
        // no mark.
        const QList<AlertRule> popupThenPlain{rule(10, "d", red, true), rule(5, "d", green)};
        const QList<AlertRule> plainThenPopup{rule(5, "d", green), rule(10, "d", red, true)};

        QTest::newRow("no rules") << QList<AlertRule>() << dueIn(0) << 0 << E::Unchanged << false << 0;
        QTest::newRow("0 d, due today") << zeroDays << dueIn(0) << red << E::Bold << false << 0;
        QTest::newRow("0 d, due yesterday") << zeroDays << dueIn(-1) << red << E::Bold << false << 0;
        QTest::newRow("0 d, due tomorrow") << zeroDays << dueIn(1) << 0 << E::Normal << false << 0;
        QTest::newRow("3 d, due in 3 days") << QList{rule(3, "d", red)} << dueIn(3) << red << E::Normal << false << 0;
        QTest::newRow("3 d, due in 4 days") << QList{rule(3, "d", red)} << dueIn(4) << 0 << E::Normal << false << 0;
        QTest::newRow("5 red, 2 green, due in 1") << redThenGreen << dueIn(1) << green << E::Normal << false << 0;
        QTest::newRow("5 red, 2 green, due in 4") << redThenGreen << dueIn(4) << red << E::Normal << false << 0;
        QTest::newRow("5 red, 2 green, due in 6") << redThenGreen << dueIn(6) << 0 << E::Normal << false << 0;
        QTest::newRow("2 green, 5 red, due in 1") << greenThenRed << dueIn(1) << green << E::Normal << false << 0;
        QTest::newRow("2 green, 5 red, due in 4") << greenThenRed << dueIn(4) << red << E::Normal << false << 0;
        QTest::newRow("2 green, 5 red, due in 6") << greenThenRed << dueIn(6) << 0 << E::Normal << false << 0;
        QTest::newRow("equal thresholds, later wins")
            << QList{rule(4, "d", red, true), rule(4, "d", green, true)} << dueIn(2) << green << E::Normal << true << green;
        QTest::newRow("popup 10 then plain 5, due in 3") << popupThenPlain << dueIn(3) << green << E::Normal << true << red;
        QTest::newRow("plain 5 then popup 10, due in 3") << plainThenPopup << dueIn(3) << green << E::Normal << false << 0;
        QTest::newRow("popup rule that does not match") << QList{rule(1, "d", red, true)} << dueIn(2) << 0 << E::Normal
                                                        << false << 0;
        // The builder takes the popup as a bool, so the field is set by hand to get a value other
        // than the usual one.
        QTest::newRow("popup other than -1 is on") << QList{[] { AlertRule r = rule(1, "d", blue); r.popup = 1; return r; }()}
                                                   << dueIn(0) << blue << E::Bold << true << blue;
        QTest::newRow("time of day 23:59 plays no part")
            << zeroDays << dueOn(wednesday, 23, 59) << red << E::Bold << false << 0;
        QTest::newRow("-1 d, due yesterday") << QList{rule(-1, "d", red)} << dueIn(-1) << red << E::Bold << false << 0;
        // The count is 0, which is not at or below -1, so there is no colour, yet 0 is enough for
        // bold.
        QTest::newRow("-1 d, due today") << QList{rule(-1, "d", red)} << dueIn(0) << 0 << E::Bold << false << 0;
        QTest::newRow("-2 d, two days overdue") << QList{rule(-2, "d", red)} << dueIn(-2) << red << E::Bold << false << 0;
        QTest::newRow("largest threshold matches far away")
            << QList{rule(32767, "d", red)} << dueIn(32000) << red << E::Normal << false << 0;
        QTest::newRow("unit in upper case") << QList{rule(0, "D", red)} << dueIn(0) << red << E::Bold << false << 0;
        // Ten days on is 17 May, still the same month, so the last rule counts 0 and makes the
        // task bold although it does not match. Counted in days it would have been normal.
        QTest::newRow("last rule in months: 10 days away is bold")
            << QList{rule(20, "d", red), rule(-5, "m", green)} << dueIn(10) << red << E::Bold << false << 0;
        QTest::newRow("last rule in week starts: Saturday is this week")
            << QList{rule(0, "ww", blue)} << dueOn(QDate(2003, 5, 10)) << blue << E::Bold << false << 0;
        QTest::newRow("last rule in week starts: Sunday is next week")
            << QList{rule(0, "ww", blue)} << dueOn(QDate(2003, 5, 11)) << 0 << E::Normal << false << 0;
        // One day is 1440 minutes, which equals the threshold and fits in 16 bits. The same day is
        // 86400 seconds and does not fit, which is why the seconds rows further down are skipped.
        QTest::newRow("minutes within 16 bits") << QList{rule(1440, "n", red)} << dueIn(1) << red << E::Normal << false << 0;
        // April has 30 days, so its day 37 is 7 May, and the year 3 is read as 2003.
        QTest::newRow("numbers that roll over to today") << zeroDays << dueParts(3, 4, 37) << red << E::Bold << false << 0;
        QTest::newRow("unknown unit is skipped")
            << QList{rule(5, "d", red), rule(2, "x", green)} << dueIn(3) << red << E::Normal << false << 0;
        QTest::newRow("empty unit is skipped") << QList{rule(99, "", green, true)} << dueIn(0) << 0 << E::Unchanged
                                               << false << 0;
        QTest::newRow("seconds ahead beyond 16 bits are skipped")
            << QList{rule(32767, "s", green, true)} << dueIn(1) << 0 << E::Unchanged << false << 0;
        QTest::newRow("seconds overdue beyond 16 bits are skipped")
            << QList{rule(5, "d", red), rule(0, "s", green, true)} << dueIn(-1) << red << E::Bold << false << 0;
        QTest::newRow("days beyond 16 bits are skipped")
            << QList{rule(32767, "d", red)} << dueIn(33000) << 0 << E::Unchanged << false << 0;
        // -33000 lies below -32768. Without the skip this long overdue task would match the 0 day
        // rule.
        QTest::newRow("days far overdue are skipped")
            << QList{rule(0, "d", red)} << dueIn(-33000) << 0 << E::Unchanged << false << 0;
        QTest::newRow("task without a date is skipped")
            << QList{rule(32767, "d", red, true)} << dueParts(10000, 1, 1) << 0 << E::Unchanged << false << 0;
    }
    // The slot has the same name as the function it tests, so the calls need the leading :: to
    // reach the global one.
    void matchRules()
    {
        QFETCH(QList<AlertRule>, rules);
        QFETCH(Task, task);
        QFETCH(qint32, listColor);
        QFETCH(RuleMatch::Emphasis, emphasis);
        QFETCH(bool, marked);
        QFETCH(qint32, markColor);

        auto store = std::make_unique<TaskStore>();
        for (int i = 0; i < rules.size(); ++i)
            store->rules[i] = rules[i];
        // Has to leave one slot free, since the next statement writes just past the count; a row
        // therefore needs fewer rules than the array holds.
        store->ruleCount = qint16(rules.size());
        // A slot past the count must play no part.
        store->rules[rules.size()] = rule(32767, "d", blue, true);

        for (const bool compiled : {false, true}) {
            const RuleMatch match =
                compiled ? ::matchRules(compileRules(*store), task) : ::matchRules(*store, task);
            QCOMPARE(match.listColor, listColor);
            QCOMPARE(match.emphasis, emphasis);
            QCOMPARE(match.marked, marked);
            if (marked)
                QCOMPARE(match.markColor, markColor);
        }
    }

    // The compiled rules take their own ways to the day counts, one by day
    // numbers and one by bounds in days; over every unit, spellings that are
    // none, dates about today and at the edges of 16 bits, and odd todays
    // they must come out as the plain rules, reading the clock as often.
    void compiledAgreesWithPlain_data()
    {
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QList<int>>("values");
        const QList<int> values{-32768, -400, -31, -7, -1, 0, 1, 2, 6, 7, 30, 92, 366, 1440, 32767};
        // Each spelling gets a row of its own with all the thresholds, so a failure names the
        // unit. Upper case must count like lower case, while a blank before or after is part of
        // the unit.
        for (const char *unit : {"d", "D", "y", "Y", "w", "W", "ww", "wW", "m", "M", "q", "Q", "yyyy", "YyYy", "h",
                                 "H", "n", "N", "s", "S", "", "x", "dd", "yy", "yyy", "d ", " d"})
            QTest::newRow(*unit ? unit : "(empty)") << QStringList{QString::fromLatin1(unit)} << values;
        QTest::newRow("non-ASCII letter") << QStringList{QStringLiteral("\u00E9")} << values;
        const QStringList allUnits{"d", "w", "ww", "m", "q", "yyyy", "h", "n", "s", "x"};
        QTest::newRow("all units mixed") << allUnits << values;
        // Thresholds that are neither 0 nor at the ends of 16 bits: where the
        // bold and the units that fit in 16 bits end is no rule's threshold.
        const QList<int> inner{-400, -31, -7, -1, 1, 2, 6, 7, 30, 92, 366, 1440};
        for (const QString &unit : allUnits)
            QTest::newRow(qPrintable(unit + QStringLiteral(", inner thresholds"))) << QStringList{unit} << inner;
        QTest::newRow("all units mixed, inner thresholds") << allUnits << inner;
    }
    void compiledAgreesWithPlain()
    {
        QFETCH(QStringList, units);
        QFETCH(QList<int>, values);
        // Static because the hook is a lambda without captures and can reach only static state.
        // The values outlive a row, so they are set afresh for each clock and each run.
        static QDate clockDate;
        static bool moving = false;
        static int calls = 0;
        // A moving clock gives every other rule the next day.
        calendar::setClockHook([] {
            const int call = calls++;
            // Even reads give today and odd ones the day after. An invalid date is passed on as it
            // is, for the case without a today.
            return moving && clockDate.isValid() ? clockDate.addDays(call % 2) : clockDate;
        });
        auto store = std::make_unique<TaskStore>();
        int count = 0;
        for (const int value : values) {
            for (const QString &unit : units) {
                // The colour is unique to the rule, so equal colours prove that both ways took the
                // same rule and not just an equally good one. Rules beyond MaxRules are dropped,
                // though still counted, which the std::min below evens out.
                if (count < MaxRules)
                    store->rules[count] = rule(value, unit, 0x10000 + count, count % 3 == 0);
                ++count;
            }
        }
        store->ruleCount = qint16(std::min(count, MaxRules));
        // Compiled once and then used under all the clocks below, so a today kept from compiling
        // would show up as a difference.
        const CompiledRules compiled = compileRules(*store);

        std::vector<Task> tasks;
        for (int days = -400; days <= 400; ++days)
            tasks.push_back(dueIn(days));
        // Where hours, minutes and days leave 16 bits, and far beyond.
        for (const int edge : {1365, 22, 32767}) {
            // 1365 days are 32760 hours and 1366 are 32784; 22 days are 31680 minutes and 23 are
            // 33120. The step to edge + 2 is for the overdue side, where the range reaches one
            // further: -32768 days still fit, -32769 do not.
            for (const int days : {edge - 1, edge, edge + 1, edge + 2}) {
                tasks.push_back(dueIn(days));
                tasks.push_back(dueIn(-days));
            }
        }
        for (const int days : {-40000, -33000, 33000, 40000})
            tasks.push_back(dueIn(days));
        tasks.push_back(dueParts(10000, 1, 1));
        tasks.push_back(dueParts(3, 13, 0));
        // The first and last days a due date can have.
        for (const QDate due : {QDate(100, 1, 1), QDate(100, 1, 2), QDate(100, 2, 10), QDate(9999, 11, 20),
                                QDate(9999, 12, 30), QDate(9999, 12, 31)})
            tasks.push_back(dueOn(due));
        // A Sunday, a Saturday, the last day of a year, the end of a month
        // longer than the next, a leap day, the first of a quarter, days
        // whose units reach beyond the years a due date can have, a year
        // before year 1, and no date at all; each also with the clock
        // moving on.
        std::vector<std::pair<QDate, bool>> clocks;
        for (const QDate today : {wednesday, QDate(2003, 5, 11), QDate(2003, 5, 10), QDate(2003, 12, 31),
                                  QDate(2003, 1, 31), QDate(2004, 2, 29), QDate(2003, 4, 1), QDate(150, 3, 1),
                                  QDate(9990, 12, 31), QDate(-5, 6, 15), QDate()}) {
            clocks.emplace_back(today, false);
            clocks.emplace_back(today, true);
        }
        // Where each rule's bounds fall, on either side.
        std::vector<int> edges{-32769, -32768, 0, 32767};
        // edgesOf adds the next unit to each value, so -32769 also brings -32768, and 32767 also
        // brings 32768, just outside 16 bits.
        edges.insert(edges.end(), values.begin(), values.end());
        for (const auto &[today, move] : clocks) {
            clockDate = today;
            moving = move;
            // The shared tasks lie about the Wednesday whatever the clock says; those from edgesOf
            // are made anew for this today and go into a copy, so they do not pile up from clock
            // to clock.
            std::vector<Task> onThisDay = tasks;
            const std::vector<Task> edgeTasks = edgesOf(today, edges);
            onThisDay.insert(onThisDay.end(), edgeTasks.begin(), edgeTasks.end());
            for (const Task &task : onThisDay) {
                calls = 0;
                const RuleMatch plain = ::matchRules(*store, task);
                const int plainCalls = calls;
                // Both runs have to start at read 0, or the moving clock would show them different
                // days for the same rule.
                calls = 0;
                const RuleMatch fast = ::matchRules(compiled, task);
                const QByteArray where = QStringLiteral("today %1%5, due %2-%3-%4")
                                             .arg(today.toString(Qt::ISODate))
                                             .arg(task.year)
                                             .arg(task.month)
                                             .arg(task.day)
                                             .arg(move ? QStringLiteral(" moving") : QString())
                                             .toLatin1();
                QVERIFY2(fast.listColor == plain.listColor, where);
                QVERIFY2(fast.emphasis == plain.emphasis, where);
                QVERIFY2(fast.marked == plain.marked, where);
                // Compared even when nothing is marked, which is stricter than the table test
                // above.
                QVERIFY2(fast.markColor == plain.markColor, where);
                // A way that read the clock once and reused the day could still agree while the
                // clock stands still; the number of reads gives it away.
                QVERIFY2(calls == plainCalls, where);
            }
        }
        moving = false;
        calendar::setClockHook([] { return wednesday; });
    }

    void theProcessStore()
    {
        TaskStore &store = taskStore();
        store.rules[0] = rule(0, "d", red, true);
        store.ruleCount = 1;
        const RuleMatch match = ::matchRules(dueIn(0));
        // Emptied before the checks, because a failing one returns at once and would leave the
        // rule in the store that the whole process shares.
        store.ruleCount = 0;
        QCOMPARE(match.listColor, red);
        QVERIFY(match.marked);
    }

    void todayIsReadForEachRule()
    {
        // The clock moves on between the two rules: the second sees tomorrow.
        static int calls = 0;
        calls = 0;
        // The first rule reads Wednesday, counts 0 and gives red. The second reads Thursday,
        // counts -1 and matches its threshold of -1, so green replaces red. With a single read the
        // second would count 0 and red would stay.
        calendar::setClockHook([] { return wednesday.addDays(calls++); });
        auto store = std::make_unique<TaskStore>();
        store->rules[0] = rule(0, "d", red);
        store->rules[1] = rule(-1, "d", green);
        store->ruleCount = 2;
        const RuleMatch match = ::matchRules(*store, dueIn(0));
        calendar::setClockHook([] { return wednesday; });
        QCOMPARE(calls, 2);
        QCOMPARE(match.listColor, green);
    }

    // The same on the system's clock, which the compiled rules read in a
    // tighter loop: midnight passes between the rules' reads.
    void todayIsReadForEachRuleOfTheClock()
    {
        static std::time_t seconds[2];
        static size_t reads = 0;
        const QByteArray zone = qgetenv("TZ");
        // In a TZ string the sign is reversed, so this zone is 14 hours ahead of UTC. Local
        // midnight is then 10:00 UTC on the day before, and code that took the UTC day would see
        // no change of day between the two reads.
        qputenv("TZ", "XST-14");
        tzset();
        // Local midnight at the start of the Wednesday.
        const std::time_t midnight = QDateTime(wednesday, QTime(0, 0)).toSecsSinceEpoch();
        seconds[0] = midnight - 1;
        seconds[1] = midnight;
        // With the date hook gone, today is worked out from the seconds, the path this test is
        // about.
        calendar::setClockHook(nullptr);
        // Reads past the second keep getting midnight, so an extra read fails on the count below
        // and does not run off the array.
        calendar::setSecondsHook([](std::time_t *) { return seconds[std::min<size_t>(reads++, 1)]; });
        auto store = std::make_unique<TaskStore>();
        store->rules[0] = rule(0, "d", red);
        store->rules[1] = rule(-1, "d", green);
        store->ruleCount = 2;
        // On Tuesday 23:59:59 the count is 0 and the first rule gives red; one second later it is
        // -1 and the second rule gives green.
        const Task dueTuesday = dueIn(-1);
        for (const bool compiled : {false, true}) {
            reads = 0;
            // The inner call takes the hook out and returns it, and the outer one puts it back.
            // The second round thus starts as fresh as the first, and its two reads can be
            // counted.
            calendar::setSecondsHook(calendar::setSecondsHook(nullptr)); // a clock not read before
            const RuleMatch match =
                compiled ? ::matchRules(compileRules(*store), dueTuesday) : ::matchRules(*store, dueTuesday);
            QCOMPARE(reads, size_t(2));
            QCOMPARE(match.listColor, green);
        }
        calendar::setSecondsHook(nullptr);
        calendar::setClockHook([] { return wednesday; });
        qputenv("TZ", zone);
        tzset();
    }
};

QTEST_GUILESS_MAIN(tst_RuleMatch)
#include "tst_rulematch.moc"
