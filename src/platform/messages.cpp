#include "messages.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The reason last told about a failed reload; empty once the file loads again.
QString &reloadFailureTold()
{
    static QString reason;
    return reason;
}

int ask(QWidget *parent, const char *name, QMessageBox::Icon icon, const QString &text,
        const QString &safe, const QString &other)
{
    QMessageBox box(icon, QCoreApplication::translate("messages", "Tolvane"), text, QMessageBox::NoButton,
                    parent);
    box.setObjectName(QLatin1String(name));
    QPushButton *safeButton = box.addButton(safe, QMessageBox::RejectRole);
    box.addButton(other, QMessageBox::AcceptRole);
    box.setDefaultButton(safeButton);
    box.setEscapeButton(safeButton);
    box.exec();
    return box.clickedButton() == safeButton ? 0 : 1;
}

} // namespace

QString taskFileLabel() { return QLatin1Char('"') + QLatin1String(TaskFileName) + QLatin1Char('"'); }

void warnNotSaved(QWidget *parent, const QString &why)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("messages", "Tolvane"),
                    QCoreApplication::translate("messages", "%1 could not be saved.\r\n%2").arg(taskFileLabel(), why),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("notSavedWarning"));
    box.exec();
}

void reportReload(QWidget *parent, const LoadResult &result)
{
    QString &told = reloadFailureTold();
    if (result.ok()) {
        told.clear();
        return;
    }
    const QString why = result.tooManyRecords
        ? QCoreApplication::translate("messages", "It holds more records than Tolvane can keep.")
        : result.errorString;
    if (why == told)
        return;
    told = why;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("messages", "Tolvane"),
                    QCoreApplication::translate("messages",
                                                "%1 could not be read again.\r\n%2\r\n"
                                                "The list stays as it was, and the next save writes it back.")
                        .arg(taskFileLabel(), why),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("reloadWarning"));
    box.exec();
}

void noteMerged(QWidget *parent, const SyncResult &result)
{
    if (!result.changesOnTop)
        return;
    QString text = QCoreApplication::translate(
                       "messages", "%1 had been changed by another program; your change was saved on top of it.")
                       .arg(taskFileLabel());
    if (result.keptChanged > 0) {
        //: Follows the sentence before it, hence the leading blank.
        text += QCoreApplication::translate("messages",
                                            " A task you deleted had been changed there, so it was kept.");
    }
    QMessageBox box(QMessageBox::Information, QCoreApplication::translate("messages", "Tolvane"), text,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("mergeNote"));
    box.exec();
}

ConflictAnswer askAboutConflicts(QWidget *parent)
{
    return [parent](const TaskConflict &conflict) {
        if (conflict.kind == TaskConflict::Kind::NotATaskFile) {
            const int choice = ask(parent, "replaceQuestion", QMessageBox::Warning,
                                   QCoreApplication::translate(
                                       "messages",
                                       "Another program has put a file in place of %1 that is not a task list."
                                       "\r\n%2\r\nReplace it with your tasks?")
                                       .arg(taskFileLabel(), conflict.reason),
                                   QCoreApplication::translate("messages", "Leave It"),
                                   QCoreApplication::translate("messages", "Replace"));
            return choice == 0 ? ConflictChoice::LeaveFile : ConflictChoice::ReplaceFile;
        }
        const QString title = conflict.change ? conflict.change->before.title : QString();
        const int choice = ask(parent, "conflictQuestion", QMessageBox::Question,
                               QCoreApplication::translate(
                                   "messages",
                                   "\"%1\" was changed or removed in %2 by another program while you "
                                   "edited it.\r\nKeep Both keeps that version and adds yours.")
                                   .arg(title, taskFileLabel()),
                               QCoreApplication::translate("messages", "Keep Both"),
                               QCoreApplication::translate("messages", "Discard Mine"));
        return choice == 0 ? ConflictChoice::KeepBoth : ConflictChoice::DiscardMine;
    };
}

bool confirmUnencodable(QWidget *parent, const QStringList &characters)
{
    const int choice = ask(parent, "unencodableQuestion", QMessageBox::Warning,
                           QCoreApplication::translate(
                               "messages", "These characters cannot be kept in %1 and would be saved as \"?\": %2")
                               .arg(taskFileLabel(), characters.join(QLatin1Char(' '))),
                           QCoreApplication::translate("messages", "Go Back"),
                           QCoreApplication::translate("messages", "Save Anyway"));
    return choice == 1;
}
