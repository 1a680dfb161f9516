#include "taskformat.h"

#include "codepage.h"
#include "numbers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The values that key lines set and "act" lines copy into a new record. They
// are never reset, so a record inherits what its own lines leave out.
struct Carried {
    Task task;
    QString description; // with its line breaks
    AlertRule rule;
    TaskTextBytes texts;
};

// The text of a des= line with each "|~" made a CR LF again, as
// decodeBreaks does. Both are two characters, one byte each in the code
// page, and no two "|~" overlap, so the bytes say where and the text is
// changed in place.
QString descriptionFrom(const char *data, qsizetype size)
{
    QString text = fromCodePage(data, size);
    QChar *out = nullptr;
    for (const char *at = data, *end = data + size; at != end;) {
        const auto bar = static_cast<const char *>(std::memchr(at, '|', size_t(end - at)));
        if (!bar || bar + 1 == end)
            break;
        if (bar[1] == '~') {
            if (!out)
                out = text.data();
            out[bar - data] = u'\r';
            out[bar - data + 1] = u'\n';
            at = bar + 2;
        } else {
            at = bar + 1;
        }
    }
    return text;
}

// The three bytes of a key as one number.
constexpr quint32 keyCode(const char *key)
{
    return quint32(uchar(key[0])) | quint32(uchar(key[1])) << 8 | quint32(uchar(key[2])) << 16;
}

class Reader {
public:
    // Due texts are left to where a task is shown. With dueDaysOnly the
    // texts and sort keys are left empty too: what decides whether a rule
    // marks a task is its due day and the rules alone.
    explicit Reader(TaskStore &store, bool dueDaysOnly = false, QList<TaskTextBytes> *texts = nullptr)
        : store(store), dueDaysOnly(dueDaysOnly), texts(texts)
    {
        if (texts)
            texts->clear();
        store.taskCount = 0;
        store.ruleCount = 0;
    }

    // `unended`: the last bytes, without a line end after them.
    void line(const char *data, qsizetype size, bool unended = false)
    {
        while (size > 0 && data[0] == ' ') {
            ++data;
            --size;
        }
        while (size > 0 && data[size - 1] == ' ')
            --size;
        if (size == 0 || data[0] == ';')
            return;
        if (data[0] == '[') {
            sawSection = sawSection || (size == 7 && std::memcmp(data, "[Tasks]", 7) == 0)
                         || (size == 8 && std::memcmp(data, "[Alerts]", 8) == 0);
            return;
        }
        // The fourth character, normally '=', is dropped whatever it is.
        const qsizetype keySize = size < 3 ? size : 3;
        const char *value = size > 4 ? data + 4 : data;
        const qsizetype valueSize = size > 4 ? size - 4 : 0;
        if (keySize != 3)
            return;
        // A key line opens a record that only its "act=" closes.
        const bool wasInRecord = std::exchange(inRecord, true);
        // One switch over the three bytes rather than a comparison per key.
        switch (keyCode(data)) {
        case keyCode("ttl"):
            if (!dueDaysOnly)
                carried.task.title = fromCodePage(value, valueSize);
            else if (texts)
                carried.texts.title = QByteArrayView(value, valueSize);
            break;
        case keyCode("for"):
            if (!dueDaysOnly)
                carried.task.forName = fromCodePage(value, valueSize);
            else if (texts)
                carried.texts.forName = QByteArrayView(value, valueSize);
            break;
        case keyCode("des"):
            if (!dueDaysOnly)
                carried.description = descriptionFrom(value, valueSize);
            else if (texts)
                carried.texts.description = QByteArrayView(value, valueSize);
            break;
        case keyCode("unt"):
            carried.rule.unit = fromCodePage(value, valueSize);
            break;
        case keyCode("day"):
            carried.task.day = number16(value, valueSize);
            break;
        case keyCode("mon"):
            carried.task.month = number16(value, valueSize);
            break;
        case keyCode("yea"):
            carried.task.year = number16(value, valueSize);
            break;
        case keyCode("hou"):
            carried.task.hour = number16(value, valueSize);
            break;
        case keyCode("min"):
            carried.task.minute = number16(value, valueSize);
            break;
        case keyCode("sec"):
            carried.task.second = number16(value, valueSize);
            break;
        case keyCode("val"):
            carried.rule.value = number16(value, valueSize);
            break;
        case keyCode("clr"):
            carried.rule.color = toInt32Clamped(leadingNumber(QLatin1String(value, valueSize)));
            break;
        case keyCode("alr"):
            carried.rule.popup = (valueSize == 2 && std::memcmp(value, "on", 2) == 0) ? -1 : 0;
            break;
        case keyCode("act"):
            if (valueSize == 8 && std::memcmp(value, "addalert", 8) == 0)
                addRule();
            else if (unended && cutAct(value, valueSize))
                return; // the record is not there yet
            else
                addTask();
            inRecord = false;
            break;
        default:
            inRecord = wasInRecord; // a key of no record of ours
            break;
        }
    }

    bool tooMany = false;
    int beyond = 0; // records that found no slot
    bool inRecord = false;
    bool sawSection = false;
    bool sawRecord = false;

private:
    // "act=add" at the very end: the start of "addtask" or "addalert", cut off.
    static bool cutAct(const char *value, qsizetype size)
    {
        const auto startOf = [&](const char *word, qsizetype length) {
            return size > 0 && size < length && std::memcmp(value, word, size_t(size)) == 0;
        };
        return startOf("addtask", 7) || startOf("addalert", 8);
    }

    static qint16 number16(const char *value, qsizetype size)
    {
        // Nearly every number is a few digits, perhaps after a '-': those
        // read directly, the same as the full parse would read them.
        const bool negative = size > 0 && value[0] == '-';
        const qsizetype digits = size - (negative ? 1 : 0);
        if (digits >= 1 && digits <= 9) {
            qint32 number = 0;
            const char *at = value + (negative ? 1 : 0);
            for (qsizetype i = 0; i < digits && number >= 0; ++i) {
                const int digit = at[i] - '0';
                number = digit >= 0 && digit <= 9 ? number * 10 + digit : -1;
            }
            if (number >= 0) {
                const qint32 signedNumber = negative ? -number : number;
                return qint16(std::clamp<qint32>(signedNumber, std::numeric_limits<qint16>::min(),
                                                 std::numeric_limits<qint16>::max()));
            }
        }
        return toInt16Clamped(leadingNumber(QLatin1String(value, size)));
    }

    void addTask()
    {
        sawRecord = true;
        if (store.taskCount >= MaxTasks) {
            tooMany = true;
            ++beyond;
            return;
        }
        Task &slot = store.tasks[store.taskCount];
        slot = carried.task;
        slot.description = carried.description;
        if (!dueDaysOnly)
            slot.sortKey = sortKey(slot);
        else if (texts)
            texts->append(carried.texts);
        ++store.taskCount;
    }

    void addRule()
    {
        sawRecord = true;
        if (store.ruleCount >= MaxRules) {
            tooMany = true;
            ++beyond;
            return;
        }
        store.rules[store.ruleCount] = carried.rule;
        ++store.ruleCount;
    }

    TaskStore &store;
    bool dueDaysOnly;
    QList<TaskTextBytes> *texts;
    Carried carried;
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
        reader.line(data + start, size - start, true);
        start = size;
    }
    return start;
}

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

bool startsWithByteOrderMark(const char *data, qsizetype size)
{
    return size >= 3 && std::memcmp(data, ByteOrderMark, 3) == 0;
}

LoadResult finish(const Reader &reader, qint64 size, bool byteOrderMark)
{
    LoadResult result;
    result.tooManyRecords = reader.tooMany;
    result.recordsBeyond = reader.beyond;
    result.cutShort = reader.inRecord;
    if (reader.inRecord) {
        result.problem = FileProblem::CutShort;
        result.errorString = QStringLiteral("It ends in the middle of a record, as if its writer had not finished.");
    }
    if (byteOrderMark) {
        result.status = LoadResult::Status::NotTaskFile;
        result.problem = FileProblem::ByteOrderMark;
        result.errorString = QStringLiteral("It starts with a UTF-8 byte order mark, which was skipped.");
    } else if (size > 0 && !reader.sawRecord && !reader.sawSection) {
        result.status = LoadResult::Status::NotTaskFile;
        result.problem = FileProblem::NotTaskFile;
        result.errorString = QStringLiteral("It holds no task, no rule and no section of a task file.");
    }
    return result;
}

// Writes into bytes sized for the worst case up front (no text takes more
// bytes than it has UTF-16 units), so nothing grows while writing: each
// record checks its room once, and a bound that came out short would cost a
// reallocation, never a stray write.
class Writer {
public:
    explicit Writer(qsizetype bound)
    {
        bytes.resize(bound);
        at = bytes.data();
        end = at + bound;
    }

    qsizetype size() const { return at - bytes.constData(); }

    void put(const char *data, qsizetype size)
    {
        room(size);
        at = std::copy_n(data, size, at);
    }

    // Whole lines, each with its CR LF.
    template <qsizetype N>
    void lines(const char (&text)[N])
    {
        put(text, N - 1);
    }

    void task(const Task &task)
    {
        room(TaskLines + task.title.size() + task.forName.size() + task.description.size());
        key("ttl=", task.title);
        key("for=", task.forName);
        number("day=", task.day);
        number("mon=", task.month);
        number("yea=", task.year);
        number("hou=", task.hour);
        number("min=", task.minute);
        number("sec=", task.second);
        key("des=", task.description, true);
        text("act=addtask\r\n"
             "\r\n");
    }

    void rule(const AlertRule &rule)
    {
        room(RuleLines + rule.unit.size());
        number("val=", rule.value);
        key("unt=", rule.unit);
        number("clr=", rule.color);
        if (rule.popup != 0)
            text("alr=on\r\n"
                 "act=addalert\r\n"
                 "\r\n");
        else
            text("alr=off\r\n"
                 "act=addalert\r\n"
                 "\r\n");
    }

    QByteArray finish()
    {
        bytes.truncate(size());
        return std::move(bytes);
    }

    // What a record's lines take besides its texts, at most: a key and a
    // line end for each text, at most 17 bytes for each line of a number,
    // and the last lines.
    static constexpr qsizetype TaskLines = 3 * 6 + 6 * 17 + 15;
    static constexpr qsizetype RuleLines = 6 + 2 * 17 + 25;

private:
    void room(qsizetype size)
    {
        if (end - at < size) {
            const qsizetype used = this->size();
            bytes.resize(std::max(used + size, 2 * bytes.size()));
            at = bytes.data() + used;
            end = bytes.data() + bytes.size();
        }
    }

    template <qsizetype N>
    void text(const char (&text)[N])
    {
        at = std::copy_n(text, N - 1, at);
    }

    // Text keeps its own line: a CR LF becomes "|~" where `breaks` says so
    // (as encodeBreaks would have it), and any other CR or LF a blank, since
    // stray line ends would split the record. Runs of plain ASCII go in one.
    void key(const char *key, const QString &value, bool breaks = false)
    {
        at = std::copy_n(key, 4, at);
        const char16_t *src = QStringView(value).utf16();
        const qsizetype size = value.size();
        for (qsizetype i = 0; i < size;) {
            const qsizetype plain = writePlainAscii(at, src + i, size - i);
            at += plain;
            i += plain;
            if (i == size)
                break;
            const char16_t c = src[i];
            if (c == u'\r' || c == u'\n') {
                if (breaks && c == u'\r' && i + 1 < size && src[i + 1] == u'\n') {
                    *at++ = '|';
                    *at++ = '~';
                    i += 2;
                } else {
                    *at++ = ' ';
                    ++i;
                }
            } else {
                // One character, a surrogate pair taken whole.
                const qsizetype units = QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(src[i + 1]) ? 2 : 1;
                at = writeCodePage(at, QStringView(src + i, units));
                i += units;
            }
        }
        *at++ = '\r';
        *at++ = '\n';
    }

    // A line of a number; most are below 10000 and go without to_chars.
    void number(const char *key, qint32 value)
    {
        at = std::copy_n(key, 4, at);
        if (value >= 0 && value < 10000) {
            const int digits = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : 4;
            for (int k = digits - 1; k >= 0; --k, value /= 10)
                at[k] = char('0' + value % 10);
            at += digits;
        } else {
            at = std::to_chars(at, at + 11, value).ptr;
        }
        *at++ = '\r';
        *at++ = '\n';
    }

    QByteArray bytes;
    char *at = nullptr;
    char *end = nullptr;
};

constexpr char Header[] = "; Tolvane\r\n"
                          "; ----------\r\n"
                          "; Tasks and settings\r\n"
                          "; DO NOT MODIFY THIS FILE\r\n"
                          "\r\n"
                          "[Tasks]\r\n"
                          "\r\n";
constexpr char AlertsHeader[] = "[Alerts]\r\n"
                                "\r\n";

qsizetype sizeBound(const TaskStore &store)
{
    qsizetype bound = sizeof Header + sizeof AlertsHeader + 2;
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &task = store.tasks[i];
        bound += Writer::TaskLines + task.title.size() + task.forName.size() + task.description.size();
    }
    for (int i = 0; i < store.ruleCount; ++i)
        bound += Writer::RuleLines + store.rules[i].unit.size();
    return bound;
}

TaskFileCounts counts;

LoadResult parse(TaskStore &store, const QByteArray &bytes, bool dueDaysOnly, QList<TaskTextBytes> *texts = nullptr)
{
    ++counts.parses;
    Reader reader(store, dueDaysOnly, texts);
    const bool byteOrderMark = startsWithByteOrderMark(bytes.constData(), bytes.size());
    const qsizetype skip = byteOrderMark ? 3 : 0;
    splitLines(reader, bytes.constData() + skip, bytes.size() - skip, true);
    return finish(reader, bytes.size(), byteOrderMark);
}

} // namespace

LoadResult parseTasks(TaskStore &store, const QByteArray &bytes) { return parse(store, bytes, false); }

LoadResult parseDueDays(TaskStore &store, const QByteArray &bytes) { return parse(store, bytes, true); }

LoadResult parseDueDays(TaskStore &store, const QByteArray &bytes, QList<TaskTextBytes> *texts)
{
    if (texts)
        texts->reserve(MaxTasks);
    return parse(store, bytes, true, texts);
}

struct ChunkReader::Private {
    explicit Private(TaskStore &store) : reader(store) {}
    Reader reader;
    QByteArray buffer;
    bool first = true;
    bool byteOrderMark = false;
};

ChunkReader::ChunkReader(TaskStore &store) : d(std::make_unique<Private>(store)) { ++counts.parses; }

ChunkReader::~ChunkReader() = default;

void ChunkReader::add(QByteArray more)
{
    const bool atEnd = more.isEmpty();
    if (d->first)
        d->byteOrderMark = startsWithByteOrderMark(more.constData(), more.size());
    if (d->buffer.isEmpty())
        d->buffer.swap(more);
    else
        d->buffer += more;
    if (std::exchange(d->first, false) && d->byteOrderMark)
        d->buffer.remove(0, 3);
    d->buffer.remove(0, splitLines(d->reader, d->buffer.constData(), d->buffer.size(), atEnd));
}

LoadResult ChunkReader::finish(qint64 size) const { return ::finish(d->reader, size, d->byteOrderMark); }

void adoptRecords(TaskStore &to, TaskStore &from)
{
    for (int i = 0; i < from.taskCount; ++i)
        to.tasks[i] = std::move(from.tasks[i]);
    for (int i = 0; i < from.ruleCount; ++i)
        to.rules[i] = std::move(from.rules[i]);
    to.taskCount = from.taskCount;
    to.ruleCount = from.ruleCount;
}

TaskFileCounts &taskFileCounts() { return counts; }

QByteArray serializeTasks(const TaskStore &store)
{
    Writer out(sizeBound(store));
    out.lines(Header);
    for (int i = 0; i < store.taskCount; ++i)
        out.task(store.tasks[i]);
    out.lines(AlertsHeader);
    for (int i = 0; i < store.ruleCount; ++i)
        out.rule(store.rules[i]);
    out.lines("\r\n");
    return out.finish();
}

namespace {

// A task's record as last written: the values it was written from and where
// its bytes stand. The texts are copies, and so share the store's data
// until the store's task changes.
struct CachedTask {
    QString title;
    QString forName;
    QString description;
    qint16 day = 0;
    qint16 month = 0;
    qint16 year = 0;
    qint16 hour = 0;
    qint16 minute = 0;
    qint16 second = 0;
    qsizetype start = 0;
    qsizetype size = -1; // -1: taken by this write already, or none
};

// Texts that share their data are equal without looking at them.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool sameValues(const CachedTask &cached, const Task &task)
{
    return cached.size >= 0 && cached.day == task.day && cached.month == task.month && cached.year == task.year
           && cached.hour == task.hour && cached.minute == task.minute && cached.second == task.second
           && sameText(cached.title, task.title) && sameText(cached.forName, task.forName)
           && sameText(cached.description, task.description);
}

bool sameRule(const AlertRule &a, const AlertRule &b)
{
    return a.value == b.value && a.color == b.color && (a.popup != 0) == (b.popup != 0) && sameText(a.unit, b.unit);
}

} // namespace

struct RecordCache::Private {
    QByteArray bytes;               // the last write, which the entries point into
    std::vector<CachedTask> tasks;  // slot by slot
    std::vector<CachedTask> next;   // the entries of the write under way
    std::vector<AlertRule> rules;
    qsizetype rulesStart = 0;
    qsizetype rulesSize = -1;
    int copied = 0;
    // Where a task's title data stood last time, for a store that moved far.
    std::unordered_map<const QChar *, int> byTitle;

    // The entry of the last write with `task`'s values, looked for where it
    // would stand if the slots before moved by `shift`, one further either
    // way (a task added, taken away or moved since) and, once more than a
    // couple have been missed, by its title's data.
    CachedTask *find(const Task &task, int slot, int &shift, int &missed)
    {
        const int count = int(tasks.size());
        for (const int step : {0, -1, 1}) {
            const int j = slot + shift + step;
            if (j >= 0 && j < count && sameValues(tasks[size_t(j)], task)) {
                shift += step;
                return &tasks[size_t(j)];
            }
        }
        if (++missed > 2 && count > 0) {
            if (byTitle.empty()) {
                byTitle.reserve(size_t(count));
                for (int j = 0; j < count; ++j)
                    byTitle.emplace(tasks[size_t(j)].title.constData(), j);
            }
            const auto found = byTitle.find(task.title.constData());
            if (found != byTitle.end() && sameValues(tasks[size_t(found->second)], task)) {
                shift = found->second - slot;
                return &tasks[size_t(found->second)];
            }
        }
        return nullptr;
    }
};

RecordCache::RecordCache() : d(std::make_unique<Private>()) {}

RecordCache::~RecordCache() = default;

int RecordCache::copied() const { return d->copied; }

QByteArray serializeTasks(const TaskStore &store, RecordCache &cache)
{
    RecordCache::Private &c = *cache.d;
    Writer out(sizeBound(store));
    out.lines(Header);
    c.copied = 0;
    c.next.clear();
    c.next.reserve(size_t(store.taskCount));
    c.byTitle.clear();
    // Records found unchanged that follow each other in the last write go
    // in one copy.
    qsizetype runStart = 0;
    qsizetype runSize = 0;
    const auto flush = [&] {
        if (runSize > 0)
            out.put(c.bytes.constData() + runStart, runSize);
        runSize = 0;
    };
    int shift = 0;
    int missed = 0;
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &task = store.tasks[i];
        if (CachedTask *found = c.find(task, i, shift, missed)) {
            if (runSize > 0 && runStart + runSize != found->start)
                flush();
            if (runSize == 0)
                runStart = found->start;
            CachedTask &entry = c.next.emplace_back(std::move(*found));
            found->size = -1;
            entry.start = out.size() + runSize;
            runSize += entry.size;
            // Equal texts with data of their own: keep the store's, which
            // the next write then finds at once.
            for (auto [kept, now] : {std::pair{&entry.title, &task.title}, std::pair{&entry.forName, &task.forName},
                                     std::pair{&entry.description, &task.description}}) {
                if (kept->constData() != now->constData())
                    *kept = *now;
            }
            ++c.copied;
            continue;
        }
        flush();
        const qsizetype start = out.size();
        out.task(task);
        c.next.push_back(CachedTask{task.title, task.forName, task.description, task.day, task.month, task.year,
                                    task.hour, task.minute, task.second, start, out.size() - start});
    }
    flush();
    out.lines(AlertsHeader);
    const bool sameRules = c.rulesSize >= 0 && c.rules.size() == size_t(store.ruleCount)
                           && std::equal(c.rules.begin(), c.rules.end(), store.rules.begin(), sameRule);
    const qsizetype rulesStart = out.size();
    if (sameRules) {
        out.put(c.bytes.constData() + c.rulesStart, c.rulesSize);
        c.copied += store.ruleCount;
    } else {
        for (int i = 0; i < store.ruleCount; ++i)
            out.rule(store.rules[i]);
        c.rules.assign(store.rules.begin(), store.rules.begin() + store.ruleCount);
    }
    c.rulesStart = rulesStart;
    c.rulesSize = out.size() - rulesStart;
    out.lines("\r\n");
    c.bytes = out.finish();
    c.tasks.swap(c.next);
    c.next.clear();
    return c.bytes;
}
