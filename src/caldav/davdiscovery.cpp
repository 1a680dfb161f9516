/*
 * Walks from a server address to the list of a user's calendars, and creates a calendar for tasks.
 * The walk is a chain of PROPFINDs: one finds the principal, one its calendar home, and one with
 * Depth 1 lists what the home holds. Each step starts in the callback of the step before and hands
 * on a Discovery by value, so no state of the walk lives in the client. The first error ends the
 * chain through `done`, except that a failed first step may be repeated once at the well-known
 * address. Hrefs are resolved against the URL that answered, since a redirect may have changed it.
 */
#include "davclient.h"
#include "davrequest.h"

#include <algorithm>

// Finding the user's calendars, and making one for the tasks.
namespace caldav {

using detail::badAnswer;
using detail::isCalendar;
using detail::propfindBody;
using detail::samePath;
using detail::xmlEscape;

namespace {

// Asked both of the first address and of the home's listing, because the first address may itself
// be a calendar and calendarOf() then needs the same properties. The prefixes d, c and cs are
// declared by propfindBody().
const QByteArray discoveryProps = "<d:current-user-principal/><d:resourcetype/><c:calendar-home-set/>"
                                  "<d:displayname/><c:supported-calendar-component-set/>"
                                  "<d:current-user-privilege-set/><cs:getctag/><d:sync-token/>";

// Reads one PROPFIND response into a CalendarInfo. Properties the server left out leave their
// strings empty, while a missing component set or privilege set counts in the calendar's favour.
CalendarInfo calendarOf(const QUrl &url, const DavResponse &response)
{
    CalendarInfo info;
    info.url = url;
    if (const Property *p = response.found(qualified(davNs, QStringLiteral("displayname"))))
        info.displayName = p->text;
    const Property *comps = response.found(qualified(caldavNs, QStringLiteral("supported-calendar-component-set")));
    // Without the property a calendar takes every component (RFC 4791).
    info.holdsTodos = !comps || comps->compNames.contains(QLatin1String("VTODO"));
    const Property *privileges = response.found(qualified(davNs, QStringLiteral("current-user-privilege-set")));
    // Dereferences `privileges`, so it may be called only after the null test that comes first in
    // the condition below. With "bind" and "write-content" both granted the calendar is writable;
    // with "bind" alone it is not, as items could be added but not changed.
    const auto has = [&](const char *name) {
        return privileges->children.contains(qualified(davNs, QLatin1String(name)));
    };
    // A server that does not tell is taken at its word when a PUT fails.
    info.writable = !privileges || has("all") || has("write") || (has("bind") && has("write-content"));
    if (const Property *p = response.found(qualified(calendarServerNs, QStringLiteral("getctag"))))
        info.ctag = p->text;
    if (const Property *p = response.found(qualified(davNs, QStringLiteral("sync-token"))))
        info.syncToken = p->text;
    return info;
}

} // namespace

// The name must match exactly, case included, and the first match in the server's order wins. A
// calendar of that name that is read-only or takes no tasks is passed over.
std::optional<QUrl> tolvaneCalendar(const Discovery &found)
{
    for (const CalendarInfo &info : found.usable()) {
        if (info.displayName == QLatin1String("Tolvane"))
            return info.url;
    }
    return std::nullopt;
}

// Tries "tolvane/", then "tolvane-2/", "tolvane-3/" and so on under the home until no listed
// calendar has that path. With a home of /cal/u/ where /cal/u/tolvane is listed, the result is
// /cal/u/tolvane-2/.
QUrl newCalendarUrl(const Discovery &found)
{
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QStringLiteral("tolvane/") : QStringLiteral("tolvane-%1/").arg(n);
        QUrl url = found.home.resolved(QUrl(name));
        // Compares with every calendar found and not just the usable ones, since one without tasks
        // still occupies its path. samePath() makes a missing final slash or percent-encoding
        // irrelevant.
        const bool taken = std::any_of(found.calendars.begin(), found.calendars.end(),
                                       [&](const CalendarInfo &info) { return samePath(info.url) == samePath(url); });
        if (!taken)
            return url;
    }
}

QList<CalendarInfo> Discovery::usable() const
{
    QList<CalendarInfo> result;
    for (const CalendarInfo &info : calendars)
        if (info.holdsTodos && info.writable)
            result << info;
    return result;
}

void DavClient::discover(std::function<void(DavResult<Discovery>)> done)
{
    // A bare host says nothing about where CalDAV lives, so the well-known path is asked at once
    // and the flag is set to true: there is no second place to try.
    const QString path = settings.url.path();
    if (path.isEmpty() || path == QLatin1String("/"))
        findPrincipal(settings.url.resolved(QUrl(QStringLiteral("/.well-known/caldav"))), true, std::move(done));
    else
        findPrincipal(settings.url, false, std::move(done));
}

// Asks one address what it is and goes on accordingly: a calendar ends the walk, a principal leads
// straight to the listing, and anything else that names a principal goes through findHome().
// `wellKnownTried` bounds the fallback to one repeat, as tryWellKnown passes true.
void DavClient::findPrincipal(const QUrl &url, bool wellKnownTried, std::function<void(DavResult<Discovery>)> done)
{
    Request request{"PROPFIND", url, propfindBody(discoveryProps), "application/xml; charset=utf-8",
                    {{"Depth", "0"}}, true};
    send(std::move(request), [this, wellKnownTried, done = std::move(done)](const Reply &reply) {
        const auto tryWellKnown = [&] {
            findPrincipal(reply.url.resolved(QUrl(QStringLiteral("/.well-known/caldav"))), true, done);
        };
        // Only these two kinds suggest a wrong address. A timeout, a refused password or an
        // untrusted certificate would not be cured by another path, so those are reported as they
        // are.
        const bool notThere = reply.error.kind == DavError::Kind::httpStatus
                              || reply.error.kind == DavError::Kind::badAnswer;
        if (reply.error) {
            if (notThere && !wellKnownTried)
                return tryWellKnown();
            return done({std::nullopt, reply.error});
        }
        if (reply.multistatus.responses.isEmpty())
            return done({std::nullopt, badAnswer(QStringLiteral("the server said nothing of %1").arg(reply.url.toDisplayString()))});
        // Depth 0 asks about the address alone, so the first response is taken as the one that
        // describes it.
        const DavResponse &self = reply.multistatus.responses.first();
        Discovery found;
        // The address is a calendar: the result holds just this one, and `principal` and `home`
        // stay empty.
        if (isCalendar(self)) {
            found.calendars << calendarOf(reply.url.resolved(QUrl(self.href)), self);
            return done({found, {}});
        }
        const Property *principal = self.found(qualified(davNs, QStringLiteral("current-user-principal")));
        if (!principal || principal->hrefs.isEmpty()) {
            if (!wellKnownTried)
                return tryWellKnown();
            return done({std::nullopt, badAnswer(QStringLiteral("the server names no principal"))});
        }
        found.principal = reply.url.resolved(QUrl(principal->hrefs.first()));
        const Property *home = self.found(qualified(caldavNs, QStringLiteral("calendar-home-set")));
        // The home is taken from this answer only when the address is the principal itself, which
        // saves a request. Otherwise the principal is asked.
        if (home && !home->hrefs.isEmpty() && samePath(found.principal) == samePath(reply.url)) {
            found.home = reply.url.resolved(QUrl(home->hrefs.first()));
            return listCalendars(found, done);
        }
        findHome(found, done);
    });
}

void DavClient::findHome(Discovery found, std::function<void(DavResult<Discovery>)> done)
{
    Request request{"PROPFIND", found.principal, propfindBody("<c:calendar-home-set/>"),
                    "application/xml; charset=utf-8", {{"Depth", "0"}}, true};
    // The lambda is mutable because it fills in the home on its own captured copy of `found`. The
    // first response that names a home decides, and of several hrefs the first is used.
    send(std::move(request), [this, found, done = std::move(done)](const Reply &reply) mutable {
        if (reply.error)
            return done({std::nullopt, reply.error});
        for (const DavResponse &response : reply.multistatus.responses) {
            const Property *home = response.found(qualified(caldavNs, QStringLiteral("calendar-home-set")));
            if (home && !home->hrefs.isEmpty()) {
                found.home = reply.url.resolved(QUrl(home->hrefs.first()));
                return listCalendars(found, done);
            }
        }
        done({std::nullopt, badAnswer(QStringLiteral("the server names no calendar home"))});
    });
}

void DavClient::listCalendars(Discovery found, std::function<void(DavResult<Discovery>)> done)
{
    // Depth 1 returns the home itself and its direct children; the isCalendar() test below drops
    // the home and other plain collections. A home without calendars is a success with an empty
    // list.
    Request request{"PROPFIND", found.home, propfindBody(discoveryProps), "application/xml; charset=utf-8",
                    {{"Depth", "1"}}, true};
    send(std::move(request), [found, done = std::move(done)](const Reply &reply) mutable {
        if (reply.error)
            return done({std::nullopt, reply.error});
        for (const DavResponse &response : reply.multistatus.responses) {
            if (isCalendar(response))
                found.calendars << calendarOf(reply.url.resolved(QUrl(response.href)), response);
        }
        done({found, {}});
    });
}

void DavClient::makeCalendar(const QUrl &url, const QString &displayName, std::function<void(DavResult<bool>)> done)
{
    // The display name is free text and must be escaped, or a "&" or "<" in it would break the
    // XML. The calendar is declared to take VTODO only.
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                            "<d:set><d:prop><d:displayname>"
        + xmlEscape(displayName)
        + "</d:displayname><c:supported-calendar-component-set><c:comp name=\"VTODO\"/>"
          "</c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
    // The last field is false because a successful MKCALENDAR need not answer with a multistatus
    // body; send() reports failure through the error alone.
    Request request{"MKCALENDAR", url, body, "application/xml; charset=utf-8", {}, false};
    send(std::move(request), [done = std::move(done)](const Reply &reply) {
        if (reply.error)
            return done({std::nullopt, reply.error});
        done({true, {}});
    });
}

} // namespace caldav
