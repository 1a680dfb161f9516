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
