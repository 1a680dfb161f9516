#pragma once

#include "rulematch.h"
#include "taskfile.h"

#include <QDate>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

class ArrayLabel;
class LabelArray;
class QAction;
class QFrame;
class QKeyEvent;
class QMenu;
class QMessageBox;
class QPlainTextEdit;
class QPoint;
class QPushButton;
class QScrollBar;
class QTimer;
class TaskFileFollower;
class frmAlerts;
class frmTask;

// The main window: the task list under its header buttons, the description
// pane, the menus and their commands.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // Runs the window's Load: sortMode = 2, loadTasks, drawList.
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    void drawList();
    void addListTask(const QString &wtitle, const QString &wfor, const QString &wdue);
    void cleanList();
    void highlight(int index);
    void setColor(int index);
    void deleteTask();

    // 1-based row number of the selection; 0 for none.
    qint16 selectedRow = 0;

    // How Exit and the close box end the program. By default the event loop
    // of the application ends at once and main returns; nothing is saved.
    // Tests put a recorder here.
    static void (*endProgram)();

    // The controls, as designed.
    QFrame *pctContainer = nullptr;
    QScrollBar *vscroll = nullptr;
    QWidget *lstContainer = nullptr;
    QPushButton *cmdTitle = nullptr;
    QPushButton *cmdFor = nullptr;
    QPushButton *cmdDue = nullptr;
    LabelArray *lblTitle = nullptr;
    LabelArray *lblFor = nullptr;
    LabelArray *lblDue = nullptr;
    QPlainTextEdit *txtDescription = nullptr;

    // The menus.
    QMenu *Menu_Tasks = nullptr;
    QAction *menu_new = nullptr;
    QAction *menu_modify = nullptr;
    QAction *menu_delete = nullptr;
    QAction *menu_undo = nullptr; // "Undo Delete": puts the last deleted task back
    QAction *menu_sep = nullptr;
    QAction *menu_exi = nullptr;
    QMenu *menu_options = nullptr;
    QAction *menu_manage = nullptr;
    QMenu *menu_help = nullptr;
    QAction *menu_about = nullptr;
    QMenu *menu_short = nullptr; // the rows' context menu, never in the menu bar
    QAction *menu_modify2 = nullptr;
    QAction *menu_delete2 = nullptr;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createMenus();

    void centreOnScreen();
    void Form_Load();
    void Form_Resize();
    void updateScrollRange(double listHeight, double panelHeight);
    void warnAboutLoad();
    void watchTaskFile();
    void followOutsideChange();
    void askAboutShrunkFile(int tasksBefore, int tasksNow);
    void showWhenActive(QMessageBox *box);
    void showWaitingMessage();
    void selectTask(const std::optional<Task> &task);

    void row_MouseDown(int index, Qt::MouseButton button, const QPoint &globalPos);
    void row_DblClick(int index, Qt::MouseButton button);
    void vscroll_Change(int value);
    void scrollByWheel(int angleDelta);

    void cmdTitle_Click();
    void cmdFor_Click();
    void cmdDue_Click();
    void menu_new_Click();
    void menu_modify_Click();
    void menu_modify2_Click();
    void menu_manage_Click();
    void menu_about_Click();
    void menu_exi_Click();

    frmTask *taskEditor();
    frmAlerts *ruleEditor();

    // The list from the keyboard (listkeys.cpp).
    void setUpKeyboard();
    // Events of the list's panels that the keyboard and its focus frame
    // need; true when the event was taken.
    bool listEvent(QObject *watched, QEvent *event);
    bool list_KeyDown(QKeyEvent *event);
    void selectFromKeyboard(int row);
    void scrollIntoView(int row);
    int rowsPerPage() const;
    int rowCount() const;
    void updateScrollSteps();
    void popUpShortMenu();
    void paintFocusFrame();
    void menu_delete_Click();
    void menu_undo_Click();

    // The window and the calendar (windowmanners.cpp).
    void setUpDayWatch();
    void armMidnight();
    void checkTheDay();
    void centreOnceFramed();

    std::optional<Task> lastDeleted;
    QTimer *midnight = nullptr;
    QDate dayDrawn;
    // Until the window manager has framed the window, centring counts the
    // frame as none; it is centred again once the frame is known.
    bool frameUnknown = false;
    QPoint centredAt;

    // What a row was given to show, kept so that its due text, colour and
    // weight can be worked out when it is first painted or read, exactly as
    // they would have been at the drawList or setColor that set them.
    using RuleSet = std::vector<AlertRule>;
    struct ListRow {
        // The due moment at drawList, for the due text.
        qint16 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        // The due day and the rules at the last setColor.
        qint16 ruleYear = 0, ruleMonth = 0, ruleDay = 0;
        std::shared_ptr<const RuleSet> rules;
        std::optional<RuleMatch> match; // worked out once for the three labels
    };
    std::shared_ptr<const RuleSet> currentRules();
    void addRow(const Task &task, const std::shared_ptr<const RuleSet> &rules);
    // addListTask without setColor, returning the new row's index or 0; the
    // parts given are left to resolveRow.
    int addLabels(const QString &wtitle, const QString &wfor, const QString &wdue, quint8 dueDeferred,
                  quint8 deferred);
    void setColorFrom(int index, const std::shared_ptr<const RuleSet> &rules);
    void resolveRow(ArrayLabel label, quint8 parts);
    ListRow &listRow(int index);

    // The inside of pctContainer's border, which holds its controls.
    QWidget *pctClient = nullptr;
    LoadResult opening;
    bool shownBefore = false;
    int wheelRemainder = 0;
    TaskFileFollower *follower = nullptr;
    QPointer<QMessageBox> shrinkBox;
    QPointer<QMessageBox> waitingForActivation; // told once the window is active
    frmTask *frmTaskWindow = nullptr;
    frmAlerts *frmAlertsWindow = nullptr;
    std::vector<ListRow> rows; // by row number; 0 is the template row
    std::shared_ptr<const RuleSet> rulesSeen;
};
