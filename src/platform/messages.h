#pragma once

#include "tasksync.h"

#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

// The file's name as messages show it, in the quotes of the language.
QString taskFileLabel();

// Why a read or a save of the file was not whole, in the window's language
// (the system's own reasons as the system gives them).
QString reasonText(FileProblem problem, const QString &english);
inline QString reasonText(const SaveResult &result) { return reasonText(result.problem, result.errorString); }
inline QString reasonText(const LoadResult &result) { return reasonText(result.problem, result.errorString); }

// The one warning the editors and Delete give: the file could not be saved.
void warnNotSaved(QWidget *parent, const QString &why);

// A command's change that the file could not take: it stays in the list
// and is saved once the file can take it.
void warnSaveWaits(QWidget *parent, const QString &why);

// Quitting with a change not yet saved, after one more try failed for
// `why`: true to quit all the same.
bool confirmQuitUnsaved(QWidget *parent, const QString &why);

// After a reload: when it failed, the user is told once, with the reason,
// and not again until the file has loaded again.
void reportReload(QWidget *parent, const LoadResult &result);

// The text that tells a failed reload, or empty when it was told already
// (or the reload did not fail): each failure is told once.
QString reloadFailureToTell(const LoadResult &result);
// A box, not yet shown, that tells `text` from reloadFailureToTell.
QMessageBox *reloadWarning(QWidget *parent, const QString &text);

// A box, not yet shown, that asks whether to take a file that lost most of
// its tasks (or was `cut` inside a record) or to write the list back; its
// buttons are named "writeBack" (the default) and "takeFile".
QMessageBox *shrinkQuestion(QWidget *parent, int tasksBefore, int tasksNow, bool cut = false);

// One line after a save that went on top of another program's changes.
void noteMerged(QWidget *parent, const SyncResult &result);

// Asks what to do with a change that does not go on top of the file
// cleanly; the default answers lose nothing.
ConflictAnswer askAboutConflicts(QWidget *parent);

// Names the characters that the file cannot hold; true to save anyway,
// false to go back and change them.
bool confirmUnencodable(QWidget *parent, const QStringList &characters);
