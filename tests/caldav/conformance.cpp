// The client against a real server, run by scripts/ci.d/66-caldav.sh once
// for each server with the same steps; a scripted phone (phone.py, through
// python3-caldav) changes the calendar from the other side. The steps run in
// order and build on each other. The environment names the server:
//   DAV_URL, DAV_USER, DAV_PASSWORD (empty: the server asks none), DAV_PHONE,
//   DAV_HTML_URL, DAV_TEXT207_URL, DAV_SILENT_URL (servers that answer a
//   login page, a 207 of text, nothing), DAV_TLS_URL and DAV_TLS_FINGERPRINT
//   (the server behind a self-signed certificate), DAV_STORAGE (where Radicale
//   keeps its items, for one written by hand).

#include "caldavtest.h"

#include <codepage.h>
#include <davclient.h>
#include <round.h>
#include <sidefile.h>
#include <taskfile.h>
#include <taskmapping.h>

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

using namespace caldav;
using namespace caldavtest;

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Turns a callback-style client call into one that returns. `call` gets a callback that moves its
// answer into `result`, and qWaitFor runs the event loop until that is filled. When `ms` pass
// first, the caller gets an ordinary DavResult without a value, its error of kind timeout, so that
// tests check one shape of answer in either case.
template <typename T, typename Call>
DavResult<T> await(Call call, int ms = 30000)
{
    std::optional<DavResult<T>> result;
    call([&](DavResult<T> r) { result = std::move(r); });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, ms))
        return {std::nullopt, {DavError::Kind::timeout, 0, QStringLiteral("the test waited in vain")}};
    return std::move(*result);
}

// The password is a parameter while the user is read from the environment, because several tests
// log in with a wrong or an empty one.
ServerSettings settingsFor(const QString &url, const QString &password)
{
    ServerSettings settings;
    settings.url = QUrl(url);
    settings.user = env("DAV_USER");
    settings.password = password;
    // 20 s is below the 30 s that await gives by default, so a single request that hangs can end
    // with the client's own error before the test stops waiting.
    settings.timeoutMs = 20000;
    return settings;
}

// A task due in January 2027 at a full hour, read as Berlin time: day 8 and hour 17 mean 17:00
// there, which is 16:00 UTC. The month is fixed, so the offset is the winter one throughout.
Task task(const QString &title, qint16 day, qint16 hour)
{
    Task t;
    t.title = title;
    t.year = 2027;
    t.month = 1;
    t.day = day;
    t.hour = hour;
    return t;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and that order matters here. The
// first half drives DavClient directly against `calendar`, moving `token` along as it goes; the
// second half runs whole sync rounds between `taskFile` and `roundCalendar`. A test moved, or run
// alone by name, lacks the items and state that the ones before it leave behind.
class Conformance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aRoundFindsOrMakesItsCalendar();
    void discoverAndMakeACalendar();
    void firstUploadAndItsRetry();
    void changedItemsNeedTheirETag();
    void whatThePhoneAdds_data();
    void whatThePhoneAdds();
    void whatThePhoneCompletesAndDeletes();
    void aRefusedTokenListsEverything();
    void otherAppsPropertiesAreKept();
    void fetchedInBatches();
    void deleteNeedsTheETag();
    void aWrongPassword();
    void answersThatAreNoCalendar_data();
    void answersThatAreNoCalendar();
    void aServerThatNeverAnswers();
    void aSelfSignedCertificate();

    // The sync round, with the phone on the other side.
    void roundFirstUpload();
    void roundWithNothingChanged();
    void roundDueForms_data();
    void roundDueForms();
    void roundEditsOnBothSides();
    void roundDoneThere();
    void roundDeletedHere();
    void roundBeyondWindows1252();
    void roundKeepsOtherAppsProperties();
    void roundCalendarEmptied();
    void roundBrokenItem();
    void roundFailures_data();
    void roundFailures();
    void round1100Items();

private:
    QString phone(const QStringList &args, const QUrl &on = {});
    RoundOutcome syncRound(const QUrl &calendarUrl, const QString &url = {}, const QString &password = {},
                           int timeoutMs = 20000);
    QUrl makeRoundCalendar();
    void setTasks(const std::vector<Task> &tasks);
    std::vector<Task> tasks() const;
    Task taskTitled(const QString &title) const;
    SyncState sideState() const;
    QString uidOf(const QString &title) const;
    // The open items of a calendar as tasks, and how many are done.
    std::vector<Task> serverTasks(const QUrl &on, int *done = nullptr);
    QString ctagOf(const QUrl &on);
    Changes changesFrom(const QString &token);
    FetchedItem fetchOne(const QString &href);

    // Logged in with the environment's user and password. The tests about refusals build clients
    // of their own and leave this one as it is; the helpers that look at the server use it even
    // where the round under test is given another address.
    std::unique_ptr<DavClient> client;
    // The first half's calendar, set by discoverAndMakeACalendar. The phone acts on it when it is
    // given no other, and makeRoundCalendar places its calendars beside it.
    QUrl calendar;
    // How far the tests have read the calendar's changes. A test that expects exactly one change
    // needs the one before it to have moved this on.
    QString token;
    QHash<QString, QString> hrefOf; // uid -> href
    QHash<QString, QString> etagOf; // href -> etag
    // Holds the task file and goes with the test object, so each run starts without a list from an
    // earlier one.
    QTemporaryDir roundDir;
    QString taskFile;
    // The calendar of the rounds. roundFirstUpload makes it, and roundBrokenItem and
    // round1100Items replace it with a fresh one; the tests in between share its contents.
    QUrl roundCalendar;
};

void Conformance::initTestCase()
{
    // Comes before anything reads local time: the expected values in the tests and their data
    // functions are built with Qt::LocalTime and would otherwise follow the zone of the machine.
    liveInBerlin();
    // A failure in initTestCase makes Qt Test leave out all the other tests, so they need not
    // check for these two themselves.
    if (env("DAV_URL").isEmpty() || env("DAV_PHONE").isEmpty())
        QFAIL("DAV_URL and DAV_PHONE name the server and the phone (scripts/ci.d/66-caldav.sh)");
    client = std::make_unique<DavClient>(settingsFor(env("DAV_URL"), env("DAV_PASSWORD")));
    taskFile = roundDir.filePath(QStringLiteral("tasks.txt"));
}

// Runs one command of the phone script and returns what it printed. Commands that only change
// something print nothing when they succeed, so callers compare with an empty string; a script
// that fails, or runs longer than a minute, gives "phone failed" and so breaks that comparison.
// Its error output goes through to the test's own log.
QString Conformance::phone(const QStringList &args, const QUrl &on)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{env("DAV_PHONE"), env("DAV_URL"), env("DAV_USER"), env("DAV_PASSWORD"),
                              (on.isEmpty() ? calendar : on).toString()}
                      + args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("phone failed");
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// An empty `from` asks for everything the calendar holds. A failed request is logged and comes
// back as an empty Changes, which looks like "nothing changed" but for its missing sync token;
// that is why callers check syncToken before they trust empty lists.
Changes Conformance::changesFrom(const QString &from)
{
    const DavResult<Changes> changes =
        await<Changes>([&](auto done) { client->changesSince(calendar, from, done); });
    if (!changes) {
        qWarning("%s", qPrintable(changes.error.message));
        return {};
    }
    return *changes.value;
}

// Anything but exactly one answer gives a default FetchedItem. An item that is gone is still one
// answer, with status 404, as deleteNeedsTheETag expects.
FetchedItem Conformance::fetchOne(const QString &href)
{
    const DavResult<QList<FetchedItem>> items =
        await<QList<FetchedItem>>([&](auto done) { client->fetch(calendar, {href}, done); });
    return items && items.value->size() == 1 ? items.value->first() : FetchedItem{};
}

void Conformance::discoverAndMakeACalendar()
{
    const DavResult<Discovery> found = await<Discovery>([&](auto done) { client->discover(done); });
    QVERIFY2(found, qPrintable(found.error.message));
    QVERIFY(!found.value->home.isEmpty());

    // The first eight hex digits of a UUID give each run a calendar of its own, so leftovers of an
    // earlier run do not count among its items. The slash at the end matters: with
    // ".../tolvane-1a2b3c4d/" a relative "x.ics" resolves to a place inside the calendar, without
    // it to one beside it.
    calendar = found.value->home.resolved(
        QUrl(QStringLiteral("tolvane-%1/").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8))));
    const DavResult<bool> made =
        await<bool>([&](auto done) { client->makeCalendar(calendar, QStringLiteral("Tolvane"), done); });
    QVERIFY2(made, qPrintable(made.error.message));

    const DavResult<Discovery> again = await<Discovery>([&](auto done) { client->discover(done); });
    QVERIFY2(again, qPrintable(again.error.message));
    bool listed = false;
    // Path and name are both compared. The round before this test works with a calendar of the
    // same display name, so the name alone would not show that this one is listed. The path leaves
    // aside how the server writes its host.
    for (const CalendarInfo &info : again.value->usable())
        listed = listed || (info.url.path() == calendar.path() && info.displayName == QLatin1String("Tolvane"));
    QVERIFY2(listed, qPrintable(calendar.toString()));

    const DavResult<CollectionState> state =
        await<CollectionState>([&](auto done) { client->collectionState(calendar, done); });
    QVERIFY2(state, qPrintable(state.error.message));
    // A server may offer a sync token, a ctag or both; one of them is enough to tell a change.
    QVERIFY(!state.value->syncToken.isEmpty() || !state.value->ctag.isEmpty());
    token = state.value->syncToken;
}

void Conformance::firstUploadAndItsRetry()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CalendarObject item = CalendarObject::create(QStringLiteral("tolvane-first"), now);
    // The result's own truth says that the patch could be made, its value whether it altered the
    // item. Here the first is checked; changedItemsNeedTheirETag and whatThePhoneAdds look at the
    // second.
    QVERIFY(patchTask(item, task(QStringLiteral("First upload"), 8, 17), now));
    const QUrl url = calendar.resolved(QUrl(QStringLiteral("tolvane-first.ics")));
    // An empty ETag makes this a create, which succeeds only where no item exists yet. The same
    // call made again below is therefore refused.
    const DavResult<Written> put = await<Written>([&](auto done) { client->put(url, item.text(), {}, done); });
    QVERIFY2(put, qPrintable(put.error.message));
    // Kept as a path, the form in which the server lists its items: aRefusedTokenListsEverything
    // compares these with the listed hrefs as they stand.
    hrefOf[QStringLiteral("tolvane-first")] = url.path();

    // A retried create meets the item it made, never a second one.
    const DavResult<Written> again = await<Written>([&](auto done) { client->put(url, item.text(), {}, done); });
    QCOMPARE(int(again.error.kind), int(DavError::Kind::preconditionFailed));

    const Changes listed = changesFrom({});
    QCOMPARE(listed.changed.size(), 1);
    etagOf[url.path()] = listed.changed.first().etag;
    const FetchedItem fetched = fetchOne(url.path());
    QCOMPARE(fetched.status, 200);
    const CalendarObject::Parsed parsed = CalendarObject::parse(fetched.data);
    QVERIFY(parsed);
    QCOMPARE(readTask(*parsed.object).value->title, QStringLiteral("First upload"));
    // The title and the due have gone through the server and back. 17:00 is what `task` was given,
    // so an answer of 16:00 or 18:00 would mean that the zone was applied wrongly on the way out
    // or in.
    QCOMPARE(parsed.object->due().value->local, QDateTime(QDate(2027, 1, 8), QTime(17, 0), Qt::LocalTime));
}

void Conformance::changedItemsNeedTheirETag()
{
    const QString href = hrefOf[QStringLiteral("tolvane-first")];
    const FetchedItem current = fetchOne(href);
    CalendarObject::Parsed parsed = CalendarObject::parse(current.data);
    QVERIFY(parsed);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVERIFY(*patchTask(*parsed.object, task(QStringLiteral("Changed here"), 9, 8), now).value);
    const QUrl url = client->resolve(href);
    // The ETag of the fetched text lets the first put through. That put gives the item a new ETag,
    // so the second, still naming the old one, must fail; this is how a change by another app in
    // between would be noticed instead of overwritten.
    const DavResult<Written> put =
        await<Written>([&](auto done) { client->put(url, parsed.object->text(), current.etag, done); });
    QVERIFY2(put, qPrintable(put.error.message));

    const DavResult<Written> stale =
        await<Written>([&](auto done) { client->put(url, parsed.object->text(), current.etag, done); });
    QCOMPARE(int(stale.error.kind), int(DavError::Kind::preconditionFailed));

    // What the phone does from here on is all that changes.
    const DavResult<CollectionState> state =
        await<CollectionState>([&](auto done) { client->collectionState(calendar, done); });
    QVERIFY2(state, qPrintable(state.error.message));
    // The token in hand dates from the empty calendar, so the upload and the change must have
    // moved it. Taking the new one here keeps both out of the next test, where the first row
    // expects a single change.
    QVERIFY(state.value->syncToken != token);
    token = state.value->syncToken;
}

void Conformance::whatThePhoneAdds_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QDateTime>("local");
    // All the timed rows name the same moment: 16:00 UTC is 17:00 in Berlin, 11:00 in New York
    // (UTC-5 in January) is 16:00 UTC, and a floating 17:00 is taken as local. A reader that
    // ignored the zones would give 16 and 11 for the first two. A bare DATE becomes midnight of
    // its day, and an invalid QDateTime stands for no due at all.
    const QDateTime five(QDate(2027, 1, 8), QTime(17, 0), Qt::LocalTime);
    QTest::newRow("DUE in UTC") << QStringLiteral("phone-utc") << QStringLiteral("In UTC")
                                << QStringLiteral("DUE:20270108T160000Z") << five;
    QTest::newRow("DUE with a TZID") << QStringLiteral("phone-zoned") << QStringLiteral("In New York")
                                     << QStringLiteral("DUE;TZID=America/New_York:20270108T110000") << five;
    QTest::newRow("DUE floating") << QStringLiteral("phone-floating") << QStringLiteral("Floating")
                                  << QStringLiteral("DUE:20270108T170000") << five;
    QTest::newRow("DUE a DATE") << QStringLiteral("phone-date") << QStringLiteral("A day")
                                << QStringLiteral("DUE;VALUE=DATE:20270108")
                                << QDateTime(QDate(2027, 1, 8), QTime(0, 0), Qt::LocalTime);
    QTest::newRow("beyond Windows-1252") << QStringLiteral("phone-polish") << QStringLiteral("Call Łukasz")
                                         << QStringLiteral("DUE:20270108T160000Z") << five;
    QTest::newRow("no DUE") << QStringLiteral("phone-nodue") << QStringLiteral("Some day") << QString() << QDateTime();
}

// One row is one item added by the phone, read back through the change listing. The items stay in
// the calendar, and hrefOf keeps their places for the tests that complete, delete, rename and list
// them.
void Conformance::whatThePhoneAdds()
{
    QFETCH(QString, uid);
    QFETCH(QString, summary);
    QFETCH(QString, due);
    QFETCH(QDateTime, local);
    QCOMPARE(phone({QStringLiteral("add"), uid, summary, due}), QString());
    const Changes changes = changesFrom(token);
    QVERIFY(!changes.syncToken.isEmpty());
    token = changes.syncToken;
    // Exactly one, because each row moves `token` past its own addition before the next row
    // begins.
    QCOMPARE(changes.changed.size(), 1);
    const FetchedItem item = fetchOne(changes.changed.first().href);
    QCOMPARE(item.status, 200);
    const CalendarObject::Parsed parsed = CalendarObject::parse(item.data);
    QVERIFY2(parsed, qPrintable(parsed.error));
    QCOMPARE(parsed.object->uid(), uid);
    const Read<Task> read = readTask(*parsed.object);
    QVERIFY2(read, qPrintable(read.error));
    QCOMPARE(read.value->title, summary);
    if (local.isValid()) {
        QCOMPARE(read.value->day, qint16(local.date().day()));
        QCOMPARE(read.value->hour, qint16(local.time().hour()));
    } else {
        QCOMPARE(read.value->year, noDueYear);
    }
    hrefOf[uid] = changes.changed.first().href;
    etagOf[changes.changed.first().href] = changes.changed.first().etag;

    // The file's copy of what it cannot hold is no change to upload.
    Task inFile = *read.value;
    // Through the code page and back, "Call Łukasz" becomes "Call ?ukasz", which is all the task
    // file can hold. patchTask must see that this is the same title and report no change;
    // otherwise the next round would write the question mark over the phone's text. The item is
    // parsed again because `parsed` is const and patchTask works on the object it is given.
    inFile.title = fromCodePage(toCodePage(inFile.title));
    CalendarObject copy = std::move(*CalendarObject::parse(item.data).object);
    QVERIFY(!*patchTask(copy, inFile, QDateTime::currentDateTimeUtc()).value);
}

void Conformance::whatThePhoneCompletesAndDeletes()
{
    QCOMPARE(phone({QStringLiteral("complete"), QStringLiteral("phone-utc")}), QString());
    QCOMPARE(phone({QStringLiteral("delete"), QStringLiteral("phone-floating")}), QString());
    const Changes changes = changesFrom(token);
    QVERIFY(!changes.syncToken.isEmpty());
    token = changes.syncToken;
    // Two things happened but one is listed as changed: a completed item still exists with new
    // text, while the deleted one appears only under `removed`.
    QCOMPARE(changes.changed.size(), 1);
    QCOMPARE(changes.changed.first().href, hrefOf[QStringLiteral("phone-utc")]);
    const FetchedItem done = fetchOne(changes.changed.first().href);
    const CalendarObject::Parsed parsed = CalendarObject::parse(done.data);
    QVERIFY(parsed);
    QVERIFY(parsed.object->isDone());
    QCOMPARE(changes.removed, QStringList{hrefOf[QStringLiteral("phone-floating")]});
    // hrefOf has to match what the calendar really holds, since the next test compares the two in
    // full. take() drops the uid and hands over the href, which is the key in etagOf.
    etagOf.remove(hrefOf.take(QStringLiteral("phone-floating")));

    // Nothing changed since: nothing to tell.
    const Changes none = changesFrom(token);
    QVERIFY(none.changed.isEmpty());
    QVERIFY(none.removed.isEmpty());
    QVERIFY(!none.syncToken.isEmpty());
}

// A token the server does not know is no error for the caller: changesSince answers with the whole
// calendar and sets fullListing, so that a caller can tell "these are all" from "these changed".
// At this point that is six items, the first upload and five of the phone's six.
void Conformance::aRefusedTokenListsEverything()
{
    const DavResult<Changes> changes = await<Changes>([&](auto done) {
        client->changesSince(calendar, QStringLiteral("http://tolvane.invalid/ns/sync/bogus"), done);
    });
    QVERIFY2(changes, qPrintable(changes.error.message));
    QVERIFY(changes.value->fullListing);
    QStringList listed;
    for (const ItemRef &item : changes.value->changed)
        listed << item.href;
    // QHash gives its values in no set order, so both lists are sorted before they are compared.
    QStringList known = hrefOf.values();
    listed.sort();
    known.sort();
    QCOMPARE(listed, known);
}

void Conformance::otherAppsPropertiesAreKept()
{
    const QString href = hrefOf[QStringLiteral("phone-zoned")];
    const FetchedItem current = fetchOne(href);
    CalendarObject::Parsed parsed = CalendarObject::parse(current.data);
    QVERIFY(parsed);
    // The task is read from the item and only its title changed, so the patch has nothing else to
    // write. The phone then shows what a Task has no part in carrying: categories, colour,
    // priority and alarm must come through the edit as they were.
    Task changed = *readTask(*parsed.object).value;
    changed.title = QStringLiteral("Renamed here");
    QVERIFY(*patchTask(*parsed.object, changed, QDateTime::currentDateTimeUtc()).value);
    const DavResult<Written> put = await<Written>(
        [&](auto done) { client->put(client->resolve(href), parsed.object->text(), current.etag, done); });
    QVERIFY2(put, qPrintable(put.error.message));
    QCOMPARE(phone({QStringLiteral("show"), QStringLiteral("phone-zoned")}),
             QStringLiteral("summary=Renamed here\ncategories=home,garden\ncolour=#ff8800\npriority=3\nalarms=1\n"));
    // The due was not changed here: it keeps the form it came in.
    const CalendarObject::Parsed after = CalendarObject::parse(fetchOne(href).data);
    QVERIFY(after);
    QVERIFY2(after.object->text().contains("DUE;TZID=America/New_York:20270108T110000"), after.object->text());
}

void Conformance::fetchedInBatches()
{
    ServerSettings settings = settingsFor(env("DAV_URL"), env("DAV_PASSWORD"));
    // Six known hrefs and one that does not exist make seven, more than one batch of two can hold,
    // so the answers of several requests have to come back as one list. The missing item must
    // appear in it with status 404 and not fail the call or drop out.
    settings.multigetBatch = 2;
    DavClient batches(settings);
    QStringList hrefs = hrefOf.values();
    hrefs << calendar.path() + QStringLiteral("never-there.ics");
    const DavResult<QList<FetchedItem>> items =
        await<QList<FetchedItem>>([&](auto done) { batches.fetch(calendar, hrefs, done); });
    QVERIFY2(items, qPrintable(items.error.message));
    QCOMPARE(items.value->size(), hrefs.size());
    for (const FetchedItem &item : *items.value) {
        QCOMPARE(item.status, item.href.endsWith(QLatin1String("never-there.ics")) ? 404 : 200);
        if (item.status == 200)
            QVERIFY(CalendarObject::parse(item.data));
    }
}

void Conformance::deleteNeedsTheETag()
{
    const QString href = hrefOf[QStringLiteral("phone-date")];
    const FetchedItem current = fetchOne(href);
    // An ETag includes its quotation marks, hence the escaped ones. This one matches no item, so
    // the delete is refused and the item stays for the second try with the right ETag.
    const DavResult<bool> stale =
        await<bool>([&](auto done) { client->remove(client->resolve(href), QStringLiteral("\"stale\""), done); });
    QCOMPARE(int(stale.error.kind), int(DavError::Kind::preconditionFailed));
    const DavResult<bool> removed =
        await<bool>([&](auto done) { client->remove(client->resolve(href), current.etag, done); });
    QVERIFY2(removed, qPrintable(removed.error.message));
    QCOMPARE(fetchOne(href).status, 404);
    // `token` is from before the rename in otherAppsPropertiesAreKept, so this answer covers more
    // than the delete; only the removal is looked for. hrefOf keeps the deleted item's entry, so
    // tests that expect all its hrefs to exist have to run before this one.
    const Changes changes = changesFrom(token);
    QVERIFY(changes.removed.contains(href));
}

void Conformance::aWrongPassword()
{
    if (env("DAV_PASSWORD").isEmpty())
        QSKIP("this server asks for no password");
    // Two cases a user has to be told apart: a password that was sent and turned down is
    // passwordRefused, none given where the server wants one is passwordNeeded.
    DavClient wrong(settingsFor(env("DAV_URL"), QStringLiteral("not-the-password")));
    const DavResult<CollectionState> state =
        await<CollectionState>([&](auto done) { wrong.collectionState(calendar, done); });
    QCOMPARE(int(state.error.kind), int(DavError::Kind::passwordRefused));
    DavClient none(settingsFor(env("DAV_URL"), QString()));
    const DavResult<CollectionState> asked =
        await<CollectionState>([&](auto done) { none.collectionState(calendar, done); });
    QCOMPARE(int(asked.error.kind), int(DavError::Kind::passwordNeeded));
}

void Conformance::answersThatAreNoCalendar_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("a login page with 200") << env("DAV_HTML_URL");
    QTest::newRow("a 207 that is text") << env("DAV_TEXT207_URL");
}

// The status code alone, 200 or even 207, must not pass for a calendar. collectionState has to
// name the fault as badAnswer; for the change listing and the discovery it is enough that they
// fail and do not report an empty calendar.
void Conformance::answersThatAreNoCalendar()
{
    QFETCH(QString, url);
    QVERIFY(!url.isEmpty());
    DavClient other(settingsFor(url, QStringLiteral("x")));
    const DavResult<CollectionState> state =
        await<CollectionState>([&](auto done) { other.collectionState(QUrl(url), done); });
    QCOMPARE(int(state.error.kind), int(DavError::Kind::badAnswer));
    const DavResult<Changes> changes =
        await<Changes>([&](auto done) { other.changesSince(QUrl(url), QStringLiteral("t"), done); });
    QVERIFY(!changes);
    const DavResult<Discovery> found = await<Discovery>([&](auto done) { other.discover(done); });
    QVERIFY(!found);
}

void Conformance::aServerThatNeverAnswers()
{
    QVERIFY(!env("DAV_SILENT_URL").isEmpty());
    ServerSettings settings = settingsFor(env("DAV_SILENT_URL"), QStringLiteral("x"));
    // 1.5 s is far below await's 30 s, so the client itself has room to give up first and the test
    // stays short.
    settings.timeoutMs = 1500;
    DavClient silent(settings);
    const DavResult<CollectionState> state =
        await<CollectionState>([&](auto done) { silent.collectionState(settings.url, done); });
    QCOMPARE(int(state.error.kind), int(DavError::Kind::timeout));
}

void Conformance::aSelfSignedCertificate()
{
    if (env("DAV_TLS_URL").isEmpty())
        QSKIP("this server runs without TLS here");
    DavClient untrusting(settingsFor(env("DAV_TLS_URL"), env("DAV_PASSWORD")));
    // Without a pin the connection is refused, and the error has to carry the fingerprint so that
    // a user can compare it. The message holds it as the environment writes it; refusedFingerprint
    // gives the normalized form, the one that ServerSettings takes as a pin below.
    const DavResult<Discovery> refused = await<Discovery>([&](auto done) { untrusting.discover(done); });
    QCOMPARE(int(refused.error.kind), int(DavError::Kind::untrusted));
    QVERIFY2(refused.error.message.contains(env("DAV_TLS_FINGERPRINT")), qPrintable(refused.error.message));
    // The digest itself, for a window that offers to pin it.
    QCOMPARE(untrusting.refusedFingerprint(), DavClient::normalizeFingerprint(env("DAV_TLS_FINGERPRINT")));

    ServerSettings pinned = settingsFor(env("DAV_TLS_URL"), env("DAV_PASSWORD"));
    pinned.fingerprint = DavClient::normalizeFingerprint(env("DAV_TLS_FINGERPRINT"));
    QVERIFY(!pinned.fingerprint.isEmpty());
    DavClient trusting(pinned);
    const DavResult<Discovery> found = await<Discovery>([&](auto done) { trusting.discover(done); });
    QVERIFY2(found, qPrintable(found.error.message));
    QVERIFY(!found.value->home.isEmpty());

    // Another certificate's fingerprint trusts nothing.
    ServerSettings other = pinned;
    // Flipping the lowest bit changes the first byte whatever its value, so the pin keeps its
    // length and form but belongs to no certificate used here. It shows that a pin is compared,
    // and not just that one is set.
    other.fingerprint[0] = char(other.fingerprint[0] ^ 1);
    DavClient wrongPin(other);
    const DavResult<Discovery> stillRefused = await<Discovery>([&](auto done) { wrongPin.discover(done); });
    QCOMPARE(int(stillRefused.error.kind), int(DavError::Kind::untrusted));
}

// --- the sync round ------------------------------------------------------------

RoundOutcome Conformance::syncRound(const QUrl &calendarUrl, const QString &url, const QString &password,
                                    int timeoutMs)
{
    Account account;
    account.url = QUrl(url.isEmpty() ? env("DAV_URL") : url);
    account.user = env("DAV_USER");
    account.calendar = calendarUrl;
    SyncRound round(account, url.isEmpty() ? env("DAV_PASSWORD") : password, taskFile);
    round.setTimeout(timeoutMs);
    const std::optional<RoundOutcome> outcome = caldavtest::runToEnd(round, 120000);
    if (!outcome)
        return RoundOutcome{RoundOutcome::Status::failed, {}, QStringLiteral("the round never ended"), {}, 0};
    if (outcome->status != RoundOutcome::Status::inStep || !outcome->notes.isEmpty())
        qInfo("round: %d %s | %s", int(outcome->status), qPrintable(outcome->message),
              qPrintable(outcome->notes.join(QLatin1Char(' '))));
    return *outcome;
}

QUrl Conformance::makeRoundCalendar()
{
    // "../" leads out of the first half's calendar to its parent: from ".../tolvane-1a2b3c4d/" to
    // ".../round-5e6f7a8b/". The two halves thus share the user's home but none of their items.
    const QUrl url = calendar.resolved(QUrl(
        QStringLiteral("../round-%1/").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8))));
    const DavResult<bool> made =
        await<bool>([&](auto done) { client->makeCalendar(url, QStringLiteral("Round"), done); });
    if (!made)
        qWarning("%s", qPrintable(made.error.message));
    return url;
}

// Writes the list as an edit made by the user between two rounds: the side file is left alone, so
// the next round sees the difference from what it last knew. std::copy checks no bounds, so `list`
// must fit the store's task array.
void Conformance::setTasks(const std::vector<Task> &list)
{
    auto store = std::make_unique<TaskStore>();
    std::copy(list.begin(), list.end(), store->tasks.begin());
    store->taskCount = qint16(list.size());
    QVERIFY(saveTasksTo(*store, taskFile));
}

// Loads the file anew at each call, so a test sees what the round has saved.
std::vector<Task> Conformance::tasks() const
{
    auto store = std::make_unique<TaskStore>();
    (void)loadTasksFrom(*store, taskFile);
    return std::vector<Task>(store->tasks.begin(), store->tasks.begin() + store->taskCount);
}

// The title must be given as the file holds it. The first match wins, and without one a default
// Task comes back, so callers that need to know compare its title as well.
Task Conformance::taskTitled(const QString &title) const
{
    for (const Task &t : tasks())
        if (t.title == title)
            return t;
    return Task();
}

SyncState Conformance::sideState() const
{
    // The side file belongs to the canonical path, which can differ from `taskFile` when the
    // temporary directory lies behind a symbolic link. canonicalFilePath is empty for a file that
    // does not exist, so the task file has to be there before this is called.
    const QString canonical = QFileInfo(taskFile).canonicalFilePath();
    return readSideFile(sideFilePath(canonical), canonical).state;
}

QString Conformance::uidOf(const QString &title) const
{
    // A link holds a title for each side and the two can differ, so either one finds the task.
    // This works only once a round has linked it; before that the answer is an empty string.
    for (const LinkedTask &link : sideState().tasks)
        if (link.ours.title == title || link.theirs.title == title)
            return link.uid;
    return QString();
}

// Reads the calendar by listing and fetching, without tokens and without SyncRound, so that what a
// round claims can be checked independently. Items that are no VTODO or cannot be read are passed
// over, and done ones are counted but not returned. `done` is set only after the listing
// succeeded, so callers start it at 0.
std::vector<Task> Conformance::serverTasks(const QUrl &on, int *done)
{
    std::vector<Task> out;
    const DavResult<Changes> listed = await<Changes>([&](auto d) { client->listItems(on, d); });
    if (!listed)
        return out;
    QStringList hrefs;
    for (const ItemRef &item : listed.value->changed)
        hrefs << item.href;
    const DavResult<QList<FetchedItem>> items =
        await<QList<FetchedItem>>([&](auto d) { client->fetch(on, hrefs, d); }, 120000);
    if (done)
        *done = 0;
    for (const FetchedItem &item : items ? *items.value : QList<FetchedItem>()) {
        const CalendarObject::Parsed parsed = CalendarObject::parse(item.data);
        if (!parsed || !parsed.object->isTodo())
            continue;
        if (parsed.object->isDone()) {
            if (done)
                ++*done;
            continue;
        }
        if (const Read<Task> read = readTask(*parsed.object))
            out.push_back(*read.value);
    }
    return out;
}

QString Conformance::ctagOf(const QUrl &on)
{
    const DavResult<CollectionState> state = await<CollectionState>([&](auto d) { client->collectionState(on, d); });
    // Ctag and token are joined because a server may give just one of them. A ctag "a1" and a
    // token "t7" make "a1 t7", and a write to the calendar changes at least one part. Equal
    // strings before and after a round thus show that the round wrote nothing.
    return state ? state.value->ctag + QLatin1Char(' ') + state.value->syncToken : QString();
}

namespace {

// As the file holds them.
QStringList titlesOf(const std::vector<Task> &list)
{
    QStringList out;
    for (const Task &t : list)
        out << fromCodePage(toCodePage(t.title));
    out.sort();
    return out;
}

} // namespace

// No calendar named: the round finds the user's "Tolvane" calendar or makes one.
void Conformance::aRoundFindsOrMakesItsCalendar()
{
    setTasks({task(QStringLiteral("Made here"), 8, 17)});
    // discoverAndMakeACalendar has not yet made its own calendar named "Tolvane", so a fresh
    // discovery should point to the one this round settled on.
    const RoundOutcome outcome = syncRound({});
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(outcome.message));
    const QUrl made(sideState().calendar);
    QVERIFY(!made.isEmpty());
    const DavResult<Discovery> found = await<Discovery>([&](auto done) { client->discover(done); });
    QVERIFY2(found, qPrintable(found.error.message));
    QCOMPARE(tolvaneCalendar(*found.value).value_or(QUrl()).path(), made.path());
    QCOMPARE(titlesOf(serverTasks(made)), QStringList{QStringLiteral("Made here")});
    // Once found, it is not looked for again.
    QCOMPARE(int(syncRound({}).status), int(RoundOutcome::Status::inStep));
    const RoundOutcome quiet = syncRound({});
    QCOMPARE(int(quiet.status), int(RoundOutcome::Status::inStep));
    // The round before may still have had something to bring up to date, so its count is not
    // checked. From here on a quiet round costs one request, which also shows that it does no
    // discovery.
    QCOMPARE(quiet.requests, 1);
    // The side file ties `taskFile` to the calendar found here. Without it, roundFirstUpload
    // starts from an unlinked list in a calendar of its own.
    QVERIFY(QFile::remove(sideFilePath(QFileInfo(taskFile).canonicalFilePath())));
}

void Conformance::roundFirstUpload()
{
    roundCalendar = makeRoundCalendar();
    Task described = task(QStringLiteral("Described"), 9, 8);
    described.description = QStringLiteral("first line\r\nsecond line");
    described.forName = QStringLiteral("Ann");
    // Several of these are set up for later tests, which find them by title: "Upload one", "Upload
    // two" and "Edited both" for the edits, "Done there" and "Deleted here" for the tests of those
    // names.
    setTasks({task(QStringLiteral("Upload one"), 8, 17), task(QStringLiteral("Upload two"), 10, 9), described,
              task(QStringLiteral("Edited both"), 11, 12), task(QStringLiteral("Done there"), 12, 7),
              task(QStringLiteral("Deleted here"), 13, 6)});
    const RoundOutcome outcome = syncRound(roundCalendar);
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(outcome.message));
    const std::vector<Task> there = serverTasks(roundCalendar);
    QCOMPARE(titlesOf(there), titlesOf(tasks()));
    // Equal titles do not show that the rest arrived, so description, name and due are compared
    // task by task. The description has a CRLF in it, which must come back from the item's text as
    // it went in.
    for (const Task &t : there) {
        const Task here = taskTitled(t.title);
        QCOMPARE(t.description, here.description);
        QCOMPARE(t.forName, here.forName);
        QCOMPARE(t.day, here.day);
        QCOMPARE(t.hour, here.hour);
    }
}

void Conformance::roundWithNothingChanged()
{
    // Lets whatever the upload left to catch up on settle first. The next round then has to leave
    // the task file, the side state and the server as they are, byte for byte on this side, at the
    // cost of one request.
    QCOMPARE(int(syncRound(roundCalendar).status), int(RoundOutcome::Status::inStep));
    const QByteArray file = testsupport::readFile(taskFile);
    const QByteArray side = serializeSyncState(sideState());
    const QString before = ctagOf(roundCalendar);
    const RoundOutcome outcome = syncRound(roundCalendar);
    QCOMPARE(int(outcome.status), int(RoundOutcome::Status::inStep));
    QCOMPARE(outcome.requests, 1);
    QCOMPARE(testsupport::readFile(taskFile), file);
    QCOMPARE(serializeSyncState(sideState()), side);
    QCOMPARE(ctagOf(roundCalendar), before);
}

void Conformance::roundDueForms_data()
{
    whatThePhoneAdds_data();
}

void Conformance::roundDueForms()
{
    QFETCH(QString, uid);
    QFETCH(QString, summary);
    QFETCH(QString, due);
    QFETCH(QDateTime, local);
    // The prefix makes uids such as "round-phone-zoned", by which later tests ask the phone for
    // these items.
    QCOMPARE(phone({QStringLiteral("add"), QStringLiteral("round-") + uid, summary, due}, roundCalendar), QString());
    const RoundOutcome outcome = syncRound(roundCalendar);
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(outcome.message));
    // The title is looked up as the file can hold it, "Call ?ukasz" for the Polish row. If the
    // round had not taken the item in, the default Task would fail the comparison of titles that
    // follows.
    const Task here = taskTitled(fromCodePage(toCodePage(summary)));
    QCOMPARE(here.title, fromCodePage(toCodePage(summary)));
    if (local.isValid()) {
        QCOMPARE(here.year, qint16(local.date().year()));
        QCOMPARE(here.month, qint16(local.date().month()));
        QCOMPARE(here.day, qint16(local.date().day()));
        QCOMPARE(here.hour, qint16(local.time().hour()));
        QCOMPARE(here.minute, qint16(local.time().minute()));
    } else {
        QCOMPARE(here.year, noDueYear);
    }
    // Taken in, nothing went back to the server.
    const QString before = ctagOf(roundCalendar);
    // A second round must not take what the file could not hold, such as a letter, a zone or a
    // bare date, for an edit made here. If it did, it would upload, and the ctag or token would
    // move.
    QCOMPARE(int(syncRound(roundCalendar).status), int(RoundOutcome::Status::inStep));
    QCOMPARE(ctagOf(roundCalendar), before);
}

void Conformance::roundEditsOnBothSides()
{
    // Three cases in one round: "Upload one" is edited only there, "Upload two" only here, "Edited
    // both" on both sides. The uids come from the side state that the last round wrote, under the
    // titles from before the edits.
    QCOMPARE(phone({QStringLiteral("edit"), uidOf(QStringLiteral("Upload one")), QStringLiteral("Upload one, there")},
                   roundCalendar),
             QString());
    QCOMPARE(phone({QStringLiteral("edit"), uidOf(QStringLiteral("Edited both")), QStringLiteral("Edited there")},
                   roundCalendar),
             QString());
    std::vector<Task> list = tasks();
    for (Task &t : list) {
        if (t.title == QLatin1String("Upload two"))
            t.title = QStringLiteral("Upload two, here");
        if (t.title == QLatin1String("Edited both"))
            t.title = QStringLiteral("Edited here");
    }
    setTasks(list);
    const RoundOutcome outcome = syncRound(roundCalendar);
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(outcome.message));
    // For the two-sided edit neither version wins: both stay as tasks of their own, and a note
    // tells the user. The single edits simply replace the old title, and in the end both sides
    // hold the same list, the extra task included.
    QVERIFY(outcome.notes.join(QLatin1Char(' ')).contains(QLatin1String("both versions")));
    const QStringList here = titlesOf(tasks());
    for (const char *title : {"Upload one, there", "Upload two, here", "Edited there", "Edited here"})
        QVERIFY2(here.contains(QLatin1String(title)), title);
    QVERIFY(!here.contains(QStringLiteral("Upload one")));
    QCOMPARE(titlesOf(serverTasks(roundCalendar)), here);
}

void Conformance::roundDoneThere()
{
    QCOMPARE(phone({QStringLiteral("complete"), uidOf(QStringLiteral("Done there"))}, roundCalendar), QString());
    // Counted after the phone completed the task, so it is in the number already: 1 before the
    // round and 1 after. A round that deleted the item there or opened it again would make it 0.
    int doneBefore = 0;
    (void)serverTasks(roundCalendar, &doneBefore);
    const RoundOutcome outcome = syncRound(roundCalendar);
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(outcome.message));
    QVERIFY(!titlesOf(tasks()).contains(QStringLiteral("Done there")));
    int done = 0;
    QCOMPARE(titlesOf(serverTasks(roundCalendar, &done)), titlesOf(tasks()));
    QCOMPARE(done, doneBefore); // and it stays as it is there
}

void Conformance::roundDeletedHere()
{
    std::vector<Task> list = tasks();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Task &t) { return t.title == QLatin1String("Deleted here"); }),
               list.end());
    setTasks(list);
    int doneBefore = 0;
    (void)serverTasks(roundCalendar, &doneBefore);
    // A task gone from the file is completed on the server, not deleted. With "Done there" from
    // the last test the count goes from 1 to 2, while the open tasks of both sides still match.
    const RoundOutcome outcome = syncRound(roundCalendar);
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(outcome.message));
    int done = 0;
    QCOMPARE(titlesOf(serverTasks(roundCalendar, &done)), titlesOf(tasks()));
    QCOMPARE(done, doneBefore + 1); // done there, so the phone shows it done
}

void Conformance::roundBeyondWindows1252()
{
    // The phone's "Call Łukasz" came in as the file can hold it; a due
    // changed here leaves the server's text as it was.
    std::vector<Task> list = tasks();
    // Only the day is changed, from 8 to 20, and the title stays in its reduced form. The round
    // must upload the due without the title, although the title in the file is not the server's.
    for (Task &t : list)
        if (t.title == QLatin1String("Call ?ukasz"))
            t.day = 20;
    setTasks(list);
    const RoundOutcome outcome = syncRound(roundCalendar);
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(outcome.message));
    QVERIFY(phone({QStringLiteral("show"), QStringLiteral("round-phone-polish")}, roundCalendar)
                .startsWith(QStringLiteral("summary=Call Łukasz\n")));
    // Stays false both when the title was spoiled and when the new day did not arrive.
    bool seen = false;
    for (const Task &t : serverTasks(roundCalendar))
        if (t.title == QStringLiteral("Call Łukasz"))
            seen = t.day == 20;
    QVERIFY(seen);
}

void Conformance::roundKeepsOtherAppsProperties()
{
    std::vector<Task> list = tasks();
    for (Task &t : list)
        if (t.title == QLatin1String("In New York"))
            t.title = QStringLiteral("In New York, renamed");
    // The counterpart of otherAppsPropertiesAreKept, now with the rename made in the file: between
    // the phone's item and the upload lie the task file and the side state, and neither has a
    // place for all of these properties.
    setTasks(list);
    const RoundOutcome outcome = syncRound(roundCalendar);
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(outcome.message));
    QCOMPARE(phone({QStringLiteral("show"), QStringLiteral("round-phone-zoned")}, roundCalendar),
             QStringLiteral("summary=In New York, renamed\ncategories=home,garden\ncolour=#ff8800\npriority=3\nalarms=1\n"));
}

void Conformance::roundCalendarEmptied()
{
    // Everything has to be in step first, so that the emptying is the one difference the next
    // round finds.
    QCOMPARE(int(syncRound(roundCalendar).status), int(RoundOutcome::Status::inStep));
    QCOMPARE(phone({QStringLiteral("empty")}, roundCalendar), QString());
    const QByteArray file = testsupport::readFile(taskFile);
    const QByteArray side = serializeSyncState(sideState());
    const RoundOutcome outcome = syncRound(roundCalendar);
    // A calendar that is suddenly empty is not taken as the user's wish to delete every task. The
    // round stops and asks, with an exit status of its own, 2 against the 1 of a failure. It
    // changes neither the file nor the side state, and it does not fill the calendar again.
    QCOMPARE(int(outcome.status), int(RoundOutcome::Status::needsUser));
    QCOMPARE(exitStatus(outcome), 2);
    QCOMPARE(testsupport::readFile(taskFile), file);
    QCOMPARE(serializeSyncState(sideState()), side);
    QVERIFY(serverTasks(roundCalendar).empty());
}

// One item in the server's storage that is no iCalendar at all.
void Conformance::roundBrokenItem()
{
    if (env("DAV_STORAGE").isEmpty())
        QSKIP("this server's storage is not written by hand here");
    roundCalendar = makeRoundCalendar();
    setTasks({task(QStringLiteral("Before the break"), 8, 17)});
    // The side file still names the calendar that was emptied, so this round also has to start
    // over with a new one.
    QCOMPARE(int(syncRound(roundCalendar).status), int(RoundOutcome::Status::inStep));
    // The calendar's URL path doubles as its folder below the storage. It begins and ends with a
    // slash, so the parts join without more of them.
    const QString folder = env("DAV_STORAGE") + roundCalendar.path();
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("broken.ics"), "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:cut"));
    const QByteArray file = testsupport::readFile(taskFile);
    const RoundOutcome outcome = syncRound(roundCalendar);
    // Refused whole or the item left aside: nothing is lost either way.
    if (outcome.status == RoundOutcome::Status::inStep) {
        QCOMPARE(titlesOf(tasks()), QStringList{QStringLiteral("Before the break")});
    } else {
        QCOMPARE(int(outcome.status), int(RoundOutcome::Status::failed));
        QCOMPARE(testsupport::readFile(taskFile), file);
    }
    QVERIFY(QFile::remove(folder + QStringLiteral("broken.ics")));
}

void Conformance::roundFailures_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("timeout");
    // Listening without a port number lets the system pick a free one. Once it is closed again
    // nothing answers there, which gives an address that refuses connections at once.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString down = QStringLiteral("http://127.0.0.1:%1/dav/").arg(closed.serverPort());
    closed.close();
    QTest::newRow("the server down") << down << QStringLiteral("x") << int(DavError::Kind::unreachable) << 5000;
    if (!env("DAV_PASSWORD").isEmpty())
        QTest::newRow("a wrong password") << env("DAV_URL") << QStringLiteral("not-the-password")
                                          << int(DavError::Kind::passwordRefused) << 5000;
    if (!env("DAV_TLS_URL").isEmpty())
        QTest::newRow("an untrusted certificate") << env("DAV_TLS_URL") << env("DAV_PASSWORD")
                                                  << int(DavError::Kind::untrusted) << 5000;
    // The short limit is for this row alone, which has to wait it out in full; the others are
    // answered or refused and have 5 s to spare.
    QTest::newRow("a time-out") << env("DAV_SILENT_URL") << QStringLiteral("x") << int(DavError::Kind::timeout) << 1500;
    QTest::newRow("a login page") << env("DAV_HTML_URL") << QStringLiteral("x") << int(DavError::Kind::badAnswer)
                                  << 5000;
}

void Conformance::roundFailures()
{
    QFETCH(QString, url);
    QFETCH(QString, password);
    QFETCH(int, kind);
    QFETCH(int, timeout);
    const QByteArray file = testsupport::readFile(taskFile);
    const QByteArray side = serializeSyncState(sideState());
    // The calendar of the round, under another server's address.
    const QUrl elsewhere = QUrl(url).resolved(QUrl(roundCalendar.path()));
    const RoundOutcome outcome = syncRound(elsewhere, url, password, timeout);
    QCOMPARE(int(outcome.status), int(RoundOutcome::Status::failed));
    QCOMPARE(exitStatus(outcome), 1);
    QCOMPARE(int(outcome.error.kind), kind);
    // Whatever the failure, the round may leave no trace here: a half-written file or side state
    // would make the next round see edits that nobody made.
    QCOMPARE(testsupport::readFile(taskFile), file);
    QCOMPARE(serializeSyncState(sideState()), side);
}

void Conformance::round1100Items()
{
    roundCalendar = makeRoundCalendar();
    // Without the task file the list starts empty, so all that it holds afterwards came from the
    // server.
    QVERIFY(QFile::remove(taskFile));
    if (env("DAV_STORAGE").isEmpty()) {
        QCOMPARE(phone({QStringLiteral("addmany"), QStringLiteral("1100")}, roundCalendar), QString());
    } else {
        // Radicale takes a new connection and a sync to disk for each PUT:
        // the items go straight into its storage, as a sync there left them.
        const QDateTime first(QDate(2027, 3, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < 1100; ++i) {
            const QByteArray n = QByteArray::number(i);
            // The dues lie one hour apart from midnight UTC on 1 March 2027, so no two are equal
            // and the order by due is the order by number. "Many 1000" is due 1000 hours on, which
            // is 41 days and 16 hours: 20270411T160000Z.
            const QByteArray due = first.addSecs(3600 * i).toString(QStringLiteral("yyyyMMdd'T'hhmmss'Z'")).toLatin1();
            QVERIFY(testsupport::writeFile(env("DAV_STORAGE") + roundCalendar.path() + QStringLiteral("many-%1.ics").arg(i),
                                           "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VTODO\r\n"
                                           "UID:many-" + n + "\r\nDTSTAMP:20270101T090000Z\r\nSUMMARY:Many " + n
                                               + "\r\nDUE:" + due + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"));
        }
    }
    const QString before = ctagOf(roundCalendar);
    const RoundOutcome outcome = syncRound(roundCalendar);
    QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(outcome.message));
    // The list takes 1001 tasks, numbers 0 to 1000, and 1100 - 1001 = 99 are left out, the number
    // that the note has to give.
    QCOMPARE(int(tasks().size()), MaxTasks);
    QVERIFY2(outcome.notes.join(QLatin1Char(' ')).contains(QLatin1String("99 open task(s)")),
             qPrintable(outcome.notes.join(QLatin1Char(' '))));
    // The soonest due are in the list, and nothing went to the server.
    QVERIFY(titlesOf(tasks()).contains(QStringLiteral("Many 1000")));
    QVERIFY(!titlesOf(tasks()).contains(QStringLiteral("Many 1001")));
    // The 99 that found no room are missing from the file, just as tasks deleted here would be. An
    // unchanged ctag and token show that the round did not complete them on the server for that.
    QCOMPARE(ctagOf(roundCalendar), before);
    const RoundOutcome again = syncRound(roundCalendar);
    QCOMPARE(int(again.status), int(RoundOutcome::Status::inStep));
    // The tasks left out are no unfinished business either: the next round is a quiet one and does
    // not fetch them again.
    QCOMPARE(again.requests, 1);
}

// A QCoreApplication without a GUI is enough: the client, the timers and await need its event
// loop, but there is no window, so the suite runs without a display.
QTEST_GUILESS_MAIN(Conformance)
#include "conformance.moc"
