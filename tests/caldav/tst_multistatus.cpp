/*
 * Checks how parseMultistatus() turns the XML body of a WebDAV reply into a list of responses, and
 * how statusOf() takes the number out of a status line. A body that is not a complete DAV:
 * multistatus must give an error and no responses. Good bodies are checked by looking properties
 * up under their qualified name, namespace and local name together, so the prefixes a server picks
 * have no effect.
 */
#include <multistatus.h>

#include <QTest>

using namespace caldav;

class tst_Multistatus : public QObject {
    Q_OBJECT

private slots:
    void notMultistatus_data();
    void notMultistatus();
    void prefixesDoNotMatter_data();
    void prefixesDoNotMatter();
    void statuses();
    void statusLine_data();
    void statusLine();
};

void tst_Multistatus::notMultistatus_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("an HTML page") << QByteArray("<!DOCTYPE html><html><body>Sign in</body></html>");
    QTest::newRow("an empty body") << QByteArray();
    // The local name is right and the namespace is not. An element counts only when both match.
    QTest::newRow("a multistatus in another namespace")
        << QByteArray("<multistatus xmlns=\"urn:other\"><response/></multistatus>");
    // Here the namespace is right, but the root is an error element and not a multistatus.
    QTest::newRow("a DAV error") << QByteArray("<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>");
    // The first response is complete and the second is cut off. Handing out the first alone would
    // make a broken reply look like a shorter list, so the whole body is refused.
    QTest::newRow("broken XML after a response")
        << QByteArray("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a</d:href><d:status>HTTP/1.1 200 OK"
                      "</d:status></d:response><d:response>");
    QTest::newRow("plain text") << QByteArray("Internal error");
}

void tst_Multistatus::notMultistatus()
{
    QFETCH(QByteArray, body);
    const Multistatus ms = parseMultistatus(body);
    QVERIFY(!ms);
    // The error flag alone is not enough: responses read before the fault must be gone too, in
    // case a caller looks at the list.
    QVERIFY(ms.responses.isEmpty());
}

void tst_Multistatus::prefixesDoNotMatter_data()
{
    QTest::addColumn<QByteArray>("body");
    // Both rows carry the same reply, once with DAV: as the default namespace and once with
    // generated prefixes, so a single set of expectations serves both.
    QTest::newRow("default namespace and C:")
        << QByteArray("<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
                      "<response><href>/alice/tasks/</href><propstat><prop><resourcetype><collection/>"
                      "<C:calendar/></resourcetype><getetag>\"e1\"</getetag><C:supported-calendar-component-set>"
                      "<C:comp name=\"VTODO\"/></C:supported-calendar-component-set></prop>"
                      "<status>HTTP/1.1 200 OK</status></propstat></response>"
                      "<sync-token>http://example/sync/7</sync-token></multistatus>");
    // The component name is in lower case in this row, and the test still expects VTODO: the
    // parser brings component names to upper case.
    QTest::newRow("ns0: and ns1:")
        << QByteArray("<ns0:multistatus xmlns:ns0=\"DAV:\" xmlns:ns1=\"urn:ietf:params:xml:ns:caldav\">"
                      "<ns0:response><ns0:href>/alice/tasks/</ns0:href><ns0:propstat><ns0:prop><ns0:resourcetype>"
                      "<ns0:collection/><ns1:calendar/></ns0:resourcetype><ns0:getetag>\"e1\"</ns0:getetag>"
                      "<ns1:supported-calendar-component-set><ns1:comp name=\"vtodo\"/>"
                      "</ns1:supported-calendar-component-set></ns0:prop><ns0:status>HTTP/1.1 200 OK</ns0:status>"
                      "</ns0:propstat></ns0:response><ns0:sync-token>http://example/sync/7</ns0:sync-token>"
                      "</ns0:multistatus>");
}

void tst_Multistatus::prefixesDoNotMatter()
{
    QFETCH(QByteArray, body);
    const Multistatus ms = parseMultistatus(body);
    QVERIFY2(ms, qPrintable(ms.error));
    QCOMPARE(ms.syncToken, QStringLiteral("http://example/sync/7"));
    QCOMPARE(ms.responses.size(), 1);
    const DavResponse &r = ms.responses.first();
    QCOMPARE(r.href, QStringLiteral("/alice/tasks/"));
    const Property *type = r.found(qualified(davNs, QStringLiteral("resourcetype")));
    QVERIFY(type);
    // The kind of a collection is told by the empty elements inside resourcetype, so the parser
    // records the qualified names of a property's children besides its text.
    QVERIFY(type->children.contains(qualified(caldavNs, QStringLiteral("calendar"))));
    QCOMPARE(r.found(qualified(davNs, QStringLiteral("getetag")))->text, QStringLiteral("\"e1\""));
    QCOMPARE(r.found(qualified(caldavNs, QStringLiteral("supported-calendar-component-set")))->compNames,
             QStringList{QStringLiteral("VTODO")});
}

void tst_Multistatus::statuses()
{
    // Three response elements give four entries. The first one names two hrefs with a single
    // status, and each href becomes a response of its own.
    const QByteArray body =
        "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
        "<d:response><d:href>/c/a.ics</d:href><d:href>/c/b.ics</d:href><d:status>HTTP/1.1 404 Not Found</d:status>"
        "</d:response>"
        "<d:response><d:href>/c/d.ics</d:href>"
        "<d:propstat><d:prop><d:getetag>\"x\"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
        "<d:propstat><d:prop><c:calendar-data/></d:prop><d:status>HTTP/1.1 403 Forbidden</d:status></d:propstat>"
        "</d:response>"
        "<d:response><d:href>/c/e.ics</d:href><d:status>HTTP/1.1 412 Precondition Failed</d:status>"
        "<d:error><c:valid-calendar-data/></d:error></d:response>"
        "</d:multistatus>";
    const Multistatus ms = parseMultistatus(body);
    QVERIFY(ms);
    QCOMPARE(ms.responses.size(), 4);
    QCOMPARE(ms.responses[0].href, QStringLiteral("/c/a.ics"));
    QCOMPARE(ms.responses[1].href, QStringLiteral("/c/b.ics"));
    QCOMPARE(ms.responses[1].status, 404);
    QVERIFY(ms.responses[2].found(qualified(davNs, QStringLiteral("getetag"))));
    // found() skips a property whose propstat reports a failure. It is still kept in properties
    // with its own status, here 403, so a refused property can be told from one the server never
    // mentioned.
    QVERIFY(!ms.responses[2].found(qualified(caldavNs, QStringLiteral("calendar-data"))));
    QCOMPARE(ms.responses[2].properties.value(qualified(caldavNs, QStringLiteral("calendar-data"))).status, 403);
    QCOMPARE(ms.responses[3].status, 412);
    // The elements inside error are kept by qualified name, which tells why the server answered
    // 412.
    QCOMPARE(ms.responses[3].errors, QStringList{qualified(caldavNs, QStringLiteral("valid-calendar-data"))});
}

void tst_Multistatus::statusLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("status");
    QTest::newRow("HTTP/1.1 200 OK") << QStringLiteral("HTTP/1.1 200 OK") << 200;
    // Space around the line and a double space before the number are accepted, as can occur when a
    // server indents its XML.
    QTest::newRow("spaces around") << QStringLiteral("\n  HTTP/1.1  507 Insufficient Storage ") << 507;
    QTest::newRow("no reason") << QStringLiteral("HTTP/1.0 404") << 404;
    // 0 means that no status was found. The number alone is not taken; the HTTP version has to
    // come before it.
    QTest::newRow("no HTTP version") << QStringLiteral("200 OK") << 0;
    QTest::newRow("no number") << QStringLiteral("HTTP/1.1 OK") << 0;
}

void tst_Multistatus::statusLine()
{
    QFETCH(QString, line);
    QTEST(statusOf(line), "status");
}

QTEST_GUILESS_MAIN(tst_Multistatus)
#include "tst_multistatus.moc"
