#pragma once

#include "alertreport.h"
#include "commandline.h"
#include "taskfile.h"

// Everything before the first window: sortMode 2, the task file read and put
// in due order, the page written. Needs no application object. A load that
// is not clean is said on standard error; `loaded` receives its result.
AlertReport prepareAlertReport(LoadResult *loaded = nullptr);

// Name and description of the agent for its command line.
ProgramInfo dawnpostProgram();

// The agent's whole run. Most logons mark nothing, so the page comes first and
// the process ends there with status 0, before any of the GUI is loaded; only
// when a task is marked does the popup module come in. Returns the status of
// the popup's run, or 1 when the popup cannot be shown (no display, no
// module) or the file cannot be read (then at once, with no window).
int runDawnpost(int &argc, char **argv);

// The switch of the reminder run.
inline constexpr char RemindSwitch[] = "remind";

// The reminder run: the marked tasks not yet reminded of today go out in
// one desktop notification, and are recorded as reminded once the server
// takes it. Nothing new ends at once with status 0 and loads Qt Core only.
// Without a notification service, or when its Show is pressed, the program
// becomes the logon run and shows the popup; without a display either, it
// says so in one line and returns 1, and nothing is recorded.
int runReminder(int &argc, char **argv);

// Records the marked tasks of the store as reminded today: what the logon
// popup showed need not come again in a reminder.
void recordShown();
