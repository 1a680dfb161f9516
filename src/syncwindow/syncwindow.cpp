#include "syncwindow.h"

#include "frmsync.h"
#include "secret.h"
#include "taskfile.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QNetworkInformation>
#include <QTime>
#include <QTimer>

using namespace caldav;

namespace syncwindow {

namespace {

class EngineRound : public Round {
public:
    EngineRound(const Account &account, const QString &password, const QString &taskFile)
        : round(account, password, taskFile)
    {
    }
    void run(std::function<void(RoundOutcome)> done) override { round.run(std::move(done)); }
    void cancel() override { round.cancel(); }

private:
    SyncRound round;
};

std::unique_ptr<Round> engineRound(const Account &account, const QString &password, const QString &taskFile)
{
    return std::make_unique<EngineRound>(account, password, taskFile);
}

} // namespace

SyncWindow::SyncWindow(WindowSyncHost *syncHost, RoundMaker maker, Timing times)
    : host(syncHost), makeRound(maker ? std::move(maker) : RoundMaker(engineRound)), timing(times)
{
    setObjectName(QStringLiteral("windowSync"));
    const auto timer = [this](const char *name, int ms, bool single) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(ms);
        t->setSingleShot(single);
        connect(t, &QTimer::timeout, this, &SyncWindow::request);
        return t;
    };
    afterSave = timer("afterSave", timing.afterSaveMs, true);
    every = timer("every", timing.everyMs, false);
    editorRetry = timer("editorRetry", timing.editorRetryMs, true);
}

SyncWindow::~SyncWindow()
{
    if (password)
        password->fill(QLatin1Char('\0'));
}

bool SyncWindow::readAccountFile()
{
    const AccountRead read = readAccount(accountPath());
    account = read.account;
    if (read.status == AccountRead::Status::invalid) {
        host->showSyncState(tr("Not syncing: the account cannot be read"));
        tellOnce(QStringLiteral("account"),
                 tr("The sync account cannot be read, so Tolvane does not sync. Set it up again in Options > Sync "
                    "With Server..."),
                 read.error);
    }
    return account.has_value();
}

void SyncWindow::start()
{
    if (started)
        return;
    started = true;
    if (!readAccountFile())
        return;
    every->start();
    watchNetwork();
    request();
}

// The network's own word on being back; without a backend, the
// quarter-hourly round and the next save.
void SyncWindow::watchNetwork()
{
    if (watchingNetwork)
        return;
    watchingNetwork = true;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reach) {
                if (reach == QNetworkInformation::Reachability::Online)
                    request();
            });
}

void SyncWindow::openSettings()
{
    if (!account)
        readAccountFile();
    frmSync dialog(account, password.value_or(QString()), host->syncOwner());
    const int result = dialog.exec();
    if (result == frmSync::Removed) {
        account.reset();
        password.reset();
        every->stop();
        afterSave->stop();
        editorRetry->stop();
        if (round)
            round->cancel();
        host->showSyncState(QString());
        return;
    }
    if (result != QDialog::Accepted)
        return;
    account = dialog.account();
    password = dialog.password();
    if (password->isEmpty())
        password.reset();
    passwordRefused = false;
    paused = Pause::none;
    told.clear();
    started = true;
    every->start();
    watchNetwork();
    request();
}

void SyncWindow::syncNow()
{
    // The user asks: whatever waited for them is asked again.
    paused = Pause::none;
    passwordAsked = false;
    if (!account && !readAccountFile()) {
        // Removed meanwhile: syncing starts with setting an account up.
        if (!QFileInfo::exists(accountPath()))
            openSettings();
        return;
    }
    request();
}

void SyncWindow::taskSaved()
{
    if (account)
        afterSave->start();
}

void SyncWindow::quitting()
{
    ending = true;
    afterSave->stop();
    every->stop();
    editorRetry->stop();
    // Its next safe point is now: nothing waits for the server.
    if (round)
        round->cancel();
}

void SyncWindow::request()
{
    if (ending || !account || paused != Pause::none)
        return;
    if (round || starting) {
        again = true;
        return;
    }
    if (host->editing()) {
        editorRetry->start();
        return;
    }
    afterSave->stop();
    begin();
}

void SyncWindow::begin()
{
    host->showSyncState(tr("Syncing..."));
    // One round at a time, also while its password is being found.
    starting = true;
    withPassword([this](std::optional<QString> given) {
        starting = false;
        if (ending)
            return;
        if (!given) {
            again = false;
            host->showSyncState(tr("Not syncing: the server's password is needed (Tasks > Sync Now)"));
            return;
        }
        if (!account)
            return;
        round = makeRound(*account, *given, QDir::current().absoluteFilePath(QString::fromLatin1(TaskFileName)));
        round->run([this](const RoundOutcome &outcome) { finished(outcome); });
    });
}

void SyncWindow::withPassword(const std::function<void(std::optional<QString>)> &use)
{
    if (password)
        return use(password);
    if (passwordRefused)
        return askPassword(use);
    if (!account->passwordCommand.isEmpty()) {
        auto *command = new PasswordCommand(account->passwordCommand, 60000, this);
        command->run([this, command, use](const PasswordCommand::Result &result) {
            command->deleteLater();
            if (!result.password) {
                tellOnce(QStringLiteral("command"),
                         tr("The password command of the sync account gave no password, so Tolvane does not sync."),
                         result.error);
                return use(std::nullopt);
            }
            password = result.password;
            use(password);
        });
        return;
    }
    readSecret(account->url, account->user, [this, use](const SecretResult &result) {
        if (result) {
            password = result.password;
            return use(password);
        }
        askPassword(use);
    });
}

// No secret service, or nothing in it: asked once a session, kept in memory.
void SyncWindow::askPassword(const std::function<void(std::optional<QString>)> &use)
{
    if (passwordAsked || ending)
        return use(std::nullopt);
    passwordAsked = true;
    auto *ask = new QInputDialog(host->syncOwner());
    ask->setObjectName(QStringLiteral("passwordQuestion"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowTitle(tr("Sync With Server"));
    ask->setLabelText(tr("The password of %1 on %2, for this session:").arg(account->user, account->url.host()));
    ask->setTextEchoMode(QLineEdit::Password);
    connect(ask, &QInputDialog::finished, this, [this, ask, use](int result) {
        if (result == QDialog::Accepted && !ask->textValue().isEmpty()) {
            password = ask->textValue();
            // A password given after the stored one was refused replaces it.
            if (passwordRefused && account && account->passwordCommand.isEmpty())
                writeSecret(account->url, account->user, *password, [](const SecretResult &) {});
            passwordRefused = false;
            return use(password);
        }
        use(std::nullopt);
    });
    // open(): nothing waits for the answer.
    ask->open();
}

void SyncWindow::finished(const RoundOutcome &outcome)
{
    // Kept until the next round ends: it may still be inside its own call.
    spent = std::move(round);
    // Quitting, or the account removed while it ran: nothing more to say.
    if (ending || !account)
        return;
    using Status = RoundOutcome::Status;
    using Kind = DavError::Kind;
    const QString at = QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    if (outcome.status == Status::inStep) {
        told.clear();
        host->showSyncState(tr("In step with the server at %1").arg(at));
        if (!outcome.notes.isEmpty())
            host->tellSync(tr("The sync with the server changed tasks on both sides; what it did:"),
                           outcome.notes.join(QLatin1Char('\n')));
    } else if (outcome.status == Status::needsUser) {
        paused = Pause::needsUser;
        host->showSyncState(tr("Sync stopped at %1: nothing was changed here or on the server").arg(at));
        tellOnce(QStringLiteral("needsUser"),
                 tr("The sync stopped before it changed anything: the calendar on the server lost most of its "
                    "tasks since the last sync, is gone, or cannot be read. Your tasks here are as they were. Look "
                    "at the calendar, then choose Tasks > Sync Now."),
                 outcome.message);
    } else {
        switch (outcome.error.kind) {
        case Kind::unreachable:
        case Kind::timeout:
            host->showSyncState(tr("Server unreachable: your tasks are kept here and sent when it answers"));
            break;
        case Kind::passwordNeeded:
        case Kind::passwordRefused:
            // Asked again only when the user says so: a wrong password tried every quarter hour may lock the account.
            paused = Pause::password;
            password.reset();
            passwordRefused = true;
            host->showSyncState(tr("Not syncing: the server refused the password"));
            tellOnce(QStringLiteral("password"),
                     tr("The server refused the password of the sync account. Your tasks are kept here. Give the "
                        "password again in Options > Sync With Server..."),
                     outcome.message);
            break;
        case Kind::untrusted:
            paused = Pause::certificate;
            host->showSyncState(tr("Not syncing: the server's certificate is not the one trusted"));
            tellOnce(QStringLiteral("certificate"),
                     tr("The server showed a certificate that is not the one trusted for it, so nothing was sent. "
                        "If the server's certificate was renewed, trust the new one in Options > Sync With "
                        "Server..."),
                     outcome.message);
            break;
        default:
            host->showSyncState(tr("The last sync failed at %1: your tasks are kept here").arg(at));
            tellOnce(QStringLiteral("failed"),
                     tr("The sync with the server failed; your tasks are kept here, and it is tried again later."),
                     outcome.message);
            break;
        }
    }
    if (again) {
        again = false;
        request();
    }
}

void SyncWindow::tellOnce(const QString &key, const QString &text, const QString &details)
{
    if (told.contains(key))
        return;
    told += key + QLatin1Char(' ');
    host->tellSync(text, details);
}

} // namespace syncwindow
