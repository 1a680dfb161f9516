#pragma once

// What the CalDAV suites share: the fixtures, a small VTODO built from its
// property lines, and a machine in Berlin.

#include <round.h>
#include <testfiles.h>

#include <QByteArrayList>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <ctime>
#include <optional>

namespace caldavtest {

inline QByteArray fixture(const char *name)
{
    return testsupport::readFile(QStringLiteral(TEST_DATA_DIR "/caldav/") + QLatin1String(name));
}

// A calendar with one VTODO holding these lines besides its UID and DTSTAMP.
inline QByteArray todo(const QByteArrayList &lines)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VTODO\r\n"
                      "UID:inline-1\r\nDTSTAMP:20270101T090000Z\r\n";
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

// Local time is Berlin's (UTC+1 in January), so that a wrong reading of a
// zone shows as an hour off.
inline void liveInBerlin()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

// Runs the round to its end in an event loop of its own (qWaitFor would
// sleep between the steps); nothing when it did not end within `limitMs`.
inline std::optional<caldav::RoundOutcome> runToEnd(caldav::SyncRound &round, int limitMs)
{
    std::optional<caldav::RoundOutcome> outcome;
    QEventLoop loop;
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    round.run([&](caldav::RoundOutcome o) {
        outcome = std::move(o);
        loop.quit();
    });
    loop.exec();
    return outcome;
}

} // namespace caldavtest
