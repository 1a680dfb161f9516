// Two programs on one task file, a third that writes it whole, and the
// failures between them, in random order: after every step the file and
// both lists must hold what a small model says. The model counts values
// (an edit always makes a new one): what one side did to its base is done
// to the file, the same deletion or addition on both sides is done once,
// and a task changed differently on both sides is kept in both versions,
// which are two tasks from then on. TOLVANE_SYNCMODEL_SEED, _RUNS and
// _STEPS set the random runs for a longer hunt.
#include "safewrite.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"

#include "testfiles.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Values by their text, and how many copies of each.
using Bag = std::map<QString, int>;

// A task's text starts with its title, "T<n>", the same for all its versions.
QString keyOf(const Task &t)
{
    const QString due = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                                          t.second);
    return QStringList{t.title, t.forName, due, encodeBreaks(t.description)}.join(QLatin1Char('|'));
}

QString keyOf(const AlertRule &r)
{
    const QLatin1String popup(r.popup ? "on" : "off");
    return QStringLiteral("rule %1 %2 #%3 %4").arg(r.value).arg(r.unit).arg(r.color).arg(popup);
}

bool isTask(const QString &key) { return !key.startsWith(QLatin1String("rule ")); }
QString recordOf(const QString &key) { return key.section(QLatin1Char('|'), 0, 0); }

int copies(const Bag &bag, const QString &key)
{
    const auto it = bag.find(key);
    return it == bag.end() ? 0 : it->second;
}

void put(Bag &bag, const QString &key) { ++bag[key]; }

void take(Bag &bag, const QString &key)
{
    const auto it = bag.find(key);
    if (it != bag.end() && --it->second == 0)
        bag.erase(it);
}

int tasksIn(const Bag &bag)
{
    int n = 0;
    for (const auto &[key, count] : bag)
        n += isTask(key) ? count : 0;
    return n;
}

Bag bagOf(const TaskStore &store)
{
    Bag bag;
    for (int i = 0; i < store.taskCount; ++i)
        put(bag, keyOf(store.tasks[i]));
    for (int i = 0; i < store.ruleCount; ++i)
        put(bag, keyOf(store.rules[i]));
    return bag;
}

// The three-way merge, value by value: both sides deleting copies delete
// the same ones, both adding add the same ones, otherwise both changes count.
Bag merged(const Bag &base, const Bag &ours, const Bag &theirs)
{
    Bag keys = base;
    keys.insert(ours.begin(), ours.end());
    keys.insert(theirs.begin(), theirs.end());
    Bag out;
    for (const auto &entry : keys) {
        const int b = copies(base, entry.first);
        const int o = copies(ours, entry.first);
        const int t = copies(theirs, entry.first);
        const int n = o <= b && t <= b ? std::min(o, t) : o >= b && t >= b ? std::max(o, t) : o + t - b;
        if (n > 0)
            out[entry.first] = n;
    }
    return out;
}

int rulesIn(const Bag &bag)
{
    int n = 0;
    for (const auto &[key, count] : bag)
        n += isTask(key) ? 0 : count;
    return n;
}

// A file that lost all its tasks, or three or more and two fifths of them,
// or its rules with tasks, is asked about before it is taken.
bool lostMost(const Bag &before, const Bag &now)
{
    const int lost = tasksIn(before) - tasksIn(now);
    return lost > 0
           && (tasksIn(now) == 0 || (lost >= 3 && lost * 5 >= tasksIn(before) * 2)
               || (rulesIn(before) > 0 && rulesIn(now) == 0));
}

QString differences(const Bag &expected, const Bag &actual)
{
    QStringList out;
    for (const auto &[key, n] : expected) {
        const int got = copies(actual, key);
        if (got < n)
            out << QStringLiteral("missing %1 (%2 of %3)").arg(key).arg(got).arg(n);
    }
    for (const auto &[key, n] : actual) {
        const int want = copies(expected, key);
        if (n > want)
            out << QStringLiteral("%1 %2 (%3, not %4)")
                       .arg(QLatin1String(want ? "doubled" : "unexpected"), key)
                       .arg(n)
                       .arg(want);
    }
    return out.join(QStringLiteral("; "));
}

QMap<QString, QStringList> byRecord(const Bag &bag)
{
    QMap<QString, QStringList> out;
    for (const auto &[key, n] : bag) {
        for (int i = 0; isTask(key) && i < n; ++i)
            out[recordOf(key)] << key;
    }
    return out;
}

// How alike two versions of a task are, as the merge weighs them: the title
// counts two, whom it is for, when it is due and the description one each.
int likeness(const QString &a, const QString &b)
{
    const QStringList x = a.split(QLatin1Char('|'));
    const QStringList y = b.split(QLatin1Char('|'));
    return (x.value(0) == y.value(0) ? 2 : 0) + (x.value(1) == y.value(1)) + (x.value(2) == y.value(2))
           + (x.mid(3) == y.mid(3));
}

// The copies of one task that "write my list back" brings back: each copy
// the list had is a task of its own, so every one the file no longer holds
// comes back, except those that a version new in the file replaced. Which
// one that was is the merge's guess, the likest first; where versions are
// as alike, each way of pairing them is one possible answer.
void pairings(const QStringList &had, const QStringList &now, std::vector<char> &replaced, std::vector<char> &used,
              QList<QStringList> &out)
{
    int best = -1;
    for (int i = 0; i < had.size(); ++i) {
        for (int j = 0; j < now.size(); ++j) {
            if (!replaced[size_t(i)] && !used[size_t(j)])
                best = std::max(best, likeness(had[i], now[j]));
        }
    }
    if (best < 2) { // nothing left alike enough
        QStringList lost;
        for (int i = 0; i < had.size(); ++i) {
            if (!replaced[size_t(i)])
                lost << had[i];
        }
        lost.sort();
        if (!out.contains(lost))
            out << lost;
        return;
    }
    for (int i = 0; i < had.size(); ++i) {
        for (int j = 0; j < now.size(); ++j) {
            if (replaced[size_t(i)] || used[size_t(j)] || likeness(had[i], now[j]) != best)
                continue;
            replaced[size_t(i)] = used[size_t(j)] = 1;
            pairings(had, now, replaced, used, out);
            replaced[size_t(i)] = used[size_t(j)] = 0;
        }
    }
}

QList<QStringList> lostCopies(QStringList had, QStringList now)
{
    for (const QString &version : QStringList(now)) {
        if (had.removeOne(version))
            now.removeOne(version);
    }
    std::vector<char> replaced(size_t(had.size()), 0);
    std::vector<char> used(size_t(now.size()), 0);
    QList<QStringList> out;
    pairings(had, now, replaced, used, out);
    return out;
}

// Every question is about a task changed both here and in the file, and a
// task that has one version in each and was changed on both sides is asked
// about (with more versions the pairing is the merge's guess).
QString questionProblems(const Bag &base, const Bag &ours, const Bag &theirs, const QList<TaskConflict> &asked)
{
    QStringList problems;
    for (const TaskConflict &q : asked) {
        const QString b = keyOf(q.base);
        const QString m = keyOf(q.mine);
        const QString t = keyOf(q.theirs);
        const bool real = copies(base, b) && copies(ours, m) && !copies(base, m) && copies(theirs, t)
                          && !copies(base, t) && recordOf(b) == recordOf(m) && recordOf(m) == recordOf(t);
        if (!real)
            problems << QStringLiteral("asked about %1 changed into %2 here and %3 there").arg(b, m, t);
    }
    const auto was = byRecord(base);
    const auto there = byRecord(theirs);
    const auto here = byRecord(ours);
    for (auto it = here.begin(); it != here.end(); ++it) {
        const QStringList before = was.value(it.key());
        const QStringList now = there.value(it.key());
        const QStringList &mine = it.value();
        if (before.size() != 1 || mine.size() != 1 || now.size() != 1 || mine[0] == before[0] || now[0] == before[0]
            || mine[0] == now[0])
            continue;
        const bool seen = std::any_of(asked.begin(), asked.end(), [&](const TaskConflict &q) {
            return keyOf(q.mine) == mine[0] && keyOf(q.theirs) == now[0];
        });
        if (!seen)
            problems << QStringLiteral("%1 changed here and there, and nobody asked").arg(it.key());
    }
    return problems.join(QStringLiteral("; "));
}

// One step of a script:
//   A<cmd>, B<cmd>  a command on that side's list, then its save:
//                   + add, e<i> edit, d<i> delete, r+ re<i> rd<i> the same
//                   for rules, = save again; x Cancel; @ reload. A trailing ^
//                   takes a file that lost most of its tasks (else: write back);
//                   a trailing ! has the other program add a task while the
//                   save's first question is open.
//   O<op>           another program rewrites the file: + e<i> d<i>, c<i> a
//                   copy of task i, r+ re<i> rd<i>, 0 empties it
//   h<op>           it truncates the file and writes half of that, held open
//   H<op>           it writes half of that in place and stops: the file is cut
//   done            ... and writes the rest and closes it
//   hold, free      the file is held open for writing, and let go
class World {
public:
    World(QString path, int busyWait, bool strict) : path(std::move(path)), busyWait(busyWait), strict(strict) {}

    // The other program writes tasks T0... and a rule, and both sides load it.
    QString start(int tasks)
    {
        QFile::remove(path);
        auto disk = std::make_unique<TaskStore>();
        for (int i = 0; i < tasks; ++i)
            disk->tasks[disk->taskCount++] = newTask();
        disk->rules[disk->ruleCount++] = newRule();
        if (!saveTasksTo(*disk, path))
            return QStringLiteral("could not write the first file");
        file = bagOf(*disk);
        setSettleWait(SettledWait);
        for (Side *s : {&a, &b}) {
            s->sync = std::make_unique<TaskFileSync>(*s->store, path);
            if (!s->sync->load().nothingLost())
                return s->name + QStringLiteral(" could not load the first file");
            s->base = s->ours = file;
        }
        return check();
    }

    // Runs one step and checks everything: empty, or what is wrong.
    QString run(const QString &token)
    {
        QString problem = step(token);
        if (problem.isEmpty())
            problem = check();
        return problem;
    }

    // The step a template stands for: "A?" a command, "O?" and "h?" an
    // outside change, "A@" a reload; the others are as they are.
    QString pick(const QString &kind, QRandomGenerator &rng)
    {
        const QChar who = kind[0];
        if (kind.size() == 2 && kind[1] == QLatin1Char('@')) {
            const bool take = !writer && shrinks(side(who)) && rng.bounded(2);
            return kind + (take ? QStringLiteral("^") : QString());
        }
        if (!kind.endsWith(QLatin1Char('?')))
            return kind;
        const bool outside = who == QLatin1Char('O') || who == QLatin1Char('h') || who == QLatin1Char('H');
        auto onDisk = std::make_unique<TaskStore>();
        if (outside)
            (void)loadTasksFrom(*onDisk, path);
        const TaskStore &store = outside ? *onDisk : *side(who).store;
        const int r = int(rng.bounded(100));
        QString op;
        int count = store.taskCount;
        if (r < 30 || (count == 0 && r < 80))
            op = QStringLiteral("+");
        else if (r < 55)
            op = QStringLiteral("e");
        else if (r < 72)
            op = QStringLiteral("d");
        else if (r < 80)
            op = outside ? QStringLiteral("c") : QStringLiteral("e");
        else if (r < 86 || (store.ruleCount == 0 && r < 96))
            op = QStringLiteral("r+");
        else if (r < 96)
            op = r < 91 ? QStringLiteral("re") : QStringLiteral("rd");
        else
            op = outside ? QStringLiteral("+") : QStringLiteral("=");
        if (op.startsWith(QLatin1Char('r')))
            count = store.ruleCount;
        QString token = who + op;
        if (op != QLatin1String("+") && op != QLatin1String("r+") && op != QLatin1String("="))
            token += QString::number(rng.bounded(count));
        if (!outside && !writer && shrinks(side(who)) && rng.bounded(2))
            token += QLatin1Char('^');
        if (!outside && !writer && rng.bounded(6) == 0)
            token += QLatin1Char('!');
        return token;
    }

    // A random step of a run, as templates for pick().
    static QStringList plan(QRandomGenerator &rng)
    {
        const bool first = rng.bounded(2);
        const QString me = first ? QStringLiteral("A") : QStringLiteral("B");
        const QString other = first ? QStringLiteral("B") : QStringLiteral("A");
        const int r = int(rng.bounded(100));
        if (r < 36)
            return {me + QLatin1Char('?')};
        if (r < 50)
            return {QStringLiteral("O?")};
        if (r < 64) { // and now and then Cancel straight after it
            QStringList steps{me + QLatin1Char('@')};
            if (rng.bounded(3) == 0)
                steps << me + QLatin1Char('x');
            return steps;
        }
        if (r < 72)
            return {me + QLatin1Char('x')};
        if (r < 87) {
            QStringList steps{QStringLiteral("hold"), me + QLatin1Char('?')};
            if (rng.bounded(2))
                steps << me + QLatin1Char('@');
            if (rng.bounded(2))
                steps << me + QLatin1Char('x');
            if (rng.bounded(3) == 0)
                steps << (rng.bounded(2) ? me : other) + QLatin1Char('?');
            return steps << QStringLiteral("free");
        }
        // Rarer: a side that last wrote the file waits out its quiet time after this.
        if (r < 91)
            return {QStringLiteral("h?"), me + QLatin1Char('?'), other + QLatin1Char('@'), QStringLiteral("done")};
        if (r < 93)
            return {QStringLiteral("H?")};
        if (r < 95)
            return {QStringLiteral("O0")};
        return {me + QLatin1Char('=')};
    }

    // The tasks in the file as "T<n> v<version>", sorted.
    QStringList tasksOnDisk() const
    {
        auto disk = std::make_unique<TaskStore>();
        if (!readable(loadTasksFrom(*disk, path)))
            return {QStringLiteral("<not loadable>")};
        QStringList out;
        for (int i = 0; i < disk->taskCount; ++i) {
            const Task &t = disk->tasks[i];
            out << t.title + QLatin1Char(' ') + t.description.section(QLatin1Char('\r'), 0, 0);
        }
        out.sort();
        return out;
    }

private:
    // Saves that must go through may wait out the quiet time after a write
    // in place; that costs nothing when there is none.
    static constexpr int SettledWait = 2000;

    struct Side {
        explicit Side(QString name) : name(std::move(name)) {}
        QString name;
        std::unique_ptr<TaskStore> store = std::make_unique<TaskStore>();
        std::unique_ptr<TaskFileSync> sync;
        Bag base; // the file as this side last read or wrote it
        Bag ours; // its list as the last command left it
        bool tookCut = false; // took the file cut short as it is
    };

    struct Edit {
        TaskChange change;
        QString gone;
        QString added;
    };

    Side &side(QChar who) { return who == QLatin1Char('A') ? a : b; }

    // Whether this side's next merge meets a file that lost most of its tasks.
    bool shrinks(const Side &side) const
    {
        return (cut && !side.tookCut) || (side.base != file && lostMost(side.base, file));
    }

    QString cannot(const QString &why) const
    {
        return strict ? QStringLiteral("cannot run this: ") + why : QString();
    }

    // Fresh values: the due time and the texts are never used twice.
    Task newTask()
    {
        const int record = nextRecord++;
        versions[record] = 0;
        Task t;
        t.title = QStringLiteral("T%1").arg(record);
        t.forName = QStringLiteral("F%1").arg(record);
        t.description = QStringLiteral("v0");
        setDue(t);
        return t;
    }

    Task edited(Task t)
    {
        const int record = t.title.mid(1).toInt();
        const int version = ++versions[record];
        t.description = QStringLiteral("v%1").arg(version);
        if (version % 4 == 3)
            t.description += QStringLiteral("\r\nsecond line");
        if (version % 3 == 0)
            t.forName = QStringLiteral("F%1.%2").arg(record).arg(version);
        else if (version % 3 == 1)
            setDue(t);
        return t;
    }

    void setDue(Task &t)
    {
        const int n = nextDue++;
        t.year = 2030;
        t.month = qint16(1 + n / 40320 % 12);
        t.day = qint16(1 + n / 1440 % 28);
        t.hour = qint16(n / 60 % 24);
        t.minute = qint16(n % 60);
    }

    AlertRule newRule()
    {
        AlertRule r;
        r.unit = QStringLiteral("d");
        return edited(r);
    }

    AlertRule edited(AlertRule r)
    {
        r.color = nextColor++;
        r.value = qint16(1 + r.color % 30);
        r.popup = r.color % 2 ? -1 : 0;
        return r;
    }

    Edit apply(TaskStore &store, const QString &op, int at)
    {
        Edit e;
        if (op == QLatin1String("+") || op == QLatin1String("c")) {
            const Task t = op == QLatin1String("c") ? store.tasks[at] : newTask();
            store.tasks[store.taskCount++] = t;
            e.added = keyOf(t);
            e.change = TaskChange::added(t);
        } else if (op == QLatin1String("e")) {
            const Task before = store.tasks[at];
            store.tasks[at] = edited(before);
            e.gone = keyOf(before);
            e.added = keyOf(store.tasks[at]);
            e.change = TaskChange::edited(before, store.tasks[at]);
        } else if (op == QLatin1String("d")) {
            const Task gone = store.tasks[at];
            std::move(store.tasks.begin() + at + 1, store.tasks.begin() + store.taskCount, store.tasks.begin() + at);
            --store.taskCount;
            e.gone = keyOf(gone);
            e.change = TaskChange::deleted(gone);
        } else if (op == QLatin1String("r+")) {
            store.rules[store.ruleCount] = newRule();
            e.added = keyOf(store.rules[store.ruleCount++]);
            e.change = TaskChange::rulesReplaced();
        } else if (op == QLatin1String("re")) {
            e.gone = keyOf(store.rules[at]);
            store.rules[at] = edited(store.rules[at]);
            e.added = keyOf(store.rules[at]);
            e.change = TaskChange::rulesReplaced();
        } else if (op == QLatin1String("rd")) {
            e.gone = keyOf(store.rules[at]);
            std::move(store.rules.begin() + at + 1, store.rules.begin() + store.ruleCount, store.rules.begin() + at);
            --store.ruleCount;
            e.change = TaskChange::rulesReplaced();
        }
        return e;
    }

    static void applyTo(Bag &bag, const Edit &e)
    {
        if (!e.gone.isEmpty())
            take(bag, e.gone);
        if (!e.added.isEmpty())
            put(bag, e.added);
    }

    QString step(const QString &token)
    {
        if (token == QLatin1String("hold")) {
            if (writer)
                return cannot(QStringLiteral("the file is held already"));
            heldBytes = testsupport::readFile(path);
            writer = std::make_unique<QFile>(path);
            if (!writer->open(QIODevice::WriteOnly | QIODevice::Append))
                return QStringLiteral("could not hold the file open");
            return {};
        }
        if (token == QLatin1String("free") || token == QLatin1String("done")) {
            if (!writer || half != (token == QLatin1String("done")))
                return cannot(QStringLiteral("nothing to end"));
            if (half && writer->write(rest) != rest.size())
                return QStringLiteral("the other program could not finish its write");
            writer.reset();
            if (half) {
                file = afterHalf;
                setCut(false);
            }
            half = false;
            return {};
        }
        static const QRegularExpression form(QStringLiteral("^([ABOhH])(\\+|=|x|@|0|c|e|d|r\\+|re|rd)(\\d*)(\\^?)(!?)$"));
        const QRegularExpressionMatch m = form.match(token);
        if (!m.hasMatch())
            return QStringLiteral("no such step: ") + token;
        const QChar who = m.captured(1)[0];
        const QString op = m.captured(2);
        const bool indexed = QStringList{"e", "d", "c", "re", "rd"}.contains(op);
        const bool outside = who == QLatin1Char('O') || who == QLatin1Char('h') || who == QLatin1Char('H');
        const bool known = outside ? QStringList{"+", "e", "d", "c", "r+", "re", "rd"}.contains(op)
                                         || (op == QLatin1String("0") && who == QLatin1Char('O'))
                                   : op != QLatin1String("c") && op != QLatin1String("0");
        const bool stale = !m.captured(5).isEmpty();
        if (!known || indexed == m.captured(3).isEmpty() || (outside && (!m.captured(4).isEmpty() || stale)))
            return QStringLiteral("no such step: ") + token;
        const int index = m.captured(3).toInt();
        const bool takeShrunk = !m.captured(4).isEmpty();
        if (outside)
            return writeOutside(who, op, index);
        Side &s = side(who);
        if (op == QLatin1String("x")) {
            cancel(s);
            return {};
        }
        if (op == QLatin1String("@"))
            return reload(s, takeShrunk);
        const int count = op.startsWith(QLatin1Char('r')) ? s.store->ruleCount : s.store->taskCount;
        if (indexed && index >= count && (strict || count == 0))
            return cannot(QStringLiteral("%1 has no record %2").arg(s.name).arg(index));
        const Edit e = apply(*s.store, op, indexed ? index % count : 0);
        applyTo(s.ours, e);
        return save(s, e.change, takeShrunk, stale && !writer);
    }

    // `stale`: while the first question is open, the other program adds a
    // task to the file; the answer is about the file as it was.
    QString save(Side &s, const TaskChange &change, bool takeShrunk, bool stale = false)
    {
        QList<TaskConflict> tasksAsked;
        QList<TaskConflict> shrankAsked;
        bool foreign = false;
        const bool shrankAsAsked = shrinks(s);
        const bool wantStale = stale;
        QString outsideProblem;
        const ConflictAnswer answer = [&](const TaskConflict &q) {
            if (std::exchange(stale, false))
                outsideProblem = writeOutside(QLatin1Char('O'), QStringLiteral("+"), 0);
            if (q.kind == TaskConflict::Kind::FileShrank) {
                shrankAsked << q;
                return takeShrunk ? ConflictChoice::TakeFile : ConflictChoice::WriteBack;
            }
            if (q.kind == TaskConflict::Kind::TaskEditedElsewhere)
                tasksAsked << q;
            foreign = foreign || q.kind == TaskConflict::Kind::NotATaskFile;
            return ConflictChoice::KeepBoth;
        };
        setSettleWait(writer ? busyWait : SettledWait);
        const SyncResult saved = s.sync->saveChange(change, answer);
        if (writer) {
            if (saved || !saved.unsettled)
                return s.name + QStringLiteral(" saved while another program was writing the file");
            if (!tasksAsked.isEmpty() || !shrankAsked.isEmpty())
                return s.name + QStringLiteral(" was asked about a file it could not read");
            if (!s.sync->hasUnsaved())
                return s.name + QStringLiteral(" forgot the change it could not save");
            return {};
        }
        if (!saved)
            return s.name + QStringLiteral(" could not save: ") + saved.save.errorString;
        if (foreign)
            return s.name + QStringLiteral(" took its own file for another program's");
        if (!outsideProblem.isEmpty())
            return outsideProblem;
        // Asked about the file as it was, and again only when it still
        // shrank after the other program's write, in other numbers.
        const bool shrank = shrinks(s);
        const bool wroteWhileAsked = wantStale && !stale;
        const int questions = (wroteWhileAsked && shrankAsAsked ? 1 : 0) + (shrank ? 1 : 0);
        if (shrankAsked.size() != questions)
            return s.name + (shrank ? QStringLiteral(" was not asked about a file that lost most of its tasks")
                                    : QStringLiteral(" was asked about a file that did not shrink"));
        if (shrank
            && (shrankAsked.last().tasksBefore != tasksIn(s.base) || shrankAsked.last().tasksNow != tasksIn(file)))
            return s.name + QStringLiteral(" was asked about the wrong numbers of tasks");
        if (s.sync->hasUnsaved())
            return s.name + QStringLiteral(" saved, but says a change still waits");
        if (shrank && !takeShrunk) {
            // "Write my list back": what the file lost comes back (its rules
            // too when it has none left), and what it kept is merged, asking
            // about a task it kept that was changed differently on both sides.
            const QMap<QString, QStringList> kept = byRecord(file);
            Bag restored = file;
            const bool rulesLost = std::none_of(file.begin(), file.end(), [](const auto &e) { return !isTask(e.first); });
            for (const auto &[key, n] : s.base) {
                for (int i = 0; !isTask(key) && rulesLost && i < n; ++i)
                    put(restored, key);
            }
            // One restored file for each way the merge may have paired the versions.
            QList<Bag> ways{restored};
            const QMap<QString, QStringList> had = byRecord(s.base);
            const QMap<QString, QStringList> here = byRecord(s.ours);
            for (auto it = had.begin(); it != had.end(); ++it) {
                const QList<QStringList> lost = lostCopies(it.value(), kept.value(it.key()));
                QList<Bag> more;
                for (const Bag &way : ways) {
                    for (const QStringList &unpaired : lost) {
                        // Copies deleted here are those the file lost, as
                        // both sides deleting a copy delete the same one.
                        Bag with = way;
                        Bag gone;
                        for (const QString &key : unpaired)
                            put(gone, key);
                        for (const auto &[key, n] : gone) {
                            // A copy fewer here and a version more is a copy changed.
                            int newHere = 0;
                            for (const QString &version : here.value(it.key()))
                                newHere += copies(s.ours, version) > copies(s.base, version);
                            const int fewer = copies(s.base, key) - std::min(copies(s.base, key), copies(s.ours, key));
                            for (int i = std::max(0, fewer - newHere); i < n; ++i)
                                put(with, key);
                        }
                        more << with;
                    }
                }
                ways = more;
            }
            restored = ways[0];
            auto disk = std::make_unique<TaskStore>();
            const Bag actual = loadTasksFrom(*disk, path).nothingLost() ? bagOf(*disk) : Bag();
            for (const Bag &way : ways) {
                if (merged(s.base, s.ours, way) == actual)
                    restored = way;
            }
            const QString wrong = questionProblems(s.base, s.ours, restored, tasksAsked);
            file = s.base = s.ours = merged(s.base, s.ours, restored);
            setCut(false);
            return wrong.isEmpty() ? QString() : s.name + QStringLiteral(" writing its list back: ") + wrong;
        }
        const QString wrong = questionProblems(s.base, s.ours, file, tasksAsked);
        file = s.base = s.ours = merged(s.base, s.ours, file);
        setCut(false);
        return wrong.isEmpty() ? QString() : s.name + QStringLiteral(": ") + wrong;
    }

    QString reload(Side &s, bool takeShrunk)
    {
        if (writer) {
            if (!s.sync->reload(takeShrunk, 0).busy)
                return s.name + QStringLiteral(" reloaded a file another program was writing");
            return {};
        }
        const ReloadResult reread = s.sync->reload(takeShrunk, SettledWait);
        if (!readable(reread))
            return s.name + QStringLiteral(" could not reload: ") + reread.errorString;
        const bool shrank = !takeShrunk && shrinks(s);
        s.tookCut = s.tookCut || (cut && takeShrunk);
        if (reread.shrank != shrank)
            return s.name + (shrank ? QStringLiteral(" took a file that lost most of its tasks unasked")
                                    : QStringLiteral(" refused a file that did not shrink"));
        if (shrank || s.base == file)
            return {};
        s.ours = merged(s.base, s.ours, file);
        s.base = file;
        // What the merge keeps beside the file waits for the next save, and
        // for Cancel to go back to.
        if (s.sync->hasUnsaved() != (s.ours != s.base))
            return s.name + (s.ours != s.base ? QStringLiteral(" reloaded, and forgot what is not yet saved")
                                              : QStringLiteral(" reloaded, and holds a change the file has"));
        return {};
    }

    // The user types into the list, then cancels.
    static void cancel(Side &s)
    {
        TaskStore &store = *s.store;
        if (store.taskCount > 0)
            store.tasks[0].description = QStringLiteral("typed, then cancelled");
        store.tasks[store.taskCount++].title = QStringLiteral("typed, then cancelled");
        store.rules[0].value = 99;
        store.ruleCount = std::max<qint16>(store.ruleCount, 1);
        s.sync->discardEdits();
    }

    // The other program reads the file, changes one record and writes it
    // whole: by rename, or in place and only half of it so far.
    QString writeOutside(QChar how, const QString &op, int index)
    {
        if (writer)
            return cannot(QStringLiteral("the file is held"));
        auto disk = std::make_unique<TaskStore>();
        if (op == QLatin1String("0")) {
            file.clear();
            setCut(false);
            return writeFileSafely(path, QByteArray()) ? QString() : QStringLiteral("could not empty the file");
        }
        if (!readable(loadTasksFrom(*disk, path)))
            return QStringLiteral("the other program could not read the file");
        const int count = op.startsWith(QLatin1Char('r')) ? disk->ruleCount : disk->taskCount;
        const bool indexed = op != QLatin1String("+") && op != QLatin1String("r+");
        if (indexed && index >= count && (strict || count == 0))
            return cannot(QStringLiteral("the file has no record %1").arg(index));
        const Edit e = apply(*disk, op, indexed ? index % count : 0);
        const QByteArray bytes = serializeTasks(*disk);
        if (how == QLatin1Char('O')) {
            applyTo(file, e);
            setCut(false);
            return writeFileSafely(path, bytes) ? QString() : QStringLiteral("the other program could not write");
        }
        if (how == QLatin1Char('H')) {
            // What is there is the records before the cut; a cut between two
            // of them is no cut the file can show.
            // Past the first section, so that it still is a task file.
            const QByteArray part = bytes.left(std::max(bytes.size() / 2, bytes.indexOf("[Tasks]") + 9));
            auto left = std::make_unique<TaskStore>();
            const bool same = testsupport::readFile(path) == part; // nothing new for a side to take
            const bool tookA = a.tookCut;
            const bool tookB = b.tookCut;
            setCut(parseTasks(*left, part).cutShort);
            if (same) {
                a.tookCut = tookA;
                b.tookCut = tookB;
            }
            file = bagOf(*left);
            return testsupport::writeFile(path, part) ? QString() : QStringLiteral("the other program could not write");
        }
        afterHalf = file;
        applyTo(afterHalf, e);
        writer = std::make_unique<QFile>(path);
        half = true;
        heldBytes = bytes.left(bytes.size() / 2);
        rest = bytes.mid(heldBytes.size());
        if (!writer->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
            || writer->write(heldBytes) != heldBytes.size())
            return QStringLiteral("the other program could not start writing");
        return {};
    }

    QString check() const
    {
        QStringList problems;
        if (writer) {
            if (testsupport::readFile(path) != heldBytes)
                problems << QStringLiteral("the file was written while another program had it open");
        } else {
            auto disk = std::make_unique<TaskStore>();
            const LoadResult read = loadTasksFrom(*disk, path);
            const QString diff = readable(read) ? differences(file, bagOf(*disk)) : QStringLiteral("it does not load");
            if (!diff.isEmpty())
                problems << QStringLiteral("file: ") + diff;
        }
        for (const Side *s : {&a, &b}) {
            const QString diff = differences(s->ours, bagOf(*s->store));
            if (!diff.isEmpty())
                problems << s->name + QStringLiteral("'s list: ") + diff;
        }
        return problems.join(QStringLiteral("\n    "));
    }

    // Every write of the file is news to both sides.
    void setCut(bool to)
    {
        cut = to;
        a.tookCut = b.tookCut = false;
    }

    // A file cut short still shows the records before the cut.
    static bool readable(const LoadResult &read)
    {
        return read.nothingLost() || (read.cutShort && read.status == LoadResult::Status::Loaded);
    }

    QString path;
    int busyWait;
    bool strict;
    bool cut = false; // the file ends inside a record
    Side a{QStringLiteral("A")};
    Side b{QStringLiteral("B")};
    Bag file; // what the file holds once nobody is writing it
    std::unique_ptr<QFile> writer;
    bool half = false;
    QByteArray heldBytes; // what the file must keep holding while it is open
    QByteArray rest;
    Bag afterHalf;
    int nextRecord = 0;
    QMap<int, int> versions;
    int nextDue = 0;
    int nextColor = 1;
};

// Empty when the script runs through, else the step and what went wrong.
QString runScript(const QString &path, int tasks, const QStringList &script, int busyWait, bool strict,
                  QStringList *onDisk = nullptr)
{
    World world(path, busyWait, strict);
    const QString started = world.start(tasks);
    if (!started.isEmpty())
        return QStringLiteral("at the start: ") + started;
    for (int i = 0; i < script.size(); ++i) {
        const QString problem = world.run(script[i]);
        if (!problem.isEmpty())
            return QStringLiteral("at step %1 (%2):\n    %3").arg(i + 1).arg(script[i], problem);
    }
    if (onDisk)
        *onDisk = world.tasksOnDisk();
    return {};
}

// The shortest script, by dropping steps and first tasks, that still goes wrong.
void shrinkFailure(const QString &path, int &tasks, QStringList &script, int busyWait)
{
    for (bool shorter = true; shorter;) {
        shorter = false;
        if (tasks > 0 && !runScript(path, tasks - 1, script, busyWait, false).isEmpty()) {
            --tasks;
            shorter = true;
        }
        for (int i = int(script.size()) - 1; i >= 0; --i) {
            QStringList without = script;
            without.removeAt(i);
            if (!runScript(path, tasks, without, busyWait, false).isEmpty()) {
                script = without;
                shorter = true;
            }
        }
    }
}

} // namespace

class tst_SyncModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        // In memory where there is a place for it: every save syncs to disk,
        // and a few thousand of them would wait on it for seconds.
        const QFileInfo memory(QStringLiteral("/dev/shm"));
        dir = memory.isDir() && memory.isWritable()
                  ? std::make_unique<QTemporaryDir>(memory.filePath() + QStringLiteral("/tst_syncmodel-XXXXXX"))
                  : std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void cleanup()
    {
        setSettleWait(3000);
        dir.reset();
    }

    // The interleavings most likely to count a change twice or lose one.
    void handWritten_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a save that failed, tried again, is saved once")
            << 2 << "hold A+ A= A= free A=" << QStringList{"T0 v0", "T1 v0", "T2 v0"};
        QTest::newRow("an edit edited again while the file was busy is one change")
            << 2 << "hold Ae0 Ae0 free A=" << QStringList{"T0 v2", "T1 v0"};
        QTest::newRow("cancel after a failed save and a failed reload applies nothing twice")
            << 2 << "hold A+ A@ Ax Ax free A=" << QStringList{"T0 v0", "T1 v0", "T2 v0"};
        QTest::newRow("a reload takes in what waits for the disk once")
            << 2 << "hold Ae0 free Be1 A@ Ax A@ A=" << QStringList{"T0 v1", "T1 v1"};
        QTest::newRow("a delete that waited meets an edit: the edit stays")
            << 2 << "hold Ad0 free Be0 A=" << QStringList{"T0 v1", "T1 v0"};
        QTest::newRow("both sides delete the same task") << 3 << "Ad1 Bd1" << QStringList{"T0 v0", "T2 v0"};
        QTest::newRow("two copies, one deleted on each side: one is left")
            << 2 << "Oc0 A@ B@ Ad0 Bd0" << QStringList{"T0 v0", "T1 v0"};
        QTest::newRow("two copies stay two") << 1 << "Oc0 A@ A+" << QStringList{"T0 v0", "T0 v0", "T1 v0"};
        QTest::newRow("changed differently on both sides: both versions stay")
            << 2 << "Ae0 Be0" << QStringList{"T0 v1", "T0 v2", "T1 v0"};
        QTest::newRow("deleted here, changed there: the change stays")
            << 2 << "Ad0 Be0" << QStringList{"T0 v1", "T1 v0"};
        QTest::newRow("changed here, deleted there: the change stays")
            << 2 << "Ae0 Bd0" << QStringList{"T0 v1", "T1 v0"};
        QTest::newRow("rules changed on both sides") << 1 << "Are0 Bre0 Ar+ Brd0 A@" << QStringList{"T0 v0"};
        QTest::newRow("a half-written file: the save waits, writes nothing, then goes on top")
            << 2 << "h+ Ae0 B@ done A= B@" << QStringList{"T0 v1", "T1 v0", "T2 v0"};
        QTest::newRow("two of three gone: taken without asking") << 3 << "Od0 Od0 A+" << QStringList{"T2 v0", "T3 v0"};
        QTest::newRow("three of four gone: asked, my list written back")
            << 4 << "Od0 Od0 Od0 A+" << QStringList{"T0 v0", "T1 v0", "T2 v0", "T3 v0", "T4 v0"};
        QTest::newRow("emptied, my list written back") << 2 << "O0 A+ B@" << QStringList{"T0 v0", "T1 v0", "T2 v0"};
        QTest::newRow("emptied, the file taken") << 2 << "O0 A+^ B@" << QStringList{"T2 v0"};
        QTest::newRow("emptied: not reloaded unasked, the next save asks")
            << 2 << "O0 A@ Ax A= B@" << QStringList{"T0 v0", "T1 v0"};
        // Both versions of a conflict are tasks of their own: the file
        // emptied and one version written over it, "write my list back"
        // brings back the other, whichever the file's replaced.
        QTest::newRow("two versions kept, emptied, one changed over it: the other comes back")
            << 3 << "Oe2 Be2 O0 Ae2^ B=" << QStringList{"T0 v0", "T1 v0", "T2 v1", "T2 v3"};
        QTest::newRow("two versions kept, emptied, one changed again: the other comes back")
            << 2 << "Be0 Ae0 O0 Be0^ Ae1" << QStringList{"T0 v2", "T0 v3", "T1 v1"};
        QTest::newRow("a copy made there is no new version of a task deleted there")
            << 1 << "Be0 Ae0 Bd0 Oc0 Ae0" << QStringList{"T0 v2", "T0 v2", "T0 v3"};
        QTest::newRow("copies written back are as many copies")
            << 3 << "Oc1 A@ Bd0 Bd1 Bd0 A=" << QStringList{"T0 v0", "T1 v0", "T1 v0", "T2 v0"};
        QTest::newRow("two versions as alike to a third: each pairing is a guess")
            << 3 << "Ae2 Be2 A+ O0 hold Bd1 Ae3 free Be1^ A+"
            << QStringList{"T0 v0", "T1 v0", "T2 v3", "T2 v4", "T3 v0", "T4 v0"};
        QTest::newRow("two versions as alike to the one left: one of them comes back")
            << 2 << "Oe1 hold Ae1 free Be1 O0 Ad0^ B=" << QStringList{"T0 v0", "T1 v2", "T1 v3"};
        QTest::newRow("emptied, and written again with one more while asked: written back on top")
            << 3 << "O0 A+! B@" << QStringList{"T0 v0", "T1 v0", "T2 v0", "T3 v0", "T4 v0"};
        QTest::newRow("emptied, and written again while asked: taken with what came meanwhile")
            << 3 << "O0 A+^! B@" << QStringList{"T3 v0", "T4 v0"};
        QTest::newRow("a task added there while a conflict is asked about is kept")
            << 2 << "Ae0 Be0! A@" << QStringList{"T0 v1", "T0 v2", "T1 v0", "T2 v0"};
        // Of two copies one was changed here and one there: the same one, as
        // for deletions, and written back the other stays.
        QTest::newRow("a file cut short, two copies changed on two sides, written back")
            << 6 << "Oc1 Are0! He2 Oe1 Ae6"
            << QStringList{"T0 v0", "T1 v0", "T1 v1", "T1 v2", "T2 v1", "T3 v0", "T4 v0", "T5 v0"};
        QTest::newRow("a file cut short inside a task: asked, and written back")
            << 3 << "He1 A+ B@" << QStringList{"T0 v0", "T1 v0", "T2 v0", "T3 v0"};
        QTest::newRow("a file cut short, taken by a reload: the other side asks")
            << 3 << "He1 A@^ Be0" << QStringList{"T0 v1", "T1 v0", "T2 v0"};
        QTest::newRow("of two copies, one deleted here and one there: written back, none comes back")
            << 1 << "Oc0 B= Ord0 Od1 Ae0^! Bd0" << QStringList{"T0 v1"};
        QTest::newRow("a file cut short, taken, cut again the same: nothing new to ask")
            << 2 << "Ard0 Ad1 He0 B@^ H+ B+" << QStringList{"T3 v0"};
        QTest::newRow("emptied, taken by a reload, the other side writes back")
            << 4 << "O0 A@^ Be0" << QStringList{"T0 v1", "T1 v0", "T2 v0", "T3 v0"};
    }

    void handWritten()
    {
        QFETCH(int, tasks);
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QStringList onDisk;
        const QString problem = runScript(path(), tasks, script.split(QLatin1Char(' ')), 30, true, &onDisk);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        expected.sort();
        QCOMPARE(onDisk, expected);
    }

    // Random runs from fixed seeds; a run that goes wrong is cut down to the
    // fewest steps that still do, to show with the failure.
    void randomInterleavings()
    {
        // CI runs these; a longer hunt sets TOLVANE_SYNCMODEL_SEED, _RUNS and _STEPS.
        const auto setting = [](const char *name, int fallback) {
            bool ok = false;
            const int value = qEnvironmentVariableIntValue(name, &ok);
            return ok && value > 0 ? value : fallback;
        };
        const quint32 Seed = quint32(setting("TOLVANE_SYNCMODEL_SEED", 7411));
        const int Runs = setting("TOLVANE_SYNCMODEL_RUNS", 250);
        const int StepsPerRun = setting("TOLVANE_SYNCMODEL_STEPS", 8);
        // The file is held by this thread, so waiting longer for it to be
        // let go could only make the run slower.
        constexpr int BusyWait = 0;
        for (int run = 0; run < Runs; ++run) {
            QRandomGenerator rng(Seed + quint32(run));
            const int tasks = int(rng.bounded(7));
            QStringList script;
            QString problem;
            {
                World world(path(), BusyWait, true);
                problem = world.start(tasks);
                for (int i = 0; i < StepsPerRun && problem.isEmpty(); ++i) {
                    for (const QString &kind : World::plan(rng)) {
                        script << world.pick(kind, rng);
                        problem = world.run(script.last());
                        if (!problem.isEmpty())
                            break;
                    }
                }
            }
            if (!problem.isEmpty()) {
                const QString full = QStringLiteral("run %1 (seed %2), %3 tasks: %4\n  %5")
                                         .arg(run)
                                         .arg(Seed + quint32(run))
                                         .arg(tasks)
                                         .arg(script.join(QLatin1Char(' ')), problem);
                int fewest = tasks;
                shrinkFailure(path(), fewest, script, BusyWait);
                QFAIL(qPrintable(QStringLiteral("%1\nshortest: %2 tasks: %3\n  %4")
                                     .arg(full)
                                     .arg(fewest)
                                     .arg(script.join(QLatin1Char(' ')),
                                          runScript(path(), fewest, script, BusyWait, false))));
            }
        }
    }

private:
    QString path() const { return dir->filePath(QStringLiteral("tasks.txt")); }

    std::unique_ptr<QTemporaryDir> dir;
};

QTEST_GUILESS_MAIN(tst_SyncModel)
#include "tst_syncmodel.moc"
