#pragma once

// What the client's requests and their answers are, shared by the files
// of the client: the requests of a round and those of the discovery.

#include "davclient.h"

namespace caldav {

struct DavClient::Request {
    QByteArray method;
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool multistatus = false; // the answer must be a 207 body
    int redirects = 0;
};

struct DavClient::Reply {
    int status = 0;
    QUrl url; // where it was answered, after redirects
    QByteArray body;
    QString etag;
    Multistatus multistatus;
    DavError error;
};

namespace detail {

inline QByteArray xmlEscape(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

inline QByteArray propfindBody(const QByteArray &props)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\" "
           "xmlns:cs=\"http://calendarserver.org/ns/\"><d:prop>"
        + props + "</d:prop></d:propfind>";
}

inline DavError badAnswer(const QString &message)
{
    return {DavError::Kind::badAnswer, 0, message};
}

inline QString samePath(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

inline bool isCalendar(const DavResponse &response)
{
    const Property *type = response.found(qualified(davNs, QStringLiteral("resourcetype")));
    return type && type->children.contains(qualified(caldavNs, QStringLiteral("calendar")));
}

inline bool isCollection(const DavResponse &response)
{
    const Property *type = response.found(qualified(davNs, QStringLiteral("resourcetype")));
    return type && type->children.contains(qualified(davNs, QStringLiteral("collection")));
}

} // namespace detail

} // namespace caldav
