// Options > Sync With Server... against a real Radicale, started by
// scripts/ci.d/66-caldav.sh: the calendars found and listed by name, a
// calendar "Tolvane" made, a wrong password, and a self-signed
// certificate refused, then pinned once the user trusts it.

#include "frmsync.h"

#include <modal.h>
#include <testfiles.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace caldav;

namespace {

// A variable that is not set reads as an empty string, so isEmpty() is all the tests need to tell
// that a server was not started.
QString env(const char *name) { return qEnvironmentVariable(name); }

// Looks for the child by type and object name together, at any depth below the window. A wrong
// name or a changed type ends the whole run through qFatal, so callers use the pointer without a
// check of their own.
template <typename T>
T *control(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Makes a callback call look like a plain one: it starts the call and runs the event loop until
// the answer comes or 20 seconds pass. T cannot be deduced from a lambda, so callers name it, as
// in await<Discovery>.
template <typename T>
DavResult<T> await(const std::function<void(std::function<void(DavResult<T>)>)> &call)
{
    // Empty means no answer yet, which keeps a failed answer apart from none; a failure ends the
    // wait at once.
    std::optional<DavResult<T>> result;
    call([&](DavResult<T> r) { result = std::move(r); });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 20000);
    // After a time-out the caller gets a default-made result, with nothing from the server in it.
    return result.value_or(DavResult<T>{});
}

// Keeps the order of the box, so one QCOMPARE checks both the entries and their places.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// The tests share one server and one folder of settings. The account file is removed before each
// test, but calendars made on the server stay, so the later tests do not count on an exact number
// of them.
class tst_Dialog : public QObject {
    Q_OBJECT

    QTemporaryDir config;

    // The user is the same in every test; the password is the caller's, so that a wrong one can be
    // tried.
    void fill(frmSync &dialog, const QString &url, const QString &password)
    {
        control<QLineEdit>(dialog, "txtServer")->setText(url);
        control<QLineEdit>(dialog, "txtUser")->setText(env("DAV_DIALOG_USER"));
        control<QLineEdit>(dialog, "txtPassword")->setText(password);
    }
    // Connect, and wait until it has said how it went.
    QString connect(frmSync &dialog)
    {
        // Cleared first, or the answer of an earlier Connect in the same dialog would end the wait
        // below at once.
        QLabel *state = control<QLabel>(dialog, "lblState");
        state->clear();
        QTest::mouseClick(control<QPushButton>(dialog, "cmdConnect"), Qt::LeftButton);
        (void)QTest::qWaitFor([&] {
            // The interim text does not count as an answer. If nothing else comes in 20 seconds,
            // the text as it stands is returned and the caller's comparison shows it.
            return !state->text().isEmpty() && state->text() != QLatin1String("Connecting...");
        }, 20000);
        return state->text();
    }
    QString accountFile() const { return config.filePath(QStringLiteral("tolvane/sync.conf")); }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, not just this function.
        if (env("DAV_URL").isEmpty() || env("DAV_DIALOG_USER").isEmpty())
            QSKIP("run by scripts/ci.d/66-caldav.sh, with the servers it starts");
        // Set before the first dialog is made, so the account is written below the temporary
        // folder and not into the settings of whoever runs the test.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }

    // Nothing to remove is no error here; the result is ignored.
    void init() { QFile::remove(accountFile()); }

    void findsTheCalendarsAndMakesTolvane()
    {
        // The user's own calendar beside which Tolvane's is made.
        ServerSettings settings;
        settings.url = QUrl(env("DAV_URL"));
        settings.user = env("DAV_DIALOG_USER");
        settings.password = env("DAV_PASSWORD");
        DavClient client(settings);
        const DavResult<Discovery> before =
            await<Discovery>([&](auto done) { client.discover(done); });
        // The next step takes the home address out of this answer, so the test stops here if there
        // is none.
        QVERIFY2(before, qPrintable(before.error.message));
        const DavResult<bool> made = await<bool>([&](auto done) {
            // The relative address is put after the last slash of the home: /alice/ becomes
            // /alice/groceries/.
            client.makeCalendar(before.value->home.resolved(QUrl(QStringLiteral("groceries/"))),
                                QStringLiteral("Groceries"), done);
        });
        QVERIFY2(made, qPrintable(made.error.message));

        frmSync dialog(std::nullopt, QString());
        dialog.show();
        // With no account given and nothing found yet, there is nothing to accept or to remove.
        QVERIFY(!control<QPushButton>(dialog, "cmdOk")->isEnabled());
        QVERIFY(!control<QPushButton>(dialog, "cmdRemove")->isEnabled());
        fill(dialog, env("DAV_URL"), env("DAV_PASSWORD"));
        const QString said = connect(dialog);
        // The list below has two entries, but the one that offers a new calendar is not counted as
        // found.
        QVERIFY2(said.startsWith(QLatin1String("Found 1 calendar")), qPrintable(said));
        QComboBox *calendars = control<QComboBox>(dialog, "lstCalendar");
        QCOMPARE(items(calendars), QStringList({"Groceries", "A new calendar named \"Tolvane\""}));
        // Offered by default: the tasks get a calendar of their own.
        QCOMPARE(calendars->currentIndex(), 1);
        QTest::mouseClick(control<QPushButton>(dialog, "cmdOk"), Qt::LeftButton);
        // Making the calendar needs answers from the server, so the closing is waited for rather
        // than expected right after the click.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 20000);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // Read back from the file, since that is what a later start has to go by.
        const AccountRead read = readAccount(accountFile());
        QVERIFY2(read.account, qPrintable(read.error));
        QCOMPARE(read.account->user, env("DAV_DIALOG_USER"));
        QVERIFY(read.account->calendar.path().endsWith(QLatin1String("/tolvane/")));
        QVERIFY(!testsupport::readFile(accountFile()).contains(env("DAV_PASSWORD").toUtf8()));
        const DavResult<Discovery> after = await<Discovery>([&](auto done) { client.discover(done); });
        QVERIFY(after);
        // The address saved in the account must be the one the server itself now reports, not
        // merely one that looks right.
        QCOMPARE(tolvaneCalendar(*after.value), std::optional<QUrl>(read.account->calendar));

        // Opened again on that account: its calendar is chosen, and none is made twice.
        frmSync again(read.account, env("DAV_PASSWORD"));
        again.show();
        QVERIFY(control<QPushButton>(again, "cmdRemove")->isEnabled());
        // No fill() before this: the address, user and password must come from the account and
        // password given to the constructor.
        const QString saidAgain = connect(again);
        QVERIFY2(saidAgain.startsWith(QLatin1String("Found 2 calendar")), qPrintable(saidAgain));
        // Once the calendar exists, its own name stands where the offer to make it stood.
        QCOMPARE(items(control<QComboBox>(again, "lstCalendar")), QStringList({"Groceries", "Tolvane"}));
        QCOMPARE(control<QComboBox>(again, "lstCalendar")->currentText(), QStringLiteral("Tolvane"));

        // Remove ends the sync: the account goes, the calendar stays.
        testsupport::ModalAnswer yes([](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            // False leaves any other window unanswered, so an unexpected box is not confirmed by
            // mistake.
            if (!box || box->objectName() != QLatin1String("removeQuestion"))
                return false;
            box->button(QMessageBox::Yes)->click();
            return true;
        });
        // The answer above has to be ready before this click, which may not return until the
        // question is closed.
        QTest::mouseClick(control<QPushButton>(again, "cmdRemove"), Qt::LeftButton);
        QTRY_VERIFY(!again.isVisible());
        QCOMPARE(again.result(), frmSync::Removed);
        QVERIFY(!QFile::exists(accountFile()));
        // Asked of the server anew through the first client, which does not depend on the account
        // just removed.
        const DavResult<Discovery> kept = await<Discovery>([&](auto done) { client.discover(done); });
        QVERIFY(kept && tolvaneCalendar(*kept.value));
    }

    void aWrongPassword()
    {
        frmSync dialog(std::nullopt, QString());
        dialog.show();
        fill(dialog, env("DAV_URL"), QStringLiteral("not the password"));
        QCOMPARE(connect(dialog), QStringLiteral("The server refused this user name or password."));
        QVERIFY(!control<QPushButton>(dialog, "cmdOk")->isEnabled());
        QVERIFY(!control<QComboBox>(dialog, "lstCalendar")->isEnabled());
        // The focus goes to the field that has to be typed again.
        QVERIFY(control<QLineEdit>(dialog, "txtPassword")->hasFocus());
    }

    void aSelfSignedCertificateRefusedThenPinned()
    {
        // Checked apart from the other variables, so that the plain tests still run where there is
        // no TLS server.
        if (env("DAV_TLS_URL").isEmpty())
            QSKIP("this server runs without TLS here");
        frmSync dialog(std::nullopt, QString());
        dialog.show();
        fill(dialog, env("DAV_TLS_URL"), env("DAV_PASSWORD"));
        // The refusal comes first and in the same dialog: the second Connect must ask again, which
        // shows that a No is not kept as an answer.
        for (const bool trust : {false, true}) {
            // New for each pass, so the text of the first question cannot satisfy the check of the
            // second.
            QString shown;
            testsupport::ModalAnswer answer([&](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                if (!box || box->objectName() != QLatin1String("trustQuestion"))
                    return false;
                shown = box->text();
                box->button(trust ? QMessageBox::Yes : QMessageBox::No)->click();
                return true;
            });
            const QString said = connect(dialog);
            // Fails if Connect got through, or gave up, without asking.
            QVERIFY(answer.done);
            QVERIFY2(shown.contains(env("DAV_TLS_FINGERPRINT")), qPrintable(shown));
            if (!trust) {
                QCOMPARE(said, QStringLiteral("The certificate was not trusted; nothing was sent to the server."));
                QVERIFY(!control<QPushButton>(dialog, "cmdOk")->isEnabled());
            } else {
                QVERIFY2(said.startsWith(QLatin1String("Found ")), qPrintable(said));
            }
        }
        QTest::mouseClick(control<QPushButton>(dialog, "cmdOk"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 20000);
        const AccountRead read = readAccount(accountFile());
        QVERIFY2(read.account, qPrintable(read.error));
        // The variable holds the fingerprint as the box shows it and the account keeps the
        // normalized form, so the expected value is normalized before the two are compared.
        QCOMPARE(read.account->fingerprint, DavClient::normalizeFingerprint(env("DAV_TLS_FINGERPRINT")));
        QVERIFY(read.account->url.scheme() == QLatin1String("https"));
    }
};

QTEST_MAIN(tst_Dialog)
#include "dialog.moc"
