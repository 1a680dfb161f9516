#pragma once

#include "account.h"
#include "round.h"
#include "windowsync.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QProgressDialog;
class QTimer;

namespace syncwindow {

// A round as the window runs it; SyncRound's, or a test's.
class Round {
public:
    virtual ~Round() = default;
    virtual void run(std::function<void(caldav::RoundOutcome)> done) = 0;
    virtual void cancel() = 0;
    // A first round with tasks on both sides asks before it writes anything.
    using FirstSyncQuestion = std::function<void(caldav::FirstSyncFound, caldav::SyncRound::FirstSyncReply)>;
    virtual void setFirstSyncQuestion(const FirstSyncQuestion &ask) { (void)ask; }
    // Told as the round writes: the steps done of those it has to do.
    virtual void setProgress(const std::function<void(int done, int total)> &progress) { (void)progress; }
    // What the user said of the tasks the calendar lost.
    enum class Lost { ask, take, sendBack };
    virtual void setLost(Lost lost) { (void)lost; }
};
using RoundMaker =
    std::function<std::unique_ptr<Round>(const caldav::Account &account, const QString &password, const QString &taskFile)>;

// How long after a save its round starts, how often a round comes
// unasked, and how soon a round that waited for an editor tries again.
struct Timing {
    int afterSaveMs = 3000;
    int everyMs = 15 * 60 * 1000;
    int editorRetryMs = 1000;
};

// When the window syncs, and what it shows of it: a round at start, a few
// seconds after each save, every quarter of an hour, when the network
// comes back, and on Sync Now; never while an editor is open, one at a
// time, all of it asynchronous. The quiet line says how the last one went;
// what needs the user is told once.
class SyncWindow : public QObject, public WindowSync {
    Q_OBJECT
public:
    explicit SyncWindow(WindowSyncHost *host, RoundMaker makeRound = {}, Timing timing = {});
    ~SyncWindow() override;

    void start() override;
    void openSettings() override;
    void syncNow() override;
    void taskSaved() override;
    void quitting() override;

    // Whether a round is under way.
    bool syncing() const { return bool(round); }

    // A round's progress is shown from this many steps on.
    static constexpr int LargeRound = 20;

private:
    enum class Pause { none, password, certificate, needsUser, firstSync };

    void request();
    void begin();
    void withPassword(const std::function<void(std::optional<QString>)> &use);
    void askPassword(const std::function<void(std::optional<QString>)> &use);
    void finished(const caldav::RoundOutcome &outcome);
    void askFirstSync(const caldav::FirstSyncFound &found, const caldav::SyncRound::FirstSyncReply &reply);
    void showProgress(int done, int total);
    void askAboutLostTasks(const QString &details);
    void tellOnce(const QString &key, const QString &text, const QString &details = QString());
    bool readAccountFile();
    void watchNetwork();

    WindowSyncHost *host;
    RoundMaker makeRound;
    Timing timing;
    std::optional<caldav::Account> account;
    std::optional<QString> password; // for this session, never written down
    bool passwordAsked = false;      // asked once a session unless the user asks to sync
    std::unique_ptr<Round> round;
    std::unique_ptr<Round> spent; // the last round, until the next one ends
    bool again = false;
    bool starting = false;        // its password is being found
    bool passwordRefused = false; // the stored one: the next is asked
    bool ending = false;
    bool started = false;
    bool watchingNetwork = false;
    Pause paused = Pause::none; // rounds wait for the user after this
    QString told;              // what was told since the last round in step
    Round::Lost lost = Round::Lost::ask; // for the next round
    bool firstUnanswered = false;        // the user closed the first round's question
    bool cancelledByUser = false;
    QPointer<QMessageBox> firstSyncBox;
    QPointer<QMessageBox> lostBox;
    QPointer<QProgressDialog> progress;
    QTimer *afterSave = nullptr;
    QTimer *every = nullptr;
    QTimer *editorRetry = nullptr;
};

} // namespace syncwindow
