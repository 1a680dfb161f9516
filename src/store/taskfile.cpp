#include "taskfile.h"

#include "codepage.h"
#include "numbers.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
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
            pending.rule.color = toInt32Clamped(leadingNumber(QLatin1String(value, valueSize)));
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
        return toInt16Clamped(leadingNumber(QLatin1String(value, size)));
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
    // The library's scans for the next CR and the next LF, each kept until
    // passed, go faster than a loop over every byte.
    const auto next = [data, size](char c, qsizetype from) {
        const void *found = from < size ? std::memchr(data + from, c, size_t(size - from)) : nullptr;
        return found ? qsizetype(static_cast<const char *>(found) - data) : size;
    };
    qsizetype start = 0;
    qsizetype cr = next('\r', 0);
    qsizetype lf = next('\n', 0);
    for (;;) {
        qsizetype i = std::min(cr, lf);
        if (i >= size)
            break;
        const bool isCr = i == cr;
        if (isCr && i + 1 >= size && !atEnd)
            return start;
        reader.line(data + start, i - start);
        if (isCr && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
        if (cr < start)
            cr = next('\r', start);
        if (lf < start)
            lf = next('\n', start);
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

// Writes into a buffer sized for the worst case up front: no text takes more
// bytes than it has UTF-16 units, so nothing grows while writing.
class Writer {
public:
    explicit Writer(qsizetype bound) : bytes(bound, Qt::Uninitialized), at(bytes.data()) {}

    void line(const char *text)
    {
        at = std::copy_n(text, std::strlen(text), at);
        endLine();
    }

    void key(const char *key, const QString &value)
    {
        at = std::copy_n(key, 4, at);
        char *const start = at;
        at = writeCodePage(at, value);
        // Text keeps its own line; stray line ends would split the record.
        std::replace_if(start, at, [](char c) { return c == '\r' || c == '\n'; }, ' ');
        endLine();
    }

    void key(const char *key, qint64 value)
    {
        at = std::copy_n(key, 4, at);
        at = std::to_chars(at, at + 20, value).ptr;
        endLine();
    }

    QByteArray finish()
    {
        bytes.truncate(at - bytes.constData());
        return std::move(bytes);
    }

private:
    void endLine()
    {
        *at++ = '\r';
        *at++ = '\n';
    }

    QByteArray bytes;
    char *at;
};

qsizetype sizeBound(const TaskStore &store)
{
    // Lines and numbers of a task come to about 110 bytes and of a rule to 70.
    qsizetype bound = 256;
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &task = store.tasks[i];
        bound += 160 + task.title.size() + task.forName.size() + task.description.size();
    }
    for (int i = 0; i < store.ruleCount; ++i)
        bound += 96 + store.rules[i].unit.size();
    return bound;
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
    // Open first and ask why only when that fails: while another program
    // replaces the file, a stat can catch the old inode with no links left,
    // and QFile::exists() then calls a whole file missing.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        store.taskCount = 0;
        store.ruleCount = 0;
        LoadResult result;
        if (!QFileInfo(path).isDir() && !QFileInfo::exists(path)) {
            result.status = LoadResult::Status::Missing;
            return result;
        }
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
            // Half a file is no store to show or to save back over the rest.
            store.taskCount = 0;
            store.ruleCount = 0;
            LoadResult result;
            result.status = LoadResult::Status::Unreadable;
            result.errorString = file.errorString();
            result.tooManyRecords = reader.tooMany;
            return result;
        }
        const bool atEnd = more.isEmpty();
        // Most files are one chunk: take it as it is rather than copy it.
        if (buffer.isEmpty())
            buffer = more;
        else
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
    Writer out(sizeBound(store));
    out.line("; Tolvane");
    out.line("; ----------");
    out.line("; Tasks and settings");
    out.line("; DO NOT MODIFY THIS FILE");
    out.line("");
    out.line("[Tasks]");
    out.line("");
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &task = store.tasks[i];
        out.key("ttl=", task.title);
        out.key("for=", task.forName);
        out.key("day=", task.day);
        out.key("mon=", task.month);
        out.key("yea=", task.year);
        out.key("hou=", task.hour);
        out.key("min=", task.minute);
        out.key("sec=", task.second);
        out.key("des=", encodeBreaks(task.description));
        out.line("act=addtask");
        out.line("");
    }
    out.line("[Alerts]");
    out.line("");
    for (int i = 0; i < store.ruleCount; ++i) {
        const AlertRule &rule = store.rules[i];
        out.key("val=", rule.value);
        out.key("unt=", rule.unit);
        out.key("clr=", rule.color);
        out.line(rule.popup != 0 ? "alr=on" : "alr=off");
        out.line("act=addalert");
        out.line("");
    }
    out.line("");
    return out.finish();
}

SaveResult writeTasks(const TaskStore &store, QIODevice &device)
{
    const QByteArray bytes = serializeTasks(store);
    SaveResult result;
    // A short write is not yet an error: the next write tells why it stopped.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            result.errorString = device.errorString();
            return result;
        }
        done += written;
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
    // Unbuffered, so a write that the disk refuses fails with its own reason
    // instead of as a short flush that says nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.errorString = file.errorString();
        return result;
    }
    result = writeTasks(store, file);
    if (!result.saved) {
        file.cancelWriting();
        return result;
    }
    // commit() does not see a failure of the final flush of its buffer.
    if (!file.flush()) {
        result.saved = false;
        result.errorString = file.errorString();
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
