/*
 * Asks for a server, a user and a password, looks up the calendars there and writes the chosen one
 * as the account. Connect leads through the client's lookup to discovered, which fills the list
 * and makes Ok usable; Ok goes on, by way of making a calendar if need be, to save and saved,
 * which closes the dialog. The steps share `found`, the last lookup's result, and `pinned`, the
 * certificate fingerprint that goes into the next connection and into the account. Typing another
 * server or user drops `found`, so Ok can't join a calendar to an address it was not found at.
 */
#include "frmsync.h"

#include "designfont.h"
#include "keyboard.h"
#include "secret.h"
#include "twips.h"
#include "windowparts.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace caldav;

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, double left, double top, double width,
                  double height)
{
    return twips::placed(new QLabel(caption, parent), name, left, top, width, height);
}

// The fields differ only in their top: from 1800 with a width of 3495 they end at 5295, which
// leaves 120 of the dialog's 5415, the same margin as on the left of the labels.
QLineEdit *makeField(QWidget *parent, const char *name, double top)
{
    auto *field = twips::placed(new QLineEdit(parent), name, 1800, top, 3495, 285);
    refuseAltLetters(field);
    return field;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, double left, double top)
{
    auto *button = twips::placed(new QPushButton(caption, parent), name, left, top, 1095, 315);
    // Push buttons in a QDialog are auto-default, so Enter in a text field would press one of
    // them. Both flags are off to stop that, and pressOnEnter is applied to the button itself.
    button->setAutoDefault(false);
    button->setDefault(false);
    pressOnEnter(button);
    return button;
}

// Where a calendar is shown by its name, or by its address when it has none.
QString nameOf(const CalendarInfo &info)
{
    // A name of nothing but blanks counts as no name; the trimming is for the test only, the name
    // is shown as it came.
    if (!info.displayName.trimmed().isEmpty())
        return info.displayName;
    return info.url.toDisplayString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}

// A certificate is the host's and port's, whatever the path.
bool sameServer(const QUrl &a, const QUrl &b)
{
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.scheme() == b.scheme()
           && a.port(443) == b.port(443);
}

} // namespace

frmSync::frmSync(std::optional<Account> account, const QString &password, QWidget *parent)
    : QDialog(parent), current(std::move(account))
{
    setObjectName(QStringLiteral("frmSync"));
    twips::fitToApplicationFont();
    setWindowTitle(tr("Sync With Server"));
    makeFixedDialog(this, 5415, 3390);
    setFont(designFont(font()));

    lblServer = makeLabel(this, "lblServer", tr("&Server address:"), 120, 150, 1635, 255);
    txtServer = makeField(this, "txtServer", 120);
    txtServer->setPlaceholderText(tr("https://dav.example.org/"));
    lblUser = makeLabel(this, "lblUser", tr("&User name:"), 120, 510, 1635, 255);
    txtUser = makeField(this, "txtUser", 480);
    lblPassword = makeLabel(this, "lblPassword", tr("&Password:"), 120, 870, 1635, 255);
    txtPassword = makeField(this, "txtPassword", 840);
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdConnect = makeButton(this, "cmdConnect", tr("Co&nnect"), 4200, 1200);

    lblCalendar = makeLabel(this, "lblCalendar", tr("Ca&lendar:"), 120, 1665, 1635, 255);
    lstCalendar = new QComboBox(this);
    lstCalendar->setObjectName(QStringLiteral("lstCalendar"));
    twips::setGeometry(lstCalendar, 1800, 1635, 3495, 315);
    lstCalendar->setEnabled(false);

    lblState = makeLabel(this, "lblState", QString(), 120, 2040, 5175, 795);
    lblState->setWordWrap(true);
    lblState->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A reader hears what Connect found, or why it could not.
    lblState->setAccessibleName(tr("Connection"));

    cmdRemove = makeButton(this, "cmdRemove", tr("&Remove"), 120, 2955);
    cmdCancel = makeButton(this, "cmdCancel", tr("&Cancel"), 3060, 2955);
    cmdOk = makeButton(this, "cmdOk", tr("&Ok"), 4200, 2955);
    cmdRemove->setEnabled(current.has_value());
    cmdRemove->setAccessibleDescription(tr("Ends the sync; the tasks here and on the server stay as they are"));
    cmdOk->setEnabled(false);

    lblServer->setBuddy(txtServer);
    lblUser->setBuddy(txtUser);
    lblPassword->setBuddy(txtPassword);
    lblCalendar->setBuddy(lstCalendar);
    // QT_TRANSLATE_NOOP only marks the texts for translation; tr in the loop below looks them up.
    // They repeat the captions without the mnemonic's ampersand.
    const std::pair<QWidget *, const char *> names[] = {
        {txtServer, QT_TRANSLATE_NOOP("frmSync", "Server address")},
        {txtUser, QT_TRANSLATE_NOOP("frmSync", "User name")},
        {txtPassword, QT_TRANSLATE_NOOP("frmSync", "Password")},
        {lstCalendar, QT_TRANSLATE_NOOP("frmSync", "Calendar")},
    };
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(tr(name));

    // Each neighbouring pair is linked, seven links for eight widgets. Ok comes before Cancel and
    // Remove here, though it is created after them.
    QWidget *order[] = {txtServer, txtUser, txtPassword, cmdConnect, lstCalendar, cmdOk, cmdCancel, cmdRemove};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Starting from the account's own fingerprint, a Connect to the same server needs no new
    // question about its certificate.
    if (current) {
        txtServer->setText(current->url.toString());
        txtUser->setText(current->user);
        pinned = current->fingerprint;
    }
    txtPassword->setText(password);
    // Another server or user is another account: what was found goes, and
    // with another server the certificate trusted for this one.
    for (QLineEdit *field : {txtServer, txtUser}) {
        // textEdited comes from typing only, not from setText. The password field is left out:
        // another password does not undo what was found.
        connect(field, &QLineEdit::textEdited, this, [this, field] {
            found.reset();
            // Tested at each edit, so typing away from the account's server and back again
            // restores the account's fingerprint, while one trusted for some other address in
            // between is dropped.
            if (field == txtServer)
                pinned = current && sameServer(serverUrl(), current->url) ? current->fingerprint : QByteArray();
            lstCalendar->clear();
            lstCalendar->setEnabled(false);
            cmdOk->setEnabled(false);
        });
    }
    connect(cmdConnect, &QPushButton::clicked, this, &frmSync::cmdConnect_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmSync::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSync::reject);
    connect(cmdRemove, &QPushButton::clicked, this, &frmSync::cmdRemove_Click);
    fitCaptions(this);
}

frmSync::~frmSync()
{
    // Whoever needs password() has to read it while the dialog still exists.
    txtPassword->clear();
}

QString frmSync::password() const { return txtPassword->text(); }

void frmSync::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    keepPlaceAfterFirstShow(this, shownBefore);
}

// A bare host name is taken as https://host/.
QUrl frmSync::serverUrl() const
{
    // Text that has a scheme is left alone, even a wrong one, which cmdConnect_Click then turns
    // down. Empty text stays empty and gives a URL that is not valid; StrictMode keeps Qt from
    // mending a malformed one.
    QString text = txtServer->text().trimmed();
    if (!text.isEmpty() && !text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    return QUrl(text, QUrl::StrictMode);
}

ServerSettings frmSync::settings() const
{
    // Starting from the current account carries along what the dialog has no field for, such as
    // the password command.
    Account account = current.value_or(Account{});
    account.url = serverUrl();
    account.user = txtUser->text().trimmed();
    account.fingerprint = pinned;
    // The calendar is chosen anew: what is found starts from the server.
    account.calendar = QUrl();
    return serverSettings(account, txtPassword->text());
}

// Its name stays "Connection"; what it says is read out as its description.
void frmSync::say(const QString &text)
{
    lblState->setText(text);
    lblState->setAccessibleDescription(text);
}

// Ok and the list come back only when something is found, so `found` has to be set or reset before
// the call with false. Cancel and Remove are not touched and stay usable during the wait.
void frmSync::setBusy(bool busy)
{
    for (QWidget *w : {static_cast<QWidget *>(txtServer), static_cast<QWidget *>(txtUser),
                       static_cast<QWidget *>(txtPassword), static_cast<QWidget *>(cmdConnect)})
        w->setEnabled(!busy);
    cmdOk->setEnabled(!busy && found.has_value());
    lstCalendar->setEnabled(!busy && found.has_value());
}

void frmSync::cmdConnect_Click()
{
    const QUrl url = serverUrl();
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        say(tr("The server address is no web address; it starts with https://."));
        txtServer->setFocus();
        return;
    }
    // The old result goes before the new lookup starts; otherwise a failed lookup would leave Ok
    // enabled for the calendars of the one before.
    found.reset();
    lstCalendar->clear();
    say(tr("Connecting..."));
    setBusy(true);
    client = std::make_unique<DavClient>(settings());
    client->discover([this](const DavResult<Discovery> &result) { discovered(result); });
}

void frmSync::discovered(const DavResult<Discovery> &result)
{
    if (result) {
        found = *result.value;
        const QList<CalendarInfo> usable = found->usable();
        const std::optional<QUrl> tolvane = tolvaneCalendar(*found);
        for (const CalendarInfo &info : usable)
            lstCalendar->addItem(nameOf(info), info.url);
        // Offered only when tolvaneCalendar finds none and the server named a home to make it in.
        // The empty URL marks this entry for cmdOk_Click.
        if (!tolvane && !found->home.isEmpty())
            lstCalendar->addItem(tr("A new calendar named \"Tolvane\""), QUrl());
        // The last entry is the fallback, which is the new calendar where that is offered. The
        // loop prefers the account's own calendar, and the one from tolvaneCalendar only when the
        // account has none yet: with A, B and Tolvane listed and an account on B, index 1 is
        // chosen.
        int chosen = lstCalendar->count() - 1;
        for (int i = 0; i < lstCalendar->count(); ++i) {
            const QUrl url = lstCalendar->itemData(i).toUrl();
            if ((current && !current->calendar.isEmpty() && url == current->calendar)
                || (tolvane && url == *tolvane && (!current || current->calendar.isEmpty()))) {
                chosen = i;
                break;
            }
        }
        lstCalendar->setCurrentIndex(chosen);
        // With nothing to choose from, `found` is cleared before setBusy(false), which then leaves
        // Ok and the list disabled.
        if (lstCalendar->count() == 0)
            found.reset();
        say(found ? tr("Found %n calendar(s) for tasks. Choose the one to keep your tasks in, then Ok.", nullptr,
                       int(usable.size()))
                  : tr("The server holds no calendar for tasks that you may write, and none can be made here."));
        setBusy(false);
        if (found)
            lstCalendar->setFocus();
        return;
    }
    const DavError &error = result.error;
    setBusy(false);
    switch (error.kind) {
    case DavError::Kind::untrusted: {
        const QByteArray digest = client->refusedFingerprint();
        QMessageBox box(QMessageBox::Warning, tr("Sync With Server"),
                        tr("This system does not trust the certificate of %1.\r\n"
                           "Its SHA-256 fingerprint is\r\n%2\r\n"
                           "Trust it only if it is your server's own fingerprint. Trust this certificate?")
                            .arg(serverUrl().host(), DavClient::formatFingerprint(digest)),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("trustQuestion"));
        box.setDefaultButton(QMessageBox::No);
        // Without a digest there is nothing to compare or pin, so the question is not shown and
        // the refusal stands. `pinned` is set before connecting again because settings() copies it
        // into the new client.
        if (!digest.isEmpty() && box.exec() == QMessageBox::Yes) {
            pinned = digest;
            cmdConnect_Click();
            return;
        }
        say(tr("The certificate was not trusted; nothing was sent to the server."));
        break;
    }
    case DavError::Kind::passwordNeeded:
    case DavError::Kind::passwordRefused:
        say(tr("The server refused this user name or password."));
        txtPassword->setFocus();
        txtPassword->selectAll();
        break;
    case DavError::Kind::unreachable:
    case DavError::Kind::timeout:
        say(tr("The server cannot be reached. Check the address and the network.") + QLatin1Char('\n')
            + error.message);
        break;
    case DavError::Kind::plainHttpRefused:
        say(tr("Without https:// the password would cross the network readable; only a server on this "
               "machine is reached over http://."));
        break;
    default:
        say(tr("No calendar service answered at this address.") + QLatin1Char('\n') + error.message);
        break;
    }
}

void frmSync::cmdOk_Click()
{
    // No lookup result or no chosen entry means there is no calendar to save.
    if (!found || lstCalendar->currentIndex() < 0)
        return;
    const QUrl calendar = lstCalendar->currentData().toUrl();
    if (!calendar.isEmpty()) {
        save(calendar);
        return;
    }
    const QUrl made = newCalendarUrl(*found);
    say(tr("Making the calendar \"Tolvane\"..."));
    setBusy(true);
    cmdOk->setEnabled(false);
    // The account is written only once the server has made the calendar. After a failure `found`
    // is still set, so setBusy(false) enables Ok for another try.
    client->makeCalendar(made, QStringLiteral("Tolvane"), [this, made](const DavResult<bool> &result) {
        setBusy(false);
        if (!result) {
            say(tr("The calendar could not be made.") + QLatin1Char('\n') + result.error.message);
            return;
        }
        save(made);
    });
}

void frmSync::save(const QUrl &calendar)
{
    // As in settings(), the fields not shown here are kept from the current account.
    chosen = current.value_or(Account{});
    chosen.url = serverUrl();
    chosen.user = txtUser->text().trimmed();
    chosen.calendar = calendar;
    chosen.fingerprint = pinned;
    // The account file is written before the password, so a failure here leaves the secret service
    // untouched and the dialog open.
    const QString error = writeAccount(accountPath(), chosen);
    if (!error.isEmpty()) {
        say(tr("The account could not be saved.") + QLatin1Char('\n') + error);
        return;
    }
    current = chosen;
    cmdRemove->setEnabled(true);
    // A password command supplies the password itself, and an empty field has nothing to store;
    // both close the dialog with passwordStored() false.
    if (!chosen.passwordCommand.isEmpty() || txtPassword->text().isEmpty())
        return saved(false);
    setBusy(true);
    cmdOk->setEnabled(false);
    // A secret service that fails does not undo the account: the dialog is accepted either way,
    // and only `stored` tells the difference.
    writeSecret(chosen.url, chosen.user, txtPassword->text(),
                [this](const SecretResult &result) { saved(bool(result)); });
}

void frmSync::saved(bool inSecretService)
{
    stored = inSecretService;
    accept();
}

void frmSync::cmdRemove_Click()
{
    if (!current)
        return;
    QMessageBox box(QMessageBox::Question, tr("Sync With Server"),
                    tr("Stop syncing with %1?\r\nThe tasks here and on the server stay as they are.")
                        .arg(current->url.host()),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("removeQuestion"));
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    // A file that is already gone counts as removed. One that can't be deleted keeps the account
    // and the dialog as they are.
    if (QFile::exists(accountPath()) && !QFile::remove(accountPath())) {
        say(tr("The account could not be removed: %1 cannot be deleted.").arg(accountPath()));
        return;
    }
    // A copy, because the address and user are still needed for the secret after `current` is
    // reset. The callback captures nothing, so it does not depend on the dialog.
    const Account gone = *current;
    current.reset();
    // Nothing stored is no error; the entry goes whatever the service says.
    removeSecret(gone.url, gone.user, [](const SecretResult &) {});
    done(Removed);
}
