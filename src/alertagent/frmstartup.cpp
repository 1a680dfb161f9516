#include "frmstartup.h"

#include "codepage.h"
#include "desktopidentity.h"
#include "frmmain.h"
#include "keyboard.h"
#include "pageviewer.h"
#include "popupaccessible.h"
#include "twips.h"
#include "windowparts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QShortcut>

#if defined(TOLVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

#include <utility>

namespace {

// Taskbars list ordinary windows (and tool windows too, some of them); this
// state keeps the popup out of every taskbar that follows the desktop
// conventions. Qt keeps states it did not set itself when it maps the window.
#if defined(TOLVANE_HAVE_XCB) && QT_CONFIG(xcb)
xcb_connection_t *x11Connection()
{
    // Other platforms (offscreen among them) may offer the interface too.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
#endif

// Docks group windows by their X11 class, and the launcher of Tolvane names
// the main window's. Qt gives every window of the process the class of the
// first, the popup, so the main window that Show all opens takes its own
// here, before it is mapped, where window managers read it.
void classAsTheMainProgram([[maybe_unused]] QWidget *window)
{
#if defined(TOLVANE_HAVE_XCB) && QT_CONFIG(xcb)
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // Instance and class, as the tolvane program's own window has them.
    const QByteArray wmClass = QByteArrayLiteral("tolvane") + '\0' + QByteArray(MainWindowClass) + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, uint32_t(wmClass.size()), wmClass.constData());
#endif
}

void keepOutOfTaskbar([[maybe_unused]] QWidget *window)
{
#if defined(TOLVANE_HAVE_XCB) && QT_CONFIG(xcb)
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), state, XCB_ATOM_ATOM, 32,
                        1, &skipTaskbar);
#endif
}
} // namespace

frmStartup::EndProgram frmStartup::endProgram = endByEventLoop;

frmStartup::EndProgram frmStartup::setEndProgramHook(EndProgram end)
{
    return std::exchange(endProgram, end ? end : endByEventLoop);
}

frmStartup::frmStartup(const AlertReport &report, QSize screen, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmStartup"));
    twips::fitToApplicationFont();
    const QFont fitted = twips::fittedFont(QApplication::font());
    if (fitted != QApplication::font())
        setFont(fitted);
    setWindowTitle(tr("Tolvane Alert!"));
    twips::setGeometry(this, 0, 0, 6120, 4365);

    // Created bottom first: later children lie on top.
    WebBrowser1 = new PageViewer(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    twips::setGeometry(WebBrowser1, 0, 0, 4455, 3495);

    cmdExit = new QPushButton(tr("&Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    twips::setGeometry(cmdExit, 0, 0, 1095, 255);

    cmdShowAll = new QPushButton(tr("&Show all..."), this);
    cmdShowAll->setObjectName(QStringLiteral("cmdShowAll"));
    twips::setGeometry(cmdShowAll, 1200, 0, 1335, 255);

    // Neither is the default, but Enter presses the one that has the focus.
    for (QPushButton *button : {cmdExit, cmdShowAll}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        pressOnEnter(button);
    }
    setTabOrder(WebBrowser1, cmdExit);
    setTabOrder(cmdExit, cmdShowAll);
    WebBrowser1->setFocus();

    connect(cmdExit, &QPushButton::clicked, this, &frmStartup::cmdExit_Click);
    connect(cmdShowAll, &QPushButton::clicked, this, &frmStartup::cmdShowAll_Click);
    popupaccessible::install(this);
    // Without a title bar Esc is the one way out that needs no mouse.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("escapeExits"));
    connect(escape, &QShortcut::activated, this, &frmStartup::cmdExit_Click);

    // Two thirds of the screen each way, centred on the size read back.
    const float screenWidth = float(twips::fromPixels(screen.width()));
    const float screenHeight = float(twips::fromPixels(screen.height()));
    twips::setWidth(this, screenWidth / 1.5f);
    twips::setHeight(this, screenHeight / 1.5f);
    twips::setLeft(this, screenWidth / 2 - float(twips::width(this)) / 2);
    twips::setTop(this, screenHeight / 2 - float(twips::height(this)) / 2);

    twips::setWidth(WebBrowser1, twips::width(this));
    twips::setHeight(WebBrowser1, twips::height(this));
    // Neither moved nor resized by the user: no frame, and one size only.
    setFixedSize(size());
    keepOutOfTaskbar(this);

    if (report.written)
        WebBrowser1->navigate(report.path);
    else
        WebBrowser1->setHtml(fromCodePage(report.page.bytes)); // no page on disk: the same text from memory
}

frmStartup::~frmStartup() { delete mainWindow; }

void frmStartup::cmdExit_Click() { endProgram(); }

void frmStartup::cmdShowAll_Click()
{
    hide();
    // Lives for the rest of the run; closing it ends the program.
    mainWindow = new frmMain;
    classAsTheMainProgram(mainWindow);
    mainWindow->show();
}
