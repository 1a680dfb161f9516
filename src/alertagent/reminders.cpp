#include "reminders.h"

#include "calendar.h"
#include "codepage.h"
#include "rulematch.h"
#include "savestate.h"
#include "taskformat.h"
#include "taskstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr char Header[] = "tolvane-reminded 2";
// The first version, whose digests a state of today may still hold.
constexpr char LegacyHeader[] = "tolvane-reminded 1";
// A day holds no more reminders than the store holds tasks; anything far
// beyond is not a file of ours.
constexpr qint64 MaxStateBytes = qint64(256) * 1024;
constexpr int FingerprintHexLength = 16;
constexpr int LegacyDigestHexLength = 64;
constexpr char StateName[] = "reminded";
constexpr char TurnName[] = "reminded.lock";
constexpr char NotifyingName[] = "notifying.lock";

// Each value with its length in front, so no two tasks share a text.
void addField(QCryptographicHash &hash, const QString &value)
{
    // The length counts UTF-8 bytes, not characters. Title "ab" with name "c" hashes "2:ab1:c",
    // while "a" with "bc" hashes "1:a2:bc"; plain joining would give "abc" for both.
    const QByteArray bytes = value.toUtf8();
    hash.addData(QByteArray::number(bytes.size()) + ':');
    hash.addData(bytes);
}

// FNV-1a over 64 bits: recognising a task must cost no more than reading
// it, and nothing here needs to withstand an attacker; the state is the
// user's own.
// Each 16-bit value low byte first, so the digest is the same on every
// machine.
class Fnv {
public:
    void add(quint16 unit)
    {
        // A high byte of zero leaves the second step a bare multiply, and
        // two multiplies by the prime are one by its square.
        if (unit < 0x100) {
            value = (value ^ unit) * PrimeSquared;
            return;
        }
        value = (value ^ (unit & 0xff)) * Prime;
        value = (value ^ (unit >> 8)) * Prime;
    }
    void add(const QString &text)
    {
        addLength(text.size());
        for (const QChar c : text)
            add(quint16(c.unicode()));
    }
    void add(qint16 number) { add(quint16(number)); }
    // The bytes as fromCodePage reads them, which are as many characters.
    void addCodePage(QByteArrayView bytes)
    {
        addLength(bytes.size());
        addBytes(bytes, false);
    }
    // A description's bytes, each "|~" the CR LF it stands for: two bytes,
    // two characters, as the reader changes them.
    void addDescription(QByteArrayView bytes)
    {
        addLength(bytes.size());
        addBytes(bytes, true);
    }
    quint64 result() const { return value; }

    // Two runs of bytes, each into its own hash, at once: each multiply
    // waits on the one before it in the same hash, so two hashes side by
    // side take hardly longer than one.
    static void addBytesSideBySide(Fnv &a, QByteArrayView bytesA, Fnv &b, QByteArrayView bytesB, bool breaks)
    {
        const char *atA = bytesA.data();
        const char *const endA = atA + bytesA.size();
        const char *atB = bytesB.data();
        const char *const endB = atB + bytesB.size();
        while (endA - atA >= 8 && endB - atB >= 8) {
            if ((stops(qFromLittleEndian<quint64>(atA), breaks) | stops(qFromLittleEndian<quint64>(atB), breaks)) != 0) {
                atA = a.addWord(atA, endA, breaks);
                atB = b.addWord(atB, endB, breaks);
                continue;
            }
            const auto *const u = reinterpret_cast<const uchar *>(atA);
            const auto *const w = reinterpret_cast<const uchar *>(atB);
            quint64 v = a.value;
            quint64 x = b.value;
            for (int i = 0; i < 8; ++i) {
                v = (v ^ u[i]) * PrimeSquared;
                x = (x ^ w[i]) * PrimeSquared;
            }
            a.value = v;
            b.value = x;
            atA += 8;
            atB += 8;
        }
        while (atA != endA)
            atA = a.addWord(atA, endA, breaks);
        while (atB != endB)
            atB = b.addWord(atB, endB, breaks);
    }
    static void addCodePageSideBySide(Fnv &a, QByteArrayView bytesA, Fnv &b, QByteArrayView bytesB)
    {
        a.addLength(bytesA.size());
        b.addLength(bytesB.size());
        addBytesSideBySide(a, bytesA, b, bytesB, false);
    }
    static void addDescriptionSideBySide(Fnv &a, QByteArrayView bytesA, Fnv &b, QByteArrayView bytesB)
    {
        a.addLength(bytesA.size());
        b.addLength(bytesB.size());
        addBytesSideBySide(a, bytesA, b, bytesB, true);
    }

private:
    // The top bit of each byte that does not hash as itself: beyond ASCII,
    // or in a description a '|' (exactly, byte by byte).
    static quint64 stops(quint64 word, bool breaks)
    {
        constexpr quint64 Ones = 0x0101010101010101ULL;
        constexpr quint64 Lows = 0x7f7f7f7f7f7f7f7fULL;
        quint64 found = word & ~Lows;
        if (breaks) {
            const quint64 bars = word ^ (Ones * '|');
            found |= ~(((bars & Lows) + Lows) | bars | Lows);
        }
        return found;
    }

    // Nearly every byte is ASCII, which reads as itself and hashes as one
    // multiply: eight are looked at together, and those before the first
    // that is not (nor, in a description, a '|') go the short way.
    void addBytes(QByteArrayView bytes, bool breaks)
    {
        const char *at = bytes.data();
        const char *const end = at + bytes.size();
        while (at != end)
            at = addWord(at, end, breaks);
    }
    // The next eight bytes or those left, up to and with the first stop.
    const char *addWord(const char *at, const char *end, bool breaks)
    {
        const qsizetype size = std::min<qsizetype>(8, end - at);
        quint64 word;
        if (size == 8) {
            word = qFromLittleEndian<quint64>(at);
        } else {
            // Zero bytes after the last: ASCII, and never a '|'.
            uchar last[8] = {};
            std::memcpy(last, at, size_t(size));
            word = qFromLittleEndian<quint64>(last);
        }
        const quint64 found = stops(word, breaks);
        const int plain = found ? int(qCountTrailingZeroBits(found) / 8) : int(size);
        // Each byte from memory, which is one step less than out of the word.
        const auto *const u = reinterpret_cast<const uchar *>(at);
        quint64 v = value;
        if (plain == 8) {
            // Written out: a loop of eight costs half as much again.
            v = (v ^ u[0]) * PrimeSquared;
            v = (v ^ u[1]) * PrimeSquared;
            v = (v ^ u[2]) * PrimeSquared;
            v = (v ^ u[3]) * PrimeSquared;
            v = (v ^ u[4]) * PrimeSquared;
            v = (v ^ u[5]) * PrimeSquared;
            v = (v ^ u[6]) * PrimeSquared;
            v = (v ^ u[7]) * PrimeSquared;
        } else {
            for (int i = 0; i < plain; ++i)
                v = (v ^ u[i]) * PrimeSquared;
        }
        value = v;
        at += plain;
        return plain < size ? addByte(at, end, breaks) : at;
    }
    const char *addByte(const char *at, const char *end, bool breaks)
    {
        if (breaks && at[0] == '|' && at + 1 != end && at[1] == '~') {
            add(quint16(u'\r'));
            add(quint16(u'\n'));
            return at + 2;
        }
        add(quint16(fromCodePage(static_cast<unsigned char>(*at))));
        return at + 1;
    }

    void addLength(qsizetype size)
    {
        const auto length = quint32(size);
        add(quint16(length & 0xffff));
        add(quint16(length >> 16));
    }

    static constexpr quint64 Prime = 0x100000001b3ULL;
    static constexpr quint64 PrimeSquared = Prime * Prime;
    quint64 value = 0xcbf29ce484222325ULL;
};

// Each byte's value as a lower-case hex digit, 16 for any other byte: a
// state of today holds a thousand digests, and a test for each digit of
// each would be a branch the processor guesses wrong half the time.
struct HexDigits {
    quint8 of[256];
    constexpr HexDigits() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = c >= '0' && c <= '9' ? quint8(c - '0') : c >= 'a' && c <= 'f' ? quint8(c - 'a' + 10) : 16;
    }
};
constexpr HexDigits hexDigits;

bool isDigest(QByteArrayView line)
{
    if (line.size() != FingerprintHexLength && line.size() != LegacyDigestHexLength)
        return false;
    quint8 other = 0;
    for (const char c : line)
        other |= hexDigits.of[static_cast<uchar>(c)];
    return (other & 16) == 0;
}

// Sixteen lower-case hex digits.
void writeHex(quint64 value, char *hex)
{
    for (int i = FingerprintHexLength - 1; i >= 0; --i, value >>= 4)
        hex[i] = "0123456789abcdef"[value & 0xf];
}

void addDue(Fnv &hash, const Task &task)
{
    for (const qint16 part : {task.year, task.month, task.day, task.hour, task.minute, task.second})
        hash.add(part);
}

quint64 fingerprintValue(const TaskTextBytes &texts, const Task &task)
{
    Fnv hash;
    hash.addCodePage(texts.title);
    hash.addCodePage(texts.forName);
    addDue(hash, task);
    hash.addDescription(texts.description);
    return hash.result();
}

// The same for two tasks at once.
void fingerprintValues(const TaskTextBytes &textsA, const Task &taskA, const TaskTextBytes &textsB, const Task &taskB,
                       quint64 *a, quint64 *b)
{
    Fnv hashA, hashB;
    Fnv::addCodePageSideBySide(hashA, textsA.title, hashB, textsB.title);
    Fnv::addCodePageSideBySide(hashA, textsA.forName, hashB, textsB.forName);
    addDue(hashA, taskA);
    addDue(hashB, taskB);
    Fnv::addDescriptionSideBySide(hashA, textsA.description, hashB, textsB.description);
    *a = hashA.result();
    *b = hashB.result();
}

} // namespace

QByteArray taskFingerprint(const Task &task)
{
    Fnv hash;
    hash.add(task.title);
    hash.add(task.forName);
    addDue(hash, task);
    hash.add(task.description);
    QByteArray hex(FingerprintHexLength, Qt::Uninitialized);
    writeHex(hash.result(), hex.data());
    return hex;
}

QByteArray taskFingerprint(const TaskTextBytes &texts, const Task &task)
{
    QByteArray hex(FingerprintHexLength, Qt::Uninitialized);
    writeHex(fingerprintValue(texts, task), hex.data());
    return hex;
}

QByteArray legacyTaskFingerprint(const Task &task)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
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
        // As the page: a task without a buildable due day is never marked.
        if (matchRules(rules, task).marked)
            marked << i;
    }
    return marked;
}

QList<int> tasksToRemind(const TaskStore &store, const RemindState &state, QDate today)
{
    return tasksToRemind(store, state, today, markedTasks(store));
}

QList<int> tasksToRemind(const TaskStore &store, const RemindState &state, QDate today, QList<int> marked)
{
    QList<int> due = std::move(marked);
    if (state.day != today)
        return due;
    // The first version's digests cost a hash each; they only matter on the
    // day a state of that version was written.
    const bool legacy = std::any_of(state.reminded.cbegin(), state.reminded.cend(), [](const QByteArray &digest) {
        return digest.size() == LegacyDigestHexLength;
    });
    due.removeIf([&](int i) {
        return state.reminded.contains(taskFingerprint(store.tasks[i]))
               || (legacy && state.reminded.contains(legacyTaskFingerprint(store.tasks[i])));
    });
    return due;
}

QList<int> tasksToRemind(const TaskStore &store, const QList<TaskTextBytes> &texts, const RemindState &state,
                         QDate today, QList<int> marked)
{
    if (texts.size() != store.taskCount)
        return tasksToRemind(store, state, today, std::move(marked));
    QList<int> due = std::move(marked);
    if (state.day != today)
        return due;
    const bool legacy = std::any_of(state.reminded.cbegin(), state.reminded.cend(), [](const QByteArray &digest) {
        return digest.size() == LegacyDigestHexLength;
    });
    due.removeIf([&](int i) {
        // Looked up in place: a digest of its own for each task would cost
        // as much as the rest of the look.
        char hex[FingerprintHexLength];
        writeHex(fingerprintValue(texts[i], store.tasks[i]), hex);
        if (state.reminded.contains(QByteArray::fromRawData(hex, FingerprintHexLength)))
            return true;
        if (!legacy)
            return false;
        Task task = store.tasks[i];
        task.title = fromCodePage(texts[i].title.data(), texts[i].title.size());
        task.forName = fromCodePage(texts[i].forName.data(), texts[i].forName.size());
        task.description = decodeBreaks(fromCodePage(texts[i].description.data(), texts[i].description.size()));
        return state.reminded.contains(legacyTaskFingerprint(task));
    });
    return due;
}

QList<int> tasksToRemind(const TaskStore &store, const QList<TaskTextBytes> &texts, const RemindedValues &reminded,
                         QDate today, QList<int> marked)
{
    Q_ASSERT(!reminded.legacy);
    QList<int> due = std::move(marked);
    if (reminded.day != today || texts.size() != store.taskCount)
        return due;
    // Looked up in a table by the values' own bits, which a hash's are: a
    // search of the sorted list takes ten turns a task, each one a guess.
    size_t tableSize = 16;
    while (tableSize < 2 * reminded.values.size())
        tableSize *= 2;
    const size_t mask = tableSize - 1;
    std::vector<quint64> table(tableSize);
    std::vector<quint8> used(tableSize, 0);
    const auto slotOf = [&](quint64 value) { return size_t((value * 0x9E3779B97F4A7C15ULL) >> 32) & mask; };
    for (const quint64 value : reminded.values) {
        size_t at = slotOf(value);
        while (used[at])
            at = (at + 1) & mask;
        table[at] = value;
        used[at] = 1;
    }
    // Two tasks' fingerprints at a time.
    std::vector<quint64> values(size_t(due.size()));
    qsizetype k = 0;
    for (; k + 1 < due.size(); k += 2) {
        const int a = due[k], b = due[k + 1];
        fingerprintValues(texts[a], store.tasks[a], texts[b], store.tasks[b], &values[size_t(k)],
                          &values[size_t(k) + 1]);
    }
    if (k < due.size())
        values[size_t(k)] = fingerprintValue(texts[due[k]], store.tasks[due[k]]);
    const auto known = [&](quint64 value) {
        for (size_t at = slotOf(value); used[at]; at = (at + 1) & mask) {
            if (table[at] == value)
                return true;
        }
        return false;
    };
    QList<int> left;
    for (k = 0; k < due.size(); ++k) {
        if (!known(values[size_t(k)]))
            left << due[k];
    }
    due = left;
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

bool isLate(const Task &task, const QDateTime &now)
{
    const auto due = calendar::dateFromParts(task.year, task.month, task.day);
    return due && QDateTime(*due, calendar::timeFromParts(task.hour, task.minute, task.second)) < now;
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

namespace {
// The state's lines checked, its day read and each digest given to `add`
// as it stands in the bytes: the reason when the bytes are not a state.
template <typename Add>
const char *parseDigests(const QByteArray &bytes, QDate *day, Add add)
{
    if (!bytes.endsWith('\n'))
        return "it is cut short";
    // Line by line in place: a list of the lines would copy each digest
    // once more than the set does.
    qsizetype at = 0;
    const auto nextLine = [&] {
        const qsizetype end = bytes.indexOf('\n', at);
        const QByteArrayView line(bytes.constData() + at, end - at);
        at = end + 1;
        return line;
    };
    const QByteArrayView header = nextLine();
    if (header != QByteArrayView(Header) && header != QByteArrayView(LegacyHeader))
        return "it is not a state file of this version";
    const QByteArrayView dayLine = at < bytes.size() ? nextLine() : QByteArrayView();
    if (!dayLine.startsWith("day "))
        return "its day is missing";
    *day = QDate::fromString(QString::fromLatin1(dayLine.sliced(4)), Qt::ISODate);
    if (!day->isValid())
        return "its day is not a date";
    while (at < bytes.size()) {
        const QByteArrayView line = nextLine();
        if (!isDigest(line))
            return "it holds a line that is not a task's digest";
        add(line);
    }
    return nullptr;
}

// A fingerprint's sixteen hex digits, which isDigest has checked.
quint64 hexValue(QByteArrayView hex)
{
    quint64 value = 0;
    for (const char c : hex)
        value = value << 4 | hexDigits.of[static_cast<uchar>(c)];
    return value;
}
} // namespace

RemindStateRead parseRemindState(const QByteArray &bytes)
{
    RemindStateRead read;
    read.state.reminded.reserve(std::max<qsizetype>(0, bytes.size() - 32) / (FingerprintHexLength + 1));
    if (const char *why = parseDigests(bytes, &read.state.day,
                                       [&](QByteArrayView line) { read.state.reminded.insert(line.toByteArray()); })) {
        read.state = RemindState();
        read.warning = QString::fromLatin1(why);
    }
    return read;
}

RemindedValues parseRemindedValues(const QByteArray &bytes)
{
    RemindedValues read;
    read.values.reserve(size_t(std::max<qsizetype>(0, bytes.size() - 32) / (FingerprintHexLength + 1)));
    const char *why = parseDigests(bytes, &read.day, [&](QByteArrayView line) {
        if (line.size() == FingerprintHexLength)
            read.values.push_back(hexValue(line));
        else
            read.legacy = true;
    });
    if (why)
        return RemindedValues();
    // As the state is written, nearly always.
    if (!std::is_sorted(read.values.begin(), read.values.end()))
        std::sort(read.values.begin(), read.values.end());
    read.values.erase(std::unique(read.values.begin(), read.values.end()), read.values.end());
    return read;
}

namespace {

StateFolder::Read readIn(const StateFolder &folder, const char *name)
{
    return folder.read(name, MaxStateBytes);
}

RemindStateRead stateFrom(const StateFolder::Read &file)
{
    if (!file.exists)
        return {};
    if (!file.error.isEmpty()) {
        RemindStateRead read;
        read.warning = file.error;
        return read;
    }
    return parseRemindState(file.bytes);
}

// Today's of the two, or both together when they are of the same day.
RemindState merged(const RemindState &a, const RemindState &b)
{
    if (!b.day.isValid() || (a.day.isValid() && a.day > b.day))
        return a;
    if (!a.day.isValid() || b.day > a.day)
        return b;
    RemindState both = a;
    both.reminded.unite(b.reminded);
    return both;
}

RemindedValues valuesFrom(const StateFolder::Read &file)
{
    return file.exists && file.error.isEmpty() ? parseRemindedValues(file.bytes) : RemindedValues();
}

// The same for values.
RemindedValues merged(RemindedValues a, RemindedValues b)
{
    if (!b.day.isValid() || (a.day.isValid() && a.day > b.day))
        return a;
    if (!a.day.isValid() || b.day > a.day)
        return b;
    a.legacy = a.legacy || b.legacy;
    a.values.insert(a.values.end(), b.values.begin(), b.values.end());
    std::sort(a.values.begin(), a.values.end());
    a.values.erase(std::unique(a.values.begin(), a.values.end()), a.values.end());
    return a;
}

} // namespace

RemindStateRead readRemindState(const QString &path)
{
    const QFileInfo info(path);
    if (!QFileInfo::exists(info.absolutePath()))
        return {};
    RemindStateRead read;
    const StateFolder folder = StateFolder::open(info.absolutePath(), false, &read.warning);
    if (!folder.isOpen())
        return read;
    return stateFrom(readIn(folder, QFile::encodeName(info.fileName()).constData()));
}

bool writeRemindState(const QString &path, const RemindState &state, QString *errorString)
{
    const QFileInfo info(path);
    const StateFolder folder = StateFolder::open(info.absolutePath(), true, errorString);
    return folder.isOpen()
        && folder.write(QFile::encodeName(info.fileName()).constData(), remindStateBytes(state), errorString);
}

QString remindStatePath()
{
    const QString folder = savestate::folderPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(StateName));
}

QString sessionStatePath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return QDir::isAbsolutePath(runtime) ? QDir(runtime).filePath(QStringLiteral("tolvane/reminded")) : QString();
}

RemindKeeper::RemindKeeper()
{
    const QString path = remindStatePath();
    if (path.isEmpty()) {
        homeWhy = QStringLiteral("neither XDG_STATE_HOME nor HOME is set");
        return;
    }
    homePath = QFileInfo(path).absolutePath();
    home = StateFolder::open(homePath, true, &homeWhy);
}

StateFolder &RemindKeeper::sessionFolder()
{
    if (!sessionOpened) {
        sessionOpened = true;
        const QString path = sessionStatePath();
        // The runtime folder itself is the session's, made by the system.
        if (!path.isEmpty() && QFileInfo(QFileInfo(path).absolutePath()).absoluteDir().exists())
            session = StateFolder::open(QFileInfo(path).absolutePath(), true);
    }
    return session;
}

RemindKeeper::Turn RemindKeeper::takeTurn(pid_t *holder)
{
    pid_t other = 0;
    // Where the state is written, so that every run picks the same place:
    // the state folder while a lock can be made in it.
    for (StateFolder *folder : {&home, &sessionFolder()}) {
        if (!folder->isOpen())
            continue;
        turn = StateTurn::take(*folder, TurnName, &other);
        if (turn.isTaken()) {
            turnFolder = folder;
            return Turn::Taken;
        }
        if (other > 0) {
            if (holder)
                *holder = other;
            return Turn::Busy;
        }
    }
    return Turn::None;
}

bool RemindKeeper::markNotifying()
{
    if (turnFolder)
        notifyingMark = StateTurn::take(*turnFolder, NotifyingName);
    return notifyingMark.isTaken();
}

pid_t RemindKeeper::notifying()
{
    pid_t holder = 0;
    for (StateFolder *folder : {&home, &sessionFolder()}) {
        if (folder->isOpen() && !StateTurn::take(*folder, NotifyingName, &holder).isTaken() && holder > 0)
            return holder;
    }
    return 0;
}

RemindStateRead RemindKeeper::read()
{
    RemindStateRead read;
    if (home.isOpen())
        read = stateFrom(readIn(home, StateName));
    if (sessionFolder().isOpen())
        read.state = merged(read.state, stateFrom(readIn(session, StateName)).state);
    return read;
}

RemindedValues RemindKeeper::readValues()
{
    RemindedValues read;
    if (home.isOpen())
        read = valuesFrom(readIn(home, StateName));
    if (sessionFolder().isOpen())
        read = merged(std::move(read), valuesFrom(readIn(session, StateName)));
    return read;
}

bool RemindKeeper::write(const RemindState &state, QString *warning)
{
    const QByteArray bytes = remindStateBytes(state);
    QString why = homeWhy;
    if (home.isOpen() && home.write(StateName, bytes, &why)) {
        // Back in its place: the session's copy has served.
        if (sessionFolder().isOpen())
            sessionFolder().remove(StateName);
        return true;
    }
    const QString where = homePath.isEmpty() ? QString() : QStringLiteral(" in %1").arg(homePath);
    StateFolder &fallback = sessionFolder();
    if (fallback.isOpen()) {
        const bool first = !readIn(fallback, StateName).exists;
        QString sessionWhy;
        if (fallback.write(StateName, bytes, &sessionWhy)) {
            if (first && warning)
                *warning = QStringLiteral("what was reminded cannot be kept%1 (%2); it is kept in %3 until logout")
                               .arg(where, why, fallback.path());
            return true;
        }
        why += QStringLiteral("; in %1: %2").arg(fallback.path(), sessionWhy);
    }
    if (warning)
        *warning = QStringLiteral("what was reminded cannot be kept%1: %2").arg(where, why);
    return false;
}

QString oneLineTitle(const QString &title)
{
    QString line;
    line.reserve(title.size());
    for (const QChar c : title) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            line += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control)
            line += c;
    }
    return line.simplified();
}

namespace {
// The due moment to the minute: a reminder has no use for the seconds.
QString shortDueText(const Task &task)
{
    const auto date = calendar::dateFromParts(task.year, task.month, task.day);
    // The locale's short time, which in some locales has seconds too.
    static const QRegularExpression seconds(QStringLiteral("[:.,]?\\s*s+"));
    const QString format = QLocale().timeFormat(QLocale::ShortFormat).remove(seconds).trimmed();
    QString time = QLocale().toString(calendar::timeFromParts(task.hour, task.minute, 0), format);
    if (!date)
        return time;
    return QCoreApplication::translate("Reminder", "%1 at %2", "due date, then due time")
        .arg(calendar::regionalDate(*date), time);
}
} // namespace

ReminderText reminderText(const TaskStore &store, const QList<int> &tasks, const QDateTime &now, bool markup)
{
    ReminderText text;
    const int count = int(tasks.size());
    text.summary = QCoreApplication::translate("Reminder", "%n task(s) need your attention", nullptr, count);
    // Servers cut a long body without a word: the rest is counted instead.
    const int shown = count > ReminderLines ? ReminderLines - 1 : count;
    QStringList lines;
    for (int n = 0; n < count; ++n) {
        const Task &task = store.tasks[tasks.at(n)];
        const bool late = isLate(task, now);
        text.critical = text.critical || late;
        if (n >= shown)
            continue;
        QString title = oneLineTitle(task.title);
        if (title.isEmpty())
            title = QCoreApplication::translate("Reminder", "Untitled task");
        lines << (late ? QCoreApplication::translate("Reminder", "%1 (late: due %2)", "title, then due moment")
                       : QCoreApplication::translate("Reminder", "%1 (due %2)", "title, then due moment"))
                     .arg(title, shortDueText(task));
    }
    if (shown < count)
        lines << QCoreApplication::translate("Reminder", "and %n more task(s)", nullptr, count - shown);
    text.body = lines.join(QLatin1Char('\n'));
    // Servers that read markup would take a title's "<b>" or "&" for theirs.
    if (markup)
        text.body = text.body.toHtmlEscaped();
    return text;
}
