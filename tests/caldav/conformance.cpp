// The client against a real server, run by scripts/ci.d/66-caldav.sh once
// for each server with the same steps; a scripted phone (phone.py, through
// python3-caldav) changes the calendar from the other side. The steps run in
// order and build on each other. The environment names the server:
//   DAV_URL, DAV_USER, DAV_PASSWORD (empty: the server asks none), DAV_PHONE,
//   DAV_HTML_URL, DAV_TEXT207_URL, DAV_SILENT_URL (servers that answer a
//   login page, a 207 of text, nothing), DAV_TLS_URL and DAV_TLS_FINGERPRINT
//   (the server behind a self-signed certificate).

#include "caldavtest.h"

#include <codepage.h>
#include <davclient.h>
#include <taskmapping.h>

#include <QProcess>
#include <QTest>
#include <QUuid>

using namespace caldav;
using namespace caldavtest;

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

template <typename T, typename Call>
DavResult<T> await(Call call, int ms = 30000)
{
    std::optional<DavResult<T>> result;
    call([&](DavResult<T> r) { result = std::move(r); });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, ms))
        return {std::nullopt, {DavError::Kind::timeout, 0, QStringLiteral("the test waited in vain")}};
    return std::move(*result);
}

ServerSettings settingsFor(const QString &url, const QString &password)
{
    ServerSettings settings;
    settings.url = QUrl(url);
    settings.user = env("DAV_USER");
    settings.password = password;
    settings.timeoutMs = 20000;
    return settings;
}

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

class Conformance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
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

private:
    QString phone(const QStringList &args);
    Changes changesFrom(const QString &token);
    FetchedItem fetchOne(const QString &href);

    std::unique_ptr<DavClient> client;
    QUrl calendar;
    QString token;
    QHash<QString, QString> hrefOf; // uid -> href
    QHash<QString, QString> etagOf; // href -> etag
};

void Conformance::initTestCase()
{
    liveInBerlin();
    if (env("DAV_URL").isEmpty() || env("DAV_PHONE").isEmpty())
        QFAIL("DAV_URL and DAV_PHONE name the server and the phone (scripts/ci.d/66-caldav.sh)");
    client = std::make_unique<DavClient>(settingsFor(env("DAV_URL"), env("DAV_PASSWORD")));
}

QString Conformance::phone(const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{env("DAV_PHONE"), env("DAV_URL"), env("DAV_USER"), env("DAV_PASSWORD"),
                              calendar.toString()}
                      + args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("phone failed");
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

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

    calendar = found.value->home.resolved(
        QUrl(QStringLiteral("tolvane-%1/").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8))));
    const DavResult<bool> made =
        await<bool>([&](auto done) { client->makeCalendar(calendar, QStringLiteral("Tolvane"), done); });
    QVERIFY2(made, qPrintable(made.error.message));

    const DavResult<Discovery> again = await<Discovery>([&](auto done) { client->discover(done); });
    QVERIFY2(again, qPrintable(again.error.message));
    bool listed = false;
    for (const CalendarInfo &info : again.value->usable())
        listed = listed || (info.url.path() == calendar.path() && info.displayName == QLatin1String("Tolvane"));
    QVERIFY2(listed, qPrintable(calendar.toString()));

    const DavResult<CollectionState> state =
        await<CollectionState>([&](auto done) { client->collectionState(calendar, done); });
    QVERIFY2(state, qPrintable(state.error.message));
    QVERIFY(!state.value->syncToken.isEmpty() || !state.value->ctag.isEmpty());
    token = state.value->syncToken;
}

void Conformance::firstUploadAndItsRetry()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CalendarObject item = CalendarObject::create(QStringLiteral("tolvane-first"), now);
    QVERIFY(patchTask(item, task(QStringLiteral("First upload"), 8, 17), now));
    const QUrl url = calendar.resolved(QUrl(QStringLiteral("tolvane-first.ics")));
    const DavResult<Written> put = await<Written>([&](auto done) { client->put(url, item.text(), {}, done); });
    QVERIFY2(put, qPrintable(put.error.message));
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
    QVERIFY(state.value->syncToken != token);
    token = state.value->syncToken;
}

void Conformance::whatThePhoneAdds_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QDateTime>("local");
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
    QCOMPARE(changes.changed.size(), 1);
    QCOMPARE(changes.changed.first().href, hrefOf[QStringLiteral("phone-utc")]);
    const FetchedItem done = fetchOne(changes.changed.first().href);
    const CalendarObject::Parsed parsed = CalendarObject::parse(done.data);
    QVERIFY(parsed);
    QVERIFY(parsed.object->isDone());
    QCOMPARE(changes.removed, QStringList{hrefOf[QStringLiteral("phone-floating")]});
    etagOf.remove(hrefOf.take(QStringLiteral("phone-floating")));

    // Nothing changed since: nothing to tell.
    const Changes none = changesFrom(token);
    QVERIFY(none.changed.isEmpty());
    QVERIFY(none.removed.isEmpty());
    QVERIFY(!none.syncToken.isEmpty());
}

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
    const DavResult<bool> stale =
        await<bool>([&](auto done) { client->remove(client->resolve(href), QStringLiteral("\"stale\""), done); });
    QCOMPARE(int(stale.error.kind), int(DavError::Kind::preconditionFailed));
    const DavResult<bool> removed =
        await<bool>([&](auto done) { client->remove(client->resolve(href), current.etag, done); });
    QVERIFY2(removed, qPrintable(removed.error.message));
    QCOMPARE(fetchOne(href).status, 404);
    const Changes changes = changesFrom(token);
    QVERIFY(changes.removed.contains(href));
}

void Conformance::aWrongPassword()
{
    if (env("DAV_PASSWORD").isEmpty())
        QSKIP("this server asks for no password");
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
    other.fingerprint[0] = char(other.fingerprint[0] ^ 1);
    DavClient wrongPin(other);
    const DavResult<Discovery> stillRefused = await<Discovery>([&](auto done) { wrongPin.discover(done); });
    QCOMPARE(int(stillRefused.error.kind), int(DavError::Kind::untrusted));
}

QTEST_GUILESS_MAIN(Conformance)
#include "conformance.moc"
