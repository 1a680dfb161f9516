/*
 * Checks what the sync command tells the user when it fails, and which task file it settles on.
 * The first two tests fill an account with a fixed server and user, hand over one failure for each
 * row, and compare the whole line of text. The third builds a small folder tree for each row, with
 * files and symbolic links, and compares the path found there. Each _data slot supplies the rows
 * and its namesake runs once for every row.
 */
#include <synccommand.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace caldav;
using Kind = DavError::Kind;
// Needed for Kind to serve as a column type in addColumn and QFETCH; the alias names the same
// type.
Q_DECLARE_METATYPE(DavError::Kind)

class tst_SyncCommand : public QObject {
    Q_OBJECT

private slots:
    void failureNamesTheCause_data();
    void failureNamesTheCause();
    void secretServiceFailures_data();
    void secretServiceFailures();
    void taskFileByItsCanonicalPath_data();
    void taskFileByItsCanonicalPath();
};

void tst_SyncCommand::failureNamesTheCause_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("errorMessage");
    QTest::addColumn<QString>("roundMessage");
    QTest::addColumn<QString>("line");

    // Both messages are set here, and only the client's appears in the line: it goes before the
    // round's when there is one.
    QTest::newRow("unreachable") << Kind::unreachable << "127.0.0.1 cannot be reached: Connection refused"
                                 << "the calendar could not be read"
                                 << "server unreachable: 127.0.0.1 cannot be reached: Connection refused";
    QTest::newRow("a time-out is unreachable too")
        << Kind::timeout << "127.0.0.1 did not answer in time" << QString()
        << "server unreachable: 127.0.0.1 did not answer in time";
    // The client's own message is dropped here. The line is put together from the host in the
    // account's URL and its user, which say more about what to correct.
    QTest::newRow("the password refused names the server and the user")
        << Kind::passwordRefused << "the password was refused" << QString()
        << "password refused: dav.example.org did not take the password of alice";
    QTest::newRow("a password needed says what to set")
        << Kind::passwordNeeded << "the server needs a password" << QString()
        << "password needed: dav.example.org asks for a user and password; name the user with User=";
    // The message is kept whole, since the fingerprint in it is what the user would copy into
    // Fingerprint=.
    QTest::newRow("an untrusted certificate, with its fingerprint")
        << Kind::untrusted << "the certificate of dav.example.org is not trusted (SHA-256 AB:CD)" << QString()
        << "certificate not trusted: the certificate of dav.example.org is not trusted (SHA-256 AB:CD); pin it "
           "with Fingerprint= if it is the server's";
    QTest::newRow("plain HTTP") << Kind::plainHttpRefused << "dav.example.org is not sent over plain HTTP"
                                << QString() << "plain HTTP refused: dav.example.org is not sent over plain HTTP";
    QTest::newRow("a page that is no calendar is a bad answer")
        << Kind::badAnswer << "the server answered 200 where a multistatus was due" << QString()
        << "bad answer from the server: the server answered 200 where a multistatus was due";
    // Shares its opening words with badAnswer above: two kinds, one cause as far as the user is
    // concerned.
    QTest::newRow("a status that is no success is a bad answer")
        << Kind::httpStatus << "the server answered 500 Internal Server Error to PUT" << QString()
        << "bad answer from the server: the server answered 500 Internal Server Error to PUT";
    // An empty client message must not leave the line ending after the colon, so the round's
    // message takes its place.
    QTest::newRow("without a message of the client, the round's")
        << Kind::badAnswer << QString() << "the calendar's answer cannot be read"
        << "bad answer from the server: the calendar's answer cannot be read";
    // With no client error there is no cause to put in front, and the round's message stands
    // unchanged.
    QTest::newRow("not the server's fault: the round's line alone")
        << Kind::none << QString() << "the side file is damaged" << "the side file is damaged";
}

void tst_SyncCommand::failureNamesTheCause()
{
    QFETCH(Kind, kind);
    QFETCH(QString, errorMessage);
    QFETCH(QString, roundMessage);
    QFETCH(QString, line);
    Account account;
    account.url = QUrl(QStringLiteral("https://dav.example.org/dav/"));
    account.user = QStringLiteral("alice");
    RoundOutcome outcome;
    // The middle value stays 0 even for the row about status 500, so that number in the expected
    // line can come only from the message text.
    outcome.error = {kind, 0, errorMessage};
    outcome.message = roundMessage;
    QCOMPARE(failureLine(outcome, account), line);
    // The comparison above has passed by now, so this holds for the result as well: one failure is
    // one line.
    QVERIFY(!line.contains(QLatin1Char('\n')));
}

void tst_SyncCommand::secretServiceFailures_data()
{
    using Status = SecretResult::Status;
    // The status travels as an int because SecretResult::Status is not declared as a metatype
    // here; the test casts it back.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");

    // The account is named by user, scheme and host; the path /dav/ of its URL is left out.
    QTest::newRow("nothing stored") << int(Status::notFound)
                                    << "no password: the secret service holds none for alice@https://dav.example.org; "
                                       "store it there, or set PasswordCommand= in the account";
    QTest::newRow("no service") << int(Status::noService)
                                << "no password: no secret service answers (what it said); set PasswordCommand= in "
                                   "the account instead";
    // Unlike the other three, this line does not point to PasswordCommand=.
    QTest::newRow("refused") << int(Status::denied) << "no password: the secret service refused it (what it said)";
    QTest::newRow("failed") << int(Status::failed)
                            << "no password: the secret service failed (what it said); set PasswordCommand= in "
                               "the account instead";
}

void tst_SyncCommand::secretServiceFailures()
{
    QFETCH(int, status);
    QFETCH(QString, line);
    Account account;
    account.url = QUrl(QStringLiteral("https://dav.example.org/dav/"));
    account.user = QStringLiteral("alice");
    SecretResult result;
    result.status = SecretResult::Status(status);
    // Set for every row, also for notFound, whose expected line does not repeat it.
    result.error = QStringLiteral("what it said");
    QCOMPARE(secretFailure(result, account), line);
}

void tst_SyncCommand::taskFileByItsCanonicalPath_data()
{
    QTest::addColumn<QString>("setUp"); // what the folder holds
    QTest::addColumn<QString>("path");  // relative to the scratch folder; empty: none
    QTest::addColumn<bool>("error");

    QTest::newRow("a file") << "file" << "work/tasks.txt" << false;
    // A missing task file is no error: the path where it will be comes back. Only a link whose
    // target is missing fails.
    QTest::newRow("none yet: where it will be") << "none" << "work/tasks.txt" << false;
    QTest::newRow("a link: the file it names") << "link" << "elsewhere/tasks.txt" << false;
    QTest::newRow("the folder through a link") << "linked folder" << "work/tasks.txt" << false;
    QTest::newRow("a link to nothing") << "dangling" << QString() << true;
}

void tst_SyncCommand::taskFileByItsCanonicalPath()
{
    QFETCH(QString, setUp);
    QFETCH(QString, path);
    QFETCH(bool, error);
    QTemporaryDir scratch;
    // The temporary folder may itself lie behind a link. Without resolving it first, the expected
    // paths would differ from the canonical ones returned.
    const QDir root(QFileInfo(scratch.path()).canonicalFilePath());
    QVERIFY(root.mkpath(QStringLiteral("work")) && root.mkpath(QStringLiteral("elsewhere")));
    const QString tasks = root.filePath(QStringLiteral("work/tasks.txt"));
    QString folder = root.filePath(QStringLiteral("work"));
    if (setUp == QLatin1String("file") || setUp == QLatin1String("linked folder")) {
        QFile file(tasks);
        // Opening for writing is enough to create the file; its contents do not matter here.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (setUp == QLatin1String("link")) {
        QFile file(root.filePath(QStringLiteral("elsewhere/tasks.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The link takes the place of work/tasks.txt, so the answer must be the file in elsewhere
        // and not the name in work.
        QVERIFY(QFile::link(file.fileName(), tasks));
    }
    if (setUp == QLatin1String("dangling"))
        QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere/gone.txt")), tasks));
    if (setUp == QLatin1String("linked folder")) {
        // Only the folder handed over changes. The file still lies in work, and the expected path
        // goes there without the link.
        folder = root.filePath(QStringLiteral("link-to-work"));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("work")), folder));
    }
    QString why;
    const QString found = taskFilePath(folder, &why);
    // The empty path in a row stands for no result; joined to root it would give the scratch
    // folder instead.
    QCOMPARE(found, path.isEmpty() ? QString() : root.filePath(path));
    // The reason must be filled in exactly when the lookup fails, so a caller can tell a failure
    // by it.
    QCOMPARE(!why.isEmpty(), error);
}

QTEST_GUILESS_MAIN(tst_SyncCommand)
#include "tst_synccommand.moc"
