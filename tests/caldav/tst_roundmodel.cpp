// The task file and a calendar changed at random, here and on the "phone",
// with rounds cut off between their writes as a kill would: after every
// step both sides must hold what a small model says, and a round after
// that writes nothing. The model counts values (each edit makes a new
// one, in the file's terms): what one side did to the last values in step
// is done to both, and a task changed on both sides, or changed on one and
// done or deleted on the other, keeps every changed version.
// TOLVANE_ROUNDMODEL_SEED, _RUNS and _STEPS set the runs for a longer hunt.
#include "caldavtest.h"
#include "fakecalendar.h"

#include <codepage.h>
#include <icalobject.h>
#include <round.h>
#include <taskfile.h>
#include <taskmapping.h>

#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>

using namespace caldav;
using namespace caldavtest;

namespace {

using Bag = std::map<QString, int>;

QString keyOf(const Task &t)
{
    return QStringLiteral("%1|%2|%3-%4-%5 %6:%7")
        .arg(fromCodePage(toCodePage(t.title)), t.forName)
        .arg(t.year)
        .arg(t.month)
        .arg(t.day)
        .arg(t.hour)
        .arg(t.minute);
}

int copies(const Bag &bag, const QString &key)
{
    const auto it = bag.find(key);
    return it == bag.end() ? 0 : it->second;
}

Bag merged(const Bag &base, const Bag &ours, const Bag &theirs)
{
    Bag keys = base;
    keys.insert(ours.begin(), ours.end());
    keys.insert(theirs.begin(), theirs.end());
    Bag out;
    for (const auto &entry : keys) {
        const int b = copies(base, entry.first), o = copies(ours, entry.first), t = copies(theirs, entry.first);
        const int n = o <= b && t <= b ? std::min(o, t) : o >= b && t >= b ? std::max(o, t) : o + t - b;
        if (n > 0)
            out[entry.first] = n;
    }
    return out;
}

QString differences(const Bag &expected, const Bag &actual)
{
    QStringList out;
    for (const auto &[key, n] : expected)
        if (copies(actual, key) < n)
            out << QStringLiteral("missing %1").arg(key);
    for (const auto &[key, n] : actual)
        if (n > copies(expected, key))
            out << QStringLiteral("%1 %2").arg(QLatin1String(copies(expected, key) ? "doubled" : "unexpected"), key);
    return out.join(QStringLiteral("; "));
}

struct World {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("tasks.txt"));
    FakeCalendar calendar;
    Account account;
    QRandomGenerator random;
    int made = 0;

    explicit World(quint32 seed) : random(seed)
    {
        account.url = QUrl(QString::fromLatin1(calendar.server.url("/")));
        account.calendar = QUrl(QString::fromLatin1(calendar.url()));
        // Tasks deleted here are done there, or deleted there.
        account.deleteOnServer = random.bounded(2);
    }

    std::vector<Task> tasks() const
    {
        auto store = std::make_unique<TaskStore>();
        (void)loadTasksFrom(*store, file);
        return std::vector<Task>(store->tasks.begin(), store->tasks.begin() + store->taskCount);
    }
    void setTasks(const std::vector<Task> &tasks)
    {
        auto store = std::make_unique<TaskStore>();
        std::copy(tasks.begin(), tasks.end(), store->tasks.begin());
        store->taskCount = qint16(tasks.size());
        QVERIFY(saveTasksTo(*store, file));
    }
    Bag fileBag() const
    {
        Bag bag;
        for (const Task &t : tasks())
            ++bag[keyOf(t)];
        return bag;
    }
    // The open items, with the paths they are at.
    std::vector<std::pair<QByteArray, Task>> openItems() const
    {
        std::vector<std::pair<QByteArray, Task>> out;
        for (auto it = calendar.items.cbegin(); it != calendar.items.cend(); ++it) {
            CalendarObject::Parsed parsed = CalendarObject::parse(it->text);
            if (!parsed || parsed.object->isDone())
                continue;
            const Read<Task> read = readTask(*parsed.object);
            if (read)
                out.emplace_back(it.key(), *read.value);
        }
        // By value, not by path: the paths the round makes are random, and
        // a seed must pick the same items again.
        std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return keyOf(a.second) < keyOf(b.second); });
        return out;
    }
    Bag serverBag() const
    {
        Bag bag;
        for (const auto &item : openItems())
            ++bag[keyOf(item.second)];
        return bag;
    }

    QString newTitle(const char *side)
    {
        // Now and then a character the file's code page cannot hold.
        const bool wide = *side == 'P' && random.bounded(4) == 0;
        return QStringLiteral("%1%2%3").arg(QLatin1String(side)).arg(++made).arg(wide ? QStringLiteral(" Łódź") : QString());
    }

    void editHere()
    {
        std::vector<Task> list = tasks();
        for (int n = int(random.bounded(3)); n > 0; --n) {
            const int what = int(random.bounded(3));
            if (what == 0 || list.size() < 4) {
                Task t;
                t.title = newTitle("H");
                t.year = 2027;
                t.month = 3;
                t.day = qint16(1 + random.bounded(28));
                t.hour = qint16(random.bounded(24));
                list.push_back(t);
            } else if (what == 1) {
                Task &t = list[random.bounded(quint32(list.size()))];
                if (random.bounded(2)) {
                    t.title = newTitle("H");
                } else {
                    // The due too; the title still tells it is a new value.
                    t.day = qint16(1 + (t.day + int(random.bounded(27))) % 28);
                    t.title += QStringLiteral("'");
                }
            } else {
                list.erase(list.begin() + random.bounded(quint32(list.size())));
            }
        }
        setTasks(list);
    }

    // At most one item deleted a step: more would be a calendar that lost
    // most of its items, which the round asks about.
    void editThere()
    {
        bool deleted = false;
        for (int n = int(random.bounded(3)); n > 0; --n) {
            const auto open = openItems();
            const int what = int(random.bounded(4));
            if (what == 0 || open.size() < 4) {
                const QByteArray uid = "phone-" + QByteArray::number(++made);
                calendar.put(uid + ".ics", vtodo(uid, {"SUMMARY:" + newTitle("P").toUtf8(),
                                                       "DUE;TZID=Europe/Berlin:202703"
                                                           + QByteArray::number(10 + random.bounded(18)) + "T090000",
                                                       "CATEGORIES:phone"}));
                continue;
            }
            const QByteArray at = open[random.bounded(quint32(open.size()))].first;
            if (what == 1)
                replaceLine(calendar, at, "SUMMARY", "SUMMARY:" + newTitle("P").toUtf8());
            else if (what == 2)
                replaceLine(calendar, at, "STATUS", "STATUS:COMPLETED");
            else if (!deleted) {
                calendar.remove(at);
                deleted = true;
            }
        }
    }

    RoundOutcome round(std::function<bool(SyncRound::Stop)> stop = {})
    {
        SyncRound::setStopHook(std::move(stop));
        // Now and then the token is refused, and everything listed.
        calendar.refuseToken = random.bounded(4) == 0;
        SyncRound round(account, QString(), file);
        const std::optional<RoundOutcome> outcome = caldavtest::runToEnd(round, 10000);
        SyncRound::setStopHook({});
        return outcome.value_or(RoundOutcome{RoundOutcome::Status::failed, {}, QStringLiteral("no end"), {}, 0});
    }
};

int envNumber(const char *name, int otherwise)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok ? n : otherwise;
}

} // namespace

class tst_RoundModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { liveInBerlin(); }
    void bothSidesConverge();
};

void tst_RoundModel::bothSidesConverge()
{
    const quint32 seed = quint32(envNumber("TOLVANE_ROUNDMODEL_SEED", 27));
    const int runs = envNumber("TOLVANE_ROUNDMODEL_RUNS", 3);
    const int steps = envNumber("TOLVANE_ROUNDMODEL_STEPS", 20);
    for (int run = 0; run < runs; ++run) {
        World world(seed + quint32(run));
        Bag base;
        for (int step = 0; step < steps; ++step) {
            const QString where = QStringLiteral("seed %1, step %2").arg(seed + quint32(run)).arg(step);
            world.editHere();
            world.editThere();
            const Bag here = world.fileBag();
            Bag there = world.serverBag();
            // Now and then the phone changes an item in the instant before
            // the round writes it: as if it had done so before the round.
            if (world.random.bounded(3) == 0) {
                world.calendar.beforeWrite = [&world, &there](const HttpRequest &request) {
                    const QByteArray at = QByteArray::fromPercentEncoding(request.path);
                    const auto item = world.calendar.items.constFind(at);
                    if (item == world.calendar.items.cend())
                        return;
                    CalendarObject::Parsed parsed = CalendarObject::parse(item->text);
                    const Read<Task> read = parsed ? readTask(*parsed.object) : Read<Task>{};
                    if (!read || parsed.object->isDone())
                        return;
                    world.calendar.beforeWrite = {};
                    if (--there[keyOf(*read.value)] == 0)
                        there.erase(keyOf(*read.value));
                    const int what = int(world.random.bounded(2));
                    if (what == 0) {
                        Task changed = *read.value;
                        changed.title = world.newTitle("R");
                        ++there[keyOf(changed)];
                        replaceLine(world.calendar, at, "SUMMARY", "SUMMARY:" + changed.title.toUtf8());
                    } else {
                        replaceLine(world.calendar, at, "STATUS", "STATUS:COMPLETED");
                    }
                };
            }
            if (qEnvironmentVariableIsSet("TOLVANE_ROUNDMODEL_TRACE")) {
                QStringList inFile, onServer;
                for (const auto &[key, n] : here)
                    inFile << key;
                for (const auto &[key, n] : there)
                    onServer << key;
                qDebug("%s here: %s -- there: %s", qPrintable(where), qPrintable(inFile.join(QLatin1String(", "))),
                       qPrintable(onServer.join(QLatin1String(", "))));
            }
            // Rounds cut off at random points until one gets through.
            RoundOutcome outcome;
            for (int tries = 0;; ++tries) {
                std::function<bool(SyncRound::Stop)> stop;
                if (tries < 4 && world.random.bounded(2)) {
                    const int at = int(world.random.bounded(3));
                    int let = int(world.random.bounded(3));
                    if (qEnvironmentVariableIsSet("TOLVANE_ROUNDMODEL_TRACE"))
                        qDebug("cut at %d after %d", at, let);
                    stop = [at, let](SyncRound::Stop here) mutable { return int(here) == at && let-- == 0; };
                }
                outcome = world.round(stop);
                if (qEnvironmentVariableIsSet("TOLVANE_ROUNDMODEL_TRACE"))
                    qDebug("%s try %d (%s): %d %s | %s", qPrintable(where), tries, stop ? "cut" : "whole",
                           int(outcome.status), qPrintable(outcome.message), qPrintable(outcome.notes.join(QLatin1Char(' '))));
                if (outcome.status != RoundOutcome::Status::failed || !stop)
                    break;
            }
            world.calendar.beforeWrite = {};
            QVERIFY2(outcome.status == RoundOutcome::Status::inStep, qPrintable(where + QLatin1String(": ") + outcome.message));
            const Bag expected = merged(base, here, there);
            const Bag file = world.fileBag(), server = world.serverBag();
            QVERIFY2(file == expected, qPrintable(where + QLatin1String(", the file: ") + differences(expected, file)));
            QVERIFY2(server == expected,
                     qPrintable(where + QLatin1String(", the server: ") + differences(expected, server)));
            // In step: the next round changes nothing on either side.
            const int writes = world.calendar.writes;
            const std::vector<Task> before = world.tasks();
            QCOMPARE(int(world.round().status), int(RoundOutcome::Status::inStep));
            QVERIFY2(world.calendar.writes == writes, qPrintable(where));
            QVERIFY2(world.fileBag() == file, qPrintable(where));
            base = expected;
        }
    }
}

QTEST_GUILESS_MAIN(tst_RoundModel)
#include "tst_roundmodel.moc"
