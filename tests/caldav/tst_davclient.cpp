/*
 * Checks a CalDAV client by running it against a fake server and comparing its outcome, and the
 * sequence of HTTP methods it sent, with expected strings. Each row of the large table supplies a
 * handler that plays the server, a password and an action that starts one client call. Results
 * arrive through a callback, so an action passes the client a function built by report(), which
 * turns a value or an error into one line of text, and the test runs the event loop until that
 * text is there. The remaining tests need no server: one expects a refusal, the others check
 * calendar selection and fingerprint parsing.
 */
#include "fakeserver.h"

#include <davclient.h>

#include <QTest>

using namespace caldav;
using namespace caldavtest;

using Report = std::function<void(QString)>;
using Action = std::function<void(DavClient &, Report)>;
// QTest stores table cells as QVariant, so a type used in addColumn() and QFETCH must be known to
// the meta-type system. QList<CalendarInfo> needs no line of its own, because Qt covers a QList
// once its element type is declared.
Q_DECLARE_METATYPE(FakeServer::Handler)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(CalendarInfo)

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators can point out a
// kind added later. Such a kind would fall through to the empty string and show as "error: " with
// nothing after it.
QString kindName(DavError::Kind kind)
{
    switch (kind) {
    case DavError::Kind::none: return QStringLiteral("none");
    case DavError::Kind::unreachable: return QStringLiteral("unreachable");
    case DavError::Kind::timeout: return QStringLiteral("timeout");
    case DavError::Kind::passwordNeeded: return QStringLiteral("password needed");
    case DavError::Kind::passwordRefused: return QStringLiteral("password refused");
    case DavError::Kind::untrusted: return QStringLiteral("untrusted");
    case DavError::Kind::plainHttpRefused: return QStringLiteral("plain HTTP refused");
    case DavError::Kind::preconditionFailed: return QStringLiteral("412");
    case DavError::Kind::tokenRefused: return QStringLiteral("token refused");
    case DavError::Kind::httpStatus: return QStringLiteral("status");
    case DavError::Kind::badAnswer: return QStringLiteral("bad answer");
    }
    return {};
}

// T appears only in the return type and cannot be deduced, so callers name it, as in
// report<Changes>(done, showChanges). Show must accept a T and return a QString.
template <typename T, typename Show>
std::function<void(DavResult<T>)> report(Report done, Show show)
{
    // Both functions are captured by value because the callback may run after the action that made
    // it has returned. The value is read only when the result tests true; otherwise only the
    // error's kind reaches the text, so rows cannot tell apart two errors of one kind.
    return [done, show](DavResult<T> result) {
        done(result ? show(*result.value) : QStringLiteral("error: ") + kindName(result.error.kind));
    };
}

// Items keep the order the client reports them in, so that order is part of what a row expects.
// Empty parts stay visible as gaps: a full listing without a token ends in "removed ; token ;
// full".
QString showChanges(const Changes &c)
{
    QStringList changed;
    for (const ItemRef &item : c.changed)
        changed << item.href + QLatin1Char('=') + item.etag;
    // One arg() call with four strings replaces all markers in a single pass, so a percent sign
    // inside an href or ETag is not mistaken for a marker.
    return QStringLiteral("changed %1; removed %2; token %3%4")
        .arg(changed.join(QLatin1Char(' ')), c.removed.join(QLatin1Char(' ')), c.syncToken,
             c.fullListing ? QStringLiteral("; full") : QString());
}

const QByteArray calendarType = "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>";

// The request is ignored, so the answer is the same whatever the method or path. A row that cares
// how it was asked has to check that in its handler or through the methods column.
HttpAnswer calendarState(const HttpRequest &)
{
    return answer207(multistatus(okProps("/cal/", calendarType + "<d:sync-token>t9</d:sync-token>"
                                                                  "<cs:getctag>c9</cs:getctag>")));
}

// The collection comes first and has no ETag. The expected texts name only a.ics and b.ics, so the
// client must leave the collection itself out of the changes.
HttpAnswer listing(const HttpRequest &)
{
    return answer207(multistatus(okProps("/cal/", calendarType) + okProps("/cal/a.ics", "<d:getetag>\"ea\"</d:getetag>")
                                 + okProps("/cal/b.ics", "<d:getetag>\"eb\"</d:getetag>")));
}

// The user must match settings.user in requests(), and the password must match the one most rows
// pass.
const QString goodAuth = QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("alice:secret").toBase64());

// Only the pointer is captured and it is read when the action runs, so the argument must outlive
// the row. String literals do. The same holds for changes() and put().
Action state(const char *url = "/cal/")
{
    return [url](DavClient &client, Report done) {
        client.collectionState(client.resolve(QString::fromLatin1(url)),
                               report<CollectionState>(done, [](const CollectionState &s) {
                                   return QStringLiteral("token %1 ctag %2").arg(s.syncToken, s.ctag);
                               }));
    };
}

// An empty token stands for a first synchronisation, where there is nothing to compare with.
Action changes(const char *token)
{
    return [token](DavClient &client, Report done) {
        client.changesSince(client.resolve(QStringLiteral("/cal/")), QString::fromLatin1(token),
                            report<Changes>(done, showChanges));
    };
}

Action fetch(QStringList hrefs)
{
    return [hrefs](DavClient &client, Report done) {
        client.fetch(client.resolve(QStringLiteral("/cal/")), hrefs,
                     report<QList<FetchedItem>>(done, [](const QList<FetchedItem> &items) {
                         // An item that is gone has neither ETag nor data, so its text ends in two
                         // blanks: "/cal/b.ics 404  ".
                         QStringList shown;
                         for (const FetchedItem &item : items)
                             shown << QStringLiteral("%1 %2 %3 %4")
                                          .arg(item.href)
                                          .arg(item.status)
                                          .arg(item.etag, QString::fromUtf8(item.data));
                         return shown.join(QLatin1String(", "));
                     }));
    };
}

// The ETag selects the condition that the rows expect on the request: empty means the item must
// not exist yet, anything else means it must still have that ETag.
Action put(const char *etag)
{
    return [etag](DavClient &client, Report done) {
        client.put(client.resolve(QStringLiteral("/cal/n.ics")), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
                   QString::fromLatin1(etag), report<Written>(done, [](const Written &w) {
                       return QStringLiteral("written %1 %2").arg(w.status).arg(w.etag);
                   }));
    };
}

} // namespace

// QTest calls a slot ending in _data first to fill the table, then runs the slot of the same name
// once for each row. Neither is called from this code, so the names must stay in step.
class tst_DavClient : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void plainHttpToAnotherMachine();
    void tolvanesCalendar_data();
    void tolvanesCalendar();
    void fingerprint_data();
    void fingerprint();
};

// Values in a row must follow the order of the addColumn() calls, and the column names must match
// those in requests(). The methods column lists requests in order of arrival, which also pins down
// retries, fallbacks and batches.
void tst_DavClient::requests_data()
{
    QTest::addColumn<FakeServer::Handler>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("methods");
    const QString secret = QStringLiteral("secret");

    // --- every answer that is not the calendar is an error ---------------------
    QTest::newRow("the state of a calendar") << FakeServer::Handler(calendarState) << secret << state()
                                             << QStringLiteral("token t9 ctag c9") << QStringLiteral("PROPFIND");
    // A success status alone proves nothing, since a login or welcome page also comes with 200.
    // PROPFIND is answered with 207.
    QTest::newRow("an HTML page with 200 is an error")
        << FakeServer::Handler([](const HttpRequest &) {
               return HttpAnswer{200, "<html><body>Welcome</body></html>", {{"Content-Type", "text/html"}}, false};
           })
        << secret << state() << QStringLiteral("error: bad answer") << QStringLiteral("PROPFIND");
    // Here the status is right and only the body is wrong, so the body has to be checked as well.
    QTest::newRow("a 207 that is no multistatus is an error")
        << FakeServer::Handler([](const HttpRequest &) { return answer207("Maintenance"); }) << secret << state()
        << QStringLiteral("error: bad answer") << QStringLiteral("PROPFIND");
    QTest::newRow("a 500 is an error") << FakeServer::Handler([](const HttpRequest &) {
        return HttpAnswer{500, "oops", {}, false};
    }) << secret << state() << QStringLiteral("error: status") << QStringLiteral("PROPFIND");
    // The last member set to true plays the silent server. The client gives up after the 500 ms
    // set in requests(), well inside the five seconds QTRY_VERIFY waits by default.
    QTest::newRow("a server that never answers times out")
        << FakeServer::Handler([](const HttpRequest &) { return HttpAnswer{0, {}, {}, true}; }) << secret << state()
        << QStringLiteral("error: timeout") << QStringLiteral("PROPFIND");
    // The answer is well formed, but the resource type lacks the calendar element, so only a look
    // at that property can reject it.
    QTest::newRow("a folder that is no calendar is an error")
        << FakeServer::Handler([](const HttpRequest &) {
               return answer207(multistatus(okProps("/cal/", "<d:resourcetype><d:collection/></d:resourcetype>")));
           })
        << secret << state() << QStringLiteral("error: bad answer") << QStringLiteral("PROPFIND");
    // calendarState() would answer a GET just as well, so only the methods column shows that the
    // second request kept its method.
    QTest::newRow("a redirected PROPFIND is sent again as a PROPFIND")
        << FakeServer::Handler([](const HttpRequest &r) {
               // The Location is a bare path and has to be resolved against the address of the
               // request.
               if (r.path == "/old/")
                   return HttpAnswer{301, {}, {{"Location", "/cal/"}}, false};
               return calendarState(r);
           })
        << secret << state("/old/") << QStringLiteral("token t9 ctag c9") << QStringLiteral("PROPFIND PROPFIND");

    // The target is a different host from the fake server. Following it could hand the user's
    // credentials to a server the user never named.
    QTest::newRow("a redirect to another server is not followed")
        << FakeServer::Handler([](const HttpRequest &) {
               return HttpAnswer{302, {}, {{"Location", "http://127.0.0.2:8080/cal/"}}, false};
           })
        << secret << state("/old/") << QStringLiteral("error: bad answer") << QStringLiteral("PROPFIND");

    // --- the password -----------------------------------------------------------
    const auto basic = [](const HttpRequest &r) {
        // A request without the header yields an empty value and gets the 401 with its challenge,
        // just like a wrong password. That is why the accepted password still takes two requests:
        // one unauthenticated, one with credentials.
        if (QString::fromLatin1(r.headers.value("authorization")) != goodAuth)
            return HttpAnswer{401, {}, {{"WWW-Authenticate", "Basic realm=\"tasks\""}}, false};
        return calendarState(r);
    };
    QTest::newRow("the right password is taken") << FakeServer::Handler(basic) << secret << state()
                                                 << QStringLiteral("token t9 ctag c9")
                                                 << QStringLiteral("PROPFIND PROPFIND");
    // The second 401 ends the attempt. A third PROPFIND in the list would mean the client keeps
    // repeating a password already turned down.
    QTest::newRow("a wrong password is refused") << FakeServer::Handler(basic) << QStringLiteral("wrong") << state()
                                                 << QStringLiteral("error: password refused")
                                                 << QStringLiteral("PROPFIND PROPFIND");
    // With a null password there is nothing to answer the challenge with, so one request is sent
    // and the error differs from that of a refused password.
    QTest::newRow("no password is asked for") << FakeServer::Handler(basic) << QString() << state()
                                              << QStringLiteral("error: password needed") << QStringLiteral("PROPFIND");

    // --- changes ----------------------------------------------------------------------
    QTest::newRow("changes and removals since a token")
        << FakeServer::Handler([](const HttpRequest &) {
               // A 404 inside a sync report marks a removed item, not a failure. The last argument
               // of multistatus() is the new token, seen again as "token t2".
               return answer207(multistatus(okProps("/cal/a.ics", "<d:getetag>\"ea2\"</d:getetag>")
                                                + "<d:response><d:href>/cal/b.ics</d:href>"
                                                  "<d:status>HTTP/1.1 404 Not Found</d:status></d:response>",
                                            "t2"));
           })
        << secret << changes("t1") << QStringLiteral("changed /cal/a.ics=\"ea2\"; removed /cal/b.ics; token t2")
        << QStringLiteral("REPORT");
    // Only REPORT is refused; other requests get the listing, so the client can recover with a
    // PROPFIND.
    const auto refusing = [](int status) {
        return FakeServer::Handler([status](const HttpRequest &r) {
            if (r.method == "REPORT")
                return HttpAnswer{status, "<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>", {}, false};
            return listing(r);
        });
    };
    // The listing carries no sync token, hence the empty token. It cannot name removed items
    // either, so the "full" mark tells the caller that the list is complete and not a set of
    // differences.
    QTest::newRow("a token refused with 403 lists every item")
        << refusing(403) << secret << changes("t1")
        << QStringLiteral("changed /cal/a.ics=\"ea\" /cal/b.ics=\"eb\"; removed ; token ; full")
        << QStringLiteral("REPORT PROPFIND");
    // The same fallback is expected for a 500 here, although a 500 to the PROPFIND for the state
    // is a plain error.
    QTest::newRow("a token refused with 500 lists every item")
        << refusing(500) << secret << changes("t1")
        << QStringLiteral("changed /cal/a.ics=\"ea\" /cal/b.ics=\"eb\"; removed ; token ; full")
        << QStringLiteral("REPORT PROPFIND");
    QTest::newRow("no token lists every item") << FakeServer::Handler(listing) << secret << changes("")
                                               << QStringLiteral(
                                                      "changed /cal/a.ics=\"ea\" /cal/b.ics=\"eb\"; removed ; token ; full")
                                               << QStringLiteral("PROPFIND");
    // The refusal has no body this time and must still lead to the listing. The page that follows
    // must not count as a listing of nothing, which would look as if every item had been deleted.
    QTest::newRow("a listing that is an HTML page is an error")
        << FakeServer::Handler([](const HttpRequest &r) {
               if (r.method == "REPORT")
                   return HttpAnswer{403, {}, {}, false};
               return HttpAnswer{200, "<html></html>", {}, false};
           })
        << secret << changes("t1") << QStringLiteral("error: bad answer") << QStringLiteral("REPORT PROPFIND");
    // A 200 is no refusal, so the client must stop after the REPORT and not fall back to a
    // listing.
    QTest::newRow("an HTML page for the changes is an error, not a refused token")
        << FakeServer::Handler([](const HttpRequest &) { return HttpAnswer{200, "<html></html>", {}, false}; })
        << secret << changes("t1") << QStringLiteral("error: bad answer") << QStringLiteral("REPORT");
    // A 507 on the collection's own href means the server cut the answer short. The first REPORT,
    // with t1, gives a.ics and t2; the second, with t2, gives b.ics and t3. The result joins both
    // items, keeps the last token and is not marked full.
    QTest::newRow("a 507 goes on from its token")
        << FakeServer::Handler([](const HttpRequest &r) {
               // The match is on the literal text, so it depends on the client writing the d
               // prefix and no blanks inside the element.
               if (r.body.contains("<d:sync-token>t1<"))
                   return answer207(multistatus(okProps("/cal/a.ics", "<d:getetag>\"ea\"</d:getetag>")
                                                    + "<d:response><d:href>/cal/</d:href><d:status>HTTP/1.1 507 "
                                                      "Insufficient Storage</d:status></d:response>",
                                                "t2"));
               return answer207(multistatus(okProps("/cal/b.ics", "<d:getetag>\"eb\"</d:getetag>"), "t3"));
           })
        << secret << changes("t1") << QStringLiteral("changed /cal/a.ics=\"ea\" /cal/b.ics=\"eb\"; removed ; token t3")
        << QStringLiteral("REPORT REPORT");

    // --- fetching -------------------------------------------------------------------------
    const auto multiget = [](const HttpRequest &r) {
        // A request with a Depth header is turned down, so the rows using this handler also check
        // that the client sends none.
        if (r.headers.contains("depth"))
            return HttpAnswer{400, {}, {}, false};
        QByteArray inner;
        // Just these three items are known. Any other href is passed over without a response,
        // which is what the row asking for x.ics relies on.
        for (const char *name : {"a", "b", "c"}) {
            const QByteArray href = QByteArray("/cal/") + name + ".ics";
            if (!r.body.contains("<d:href>" + href + "</d:href>"))
                continue;
            if (QByteArray(name) == "b")
                inner += "<d:response><d:href>" + href + "</d:href><d:status>HTTP/1.1 404 Not Found</d:status>"
                                                         "</d:response>";
            else
                inner += okProps(href, "<d:getetag>\"e" + QByteArray(name) + "\"</d:getetag><c:calendar-data>"
                                           + "text " + name + "</c:calendar-data>");
        }
        return answer207(multistatus(inner));
    };
    // The batch size is 2, so three hrefs need two requests: a and b, then c. The 404 for b is a
    // proper answer and is reported as an item.
    QTest::newRow("items are fetched in batches")
        << FakeServer::Handler(multiget) << secret
        << fetch({QStringLiteral("/cal/a.ics"), QStringLiteral("/cal/b.ics"), QStringLiteral("/cal/c.ics")})
        << QStringLiteral("/cal/a.ics 200 \"ea\" text a, /cal/b.ics 404  , /cal/c.ics 200 \"ec\" text c")
        << QStringLiteral("REPORT REPORT");
    // Silence about x.ics differs from a 404 for it: the whole fetch fails, and a.ics is not
    // delivered as a partial result.
    QTest::newRow("an item the answer leaves out is an error")
        << FakeServer::Handler(multiget) << secret << fetch({QStringLiteral("/cal/a.ics"), QStringLiteral("/cal/x.ics")})
        << QStringLiteral("error: bad answer") << QStringLiteral("REPORT");

    // --- writing ------------------------------------------------------------------------------
    const auto conditional = [](const HttpRequest &r) {
        // This comes before the conditions, so a wrong content type shows as "error: status" in
        // any row that uses this handler.
        if (r.headers.value("content-type") != "text/calendar; charset=utf-8")
            return HttpAnswer{415, {}, {}, false};
        if (r.headers.value("if-none-match") == "*")
            return HttpAnswer{201, {}, {{"ETag", "\"new\""}}, false};
        if (r.headers.value("if-match") == "\"e1\"")
            return HttpAnswer{204, {}, {{"ETag", "\"e2\""}}, false};
        // Reached for a stale ETag and also for a PUT with no condition at all, so a client that
        // forgot the header would fail the rows for new and changed items.
        return HttpAnswer{412, {}, {}, false};
    };
    QTest::newRow("a new item is put with If-None-Match") << FakeServer::Handler(conditional) << secret << put("")
                                                          << QStringLiteral("written 201 \"new\"")
                                                          << QStringLiteral("PUT");
    QTest::newRow("a changed item is put with If-Match") << FakeServer::Handler(conditional) << secret << put("\"e1\"")
                                                         << QStringLiteral("written 204 \"e2\"") << QStringLiteral("PUT");
    QTest::newRow("a stale ETag is a 412") << FakeServer::Handler(conditional) << secret << put("\"old\"")
                                           << QStringLiteral("error: 412") << QStringLiteral("PUT");
    // The outer status looks like success; the failure is only in the status of the inner
    // response.
    QTest::newRow("a 207 with an inner 412 is a 412")
        << FakeServer::Handler([](const HttpRequest &) {
               return answer207(multistatus("<d:response><d:href>/cal/n.ics</d:href><d:status>HTTP/1.1 412 "
                                            "Precondition Failed</d:status></d:response>"));
           })
        << secret << put("") << QStringLiteral("error: 412") << QStringLiteral("PUT");
    // The handler accepts only "e1" while the action sends "old", so the delete has to carry the
    // ETag in If-Match and report the 412.
    QTest::newRow("a stale delete is a 412")
        << FakeServer::Handler([](const HttpRequest &r) {
               return HttpAnswer{r.headers.value("if-match") == "\"e1\"" ? 204 : 412, {}, {}, false};
           })
        << secret << Action([](DavClient &client, Report done) {
               client.remove(client.resolve(QStringLiteral("/cal/n.ics")), QStringLiteral("\"old\""),
                             report<bool>(done, [](bool) { return QStringLiteral("removed"); }));
           })
        << QStringLiteral("error: 412") << QStringLiteral("DELETE");
    QTest::newRow("a calendar for tasks is made")
        << FakeServer::Handler([](const HttpRequest &r) {
               // The body is searched as text, so prefix, quotes and spacing count. Any mention of
               // VEVENT is rejected, because the calendar must hold tasks only.
               const bool ok = r.body.contains("<c:comp name=\"VTODO\"/>") && !r.body.contains("VEVENT")
                               && r.body.contains("<d:displayname>Tolvane</d:displayname>");
               return HttpAnswer{ok ? 201 : 400, {}, {}, false};
           })
        << secret << Action([](DavClient &client, Report done) {
               client.makeCalendar(client.resolve(QStringLiteral("/home/tolvane/")), QStringLiteral("Tolvane"),
                                   report<bool>(done, [](bool) { return QStringLiteral("made"); }));
           })
        << QStringLiteral("made") << QStringLiteral("MKCALENDAR");

    // --- discovery ------------------------------------------------------------------------------
    QTest::newRow("discovery from the server's address")
        << FakeServer::Handler([](const HttpRequest &r) {
               // Each answer leads to the next request: the well-known path redirects to /dav/,
               // which names the principal, which names the home, whose listing shows the
               // calendars. That makes four PROPFINDs, the redirected one included. Whatever path
               // is not matched here gets the home's listing.
               if (r.path == "/.well-known/caldav")
                   return HttpAnswer{301, {}, {{"Location", "/dav/"}}, false};
               if (r.path == "/dav/")
                   return answer207(multistatus(okProps("/dav/", "<d:current-user-principal><d:href>/p/alice/"
                                                                 "</d:href></d:current-user-principal>")));
               if (r.path == "/p/alice/")
                   return answer207(multistatus(okProps("/p/alice/", "<c:calendar-home-set><d:href>/h/alice/"
                                                                     "</d:href></c:calendar-home-set>")));
               const QByteArray write = "<d:current-user-privilege-set><d:privilege><d:write/></d:privilege>"
                                        "</d:current-user-privilege-set>";
               const QByteArray read = "<d:current-user-privilege-set><d:privilege><d:read/></d:privilege>"
                                       "</d:current-user-privilege-set>";
               const auto comps = [](const char *name) {
                   return "<c:supported-calendar-component-set><c:comp name=\"" + QByteArray(name)
                       + "\"/></c:supported-calendar-component-set>";
               };
               // The home is a plain collection and is not counted, which leaves three calendars.
               // Only tasks/ is usable: events/ does not take VTODO and shared/ grants no write
               // privilege. Hence "Tasks of 3".
               return answer207(multistatus(
                   okProps("/h/alice/", "<d:resourcetype><d:collection/></d:resourcetype>")
                   + okProps("/h/alice/tasks/", calendarType + comps("VTODO") + write + "<d:displayname>Tasks</d:displayname>")
                   + okProps("/h/alice/events/", calendarType + comps("VEVENT") + write)
                   + okProps("/h/alice/shared/", calendarType + comps("VTODO") + read)));
           })
        << secret << Action([](DavClient &client, Report done) {
               client.discover(report<Discovery>(done, [](const Discovery &d) {
                   QStringList usable;
                   for (const CalendarInfo &c : d.usable())
                       usable << c.url.path() + QLatin1Char(' ') + c.displayName;
                   return QStringLiteral("%1 %2: %3 of %4")
                       .arg(d.principal.path(), d.home.path(), usable.join(QLatin1Char(',')))
                       .arg(d.calendars.size());
               }));
           })
        << QStringLiteral("/p/alice/ /h/alice/: /h/alice/tasks/ Tasks of 3")
        << QStringLiteral("PROPFIND PROPFIND PROPFIND PROPFIND");
}

// The action only starts the call. Server, client and result are locals that must stay alive until
// the wait is over, since the callback writes to result by reference.
void tst_DavClient::requests()
{
    QFETCH(FakeServer::Handler, server);
    QFETCH(QString, password);
    QFETCH(Action, action);
    FakeServer fake(server);
    ServerSettings settings;
    settings.url = QUrl(QString::fromLatin1(fake.url()));
    settings.user = QStringLiteral("alice");
    settings.password = password;
    settings.timeoutMs = 500;
    // Small enough that the three hrefs of the batch row do not fit into one request.
    settings.multigetBatch = 2;
    DavClient client(settings);
    // An optional tells "no callback yet" apart from a callback that delivered an empty text.
    std::optional<QString> result;
    action(client, [&](QString text) { result = text; });
    // Runs the event loop while waiting, which both the client and the fake server need to make
    // progress.
    QTRY_VERIFY(result);
    QTEST(*result, "expected");
    QStringList methods;
    for (const HttpRequest &request : fake.requests)
        methods << QString::fromLatin1(request.method);
    QTEST(methods.join(QLatin1Char(' ')), "methods");
    // Bodies other than that of a PUT are XML and must be labelled so. A PUT carries calendar
    // text, whose type the handler for conditional writes checks.
    for (const HttpRequest &request : fake.requests) {
        if (!request.body.isEmpty() && request.method != "PUT")
            QCOMPARE(request.headers.value("content-type"), QByteArray("application/xml; charset=utf-8"));
    }
}

// The address belongs to a range reserved for documentation, so no real machine is meant to
// answer. The refusal has to come from the client itself; an attempted connection would end in
// another kind of error.
void tst_DavClient::plainHttpToAnotherMachine()
{
    ServerSettings settings;
    settings.url = QUrl(QStringLiteral("http://192.0.2.7/cal/"));
    DavClient client(settings);
    std::optional<QString> result;
    state()(client, [&](QString text) { result = text; });
    QTRY_VERIFY(result);
    QCOMPARE(*result, QStringLiteral("error: plain HTTP refused"));
}

void tst_DavClient::tolvanesCalendar_data()
{
    // "found" is the path of the calendar chosen from the list, empty if none fits. "place" is the
    // path a newly made calendar would get, computed whether or not one was found.
    QTest::addColumn<QList<CalendarInfo>>("calendars");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("place");
    // Paths are relative to the same home address that tolvanesCalendar() sets; the two have to
    // agree for the check on taken paths to mean anything.
    const auto calendar = [](const char *path, const char *name, bool todos, bool writable) {
        CalendarInfo info;
        info.url = QUrl(QStringLiteral("https://dav.example/home/") + QLatin1String(path));
        info.displayName = QLatin1String(name);
        info.holdsTodos = todos;
        info.writable = writable;
        return info;
    };
    QTest::newRow("none yet") << QList<CalendarInfo>{calendar("tasks/", "Tasks", true, true)} << QString()
                              << QStringLiteral("/home/tolvane/");
    // The choice goes by display name, as the path x1/ says nothing. The default place is still
    // free, so it comes back without a suffix.
    QTest::newRow("the one named Tolvane")
        << QList<CalendarInfo>{calendar("tasks/", "Tasks", true, true), calendar("x1/", "Tolvane", true, true)}
        << QStringLiteral("/home/x1/") << QStringLiteral("/home/tolvane/");
    // The first lacks tasks and the second is read only, so neither is chosen despite the matching
    // name. The path tolvane/ is taken all the same, so the new place becomes tolvane-2/.
    QTest::newRow("not one for events alone or read only")
        << QList<CalendarInfo>{calendar("tolvane/", "Tolvane", false, true), calendar("t2/", "Tolvane", true, false)}
        << QString() << QStringLiteral("/home/tolvane-2/");
}

void tst_DavClient::tolvanesCalendar()
{
    QFETCH(QList<CalendarInfo>, calendars);
    Discovery found;
    found.home = QUrl(QStringLiteral("https://dav.example/home/"));
    found.calendars = calendars;
    // An empty QUrl has an empty path, which compares equal to the null QString in the rows where
    // nothing is found.
    QTEST(tolvaneCalendar(found).value_or(QUrl()).path(), "found");
    QTEST(newCalendarUrl(found).path(), "place");
}

void tst_DavClient::fingerprint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // 16 digits repeated four times give 64, the hex form of a 32-byte digest.
    const QString hex = QStringLiteral("0123456789abcdef").repeated(4);
    QTest::newRow("plain hex") << hex << true;
    // A round trip: what formatFingerprint() produces must be accepted again and give the same
    // bytes.
    QTest::newRow("upper case with colons")
        << DavClient::formatFingerprint(QByteArray::fromHex(hex.toLatin1())) << true;
    // 62 digits are 31 whole bytes of valid hex, so only the length can reject them.
    QTest::newRow("too short") << hex.left(62) << false;
    // The length is right at 64 characters, but the last is no hex digit. QByteArray::fromHex()
    // alone would not do: it skips the g and still makes 32 bytes of the other 63 digits.
    QTest::newRow("not hex") << hex.left(63) + QLatin1Char('g') << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_DavClient::fingerprint()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const QByteArray digest = DavClient::normalizeFingerprint(text);
    // Validity is read from the size alone: 32 bytes mean accepted, any other size means rejected.
    QCOMPARE(digest.size() == 32, valid);
    if (valid)
        QCOMPARE(digest.toHex(), QStringLiteral("0123456789abcdef").repeated(4).toLatin1());
}

// Provides a QCoreApplication, whose event loop the network code needs, without requiring a
// display. The moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_DavClient)
#include "tst_davclient.moc"
