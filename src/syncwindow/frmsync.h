#pragma once

#include "account.h"
#include "davclient.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Options > Sync With Server...: the server's address, the user and the
// password; Connect finds the calendars that hold tasks, Ok writes the
// account (the password into the secret service), Remove ends the sync
// and leaves the tasks on both sides as they are.
class frmSync : public QDialog {
    Q_OBJECT
public:
    // What the dialog was closed with, besides Accepted and Rejected.
    static constexpr int Removed = 2;

    // `current` is the account set now, if any; `password` its password
    // as this session knows it.
    frmSync(std::optional<caldav::Account> current, const QString &password, QWidget *parent = nullptr);
    ~frmSync() override;

    // After Ok: the account written and its password.
    caldav::Account account() const { return chosen; }
    QString password() const;
    // After Ok: whether the secret service kept the password; if not, it
    // is asked again in the next session.
    bool passwordStored() const { return stored; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdConnect_Click();
    void cmdOk_Click();
    void cmdRemove_Click();
    void discovered(const caldav::DavResult<caldav::Discovery> &found);
    void save(const QUrl &calendar);
    void saved(bool inSecretService);
    void say(const QString &text);
    void setBusy(bool busy);
    caldav::ServerSettings settings() const;
    QUrl serverUrl() const;

    QLabel *lblServer = nullptr;
    QLineEdit *txtServer = nullptr;
    QLabel *lblUser = nullptr;
    QLineEdit *txtUser = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdConnect = nullptr;
    QLabel *lblCalendar = nullptr;
    QComboBox *lstCalendar = nullptr;
    QLabel *lblState = nullptr;
    QPushButton *cmdRemove = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOk = nullptr;

    std::optional<caldav::Account> current;
    caldav::Account chosen;
    QByteArray pinned; // the certificate the user trusted in this dialog
    std::unique_ptr<caldav::DavClient> client;
    std::optional<caldav::Discovery> found;
    bool stored = false;
    bool shownBefore = false;
};
