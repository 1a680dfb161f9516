#pragma once

#include "alertreport.h"

// The GUI part of the agent's run, for a page in which a task is marked: the
// application object, the popup, the event loop. `shown`, when given, is
// called once the popup is on the screen.
int runPopup(int &argc, char **argv, const AlertReport &report, void (*shown)() = nullptr);

// The same, as the agent loads it on demand from its popup module, so that a
// logon with nothing marked never loads the GUI libraries.
extern "C" {
using PopupEntry = int (*)(int *argc, char **argv, const AlertReport *report, void (*shown)());
}
inline constexpr char PopupEntryName[] = "dawnpostRunPopup";
inline constexpr char PopupModuleName[] = "dawnpost_popup";
