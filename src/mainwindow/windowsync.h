#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

class QWidget;

// What the main window asks of the sync with a server. The sync itself
// (the network, the calendar's format, the password store) lives in the
// module tolvane_syncwindow.so, loaded only when the user sets an account
// up or one is set: a window without an account maps none of it.

// What the window offers the sync.
class WindowSyncHost {
public:
    virtual ~WindowSyncHost() = default;
    // The window, as the owner of the sync's dialogs.
    virtual QWidget *syncOwner() = 0;
    // The quiet line under the list; empty hides it.
    virtual void showSyncState(const QString &text) = 0;
    // Something the user should read, told once without a modal box, in
    // the way the window tells a problem with the file; `details` may be
    // empty.
    virtual void tellSync(const QString &text, const QString &details) = 0;
    // A round may change any task: none starts while this is true.
    virtual bool editing() const = 0;
};

class WindowSync {
public:
    virtual ~WindowSync() = default;
    // After the first paint: the account's first round, and the rounds
    // that follow it.
    virtual void start() = 0;
    // Options > Sync With Server...
    virtual void openSettings() = 0;
    // Tasks > Sync Now.
    virtual void syncNow() = 0;
    // The window saved a change: a round follows a few seconds later.
    virtual void taskSaved() = 0;
    // The program ends now: a round under way stops where the side file
    // is whole, without waiting for the server.
    virtual void quitting() = 0;
};

extern "C" {
using WindowSyncEntry = WindowSync *(*)(WindowSyncHost *host);
}
inline constexpr char WindowSyncEntryName[] = "tolvaneWindowSync";
inline constexpr char WindowSyncModuleName[] = "tolvane_syncwindow";

// $XDG_CONFIG_HOME/tolvane/sync.conf (~/.config when it is unset), where
// an account is set; the same path the sync's module reads.
inline QString syncAccountFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return QString();
        base = QDir(home).filePath(QStringLiteral(".config"));
    }
    return QDir(base).filePath(QStringLiteral("tolvane/sync.conf"));
}
