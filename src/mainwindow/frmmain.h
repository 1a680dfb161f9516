#pragma once

#include "taskfile.h"
#include "windowsync.h"

#include <QDate>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMessageBox;
class QPlainTextEdit;
class QPoint;
class QTimer;
class TaskFileFollower;
class TaskList;
class frmAlerts;
class frmTask;

// The main window: the task list, the description pane below it, the
// menus and their commands.
class frmMain : public QMainWindow, private WindowSyncHost {
    Q_OBJECT
public:
    // Runs the window's Load: sortMode = 2, loadTasks, drawList.
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The list drawn again from the store; what the editors call back.
    void drawList();
    // Deletes the selected task and saves the file.
    void deleteTask();

    // How Exit and the close box end the program. By default the event loop
    // of the application ends at once and main returns; nothing is saved.
    // Tests set a hook that records instead (nullptr puts that back); the
    // one it replaces is returned.
    using EndProgram = void (*)();
    static EndProgram setEndProgramHook(EndProgram end);

    // Where the sync with a server comes from: by default its module,
    // beside the program. Tests put their own here; the one it replaces is
    // returned. A loader that gives null says why in `why`.
    using SyncLoader = WindowSync *(*)(WindowSyncHost *host, QString *why);
    static SyncLoader setSyncLoader(SyncLoader load);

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
    void showDescription();
    void warnAboutLoad();
    void tellRestored();
    void watchTaskFile();
    void followOutsideChange();
    void askAboutShrunkFile(int tasksBefore, int tasksNow, bool cut);
    void showWhenActive(QMessageBox *box);
    void showWaitingMessage();
    void selectTask(const std::optional<Task> &task);
    // A change the file could not take is tried again until it is saved;
    // quitting with one tries once more and then asks.
    void keepTryingToSave();
    void tryWaitingChange();
    bool saveWaiting();
    bool readyToEnd();

    void menu_new_Click();
    void menu_modify_Click();
    void menu_modify2_Click();
    void menu_delete_Click();
    void menu_undo_Click();
    void menu_manage_Click();
    void menu_about_Click();
    void menu_exi_Click();
    void menu_sync_Click();
    void menu_syncnow_Click();

    // The sync with a server (its module), once an account is set.
    void startSyncIfSet();
    bool loadSync();
    void savedForSync();
    QWidget *syncOwner() override;
    void showSyncState(const QString &text) override;
    void tellSync(const QString &text, const QString &details) override;
    bool editing() const override;

    frmTask *taskEditor();
    frmAlerts *ruleEditor();

    // The window and the calendar.
    void setUpDayWatch();
    void armMidnight();
    void checkTheDay();
    void centreOnceFramed();

    static EndProgram endProgram;
    static SyncLoader syncLoader;

    // The controls.
    TaskList *pctContainer = nullptr;
    QPlainTextEdit *txtDescription = nullptr;
    QString descriptionShown; // the pane's text as showDescription last set it

    // The menus.
    QMenu *Menu_Tasks = nullptr;
    QAction *menu_new = nullptr;
    QAction *menu_modify = nullptr;
    QAction *menu_delete = nullptr;
    QAction *menu_undo = nullptr; // "Undo Delete": puts the last deleted task back
    QAction *menu_sep2 = nullptr;
    QAction *menu_syncnow = nullptr; // "Sync Now": a round with the server
    QAction *menu_sep = nullptr;
    QAction *menu_exi = nullptr;
    QMenu *menu_options = nullptr;
    QAction *menu_manage = nullptr;
    QAction *menu_sync = nullptr; // "Sync With Server...": the account
    QMenu *menu_help = nullptr;
    QAction *menu_about = nullptr;
    QMenu *menu_short = nullptr; // the rows' context menu, never in the menu bar
    QAction *menu_modify2 = nullptr;
    QAction *menu_delete2 = nullptr;

    std::optional<Task> lastDeleted;
    QTimer *midnight = nullptr;
    QDate dayDrawn;
    // Until the window manager has framed the window, centring counts the
    // frame as none; it is centred again once the frame is known.
    bool frameUnknown = false;
    QPoint centredAt;

    LoadResult opening;
    bool restoredAtStart = false; // a cut file put back from before a killed save
    bool shownBefore = false;
    TaskFileFollower *follower = nullptr;
    QPointer<QMessageBox> shrinkBox;
    QTimer *saveRetry = nullptr;
    QPointer<QMessageBox> waitingForActivation; // told once the window is active
    frmTask *frmTaskWindow = nullptr;
    frmAlerts *frmAlertsWindow = nullptr;

    std::unique_ptr<WindowSync> sync;
    bool paintedOnce = false;
    QLabel *lblSyncState = nullptr; // in the status bar, made when the sync first says something
};
