/*
 * Gathers the bytes of each connection until a whole request has arrived, logs it, passes it to
 * the test's handler and writes back what that returns. Socket signals drive all of it, so the
 * event loop has to run while a client waits. The free functions at the end build WebDAV bodies
 * for handlers: okProps makes one response, multistatus wraps them, answer207 sends the result.
 */
#pragma once

// An HTTP server on 127.0.0.1 that answers what a test scripts, one
// connection a request, and keeps what it was asked.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace caldavtest {

struct HttpRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct HttpAnswer {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool silent = false; // never answers
};

class FakeServer : public QObject {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest &)>;
    explicit FakeServer(Handler answer) : handler(std::move(answer))
    {
        // No port is given, so the system picks a free one and url() has to ask for it.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }
    QByteArray url(const char *path = "/") const
    {
        return "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + path;
    }
    QList<HttpRequest> requests;

private:
    void read(QTcpSocket *socket)
    {
        // One request may arrive in several readyRead signals, so its parts add up here. The
        // reference is dead once the entry is removed below.
        QByteArray &buffer = buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        HttpRequest request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without a Content-Length this is 0 and the head alone completes the request. With
        // headEnd at 100 and a length of 5, it takes 109 bytes.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffers.remove(socket);
        // Logged before the handler runs, so a request left unanswered is still counted.
        requests << request;
        const HttpAnswer answer = handler(request);
        if (answer.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
        for (const auto &[name, value] : answer.headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(out + answer.body);
        // Closes only after the pending bytes are written.
        socket->disconnectFromHost();
    }

    Handler handler;
    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> buffers;
};

// Declares the prefixes d, c and cs that the inner XML may use. Nothing is escaped here; an empty
// token leaves its element out.
inline QByteArray multistatus(const QByteArray &inner, const QByteArray &token = {})
{
    QByteArray body = "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\" "
                      "xmlns:cs=\"http://calendarserver.org/ns/\">"
        + inner;
    if (!token.isEmpty())
        body += "<d:sync-token>" + token + "</d:sync-token>";
    return body + "</d:multistatus>";
}

inline QByteArray okProps(const QByteArray &href, const QByteArray &props)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props
        + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

inline HttpAnswer answer207(const QByteArray &body)
{
    return {207, body, {{"Content-Type", "application/xml; charset=utf-8"}}, false};
}

} // namespace caldavtest
