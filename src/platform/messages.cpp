/*
 * Builds the modal boxes about loading, saving and merging the task file, and turns the button
 * pressed into an answer. Reasons pass through reasonText, which gives a translated sentence or
 * hands back the text it was given, and that sentence becomes part of the box's message. Simple
 * two-button questions run through ask(), whose 0 stands for the button that is both default and
 * Escape; the callers map that number to a bool or a ConflictChoice. Reload failures share one
 * remembered reason, so whether a message appears depends on the loads before it.
 */
#include "messages.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

// The reason last told about a failed reload; empty once the file loads again.
QString &reloadFailureTold()
{
    // One value for the whole process, so a reason told over one window is not told again over
    // another. It is handed out by reference because reloadFailureToTell both compares and
    // overwrites it.
    static QString reason;
    return reason;
}

// Runs a question with two buttons and blocks until it is answered: 0 for `safe`, 1 for `other`.
// Enter, Escape and closing the window all give `safe`, so pass the answer that does no harm
// there; callers rely on 0 meaning exactly that.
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
    // With buttons added by text, the value exec() returns is not a usable answer, so the pressed
    // button itself is compared.
    return box.clickedButton() == safeButton ? 0 : 1;
}

} // namespace

QString taskFileLabel()
{
    //: The file's name in quotes, as the language quotes it.
    return QCoreApplication::translate("messages", "\"%1\"").arg(QLatin1String(TaskFileName));
}

// Most problems only pick a literal here and are translated together at the end; TooLarge returns
// early because its sentence needs a number filled in. `english` is handed back untranslated for
// None and System, whose text comes from the caller.
QString reasonText(FileProblem problem, const QString &english)
{
    const char *text = nullptr;
    // There is no default label, so a compiler can warn when a new FileProblem has no sentence
    // yet. Such a value leaves `text` null and falls back to `english`.
    switch (problem) {
    case FileProblem::None:
    case FileProblem::System:
        return english;
    case FileProblem::Directory:
        // QT_TRANSLATE_NOOP only marks the literal for the translation tools and yields it
        // unchanged. Its context must be the "messages" that the translate() call at the end looks
        // up, or the sentence stays in English.
        text = QT_TRANSLATE_NOOP("messages", "It is a directory.");
        break;
    case FileProblem::NotRegular:
        text = QT_TRANSLATE_NOOP("messages", "It is not a regular file but a pipe, a device or a socket.");
        break;
    case FileProblem::TooLarge:
        // Shifting right by 20 divides by 1048576 and drops the remainder: a limit of 8388608
        // bytes would be told as 8 MiB, and so would one slightly above it.
        return QCoreApplication::translate("messages", "It is larger than %1 MiB, far more than a task file can be.")
            .arg(MaxTaskFileSize >> 20);
    case FileProblem::StillWriting:
        text = QT_TRANSLATE_NOOP("messages", "Another program is still writing it.");
        break;
    case FileProblem::NotTaskFile:
        text = QT_TRANSLATE_NOOP("messages", "It holds no task, no rule and no section of a task file.");
        break;
    case FileProblem::ByteOrderMark:
        text = QT_TRANSLATE_NOOP("messages", "It starts with a UTF-8 byte order mark, which was skipped.");
        break;
    case FileProblem::CutShort:
        text = QT_TRANSLATE_NOOP("messages", "It ends in the middle of a record, as if its writer had not finished.");
        break;
    case FileProblem::ReadOnly:
        text = QT_TRANSLATE_NOOP("messages", "The file is read-only.");
        break;
    case FileProblem::ChangedWhileSaving:
        text = QT_TRANSLATE_NOOP("messages", "Another program changed it while it was being saved.");
        break;
    case FileProblem::LeftNotATaskList:
        text = QT_TRANSLATE_NOOP("messages",
                                 "Another program has put a file there that is not a task list; it was left as it is.");
        break;
    case FileProblem::TooManyRecords:
        text = QT_TRANSLATE_NOOP("messages", "It holds more records than Tolvane can keep.");
        break;
    case FileProblem::ListFull:
        text = QT_TRANSLATE_NOOP("messages", "The task list in the file is full.");
        break;
    }
    return text ? QCoreApplication::translate("messages", text) : english;
}

void warnNotSaved(QWidget *parent, const QString &why)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("messages", "Tolvane"),
                    QCoreApplication::translate("messages", "%1 could not be saved.\r\n%2").arg(taskFileLabel(), why),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("notSavedWarning"));
    box.exec();
}

// Differs from warnNotSaved in promising that the change is kept and saved later. The box only
// says so; nothing here keeps the change or tries again, so call it only where the caller does.
void warnSaveWaits(QWidget *parent, const QString &why)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("messages", "Tolvane"),
                    QCoreApplication::translate("messages",
                                                "%1 could not be saved yet.\r\n%2\r\n"
                                                "The change stays in the list and is saved as soon as the file "
                                                "can take it.")
                        .arg(taskFileLabel(), why),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("saveWaitsWarning"));
    box.exec();
}

bool confirmQuitUnsaved(QWidget *parent, const QString &why)
{
    const int choice = ask(parent, "quitQuestion", QMessageBox::Warning,
                           QCoreApplication::translate("messages",
                                                       "Your last change is not in %1: it could not be saved.\r\n%2"
                                                       "\r\nQuit all the same and lose it?")
                               .arg(taskFileLabel(), why),
                           QCoreApplication::translate("messages", "Stay"),
                           QCoreApplication::translate("messages", "Quit Without Saving"));
    // Only the second button means quitting. Enter, Escape and closing the box give 0, which is
    // "Stay", and so false.
    return choice == 1;
}

// Asking for the text also marks it as told, so call this only when the result will be shown. For
// loads that fail with A, A, B, A it gives a text for the first, third and fourth: just the last
// reason is remembered, not every one told.
QString reloadFailureToTell(const LoadResult &result)
{
    QString &told = reloadFailureTold();
    // Only a load that lost nothing forgets the reason, so the same failure after it is news
    // again.
    if (result.nothingLost()) {
        told.clear();
        return {};
    }
    // This comes after the clearing and before the comparing, so a busy file leaves the remembered
    // reason alone: failing with A, then busy, then failing with A tells A once.
    if (result.busy)
        return {}; // not a failure: it is read once the writer is done
    // Too many records is a flag of its own and goes before result.problem. The empty `english` is
    // never shown, since TooManyRecords has a sentence in reasonText.
    const QString why = result.tooManyRecords ? reasonText(FileProblem::TooManyRecords, QString())
                                              : reasonText(result);
    // The finished sentences are compared, not the FileProblem values, so two System failures with
    // different texts from the system count as different failures.
    if (why == told)
        return {};
    told = why;
    // Whether the file can be written decides what is promised: the next save writes the list back
    // only if it can. The first text names the file twice, and arg() fills both places marked %1.
    if (!canBeWritten(QString::fromLatin1(TaskFileName))) {
        return QCoreApplication::translate("messages",
                                           "%1 could not be read again.\r\n%2\r\n"
                                           "The list stays as it was; it cannot be saved until %1 is a file "
                                           "Tolvane may write.")
            .arg(taskFileLabel(), why);
    }
    return QCoreApplication::translate("messages",
                                       "%1 could not be read again.\r\n%2\r\n"
                                       "The list stays as it was, and the next save writes it back.")
        .arg(taskFileLabel(), why);
}

// The box is on the heap so that the caller can choose how to show it. The caller owns it and
// should delete it after use; otherwise it stays until `parent` is destroyed.
QMessageBox *reloadWarning(QWidget *parent, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("messages", "Tolvane"), text,
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("reloadWarning"));
    return box;
}

void reportReload(QWidget *parent, const LoadResult &result)
{
    const QString text = reloadFailureToTell(result);
    if (text.isEmpty())
        return;
    // Deleting the box here also takes it off its parent's list of children, so answered warnings
    // do not pile up in a window that stays open.
    const std::unique_ptr<QMessageBox> box(reloadWarning(parent, text));
    box->exec();
}

void noteMerged(QWidget *parent, const SyncResult &result)
{
    QString text;
    // Picks the opening sentence, to which the counts are then added. A change saved on top is
    // told even when all three counts are 0; without one, some count must be above 0, or no box
    // appears at all.
    if (result.changesOnTop) {
        text = QCoreApplication::translate(
                   "messages", "%1 had been changed by another program; your change was saved on top of it.")
                   .arg(taskFileLabel());
    } else if (result.keptEditedThere > 0 || result.alreadyGone > 0 || result.keptEditedHere > 0) {
        text = QCoreApplication::translate("messages", "%1 had been changed by another program.").arg(taskFileLabel());
    } else {
        return;
    }
    //: Each of these follows the sentence before it, hence the leading blank.
    if (result.keptEditedThere > 0)
        text += QCoreApplication::translate("messages", " %n task(s) you deleted had been changed there, and so kept.",
                                            nullptr, result.keptEditedThere);
    // Each count adds its own sentence, so several can follow one opening. With alreadyGone 2 and
    // the others 0, only this one is added. The number goes to translate() as %n, which also picks
    // the plural form.
    if (result.alreadyGone > 0)
        text += QCoreApplication::translate("messages", " %n task(s) you deleted had already been deleted there.",
                                            nullptr, result.alreadyGone);
    if (result.keptEditedHere > 0)
        text += QCoreApplication::translate(
            "messages", " %n task(s) you changed had been deleted there, and so kept as you changed them.", nullptr,
            result.keptEditedHere);
    QMessageBox box(QMessageBox::Information, QCoreApplication::translate("messages", "Tolvane"), text,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("mergeNote"));
    box.exec();
}

// Only words the question; whether the file shrank enough to ask is the caller's decision. The
// caller also owns the box, as with reloadWarning.
QMessageBox *shrinkQuestion(QWidget *parent, int tasksBefore, int tasksNow, bool cut)
{
    // `cut` is tested first, so a file that broke off before its first task is told as cut, not as
    // emptied. translate() fills %n with tasksBefore, then arg() fills the rest: 12 before and 3
    // now reads "3 of the 12". The emptied text has no %2, hence no second arg().
    const QString text =
        cut ? QCoreApplication::translate("messages",
                                          "%1 ends in the middle of a task or rule, as if the program writing it had "
                                          "stopped halfway; it holds %2 of the %n task(s) it held when Tolvane last "
                                          "read it.\r\nWrite your list back, or take the file as it is now?",
                                          nullptr, tasksBefore)
                  .arg(taskFileLabel())
                  .arg(tasksNow)
        : tasksNow == 0
            ? QCoreApplication::translate("messages",
                                          "Another program has emptied %1; it held %n task(s) when Tolvane last read it."
                                          "\r\nWrite your list back, or take the file as it is now?",
                                          nullptr, tasksBefore)
                  .arg(taskFileLabel())
            : QCoreApplication::translate("messages",
                                          "%1 now holds %2 of the %n task(s) it held when Tolvane last read it."
                                          "\r\nWrite your list back, or take the file as it is now?",
                                          nullptr, tasksBefore)
                  .arg(taskFileLabel())
                  .arg(tasksNow);
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("messages", "Tolvane"), text,
                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("shrinkQuestion"));
    QPushButton *keep = box->addButton(QCoreApplication::translate("messages", "Write My List Back"),
                                       QMessageBox::RejectRole);
    // Callers tell the buttons apart by these names, as the labels change with the language.
    // askAboutConflicts looks for "takeFile"; renaming it only here would turn every answer into
    // WriteBack.
    keep->setObjectName(QStringLiteral("writeBack"));
    QPushButton *take = box->addButton(QCoreApplication::translate("messages", "Take The File"), QMessageBox::AcceptRole);
    take->setObjectName(QStringLiteral("takeFile"));
    // Enter, Escape and closing the box all choose to write the list back, so the file's smaller
    // content is taken only by pressing its button.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    return box;
}

ConflictAnswer askAboutConflicts(QWidget *parent)
{
    // The function returned keeps just the pointer, so a `parent` that is not null must still
    // exist whenever a conflict is asked about. Each call blocks until the user has answered.
    return [parent](const TaskConflict &conflict) {
        switch (conflict.kind) {
        case TaskConflict::Kind::NotATaskFile: {
            const int choice = ask(parent, "replaceQuestion", QMessageBox::Warning,
                                   QCoreApplication::translate(
                                       "messages",
                                       "Another program has put a file in place of %1 that is not a task list."
                                       "\r\n%2\r\nReplace it with your tasks?")
                                       .arg(taskFileLabel(), reasonText(conflict.problem, conflict.reason)),
                                   QCoreApplication::translate("messages", "Leave It"),
                                   QCoreApplication::translate("messages", "Replace"));
            // 0 is ask()'s default and Escape answer, so the file is replaced only when the user
            // presses "Replace".
            return choice == 0 ? ConflictChoice::LeaveFile : ConflictChoice::ReplaceFile;
        }
        case TaskConflict::Kind::TooManyRecords: {
            const int choice = ask(parent, "tooManyQuestion", QMessageBox::Warning,
                                   QCoreApplication::translate(
                                       "messages",
                                       "%1 holds %n record(s) beyond what Tolvane can keep; they are shown nowhere, "
                                       "and saving would drop them.\r\nSave all the same?",
                                       nullptr, conflict.beyond)
                                       .arg(taskFileLabel()),
                                   QCoreApplication::translate("messages", "Don't Save"),
                                   QCoreApplication::translate("messages", "Save Without Them"));
            // The same two choices as for a foreign file: here ReplaceFile means saving without
            // the `beyond` records, and LeaveFile means not saving.
            return choice == 0 ? ConflictChoice::LeaveFile : ConflictChoice::ReplaceFile;
        }
        case TaskConflict::Kind::FileShrank: {
            const std::unique_ptr<QMessageBox> box(
                shrinkQuestion(parent, conflict.tasksBefore, conflict.tasksNow, conflict.cut));
            box->exec();
            // The pressed button is tested for null before its name is read. Anything but
            // "takeFile", including no button at all, writes the list back.
            return box->clickedButton() && box->clickedButton()->objectName() == QLatin1String("takeFile")
                       ? ConflictChoice::TakeFile
                       : ConflictChoice::WriteBack;
        }
        // This question names no rule, unlike the one for tasks, which shows a title. Both use the
        // object name "conflictQuestion" and the same pair of answers.
        case TaskConflict::Kind::RuleEditedElsewhere: {
            const int choice = ask(parent, "conflictQuestion", QMessageBox::Question,
                                   QCoreApplication::translate(
                                       "messages",
                                       "A rule you changed was changed differently in %1 by another program."
                                       "\r\nKeep Both keeps that version and adds yours.")
                                       .arg(taskFileLabel()),
                                   QCoreApplication::translate("messages", "Keep Both"),
                                   QCoreApplication::translate("messages", "Discard Mine"));
            return choice == 0 ? ConflictChoice::KeepBoth : ConflictChoice::DiscardMine;
        }
        // Leaves the switch for the question below it, the only kind that does; the others return
        // from their own case.
        case TaskConflict::Kind::TaskEditedElsewhere:
            break;
        }
        // Title and file name go into one arg() call because the title is the user's text. Filled
        // in one after the other, a title such as "Buy %1" would have its own %1 replaced by the
        // file name, leaving %2 in the message.
        const int choice = ask(parent, "conflictQuestion", QMessageBox::Question,
                               QCoreApplication::translate(
                                   "messages",
                                   "\"%1\" was changed or removed in %2 by another program while you "
                                   "edited it.\r\nKeep Both keeps that version and adds yours.")
                                   .arg(conflict.base.title, taskFileLabel()),
                               QCoreApplication::translate("messages", "Keep Both"),
                               QCoreApplication::translate("messages", "Discard Mine"));
        return choice == 0 ? ConflictChoice::KeepBoth : ConflictChoice::DiscardMine;
    };
}

// The characters are shown in the order given with a blank between them, so x and y read as "x y".
// The list is not checked for being empty: call this only when there is something to name.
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
