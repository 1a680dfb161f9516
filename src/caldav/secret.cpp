/*
 * Stores, reads and deletes one password per user and server through QtKeychain jobs. The three
 * public calls each create a job and pass it to start(), which gives it the shared service name's
 * key, hooks up the answer and launches it. They return before the outcome is known; it arrives
 * later through the callback as a SecretResult.
 */
#include "secret.h"

#include <qt6keychain/keychain.h>

namespace caldav {

namespace {

const QString service = QStringLiteral("tolvane");

// Folds the library's errors into the few cases a caller acts on. A missing backend stays apart
// from a refusal by the user or system, and whatever has no case of its own becomes failed.
SecretResult::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretResult::Status::ok;
    case QKeychain::EntryNotFound:
        return SecretResult::Status::notFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretResult::Status::noService;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return SecretResult::Status::denied;
    default:
        return SecretResult::Status::failed;
    }
}

// The job deletes itself once it has answered.
template <typename Job>
void start(Job *job, const QUrl &server, const QString &user,
           std::function<void(Job *, SecretResult)> answer)
{
    job->setAutoDelete(true);
    // A fallback would keep the password in a settings file in clear.
    job->setInsecureFallback(false);
    job->setKey(secretKey(server, user));
    // The job is also the connection's context, so the stored callback lives no longer than the
    // job. The callback runs inside the finished signal, before the deferred deletion, which is
    // why it may still read from the job.
    QObject::connect(job, &QKeychain::Job::finished, job, [answer = std::move(answer)](QKeychain::Job *done) {
        SecretResult result;
        result.status = statusOf(done->error());
        if (!result)
            result.error = done->errorString();
        // The signal carries only the base type; the cast holds because the sender is the very Job
        // connected above.
        answer(static_cast<Job *>(done), std::move(result));
    });
    job->start();
}

} // namespace

QString secretKey(const QUrl &server, const QString &user)
{
    // Scheme, host and port remain, so two paths on one server share an entry while another port
    // gets its own.
    const QUrl origin = server.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                        QUrl::RemoveUserInfo);
    return user + QLatin1Char('@') + origin.toString(QUrl::FullyEncoded);
}

void readSecret(const QUrl &server, const QString &user, std::function<void(SecretResult)> done)
{
    start<QKeychain::ReadPasswordJob>(new QKeychain::ReadPasswordJob(service), server, user,
                                      [done = std::move(done)](QKeychain::ReadPasswordJob *job, SecretResult result) {
                                          // The text is taken only on success; otherwise the
                                          // password stays empty and the status tells why.
                                          if (result)
                                              result.password = job->textData();
                                          done(std::move(result));
                                      });
}

void writeSecret(const QUrl &server, const QString &user, const QString &password,
                 std::function<void(SecretResult)> done)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    // The text has to be in the job before start() launches it.
    job->setTextData(password);
    start<QKeychain::WritePasswordJob>(job, server, user,
                                       [done = std::move(done)](QKeychain::WritePasswordJob *, SecretResult result) {
                                           done(std::move(result));
                                       });
}

void removeSecret(const QUrl &server, const QString &user, std::function<void(SecretResult)> done)
{
    start<QKeychain::DeletePasswordJob>(new QKeychain::DeletePasswordJob(service), server, user,
                                        [done = std::move(done)](QKeychain::DeletePasswordJob *, SecretResult result) {
                                            // Removing an absent entry already has the wanted end
                                            // state, so its status becomes ok and its error text
                                            // is dropped.
                                            if (result.status == SecretResult::Status::notFound)
                                                result = {SecretResult::Status::ok, {}, {}};
                                            done(std::move(result));
                                        });
}

} // namespace caldav
