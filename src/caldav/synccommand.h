#pragma once

#include "account.h"
#include "round.h"
#include "secret.h"

#include <QObject>
#include <QString>

#include <functional>

// `tolvane --sync`: the account, its password, one round for tasks.txt of
// the current folder, and one line for what went wrong.
namespace caldav {

// The line that names why a round failed: server unreachable, password
// refused, certificate not trusted, bad answer, ...
[[nodiscard]] QString failureLine(const RoundOutcome &outcome, const Account &account);
// Why the secret service gave no password, as one line.
[[nodiscard]] QString secretFailure(const SecretResult &result, const Account &account);
// tasks.txt of `folder` by its canonical path (a link followed), whether it
// exists or not; empty, with `why`, when there is no such path.
[[nodiscard]] QString taskFilePath(const QString &folder, QString *why);

class SyncCommand : public QObject {
    Q_OBJECT

public:
    // `say` takes each line for the user; `done` the exit status, once.
    SyncCommand(std::function<void(const QString &)> say, std::function<void(int)> done, QObject *parent = nullptr);

    // Reads the account from accountPath() and goes on from there.
    void start();
    // The round ends at its next safe point; before it, the run ends at once.
    void stop();

private:
    void runRound(const QString &password);
    void fail(const QString &line);
    void end(int status);

    std::function<void(const QString &)> say;
    std::function<void(int)> done;
    Account account;
    QString taskFile;
    SyncRound *round = nullptr;
    bool stopAsked = false;
    bool ended = false;
};

} // namespace caldav
