/*
 * Decides which tasks a reminder run still has to mention today, words the notification and keeps
 * the memory of it in a small state file. The rules pick the marked tasks, the fingerprints in the
 * state take out those already told today, and withReminded builds the state to be written
 * afterwards. Reading gives either a whole state or an empty one with a warning, so a damaged file
 * leads to repeated reminders and not to lost ones. Tasks travel between these functions as
 * indexes into the store, which must therefore stay unchanged between the calls.
 */
#include "reminders.h"

#include "calendar.h"
#include "rulematch.h"
#include "safewrite.h"
#include "taskstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The first line of the file must equal this exactly; a file that starts otherwise is refused as a
// whole.
constexpr char Header[] = "tolvane-reminded 1";
// A day holds no more reminders than the store holds tasks; anything far
// beyond is not a file of ours.
constexpr qint64 MaxStateBytes = qint64(256) * 1024;
// SHA-256 gives 32 bytes, each written as two hex digits.
constexpr int DigestHexLength = 64;

// Each value with its length in front, so no two tasks share a text.
void addField(QCryptographicHash &hash, const QString &value)
{
    // The length counts UTF-8 bytes, not characters. Title "ab" with name "c" hashes "2:ab1:c",
    // while "a" with "bc" hashes "1:a2:bc"; plain joining would give "abc" for both.
    const QByteArray bytes = value.toUtf8();
    hash.addData(QByteArray::number(bytes.size()) + ':');
    hash.addData(bytes);
}

bool isDigest(const QByteArray &line)
{
    if (line.size() != DigestHexLength)
        return false;
    for (const char c : line) {
        // Lower case is enough, since toHex writes no capitals.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

QByteArray taskFingerprint(const Task &task)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The order of the fields is part of what the state file stores: changing it makes tasks
    // already reminded today look new.
    addField(hash, task.title);
    addField(hash, task.forName);
    for (const qint16 part : {task.year, task.month, task.day, task.hour, task.minute, task.second})
        addField(hash, QString::number(part));
    addField(hash, task.description);
    return hash.result().toHex();
}

QList<int> markedTasks(const TaskStore &store)
{
    QList<int> marked;
    const CompiledRules rules = compileRules(store);
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &task = store.tasks[i];
        // As the page: a marked task without a buildable due day is left out.
        if (matchRules(rules, task).marked && calendar::dateFromParts(task.year, task.month, task.day))
            marked << i;
    }
    return marked;
}

QList<int> tasksToRemind(const TaskStore &store, const RemindState &state, QDate today)
{
    QList<int> due = markedTasks(store);
    // A default state has a null day, which differs from a valid today, so an absent or refused
    // file also lands here.
    if (state.day != today)
        return due;
    due.removeIf([&](int i) { return state.reminded.contains(taskFingerprint(store.tasks[i])); });
    return due;
}

RemindState withReminded(const RemindState &state, const TaskStore &store, const QList<int> &tasks, QDate today)
{
    RemindState next;
    next.day = today;
    // Fingerprints of another day are dropped here, which keeps the file from growing from day to
    // day.
    if (state.day == today)
        next.reminded = state.reminded;
    for (const int i : tasks)
        next.reminded.insert(taskFingerprint(store.tasks[i]));
    return next;
}

bool isOverdue(const Task &task, QDate today)
{
    const auto due = calendar::dateFromParts(task.year, task.month, task.day);
    // A task due today is not yet overdue, nor is one whose parts make no date.
    return due && *due < today;
}

QByteArray remindStateBytes(const RemindState &state)
{
    QByteArray out = Header;
    out += "\nday ";
    out += state.day.toString(Qt::ISODate).toLatin1();
    out += '\n';
    // Sorted, so the same state gives the same bytes.
    QList<QByteArray> digests(state.reminded.cbegin(), state.reminded.cend());
    std::sort(digests.begin(), digests.end());
    for (const QByteArray &digest : std::as_const(digests))
        out += digest + '\n';
    return out;
}

RemindStateRead parseRemindState(const QByteArray &bytes)
{
    RemindStateRead read;
    const auto corrupt = [&](const char *why) {
        // Clears what was read so far, so that a file with one bad line does not count in part.
        read.state = RemindState();
        read.warning = QString::fromLatin1(why);
        return read;
    };
    if (!bytes.endsWith('\n'))
        return corrupt("it is cut short");
    // The closing line break leaves an empty last piece, which is removed: "a\nb\n" splits into
    // "a", "b" and "".
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    if (lines.isEmpty() || lines.first() != Header)
        return corrupt("it is not a state file of this version");
    if (lines.size() < 2 || !lines.at(1).startsWith("day "))
        return corrupt("its day is missing");
    read.state.day = QDate::fromString(QString::fromLatin1(lines.at(1).mid(4)), Qt::ISODate);
    if (!read.state.day.isValid())
        return corrupt("its day is not a date");
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (!isDigest(lines.at(i)))
            return corrupt("it holds a line that is not a task's digest");
        read.state.reminded.insert(lines.at(i));
    }
    return read;
}

RemindStateRead readRemindState(const QString &path)
{
    QFile file(path);
    // A first run has no file, which is no fault and gives no warning. A link to nothing also
    // fails exists(), but it goes on and is reported as not a regular file.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return {};
    RemindStateRead read;
    const QFileInfo info(path);
    // A pipe or a device in its place would block the run or never end.
    if (!info.isFile()) {
        read.warning = QStringLiteral("it is not a regular file");
        return read;
    }
    if (info.size() > MaxStateBytes) {
        read.warning = QStringLiteral("it is too large");
        return read;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        read.warning = file.errorString();
        return read;
    }
    // The read has its own bound, because the file may have grown since its size was taken.
    return parseRemindState(file.read(MaxStateBytes + 1));
}

bool writeRemindState(const QString &path, const RemindState &state, QString *errorString)
{
    // The XDG state folders are the user's alone.
    const QString folder = QFileInfo(path).absolutePath();
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The parents are made with the usual permissions and just the last folder with the owner's
    // alone. A folder that is already there keeps the permissions it has.
    if (!QFileInfo(folder).isDir()
        && !(QDir().mkpath(QFileInfo(folder).absolutePath()) && QDir().mkdir(folder, own))) {
        if (errorString)
            *errorString = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    const SaveResult saved = writeFileSafely(path, remindStateBytes(state));
    if (!saved && errorString)
        *errorString = saved.errorString;
    return saved.saved;
}

QString remindStatePath()
{
    // A relative XDG_STATE_HOME (or HOME) counts as unset.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // An empty path is not absolute, so an unset variable takes this branch too.
    if (!QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return QString();
        base = QDir(home).filePath(QStringLiteral(".local/state"));
    }
    return QDir(base).filePath(QStringLiteral("tolvane/reminded"));
}

ReminderText reminderText(const TaskStore &store, const QList<int> &tasks, QDate today)
{
    ReminderText text;
    text.summary = tasks.size() == 1 ? QStringLiteral("1 task needs your attention")
                                     : QStringLiteral("%1 tasks need your attention").arg(tasks.size());
    QStringList lines;
    for (const int i : tasks) {
        // The due text stored with the task goes first; an empty one is replaced by a text made
        // from its date parts.
        const Task &task = store.tasks[i];
        // Servers read the body as markup: a title is text, whatever it holds.
        lines << QStringLiteral("%1 (due %2)").arg(task.title.toHtmlEscaped(), (task.dueText.isEmpty() ? dueText(task) : task.dueText).toHtmlEscaped());
        // One overdue task makes the whole notification critical.
        text.critical = text.critical || isOverdue(task, today);
    }
    text.body = lines.join(QLatin1Char('\n'));
    return text;
}
