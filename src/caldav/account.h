#pragma once

#include "davclient.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The sync account, $XDG_CONFIG_HOME/tolvane/sync.conf:
//
//   [Server]
//   Url=https://dav.example.org/          the server, a principal or a calendar
//   User=alice
//   Calendar=                             the calendar's URL; empty: "Tolvane", found or made
//   PasswordCommand=pass show dav/alice   its first line of output is the password
//   Fingerprint=AB:CD:...                 SHA-256 of a certificate to trust
//   AllowPlainHttp=false                  http:// to another machine
//   DeletedTasks=complete                 or "delete": what a task deleted here does there
//
// No password is ever read from the file: one there is an error.
namespace caldav {

struct Account {
    QUrl url;
    QString user;
    QUrl calendar;
    QString passwordCommand;
    QByteArray fingerprint; // the digest, 32 bytes, or empty
    bool allowPlainHttp = false;
    bool deleteOnServer = false;
};

struct AccountRead {
    enum class Status { none, ok, invalid };
    Status status = Status::none;
    std::optional<Account> account;
    QString error;
};

// $XDG_CONFIG_HOME/tolvane/sync.conf (~/.config when it is unset).
QString accountPath();

// No file is no account; a file that is not a usable account says why.
[[nodiscard]] AccountRead readAccount(const QString &path);

// Writes the account to `path` as readAccount reads it, the folder made if
// need be (0700) and the file only its owner's (0600); keys the file holds
// besides the account's stay. Empty on success, else why not.
[[nodiscard]] QString writeAccount(const QString &path, const Account &account);

// What the client needs of the account, with the password it was given.
ServerSettings serverSettings(const Account &account, const QString &password);

// Runs the account's PasswordCommand without a shell: its words split as
// QProcess::splitCommand splits them. The password is the first line of
// what it writes; nothing of its output goes anywhere else. It gets
// `timeoutMs` to finish, then it is killed.
class PasswordCommand : public QObject {
    Q_OBJECT

public:
    struct Result {
        std::optional<QString> password;
        QString error;
    };
    explicit PasswordCommand(QString command, int timeoutMs = 60000, QObject *parent = nullptr);
    void run(const std::function<void(Result)> &done);

private:
    QString command;
    int timeoutMs;
};

} // namespace caldav
