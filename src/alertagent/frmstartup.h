#pragma once

#include "alertreport.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

class PageViewer;
class QPushButton;
class frmMain;

// The logon popup: a borderless window of one size in the middle of the
// screen, left out of the taskbar, showing the alert page, with Exit and
// Show all over its top-left corner.
class frmStartup : public QWidget {
    Q_OBJECT
public:
    // The rest of the load, once the page is written and something is marked:
    // two thirds of `screen` (pixels) each way, centred, the viewer filling
    // the window and showing the page.
    frmStartup(const AlertReport &report, QSize screen, QWidget *parent = nullptr);
    ~frmStartup() override;

    // How Exit ends the program: by default the application's event loop
    // ends at once and the program returns with status 0. Tests set a hook
    // that records instead (nullptr puts that back); the one it replaces is
    // returned.
    using EndProgram = void (*)();
    static EndProgram setEndProgramHook(EndProgram end);

private:
    static EndProgram endProgram;

    void cmdExit_Click();
    void cmdShowAll_Click();

    // The main window Show all opened; it goes with the popup at the end.
    QPointer<frmMain> mainWindow;

    // The controls; tests reach them by their object names.
    PageViewer *WebBrowser1 = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdShowAll = nullptr;
};
