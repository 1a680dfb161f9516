#pragma once

#include "commandline.h"

// `tolvane --sync`: one round between tasks.txt of the current folder and
// the account's calendar, headless. The round links Qt Network, libical and
// the secret service; they live in a module that only this run loads, so
// that the window and a run without an account map none of them.
inline constexpr char SyncSwitch[] = "sync";

extern "C" {
// Makes the application object, runs the round, and gives the exit status:
// 0 both sides in step, 1 an error, 2 the round stopped to ask the user.
using SyncEntry = int (*)(int *argc, char **argv);
}
inline constexpr char SyncEntryName[] = "tolvaneSync";
inline constexpr char SyncModuleName[] = "tolvane_sync";

// Loads the module and runs it; a module that cannot be loaded is one line
// on standard error and status 1.
[[nodiscard]] int runSyncModule(const ProgramInfo &program, int &argc, char **argv);
