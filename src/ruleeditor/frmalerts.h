#pragma once

#include <QDialog>

#include <functional>

class ColorComponent;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct AlertRule;

// The modal "Colors & Alerts" dialog that edits the alert rules in place.
class frmAlerts : public QDialog {
    Q_OBJECT
public:
    // drawList: called after Ok/Cancel hid the dialog (the main window's drawList).
    explicit frmAlerts(std::function<void()> drawList, QWidget *parent = nullptr);

    void drawAlert(int index); // 0-based rule index

public slots:
    // Esc, Cancel and the close box all end here.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nameFields();
    // The shown rule's 1-based number, read back from lblID.
    int shownNumber() const;
    AlertRule *shownRule();
    void setSwatch(qint32 bgr);

    void cmdBack_Click();
    void cmdNext_Click();
    void cmdNew_Click();
    void cmdDelete_Click();
    void cmdSelect_Click();
    void cmdOk_Click();

    std::function<void()> drawList;
    bool shownBefore = false;

    // The controls; tests reach them by their object names.
    QGroupBox *Frame1 = nullptr;
    QPushButton *cmdBack = nullptr;
    QLineEdit *lblID = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOk = nullptr;
    ColorComponent *CommonDialog1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txtInterval = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QFrame *pctColor = nullptr;
    QPushButton *cmdSelect = nullptr;
    QLabel *Label5 = nullptr;
    QCheckBox *chkAlert = nullptr;
    QLabel *Label6 = nullptr;
    QPushButton *cmdDelete = nullptr;
};
