/*
 * Checks how an account is read from and written to its settings file, where that file is looked
 * for, and how a password is obtained by running a command. Most tests are tables: a slot ending
 * in _data adds the rows, and the slot of the same name without the ending runs once for each.
 * Settings files are made in a fresh temporary directory, so runs do not see each other's files.
 * The command tests start real programs and wait in the event loop for the result to reach a
 * callback.
 */
#include <account.h>
#include <testfiles.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace caldav;

class tst_Account : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void noFileIsNoAccount();
    void othersMayNotWriteIt();
    void writtenAsRead_data();
    void writtenAsRead();
    void writingKeepsOtherKeys();
    void path();
    void passwordCommand_data();
    void passwordCommand();
    void passwordCommandTimesOut();
};

// Accepted files come first, with an empty error. In the refused rows the columns after the error
// are only fillers, since read() returns before it fetches them.
void tst_Account::read_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error"); // a word of it; empty: the account is read
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("plainHttp");
    QTest::addColumn<bool>("deleteOnServer");
    // 31 times "AB:" and a last "AB" make 32 pairs, as many as the bytes of the pinned fingerprint
    // in writtenAsRead().
    const QByteArray fp = "Fingerprint=" + QByteArray("AB:").repeated(31) + "AB\n";
    QTest::newRow("every key") << QByteArray("[Server]\nUrl=https://dav.example.org/\nUser=alice\n"
                                             "Calendar=https://dav.example.org/alice/tolvane/\n"
                                             "PasswordCommand=pass show dav/alice\n"
                                             + fp + "DeletedTasks=delete\n")
                               << QString() << QStringLiteral("https://dav.example.org/")
                               << QStringLiteral("https://dav.example.org/alice/tolvane/")
                               << QStringLiteral("pass show dav/alice") << false << true;
    // Accepted without AllowPlainHttp, and the flag stays false: the exception for this machine is
    // not taken for a general permission.
    QTest::newRow("plain HTTP to this machine") << QByteArray("[Server]\nUrl=http://127.0.0.1:5232/\n") << QString()
                                                << QStringLiteral("http://127.0.0.1:5232/") << QString() << QString()
                                                << false << false;
    QTest::newRow("plain HTTP elsewhere when allowed")
        << QByteArray("[Server]\nUrl=http://nas.home/dav/\nAllowPlainHttp=true\n") << QString()
        << QStringLiteral("http://nas.home/dav/") << QString() << QString() << true << false;
    // The quotes keep "a,b" in one value and are not part of the command that is read. The row
    // with an unquoted comma is the counterpart.
    QTest::newRow("a quoted command keeps its comma")
        << QByteArray("[Server]\nUrl=https://a.example/\nPasswordCommand=\"secret-tool lookup a,b\"\n") << QString()
        << QStringLiteral("https://a.example/") << QString() << QStringLiteral("secret-tool lookup a,b") << false
        << false;
    // The same address as in the allowed row above, without AllowPlainHttp=true, so that key alone
    // makes the difference.
    QTest::newRow("plain HTTP elsewhere is refused") << QByteArray("[Server]\nUrl=http://nas.home/dav/\n")
                                                     << QStringLiteral("plain HTTP") << QString() << QString()
                                                     << QString() << false << false;
    // An https Url does not cover the calendar, which is checked by itself because its address
    // takes the place of Url in the server settings.
    QTest::newRow("a plain HTTP calendar elsewhere is refused")
        << QByteArray("[Server]\nUrl=https://a.example/\nCalendar=http://a.example/cal/\n") << QStringLiteral("plain HTTP")
        << QString() << QString() << QString() << false << false;
    // read() looks for this very password in the error text, so change both together.
    QTest::newRow("a password in clear is refused")
        << QByteArray("[Server]\nUrl=https://a.example/\nPassword=hunter2\n") << QStringLiteral("in clear") << QString()
        << QString() << QString() << false << false;
    QTest::newRow("no Url") << QByteArray("[Server]\nUser=alice\n") << QStringLiteral("Url=") << QString()
                            << QString() << QString() << false << false;
    // Gives the same error word as a missing Url: an address of another scheme counts as no usable
    // one.
    QTest::newRow("a Url that is no web address") << QByteArray("[Server]\nUrl=ftp://a.example/\n")
                                                  << QStringLiteral("Url=") << QString() << QString() << QString()
                                                  << false << false;
    // Two pairs where 32 are needed; the file is refused and not read as one without a
    // fingerprint.
    QTest::newRow("a damaged fingerprint") << QByteArray("[Server]\nUrl=https://a.example/\nFingerprint=AB:CD\n")
                                           << QStringLiteral("Fingerprint=") << QString() << QString() << QString()
                                           << false << false;
    QTest::newRow("an unquoted comma") << QByteArray("[Server]\nUrl=https://a.example/\nPasswordCommand=x a,b\n")
                                       << QStringLiteral("double quotes") << QString() << QString() << QString()
                                       << false << false;
    // An unknown word is an error, so a misspelt choice does not quietly become the default.
    QTest::newRow("an unknown DeletedTasks") << QByteArray("[Server]\nUrl=https://a.example/\nDeletedTasks=hide\n")
                                             << QStringLiteral("DeletedTasks=") << QString() << QString() << QString()
                                             << false << false;
    QTest::newRow("AllowPlainHttp that is no yes or no")
        << QByteArray("[Server]\nUrl=https://a.example/\nAllowPlainHttp=maybe\n") << QStringLiteral("AllowPlainHttp=")
        << QString() << QString() << QString() << false << false;
}

void tst_Account::read()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.conf"));
    QVERIFY(testsupport::writeFile(path, text));
    const AccountRead read = readAccount(path);
    if (!error.isEmpty()) {
        QCOMPARE(int(read.status), int(AccountRead::Status::invalid));
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
        // Holds for each refused row, but only the one with Password= could break it: the message
        // may name the key, not its value.
        QVERIFY(!read.error.contains(QLatin1String("hunter2")));
        return;
    }
    QVERIFY2(read.account, qPrintable(read.error));
    QTEST(read.account->url.toString(), "url");
    QTEST(read.account->calendar.toString(), "calendar");
    QTEST(read.account->passwordCommand, "command");
    QTEST(read.account->allowPlainHttp, "plainHttp");
    QTEST(read.account->deleteOnServer, "deleteOnServer");

    // The calendar wins over the server's address when there is one: "every key" connects to
    // .../alice/tolvane/, the other accepted rows to their Url.
    const ServerSettings settings = serverSettings(*read.account, QStringLiteral("pw"));
    QCOMPARE(settings.url, read.account->calendar.isEmpty() ? read.account->url : read.account->calendar);
    QCOMPARE(settings.password, QStringLiteral("pw"));
    QCOMPARE(settings.allowPlainHttp, read.account->allowPlainHttp);
    QCOMPARE(settings.fingerprint, read.account->fingerprint);
    // Ties the setting to the file's text: a fingerprint is there exactly when the file has that
    // key.
    QCOMPARE(settings.fingerprint.isEmpty(), !text.contains("Fingerprint="));
}

// A missing file has a status of its own, apart from invalid, so a caller can tell "not set up"
// from "broken".
void tst_Account::noFileIsNoAccount()
{
    QTemporaryDir dir;
    const AccountRead read = readAccount(dir.filePath(QStringLiteral("sync.conf")));
    QCOMPARE(int(read.status), int(AccountRead::Status::none));
    QVERIFY(!read.account);
}

// The file names a command to be run, so write access for the group is enough to refuse it, while
// others may read it. The content stays the same, so the permissions alone decide.
void tst_Account::othersMayNotWriteIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.conf"));
    QVERIFY(testsupport::writeFile(path, "[Server]\nUrl=https://a.example/\nPasswordCommand=cat /tmp/x\n"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
    QCOMPARE(int(readAccount(path).status), int(AccountRead::Status::invalid));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QCOMPARE(int(readAccount(path).status), int(AccountRead::Status::ok));
}

void tst_Account::writtenAsRead_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<bool>("plainHttp");
    QTest::addColumn<bool>("deleteOnServer");
    QTest::newRow("a calendar to be found") << QStringLiteral("https://dav.example.org/") << QString() << QString()
                                            << false << false << false;
    // The pinned column makes writtenAsRead() set a fingerprint; in the other rows it stays empty
    // and must be read back empty.
    QTest::newRow("a calendar and a pinned certificate")
        << QStringLiteral("https://127.0.0.1:8443/") << QStringLiteral("https://127.0.0.1:8443/alice/tolvane/")
        << QString() << true << false << false;
    // The writer has to quote this value, as the reader refuses an unquoted comma.
    QTest::newRow("a command with a comma and a semicolon")
        << QStringLiteral("https://a.example/") << QString() << QStringLiteral("secret-tool lookup a,b; x") << false
        << false << false;
    // The permission has to be written along with the address, or reading the file back would fail
    // on plain HTTP elsewhere.
    QTest::newRow("plain HTTP allowed, deleting there")
        << QStringLiteral("http://nas.home/dav/") << QString() << QString() << false << true << true;
}

void tst_Account::writtenAsRead()
{
    QFETCH(QString, url);
    QFETCH(QString, calendar);
    QFETCH(QString, command);
    QFETCH(bool, pinned);
    QFETCH(bool, plainHttp);
    QFETCH(bool, deleteOnServer);
    QTemporaryDir dir;
    // The folder does not exist yet: it is made, the user's alone.
    const QString path = dir.filePath(QStringLiteral("tolvane/sync.conf"));
    Account account;
    account.url = QUrl(url);
    account.user = QStringLiteral("alice");
    account.calendar = QUrl(calendar);
    account.passwordCommand = command;
    // The account holds 32 raw bytes, not the text with colons that the file uses.
    if (pinned)
        account.fingerprint = QByteArray(32, '\xab');
    account.allowPlainHttp = plainHttp;
    account.deleteOnServer = deleteOnServer;
    // An empty string means success; otherwise it is the error text.
    const QString error = writeAccount(path, account);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Qt reports the owner's rights a second time as those of the current user, hence both pairs.
    // The comparison is exact, so any further right fails it.
    QCOMPARE(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Masks out all but the read bits of group and others, which must both be clear.
    QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("tolvane"))) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    const AccountRead read = readAccount(path);
    QVERIFY2(read.account, qPrintable(read.error));
    QCOMPARE(read.account->url, account.url);
    QCOMPARE(read.account->user, account.user);
    QCOMPARE(read.account->calendar, account.calendar);
    QCOMPARE(read.account->passwordCommand, account.passwordCommand);
    QCOMPARE(read.account->fingerprint, account.fingerprint);
    QCOMPARE(read.account->allowPlainHttp, plainHttp);
    QCOMPARE(read.account->deleteOnServer, deleteOnServer);
}

void tst_Account::writingKeepsOtherKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.conf"));
    // Three kinds of content: keys the new account replaces or drops, a key that Account has no
    // part in, and a section of another name.
    QVERIFY(testsupport::writeFile(path, "[Server]\nUrl=https://old.example/\nUser=bob\nFingerprint=" +
                                             QByteArray("AB:").repeated(31) + "AB\nTimeoutSeconds=90\n"
                                             "[Later]\nKey=value\n"));
    Account account;
    // Only the address and user are set; the fingerprint stays empty, which must remove the old
    // key and not leave it alone.
    account.url = QUrl(QStringLiteral("https://new.example/"));
    account.user = QStringLiteral("alice");
    QVERIFY(writeAccount(path, account).isEmpty());
    const QByteArray text = testsupport::readFile(path);
    QVERIFY2(text.contains("TimeoutSeconds=90") && text.contains("[Later]"), text.constData());
    // What the account no longer has goes: a certificate pinned for the old server is not kept.
    QVERIFY2(!text.contains("Fingerprint") && !text.contains("bob"), text.constData());
    const AccountRead read = readAccount(path);
    QVERIFY(read.account);
    QCOMPARE(read.account->url, account.url);
    QVERIFY(read.account->fingerprint.isEmpty());
}

// The variables stay changed for the rest of the process, so the slots declared after this one run
// with them too.
void tst_Account::path()
{
    qputenv("XDG_CONFIG_HOME", "/cfg");
    QCOMPARE(accountPath(), QStringLiteral("/cfg/tolvane/sync.conf"));
    // Set but empty counts as not set, so the path falls back to .config under HOME.
    qputenv("XDG_CONFIG_HOME", "");
    qputenv("HOME", "/home/u");
    QCOMPARE(accountPath(), QStringLiteral("/home/u/.config/tolvane/sync.conf"));
}

// Each row expects either a password or a word of the error, and leaves the other empty.
void tst_Account::passwordCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    // The command holds a backslash and an n, which printf turns into the line end. The space
    // inside the password is kept.
    QTest::newRow("the first line") << QStringLiteral("printf \"pa ss\\nsecond\\n\"") << QStringLiteral("pa ss")
                                    << QString();
    QTest::newRow("a CR LF line") << QStringLiteral("printf \"w0rd\\r\\n\"") << QStringLiteral("w0rd") << QString();
    QTest::newRow("no line end") << QStringLiteral("printf \"x;y|z\"") << QStringLiteral("x;y|z") << QString();
    // echo gets the arguments "one;", "echo" and "two" and prints them on one line. A shell would
    // run two commands, and the first line would be "one".
    QTest::newRow("no shell: its characters are arguments")
        << QStringLiteral("echo one; echo two") << QStringLiteral("one; echo two") << QString();
    QTest::newRow("single quotes are no quotes") << QStringLiteral("printf 'a'") << QStringLiteral("'a'") << QString();
    // Double quotes group words: printf gets "%s-%s", "a b" and "c", and prints "a b-c".
    QTest::newRow("quoted words") << QStringLiteral("printf \"%s-%s\" \"a b\" c") << QStringLiteral("a b-c") << QString();
    // The command prints before it fails. That output must not become the password, nor show up in
    // the error, which passwordCommand() checks.
    QTest::newRow("a failing command") << QStringLiteral("sh -c \"echo leaked; exit 3\"") << QString()
                                       << QStringLiteral("exit status 3");
    // Ends with status 0, yet without output there is no password, so success alone is not enough.
    QTest::newRow("nothing printed") << QStringLiteral("true") << QString() << QStringLiteral("no password");
    // Only the first line counts; "later" is not taken in its place.
    QTest::newRow("an empty first line") << QStringLiteral("printf \"\\nlater\\n\"") << QString()
                                         << QStringLiteral("no password");
    QTest::newRow("no such program") << QStringLiteral("/nonexistent/tool --get") << QString()
                                     << QStringLiteral("cannot be started");
    // Blanks alone name no program, which is reported apart from one that cannot be started.
    QTest::newRow("an empty command") << QStringLiteral("  ") << QString() << QStringLiteral("empty");
}

void tst_Account::passwordCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, password);
    QFETCH(QString, error);
    PasswordCommand run(command, 10000);
    std::optional<PasswordCommand::Result> result;
    // The callback writes to a local by reference, and QTRY_VERIFY keeps the event loop going
    // until it is filled.
    run.run([&](PasswordCommand::Result r) { result = r; });
    QTRY_VERIFY(result);
    // A missing password compares as an empty one, which is what the error rows expect.
    QCOMPARE(result->password.value_or(QString()), password);
    QVERIFY2(error.isEmpty() ? result->error.isEmpty() : result->error.contains(error), qPrintable(result->error));
    QVERIFY(!result->error.contains(QLatin1String("leaked")));
}

void tst_Account::passwordCommandTimesOut()
{
    // QTRY_VERIFY gives up after five seconds by default, so the result has to come from the limit
    // of 200 and not from the end of the sleep.
    PasswordCommand run(QStringLiteral("sleep 30"), 200);
    std::optional<PasswordCommand::Result> result;
    run.run([&](PasswordCommand::Result r) { result = r; });
    QTRY_VERIFY(result);
    QVERIFY(!result->password);
    QVERIFY2(result->error.contains(QLatin1String("did not finish")), qPrintable(result->error));
}

// Makes a main() with a QCoreApplication: an event loop, but no display needed. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_Account)
#include "tst_account.moc"
