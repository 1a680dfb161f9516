/*
 * Reads and writes the sync account's settings file and obtains its password from an outside
 * command. readAccount turns the file into an Account only after each check has passed, and
 * writeAccount leaves out values that equal the reader's defaults, apart from an empty Calendar.
 * serverSettings joins an Account with a password for the client. PasswordCommand::run starts a
 * process and reports through a callback, where the first of several possible endings wins.
 */
#include "account.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <unistd.h>

namespace caldav {

namespace {

// Output past this is still read from the process but not kept.
constexpr qint64 maxOutput = qint64(64) * 1024;

AccountRead invalid(const QString &why)
{
    AccountRead read;
    read.status = AccountRead::Status::invalid;
    read.error = why;
    return read;
}

bool loopbackHost(const QString &host)
{
    QHostAddress address;
    if (address.setAddress(host))
        return address.isLoopback();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// The fill comes first because clear alone lets go of the memory with its content. fill detaches a
// shared array, so bytes that another QByteArray shares stay as they are.
void wipe(QByteArray &bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

// A relative XDG_CONFIG_HOME is passed over as if unset. The result is empty when HOME is no
// absolute path either, and readAccount takes an empty path as no account.
QString accountPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return QString();
        base = QDir(home).filePath(QStringLiteral(".config"));
    }
    return QDir(base).filePath(QStringLiteral("tolvane/sync.conf"));
}

AccountRead readAccount(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link to nothing looks absent; isSymLink() lets it go on to be
    // refused as unreadable instead of passing for no account.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return {};
    if (!info.isFile() || !info.isReadable())
        return invalid(QStringLiteral("%1 cannot be read").arg(path));
    // The file names a program to run: no one else may have written it.
    if (info.ownerId() != ::geteuid() || (info.permissions() & (QFile::WriteGroup | QFile::WriteOther)))
        return invalid(QStringLiteral("%1 may be changed by others; only its owner may write it").arg(path));

    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return invalid(QStringLiteral("%1 is no settings file").arg(path));
    settings.beginGroup(QStringLiteral("Server"));
    for (const QString &key : settings.childKeys()) {
        if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
            return invalid(QStringLiteral("%1 holds a password in clear; use PasswordCommand= or the desktop's "
                                          "keyring instead")
                               .arg(path));
    }
    QString listed;
    // The key is noted here and judged once all values are read. User=a,b arrives as a list of
    // two, whose toString() is empty, so without the note it would look like a missing user.
    const auto text = [&](const char *key) {
        const QVariant value = settings.value(QLatin1String(key));
        // QSettings makes a list of a value with a comma unless it is quoted.
        if (value.userType() == QMetaType::QStringList)
            listed = QLatin1String(key);
        return value.toString().trimmed();
    };
    Account account;
    const QString url = text("Url");
    account.user = text("User");
    const QString calendar = text("Calendar");
    account.passwordCommand = text("PasswordCommand");
    const QString fingerprint = text("Fingerprint");
    const QString plain = text("AllowPlainHttp").toLower();
    const QString deleted = text("DeletedTasks").toLower();
    if (!listed.isEmpty())
        return invalid(QStringLiteral("%1: put the value of %2 in double quotes, it holds a comma").arg(path, listed));

    if (url.isEmpty())
        return invalid(QStringLiteral("%1 names no server (Url= in [Server])").arg(path));
    // Url is known to be filled in by now, so the skip for empty values serves only Calendar.
    for (const auto &[name, value, target] :
         {std::tuple{"Url", url, &account.url}, std::tuple{"Calendar", calendar, &account.calendar}}) {
        if (value.isEmpty())
            continue;
        const QUrl parsed(value, QUrl::StrictMode);
        const QString scheme = parsed.scheme();
        if (!parsed.isValid() || parsed.host().isEmpty()
            || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            return invalid(QStringLiteral("%1: %2= is no http or https address").arg(path, QLatin1String(name)));
        *target = parsed;
    }
    // The value is in lower case already: Yes turns it on, empty or No leaves it off, and a word
    // such as maybe is an error rather than a silent no.
    if (plain == QLatin1String("true") || plain == QLatin1String("yes") || plain == QLatin1String("1"))
        account.allowPlainHttp = true;
    else if (!plain.isEmpty() && plain != QLatin1String("false") && plain != QLatin1String("no") && plain != QLatin1String("0"))
        return invalid(QStringLiteral("%1: AllowPlainHttp= is true or false").arg(path));
    // Needs both addresses and AllowPlainHttp, so it follows them. An empty calendar has no scheme
    // and passes.
    for (const QUrl &address : {account.url, account.calendar}) {
        if (address.scheme() == QLatin1String("http") && !account.allowPlainHttp && !loopbackHost(address.host()))
            return invalid(QStringLiteral("%1: %2 is plain HTTP to another machine; use https, or set "
                                          "AllowPlainHttp=true")
                               .arg(path, address.toDisplayString()));
    }
    if (!fingerprint.isEmpty()) {
        account.fingerprint = DavClient::normalizeFingerprint(fingerprint);
        if (account.fingerprint.isEmpty())
            return invalid(QStringLiteral("%1: Fingerprint= is no SHA-256 fingerprint").arg(path));
    }
    if (deleted == QLatin1String("delete"))
        account.deleteOnServer = true;
    else if (!deleted.isEmpty() && deleted != QLatin1String("complete"))
        return invalid(QStringLiteral("%1: DeletedTasks= is complete or delete").arg(path));

    AccountRead read;
    read.status = AccountRead::Status::ok;
    read.account = account;
    return read;
}

QString writeAccount(const QString &path, const Account &account)
{
    const QFileInfo info(path);
    // Asked before mkpath, since afterwards the folder exists either way. A folder that was there
    // keeps its permissions.
    const bool folderThere = QFileInfo(info.absolutePath()).isDir();
    if (path.isEmpty() || !QDir().mkpath(info.absolutePath()))
        return QStringLiteral("the folder of %1 cannot be made").arg(path);
    if (!folderThere)
        QFile::setPermissions(info.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // The settings object lives in its own block, so that it is gone before the permissions
        // are set and cannot write the file again after that.
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Server"));
        // An empty value removes the key, so an older value does not survive and readAccount falls
        // back to its default.
        const auto put = [&](const char *key, const QString &value) {
            if (value.isEmpty())
                settings.remove(QLatin1String(key));
            else
                settings.setValue(QLatin1String(key), value);
        };
        put("Url", account.url.toString());
        put("User", account.user);
        // Empty is a calendar to be found: the key stays, as the reader documents it.
        settings.setValue(QStringLiteral("Calendar"), account.calendar.toString());
        put("PasswordCommand", account.passwordCommand);
        put("Fingerprint", account.fingerprint.isEmpty() ? QString() : DavClient::formatFingerprint(account.fingerprint));
        put("AllowPlainHttp", account.allowPlainHttp ? QStringLiteral("true") : QString());
        put("DeletedTasks", account.deleteOnServer ? QStringLiteral("delete") : QString());
        settings.endGroup();
        // Written now, not in the destructor, so that status() can tell whether it worked.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return QStringLiteral("%1 cannot be written").arg(path);
    }
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        return QStringLiteral("%1 cannot be made private").arg(path);
    return QString();
}

ServerSettings serverSettings(const Account &account, const QString &password)
{
    ServerSettings settings;
    // A calendar named in the account is all the client needs to reach.
    settings.url = account.calendar.isEmpty() ? account.url : account.calendar;
    settings.user = account.user;
    settings.password = password;
    settings.fingerprint = account.fingerprint;
    settings.allowPlainHttp = account.allowPlainHttp;
    return settings;
}

PasswordCommand::PasswordCommand(QString passwordCommand, int timeout, QObject *parent)
    : QObject(parent), command(std::move(passwordCommand)), timeoutMs(timeout)
{
}

// Each call has its own process, buffer and flag. The callback gets one result, or none when this
// object is destroyed first.
void PasswordCommand::run(const std::function<void(Result)> &done)
{
    const QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty()) {
        // Posted, so that the callback does not run before run has returned.
        QTimer::singleShot(0, this, [done] { done({std::nullopt, QStringLiteral("the password command is empty")}); });
        return;
    }
    auto *process = new QProcess(this);
    auto *timer = new QTimer(process);
    auto output = std::make_shared<QByteArray>();
    // Several endings can follow each other: a timeout kills the process, and its finished signal
    // comes afterwards. The flag lets only the first reach the callback.
    auto answered = std::make_shared<bool>(false);
    const auto answer = [output, answered, done](Result result) {
        if (*answered)
            return;
        *answered = true;
        wipe(*output);
        done(std::move(result));
    };
    // Given up before it answered (a run stopped): it ends with its owner,
    // quietly, and says nothing more.
    connect(this, &QObject::destroyed, process, [process] {
        // Disconnected before the kill, or the finished signal raised while waiting would still
        // call back.
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    });
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, [process, output] {
        QByteArray chunk = process->readAllStandardOutput();
        // Fills up to the limit of 65536 bytes: with 65530 held, a chunk of 100 adds 6.
        if (output->size() < maxOutput)
            *output += chunk.left(maxOutput - output->size());
        wipe(chunk);
    });
    connect(process, &QProcess::errorOccurred, this, [process, answer](QProcess::ProcessError error) {
        // Only a failed start is answered here, as no finished signal follows it. After a crash
        // finished does come and gives the answer.
        if (error == QProcess::FailedToStart) {
            answer({std::nullopt, QStringLiteral("the password command cannot be started")});
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, this, [process, output, answer](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        // Takes what arrived after the last readyRead signal, or the end of a short output could
        // be missing.
        QByteArray rest = process->readAllStandardOutput();
        if (output->size() < maxOutput)
            *output += rest.left(maxOutput - output->size());
        wipe(rest);
        if (status != QProcess::NormalExit || code != 0)
            return answer({std::nullopt, QStringLiteral("the password command failed (exit status %1)").arg(code)});
        // For "pw\r\nuser" the newline is at 3 and the carriage return before it moves the end to
        // 2, leaving "pw". Output without a newline counts as one line.
        qsizetype end = output->indexOf('\n');
        if (end < 0)
            end = output->size();
        if (end > 0 && output->at(end - 1) == '\r')
            --end;
        // An empty first line is an error even when later lines hold text.
        if (end == 0)
            return answer({std::nullopt, QStringLiteral("the password command printed no password")});
        // The string is a copy made before answer is entered, which wipes the buffer and then
        // calls back.
        answer({QString::fromUtf8(output->constData(), end), {}});
    });
    // The process is not deleted here: the kill brings on finished, which does that while its
    // answer is ignored.
    connect(timer, &QTimer::timeout, this, [process, answer, this] {
        process->kill();
        answer({std::nullopt, QStringLiteral("the password command did not finish within %1 ms").arg(timeoutMs)});
    });
    timer->setSingleShot(true);
    timer->start(timeoutMs);
    process->start(words.first(), words.mid(1), QIODevice::ReadOnly);
}

} // namespace caldav
