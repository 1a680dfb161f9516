/*
 * Talks to a CalDAV server: reads a calendar's state, lists what changed, fetches items, and
 * writes or deletes them. Public calls build a Request and pass it to send, and finished turns the
 * network reply into a Reply with either an error or usable content. Redirects go back through
 * send, so its check on plain HTTP holds for each new address. Long jobs run as chains: syncFrom
 * and fetchBatch start themselves again from the callback and carry the results so far. Answers
 * arrive through callbacks from the event loop, and destroying the client drops those still due.
 */
#include "davclient.h"
#include "davrequest.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>

#include <algorithm>

namespace caldav {

using detail::badAnswer;
using detail::isCalendar;
using detail::isCollection;
using detail::propfindBody;
using detail::samePath;
using detail::xmlEscape;

namespace {

constexpr int maxRedirects = 5;
// Counts the requests of one syncFrom chain: rounds starts at 0, so the 64th answer that is still
// cut short ends it with an error.
constexpr int maxSyncRounds = 64;

// Names of properties set on a reply by the handlers in the constructor, which finished reads to
// tell one failure from another.
const char *const offeredProperty = "tolvaneOffered";
const char *const fingerprintProperty = "tolvaneFingerprint";

bool isLoopback(const QString &host)
{
    QHostAddress address;
    if (address.setAddress(host))
        return address.isLoopback();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// The same host and port, or the same host moving from http to https.
bool sameServer(const QUrl &from, const QUrl &to)
{
    if (to.host().compare(from.host(), Qt::CaseInsensitive) != 0)
        return false;
    const auto port = [](const QUrl &url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
    return port(from) == port(to) || (from.scheme() == QLatin1String("http") && to.scheme() == QLatin1String("https"));
}

// The first status inside a 207 that is no success, as an error.
DavError innerFailure(const Multistatus &ms)
{
    for (const DavResponse &response : ms.responses) {
        // A failed property overrides the status of its response, because a response can look well
        // while one of its properties was refused.
        int status = response.status;
        for (const Property &prop : response.properties)
            if (prop.status / 100 != 2)
                status = prop.status;
        if (status && status / 100 != 2) {
            // 412 keeps its own kind, so a caller sees a conflict alike whether it came as the
            // HTTP status or inside the 207.
            const DavError::Kind kind =
                status == 412 ? DavError::Kind::preconditionFailed : DavError::Kind::httpStatus;
            return {kind, status,
                    QStringLiteral("the server refused %1 with status %2").arg(response.href).arg(status)};
        }
    }
    return {};
}

} // namespace

DavClient::DavClient(ServerSettings serverSettings, QObject *parent)
    : QObject(parent), settings(std::move(serverSettings)), network(new QNetworkAccessManager(this))
{
    connect(network, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply *reply, QAuthenticator *authenticator) {
                // Offered once: asked again, the server refused it.
                if (settings.password.isEmpty() || reply->property(offeredProperty).toBool())
                    return;
                // The mark also lets finished tell a refused password from a missing one when the
                // 401 comes through.
                reply->setProperty(offeredProperty, true);
                authenticator->setUser(settings.user);
                authenticator->setPassword(settings.password);
            });
    connect(network, &QNetworkAccessManager::sslErrors, this,
            [this](QNetworkReply *reply, const QList<QSslError> &errors) {
                const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
                const QByteArray digest = peer.digest(QCryptographicHash::Sha256);
                // Noted before any check, so that finished can show the fingerprint of a
                // certificate that is then refused.
                reply->setProperty(fingerprintProperty, formatFingerprint(digest));
                // Returning without ignoreSslErrors lets the handshake fail. This handler runs
                // only when there are errors, so a certificate the system accepts is not compared
                // with the pinned one.
                if (settings.fingerprint.isEmpty() || digest != settings.fingerprint || peer.isNull())
                    return;
                // Only what is wrong with the pinned certificate itself.
                for (const QSslError &error : errors) {
                    // An error about another certificate, such as an issuer in the chain, is not
                    // covered by the pin and refuses the connection. Errors that carry no
                    // certificate pass.
                    if (!error.certificate().isNull() && error.certificate() != peer)
                        return;
                }
                reply->ignoreSslErrors(errors);
            });
}

DavClient::~DavClient()
{
    settings.password.fill(QLatin1Char('\0'));
}

QString DavClient::formatFingerprint(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

// Takes the digest with or without colons and spaces, in either case, and gives 32 bytes or
// nothing.
QByteArray DavClient::normalizeFingerprint(const QString &text)
{
    QByteArray hex;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            hex += char(c.toLower().toLatin1());
        else if (c != QLatin1Char(':') && !c.isSpace())
            return {};
    }
    // fromHex skips characters that are no hex digits, so the way back has to give the same text:
    // a stray g would be dropped and the comparison fails. 64 digits make the 32 bytes; 62 make 31
    // and are refused.
    const QByteArray digest = QByteArray::fromHex(hex);
    return digest.size() == 32 && digest.toHex() == hex ? digest : QByteArray();
}

QUrl DavClient::resolve(const QString &href) const
{
    return settings.url.resolved(QUrl(href));
}

// Sends one request and calls done later, also when it is refused here, so callers need not expect
// the callback before send returns.
void DavClient::send(Request request, std::function<void(Reply)> done)
{
    if (request.url.scheme() != QLatin1String("https")
        && !(request.url.scheme() == QLatin1String("http")
             && (settings.allowPlainHttp || isLoopback(request.url.host())))) {
        Reply refused;
        refused.url = request.url;
        refused.error = {DavError::Kind::plainHttpRefused, 0,
                         QStringLiteral("%1 is not sent over plain HTTP to another machine").arg(request.url.host())};
        QTimer::singleShot(0, this, [done, refused] { done(refused); });
        return;
    }
    QNetworkRequest http(request.url);
    // Redirects are left to finished, which checks the target and keeps method and body.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A transfer that stalls this long is aborted, which finished sees as OperationCanceledError.
    http.setTransferTimeout(settings.timeoutMs);
    if (!request.contentType.isEmpty())
        http.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    for (const auto &[name, value] : request.headers)
        http.setRawHeader(name, value);
    // Each redirected request counts again; one refused above does not count.
    ++requests;
    QNetworkReply *reply = network->sendCustomRequest(http, request.method, request.body);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, request = std::move(request), done = std::move(done)] {
                reply->deleteLater();
                finished(reply, request, done);
            });
}

// Sorts the reply by HTTP status: redirects first, then refusals, then no answer at all, and only
// then is a body parsed. The callback is called once, by this reply or by the last one of a
// redirect chain.
void DavClient::finished(QNetworkReply *reply, Request request, const std::function<void(Reply)> &done)
{
    Reply result;
    result.url = request.url;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        result.body = reply->readAll();
    result.etag = QString::fromUtf8(reply->rawHeader("ETag"));
    const int status = result.status;

    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
        // Location may be relative, so it is resolved against the address just asked, not against
        // the account's.
        const QUrl location = request.url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        if (request.redirects >= maxRedirects || !location.isValid()) {
            result.error = badAnswer(QStringLiteral("too many redirects from %1").arg(request.url.toDisplayString()));
            done(result);
            return;
        }
        // Another server would be offered the password: the account names it.
        if (!sameServer(request.url, location)) {
            result.error = badAnswer(QStringLiteral("%1 sends to another server, %2: set Url= to it")
                                         .arg(request.url.toDisplayString(), location.toDisplayString()));
            done(result);
            return;
        }
        // Qt would follow it as a GET: the same request goes to the new place.
        request.url = location;
        ++request.redirects;
        // Through send again, so a redirect to plain HTTP meets the same refusal as a first
        // request.
        send(std::move(request), done);
        return;
    }

    if (status == 401) {
        result.error = reply->property(offeredProperty).toBool()
                           ? DavError{DavError::Kind::passwordRefused, 401, QStringLiteral("the password was refused")}
                           : DavError{DavError::Kind::passwordNeeded, 401, QStringLiteral("the server needs a password")};
    } else if (status == 412) {
        result.error = {DavError::Kind::preconditionFailed, 412,
                        QStringLiteral("%1 was changed on the server").arg(request.url.toDisplayString())};
    } else if (status >= 300) {
        result.error = {DavError::Kind::httpStatus, status,
                        QStringLiteral("the server answered %1 %2 to %3")
                            .arg(status)
                            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                                 QString::fromLatin1(request.method))};
    } else if (status == 0) {
        // Status 0 means no HTTP answer came. The transfer timeout is told apart first; an
        // untrusted certificate needs both the failed handshake and a fingerprint noted by the
        // sslErrors handler, and all else is unreachable.
        const QString fingerprint = reply->property(fingerprintProperty).toString();
        if (reply->error() == QNetworkReply::OperationCanceledError)
            result.error = {DavError::Kind::timeout, 0,
                            QStringLiteral("%1 did not answer in time").arg(request.url.host())};
        else if (reply->error() == QNetworkReply::SslHandshakeFailedError && !fingerprint.isEmpty()) {
            refused = normalizeFingerprint(fingerprint);
            result.error = {DavError::Kind::untrusted, 0,
                            QStringLiteral("the certificate of %1 is not trusted (SHA-256 %2)")
                                .arg(request.url.host(), fingerprint)};
        } else
            result.error = {DavError::Kind::unreachable, 0,
                            QStringLiteral("%1 cannot be reached: %2").arg(request.url.host(), reply->errorString())};
    } else if (request.multistatus) {
        // A plain 200, as a web page at a wrong address would give, must not pass for an empty
        // list.
        if (status != 207) {
            result.error = badAnswer(QStringLiteral("the server answered %1 where a multistatus was due").arg(status));
        } else {
            result.multistatus = parseMultistatus(result.body);
            if (!result.multistatus)
                result.error = badAnswer(result.multistatus.error);
        }
    } else if (status == 207) {
        // A write that answers 207 tells inside whether it was done.
        result.multistatus = parseMultistatus(result.body);
        result.error = result.multistatus ? innerFailure(result.multistatus) : badAnswer(result.multistatus.error);
    }
    done(result);
}

// Asks with Depth 0, for the calendar alone, so the first response is taken as the calendar
// itself. Its resource type is asked for as well, to refuse an address that is no calendar.
void DavClient::collectionState(const QUrl &calendar, std::function<void(DavResult<CollectionState>)> done)
{
    Request request{"PROPFIND", calendar, propfindBody("<d:sync-token/><cs:getctag/><d:resourcetype/>"),
                    "application/xml; charset=utf-8", {{"Depth", "0"}}, true};
    send(std::move(request), [done = std::move(done)](const Reply &reply) {
        if (reply.error)
            return done({std::nullopt, reply.error});
        if (reply.multistatus.responses.isEmpty())
            return done({std::nullopt, badAnswer(QStringLiteral("the server said nothing of the calendar"))});
        const DavResponse &self = reply.multistatus.responses.first();
        if (!isCalendar(self))
            return done({std::nullopt, badAnswer(QStringLiteral("%1 is no calendar").arg(self.href))});
        CollectionState state;
        // A server may offer neither value. Both then stay empty, and an empty token makes
        // changesSince list everything.
        if (const Property *p = self.found(qualified(davNs, QStringLiteral("sync-token"))))
            state.syncToken = p->text;
        if (const Property *p = self.found(qualified(calendarServerNs, QStringLiteral("getctag"))))
            state.ctag = p->text;
        done({state, {}});
    });
}

void DavClient::changesSince(const QUrl &calendar, const QString &token, std::function<void(DavResult<Changes>)> done)
{
    if (token.isEmpty())
        return listItems(calendar, std::move(done));
    syncFrom(calendar, token, {}, 0, std::move(done));
}

// Asks for the changes since token and adds them to sofar. When the server cuts its list short, it
// goes on from the new token with the same callback, so the caller sees one combined result.
void DavClient::syncFrom(const QUrl &calendar, const QString &token, Changes sofar, int rounds,
                         std::function<void(DavResult<Changes>)> done)
{
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>"
        + xmlEscape(token) + "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                             "</d:sync-collection>";
    Request request{"REPORT", calendar, body, "application/xml; charset=utf-8", {}, true};
    send(std::move(request), [this, calendar, sofar, rounds, done = std::move(done)](const Reply &reply) mutable {
        if (reply.error) {
            // Refused tokens: 403 valid-sync-token, or a 5xx from servers
            // that fail on one. A full listing says what is there.
            const int status = reply.error.status;
            // The changes gathered so far are dropped here: the listing starts afresh and is
            // marked fullListing, so that the caller can tell it from a list of differences.
            if (reply.error.kind == DavError::Kind::httpStatus && (status == 403 || status / 100 == 5))
                return listItems(calendar, std::move(done));
            return done({std::nullopt, reply.error});
        }
        const QString self = samePath(calendar);
        bool truncated = false;
        for (const DavResponse &response : reply.multistatus.responses) {
            const QUrl url = calendar.resolved(QUrl(response.href));
            if (samePath(url) == self) {
                // 507 on the calendar's own address is the server's sign that more changes remain;
                // it says nothing about an item.
                if (response.status == 507)
                    truncated = true;
                continue;
            }
            // The latest word on an item wins. If one round reports a.ics as changed and the next
            // as 404, it ends up only in removed, and the other way round.
            sofar.changed.removeIf([&](const ItemRef &item) { return item.href == response.href; });
            sofar.removed.removeAll(response.href);
            if (response.status == 404) {
                sofar.removed << response.href;
                continue;
            }
            if (isCollection(response))
                continue;
            const Property *etag = response.found(qualified(davNs, QStringLiteral("getetag")));
            // Skipping the item would lose its change for good, as the new token already lies
            // behind it.
            if (!etag)
                return done({std::nullopt, badAnswer(QStringLiteral("no ETag for %1").arg(response.href))});
            sofar.changed << ItemRef{response.href, etag->text};
        }
        if (reply.multistatus.syncToken.isEmpty())
            return done({std::nullopt, badAnswer(QStringLiteral("the server gave no new sync token"))});
        sofar.syncToken = reply.multistatus.syncToken;
        if (truncated) {
            if (rounds + 1 >= maxSyncRounds)
                return done({std::nullopt, badAnswer(QStringLiteral("the server never ends its list of changes"))});
            // Copied first: the token is passed by reference, and moving sofar in the same call
            // could empty it before it is read.
            const QString next = sofar.syncToken;
            return syncFrom(calendar, next, std::move(sofar), rounds + 1, std::move(done));
        }
        done({std::move(sofar), {}});
    });
}

// Lists the calendar's items with Depth 1. Here changed holds each item found, removed stays
// empty, and no sync token is set.
void DavClient::listItems(const QUrl &calendar, std::function<void(DavResult<Changes>)> done)
{
    Request request{"PROPFIND", calendar, propfindBody("<d:getetag/><d:resourcetype/>"),
                    "application/xml; charset=utf-8", {{"Depth", "1"}}, true};
    send(std::move(request), [calendar, done = std::move(done)](const Reply &reply) {
        if (reply.error)
            return done({std::nullopt, reply.error});
        const QString self = samePath(calendar);
        Changes all;
        all.fullListing = true;
        bool sawSelf = false;
        for (const DavResponse &response : reply.multistatus.responses) {
            // Compared as resolved addresses, because a server may name the calendar by path or by
            // full URL.
            if (samePath(calendar.resolved(QUrl(response.href))) == self) {
                sawSelf = true;
                continue;
            }
            if (isCollection(response) || response.status == 404)
                continue;
            const Property *etag = response.found(qualified(davNs, QStringLiteral("getetag")));
            // One item without an ETag fails the whole listing. In a full listing an item left out
            // would read as one that is gone.
            if (!etag)
                return done({std::nullopt, badAnswer(QStringLiteral("no ETag for %1").arg(response.href))});
            all.changed << ItemRef{response.href, etag->text};
        }
        // A listing that does not even name the calendar is no listing.
        if (!sawSelf)
            return done({std::nullopt, badAnswer(QStringLiteral("the listing does not name the calendar"))});
        done({std::move(all), {}});
    });
}

void DavClient::fetch(const QUrl &calendar, const QStringList &hrefs,
                      std::function<void(DavResult<QList<FetchedItem>>)> done)
{
    fetchBatch(calendar, hrefs, {}, std::move(done));
}

// Fetches the first batch and calls itself with the rest until none is left. With 120 hrefs and a
// batch of 50 it asks for 50, 50 and 20, and the fourth call delivers. An error in one batch gives
// up the whole fetch.
void DavClient::fetchBatch(const QUrl &calendar, QStringList hrefs, QList<FetchedItem> sofar,
                           std::function<void(DavResult<QList<FetchedItem>>)> done)
{
    if (hrefs.isEmpty()) {
        // Posted, so that a fetch of nothing also answers only after the call has returned.
        QTimer::singleShot(0, this, [sofar = std::move(sofar), done = std::move(done)] { done({sofar, {}}); });
        return;
    }
    // At least one is taken: a batch of 0 would remove nothing from hrefs and the chain would not
    // end.
    const QStringList batch = hrefs.mid(0, qMax(1, settings.multigetBatch));
    hrefs.remove(0, batch.size());
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                      "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
    for (const QString &href : batch)
        body += "<d:href>" + xmlEscape(href) + "</d:href>";
    body += "</c:calendar-multiget>";
    // No Depth: a multiget names its items (RFC 4791 7.9).
    Request request{"REPORT", calendar, body, "application/xml; charset=utf-8", {}, true};
    send(std::move(request), [this, calendar, batch, hrefs, sofar,
                              done = std::move(done)](const Reply &reply) mutable {
        if (reply.error)
            return done({std::nullopt, reply.error});
        // Answers are matched by path, however the server encodes it.
        QHash<QString, const DavResponse *> byPath;
        for (const DavResponse &response : reply.multistatus.responses)
            byPath.insert(calendar.resolved(QUrl(response.href)).path(QUrl::FullyDecoded), &response);
        for (const QString &href : batch) {
            const DavResponse *response = byPath.value(calendar.resolved(QUrl(href)).path(QUrl::FullyDecoded));
            if (!response)
                return done({std::nullopt, badAnswer(QStringLiteral("the server said nothing of %1").arg(href))});
            FetchedItem item;
            item.href = href;
            const Property *data = response->found(qualified(caldavNs, QStringLiteral("calendar-data")));
            // An item is gone when its response is 404 or when only its calendar data is reported
            // so.
            if (response->status == 404
                || (!data && response->properties.value(qualified(caldavNs, QStringLiteral("calendar-data"))).status == 404)) {
                // A missing item is a result, not an error: it stays in the list with status 404,
                // so one deleted in the meantime does not fail the others.
                item.status = 404;
            } else if (!data) {
                return done({std::nullopt, badAnswer(QStringLiteral("no calendar data for %1").arg(href))});
            } else {
                item.status = 200;
                item.data = data->text.toUtf8();
                // Unlike in a listing, a missing ETag is no error here; the item's etag just stays
                // empty.
                if (const Property *etag = response->found(qualified(davNs, QStringLiteral("getetag"))))
                    item.etag = etag->text;
            }
            sofar << item;
        }
        fetchBatch(calendar, hrefs, std::move(sofar), std::move(done));
    });
}

// Without an ETag the item may only be created, with one only that version may be replaced. When
// the server holds something else, it answers 412 and the caller gets preconditionFailed, with
// nothing overwritten.
void DavClient::put(const QUrl &item, const QByteArray &ics, const QString &etag,
                    std::function<void(DavResult<Written>)> done)
{
    Request request{"PUT", item, ics, "text/calendar; charset=utf-8", {}, false};
    if (etag.isEmpty())
        request.headers.append(std::pair<QByteArray, QByteArray>("If-None-Match", "*"));
    else
        request.headers.append(std::pair<QByteArray, QByteArray>("If-Match", etag.toUtf8()));
    send(std::move(request), [done = std::move(done)](const Reply &reply) {
        if (reply.error)
            return done({std::nullopt, reply.error});
        // The ETag is empty when the server's answer carries none.
        done({Written{reply.etag, reply.status}, {}});
    });
}

// Deletes only the version that etag names. Unlike in put, an empty etag sets no condition, and
// whatever is there is deleted.
void DavClient::remove(const QUrl &item, const QString &etag, std::function<void(DavResult<bool>)> done)
{
    Request request{"DELETE", item, {}, {}, {}, false};
    if (!etag.isEmpty())
        request.headers.append(std::pair<QByteArray, QByteArray>("If-Match", etag.toUtf8()));
    send(std::move(request), [done = std::move(done)](const Reply &reply) {
        // Gone already is what was asked for.
        if (reply.error && reply.error.status != 404)
            return done({std::nullopt, reply.error});
        done({true, {}});
    });
}

} // namespace caldav
