/*
 * Checks the task file's text format in both directions, and the loading and saving built on it.
 * Table rows feed raw bytes to parseTasks and compare the resulting store, flattened to strings by
 * describe; the writing tests compare serializeTasks with fixture files or with referenceFile, a
 * plain second writer kept here. Later tests go through real files in temporary folders and look
 * at status, stamps and read counts. The tests share one store member, which init() replaces
 * before a test function or data row runs, and the random tests use fixed seeds so that a failure
 * can be repeated.
 */
#include "codepage.h"
#include "ordering.h"
#include "taskfile.h"
#include "tasksync.h"

#include "builders.h"
#include "testfiles.h"
#include "workfolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// One line per record, tasks first, line breaks shown as <br>, so a table row
// can say a whole store.
QStringList describe(const TaskStore &store)
{
    // Fields worked out from the others, such as sortKey and dueText, are left out, so two stores
    // with equal descriptions can still differ there. Slots at or past the counts are not looked
    // at either.
    QStringList out;
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &t = store.tasks[i];
        QString description = t.description;
        // Only a CR LF pair becomes <br>. A lone CR or LF stays as it is and so shows up as a
        // difference in a comparison.
        description.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        out << QStringLiteral("T:%1|%2|%3-%4-%5|%6:%7:%8|%9")
                   .arg(t.title, t.forName)
                   .arg(t.year).arg(t.month).arg(t.day)
                   .arg(t.hour).arg(t.minute).arg(t.second)
                   .arg(description);
    }
    for (int i = 0; i < store.ruleCount; ++i) {
        const AlertRule &r = store.rules[i];
        // popup is printed as the number it holds, not as on or off, so a loaded rule shows -1
        // where a test may have stored 1.
        out << QStringLiteral("R:%1|%2|%3|%4").arg(r.value).arg(r.unit).arg(r.color).arg(r.popup);
    }
    return out;
}

// Ends the whole run when the file cannot be opened. Returning empty bytes instead could let a
// comparison with another empty result pass.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// An unreadable file gives a marker text rather than empty bytes, so a failed comparison shows the
// difference between a file that is empty and one that could not be opened.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

using testsupport::writeFile;

// The date goes in as year, month, day, while the file lists day, month, year; see referenceFile.
// The numbers need not form a real date: saveLoadSaveIsStable passes month 13 and hour 24.
Task makeTask(const QString &title, const QString &forName, int year, int month, int day, int hour, int minute,
              int second, const QString &description)
{
    Task task = testsupport::taskDue(year, month, day, hour, minute, second);
    task.title = title;
    task.forName = forName;
    task.description = description;
    return task;
}

// `popup` as the file keeps it, whatever the number.
AlertRule makeRule(int value, const QString &unit, qint32 color, int popup)
{
    // The shared helper takes no popup, so it is set afterwards. The cast narrows to the 16 bits
    // the field has.
    AlertRule rule = testsupport::rule(value, unit, color);
    rule.popup = qint16(popup);
    return rule;
}

// A text of pieces a writer treats apart: plain ASCII, line ends alone and
// paired, controls, the "|~" of a break, letters of the page above ASCII,
// characters it lacks, surrogates paired and alone. Lengths and places
// vary, so runs of ASCII start and stop at every place of a word.
QString randomText(QRandomGenerator &random, int most = 40)
{
    static const char16_t *const pieces[] = {
        u"a", u"Z", u" ", u"7", u"\r", u"\n", u"\r\n", u"\t", u"|", u"~", u"|~", u"\u00E9",
        u"\u00FF", u"\u00A0", u"\u20AC", u"\u0178", u"\u0081", u"\u0085", u"\u4E2D", u"\U0001F600",
        u"\xD800", u"\xDC00", u"\x7F", u"\x1F", u"plain words ",
    };
    QString text;
    // The limit counts pieces, not characters. It can be reached, since bounded leaves out its
    // upper end, and a text may be longer than it because "plain words " alone adds twelve
    // characters.
    const int count = int(random.bounded(most + 1));
    for (int i = 0; i < count; ++i) {
        // Mostly letters, as texts are.
        const int pick = random.bounded(3) ? 0 : int(random.bounded(int(std::size(pieces))));
        // Index 0 means a random letter from a to z, so the "a" in the table is never appended as
        // such. Two draws in three go straight there, and the rest choose evenly over the table,
        // index 0 included.
        text += pick == 0 ? QChar(u'a' + random.bounded(26)) : QString::fromUtf16(pieces[pick]);
    }
    return text;
}

// Half the draws come from the edge list and half from the full 16-bit range. The edges sit where
// the count of digits changes (9 and 10, 99 and 100), at the sign, and at both ends of the type,
// places a uniform draw would rarely hit.
qint16 randomNumber(QRandomGenerator &random)
{
    static const int edges[] = {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, -1, -10, 32767, -32768};
    return qint16(random.bounded(2) ? edges[random.bounded(int(std::size(edges)))]
                                     : random.bounded(-32768, 32768));
}

Task randomTask(QRandomGenerator &random)
{
    // C++ leaves the order in which these arguments are evaluated open, so a seed does not fix
    // which draw lands in which field. The tests that use this compare two outputs of the same
    // store and do not depend on it.
    return makeTask(randomText(random), randomText(random, 12), randomNumber(random), randomNumber(random),
                    randomNumber(random), randomNumber(random), randomNumber(random), randomNumber(random),
                    randomText(random, 80));
}

AlertRule randomRule(QRandomGenerator &random)
{
    // Colors are 32 bits wide, unlike the other numbers, so the list has values that do not fit 16
    // bits, up to 2147483647. The popup drawn below runs from -2 to 2, which covers nonzero values
    // other than the -1 a load gives.
    static const int colors[] = {0, 255, 9999, 10000, 0xffffff, -1, -16777216, 2147483647};
    return makeRule(randomNumber(random), randomText(random, 6), colors[random.bounded(int(std::size(colors)))],
                    int(random.bounded(-2, 3)));
}

// A record's text line as the file has it, worked out character by
// character: a CR LF where breaks are kept is "|~", any other CR or LF a
// blank, a surrogate pair or a character the page lacks one '?'.
QByteArray referenceText(const QString &text, bool breaks)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Past the end the next character counts as 0, which is neither a line feed nor a low
        // surrogate, so a CR or a high surrogate that ends the text is handled as standing alone.
        const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
        if (breaks && c == u'\r' && next == u'\n') {
            // The line feed is used up together with its CR. With breaks, "a\r\nb" gives "a|~b";
            // without, both characters reach the next branch in turn and give "a  b" with two
            // blanks.
            out += "|~";
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            out += ' ';
        } else if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(next)) {
            // Both halves are consumed for one '?'. A surrogate without its partner does not match
            // here and goes on to the table lookup below.
            out += '?';
            ++i;
        } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            // In these two ranges the byte equals the character's number: U+00E9 is written as
            // 0xE9. Controls such as a tab or 0x7F pass through unchanged as well; only CR and LF
            // were taken out above.
            out += char(c);
        } else {
            // The table starts at byte 0x80, so the place where a character is found is its offset
            // from there: a hit at index 0 is written as 0x80, one at index 5 as 0x85. A character
            // found nowhere becomes '?'.
            const auto *const found = std::find(std::begin(CodePageHigh), std::end(CodePageHigh), c);
            out += found == std::end(CodePageHigh) ? '?' : char(0x80 + (found - std::begin(CodePageHigh)));
        }
    }
    return out;
}

// The whole file for `store`, line by line.
QByteArray referenceFile(const TaskStore &store)
{
    QByteArray out = "; Tolvane\r\n; ----------\r\n; Tasks and settings\r\n; DO NOT MODIFY THIS FILE\r\n\r\n[Tasks]\r\n\r\n";
    // The key is passed with its equals sign. The value must have no line ends left in it, which
    // referenceText sees to, or one record line would turn into two.
    const auto line = [&out](const char *key, const QByteArray &value) { out += key + value + "\r\n"; };
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &t = store.tasks[i];
        line("ttl=", referenceText(t.title, false));
        line("for=", referenceText(t.forName, false));
        line("day=", QByteArray::number(t.day));
        line("mon=", QByteArray::number(t.month));
        line("yea=", QByteArray::number(t.year));
        line("hou=", QByteArray::number(t.hour));
        line("min=", QByteArray::number(t.minute));
        line("sec=", QByteArray::number(t.second));
        line("des=", referenceText(t.description, true));
        // A task takes 11 line ends: nine value lines, the act line and a blank one. A rule below
        // takes 6: four values, act and a blank.
        out += "act=addtask\r\n\r\n";
    }
    out += "[Alerts]\r\n\r\n";
    for (int i = 0; i < store.ruleCount; ++i) {
        const AlertRule &r = store.rules[i];
        line("val=", QByteArray::number(r.value));
        line("unt=", referenceText(r.unit, false));
        line("clr=", QByteArray::number(r.color));
        // The file knows only on and off, so 1, 2 and -2 are all written as "on" and cannot be
        // told apart after a load.
        line("alr=", r.popup ? "on" : "off");
        out += "act=addalert\r\n\r\n";
    }
    return out + "\r\n";
}

// Copies of `text` with data of their own: equal, but not shared.
QString unshared(const QString &text) { return QString(text.constData(), text.size()); }

} // namespace

// Tests that need a second store to compare with, or to load into, make their own, so that the
// member holds only what the test itself put there. Qt Test finds the cases as private slots, and
// a slot with the suffix _data supplies the rows for the one it is named after.
class tst_TaskFile : public QObject {
    Q_OBJECT

    std::unique_ptr<TaskStore> store;

private slots:
    // Fixes the default locale so that text formatted through it does not follow the machine's
    // settings. The due text expected further down, 5/7/2003 at 2:30:00 PM, has the US order and
    // clock.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Qt Test calls this before each test function and again before each data row. A fresh store
    // matters because loading leaves old contents in the slots past the count, where an earlier
    // row could otherwise show through.
    void init() { store = std::make_unique<TaskStore>(); }

    void writesTheOneTaskExample()
    {
        store->tasks[0] = makeTask("Quarterly report", "Sales team", 2003, 5, 7, 14, 30, 0, "Line one\r\nLine two");
        store->rules[0] = makeRule(3, "d", 255, -1);
        store->taskCount = 1;
        store->ruleCount = 1;
        const QByteArray bytes = serializeTasks(*store);
        QCOMPARE(bytes, fixture("golden-one-task.txt"));
        // 10 line ends for headings and the closing line, 11 for the task and 6 for the rule.
        QCOMPARE(bytes.count("\r\n"), 27);
        // Saving leaves the description with its real line breaks.
        QCOMPARE(store->tasks[0].description, QStringLiteral("Line one\r\nLine two"));
    }

    void readsTheOneTaskExample()
    {
        // The same fixture the writing test compares with, so reader and writer are held to one
        // set of bytes.
        const LoadResult result = parseTasks(*store, fixture("golden-one-task.txt"));
        QVERIFY(result.loaded());
        QCOMPARE(describe(*store),
                 QStringList({"T:Quarterly report|Sales team|2003-5-7|14:30:0|Line one<br>Line two", "R:3|d|255|-1"}));
        // The due text is worked out where the task is shown, not by the load.
        QVERIFY(store->tasks[0].dueText.isEmpty());
        QCOMPARE(dueText(store->tasks[0]), QStringLiteral("5/7/2003 at 2:30:00 PM"));
        // The key pads month and day to two digits, 5 to 05, where describe prints them bare. The
        // uneven blanks around the second dash belong to the expected value and must not be
        // tidied.
        QCOMPARE(store->tasks[0].sortKey, QStringLiteral("2003-05 - 07 14:30:00"));
    }

    void writesTheEmptyStore()
    {
        // A store with no records still gets both section headings, so the result is never an
        // empty file.
        QCOMPARE(serializeTasks(*store), fixture("empty-store.txt"));
        QCOMPARE(fixture("empty-store.txt").count("\r\n"), 10);
    }

    void readerRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");

        // Carries no "T:" in front and ends with the last bar, so a row can put the prefix before
        // it and append the description it expects after it.
        const QString none = QStringLiteral("||0-0-0|0:0:0|");
        auto task = [](const QString &title) { return QStringLiteral("T:%1||0-0-0|0:0:0|").arg(title); };

        // This row and the next show that section headings have no say in what a record becomes;
        // the act line alone decides.
        QTest::newRow("task lines under [Alerts] give a task")
            << QByteArray("[Alerts]\r\nttl=A\r\nact=addtask\r\n") << QStringList{task("A")};
        QTest::newRow("act=addalert under [Tasks] gives a rule")
            << QByteArray("[Tasks]\r\nval=3\r\nunt=d\r\nclr=255\r\nalr=on\r\nact=addalert\r\n")
            << QStringList{"R:3|d|255|-1"};
        // An act line stores the current values without clearing them. The second task sets only
        // its title, so it still has the "Sales" given to the first.
        QTest::newRow("task without for= takes the one before")
            << QByteArray("ttl=A\r\nfor=Sales\r\nact=addtask\r\nttl=B\r\nact=addtask\r\n")
            << QStringList{"T:A|Sales|0-0-0|0:0:0|", "T:B|Sales|0-0-0|0:0:0|"};
        QTest::newRow("every task value carries over")
            << QByteArray("ttl=A\r\nfor=F\r\nday=7\r\nmon=5\r\nyea=2003\r\nhou=14\r\nmin=30\r\nsec=9\r\n"
                          "des=x|~y\r\nact=addtask\r\nact=addtask\r\n")
            << QStringList{"T:A|F|2003-5-7|14:30:9|x<br>y", "T:A|F|2003-5-7|14:30:9|x<br>y"};
        QTest::newRow("every rule value carries over")
            << QByteArray("val=3\r\nunt=w\r\nclr=9\r\nalr=on\r\nact=addalert\r\nact=addalert\r\n")
            << QStringList{"R:3|w|9|-1", "R:3|w|9|-1"};
        // Task values and rule values are held apart: the task between the two rules neither
        // clears val and unt nor takes anything from them.
        QTest::newRow("tasks and rules keep their own values")
            << QByteArray("val=3\r\nunt=d\r\nact=addalert\r\nttl=A\r\nact=addtask\r\nact=addalert\r\n")
            << QStringList{task("A"), "R:3|d|0|0", "R:3|d|0|0"};
        // From here on, whatever follows act gives a task unless it is exactly addalert. The
        // comparison minds case, so Addalert is a task too, and so is act with nothing after it.
        QTest::newRow("act=done adds a task") << QByteArray("ttl=A\r\nact=done\r\n") << QStringList{task("A")};
        QTest::newRow("act=Addalert adds a task") << QByteArray("ttl=A\r\nact=Addalert\r\n") << QStringList{task("A")};
        QTest::newRow("act= adds a task") << QByteArray("ttl=A\r\nact=\r\n") << QStringList{task("A")};
        QTest::newRow("act alone adds a task") << QByteArray("ttl=A\r\nact\r\n") << QStringList{task("A")};
        // Blanks at the end of the line are trimmed before the value is compared; in the next row
        // the extra x is not a blank, so the value no longer matches.
        QTest::newRow("act=addalert with blanks after adds a rule")
            << QByteArray("act=addalert   \r\n") << QStringList{"R:0||0|0"};
        QTest::newRow("act=addalert x adds a task") << QByteArray("act=addalert x\r\n") << QStringList{"T:" + none};
        // alr is on before each of the spellings that must read as off. The 0 in the result
        // therefore comes from the line under test and is not simply the starting value.
        QTest::newRow("alr=ON, yes, 1 and  on are off, on is on")
            << QByteArray("alr=on\r\nact=addalert\r\nalr=ON\r\nact=addalert\r\nalr=on\r\nalr=yes\r\nact=addalert\r\n"
                          "alr=on\r\nalr=1\r\nact=addalert\r\nalr=on\r\nalr= on\r\nact=addalert\r\n")
            << QStringList{"R:0||0|-1", "R:0||0|0", "R:0||0|0", "R:0||0|0", "R:0||0|0"};
        QTest::newRow("unt keeps its case") << QByteArray("unt=D\r\nact=addalert\r\n") << QStringList{"R:0|D|0|0"};
        // Keys are matched with their case. A line with a key that is not known changes nothing,
        // so A is still the title when act comes.
        QTest::newRow("TTL and unknown keys are ignored")
            << QByteArray("ttl=A\r\nTTL=B\r\nTtl=C\r\nxyz=D\r\nact\r\n") << QStringList{task("A")};
        // The key is the first three characters and the value starts at the fifth. The fourth is
        // skipped without being looked at, here an X.
        QTest::newRow("ttlXReport sets the title") << QByteArray("ttlXReport\r\nact\r\n") << QStringList{task("Report")};
        // In "ttl==x" the first equals sign is the skipped character and the second belongs to the
        // value. In "ttl =y" the blank is skipped, which leaves "=y".
        QTest::newRow("fourth character dropped whatever it is")
            << QByteArray("ttl==x\r\nact\r\nttl =y\r\nact\r\n") << QStringList{task("=x"), task("=y")};
        QTest::newRow("ttl= alone empties the title")
            << QByteArray("ttl=A\r\nact\r\nttl=\r\nact\r\n") << QStringList{task("A"), task("")};
        // A line of just the key is long enough to count and sets an empty value; it does not
        // leave the previous title in place.
        QTest::newRow("ttl alone empties the title")
            << QByteArray("ttl=A\r\nact\r\nttl\r\nact\r\n") << QStringList{task("A"), task("")};
        QTest::newRow("lines of one or two characters are ignored")
            << QByteArray("ttl=A\r\nt\r\ntt\r\nac\r\nact\r\n") << QStringList{task("A")};
        // Trimming works on the line, not on the value: blanks go at its two ends, while those
        // right after the equals sign, in the next row, are inside the line and stay.
        QTest::newRow("blanks around the line are trimmed")
            << QByteArray("   ttl=Report   \r\nact\r\n") << QStringList{task("Report")};
        QTest::newRow("blanks after = stay") << QByteArray("ttl=  Report\r\nact\r\n") << QStringList{task("  Report")};
        QTest::newRow("blanks inside stay") << QByteArray("ttl=a  b\r\nact\r\n") << QStringList{task("a  b")};
        // Only blanks are trimmed, not tabs. With the tab kept, the first three characters are
        // tab, t, t, which is no known key, so the title stays empty.
        QTest::newRow("tab before the key hides it") << QByteArray("\tttl=Report\r\nact\r\n") << QStringList{task("")};
        QTest::newRow("tab at the end stays") << QByteArray("ttl=Report\t\r\nact\r\n") << QStringList{task("Report\t")};
        // The line is trimmed before its first character is tested for a semicolon or bracket.
        // [act] and ;act therefore add no record, and only the last line does.
        QTest::newRow("comment and section lines after blanks are skipped")
            << QByteArray("  ;ttl=B\r\n [ttl=C\r\nttl=A\r\n[act]\r\n;act\r\nact\r\n") << QStringList{task("A")};
        QTest::newRow("day=07 reads 7") << QByteArray("day=07\r\nact\r\n") << QStringList{"T:||0-0-7|0:0:0|"};
        QTest::newRow("day=7th reads 7") << QByteArray("day=7th\r\nact\r\n") << QStringList{"T:||0-0-7|0:0:0|"};
        // A value without digits overwrites the 5 with 0 instead of leaving it, and this also
        // holds for x and for the bare key in the next two rows.
        QTest::newRow("day= reads 0") << QByteArray("day=5\r\nday=\r\nact\r\n") << QStringList{"T:" + none};
        QTest::newRow("day=x reads 0") << QByteArray("day=5\r\nday=x\r\nact\r\n") << QStringList{"T:" + none};
        QTest::newRow("day alone reads 0") << QByteArray("day=5\r\nday\r\nact\r\n") << QStringList{"T:" + none};
        // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2. Cutting off the
        // fraction would give 3 for the second, and rounding away from zero would give 3 for the
        // first.
        QTest::newRow("val=2.5 reads 2, 3.5 reads 4, -2.5 reads -2")
            << QByteArray("val=2.5\r\nact=addalert\r\nval=3.5\r\nact=addalert\r\nval=-2.5\r\nact=addalert\r\n")
            << QStringList{"R:2||0|0", "R:4||0|0", "R:-2||0|0"};
        // In the expected 5-0--7 the first two dashes are separators and the third is the minus of
        // the day. 999999999 stops at 32767, -32769 at -32768, and the lone minus counts as 0.
        QTest::newRow("signs, -0, nine digits, a lone minus")
            << QByteArray("day=-7\r\nmon=-0\r\nyea=+5\r\nhou=999999999\r\nmin=-32769\r\nsec=-\r\nact\r\n")
            << QStringList{"T:||5-0--7|32767:-32768:0|"};
        // Out-of-range values are held at the limit and do not wrap: 40000 gives 32767, where
        // keeping the low 16 bits would give -25536. 1e9 is read with its exponent, or hou would
        // be 1.
        QTest::newRow("numbers beyond 16 bits reach the nearest end")
            << QByteArray("yea=40000\r\nmon=-40000\r\nhou=1e9\r\nact\r\n") << QStringList{"T:||32767--32768-0|32767:0:0|"};
        // 4294967295 must give 2147483647. Taking its low 32 bits would give -1, the same as the
        // line before it.
        QTest::newRow("clr is 32 bits and reaches the nearest end")
            << QByteArray("clr=16777215\r\nact=addalert\r\nclr=-1\r\nact=addalert\r\nclr=4294967295\r\nact=addalert\r\n"
                          "clr=-3000000000\r\nact=addalert\r\n")
            << QStringList{"R:0||16777215|0", "R:0||-1|0", "R:0||2147483647|0", "R:0||-2147483648|0"};
        // In "b||~~" the first bar is followed by another bar and stays text, the second joins the
        // tilde as a break, and the last tilde has no bar left to pair with.
        QTest::newRow("des turns |~ into line breaks")
            << QByteArray("des=a|~b||~~\r\nact\r\n") << QStringList{"T:" + none + "a<br>b|<br>~"};
        QTest::newRow("|~ first, last and after bars")
            << QByteArray("des=|~a|||~~|~\r\nact\r\n") << QStringList{"T:" + none + "<br>a||<br>~<br>"};
        QTest::newRow("bars and tildes apart are no break")
            << QByteArray("des=~a|b|\r\nact\r\n") << QStringList{"T:" + none + "~a|b|"};
        // The break found in the first description must not affect how the second is read: its
        // closing bar stays text.
        QTest::newRow("a description without |~ after one with")
            << QByteArray("des=x|~y\r\nact\r\ndes=z|\r\nact\r\n") << QStringList{"T:" + none + "x<br>y", "T:" + none + "z|"};
        QTest::newRow("lone LF ends lines") << QByteArray("ttl=A\nfor=B\nact\n") << QStringList{"T:A|B|0-0-0|0:0:0|"};
        QTest::newRow("lone CR ends lines") << QByteArray("ttl=A\rfor=B\ract\r") << QStringList{"T:A|B|0-0-0|0:0:0|"};
        QTest::newRow("mixed line ends") << QByteArray("ttl=A\r\nfor=B\ndes=C\ract") << QStringList{"T:A|B|0-0-0|0:0:0|C"};
        // LF CR makes an empty line between the two, and an empty line is ignored, so the result
        // is the same as with a single line end.
        QTest::newRow("LF CR is two line ends")
            << QByteArray("ttl=A\n\rfor=B\n\ract") << QStringList{"T:A|B|0-0-0|0:0:0|"};
        // The blank after \xE9 also ends the hex escape in the C++ literal. Byte 0x80 reads as
        // U+20AC, while 0x81 comes through as U+0081 and is not replaced.
        QTest::newRow("code page bytes") << QByteArray("ttl=caf\xE9 \x80\x81\r\nact\r\n")
                                         << QStringList{task(QString::fromUtf16(u"caf\u00E9 \u20AC\u0081"))};
        // No bytes at all still counts as loaded, with no records; a file that does not exist is a
        // different status, see missingFileIsAnEmptyStore.
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }
    void readerRules()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        const LoadResult result = parseTasks(*store, file);
        QVERIFY(result.loaded());
        QCOMPARE(describe(*store), expected);
    }

    // A file that ends inside a record is a write cut short: what comes
    // before is read, and the load says it is not whole.
    void cutFileIsTold_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("cut");
        auto task = [](const QString &title) { return QStringLiteral("T:%1||0-0-0|0:0:0|").arg(title); };
        // Known keys after the last act open a record that is never finished. Its values, B and 4,
        // must not reach the record already stored.
        QTest::newRow("key lines after the last act change no record")
            << QByteArray("ttl=A\r\nact\r\nttl=B\r\nval=4\r\n") << QStringList{task("A")} << true;
        QTest::newRow("cut inside a task's lines")
            << QByteArray("ttl=A\r\nact=addtask\r\nttl=B\r\nfor=C") << QStringList{task("A")} << true;
        // Elsewhere any word after act gives a task, so a cut "addt" would add one if the rule
        // were applied to it. As the last line, without its line end, it is taken as a cut
        // instead. A bare act in that place still counts, as the line-end rows of readerRules
        // show.
        QTest::newRow("cut inside act=addtask adds nothing")
            << QByteArray("ttl=A\r\nact=addtask\r\nttl=B\r\nact=addt") << QStringList{task("A")} << true;
        // Here a mistake would be worse than an extra record: the half-written rule would turn
        // into a task.
        QTest::newRow("cut inside act=addalert adds nothing")
            << QByteArray("ttl=A\r\nact=addtask\r\nval=3\r\nact=adda") << QStringList{task("A")} << true;
        QTest::newRow("a last act without its line end is whole")
            << QByteArray("ttl=A\r\nact=addtask") << QStringList{task("A")} << false;
        // Only keys the reader knows open a record. An unknown line, a section heading or a
        // comment at the end leaves the file whole.
        QTest::newRow("an unknown key after the last act opens no record")
            << QByteArray("ttl=A\r\nact\r\nxyz=1\r\n") << QStringList{task("A")} << false;
        QTest::newRow("sections and comments after the last act")
            << QByteArray("ttl=A\r\nact\r\n[Alerts]\r\n; end\r\n") << QStringList{task("A")} << false;
    }

    void cutFileIsTold()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QFETCH(bool, cut);
        const LoadResult result = parseTasks(*store, file);
        // The flag, loaded() and the problem code report the same fact and must agree. The records
        // before the cut are expected in the store even when loaded() is false.
        QCOMPARE(result.cutShort, cut);
        QCOMPARE(result.loaded(), !cut);
        QVERIFY(result.problem == (cut ? FileProblem::CutShort : FileProblem::None));
        QCOMPARE(describe(*store), expected);
    }

    void loadingKeepsSlotsPastTheCount()
    {
        // The slots are numbered by title so that the checks below can tell an untouched slot from
        // one the load wrote.
        for (int i = 0; i < 5; ++i)
            store->tasks[i].title = QString::number(i);
        store->taskCount = 5;
        store->rules[1].unit = QStringLiteral("kept");
        store->ruleCount = 2;
        QVERIFY(parseTasks(*store, "ttl=a\r\nact\r\nttl=b\r\nact\r\nact=addalert\r\n").loaded());
        QCOMPARE(store->taskCount, 2);
        QCOMPARE(store->ruleCount, 1);
        QCOMPARE(store->tasks[1].title, QStringLiteral("b"));
        // Slots 2 to 4 and rule 1 still hold the earlier contents although the counts dropped to 2
        // and 1. Code that walks the arrays must stop at the count, because a slot past it is not
        // blank.
        QCOMPARE(store->tasks[2].title, QStringLiteral("2"));
        QCOMPARE(store->tasks[4].title, QStringLiteral("4"));
        QCOMPARE(store->rules[1].unit, QStringLiteral("kept"));
    }

    void tooManyRecords_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("rules");
        QTest::addColumn<bool>("tooMany");

        // Exactly full is still a normal load. The flag is raised by the first record that has no
        // slot.
        QTest::newRow("a full store") << MaxTasks << MaxRules << false;
        QTest::newRow("one task too many") << MaxTasks + 1 << 0 << true;
        QTest::newRow("one rule too many") << 0 << MaxRules + 1 << true;
    }
    void tooManyRecords()
    {
        QFETCH(int, tasks);
        QFETCH(int, rules);
        QFETCH(bool, tooMany);
        QByteArray file;
        // Each record carries its own number, so the checks can tell which one ended up in the
        // last slot.
        for (int i = 0; i < tasks; ++i)
            file += "ttl=" + QByteArray::number(i) + "\r\nact=addtask\r\n";
        for (int i = 0; i < rules; ++i)
            file += "val=" + QByteArray::number(i) + "\r\nact=addalert\r\n";
        const LoadResult result = parseTasks(*store, file);
        QCOMPARE(result.tooManyRecords, tooMany);
        QCOMPARE(result.loaded(), !tooMany);
        // The first records are kept and the surplus is dropped. With one too many, the last slot
        // must hold number MaxTasks - 1, not the surplus record, which would have been numbered
        // MaxTasks.
        QCOMPARE(int(store->taskCount), qMin(tasks, MaxTasks));
        QCOMPARE(int(store->ruleCount), qMin(rules, MaxRules));
        if (tasks > 0)
            QCOMPARE(store->tasks[MaxTasks - 1].title, QString::number(MaxTasks - 1));
        if (rules > 0)
            QCOMPARE(int(store->rules[MaxRules - 1].value), MaxRules - 1);
    }

    // The agent decides from the due days and rules alone whether anything
    // is marked, then takes the whole records from the same read.
    void dueDaysFirstThenTheWholeRecords_data()
    {
        QTest::addColumn<QByteArray>("file");

        QTest::newRow("a hand-edited file") << fixture("hand-edited.txt");
        QByteArray tooMany;
        // The loop includes MaxTasks, so it makes one record more than fits. The days run from 1
        // to 28 and so exist in every month.
        for (int i = 0; i <= MaxTasks; ++i)
            tooMany += "ttl=T" + QByteArray::number(i) + "\r\nday=" + QByteArray::number(i % 28 + 1) + "\r\nact=addtask\r\n";
        QTest::newRow("one task too many") << tooMany;
        QTest::newRow("not a task file") << QByteArray("just some words\r\n");
        QTest::newRow("a byte order mark") << QByteArray("\xEF\xBB\xBF[Tasks]\r\nttl=T\r\nact=addtask\r\n");
        // Beyond what is kept whole: parsed while it is read.
        QByteArray large;
        for (int i = 0; i < 700; ++i)
            large += "ttl=Task " + QByteArray::number(i) + "\r\nday=" + QByteArray::number(i % 28 + 1)
                     + "\r\ndes=" + QByteArray(8000, 'x') + "\r\nact=addtask\r\n";
        QTest::newRow("too large to keep") << large;
    }
    void dueDaysFirstThenTheWholeRecords()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.filePath("tasks.txt");
        QVERIFY(writeFile(path, file));
        // The ordinary load of the same file is the yardstick: the rows state no expected result,
        // only that both ways must agree, including on failure.
        auto whole = std::make_unique<TaskStore>();
        const LoadResult expected = loadTasksFrom(*whole, path);

        // The read is const, so working out the due days cannot use up what it holds.
        const TaskFileRead read = readTaskFileToShow(path);
        const LoadResult days = read.parseDueDaysInto(*store);
        QCOMPARE(days.status, expected.status);
        QCOMPARE(days.tooManyRecords, expected.tooManyRecords);
        QCOMPARE(days.errorString, expected.errorString);
        QCOMPARE(store->taskCount, whole->taskCount);
        QCOMPARE(store->ruleCount, whole->ruleCount);
        for (int i = 0; i < store->taskCount; ++i) {
            const Task &t = store->tasks[i], &w = whole->tasks[i];
            QCOMPARE(QList<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
                     QList<int>({w.year, w.month, w.day, w.hour, w.minute, w.second}));
        }
        // Rules are compared in full, tasks only by their date and time. Texts of a task are not
        // to be relied on after parseDueDaysInto.
        QCOMPARE(describe(*store).filter(QStringLiteral("R:")), describe(*whole).filter(QStringLiteral("R:")));

        // Runs both steps on one read. The full parse must still find everything after the due-day
        // parse, and it must overwrite what that left in the store, or the descriptions would
        // differ.
        TaskFileRead again = readTaskFileToShow(path);
        (void)again.parseDueDaysInto(*store);
        const LoadResult all = again.parseInto(*store);
        QCOMPARE(all.status, expected.status);
        QCOMPARE(describe(*store), describe(*whole));
    }

    void loadSortSaveMode2()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("tasks.txt");
        QVERIFY(writeFile(path, fixture("hand-edited.txt")));
        const LoadResult loaded = loadTasksFrom(*store, path);
        QCOMPARE(loaded.status, LoadResult::Status::Loaded);
        QVERIFY(loaded.loaded());
        // The mode is set after loading and before sorting, so the order saved below is the one
        // mode 2 gives whatever the store held.
        store->sortMode = 2;
        sortTasks(*store);
        const SaveResult saved = saveTasksTo(*store, path);
        QVERIFY2(saved.saved, qPrintable(saved.errorString));
        QCOMPARE(fileBytes(path), fixture("hand-edited-mode2.txt"));
        // Hidden files are listed too, so a temporary or lock file left behind by the save would
        // be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tasks.txt"});
    }

    void saveLoadSaveIsStable()
    {
        // The dates and times here are out of any calendar on purpose, since the file keeps them
        // as plain numbers. The texts avoid what cannot survive a round trip: blanks at the end,
        // which the reader trims, and a literal "|~", which would come back as a line break.
        store->tasks[0] = makeTask(QString::fromUtf16(u"Caf\u00E9 \u20AC invoice"), "  lead blanks", -5, 13, 0, 24,
                                   -1, 75, "one\r\ntwo\r\n\r\nfour");
        store->tasks[1] = makeTask("", "", 0, 0, 0, 0, 0, 0, "");
        store->tasks[2] = makeTask("Max", "Min", 32767, -32768, 32767, -32768, 32767, -32768, "|only bars~");
        store->tasks[3] = makeTask("Tab\tinside", "x", 2004, 2, 29, 23, 59, 59, "\r\n");
        store->taskCount = 4;
        store->rules[0] = makeRule(-2, "d", -16777216, 0);
        store->rules[1] = makeRule(32767, "YYYY", 2147483647, 1);
        store->rules[2] = makeRule(0, "", 0, -1);
        store->ruleCount = 3;
        const QStringList before = describe(*store);

        const QByteArray first = serializeTasks(*store);
        TaskStore reloaded;
        QVERIFY(parseTasks(reloaded, first).loaded());
        QStringList expected = before;
        // Four tasks come first in the description, at 0 to 3, so index 5 is the second rule, the
        // one stored with popup 1.
        expected[5] = QStringLiteral("R:32767|YYYY|2147483647|-1"); // any popup other than 0 is written as on
        QCOMPARE(describe(reloaded), expected);
        // The first save may normalise a value, as with popup; from then on loading and saving
        // must give the same bytes.
        QCOMPARE(serializeTasks(reloaded), first);
    }

    void savingKeepsElevenLinesPerTask()
    {
        // Every kind of text field gets line ends it must not pass on. A raw one in the title
        // would start a new line in the file and the rest of the title would be read as a key.
        store->tasks[0] = makeTask("a\rb", "c\nd", 2003, 5, 7, 0, 0, 0, "lone\rCR and lone\nLF");
        store->rules[0] = makeRule(1, "d\r\n", 0, 0);
        store->taskCount = 1;
        store->ruleCount = 1;
        const QByteArray bytes = serializeTasks(*store);
        QCOMPARE(bytes.count("\r\n"), 10 + 11 + 6);
        // As many single CRs and LFs as there are pairs means none stands alone in the file.
        QCOMPARE(bytes.count('\r'), 27);
        QCOMPARE(bytes.count('\n'), 27);
        TaskStore reloaded;
        QVERIFY(parseTasks(reloaded, bytes).loaded());
        // The unit "d\r\n" is written as d and two blanks, and the reader trims those at the end
        // of the line, which leaves d.
        QCOMPARE(describe(reloaded), QStringList({"T:a b|c d|2003-5-7|0:0:0|lone CR and lone LF", "R:1|d|0|0"}));
    }

    // A CR LF in a description is a break, "|~"; every other CR or LF in a
    // text is a blank, a CR LF in a title two of them.
    void savingWritesLineEndsInTexts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("titleLine");
        QTest::addColumn<QByteArray>("descriptionLine");
        QTest::newRow("CR LF") << "a\r\nb" << "a\r\nb" << QByteArray("ttl=a  b") << QByteArray("des=a|~b");
        // The first CR is followed by another CR, so it is a blank, and only the second forms a
        // break with the LF. The title has three characters to replace and gets three blanks.
        QTest::newRow("CR before CR LF") << "\r\r\n" << "\r\r\n" << QByteArray("ttl=   ") << QByteArray("des= |~");
        QTest::newRow("LF before CR LF") << "\n\r\n" << "\n\r\n" << QByteArray("ttl=   ") << QByteArray("des= |~");
        // Reversed, the two are no pair, so the description gets two blanks just like the title.
        QTest::newRow("LF CR") << "x\n\ry" << "x\n\ry" << QByteArray("ttl=x  y") << QByteArray("des=x  y");
        QTest::newRow("CR at the end") << "end\r" << "end\r" << QByteArray("ttl=end ") << QByteArray("des=end ");
        QTest::newRow("after a character the page lacks")
            << QString::fromUtf16(u"\U0001F600\r\n") << QString::fromUtf16(u"\U0001F600\r\n\u4E2D\r")
            << QByteArray("ttl=?  ") << QByteArray("des=?|~? ");
    }
    void savingWritesLineEndsInTexts()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QByteArray, titleLine);
        QFETCH(QByteArray, descriptionLine);
        store->tasks[0] = makeTask(title, "", 2003, 5, 7, 0, 0, 0, description);
        store->taskCount = 1;
        const QByteArray bytes = serializeTasks(*store);
        // The lines before and after are part of the search, so the whole line must match. Without
        // them, a line with one blank too many at its end would pass.
        QVERIFY2(bytes.contains("\r\n" + titleLine + "\r\nfor=\r\n"), bytes.constData());
        QVERIFY2(bytes.contains("\r\n" + descriptionLine + "\r\nact=addtask\r\n"), bytes.constData());
    }

    void savingWritesUnmappableAsQuestionMark()
    {
        store->tasks[0] = makeTask(QString::fromUtf16(u"\u4E2D\U0001F600\u00E9"), "", 2003, 5, 7, 0, 0, 0, "");
        store->taskCount = 1;
        // The surrogate pair gives one question mark, not two, so two stand for the first two
        // characters before the plain 0xE9 byte.
        QVERIFY(serializeTasks(*store).contains("\r\nttl=??\xE9\r\n"));
    }

    // The writer's runs of plain ASCII, its numbers and its line ends, over
    // texts of every sort, against the file worked out line by line.
    void savingMatchesTheFileLineByLine()
    {
        // The fixed seed repeats the same draws in every run. The store is kept from round to
        // round, so slots past the current count still hold older records, and writing one of
        // those would show up.
        QRandomGenerator random(20270103);
        for (int round = 0; round < 200; ++round) {
            store->taskCount = qint16(random.bounded(6));
            for (int i = 0; i < store->taskCount; ++i)
                store->tasks[i] = randomTask(random);
            store->ruleCount = qint16(random.bounded(4));
            for (int i = 0; i < store->ruleCount; ++i)
                store->rules[i] = randomRule(random);
            const QByteArray expected = referenceFile(*store);
            QCOMPARE(serializeTasks(*store), expected);
        }
    }

    // A write that copies the records it finds unchanged gives what a write
    // from scratch gives, whatever happened to the store in between: edits
    // (texts replaced, changed where they stand, or equal with data of their
    // own), tasks added, deleted and moved, the list sorted, the rules
    // replaced, and an older store put back.
    void cachedSavingMatchesPlainOverRandomEdits()
    {
        QRandomGenerator random(30);
        // One cache lives through all the steps, so a stale entry has many later writes in which
        // to do harm.
        RecordCache cache;
        store->taskCount = 120;
        for (int i = 0; i < store->taskCount; ++i)
            store->tasks[i] = randomTask(random);
        store->ruleCount = 5;
        for (int i = 0; i < store->ruleCount; ++i)
            store->rules[i] = randomRule(random);
        auto older = std::make_unique<TaskStore>(*store);
        int copied = 0;
        for (int step = 0; step < 400; ++step) {
            TaskStore &s = *store;
            const int count = s.taskCount;
            // With no tasks left the index is 0 and must not be used; the branches that need a
            // task therefore also test count. A step whose test fails changes nothing and simply
            // writes the same store again.
            const int at = count ? int(random.bounded(count)) : 0;
            const int what = int(random.bounded(13));
            if (what == 0 && count) {
                s.tasks[at].title = randomText(random);
            } else if (what == 1 && count) {
                Task &task = s.tasks[at];
                task.description.append(QLatin1Char('x')); // in place: its data detaches from the copy
                task.forName = unshared(task.forName);
                if (!task.title.isEmpty())
                    task.title[0] = QLatin1Char('Q');
            } else if (what == 2 && count) {
                Task &task = s.tasks[at];
                // Pointers to the fields let one draw change one number and leave the rest of the
                // record alone, the smallest change a cache could miss.
                qint16 *const numbers[] = {&task.day, &task.month, &task.year, &task.hour, &task.minute, &task.second};
                *numbers[random.bounded(6)] = randomNumber(random);
            } else if (what == 3 && count < MaxTasks) {
                // The ranges overlap and move to the right, so the copy has to run from the back.
                // It writes to slot count, hence the test against MaxTasks.
                std::move_backward(s.tasks.begin() + at, s.tasks.begin() + count, s.tasks.begin() + count + 1);
                s.tasks[at] = randomTask(random);
                ++s.taskCount;
            } else if (what == 4 && count) {
                QVERIFY(s.removeTask(at));
            } else if (what == 5 && count) {
                const int to = int(random.bounded(count));
                const Task moved = s.tasks[at];
                QVERIFY(s.removeTask(at));
                std::move_backward(s.tasks.begin() + to, s.tasks.begin() + count - 1, s.tasks.begin() + count);
                s.tasks[to] = moved;
            } else if (what == 6) {
                static const qint16 modes[] = {0, 1, 2, 10, 11, 12};
                s.sortMode = modes[random.bounded(6)];
                // The steps above write texts and dates straight into the fields, so what is
                // derived from them is renewed before the sort.
                refreshDerived(s);
                sortTasks(s);
            } else if (what == 7) {
                s.ruleCount = qint16(random.bounded(6));
                for (int i = 0; i < s.ruleCount; ++i)
                    s.rules[i] = randomRule(random);
            } else if (what == 8 && s.ruleCount) {
                s.rules[random.bounded(int(s.ruleCount))].popup = qint16(random.bounded(-1, 2));
            } else if (what == 9) {
                // Swaps the contents, not the pointers, so s still refers to the current store.
                // The cache then meets records it last saw many steps ago.
                std::swap(*older, *store);
            } else if (what == 10 && count) {
                // The texts stay equal but sit in new memory, so telling records apart by the
                // address of their data alone would find a change where there is none.
                for (int i = 0; i < count; ++i)
                    s.tasks[i].title = unshared(s.tasks[i].title);
            } else if (what == 11) {
                *older = s;
            } else if (what == 12 && count && count < MaxTasks) {
                // Puts a task right behind its neighbour with the same numbers and no texts, so
                // the two differ only in their texts, and empty ones at that.
                Task empty = s.tasks[at];
                empty.title = empty.forName = empty.description = QString();
                std::move_backward(s.tasks.begin() + at + 1, s.tasks.begin() + count, s.tasks.begin() + count + 1);
                s.tasks[at + 1] = empty;
                ++s.taskCount;
            }
            const QByteArray plain = serializeTasks(s);
            QCOMPARE(serializeTasks(s, cache), plain);
            // Summed up so the test can tell that the cache was at work: the check after the loop
            // asks for more than 24000 copies, an average above 60 for each of the 400 writes.
            copied += cache.copied();
        }
        // Most records were copied, or this compared nothing but the plain path.
        QVERIFY2(copied > 400 * 60, qPrintable(QString::number(copied)));
    }

    // How many records the next write copies after one command: all but
    // those the command changed, wherever the others moved.
    void cachedSavingCopiesWhatIsUnchanged_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("copied"); // of 50 tasks and 3 rules
        // 50 tasks and 3 rules make 53 records. Adding leaves this count as it is, because the new
        // records are written and the old ones copied; deleting gives 52 because only 52 are left.
        QTest::newRow("nothing") << "nothing" << 53;
        QTest::newRow("first task edited") << "edit 0" << 52;
        QTest::newRow("a task edited") << "edit 20" << 52;
        QTest::newRow("a task added in the middle") << "add 20" << 53;
        QTest::newRow("two tasks added together") << "add two 20" << 53;
        QTest::newRow("a task deleted") << "delete 20" << 52;
        // The moved task itself is written again, which costs less than
        // looking for it everywhere; the ones it passed are found.
        QTest::newRow("a task moved up") << "move 40 5" << 52;
        QTest::newRow("a task moved down") << "move 5 40" << 52;
        // Only after a few misses in a row is every record looked for.
        QTest::newRow("order reversed") << "reverse" << 50;
        // Equal content is enough for a copy, even when the text no longer shares its data with
        // the one written before.
        QTest::newRow("equal texts of their own") << "unshared" << 53;
        // What the task before was copied from must not be found again.
        QTest::newRow("an empty task with the numbers of the one before") << "empty 20" << 53;
        // The 50 are as many as the tasks alone: after a change to one rule, the two untouched
        // rules do not count as copied either.
        QTest::newRow("a rule edited") << "rule" << 50;
    }
    void cachedSavingCopiesWhatIsUnchanged()
    {
        QFETCH(QString, command);
        QFETCH(int, copied);
        QRandomGenerator random(50);
        store->taskCount = 50;
        for (int i = 0; i < store->taskCount; ++i)
            store->tasks[i] = randomTask(random);
        store->ruleCount = 3;
        for (int i = 0; i < store->ruleCount; ++i)
            store->rules[i] = randomRule(random);
        RecordCache cache;
        QCOMPARE(serializeTasks(*store, cache), serializeTasks(*store));
        // A new cache has nothing to copy from, so the first write must report none and only fills
        // it.
        QCOMPARE(cache.copied(), 0);

        // The first word selects the command. For "add 20" and "add two 20" alike the index is the
        // last word, which is why words.last() is used there.
        const QStringList words = command.split(QLatin1Char(' '));
        TaskStore &s = *store;
        // Shifts the tail one slot to the right and fills the gap. There is no check for a full
        // store; callers add at most two tasks to the 50.
        const auto insertAt = [&s](int at, const Task &task) {
            std::move_backward(s.tasks.begin() + at, s.tasks.begin() + s.taskCount, s.tasks.begin() + s.taskCount + 1);
            s.tasks[at] = task;
            ++s.taskCount;
        };
        if (words[0] == QLatin1String("edit")) {
            s.tasks[words[1].toInt()].forName += QLatin1String(" edited");
        } else if (words[0] == QLatin1String("add")) {
            insertAt(words.last().toInt(), makeTask("New", "", 2027, 1, 3, 0, 0, 0, ""));
            if (words[1] == QLatin1String("two"))
                insertAt(words.last().toInt(), makeTask("Newer", "", 2027, 1, 4, 0, 0, 0, ""));
        } else if (words[0] == QLatin1String("delete")) {
            QVERIFY(s.removeTask(words[1].toInt()));
        } else if (words[0] == QLatin1String("move")) {
            // The task is copied out before removeTask closes the gap over it. The second index
            // counts in the list after the removal.
            const Task moved = s.tasks[words[1].toInt()];
            QVERIFY(s.removeTask(words[1].toInt()));
            insertAt(words[2].toInt(), moved);
        } else if (words[0] == QLatin1String("reverse")) {
            std::reverse(s.tasks.begin(), s.tasks.begin() + s.taskCount);
        } else if (words[0] == QLatin1String("unshared")) {
            for (int i = 0; i < s.taskCount; ++i)
                s.tasks[i].description = unshared(s.tasks[i].description);
        } else if (words[0] == QLatin1String("empty")) {
            const int at = words[1].toInt();
            // Copies the task just before the insertion point, so the neighbours share all numbers
            // and the blank one has nothing of its own to be recognised by.
            Task empty = s.tasks[at - 1];
            empty.title = empty.forName = empty.description = QString();
            insertAt(at, empty);
        } else if (words[0] == QLatin1String("rule")) {
            s.rules[1].unit += QLatin1Char('m');
        }
        QCOMPARE(serializeTasks(s, cache), serializeTasks(s));
        QCOMPARE(cache.copied(), copied);
        // The texts the store has now are what the next write finds at once.
        QCOMPARE(serializeTasks(s, cache), serializeTasks(s));
        // The write before must have taken in the new and changed records as well, so now all of
        // them are copied, whatever the command was.
        QCOMPARE(cache.copied(), s.taskCount + s.ruleCount);
    }

    // Bytes read a moment ago are taken instead of reading the file again
    // while its inode is as it was then, unless their stamp was taken within
    // a clock tick of the file's last change (a write in that tick would
    // leave it looking the same).
    void bytesSeenAreNotReadAgain_data()
    {
        QTest::addColumn<bool>("pastTheTick");
        QTest::addColumn<bool>("writtenSince");
        QTest::addColumn<int>("reads");
        QTest::newRow("seen past the tick") << true << false << 0;
        QTest::newRow("seen within the tick") << false << false << 1;
        QTest::newRow("written since") << true << true << 1;
    }

    void bytesSeenAreNotReadAgain()
    {
        QFETCH(bool, pastTheTick);
        QFETCH(bool, writtenSince);
        QFETCH(int, reads);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("tasks.txt");
        const QByteArray first = fixture("golden-one-task.txt");
        QVERIFY(writeFile(path, first));
        // Waits long enough for the stamp to be taken clearly after the write, beyond the tick in
        // which a second write could go unnoticed.
        if (pastTheTick)
            QTest::qWait(150);
        const FileStamp seen = readTaskFile(path).result.stamp;
        QCOMPARE(seen.bytes, first);
        // A slow machine can let the tick pass by itself between write and read. The row then has
        // nothing to test and is skipped instead of failing.
        if (!pastTheTick && !seen.racilyClean())
            QSKIP("the machine stalled past the tick between the write and the read");
        QCOMPARE(seen.racilyClean(), !pastTheTick);
        QByteArray second = first;
        // The replacement has the same length, so the size of the file cannot give the change
        // away.
        second.replace("Quarterly", "Quarterlz");
        if (writtenSince)
            QVERIFY(writeFile(path, second));
        // The counters are shared by the process, so they are cleared right before the one read
        // that is to be counted.
        taskFileCounts() = TaskFileCounts();
        TaskFileRead read = readTaskFile(path, nullptr, &seen);
        QCOMPARE(taskFileCounts().reads, reads);
        QVERIFY(read.parseInto(*store).loaded());
        // Whatever was spared in reading, the store must show what the file holds now.
        QCOMPARE(store->tasks[0].title, writtenSince ? QStringLiteral("Quarterlz report") : QStringLiteral("Quarterly report"));
    }

    void missingFileIsAnEmptyStore()
    {
        QTemporaryDir dir;
        // Counts above zero beforehand, so that the zeros checked below must come from the load.
        store->taskCount = 3;
        store->ruleCount = 2;
        const LoadResult result = loadTasksFrom(*store, dir.filePath("tasks.txt"));
        QCOMPARE(result.status, LoadResult::Status::Missing);
        QVERIFY(!result.loaded()); // nothing was read...
        QVERIFY(result.nothingLost()); // ...and nothing is missed
        QCOMPARE(store->taskCount, 0);
        QCOMPARE(store->ruleCount, 0);
    }

    void unreadableFileIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tasks.txt");
        // A folder with the file's name exists but cannot be read as a file, which separates this
        // case from a missing one and does not depend on the user's permissions.
        QVERIFY(QDir(dir.path()).mkdir("tasks.txt"));
        store->taskCount = 3;
        store->ruleCount = 1;
        const LoadResult result = loadTasksFrom(*store, path);
        QCOMPARE(result.status, LoadResult::Status::Unreadable);
        QVERIFY(!result.nothingLost());
        QVERIFY(!result.errorString.isEmpty());
        QVERIFY(result.problem == FileProblem::Directory);
        // What the store held stays: it may be the only copy left.
        QCOMPARE(store->taskCount, 3);
        QCOMPARE(store->ruleCount, 1);
    }

    void readOnlyFileIsNotReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tasks.txt");
        QVERIFY(writeFile(path, "old contents\r\n"));
        // The folder stays writable, so on Unix a new file could still be renamed over this one
        // despite its permissions. The save has to notice the read-only file itself and refuse.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        store->tasks[0].title = QStringLiteral("new");
        store->taskCount = 1;
        const SaveResult result = saveTasksTo(*store, path);
        QVERIFY(!result.saved);
        QVERIFY(!result);
        QVERIFY(!result.errorString.isEmpty());
        QVERIFY(result.problem == FileProblem::ReadOnly);
        QCOMPARE(fileBytes(path), QByteArray("old contents\r\n"));
        // Write permission is given back before the temporary folder is removed, since some
        // platforms will not delete a read-only file.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void saveIntoMissingFolderFails()
    {
        QTemporaryDir dir;
        // The save does not create the folders on the way; it reports the failure instead.
        const SaveResult result = saveTasksTo(*store, dir.filePath("no/such/folder/tasks.txt"));
        QVERIFY(!result.saved);
        QVERIFY(!result.errorString.isEmpty());
        QVERIFY(result.problem == FileProblem::System);
    }

    void taskFileInTheCurrentFolder()
    {
        // This test works on the program-wide store, because saveChange and loadTasks take none as
        // an argument. Its contents outlive the test, unlike those of the member.
        TaskStore &global = taskStore();
        SyncResult saved;
        QByteArray written;
        LoadResult loaded;
        {
            // The inner block bounds the life of the work folder. Results are collected inside it
            // and checked after it is gone.
            const testsupport::WorkFolder dir(testsupport::WorkFolder::Store::Fresh);
            QVERIFY(dir.isValid());
            global.tasks[0] = makeTask("Quarterly report", "Sales team", 2003, 5, 7, 14, 30, 0, "Line one\r\nLine two");
            global.rules[0] = makeRule(3, "d", 255, -1);
            global.taskCount = 1;
            global.ruleCount = 1;
            saved = saveChange(TaskChange());
            written = fileBytes(dir.filePath("tasks.txt"));
            // Emptied between saving and loading, so the records described at the end must have
            // been counted again by the load.
            global.taskCount = 0;
            global.ruleCount = 0;
            loaded = loadTasks();
        }
        QVERIFY(saved.save.saved);
        QCOMPARE(written, fixture("golden-one-task.txt"));
        QCOMPARE(loaded.status, LoadResult::Status::Loaded);
        QCOMPARE(describe(global),
                 QStringList({"T:Quarterly report|Sales team|2003-5-7|14:30:0|Line one<br>Line two", "R:3|d|255|-1"}));
    }

    void largeFileReadsAsItsBytes()
    {
        // Lines straddle the reader's chunks; the file must read as its bytes do.
        QByteArray file("; " + QByteArray(1 << 20, '-').left((1 << 20) - 7) + "\r\n");
        // The comment line above takes 2 + 1048569 + 2 = 1048573 bytes, 3 short of 1 MiB, so the
        // first "ttl" ends exactly on that mark and its equals sign lies beyond it. The
        // descriptions grow by one character per record, which keeps shifting where later lines
        // fall. The records mix lone CR, lone LF and CR LF.
        for (int i = 0; i < 700; ++i) {
            file += "ttl=Task " + QByteArray::number(i) + "\rdes=" + QByteArray(3000 + i, char('a' + i % 26))
                + "|~end\nact=addtask\r\n";
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("tasks.txt");
        QVERIFY(writeFile(path, file));
        TaskStore fromBytes;
        QVERIFY(parseTasks(fromBytes, file).loaded());
        // Makes sure the yardstick itself has all the records before the file is compared with it.
        QCOMPARE(fromBytes.taskCount, 700);
        QVERIFY(loadTasksFrom(*store, path).loaded());
        QCOMPARE(describe(*store), describe(fromBytes));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed, while qWait still has an event
// loop. The .moc file is included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(tst_TaskFile)
#include "tst_taskfile.moc"
