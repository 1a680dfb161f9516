#include "popup.h"

#include "dawnpost.h"
#include "desktopidentity.h"
#include "frmstartup.h"
#include "translations.h"

#include <QApplication>
#include <QScreen>

#include <optional>

int runPopup(int &argc, char **argv, const AlertReport &report, void (*shown)())
{
    std::optional<PlatformStartGuard> guard(dawnpostProgram());
    QApplication app(argc, argv);
    guard.reset();
    applyDesktopIdentity();
    // Here, not in the agent's main: a logon that shows nothing needs no texts.
    installSystemTranslation();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The screen is read once; later changes are not followed.
    frmStartup popup(report, screen ? screen->size() : QSize(640, 480));
    popup.show();
    // Some window managers give the keyboard to a window that stays out of
    // the taskbar only when it asks for it.
    popup.activateWindow();
    if (shown)
        shown();
    return app.exec();
}
