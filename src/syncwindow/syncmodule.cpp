// The module the main window loads once an account is set: the only part
// of the window that links Qt Network, libical and the secret service.

#include "syncwindow.h"

extern "C" Q_DECL_EXPORT WindowSync *tolvaneWindowSync(WindowSyncHost *host)
{
    return new syncwindow::SyncWindow(host);
}

// The entry's type is the one the window looks for.
static_assert(std::is_same_v<decltype(&tolvaneWindowSync), WindowSyncEntry>);
