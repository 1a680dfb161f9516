#pragma once

#include "multistatus.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace caldav {

struct DavError {
    enum class Kind {
        none,
        unreachable,        // no connection, or it broke
        timeout,            // the server did not answer in time
        passwordNeeded,     // the server wants one and none was given
        passwordRefused,    // the password given was refused
        untrusted,          // a certificate the system does not trust, not pinned
        plainHttpRefused,   // http:// to a server that is not this machine
        preconditionFailed, // 412: someone else changed or made the item
        tokenRefused,       // the sync token is no longer valid
        httpStatus,         // any other status that is no success
        badAnswer,          // an answer that cannot be read as what was asked
    };
    Kind kind = Kind::none;
    int status = 0;
    QString message;
    explicit operator bool() const { return kind != Kind::none; }
};

template <typename T>
struct DavResult {
    std::optional<T> value;
    DavError error;
    explicit operator bool() const { return value.has_value(); }
};

struct CalendarInfo {
    QUrl url;
    QString displayName;
    bool holdsTodos = false;
    bool writable = false;
    QString ctag;
    QString syncToken;
};

struct Discovery {
    QUrl principal;
    QUrl home;
    QList<CalendarInfo> calendars; // every calendar found; see usable()
    QList<CalendarInfo> usable() const;
};

// Where an account without Calendar= keeps its tasks: the usable calendar
// named "Tolvane", or none yet; and a free place in the home to make one.
std::optional<QUrl> tolvaneCalendar(const Discovery &found);
QUrl newCalendarUrl(const Discovery &found);

struct CollectionState {
    QString syncToken;
    QString ctag;
};

struct ItemRef {
    QString href;
    QString etag;
};

struct Changes {
    QList<ItemRef> changed;  // new or changed since the token (all of them after a full listing)
    QStringList removed;     // gone since the token (none after a full listing)
    QString syncToken;       // the token to start from next time
    bool fullListing = false; // the token was refused or none given: every item is listed
};

struct FetchedItem {
    QString href;
    int status = 0; // 200, or 404 for an item that is no longer there
    QString etag;
    QByteArray data;
};

struct Written {
    QString etag; // empty when the server gave none
    int status = 0;
};

struct ServerSettings {
    QUrl url;
    QString user;
    QString password;       // held in memory while the client lives, written nowhere
    QByteArray fingerprint; // SHA-256 of a certificate trusted for this account, hex
    bool allowPlainHttp = false;
    int timeoutMs = 30000;
    int multigetBatch = 100;
};

// The requests of a round, asynchronous: each call answers once through its
// callback, on this object's thread, with a value or an error. A 2xx alone
// is not taken for success: a 207 is read for the statuses inside it, and an
// answer that is no multistatus where one was asked (a login page with 200)
// is an error, never "no items".
class DavClient : public QObject {
    Q_OBJECT

public:
    explicit DavClient(ServerSettings settings, QObject *parent = nullptr);
    ~DavClient() override;

    // From a server's address (its /.well-known/caldav), a principal's or a
    // calendar's, to the calendars of the user's home.
    void discover(std::function<void(DavResult<Discovery>)> done);
    // A calendar for tasks at `url`, under `displayName`.
    void makeCalendar(const QUrl &url, const QString &displayName, std::function<void(DavResult<bool>)> done);
    // One Depth-0 PROPFIND: the sync-token and ctag of the calendar.
    void collectionState(const QUrl &calendar, std::function<void(DavResult<CollectionState>)> done);
    // What changed since `token` (RFC 6578); a refused token (403, 5xx) or
    // none gives the full listing of ETags; a 507 goes on from its token.
    void changesSince(const QUrl &calendar, const QString &token, std::function<void(DavResult<Changes>)> done);
    // Every item listed with its ETag, by PROPFIND.
    void listItems(const QUrl &calendar, std::function<void(DavResult<Changes>)> done);
    // The items' text, by calendar-multiget in batches.
    void fetch(const QUrl &calendar, const QStringList &hrefs, std::function<void(DavResult<QList<FetchedItem>>)> done);
    // A new item (If-None-Match: *) when `etag` is empty, else the item as
    // last seen (If-Match). 412 is DavError::Kind::preconditionFailed.
    void put(const QUrl &item, const QByteArray &ics, const QString &etag, std::function<void(DavResult<Written>)> done);
    void remove(const QUrl &item, const QString &etag, std::function<void(DavResult<bool>)> done);

    // SHA-256 of the last certificate this client refused as untrusted,
    // for a window that offers to pin it; empty when none was.
    QByteArray refusedFingerprint() const { return refused; }

    // An href of an answer as a URL.
    QUrl resolve(const QString &href) const;

    // The HTTP requests sent so far, a redirect's repeat included.
    int requestCount() const { return requests; }

    // Hex of SHA-256, upper case with colons, as the account and errors show it.
    static QString formatFingerprint(const QByteArray &digest);
    static QByteArray normalizeFingerprint(const QString &text);

private:
    struct Request;
    struct Reply;
    void send(Request request, std::function<void(Reply)> done);
    void finished(QNetworkReply *reply, Request request, const std::function<void(Reply)> &done);
    void findPrincipal(const QUrl &url, bool wellKnownTried, std::function<void(DavResult<Discovery>)> done);
    void findHome(Discovery found, std::function<void(DavResult<Discovery>)> done);
    void listCalendars(Discovery found, std::function<void(DavResult<Discovery>)> done);
    void syncFrom(const QUrl &calendar, const QString &token, Changes sofar, int rounds,
                  std::function<void(DavResult<Changes>)> done);
    void fetchBatch(const QUrl &calendar, QStringList hrefs, QList<FetchedItem> sofar,
                    std::function<void(DavResult<QList<FetchedItem>>)> done);

    ServerSettings settings;
    QNetworkAccessManager *network;
    QByteArray refused;
    int requests = 0;
};

} // namespace caldav
