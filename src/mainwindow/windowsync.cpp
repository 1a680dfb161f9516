// The window's side of the sync with a server: its two menu items, the
// quiet line under the list, and loading the module that does the work
// once an account is set.

#include "frmmain.h"

#include "commandline.h"
#include "messages.h"
#include "taskfilefollower.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QMessageBox>
#include <QStatusBar>

namespace {

WindowSync *loadSyncModule(WindowSyncHost *host, QString *why)
{
    // Beside the program in the build tree; installed, with dawnpost's modules.
    QString path = modulePath(WindowSyncModuleName);
    if (!QFileInfo::exists(path))
        path = QDir(QFileInfo(path).path())
                   .filePath(QStringLiteral(TOLVANE_MODULES_FROM_BIN "/") + QLatin1String(WindowSyncModuleName)
                             + QLatin1String(".so"));
    QLibrary module(path);
    const auto entry = reinterpret_cast<WindowSyncEntry>(module.resolve(WindowSyncEntryName));
    if (!entry) {
        *why = module.errorString();
        return nullptr;
    }
    // The module stays loaded: QLibrary's destructor leaves it mapped.
    return entry(host);
}

} // namespace

frmMain::SyncLoader frmMain::syncLoader = loadSyncModule;

frmMain::SyncLoader frmMain::setSyncLoader(SyncLoader load)
{
    const SyncLoader previous = syncLoader;
    syncLoader = load;
    return previous;
}

// Without an account nothing of the sync is loaded, so a window without
// one maps neither its libraries nor the network's.
void frmMain::startSyncIfSet()
{
    const QString account = syncAccountFile();
    if (account.isEmpty() || !QFileInfo::exists(account))
        return;
    if (loadSync())
        sync->start();
}

bool frmMain::loadSync()
{
    if (sync)
        return true;
    QString why;
    sync.reset(syncLoader(this, &why));
    if (!sync) {
        tellSync(tr("The sync with the server cannot be started: a part of Tolvane is missing or damaged. "
                    "Your tasks are kept here."),
                 why);
        return false;
    }
    return true;
}

void frmMain::menu_sync_Click()
{
    if (loadSync())
        sync->openSettings();
}

// Without an account, syncing starts with setting one up.
void frmMain::menu_syncnow_Click()
{
    const QString account = syncAccountFile();
    if (!sync && (account.isEmpty() || !QFileInfo::exists(account))) {
        menu_sync_Click();
        return;
    }
    if (loadSync())
        sync->syncNow();
}

void frmMain::savedForSync()
{
    if (sync)
        sync->taskSaved();
}

QWidget *frmMain::syncOwner() { return this; }

void frmMain::showSyncState(const QString &text)
{
    if (!lblSyncState) {
        if (text.isEmpty())
            return;
        lblSyncState = new QLabel(this);
        lblSyncState->setObjectName(QStringLiteral("lblSyncState"));
        lblSyncState->setAccessibleDescription(tr("The state of the sync with the server"));
        // A long line in a large font or another language wraps, never cut;
        // and the line never holds the window wider than the user makes it.
        lblSyncState->setMinimumWidth(1);
        // The bar grows the window, so the list and the pane keep their sizes.
        const int before = height();
        statusBar()->setObjectName(QStringLiteral("sbSync"));
        statusBar()->setSizeGripEnabled(false);
        statusBar()->addWidget(lblSyncState, 1);
        statusBar()->show();
        resize(width(), before + statusBar()->sizeHint().height());
    }
    // Wrapped only when it must be: a wrapping label asks for two lines for
    // a text that fits in one, and the list would shrink and grow back with
    // every round's line.
    const int room = (lblSyncState->width() > 0 ? lblSyncState->width() : width()) - 2 * lblSyncState->margin();
    lblSyncState->setWordWrap(lblSyncState->fontMetrics().horizontalAdvance(text) > room);
    lblSyncState->setText(text);
    statusBar()->setVisible(!text.isEmpty());
}

void frmMain::tellSync(const QString &text, const QString &details)
{
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Tolvane"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("syncNote"));
    if (!details.isEmpty())
        box->setDetailedText(details);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    showWhenActive(box);
}

bool frmMain::editing() const
{
    return QApplication::activeModalWidget() || (follower && follower->isPaused());
}
