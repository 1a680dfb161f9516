#pragma once

#include "reminders.h"

#include <QString>

// The reminder's desktop notification, as the agent loads it on demand from
// its notify module, so that a run with nothing new never loads Qt D-Bus.
enum class NotifyOutcome : int {
    Delivered = 0, // the server took it; no Show was asked for in time
    ShowAsked = 1, // the user asked for the popup
    NoService = 2, // no bus, or no notification server on it
};

// How long the run stays to hear of "Show" after the notification went out,
// unless the server closes it first.
inline constexpr int NotifyWaitMilliseconds = 15 * 60 * 1000;

extern "C" {
// `delivered` is called once the server has taken the notification; `why`
// receives the reason of NoService.
using NotifyEntry = int (*)(int *argc, char **argv, const ReminderText *text, void (*delivered)(), QString *why);
}
inline constexpr char NotifyEntryName[] = "dawnpostNotify";
inline constexpr char NotifyModuleName[] = "dawnpost_notify";
