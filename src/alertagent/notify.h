#pragma once

#include "reminders.h"

#include <QString>

// The reminder's desktop notification, as the agent loads it on demand from
// its notify module, so that a run with nothing new never loads Qt D-Bus.
enum class NotifyOutcome : int {
    Seen = 0,      // the user dismissed it
    ShowAsked = 1, // the user asked for the popup
    NoService = 2, // no bus, or no notification server on it
    NotSeen = 3,   // it expired, was closed unread, went with its server, or was withdrawn
};

// How long the run stays to hear of the user after the notification went
// out, unless the server closes it first; then it withdraws it.
inline constexpr int NotifyWaitMilliseconds = 15 * 60 * 1000;

extern "C" {
// `compose` gives the text once the application object exists (for the
// translations) and the server has said whether it reads markup; `why`
// receives the reason of NoService.
using ReminderComposer = const ReminderText *(*)(bool markup);
using NotifyEntry = int (*)(int *argc, char **argv, ReminderComposer compose, QString *why);
}
inline constexpr char NotifyEntryName[] = "dawnpostNotify";
inline constexpr char NotifyModuleName[] = "dawnpost_notify";
