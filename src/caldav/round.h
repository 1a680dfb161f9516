#pragma once

#include "account.h"
#include "davclient.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One round between a task file and the account's calendar: what changed
// on either side since the side file's last values is merged, three ways,
// and written to both. The file is read and written through its own sync
// (settled reads, merged with other writers), as another program would.
namespace caldav {

struct RoundOutcome {
    enum class Status {
        inStep,    // both sides hold the same tasks now
        failed,    // nothing could be done, or not all of it: nothing is lost
        needsUser, // the round stopped before writing anything, to ask
    };
    Status status = Status::failed;
    DavError error;       // failed: what the server or the network said, if it was them
    QString message;      // failed, needsUser: one line naming the cause, in English
    QStringList notes;    // lines the user should read though nothing failed (tasks kept twice, ...)
    int requests = 0;     // HTTP requests the round made
};

// What the first round of an account found on both sides, before it wrote
// anything.
struct FirstSyncFound {
    int onServer = 0; // open tasks on the calendar
    int here = 0;     // tasks in the list
    int alike = 0;    // pairs of one of each with the same title and due
};

// What a first round does when both sides hold tasks.
enum class FirstSyncAnswer {
    merge,      // the tasks of both, the alike ones paired: each once on either side
    takeServer, // the list becomes the calendar's open tasks; its other tasks leave it
    sendLocal,  // the calendar becomes the list; its other open items are done (or deleted)
};

// What `tolvane --sync` exits with: 0 in step, 1 failed, 2 needs the user.
int exitStatus(const RoundOutcome &outcome);

class SyncRound : public QObject {
    Q_OBJECT

public:
    // The round for the task file at `taskFile`, with the account's
    // password (held in memory only).
    SyncRound(Account account, QString password, QString taskFile, QObject *parent = nullptr);
    ~SyncRound() override;

    // Starts the round; `done` is called once, on this object's thread.
    void run(std::function<void(RoundOutcome)> done);
    // Ends the round at its next safe point (the side file whole); `done`
    // is then called with failed.
    void cancel();

    // The user has said that the items the calendar lost since the last
    // round are meant to be gone; without it such a round needs the user.
    void setTakeShrunk(bool take);
    // The items the calendar lost since the last round are made again
    // from the list, instead of asking.
    void setSendShrunkBack(bool send);
    // What a first round with tasks on both sides does (merge unless told).
    void setFirstSyncAnswer(FirstSyncAnswer answer);
    // Such a round asks instead, before it writes anything, and waits for
    // `reply`; no answer ends it (failed, nothing written on either side).
    using FirstSyncReply = std::function<void(std::optional<FirstSyncAnswer>)>;
    void setFirstSyncQuestion(std::function<void(FirstSyncFound, FirstSyncReply)> ask);
    // Told as the round writes: the steps done of those it has to do.
    void setProgress(std::function<void(int done, int total)> progress);
    // How long a request may go unanswered (the account's default: 30 s).
    void setTimeout(int milliseconds);

    // Where a round may be cut off as if the program were killed there,
    // for tests: the hook is asked at each, and a true ends the round on
    // the spot (failed, nothing more written on either side).
    enum class Stop {
        beforeWrites, // the side file names the items about to be made
        afterPut,     // an item was written to the server
        afterSave,    // tasks.txt was saved, the side file not yet
    };
    // Returns the hook it replaces.
    static std::function<bool(Stop)> setStopHook(std::function<bool(Stop)> hook);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace caldav
