/*
 * Carries one sync run of the current folder's task file from its start to an exit status. start()
 * collects an account, the file's path and a password, and runRound() hands them to a SyncRound,
 * whose outcome becomes lines for `say` and a status for `done`. The password may arrive later in
 * a callback, so what the round needs is kept in members, and `ended` settles what happens when a
 * stop comes first. Failures before the round pass through fail(), and both they and the round
 * close in end().
 */
#include "synccommand.h"

#include "taskfile.h"

#include <QDir>
#include <QFileInfo>

namespace caldav {

QString failureLine(const RoundOutcome &outcome, const Account &account)
{
    // What the server or the network said is the most exact; the round's
    // own line where they said nothing.
    QString detail = outcome.error.message.isEmpty() ? outcome.message : outcome.error.message;
    if (detail.isEmpty())
        detail = QStringLiteral("the sync failed");
    const QString server = account.url.host();
    switch (outcome.error.kind) {
    case DavError::Kind::none:
        // Without an error kind there is no prefix to give: the round's own message goes out as it
        // stands, and `detail` steps in when that is empty.
        return outcome.message.isEmpty() ? detail : outcome.message;
    case DavError::Kind::unreachable:
    case DavError::Kind::timeout:
        return QStringLiteral("server unreachable: %1").arg(detail);
    case DavError::Kind::passwordRefused:
        return QStringLiteral("password refused: %1 did not take the password of %2").arg(server, account.user);
    case DavError::Kind::passwordNeeded:
        return QStringLiteral("password needed: %1 asks for a user and password; name the user with User=")
            .arg(server);
    case DavError::Kind::untrusted:
        return QStringLiteral("certificate not trusted: %1; pin it with Fingerprint= if it is the server's").arg(detail);
    case DavError::Kind::plainHttpRefused:
        return QStringLiteral("plain HTTP refused: %1").arg(detail);
    // These four kinds leave the switch for the shared last line. With no default label, a
    // compiler that checks switches can point at a kind added later.
    case DavError::Kind::preconditionFailed:
    case DavError::Kind::tokenRefused:
    case DavError::Kind::httpStatus:
    case DavError::Kind::badAnswer:
        break;
    }
    return QStringLiteral("bad answer from the server: %1").arg(detail);
}

QString secretFailure(const SecretResult &result, const Account &account)
{
    const QString key = secretKey(account.url, account.user);
    const QString instead = QStringLiteral("; set PasswordCommand= in the account instead");
    switch (result.status) {
    case SecretResult::Status::ok:
        return QString();
    case SecretResult::Status::notFound:
        return QStringLiteral("no password: the secret service holds none for %1; store it there, or set "
                              "PasswordCommand= in the account")
            .arg(key);
    case SecretResult::Status::noService:
        return QStringLiteral("no password: no secret service answers (%1)%2").arg(result.error, instead);
    case SecretResult::Status::denied:
        return QStringLiteral("no password: the secret service refused it (%1)").arg(result.error);
    case SecretResult::Status::failed:
        break;
    }
    return QStringLiteral("no password: the secret service failed (%1)%2").arg(result.error, instead);
}

QString taskFilePath(const QString &folder, QString *why)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty()) {
        *why = QStringLiteral("the current folder cannot be found");
        return QString();
    }
    const QFileInfo file(QDir(canonicalFolder).filePath(QString::fromLatin1(TaskFileName)));
    // A link is followed to the file it names; the side file is kept by that
    // path, whichever link led to it.
    if (file.isSymLink() || file.exists()) {
        // exists() looks through a link and is false when the target is gone, so isSymLink() is
        // what brings a dangling link in here. Its canonical path is empty, which sets `why` and
        // makes the result empty too.
        QString target = file.canonicalFilePath();
        if (target.isEmpty())
            *why = QStringLiteral("%1 is a link to nothing").arg(file.filePath());
        return target;
    }
    // The file is not there yet, so it has no canonical path of its own; its name under the
    // canonical folder is the path it will have.
    return file.filePath();
}

SyncCommand::SyncCommand(std::function<void(const QString &)> sayLine, std::function<void(int)> finished,
                         QObject *parent)
    : QObject(parent), say(std::move(sayLine)), done(std::move(finished))
{
}

void SyncCommand::start()
{
    const QString path = accountPath();
    const AccountRead read = readAccount(path);
    if (read.status == AccountRead::Status::none)
        return fail(path.isEmpty()
                        ? QStringLiteral("no account: neither XDG_CONFIG_HOME nor HOME names a folder for sync.conf")
                        : QStringLiteral("no account: %1 does not exist").arg(path));
    if (read.status == AccountRead::Status::invalid)
        return fail(QStringLiteral("invalid account: %1").arg(read.error));
    account = *read.account;
    QString why;
    taskFile = taskFilePath(QDir::currentPath(), &why);
    if (taskFile.isEmpty())
        return fail(why);
    // A server without users takes no password.
    if (account.user.isEmpty())
        return runRound(QString());
    if (!account.passwordCommand.isEmpty()) {
        auto *command = new PasswordCommand(account.passwordCommand, 60000, this);
        command->run([this, command](PasswordCommand::Result result) {
            // deleteLater(), not delete: this callback is called by the command itself, which must
            // outlive the call.
            command->deleteLater();
            if (!result.password)
                return fail(QStringLiteral("no password: %1").arg(result.error));
            runRound(*result.password);
        });
        return;
    }
    readSecret(account.url, account.user, [this](const SecretResult &result) {
        if (!result)
            return fail(secretFailure(result, account));
        runRound(result.password);
    });
}

// With a round under way this only asks: end() is left to the round's callback, which still
// reports the outcome. While the password is awaited there is no round, and fail() ends the run
// with status 1.
void SyncCommand::stop()
{
    stopAsked = true;
    if (round)
        round->cancel();
    else
        fail(QStringLiteral("stopped before the round began"));
}

void SyncCommand::runRound(const QString &password)
{
    // A stop may have ended the run while the password was on its way. A round started now would
    // touch the file after `done` had its status.
    if (ended)
        return;
    round = new SyncRound(account, password, taskFile, this);
    round->run([this](const RoundOutcome &outcome) {
        for (const QString &note : outcome.notes)
            say(note);
        if (outcome.status == RoundOutcome::Status::failed)
            say(failureLine(outcome, account));
        else if (outcome.status == RoundOutcome::Status::needsUser)
            say(outcome.message);
        end(exitStatus(outcome));
    });
}

void SyncCommand::fail(const QString &line)
{
    if (ended)
        return;
    say(line);
    end(1);
}

void SyncCommand::end(int status)
{
    if (ended)
        return;
    // Set before the call, so that a `done` which leads back to stop() or fail() cannot be called
    // a second time.
    ended = true;
    done(status);
}

} // namespace caldav
