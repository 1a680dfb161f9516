#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The account's password in the desktop's secret service, under the
// server's address and the user's name. Never anywhere in clear: with no
// secret service the answer is noService, and the caller asks for the
// password each session instead.
namespace caldav {

struct SecretResult {
    enum class Status { ok, notFound, noService, denied, failed };
    Status status = Status::failed;
    QString password; // read: the password found
    QString error;    // what the service said, for one line of an error
    explicit operator bool() const { return status == Status::ok; }
};

// Each answers once, through the event loop of the calling thread.
void readSecret(const QUrl &server, const QString &user, std::function<void(SecretResult)> done);
void writeSecret(const QUrl &server, const QString &user, const QString &password,
                 std::function<void(SecretResult)> done);
// Nothing stored is no error.
void removeSecret(const QUrl &server, const QString &user, std::function<void(SecretResult)> done);

// The entry's key: one per user and server, whatever path the address has.
QString secretKey(const QUrl &server, const QString &user);

} // namespace caldav
