#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A WebDAV multistatus body (RFC 4918), read by namespace and local name:
// servers differ in the prefixes they choose.
namespace caldav {

inline const QString davNs = QStringLiteral("DAV:");
inline const QString caldavNs = QStringLiteral("urn:ietf:params:xml:ns:caldav");
inline const QString calendarServerNs = QStringLiteral("http://calendarserver.org/ns/");

// "{namespace}local", the key of a property.
inline QString qualified(const QString &ns, const QString &local)
{
    return QLatin1Char('{') + ns + QLatin1Char('}') + local;
}

struct Property {
    int status = 0;       // of its propstat
    QString text;         // its text, children's included
    QStringList hrefs;    // the DAV:href inside it
    QStringList children; // "{ns}local" of every element inside it
    QStringList compNames; // the name= of CalDAV comp elements inside it
};

struct DavResponse {
    QString href;
    int status = 0; // the response's own status, 0 when it has propstats
    QHash<QString, Property> properties;
    QStringList errors; // "{ns}local" inside its DAV:error
    // A property that the server has (its propstat said 2xx).
    const Property *found(const QString &key) const
    {
        const auto it = properties.constFind(key);
        return it != properties.constEnd() && it->status / 100 == 2 ? &*it : nullptr;
    }
};

struct Multistatus {
    QList<DavResponse> responses;
    QString syncToken;
    QString error; // why the body is no multistatus
    explicit operator bool() const { return error.isEmpty(); }
};

// The status code of "HTTP/1.1 404 Not Found"; 0 when it is none.
int statusOf(const QString &line);

[[nodiscard]] Multistatus parseMultistatus(const QByteArray &body);

} // namespace caldav
