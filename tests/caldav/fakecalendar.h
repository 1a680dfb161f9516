#pragma once

// One calendar on a FakeServer that keeps its items, as a CalDAV server
// would: the Depth-0 state, the ETag listing, sync-collection from a
// token, calendar-multiget, conditional PUT and DELETE. A test changes the
// items as a phone would (put, edit, remove) and turns on the failures it
// needs.

#include "fakeserver.h"

#include <QCryptographicHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace caldavtest {

class FakeCalendar {
public:
    struct Item {
        QByteArray etag;
        QByteArray text;
    };

    QByteArray path = "/cal/";
    QMap<QByteArray, Item> items; // by path
    int version = 1;
    QMap<QByteArray, int> changedAt; // path -> version of its last change

    // Failures to answer with.
    bool gone = false;          // the calendar is no longer there: 404
    bool refuseToken = false;   // sync-collection answers 403
    int failWith = 0;           // every request answers this status
    bool htmlPage = false;      // every request answers a login page with 200
    QSet<QByteArray> unlisted;  // items the listing and the changes leave out
    // The ctag a digest of what the calendar holds, as some servers make it:
    // a calendar emptied again has the ctag it had when it was empty.
    bool ctagOfContents = false;
    // Called before a write is answered, to change the item in that instant.
    std::function<void(const HttpRequest &)> beforeWrite;
    int writes = 0; // PUTs and DELETEs that changed something

    FakeServer server{[this](const HttpRequest &request) { return answer(request); }};

    QByteArray url() const { return server.url(path.constData()); }
    QList<HttpRequest> &requests() { return server.requests; }

    // As the phone does it.
    QByteArray put(const QByteArray &name, const QByteArray &text)
    {
        const QByteArray at = path + name;
        store(at, text);
        return at;
    }
    void remove(const QByteArray &at)
    {
        items.remove(at);
        changedAt[at] = ++version;
    }
    void emptyIt()
    {
        for (const QByteArray &at : items.keys())
            remove(at);
    }

private:
    void store(const QByteArray &at, const QByteArray &text)
    {
        ++version;
        items[at] = {"\"e" + QByteArray::number(version) + '"', text};
        changedAt[at] = version;
    }

    QByteArray ctag() const
    {
        if (!ctagOfContents)
            return QByteArray::number(version);
        QCryptographicHash digest(QCryptographicHash::Sha1);
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            digest.addData(it.key() + it->etag);
        return digest.result().toHex();
    }
    QByteArray token() const { return "http://fake.invalid/sync/" + QByteArray::number(version); }

    static QByteArray statusLine(int status) { return "HTTP/1.1 " + QByteArray::number(status) + " X"; }

    QByteArray gone404(const QByteArray &at) const
    {
        return "<d:response><d:href>" + at + "</d:href><d:status>" + statusLine(404) + "</d:status></d:response>";
    }

    HttpAnswer answer(const HttpRequest &request)
    {
        if (htmlPage)
            return {200, "<html><body>Sign in</body></html>", {{"Content-Type", "text/html"}}, false};
        if (failWith)
            return {failWith, "down", {}, false};
        const QByteArray at = QByteArray::fromPercentEncoding(request.path);
        if (gone && at.startsWith(path))
            return {404, {}, {}, false};
        const QByteArray calendarType = "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>";
        if (request.method == "PROPFIND" && at == path) {
            QByteArray body = okProps(path, calendarType + "<d:sync-token>" + token() + "</d:sync-token><cs:getctag>c"
                                                + ctag() + "</cs:getctag>");
            if (request.headers.value("depth") == "1") {
                for (auto it = items.cbegin(); it != items.cend(); ++it)
                    if (!unlisted.contains(it.key()))
                        body += okProps(it.key(), "<d:getetag>" + it->etag + "</d:getetag><d:resourcetype/>");
            }
            return answer207(multistatus(body));
        }
        if (request.method == "REPORT" && request.body.contains("sync-collection")) {
            static const QRegularExpression tokenText(QStringLiteral("<d:sync-token>[^<]*/(\\d+)</d:sync-token>"));
            const QRegularExpressionMatch match = tokenText.match(QString::fromUtf8(request.body));
            if (refuseToken || !match.hasMatch())
                return {403, "<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>", {}, false};
            const int since = match.captured(1).toInt();
            QByteArray body;
            for (auto it = changedAt.cbegin(); it != changedAt.cend(); ++it) {
                if (it.value() <= since || unlisted.contains(it.key()))
                    continue;
                const auto item = items.constFind(it.key());
                body += item == items.cend() ? gone404(it.key())
                                             : okProps(it.key(), "<d:getetag>" + item->etag + "</d:getetag>");
            }
            return answer207(multistatus(body, token()));
        }
        if (request.method == "REPORT" && request.body.contains("calendar-multiget")) {
            static const QRegularExpression hrefText(QStringLiteral("<d:href>([^<]*)</d:href>"));
            QByteArray body;
            for (const QRegularExpressionMatch &m : hrefText.globalMatch(QString::fromUtf8(request.body))) {
                const QByteArray href = QByteArray::fromPercentEncoding(m.captured(1).toUtf8());
                const auto item = items.constFind(href);
                body += item == items.cend()
                            ? gone404(href)
                            : okProps(href, "<d:getetag>" + item->etag + "</d:getetag><c:calendar-data>"
                                                + QString::fromUtf8(item->text).toHtmlEscaped().toUtf8()
                                                + "</c:calendar-data>");
            }
            return answer207(multistatus(body));
        }
        if (request.method == "PUT" || request.method == "DELETE") {
            if (beforeWrite)
                beforeWrite(request);
            const auto item = items.constFind(at);
            const QByteArray ifMatch = request.headers.value("if-match");
            if ((request.headers.value("if-none-match") == "*" && item != items.cend())
                || (!ifMatch.isEmpty() && (item == items.cend() || item->etag != ifMatch)))
                return {412, {}, {}, false};
            ++writes;
            if (request.method == "DELETE") {
                if (item == items.cend())
                    return {404, {}, {}, false};
                remove(at);
                return {204, {}, {}, false};
            }
            const bool made = item == items.cend();
            store(at, request.body);
            return {made ? 201 : 204, {}, {{"ETag", items[at].etag}}, false};
        }
        return {405, {}, {}, false};
    }
};

// A phone's VTODO of these lines besides its UID and DTSTAMP.
inline QByteArray vtodo(const QByteArray &uid, const QByteArrayList &lines)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VTODO\r\nUID:" + uid
                      + "\r\nDTSTAMP:20270101T090000Z\r\n";
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

// The phone changes the property `name` of an item (or adds it) to `line`.
inline void replaceLine(FakeCalendar &calendar, const QByteArray &at, const QByteArray &name, const QByteArray &line)
{
    QByteArrayList lines = calendar.items.value(at).text.split('\n');
    const QByteArray end = lines.first().endsWith('\r') ? "\r" : "";
    bool replaced = false;
    qsizetype last = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray &l = lines[i];
        if (l.startsWith(name + ':') || l.startsWith(name + ';')) {
            l = line + end;
            replaced = true;
        } else if (l.trimmed() == "END:VTODO") {
            last = i;
        }
    }
    if (!replaced && last >= 0)
        lines.insert(last, line + end);
    calendar.put(at.mid(calendar.path.size()), lines.join('\n'));
}

} // namespace caldavtest
