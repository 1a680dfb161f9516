#pragma once

#include "taskstore.h"

#include <QDialog>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The modal dialog that edits one task of the store in place.
class frmTask : public QDialog {
    Q_OBJECT
public:
    // drawList: called after Ok/Cancel hid the dialog (the main window's drawList).
    explicit frmTask(std::function<void()> drawList, QWidget *parent = nullptr);

    // 1-based slot number; `added` for a slot that New Task has just made.
    void prepare(int index, bool added = false);

    // The 1-based slot the dialog is bound to; -1 after Cancel.
    qint16 selected = 0;

public slots:
    // Esc, Cancel and the close box all end here.
    void reject() override;
    // Ends exec() with `result`, hiding the dialog: Qt's own closes it,
    // which destroys its window, only for the next Edit... to make it again.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void nameFields();
    Task *boundTask();
    void bindNumber(QLineEdit *field, qint16 Task::*member);
    void Command1_Click();

    std::function<void()> drawList;
    bool shownBefore = false;
    // The task as prepare found it, to find it again in a file that another
    // program has written meanwhile.
    bool adding = false;
    std::unique_ptr<Task> original;

    // The controls; tests reach them by their object names.
    QLabel *Label1 = nullptr;
    QLineEdit *txtTitle = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txtFor = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txtDay = nullptr;
    QComboBox *lstMonth = nullptr;
    QLineEdit *txtYear = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *txtHour = nullptr;
    std::array<QLabel *, 2> Label7{}; // the two ":" labels, index 0 and 1
    QLineEdit *txtMinute = nullptr;
    QLineEdit *txtSecond = nullptr;
    QLabel *Label4 = nullptr;
    QPlainTextEdit *txtDescript = nullptr;
    QPushButton *Command2 = nullptr; // Cancel
    QPushButton *Command1 = nullptr; // Ok
};
