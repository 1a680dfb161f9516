/*
 * Decides when a sync round runs and tells the user how it went. Timers, a returning network,
 * saves and the user's command all come to request(), which lets one round run at a time; begin
 * finds the password, makes the round and hands its outcome to finished. `paused` stops further
 * rounds until the user acts, `again` remembers a request made during a round, and `told` keeps
 * the same trouble from being reported over and over. The questions a round raises do not block,
 * so their callbacks look again at whether the program is ending or the account is gone.
 */
#include "syncwindow.h"

#include "frmsync.h"
#include "secret.h"
#include "taskfile.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkInformation>
#include <QProgressDialog>
#include <QPushButton>
#include <QTime>
#include <QTimer>

using namespace caldav;

namespace syncwindow {

namespace {

// Puts the engine's SyncRound behind the Round interface, so that the window logic depends on
// Round alone and the constructor can be given another maker.
class EngineRound : public Round {
public:
    EngineRound(const Account &account, const QString &password, const QString &taskFile)
        : round(account, password, taskFile)
    {
    }
    void run(std::function<void(RoundOutcome)> done) override { round.run(std::move(done)); }
    void cancel() override { round.cancel(); }
    void setFirstSyncQuestion(const FirstSyncQuestion &ask) override { round.setFirstSyncQuestion(ask); }
    void setProgress(const std::function<void(int, int)> &progress) override { round.setProgress(progress); }
    void setLost(Lost lost) override
    {
        // Both switches are set on each call, so at most one of them is on; Lost::ask turns both
        // off.
        round.setTakeShrunk(lost == Lost::take);
        round.setSendShrunkBack(lost == Lost::sendBack);
    }

private:
    SyncRound round;
};

std::unique_ptr<Round> engineRound(const Account &account, const QString &password, const QString &taskFile)
{
    return std::make_unique<EngineRound>(account, password, taskFile);
}

} // namespace

// Without a maker the rounds come from engineRound. The timers are only set up here; none runs
// before start, a save, a put-off request or the settings start it.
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

// The account in memory is replaced by what the read gave. Only an invalid file is reported; where
// there is simply no account, the result is false and nothing is said.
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
    // Set even when no account is found, so a second call does nothing. openSettings starts the
    // timer and the network watch itself once an account is set up.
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
    // start and openSettings both come here; a second connection would make two requests of each
    // return of the network. The flag is set before the backend loads, so a failed load is not
    // tried again.
    if (watchingNetwork)
        return;
    watchingNetwork = true;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reach) {
                // Only Online counts; a network that reaches no further than the local one starts
                // nothing.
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
        // The account goes before the round is cancelled: finished then finds none and stays
        // quiet, whether the round ends at once or later.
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
    // An empty password is kept as none at all, so that withPassword turns to the password command
    // or the secret service instead of sending an empty one.
    password = dialog.password();
    if (password->isEmpty())
        password.reset();
    // New settings make the old refusal, pause and reports void. If a round is still running, the
    // request below is remembered and the next round uses the new account.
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
    // Lets askPassword put its question again, which it otherwise does only once.
    passwordAsked = false;
    // The settings open only when the file is missing. A file that is there but gives no account
    // ends the command here, and readAccountFile has dealt with an invalid one.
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
    // Starting a running timer sets it back, so a burst of saves makes one round: with a delay of
    // 1000 ms, saves at 0 and 600 lead to a single request at 1600.
    if (account)
        afterSave->start();
}

void SyncWindow::quitting()
{
    // Set first, because what follows can call back: cancelling may lead to finished, and deleting
    // the first-sync box answers its open question with nothing. With the flag set, neither starts
    // a new round.
    ending = true;
    afterSave->stop();
    every->stop();
    editorRetry->stop();
    // Its next safe point is now: nothing waits for the server.
    if (round)
        round->cancel();
    delete firstSyncBox;
    delete lostBox;
    delete progress;
}

void SyncWindow::request()
{
    // A request during a pause is dropped, not kept; the user's next step makes a new one.
    if (ending || !account || paused != Pause::none)
        return;
    if (round || starting) {
        // One flag however many requests come: three during a round lead to one more round after
        // it.
        again = true;
        return;
    }
    // While the user is editing the request is put off, not lost: the timer comes back here and is
    // started anew as long as the editing lasts.
    if (host->editing()) {
        editorRetry->start();
        return;
    }
    // The round starting now also covers the save this timer was waiting for.
    afterSave->stop();
    begin();
}

void SyncWindow::begin()
{
    host->showSyncState(tr("Syncing..."));
    // One round at a time, also while its password is being found.
    starting = true;
    // The callback runs at once for a known password, or much later after a question. Until then
    // `round` is still empty, and `starting` is what holds other requests back.
    withPassword([this](std::optional<QString> given) {
        starting = false;
        if (ending)
            return;
        if (!given) {
            // Only finished acts on `again`, and no round will end here; left set, it would add a
            // needless round after some later one.
            again = false;
            host->showSyncState(tr("Not syncing: the server's password is needed (Tasks > Sync Now)"));
            return;
        }
        if (!account)
            return;
        // The absolute path is taken as the round starts, so the round does not depend on the
        // current directory afterwards.
        round = makeRound(*account, *given, QDir::current().absoluteFilePath(QString::fromLatin1(TaskFileName)));
        round->setFirstSyncQuestion(
            [this](const FirstSyncFound &found, const SyncRound::FirstSyncReply &reply) { askFirstSync(found, reply); });
        round->setProgress([this](int done, int total) { showProgress(done, total); });
        // The user's answer about lost tasks holds for one round; after that the default is to ask
        // again.
        round->setLost(lost);
        lost = Round::Lost::ask;
        cancelledByUser = false;
        firstUnanswered = false;
        // Called last, when the question, the progress and the flags of this round are in place,
        // since any of them may be needed as soon as it runs.
        round->run([this](const RoundOutcome &outcome) { finished(outcome); });
    });
}

// Tries the password in memory, then the account's command or, without one, the secret service,
// and asks the user when the service has none. What is found is kept in memory, so later rounds
// skip the search until a refusal clears it.
void SyncWindow::withPassword(const std::function<void(std::optional<QString>)> &use)
{
    if (password)
        return use(password);
    // After a refusal the stored sources are passed over, as they would most likely give the
    // refused password again.
    if (passwordRefused)
        return askPassword(use);
    if (!account->passwordCommand.isEmpty()) {
        auto *command = new PasswordCommand(account->passwordCommand, 60000, this);
        command->run([this, command, use](const PasswordCommand::Result &result) {
            // deleteLater, because this runs inside the command's own callback.
            command->deleteLater();
            if (!result.password) {
                // A failing command does not fall back to asking: the account says where its
                // password comes from.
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
    // A second call is answered with no password at once, so that timed rounds don't keep opening
    // the question; syncNow clears the flag.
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
        // An empty password counts as a cancelled question.
        if (result == QDialog::Accepted && !ask->textValue().isEmpty()) {
            // A first answer stays in memory only. It is written to the secret service when it
            // follows a refusal and the account has no password command, so passwordRefused must
            // be read here before it is cleared below.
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

// Both sides hold tasks and nothing is linked yet: the user says how
// they join before the round writes anything.
void SyncWindow::askFirstSync(const FirstSyncFound &found, const SyncRound::FirstSyncReply &reply)
{
    // The round is waiting for its reply, so it gets an empty one instead of none.
    if (ending || !account)
        return reply(std::nullopt);
    // tr puts the server's count in for %n, the arg calls fill in the other two: 5 on the server,
    // 3 here, 2 of them alike. The text for Send My List follows deleteOnServer, since tasks
    // missing here are either deleted there or marked done.
    const QString text =
        tr("Both the calendar on the server and your list hold tasks: %n open task(s) on the server and %1 here, "
           "%2 of them alike (the same title and due).",
           nullptr, found.onServer)
            .arg(found.here)
            .arg(found.alike)
        + QStringLiteral("\r\n")
        + (account->deleteOnServer
               ? tr("Merge keeps the tasks of both, the alike ones once. Take The Server's List removes from your "
                    "list the tasks that are not on the server. Send My List deletes on the server the tasks that "
                    "are not in your list.")
               : tr("Merge keeps the tasks of both, the alike ones once. Take The Server's List removes from your "
                    "list the tasks that are not on the server. Send My List marks done on the server the tasks "
                    "that are not in your list."));
    auto *box = new QMessageBox(QMessageBox::Question, tr("Tolvane"), text, QMessageBox::NoButton, host->syncOwner());
    box->setObjectName(QStringLiteral("firstSyncQuestion"));
    box->setAccessibleName(tr("The first sync with the server"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    const auto button = [box](const QString &label, const char *name, QMessageBox::ButtonRole role) {
        QPushButton *b = box->addButton(label, role);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    QPushButton *merge = button(tr("Merge"), "merge", QMessageBox::AcceptRole);
    button(tr("Take The Server's List"), "takeServer", QMessageBox::AcceptRole);
    button(tr("Send My List"), "sendLocal", QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    box->setDefaultButton(merge);
    box->setEscapeButton(cancel);
    // Answered once, whichever way the box goes.
    auto answer = std::make_shared<SyncRound::FirstSyncReply>(reply);
    connect(box, &QMessageBox::finished, this, [this, box, answer] {
        if (!*answer)
            return;
        const QString name = box->clickedButton() ? box->clickedButton()->objectName() : QString();
        std::optional<FirstSyncAnswer> given;
        if (name == QLatin1String("merge"))
            given = FirstSyncAnswer::merge;
        else if (name == QLatin1String("takeServer"))
            given = FirstSyncAnswer::takeServer;
        else if (name == QLatin1String("sendLocal"))
            given = FirstSyncAnswer::sendLocal;
        // Set before the reply is called, because the round may end inside that call and finished
        // reads this flag. Cancel and Escape leave `given` empty.
        firstUnanswered = !given;
        const SyncRound::FirstSyncReply call = std::exchange(*answer, {});
        call(given);
    });
    // finished and quitting delete the box without an answer; the waiting round is then told that
    // there is none.
    connect(box, &QObject::destroyed, this, [answer] {
        if (*answer)
            std::exchange(*answer, {})(std::nullopt);
    });
    firstSyncBox = box;
    // Window-modal, and nothing waits for the answer.
    box->open();
}

// A large round shows how far it is, and may be cancelled where the side
// file is whole.
void SyncWindow::showProgress(int done, int total)
{
    // A round below LargeRound shows no dialog. Once the dialog is there it goes on being updated,
    // even if the total drops below that.
    if (ending || (!progress && total < LargeRound))
        return;
    if (!progress) {
        progress = new QProgressDialog(host->syncOwner());
        progress->setObjectName(QStringLiteral("syncProgress"));
        progress->setAccessibleName(tr("Sync progress"));
        progress->setWindowTitle(tr("Tolvane"));
        // Setting the value of a modal progress dialog makes Qt process events, which could call
        // back into this class in the middle of a report; a non-modal one does not.
        progress->setWindowModality(Qt::NonModal);
        // Reaching the maximum must neither reset nor hide the dialog, as the total may still
        // change; finished deletes it when the round is over.
        progress->setAutoReset(false);
        progress->setAutoClose(false);
        progress->setMinimumDuration(0);
        connect(progress, &QProgressDialog::canceled, this, [this] {
            if (!round)
                return;
            // The round is only asked to stop and reports its end through finished, which uses
            // this flag to tell a cancelled round from a failed one.
            cancelledByUser = true;
            progress->setLabelText(tr("Stopping the sync where both sides are whole..."));
            round->cancel();
        });
    }
    if (!cancelledByUser)
        progress->setLabelText(tr("Syncing with the server: %1 of %2 tasks").arg(done).arg(total));
    progress->setMaximum(total);
    progress->setValue(done);
    // Qt hides the dialog when it is cancelled; the next report shows it again, with the text
    // about stopping.
    progress->show();
}

// The calendar lost most of its tasks since the last round, and the list
// here still holds them: the user says which is right.
void SyncWindow::askAboutLostTasks(const QString &details)
{
    if (lostBox)
        return; // asked once
    auto *box = new QMessageBox(
        QMessageBox::Warning, tr("Tolvane"),
        tr("The calendar on the server has lost most of its tasks since the last sync; your list here still holds "
           "them.\r\nSend your list back to the server, or take the server's deletions?"),
        QMessageBox::NoButton, host->syncOwner());
    box->setObjectName(QStringLiteral("lostTasksQuestion"));
    box->setAccessibleName(tr("Tasks lost on the server"));
    box->setDetailedText(details);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QPushButton *back = box->addButton(tr("Send My List Back"), QMessageBox::AcceptRole);
    back->setObjectName(QStringLiteral("sendBack"));
    QPushButton *take = box->addButton(tr("Take The Deletions"), QMessageBox::DestructiveRole);
    take->setObjectName(QStringLiteral("takeDeletions"));
    QPushButton *leave = box->addButton(tr("Leave It"), QMessageBox::RejectRole);
    leave->setObjectName(QStringLiteral("leaveIt"));
    box->setDefaultButton(back);
    box->setEscapeButton(leave);
    connect(box, &QMessageBox::buttonClicked, this, [this](QAbstractButton *button) {
        const QString name = button->objectName();
        // Escape counts as this button too. The pause set by finished stays in force.
        if (name == QLatin1String("leaveIt") || !account)
            return; // the rounds wait for Sync Now
        // The answer and the end of the pause both have to come before the request: a paused
        // request is dropped, and begin hands `lost` to the round it makes.
        lost = name == QLatin1String("takeDeletions") ? Round::Lost::take : Round::Lost::sendBack;
        paused = Pause::none;
        request();
    });
    lostBox = box;
    box->show();
}

void SyncWindow::finished(const RoundOutcome &outcome)
{
    // Kept until the next round ends: it may still be inside its own call.
    spent = std::move(round);
    delete progress;
    delete firstSyncBox;
    // Quitting, or the account removed while it ran: nothing more to say.
    if (ending || !account)
        return;
    using Status = RoundOutcome::Status;
    using Kind = DavError::Kind;
    const QString at = QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    // An unanswered question or a cancel only explains a round that failed. One that got through
    // in spite of a late cancel is reported by its own status below.
    if (firstUnanswered && outcome.status == Status::failed) {
        // Asked again when the user says so, not every quarter hour.
        paused = Pause::firstSync;
        host->showSyncState(tr("Not syncing yet: both sides hold tasks. Choose how to join them with Tasks > Sync Now"));
    } else if (cancelledByUser && outcome.status == Status::failed) {
        host->showSyncState(tr("Sync cancelled at %1: what it did is kept, and the next sync goes on with it").arg(at));
    } else if (outcome.status == Status::inStep) {
        // A success makes the old reports void, so the same trouble is told again if it comes
        // back.
        told.clear();
        host->showSyncState(tr("In step with the server at %1").arg(at));
        if (!outcome.notes.isEmpty())
            host->tellSync(tr("The sync with the server changed tasks on both sides; what it did:"),
                           outcome.notes.join(QLatin1Char('\n')));
    } else if (outcome.status == Status::needsUser) {
        // Paused before the question is shown, since its buttons lift the pause.
        paused = Pause::needsUser;
        host->showSyncState(tr("Sync stopped at %1: nothing was changed here or on the server").arg(at));
        // A calendar that is there but lost most of its tasks: the user chooses.
        if (outcome.error.kind == Kind::none)
            askAboutLostTasks(outcome.message);
        else
            tellOnce(QStringLiteral("needsUser"),
                     tr("The sync stopped before it changed anything: the calendar on the server lost most of its "
                        "tasks since the last sync, is gone, or cannot be read. Your tasks here are as they were. "
                        "Look at the calendar, then choose Tasks > Sync Now."),
                     outcome.message);
    } else {
        switch (outcome.error.kind) {
        // No pause and no message here: the timer, the network or the next save tries again.
        case Kind::unreachable:
        case Kind::timeout:
            host->showSyncState(tr("Server unreachable: your tasks are kept here and sent when it answers"));
            break;
        case Kind::passwordNeeded:
        case Kind::passwordRefused:
            // Asked again only when the user says so: a wrong password tried every quarter hour may lock the account.
            paused = Pause::password;
            // With the password forgotten and the refusal noted, withPassword goes to askPassword
            // on the next try.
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
    // Comes last, so that a pause set above already holds and request drops the waiting one. The
    // flag is cleared first because request may set it again.
    if (again) {
        again = false;
        request();
    }
}

// The keys told so far stand in one string with blanks between them and are looked up as parts of
// it, so no key may be contained in another.
void SyncWindow::tellOnce(const QString &key, const QString &text, const QString &details)
{
    if (told.contains(key))
        return;
    told += key + QLatin1Char(' ');
    host->tellSync(text, details);
}

} // namespace syncwindow
