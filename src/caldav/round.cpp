#include "round.h"

#include <QTimer>

namespace caldav {

int exitStatus(const RoundOutcome &outcome)
{
    switch (outcome.status) {
    case RoundOutcome::Status::inStep:
        return 0;
    case RoundOutcome::Status::needsUser:
        return 2;
    case RoundOutcome::Status::failed:
        break;
    }
    return 1;
}

struct SyncRound::State {
    Account account;
    QString password;
    QString taskFile;
};

SyncRound::SyncRound(Account account, QString password, QString taskFile, QObject *parent)
    : QObject(parent), d(new State{std::move(account), std::move(password), std::move(taskFile)})
{
}

SyncRound::~SyncRound() = default;

// The round itself is still to come; until then it says so and touches nothing.
void SyncRound::run(std::function<void(RoundOutcome)> done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] {
        RoundOutcome outcome;
        outcome.message = QStringLiteral("the sync round is not built yet");
        done(outcome);
    });
}

void SyncRound::cancel() {}

} // namespace caldav
