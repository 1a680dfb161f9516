#include "taskfile.h"

#include "codepage.h"
#include "numbers.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace {

// The values that key lines set and "act" lines copy into a new record. They
// are never reset, so a record inherits what its own lines leave out.
struct Pending {
    Task task;
    QString description;
    AlertRule rule;
};

class Reader {
public:
    explicit Reader(TaskStore &store) : store(store)
    {
        store.taskCount = 0;
        store.ruleCount = 0;
    }

    void line(const char *data, qsizetype size)
    {
        while (size > 0 && data[0] == ' ') {
            ++data;
            --size;
        }
        while (size > 0 && data[size - 1] == ' ')
            --size;
        if (size == 0 || data[0] == '[' || data[0] == ';')
            return;
        // The fourth character, normally '=', is dropped whatever it is.
        const qsizetype keySize = size < 3 ? size : 3;
        const char *value = size > 4 ? data + 4 : data;
        const qsizetype valueSize = size > 4 ? size - 4 : 0;
        if (keySize != 3)
            return;
        const auto key = [&](const char *k) { return std::memcmp(data, k, 3) == 0; };
        if (key("ttl"))
            pending.task.title = fromCodePage(value, valueSize);
        else if (key("for"))
            pending.task.forName = fromCodePage(value, valueSize);
        else if (key("des"))
            pending.description = fromCodePage(value, valueSize);
        else if (key("unt"))
            pending.rule.unit = fromCodePage(value, valueSize);
        else if (key("day"))
            pending.task.day = number16(value, valueSize);
        else if (key("mon"))
            pending.task.month = number16(value, valueSize);
        else if (key("yea"))
            pending.task.year = number16(value, valueSize);
        else if (key("hou"))
            pending.task.hour = number16(value, valueSize);
        else if (key("min"))
            pending.task.minute = number16(value, valueSize);
        else if (key("sec"))
            pending.task.second = number16(value, valueSize);
        else if (key("val"))
            pending.rule.value = number16(value, valueSize);
        else if (key("clr"))
            pending.rule.color = toInt32Clamped(leadingNumber(fromCodePage(value, valueSize)));
        else if (key("alr"))
            pending.rule.popup = (valueSize == 2 && std::memcmp(value, "on", 2) == 0) ? -1 : 0;
        else if (key("act")) {
            if (valueSize == 8 && std::memcmp(value, "addalert", 8) == 0)
                addRule();
            else
                addTask();
        }
    }

    bool tooMany = false;

private:
    static qint16 number16(const char *value, qsizetype size)
    {
        return toInt16Clamped(leadingNumber(fromCodePage(value, size)));
    }

    void addTask()
    {
        if (store.taskCount >= MaxTasks) {
            tooMany = true;
            return;
        }
        Task &slot = store.tasks[store.taskCount];
        slot = pending.task;
        slot.description = decodeBreaks(pending.description);
        slot.dueText = dueText(slot);
        slot.sortKey = sortKey(slot);
        ++store.taskCount;
    }

    void addRule()
    {
        if (store.ruleCount >= MaxRules) {
            tooMany = true;
            return;
        }
        store.rules[store.ruleCount] = pending.rule;
        ++store.ruleCount;
    }

    TaskStore &store;
    Pending pending;
};

// Splits bytes into lines at CR LF, a lone LF or a lone CR. Returns how many
// bytes were consumed; a trailing part without its line end is left unless
// `atEnd`, and a CR at the very end waits for a possible LF.
qsizetype splitLines(Reader &reader, const char *data, qsizetype size, bool atEnd)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        if (c == '\r' && i + 1 >= size && !atEnd)
            return start;
        reader.line(data + start, i - start);
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (atEnd && start < size) {
        reader.line(data + start, size - start);
        start = size;
    }
    return start;
}

LoadResult finish(const Reader &reader)
{
    LoadResult result;
    result.tooManyRecords = reader.tooMany;
    return result;
}

void appendLine(QByteArray &out, const char *text)
{
    out += text;
    out += "\r\n";
}

void appendKey(QByteArray &out, const char *key, const QString &value)
{
    out += key;
    // Text keeps its own line; stray line ends would split the record.
    QString single = value;
    single.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    appendCodePage(out, single);
    out += "\r\n";
}

void appendKey(QByteArray &out, const char *key, qint64 value)
{
    out += key;
    out += QByteArray::number(value);
    out += "\r\n";
}

} // namespace

LoadResult readTasks(TaskStore &store, const QByteArray &bytes)
{
    Reader reader(store);
    splitLines(reader, bytes.constData(), bytes.size(), true);
    return finish(reader);
}

LoadResult loadTasksFrom(TaskStore &store, const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        store.taskCount = 0;
        store.ruleCount = 0;
        LoadResult result;
        result.status = LoadResult::Status::Missing;
        return result;
    }
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        store.taskCount = 0;
        store.ruleCount = 0;
        LoadResult result;
        result.status = LoadResult::Status::Unreadable;
        result.errorString = QFileInfo(path).isDir() ? QStringLiteral("It is a directory.") : file.errorString();
        return result;
    }
    Reader reader(store);
    // Read in chunks so a huge file costs no more memory than its longest line.
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer;
    for (;;) {
        const QByteArray more = file.read(chunk);
        if (more.isEmpty() && file.error() != QFileDevice::NoError) {
            LoadResult result;
            result.status = LoadResult::Status::Unreadable;
            result.errorString = file.errorString();
            result.tooManyRecords = reader.tooMany;
            return result;
        }
        const bool atEnd = more.isEmpty();
        buffer += more;
        const qsizetype used = splitLines(reader, buffer.constData(), buffer.size(), atEnd);
        buffer.remove(0, used);
        if (atEnd)
            break;
    }
    return finish(reader);
}

LoadResult loadTasks() { return loadTasksFrom(taskStore(), QString::fromLatin1(TaskFileName)); }

QByteArray serializeTasks(const TaskStore &store)
{
    QByteArray out;
    out.reserve(64 + store.taskCount * 160 + store.ruleCount * 64);
    appendLine(out, "; Tolvane");
    appendLine(out, "; ----------");
    appendLine(out, "; Tasks and settings");
    appendLine(out, "; DO NOT MODIFY THIS FILE");
    appendLine(out, "");
    appendLine(out, "[Tasks]");
    appendLine(out, "");
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &task = store.tasks[i];
        appendKey(out, "ttl=", task.title);
        appendKey(out, "for=", task.forName);
        appendKey(out, "day=", task.day);
        appendKey(out, "mon=", task.month);
        appendKey(out, "yea=", task.year);
        appendKey(out, "hou=", task.hour);
        appendKey(out, "min=", task.minute);
        appendKey(out, "sec=", task.second);
        appendKey(out, "des=", encodeBreaks(task.description));
        appendLine(out, "act=addtask");
        appendLine(out, "");
    }
    appendLine(out, "[Alerts]");
    appendLine(out, "");
    for (int i = 0; i < store.ruleCount; ++i) {
        const AlertRule &rule = store.rules[i];
        appendKey(out, "val=", rule.value);
        appendKey(out, "unt=", rule.unit);
        appendKey(out, "clr=", rule.color);
        appendLine(out, rule.popup != 0 ? "alr=on" : "alr=off");
        appendLine(out, "act=addalert");
        appendLine(out, "");
    }
    appendLine(out, "");
    return out;
}

SaveResult writeTasks(const TaskStore &store, QIODevice &device)
{
    const QByteArray bytes = serializeTasks(store);
    SaveResult result;
    if (device.write(bytes) != bytes.size()) {
        result.errorString = device.errorString();
        return result;
    }
    result.saved = true;
    return result;
}

SaveResult saveTasksTo(const TaskStore &store, const QString &path)
{
    SaveResult result;
    const QFileInfo info(path);
    // Replacing the file by rename would go straight past a read-only mark.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
        result.errorString = QStringLiteral("The file is read-only.");
        return result;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.errorString = file.errorString();
        return result;
    }
    result = writeTasks(store, file);
    if (!result.saved) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.saved = false;
        result.errorString = file.errorString();
    }
    return result;
}

SaveResult saveTasks() { return saveTasksTo(taskStore(), QString::fromLatin1(TaskFileName)); }
