/*
 * Checks the alert page built from a task store: its bytes, its countdown and colour texts, its
 * translation, and how it reaches the disk. Most tests fill a store with the small builders below,
 * call alertReportPage and compare lines or tails of the result; the later ones go through
 * writeAlertReport or writeAlertPage and then look at the folder. All of them count days from one
 * fixed Sunday, which initTestCase installs as the clock and cleanupTestCase takes away again.
 * Tests that change process-wide state, such as the runtime directory variable or the file size
 * limit, restore it or do so in a child process.
 */
#include "alertreport.h"
#include "calendar.h"
#include "codepage.h"
#include "taskstore.h"
#include "translations.h"

#include "builders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using testsupport::add;
using testsupport::fixedSunday;
using testsupport::rule;

constexpr int headingLine = 2;
// Lines of a page before the first task's seven.
constexpr int headLines = 3;

// The due text is set by hand and not derived from the date, so a test may pass a plain word such
// as "due" where only the date matters.
Task task(const QString &title, const QString &forName, QDate due, const QString &dueText,
          const QString &description = QString())
{
    Task made = testsupport::task(title, due, QTime(0, 0), forName, description);
    made.dueText = dueText;
    return made;
}

std::unique_ptr<TaskStore> oneTaskStore(const Task &t, const AlertRule &r)
{
    return testsupport::storeOf({t}, {r});
}

// Keeps the CR on each piece. A page that ends in CR LF yields one more, empty piece at the end,
// which counts in size().
QList<QByteArray> lines(const QByteArray &page) { return page.split('\n'); }

// Lines without their CR LF; a line that lacks its CR stays visibly wrong.
QList<QByteArray> pageLines(const QByteArray &page)
{
    // "a\r\nb\n" becomes "a", "b<no CR>" and "". The empty piece is left alone because it is the
    // rest after the last line end, not a line that lost its CR.
    QList<QByteArray> out = page.split('\n');
    for (QByteArray &line : out) {
        if (line.endsWith('\r'))
            line.chop(1);
        else if (!line.isEmpty())
            line.append("<no CR>");
    }
    return out;
}

// The page up to its heading. The heading's wording is left out on purpose: the tests hold its
// place and form, not its text.
const QByteArray emptyPageBytes = "<head><title>Alerts</title></head>\r\n<body>\r\n";
} // namespace

// Lets a test data column carry a store. The column's type must be copyable, hence shared_ptr and
// not the unique_ptr used elsewhere, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::shared_ptr<TaskStore>)

class tst_AlertReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Pinned so that the results do not depend on the language and region of the machine
        // running the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        calendar::setClockHook(&fixedSunday);
    }
    void cleanupTestCase() { calendar::setClockHook(nullptr); }

    // Compares a whole page with a stored one, line by line, so that a missing CR shows up as a
    // readable difference.
    void pageMatchesFixture()
    {
        // Rules: A marks within 10 days, B (no popup) colours within 5, C
        // marks due today or earlier in red. Tasks in store order; the
        // second is marked by none and must leave no trace.
        auto store = std::make_unique<TaskStore>();
        // With these limits "Dentist", 7 days ahead, falls under A alone (7 is within 10 but not
        // within 5 or 0). The tasks due two days ago and today fall under all three, and "Far
        // away", 51 days ahead, under none.
        add(*store, rule(10, QStringLiteral("d"), 0x0080FFFF, true));
        add(*store, rule(5, QStringLiteral("d"), 0x00008000, false));
        add(*store, rule(0, QStringLiteral("d"), 0x000000FF, true));
        // The accented letter and the euro sign tie the comparison to the page's code page; the
        // tag and the ampersand tie it to how markup in a title is treated.
        add(*store, task(QStringLiteral("Caf\u00e9 \u20ac <i>bill</i> & co"), QStringLiteral("Me"),
                         fixedSunday().addDays(-2), QStringLiteral("08.03.2024 at 09:30:00")));
        add(*store, task(QStringLiteral("Far away"), QStringLiteral("Nobody"), fixedSunday().addDays(51),
                         QStringLiteral("30.04.2024 at 10:00:00"), QStringLiteral("not marked")));
        add(*store, task(QStringLiteral("Pay the rent"), QStringLiteral("Landlord <office>"), fixedSunday(),
                         QStringLiteral("10.03.2024 at 12:00:00"), QStringLiteral("Bank transfer\r\nref 42")));
        add(*store, task(QStringLiteral("Dentist"), QString(), fixedSunday().addDays(7),
                         QStringLiteral("17.03.2024 at 08:15:00"), QStringLiteral("Bring the card")));

        const AlertPage page = alertReportPage(*store);
        QVERIFY(page.anyMarked);

        QFile fixture(QStringLiteral(TEST_DATA_DIR "/alert-page.html"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QList<QByteArray> expected = pageLines(fixture.readAll());
        QList<QByteArray> actual = pageLines(page.bytes);
        QVERIFY(actual.size() > headingLine);
        // The heading only has to be one h1 element with some text and no nested tags. It is then
        // dropped from both lists at the same index, so that the remaining lines still pair up.
        QVERIFY2(QRegularExpression(QStringLiteral("^<h1>[^<>]+</h1>$"))
                     .match(QString::fromLatin1(actual[headingLine]))
                     .hasMatch(),
                 actual[headingLine].constData());
        expected.removeAt(headingLine);
        actual.removeAt(headingLine);
        QCOMPARE(actual, expected);
    }

    // Every row is marked by a popup rule, and the line must count in days whatever unit the rule
    // uses.
    void countdown_data()
    {
        QTest::addColumn<int>("dueInDays");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QByteArray>("line");

        // Without a translation there is no singular form, so "1 days left" is the expected text.
        QTest::newRow("due tomorrow gives 1 days left") << 1 << "d" << 3 << QByteArray("<b>T -: </b> 1 days left <BR>");
        QTest::newRow("due in 12 days") << 12 << "d" << 30 << QByteArray("<b>T -: </b> 12 days left <BR>");
        QTest::newRow("due today") << 0 << "d" << 3 << QByteArray("<b>T -: </b> <B>TODAY!!!</b> <BR>");
        QTest::newRow("due yesterday is late") << -1 << "d" << 3 << QByteArray("<b>T -: </b> <B>LATE!!!!</b> <BR>");
        QTest::newRow("due a year ago is late") << -366 << "d" << 3 << QByteArray("<b>T -: </b> <B>LATE!!!!</b> <BR>");
        // 40 days after the fixed Sunday is one month and some days ahead, which a limit of 1
        // month still covers; the page nevertheless says 40 days.
        QTest::newRow("a rule in months still counts days")
            << 40 << "m" << 1 << QByteArray("<b>T -: </b> 40 days left <BR>");
        QTest::newRow("a rule in weeks still counts days")
            << 9 << "ww" << 2 << QByteArray("<b>T -: </b> 9 days left <BR>");
        // 36524 days are 100 years, well inside the limit of 200. The number exceeds 32767, so a
        // day count held in a signed 16-bit integer would come out wrong.
        QTest::newRow("days beyond 16 bits under a rule in years")
            << 36524 << "yyyy" << 200 << QByteArray("<b>T -: </b> 36524 days left <BR>");
    }

    void countdown()
    {
        QFETCH(int, dueInDays);
        QFETCH(QString, unit);
        QFETCH(int, threshold);
        QFETCH(QByteArray, line);

        const auto store = oneTaskStore(task(QStringLiteral("T"), QStringLiteral("F"), fixedSunday().addDays(dueInDays),
                                             QStringLiteral("due")),
                                        rule(threshold, unit, 0x0000FF, true));
        const AlertPage page = alertReportPage(*store);
        QVERIFY(page.anyMarked);
        const QList<QByteArray> all = pageLines(page.bytes);
        // The countdown is the fifth of a task's seven lines, index 3 + 4 = 7 for the first task.
        // The size is checked first because indexing past the end of the list is not allowed.
        QVERIFY(all.size() > headLines + 4);
        QCOMPARE(all[headLines + 4], line);
    }

    // Under a translation the page speaks its language, in the page's code
    // page; English (whose file holds only plural forms) gives the page's
    // bytes exactly as without a translation.
    void pageSpeaksTheLanguage_data()
    {
        // An empty list of expected texts is a case of its own: the page must then equal the
        // untranslated one byte for byte.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("en_US: the page as it is without one") << "en_US" << QStringList();
        QTest::newRow("de_DE")
            << "de_DE"
            << QStringList{"<title>Warnungen</title>", "<h1>Diese Aufgaben brauchen Ihre Aufmerksamkeit</h1>",
                           "<small>Titel:</small> Soon", "<B>Für: </b> Ann", "<b>Fällig: </b> ", " um ",
                           "noch 1 Tag <BR>", "noch 5 Tage <BR>", "<B>HEUTE!!!</b>", "<B>ÜBERFÄLLIG!!!</b>"};
        QTest::newRow("fr_FR")
            << "fr_FR"
            << QStringList{"<h1>Ces tâches demandent votre attention</h1>", "<b>Échéance\u00a0: </b> ", " à ",
                           "1 jour restant <BR>", "5 jours restants <BR>", "<B>AUJOURD’HUI\u00a0!!!</b>",
                           "<B>EN RETARD\u00a0!!!</b>"};
    }

    void pageSpeaksTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, said);
        auto store = std::make_unique<TaskStore>();
        // The four dates reach the four wordings: 1 day for the singular, 5 for the plural, 0 for
        // today and -2 for late. The rule of 10 days below covers them all.
        for (const auto &[title, days] : {std::pair{"Soon", 1}, {"Later", 5}, {"Now", 0}, {"Gone", -2}})
            add(*store, task(QString::fromUtf8(title), QStringLiteral("Ann"), fixedSunday().addDays(days), QString()));
        add(*store, rule(10, QStringLiteral("d"), 0x0000FF, true));

        // Loaded but never installed in the application, so the language can reach the page only
        // through the words passed to alertReportPage.
        QTranslator language;
        QVERIFY(language.load(QLocale(locale), QStringLiteral("tolvane"), QStringLiteral("_"),
                              translationsDir(QStringLiteral(TOLVANE_BIN_DIR))));
        const QByteArray bytes = alertReportPage(*store, PageWords::from(language)).bytes;
        if (said.isEmpty()) {
            QCOMPARE(bytes, alertReportPage(*store).bytes);
            return;
        }
        // Decoded first, because the expected texts are Unicode while the page is in a single code
        // page.
        const QString page = fromCodePage(bytes);
        for (QString word : said) {
            word.replace(QLatin1String("\\u00a0"), QString(QChar(0x00a0)));
            QVERIFY2(page.contains(word), qPrintable(word + QStringLiteral(" in:\n") + page));
        }
        QVERIFY(!page.contains(QLatin1String("days left")));
        // Every character is one of the page's code page.
        QCOMPARE(toCodePage(page), bytes);
    }

    // Four different reasons for an empty result: no tasks, no rules, a rule that covers the task
    // but has no popup, and a popup rule that does not reach it.
    void nothingMarked_data()
    {
        QTest::addColumn<std::shared_ptr<TaskStore>>("store");

        QTest::newRow("empty store") << std::make_shared<TaskStore>();
        auto noRules = std::make_shared<TaskStore>();
        add(*noRules, task(QStringLiteral("T"), QStringLiteral("F"), fixedSunday(), QStringLiteral("due")));
        QTest::newRow("tasks but no rules") << noRules;
        // A copy of the store, so the rule added next does not show up in the row before, which
        // still holds the original.
        auto noPopup = std::make_shared<TaskStore>(*noRules);
        add(*noPopup, rule(10, QStringLiteral("d"), 0x0000FF, false));
        QTest::newRow("a covering rule without popup") << noPopup;
        auto tooFar = std::make_shared<TaskStore>(*noRules);
        // A limit of -1 day asks for tasks at least one day overdue; this one is due today, and 0
        // is greater than -1.
        add(*tooFar, rule(-1, QStringLiteral("d"), 0x0000FF, true));
        QTest::newRow("a popup rule that covers nothing") << tooFar;
    }

    void nothingMarked()
    {
        QFETCH(std::shared_ptr<TaskStore>, store);
        const AlertPage page = alertReportPage(*store);
        QVERIFY(!page.anyMarked);
        const QList<QByteArray> all = lines(page.bytes);
        // Head, body, heading, closing tags, and the empty rest after the last CR LF.
        QCOMPARE(all.size(), 5);
        QVERIFY(page.bytes.startsWith(emptyPageBytes));
        QVERIFY(page.bytes.endsWith("</h1>\r\n</body></html>\r\n"));
        // What the agent writes without reading a text when nothing is marked.
        QCOMPARE(emptyAlertPage().bytes, page.bytes);
        QVERIFY(!emptyAlertPage().anyMarked);
    }

    // Each row gives the end of the page, from the rule that precedes the description on. The
    // description comes last in a task's block, so a single task puts it right before the closing
    // tags.
    void description_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("tail");

        const QByteArray end = "</small></td></tR></table><br>\r\n</body></html>\r\n";
        // This row includes the countdown line too, to show that the rule follows it directly with
        // nothing in between.
        QTest::newRow("empty description gives a bare rule") << QString() << ("<b>T -: </b> 3 days left <BR>\r\n<hr>\r\n" + end);
        QTest::newRow("one line") << QStringLiteral("Call first") << ("<hr>Call first\r\n" + end);
        QTest::newRow("two lines continue on the next file line")
            << QStringLiteral("first\r\nsecond") << ("<hr>first\r\nsecond\r\n" + end);
        QTest::newRow("markup and entities stay as typed")
            << QStringLiteral("a <b>bold</b> &amp; <hr> x") << ("<hr>a <b>bold</b> &amp; <hr> x\r\n" + end);
        // The emoji is two UTF-16 units but must give one question mark, not two. The u with
        // diaeresis exists in the code page, as the single byte FC.
        QTest::newRow("characters the page lacks become question marks")
            << QStringLiteral("\u0100 \U0001F600 \u00fc") << ("<hr>? ? \xfc\r\n" + end);
    }

    void description()
    {
        QFETCH(QString, description);
        QFETCH(QByteArray, tail);
        // Due in 3 days under a limit of 3: the limit itself still counts as covered.
        const auto store = oneTaskStore(task(QStringLiteral("T"), QStringLiteral("F"), fixedSunday().addDays(3),
                                             QStringLiteral("due"), description),
                                        rule(3, QStringLiteral("d"), 0x0000FF, true));
        const QByteArray page = alertReportPage(*store).bytes;
        QVERIFY2(page.endsWith(tail), page.constData());
    }

    // The lowest byte of the number is red, the next green, the third blue, and the text puts red
    // first. So 0x00050A0F is read as 0F, 0A, 05 and gives "0F0A05".
    void colorText_data()
    {
        QTest::addColumn<qint32>("color");
        QTest::addColumn<QString>("text");

        QTest::newRow("red") << qint32(0x000000FF) << "FF0000";
        QTest::newRow("green") << qint32(0x0000FF00) << "00FF00";
        QTest::newRow("blue") << qint32(0x00FF0000) << "0000FF";
        QTest::newRow("pale yellow") << qint32(0x0080FFFF) << "FFFF80";
        QTest::newRow("single digits get a leading zero") << qint32(0x00050A0F) << "0F0A05";
        QTest::newRow("black") << qint32(0) << "000000";
        QTest::newRow("top byte is ignored") << qint32(0x7F563412) << "123456";
        // As a qint32 this value is negative, so sign bits brought in by a shift must not leak
        // into the text.
        QTest::newRow("top bit is ignored") << qint32(0xFF0000FFu) << "FF0000";
    }

    void colorText()
    {
        QFETCH(qint32, color);
        QFETCH(QString, text);
        // The leading colons are needed: inside the class the plain name means this test slot,
        // which hides the function under test.
        QCOMPARE(::colorText(color), text);
    }

    void storeIsUnchanged()
    {
        auto store = std::make_unique<TaskStore>();
        add(*store, rule(10, QStringLiteral("d"), 0x0000FF, true));
        // Added in the reverse of their due dates, so that any sorting by date would swap the two
        // titles.
        add(*store, task(QStringLiteral("later"), QString(), fixedSunday().addDays(5), QStringLiteral("b")));
        add(*store, task(QStringLiteral("sooner"), QString(), fixedSunday().addDays(1), QStringLiteral("a")));
        store->sortMode = 11;
        const QByteArray page = alertReportPage(*store).bytes;
        // Written in store order; the writer neither sorts nor touches the store.
        QVERIFY(page.indexOf("later") < page.indexOf("sooner"));
        QCOMPARE(store->tasks[0].title, QStringLiteral("later"));
        QCOMPARE(store->sortMode, qint16(11));
        QCOMPARE(store->taskCount, qint16(2));
    }

    void writeReplacesThePage()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("al.html"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Far longer than the new page, so any old bytes left behind it would break the
            // comparison below.
            old.write(QByteArray(4096, 'x'));
        }
        // The rule has no popup, so nothing is marked; the page must be written all the same.
        const auto store = oneTaskStore(task(QStringLiteral("T"), QStringLiteral("F"), fixedSunday(), QStringLiteral("due")),
                                        rule(0, QStringLiteral("d"), 0x0000FF, false));
        const AlertReport report = writeAlertReport(*store, path);
        QVERIFY(report.written);
        QVERIFY(!report.page.anyMarked);
        QCOMPARE(report.path, path);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), report.page.bytes);
        // Hidden files are listed too, so a temporary file left in the folder would be noticed
        // even with a leading dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("al.html")});
    }

    // What a run of the same process number left beside the page is
    // replaced, never written through: a link to another file stays as it is.
    void leftoverOfTheSameNumberIsNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("hard link") << false;
        QTest::newRow("symbolic link") << true;
    }

    // Opening the leftover name for writing would change other.txt in both cases: a hard link
    // shares the file's contents, and a symbolic link is followed to it. Only removing or
    // replacing the name itself keeps "kept" intact.
    void leftoverOfTheSameNumberIsNotWrittenThrough()
    {
        QFETCH(bool, symbolic);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("al.html"));
        const QString other = dir.filePath(QStringLiteral("other.txt"));
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        // The page's path, a dot and the process number. The writer runs in this same process, so
        // getpid() gives the number it would use as well.
        const QByteArray leftover = QFile::encodeName(path) + '.' + QByteArray::number(qint64(::getpid()));
        const QByteArray target = QFile::encodeName(other);
        QCOMPARE(symbolic ? ::symlink(target.constData(), leftover.constData())
                          : ::link(target.constData(), leftover.constData()),
                 0);
        // The leftover must not make the write fail either; the page still has to arrive in full.
        const AlertReport report = writeAlertPage(emptyAlertPage(), path);
        QVERIFY2(report.written, qPrintable(report.errorString));
        QFile kept(other);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), report.page.bytes);
    }

    // An empty path stands for a missing runtime directory; the other row names a folder that was
    // never created.
    void unwritablePageStillReportsMarks_data()
    {
        QTest::addColumn<bool>("noPath");
        QTest::newRow("folder missing") << false;
        QTest::newRow("no runtime directory") << true;
    }

    void unwritablePageStillReportsMarks()
    {
        QFETCH(bool, noPath);
        QTemporaryDir dir;
        const QString path = noPath ? QString() : dir.filePath(QStringLiteral("missing/al.html"));
        const auto store = oneTaskStore(task(QStringLiteral("T"), QStringLiteral("F"), fixedSunday(), QStringLiteral("due")),
                                        rule(0, QStringLiteral("d"), 0x0000FF, true));
        const AlertReport report = writeAlertReport(*store, path);
        QVERIFY(!report.written);
        QVERIFY(!report.errorString.isEmpty());
        // A failed write must not lose the result: the marks and the full page bytes are still
        // handed back to the caller.
        QVERIFY(report.page.anyMarked);
        QCOMPARE(report.page.bytes, alertReportPage(*store).bytes);
    }

    // The disk takes only part of the page: no success may be reported.
    void shortWriteIsAnError()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("al.html"));
        // The 4096-character description alone pushes the page over the 1024-byte limit set below,
        // so the write has to stop partway.
        const auto store = oneTaskStore(task(QStringLiteral("T"), QStringLiteral("F"), fixedSunday(), QString(4096, QLatin1Char('d'))),
                                        rule(0, QStringLiteral("d"), 0x0000FF, true));
        // The limit holds for a whole process, and a lowered hard limit cannot normally be raised
        // again, so it is set in a child. The child reports by exit code because a failed QVERIFY
        // there would return into a second copy of the test run.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // By default this signal ends the process when the limit is passed. Ignored, it lets
            // write fail with an error that the code under test can report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{};
            lim.rlim_cur = lim.rlim_max = 1024;
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0)
                ::_exit(3);
            // Exit code 0 means a failure with a message, 1 a success wrongly reported, 2 a
            // failure without a message, and 3 above that the limit could not be set. _exit skips
            // the exit handlers and buffers inherited from the parent.
            const AlertReport report = writeAlertReport(*store, path);
            ::_exit(report.written ? 1 : report.errorString.isEmpty() ? 2 : 0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // False if a signal ended the child; the exit code means something only after a normal
        // exit.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(!QFileInfo::exists(path));
        // Nor is the part that was written left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A page the user made private stays private when it is replaced.
    void replacedPageKeepsItsMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("al.html"));
        // The first write creates the page, so that the second has an existing file whose mode it
        // must carry over.
        QVERIFY(writeAlertPage(emptyAlertPage(), path).written);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(writeAlertPage(emptyAlertPage(), path).written);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also holds.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("al.html")});
    }

    void writesTheStoreToTheRuntimeDirectory()
    {
        QTemporaryDir runtime;
        // Owner-only access, as the XDG base directory specification asks of a runtime directory.
        QVERIFY(QFile::setPermissions(runtime.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // This store is shared by the whole process, so it is emptied first; the call without
        // arguments below takes its tasks from here.
        TaskStore &store = taskStore();
        store = TaskStore();
        add(store, task(QStringLiteral("T"), QStringLiteral("F"), fixedSunday(), QStringLiteral("due")));
        add(store, rule(0, QStringLiteral("d"), 0x0000FF, true));
        const bool marked = writeAlertReport();
        // Put back before the first check, since a failing QVERIFY returns at once and would leave
        // later tests with a folder that is already deleted.
        qputenv("XDG_RUNTIME_DIR", previous);
        QVERIFY(marked);
        QFile page(runtime.filePath(QStringLiteral("al.html")));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(), alertReportPage(store).bytes);
    }

    void pathIsInThePrivateRuntimeDirectory()
    {
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // Asked for while the variable still names the temporary folder, and compared only after
        // it has been put back.
        const QString path = alertReportPath();
        qputenv("XDG_RUNTIME_DIR", previous);
        QCOMPARE(path, runtime.filePath(QStringLiteral("al.html")));
    }
};

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(tst_AlertReport)
#include "tst_alertreport.moc"
