#include "round.h"

#include "icalobject.h"
#include "sidefile.h"
#include "taskmapping.h"

#include <merge.h>
#include <taskfile.h>
#include <tasksync.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <tuple>
#include <utility>

// A round goes: the task file and the side file read; the calendar's state
// (one request); what changed there since the token, and those items
// fetched; the three-way merge (base: the side file's values, ours: the
// server, theirs: the file, so that the server's side may say which item
// became which); then the writes, in an order that a kill at any point
// leaves to be finished by the next round without a task lost or doubled:
//
//   1. the side file names every item about to be made (its UID and href),
//      so a create retried after a kill finds its item instead of making
//      a second one;
//   2. the server's items are written, one at a time;
//   3. tasks.txt is saved through its sync, merged with any other writer;
//   4. the side file takes the new values, ETags and token.
//
// Whatever a kill leaves undone of 2 to 4, the next round sees as a change
// made alike on both sides, which the merge takes once.
namespace caldav {

int exitStatus(const RoundOutcome &outcome)
{
    switch (outcome.status) {
    case RoundOutcome::Status::inStep:
        return 0;
    case RoundOutcome::Status::needsUser:
        return 2;
    case RoundOutcome::Status::failed:
        break;
    }
    return 1;
}

namespace {

std::function<bool(SyncRound::Stop)> &stopHook()
{
    static std::function<bool(SyncRound::Stop)> hook;
    return hook;
}

// A placeholder for an item whose PUT gave no ETag: it matches none, so the
// item is fetched once more when the server next lists it.
const QString unknownEtag = QStringLiteral("tolvane-unknown");

// The tasks as the file holds them once written: what the code page and the
// format keep of each.
std::vector<Task> asFileHolds(const std::vector<Task> &tasks)
{
    std::vector<Task> out;
    out.reserve(tasks.size());
    auto store = std::make_unique<TaskStore>();
    for (size_t from = 0; from < tasks.size(); from += MaxTasks) {
        const size_t n = std::min<size_t>(MaxTasks, tasks.size() - from);
        *store = TaskStore();
        std::copy_n(tasks.begin() + qsizetype(from), n, store->tasks.begin());
        store->taskCount = qint16(n);
        const QByteArray bytes = serializeTasks(*store);
        *store = TaskStore();
        (void)parseTasks(*store, bytes);
        for (int i = 0; i < store->taskCount; ++i) {
            Task task = store->tasks[size_t(i)];
            task.dueText.clear();
            task.sortKey.clear();
            out.push_back(task);
        }
    }
    return out;
}

Task asFileHolds(const Task &task)
{
    const std::vector<Task> one = asFileHolds(std::vector<Task>{task});
    return one.empty() ? task : one.front();
}

auto dueOrder(const Task &t)
{
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

QString pathKey(const QUrl &calendar, const QString &href)
{
    return calendar.resolved(QUrl(href)).path(QUrl::FullyDecoded);
}

// The canonical path of a task file that may not exist yet.
QString canonicalPath(const QString &file)
{
    const QFileInfo info(file);
    QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(info.fileName());
}

MergeRecords tasksOnly(std::vector<Task> tasks)
{
    MergeRecords records;
    records.tasks = std::move(tasks);
    return records;
}

// What an item reads as; an item that did not parse reads as none.
Read<Task> taskOf(const CalendarObject::Parsed &parsed)
{
    if (parsed)
        return readTask(*parsed.object);
    Read<Task> none;
    none.error = parsed.error.isEmpty() ? QStringLiteral("the item is not there") : parsed.error;
    return none;
}

// The notes are read in the window, which has its language's translator
// installed; `tolvane --sync` installs none, so its lines stay English.
QString note(const char *text, int n = -1)
{
    return QCoreApplication::translate("caldav::SyncRound", text, nullptr, n);
}

QString titleOf(const Task &task)
{
    return task.title.isEmpty() ? note(QT_TRANSLATE_NOOP("caldav::SyncRound", "(untitled)"))
                                : QLatin1Char('"') + task.title + QLatin1Char('"');
}

QString keptBothNote(const Task &task)
{
    return note(QT_TRANSLATE_NOOP("caldav::SyncRound",
                                  "%1 was changed both here and on the server; both versions are kept."))
        .arg(titleOf(task));
}

QString keptAgainstDeleteNote(const Task &task)
{
    return note(QT_TRANSLATE_NOOP("caldav::SyncRound",
                                  "%1 was changed here and done or deleted on the server; it stays."))
        .arg(titleOf(task));
}

QString restoredNote(const Task &task)
{
    return note(QT_TRANSLATE_NOOP("caldav::SyncRound", "%1 was deleted here and changed on the server; it stays."))
        .arg(titleOf(task));
}

} // namespace

// One record of the server's side of the merge.
struct ServerTask {
    int link = -1;        // its line in the side file, or -1 for an item new to the list
    QString uid;
    QString href;
    QString etag;         // empty: to be made (pending)
    QByteArray text;      // the item as last seen
    Task value;           // what the file holds (or would) for it
    Task server;          // what the item reads as
    bool frozen = false;  // an item left alone this round: its side-file line stays as it is
    bool fromServer = false; // value is the server's, yet to be made what the file holds
    bool paired = false;     // a first round paired it with a task of the list alike: the item takes its value
    Task here = {};          // paired: that task as the file held it
    bool sentOff = false;    // a first round sent the list: the item is ended as if deleted here
    bool restore = false;    // lost on the server and made again from the list
};

// A task of the file after the merge, and the item it belongs to.
struct Entry {
    Task value;
    int server = -1;     // index of its ServerTask; -1: an item to make
    bool update = false; // the item is to take the value
    LinkedTask made;     // once written or found in step
    bool linked = false;
};

struct SyncRound::State {
    SyncRound *self = nullptr;
    Account account;
    QString password;
    QString taskFile;
    bool takeShrunk = false;
    bool sendShrunkBack = false;
    int timeoutMs = -1;
    FirstSyncAnswer firstAnswer = FirstSyncAnswer::merge;
    std::function<void(FirstSyncFound, FirstSyncReply)> firstAsk;
    std::function<void(int, int)> progress;
    bool asking = false;               // waiting for the first round's answer
    std::vector<ServerTask> waiting;   // the server's new items meanwhile

    std::function<void(RoundOutcome)> done;
    bool running = false;
    bool cancelled = false;
    RoundOutcome outcome;

    std::unique_ptr<DavClient> client;
    std::unique_ptr<TaskStore> store;
    std::unique_ptr<TaskFileSync> sync;
    std::vector<Task> loadedTasks; // as the file holds them
    std::vector<Task> fileTasks;   // the file's side of the merge
    QString canonical;
    QString sidePath;
    SyncState state;     // as read
    QByteArray stateRead;
    QUrl calendar;
    CollectionState collection;
    Changes changes;

    std::vector<ServerTask> servers;
    std::vector<Entry> entries;
    std::vector<int> finishes;   // ServerTasks deleted here: marked done (or deleted) there
    QList<LinkedTask> frozen;    // side-file lines kept as they are
    QList<AsideItem> aside;
    QList<LinkedTask> making;    // items named in the side file before they are made
    bool firstWrites = false;    // a first round's answer pairs or ends items: named before any write
    std::vector<int> writesUpTo; // for progress: the writes before each entry, then each finish
    bool fileChanged = false;
    bool wroteThere = false; // a PUT or DELETE was sent, whatever came of it

    // --- steps ------------------------------------------------------------
    void start();
    void findCalendar();
    void askState();
    void askChanges();
    void fetchChanged();
    void mergeAll(const QList<FetchedItem> &items);
    void answerFirst(std::vector<ServerTask> &fresh, std::vector<ServerTask> &sendOff);
    void mergeFresh(std::vector<ServerTask> fresh);
    void tellProgress(size_t done);
    void writeServer(size_t next);
    void finishOnServer(size_t next);
    void finishOne(size_t next, bool retried);
    void recheckFinish(size_t next);
    void saveFile();
    SyncState finalState() const;
    void writeState();

    // --- helpers ----------------------------------------------------------
    bool stop(Stop at);
    bool stoppedByCancel();
    void finish(RoundOutcome::Status status, const QString &message = {}, const DavError &error = {});
    void fail(const DavError &error) { finish(RoundOutcome::Status::failed, error.message, error); }
    bool writeMaking();
    void put(size_t index, const QByteArray &text, const QString &etag, bool again);
    void putAsNewItem(size_t index, const QDateTime &now);
    void recheck(size_t index);
    void linkEntry(Entry &entry, const ServerTask &server, const QByteArray &text, const QString &etag);
    bool addToFile(const Task &task);

    QUrl itemUrl(const QString &href) const { return client->resolve(href); }
    QString newHref(QString &uid) const;
    template <typename T>
    std::function<void(DavResult<T>)> then(std::function<void(T)> next);
};

template <typename T>
std::function<void(DavResult<T>)> SyncRound::State::then(std::function<void(T)> next)
{
    return [this, next = std::move(next)](DavResult<T> result) {
        if (!result)
            return fail(result.error);
        if (stoppedByCancel())
            return;
        next(std::move(*result.value));
    };
}

SyncRound::SyncRound(Account account, QString password, QString taskFile, QObject *parent)
    : QObject(parent), d(new State)
{
    d->self = this;
    d->account = std::move(account);
    d->password = std::move(password);
    d->taskFile = std::move(taskFile);
}

SyncRound::~SyncRound()
{
    d->password.fill(QLatin1Char('\0'));
}

void SyncRound::setTakeShrunk(bool take) { d->takeShrunk = take; }

void SyncRound::setTimeout(int milliseconds) { d->timeoutMs = milliseconds; }

void SyncRound::setSendShrunkBack(bool send) { d->sendShrunkBack = send; }

void SyncRound::setFirstSyncAnswer(FirstSyncAnswer answer) { d->firstAnswer = answer; }

void SyncRound::setFirstSyncQuestion(std::function<void(FirstSyncFound, FirstSyncReply)> ask)
{
    d->firstAsk = std::move(ask);
}

void SyncRound::setProgress(std::function<void(int, int)> progress) { d->progress = std::move(progress); }

std::function<bool(SyncRound::Stop)> SyncRound::setStopHook(std::function<bool(Stop)> hook)
{
    return std::exchange(stopHook(), std::move(hook));
}

void SyncRound::run(std::function<void(RoundOutcome)> done)
{
    d->done = std::move(done);
    d->running = true;
    QTimer::singleShot(0, this, [this] { d->start(); });
}

void SyncRound::cancel()
{
    d->cancelled = true;
    // Waiting for the user is a safe point: nothing is written yet.
    if (d->asking) {
        d->asking = false;
        d->stoppedByCancel();
    }
}

void SyncRound::State::finish(RoundOutcome::Status status, const QString &message, const DavError &error)
{
    if (!running)
        return;
    running = false;
    outcome.status = status;
    outcome.message = message;
    outcome.error = error;
    outcome.requests = client ? client->requestCount() : 0;
    // From the event loop, not from inside a reply: the caller may delete
    // the round from it.
    QTimer::singleShot(0, self, [call = std::move(done), result = outcome] {
        if (call)
            call(result);
    });
}

bool SyncRound::State::stoppedByCancel()
{
    if (!cancelled)
        return false;
    finish(RoundOutcome::Status::failed, QStringLiteral("the sync was cancelled"));
    return true;
}

bool SyncRound::State::stop(Stop at)
{
    if (stopHook() && stopHook()(at)) {
        finish(RoundOutcome::Status::failed, QStringLiteral("the round was stopped"));
        return true;
    }
    return stoppedByCancel();
}

void SyncRound::State::start()
{
    if (stoppedByCancel())
        return;
    canonical = canonicalPath(taskFile);
    if (canonical.isEmpty())
        return finish(RoundOutcome::Status::failed, QStringLiteral("the folder of %1 cannot be found").arg(taskFile));
    sidePath = sideFilePath(canonical);
    if (sidePath.isEmpty())
        return finish(RoundOutcome::Status::failed, QStringLiteral("there is no state folder for the sync state"));
    const SideFileRead side = readSideFile(sidePath, canonical);
    if (side.status == SideFileRead::Status::damaged)
        return finish(RoundOutcome::Status::failed,
                      QStringLiteral("the sync state is damaged, nothing was changed: %1").arg(side.error));
    state = side.state;
    state.taskFile = canonical;
    stateRead = side.status == SideFileRead::Status::ok ? serializeSyncState(side.state) : QByteArray();

    store = std::make_unique<TaskStore>();
    sync = std::make_unique<TaskFileSync>(*store, canonical);
    const LoadResult loaded = sync->load();
    if (!loaded.nothingLost())
        return finish(RoundOutcome::Status::failed,
                      QStringLiteral("%1 cannot be read whole: %2")
                          .arg(taskFile, loaded.errorString.isEmpty() ? QStringLiteral("it holds more than the list")
                                                                      : loaded.errorString));
    loadedTasks = recordsOf(*store).tasks;
    fileTasks = loadedTasks;
    if (state.saving) {
        // The last round was cut off around its save: what it meant to
        // save, with what the file holds now merged in.
        std::vector<Task> before(state.fileBefore.begin(), state.fileBefore.end());
        std::vector<Task> after(state.fileAfter.begin(), state.fileAfter.end());
        fileTasks = mergeRecords(tasksOnly(before), tasksOnly(after), tasksOnly(loadedTasks)).merged.tasks;
        if (fileTasks.size() > size_t(MaxTasks))
            return finish(RoundOutcome::Status::failed,
                          QStringLiteral("the list would hold more than %1 tasks; nothing was changed").arg(MaxTasks));
    }

    ServerSettings settings = serverSettings(account, password);
    if (timeoutMs > 0)
        settings.timeoutMs = timeoutMs;
    // Fewer, larger fetches: a server that opens the calendar for each
    // request (Radicale) answers one of 500 items far sooner than five of 100.
    settings.multigetBatch = std::max(settings.multigetBatch, 500);
    client = std::make_unique<DavClient>(settings);
    findCalendar();
}

void SyncRound::State::findCalendar()
{
    if (!account.calendar.isEmpty()) {
        calendar = account.calendar;
        return askState();
    }
    // Found or made by an earlier round.
    if (!state.calendar.isEmpty()) {
        calendar = QUrl(state.calendar);
        return askState();
    }
    client->discover(then<Discovery>([this](Discovery found) {
        if (found.home.isEmpty() && found.calendars.size() == 1) {
            if (!found.usable().isEmpty()) {
                calendar = found.calendars.first().url;
                return askState();
            }
            return finish(RoundOutcome::Status::failed,
                          QStringLiteral("%1 is no calendar for tasks that may be written")
                              .arg(found.calendars.first().url.toDisplayString()));
        }
        if (const std::optional<QUrl> ours = tolvaneCalendar(found)) {
            calendar = *ours;
            return askState();
        }
        const QUrl url = newCalendarUrl(found);
        client->makeCalendar(url, QStringLiteral("Tolvane"), then<bool>([this, url](bool) {
                                 calendar = url;
                                 askState();
                             }));
    }));
}

void SyncRound::State::askState()
{
    if (state.calendar != calendar.toString()) {
        // Another calendar than the links were made with: a first round with it.
        if (!state.calendar.isEmpty())
            outcome.notes << note(QT_TRANSLATE_NOOP("caldav::SyncRound",
                                                    "The calendar is not the one of the last sync; "
                                                    "its tasks and the list's are joined."));
        state = SyncState();
        state.taskFile = canonical;
        state.calendar = calendar.toString();
    }
    client->collectionState(calendar, [this](DavResult<CollectionState> result) {
        if (!result) {
            const int status = result.error.status;
            if (result.error.kind == DavError::Kind::httpStatus && (status == 404 || status == 410)
                && !state.tasks.isEmpty())
                return finish(RoundOutcome::Status::needsUser,
                              QStringLiteral("the calendar %1 is gone from the server; nothing was changed")
                                  .arg(calendar.toDisplayString()),
                              result.error);
            return fail(result.error);
        }
        if (stoppedByCancel())
            return;
        collection = *result.value;
        const bool sameThere = !collection.ctag.isEmpty()
                                   ? collection.ctag == state.ctag
                                   : !collection.syncToken.isEmpty() && collection.syncToken == state.syncToken;
        std::vector<Task> linked;
        bool pending = false;
        for (const LinkedTask &link : std::as_const(state.tasks)) {
            linked.push_back(link.ours);
            pending = pending || link.etag.isEmpty();
        }
        const bool roomWaits = int(fileTasks.size()) < MaxTasks
                               && std::any_of(state.aside.begin(), state.aside.end(), [](const AsideItem &item) {
                                      return item.why == AsideItem::Why::noRoom;
                                  });
        if (sameThere && !pending && !roomWaits && !state.saving && sameRecords(tasksOnly(linked), tasksOnly(fileTasks)))
            return finish(RoundOutcome::Status::inStep);
        askChanges();
    });
}

void SyncRound::State::askChanges()
{
    client->changesSince(calendar, state.syncToken, then<Changes>([this](Changes found) {
                             changes = std::move(found);
                             fetchChanged();
                         }));
}

void SyncRound::State::fetchChanged()
{
    QHash<QString, QString> known; // path -> etag as last seen
    for (const LinkedTask &link : std::as_const(state.tasks))
        known.insert(pathKey(calendar, link.href), link.etag);
    const bool room = int(fileTasks.size()) < MaxTasks;
    for (const AsideItem &item : std::as_const(state.aside)) {
        // Beyond the list's room last time: fetched again while there is room now.
        known.insert(pathKey(calendar, item.href), item.why == AsideItem::Why::noRoom && room ? QString() : item.etag);
    }
    QStringList hrefs;
    QSet<QString> listed;
    for (const ItemRef &item : std::as_const(changes.changed)) {
        const QString key = pathKey(calendar, item.href);
        listed.insert(key);
        const auto it = known.constFind(key);
        if (it == known.constEnd() || it->isEmpty() || *it != item.etag)
            hrefs << item.href;
    }
    if (room && !changes.fullListing) {
        for (const AsideItem &item : std::as_const(state.aside)) {
            if (item.why == AsideItem::Why::noRoom && !listed.contains(pathKey(calendar, item.href))
                && !changes.removed.contains(item.href))
                hrefs << item.href;
        }
    }
    client->fetch(calendar, hrefs, then<QList<FetchedItem>>([this](const QList<FetchedItem> &items) { mergeAll(items); }));
}

void SyncRound::State::mergeAll(const QList<FetchedItem> &items)
{
    QHash<QString, const FetchedItem *> fetched;
    for (const FetchedItem &item : items)
        fetched.insert(pathKey(calendar, item.href), &item);
    QSet<QString> gone;
    for (const QString &href : std::as_const(changes.removed))
        gone.insert(pathKey(calendar, href));
    QSet<QString> listed;
    for (const ItemRef &item : std::as_const(changes.changed))
        listed.insert(pathKey(calendar, item.href));
    const auto isGone = [&](const QString &key) {
        if (const FetchedItem *item = fetched.value(key))
            return item->status == 404;
        return gone.contains(key) || (changes.fullListing && !listed.contains(key));
    };
    const auto etagOf = [&](const QString &key, const FetchedItem *item) {
        if (!item->etag.isEmpty())
            return item->etag;
        for (const ItemRef &ref : std::as_const(changes.changed))
            if (pathKey(calendar, ref.href) == key)
                return ref.etag;
        return unknownEtag;
    };

    int recurring = 0, unreadable = 0, lost = 0, onServer = 0;
    std::vector<Task> stillHeld = fileTasks;
    QSet<QString> seen;
    const auto setAside = [&](const QString &href, const QString &etag, AsideItem::Why why) {
        aside << AsideItem{href, etag, why};
    };

    // The items of the side file's tasks.
    for (int k = 0; k < state.tasks.size(); ++k) {
        const LinkedTask &link = state.tasks[k];
        const QString key = pathKey(calendar, link.href);
        seen.insert(key);
        ServerTask server{k, link.uid, link.href, link.etag, link.itemText, link.ours, link.theirs, false, false};
        const FetchedItem *item = fetched.value(key);
        if (link.etag.isEmpty()) {
            // Named before it was made: made only if the server does not have it.
            if (!item || item->status != 200) {
                server.etag.clear();
                servers.push_back(server);
                continue;
            }
        } else {
            ++onServer;
            if (isGone(key)) {
                // Lost to the list only if the file still holds it: one
                // deleted here too (as the account may have it deleted
                // there by a round cut off since) costs nothing.
                const auto held = std::find_if(stillHeld.begin(), stillHeld.end(),
                                               [&](const Task &t) { return sameTask(t, link.ours); });
                if (held != stillHeld.end()) {
                    stillHeld.erase(held);
                    ++lost;
                    if (sendShrunkBack) {
                        // Made again where it was, as a task named but not yet made.
                        server.etag.clear();
                        server.restore = true;
                        servers.push_back(server);
                    }
                }
                continue;
            }
        }
        if (!item) {
            servers.push_back(server);
            continue;
        }
        CalendarObject::Parsed parsed = CalendarObject::parse(item->data);
        const Read<Task> read = taskOf(parsed);
        if (!parsed || !parsed.object->isTodo() || parsed.object->isRecurring() || !read) {
            // Left as the side file has it until it reads as a task again.
            ++(parsed && parsed.object->isRecurring() ? recurring : unreadable);
            server.frozen = true;
            frozen << link;
            servers.push_back(server);
            continue;
        }
        if (parsed.object->isDone()) {
            setAside(link.href, etagOf(key, item), AsideItem::Why::done);
            continue;
        }
        server.etag = etagOf(key, item);
        server.text = item->data;
        server.server = *read.value;
        server.fromServer = !sameTask(*read.value, link.theirs) || link.etag.isEmpty();
        server.value = server.fromServer ? *read.value : link.ours;
        servers.push_back(server);
    }

    // Items new to the list, and those set aside before.
    std::vector<ServerTask> fresh;
    for (const AsideItem &item : std::as_const(state.aside)) {
        const QString key = pathKey(calendar, item.href);
        if (!fetched.contains(key) && !isGone(key) && !seen.contains(key)) {
            aside << item;
            seen.insert(key);
        }
    }
    for (const FetchedItem &item : items) {
        const QString key = pathKey(calendar, item.href);
        if (seen.contains(key) || item.status != 200)
            continue;
        seen.insert(key);
        const QString etag = etagOf(key, &item);
        CalendarObject::Parsed parsed = CalendarObject::parse(item.data);
        if (!parsed) {
            ++unreadable;
            setAside(item.href, etag, AsideItem::Why::unreadable);
            continue;
        }
        if (!parsed.object->isTodo()) {
            setAside(item.href, etag, AsideItem::Why::notTask);
            continue;
        }
        if (parsed.object->isRecurring()) {
            ++recurring;
            setAside(item.href, etag, AsideItem::Why::recurring);
            continue;
        }
        if (parsed.object->isDone()) {
            setAside(item.href, etag, AsideItem::Why::done);
            continue;
        }
        const Read<Task> read = readTask(*parsed.object);
        if (!read) {
            ++unreadable;
            setAside(item.href, etag, AsideItem::Why::unreadable);
            continue;
        }
        fresh.push_back({-1, parsed.object->uid(), item.href, etag, item.data, *read.value, *read.value, false, true});
    }
    // What the file holds of the server's values, in one go.
    std::vector<Task> raw;
    for (const std::vector<ServerTask> *list : {&servers, &fresh})
        for (const ServerTask &server : *list)
            if (server.fromServer)
                raw.push_back(server.value);
    const std::vector<Task> held = asFileHolds(raw);
    auto next = held.begin();
    for (std::vector<ServerTask> *list : {&servers, &fresh})
        for (ServerTask &server : *list)
            if (server.fromServer && next != held.end())
                server.value = *next++;
    // The soonest due first, so that those beyond the list's room are the latest.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const ServerTask &a, const ServerTask &b) { return dueOrder(a.value) < dueOrder(b.value); });

    if (lostMostTasks(onServer, onServer - lost) && !takeShrunk && !sendShrunkBack)
        return finish(RoundOutcome::Status::needsUser,
                      QStringLiteral("the calendar lost %1 of its %2 tasks since the last sync; nothing was changed")
                          .arg(lost)
                          .arg(onServer));
    if (recurring)
        outcome.notes << note(QT_TRANSLATE_N_NOOP("caldav::SyncRound",
                                                  "%n recurring task(s) on the server are left alone."),
                              recurring);
    if (unreadable)
        outcome.notes << note(QT_TRANSLATE_N_NOOP("caldav::SyncRound",
                                                  "%n item(s) on the server cannot be read as tasks and are left "
                                                  "alone."),
                              unreadable);

    // A first round with tasks on both sides: what they have in common is
    // told, and the answer taken, before anything is written.
    if (state.tasks.isEmpty() && !fresh.empty() && !fileTasks.empty() && firstAsk) {
        FirstSyncFound found;
        found.onServer = int(fresh.size());
        found.here = int(fileTasks.size());
        std::vector<ServerTask> probe = fresh, off;
        std::vector<Task> keptFile = fileTasks;
        const FirstSyncAnswer given = firstAnswer;
        firstAnswer = FirstSyncAnswer::merge;
        answerFirst(probe, off);
        for (const ServerTask &s : probe)
            found.alike += s.paired ? 1 : 0;
        fileTasks = std::move(keptFile);
        firstAnswer = given;
        waiting = std::move(fresh);
        asking = true;
        QPointer<SyncRound> alive(self);
        firstAsk(found, [this, alive](std::optional<FirstSyncAnswer> answer) {
            if (!alive || !asking)
                return;
            asking = false;
            if (!answer)
                return finish(RoundOutcome::Status::failed,
                              QStringLiteral("the first sync was not answered; nothing was changed"));
            firstAnswer = *answer;
            // From the event loop: the reply may come from inside the question.
            QTimer::singleShot(0, self, [this] {
                if (stoppedByCancel())
                    return;
                mergeFresh(std::move(waiting));
            });
        });
        return;
    }
    mergeFresh(std::move(fresh));
}

// Two tasks alike for a first round: the same title and due.
static bool alikeTask(const Task &a, const Task &b) { return a.title == b.title && dueOrder(a) == dueOrder(b); }

// The first round's answer, on the server's new items and the file's tasks.
void SyncRound::State::answerFirst(std::vector<ServerTask> &fresh, std::vector<ServerTask> &sendOff)
{
    if (firstAnswer == FirstSyncAnswer::takeServer) {
        // The merge with no task of the file: the server's list as it is.
        fileTasks.clear();
        return;
    }
    std::vector<char> taken(fileTasks.size(), 0);
    std::vector<ServerTask> kept;
    for (ServerTask &server : fresh) {
        size_t j = 0;
        while (j < fileTasks.size() && (taken[j] || !alikeTask(fileTasks[j], server.value)))
            ++j;
        if (j == fileTasks.size()) {
            if (firstAnswer == FirstSyncAnswer::sendLocal) {
                server.sentOff = true;
                sendOff.push_back(server);
            }
            else
                kept.push_back(server);
            continue;
        }
        taken[j] = 1;
        Task value = fileTasks[j];
        if (firstAnswer == FirstSyncAnswer::merge) {
            // Nothing of either is lost: what the list left empty the server fills.
            if (value.description.isEmpty())
                value.description = server.value.description;
            if (value.forName.isEmpty())
                value.forName = server.value.forName;
        }
        server.paired = true;
        server.here = fileTasks[j];
        server.value = value;
        fileTasks[j] = value;
        kept.push_back(server);
    }
    fresh = std::move(kept);
}

void SyncRound::State::mergeFresh(std::vector<ServerTask> fresh)
{
    std::vector<ServerTask> sendOff;
    if (state.tasks.isEmpty() && !fresh.empty() && !fileTasks.empty())
        answerFirst(fresh, sendOff);
    firstWrites = !sendOff.empty()
                  || std::any_of(fresh.begin(), fresh.end(), [](const ServerTask &s) { return s.paired; });
    // The merge; when it holds more than the list, the latest of the
    // server's new items wait on the server, untouched.
    std::vector<Task> base;
    for (const LinkedTask &link : std::as_const(state.tasks))
        base.push_back(link.ours);
    size_t takenFresh = fresh.size();
    MergeResult merge;
    std::vector<ServerTask> side;
    for (;;) {
        side.assign(servers.begin(), servers.end());
        side.insert(side.end(), fresh.begin(), fresh.begin() + qsizetype(takenFresh));
        std::vector<Task> ours;
        MergeOptions options;
        for (const ServerTask &s : side) {
            ours.push_back(s.value);
            if (s.link >= 0 && !sameTask(s.value, state.tasks[s.link].ours))
                options.edits.emplace_back(state.tasks[s.link].ours, s.value);
        }
        merge = mergeRecords(tasksOnly(base), tasksOnly(ours), tasksOnly(fileTasks), options);
        const size_t over = merge.merged.tasks.size() > size_t(MaxTasks) ? merge.merged.tasks.size() - MaxTasks : 0;
        if (over == 0)
            break;
        if (over > takenFresh)
            return finish(RoundOutcome::Status::failed,
                          QStringLiteral("the list would hold more than %1 tasks; nothing was changed").arg(MaxTasks));
        takenFresh -= over;
    }
    for (size_t i = takenFresh; i < fresh.size(); ++i)
        aside << AsideItem{fresh[i].href, fresh[i].etag, AsideItem::Why::noRoom};
    if (takenFresh < fresh.size())
        outcome.notes << note(QT_TRANSLATE_N_NOOP("caldav::SyncRound",
                                                  "%n open task(s) on the server do not fit in the list; "
                                                  "they stay on the server as they are."),
                              int(fresh.size() - takenFresh));
    servers = std::move(side);

    // Which item each task of the merge belongs to, and what the server is to be told.
    std::vector<char> referenced(servers.size(), 0);
    const auto entry = [&](const Task &value, int server, bool update) {
        Entry e;
        e.value = value;
        e.server = server;
        e.update = update;
        entries.push_back(e);
        if (server >= 0)
            referenced[size_t(server)] = 1;
    };
    using Kind = MergeChange::Kind;
    const std::vector<Task> &theirs = fileTasks;
    for (const MergeChange &change : merge.changes) {
        if (change.record != MergeRecord::Task)
            continue;
        const int s = change.ours, f = change.theirs;
        switch (change.kind) {
        case Kind::TakenOurs: // changed, added or deleted on the server only
            if (s >= 0)
                entry(servers[size_t(s)].value, s, false);
            break;
        case Kind::TakenTheirs: // changed, added or deleted in the file only
            if (f >= 0)
                entry(theirs[size_t(f)], s, true);
            else if (s >= 0) {
                finishes.push_back(s);
                referenced[size_t(s)] = 1;
            }
            break;
        case Kind::Alike:
            if (s >= 0 && f >= 0)
                entry(theirs[size_t(f)], s, false);
            break;
        case Kind::KeptBoth:
            entry(theirs[size_t(f)], -1, true);
            entry(servers[size_t(s)].value, s, false);
            outcome.notes << keptBothNote(theirs[size_t(f)]);
            break;
        case Kind::KeptAgainstDelete:
            if (s < 0) {
                entry(theirs[size_t(f)], -1, true);
                outcome.notes << keptAgainstDeleteNote(theirs[size_t(f)]);
            } else {
                entry(servers[size_t(s)].value, s, false);
                outcome.notes << restoredNote(servers[size_t(s)].value);
            }
            break;
        case Kind::Restored:
        case Kind::DroppedOurs:
            break; // not asked for
        }
    }
    for (size_t s = 0; s < servers.size(); ++s) {
        if (!referenced[s])
            entry(servers[s].value, int(s), false);
    }
    std::vector<Task> values;
    for (const Entry &e : entries)
        values.push_back(e.value);
    if (!sameRecords(tasksOnly(values), merge.merged)) {
        entries.clear();
        return finish(RoundOutcome::Status::failed, QStringLiteral("the merge could not be matched with the calendar"));
    }
    // Sent this list: the server's items not in it are ended as if deleted here.
    for (ServerTask &off : sendOff) {
        servers.push_back(off);
        finishes.push_back(int(servers.size()) - 1);
    }
    // Items made before their side-file line was written whole are made
    // again; an item paired with the list's task takes its value.
    for (Entry &e : entries) {
        if (e.server < 0)
            continue;
        const ServerTask &server = servers[size_t(e.server)];
        if ((server.etag.isEmpty() && !server.frozen) || server.paired)
            e.update = true;
    }
    const std::vector<Task> merged = merge.merged.tasks;
    fileChanged = merged.size() != loadedTasks.size()
                  || !std::equal(merged.begin(), merged.end(), loadedTasks.begin(), sameTask);
    if (fileChanged) {
        // The file's order, what the server added after.
        store->taskCount = qint16(merged.size());
        std::copy(merged.begin(), merged.end(), store->tasks.begin());
        refreshDerived(*store);
    }

    // The side file names the items to be made before any is.
    for (Entry &e : entries) {
        if (e.server < 0 && e.update) {
            LinkedTask made;
            made.href = newHref(made.uid);
            made.ours = e.value;
            made.theirs = e.value;
            e.made = made;
            making << made;
        }
    }
    if ((!making.isEmpty() || firstWrites) && !writeMaking())
        return;
    if (stop(Stop::beforeWrites))
        return;
    writesUpTo.assign(1, 0);
    for (const Entry &e : entries)
        writesUpTo.push_back(writesUpTo.back() + (e.server < 0 || e.update ? 1 : 0));
    for (size_t i = 0; i < finishes.size(); ++i)
        writesUpTo.push_back(writesUpTo.back() + 1);
    writeServer(0);
}

// Only what is written counts: a round that writes little shows nothing.
void SyncRound::State::tellProgress(size_t step)
{
    if (!progress || writesUpTo.empty() || writesUpTo.back() == 0)
        return;
    progress(writesUpTo[std::min(step, writesUpTo.size() - 1)], writesUpTo.back());
}

// A task the server changed while this round wrote it joins the list.
bool SyncRound::State::addToFile(const Task &task)
{
    if (store->taskCount >= MaxTasks) {
        finish(RoundOutcome::Status::failed, QStringLiteral("the list is full; %1 stays on the server").arg(titleOf(task)));
        return false;
    }
    store->tasks[size_t(store->taskCount)] = task;
    ++store->taskCount;
    refreshDerived(*store);
    fileChanged = true;
    return true;
}

QString SyncRound::State::newHref(QString &uid) const
{
    uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return calendar.resolved(QUrl(uid + QStringLiteral(".ics"))).path();
}

// Before an item is made, the side file names it. The other lines are as
// this round leaves them where nothing is to be written for them (the
// server's version is what the file is to hold, and the file is saved
// again by a round that finds it not saved), and as they were where the
// server is still to be written: the next round, cut off from this one,
// pairs the file's tasks with no other line than this one did.
bool SyncRound::State::writeMaking()
{
    SyncState intent;
    intent.taskFile = state.taskFile;
    intent.calendar = state.calendar;
    intent.syncToken = state.syncToken;
    intent.ctag = state.ctag;
    intent.aside = state.aside;
    const auto before = [&](int s) {
        const ServerTask &server = servers[size_t(s)];
        if (server.restore) {
            LinkedTask again = state.tasks[server.link];
            again.etag.clear(); // to be made
            intent.tasks << again;
        } else if (server.link >= 0) {
            intent.tasks << state.tasks[server.link];
        } else if (server.paired || server.sentOff) {
            // New to the list and named now, as the file and the server hold
            // it: a round cut off from this one pairs it again, never doubles it,
            // and ends one this list has not.
            LinkedTask link;
            link.uid = server.uid;
            link.href = server.href;
            link.etag = server.etag;
            link.ours = server.paired ? server.here : server.value;
            link.theirs = server.server;
            link.itemText = server.text;
            intent.tasks << link;
        }
    };
    for (const Entry &e : entries) {
        if (e.linked) {
            intent.tasks << e.made;
            continue;
        }
        if (e.server < 0) {
            intent.tasks << e.made;
            continue;
        }
        const ServerTask &server = servers[size_t(e.server)];
        if (server.frozen)
            continue;
        if (e.update || server.etag.isEmpty()) {
            before(e.server);
            continue;
        }
        LinkedTask link;
        link.uid = server.uid;
        link.href = server.href;
        link.etag = server.etag;
        link.ours = e.value;
        link.theirs = server.server;
        link.itemText = server.text;
        intent.tasks << link;
    }
    for (const int s : finishes)
        if (!servers[size_t(s)].frozen)
            before(s);
    intent.tasks.append(frozen);
    if (fileChanged) {
        intent.saving = true;
        intent.fileBefore = QList<Task>(loadedTasks.begin(), loadedTasks.end());
        intent.fileAfter = QList<Task>(store->tasks.begin(), store->tasks.begin() + store->taskCount);
    }
    const SideFileWrite written = writeSideFile(sidePath, intent);
    if (!written) {
        finish(RoundOutcome::Status::failed,
               QStringLiteral("the sync state cannot be written, nothing was changed: %1").arg(written.error));
        return false;
    }
    return true;
}

void SyncRound::State::linkEntry(Entry &entry, const ServerTask &server, const QByteArray &text, const QString &etag)
{
    LinkedTask link;
    link.uid = server.uid;
    link.href = server.href;
    link.etag = etag.isEmpty() ? unknownEtag : etag;
    link.ours = entry.value;
    CalendarObject::Parsed parsed = CalendarObject::parse(text);
    const Read<Task> read = taskOf(parsed);
    link.theirs = read ? *read.value : server.server;
    link.itemText = text;
    entry.made = link;
    entry.linked = true;
}

// The writes to the server, one entry at a time.
void SyncRound::State::writeServer(size_t next)
{
    if (stoppedByCancel())
        return;
    while (next < entries.size()) {
        tellProgress(next);
        Entry &e = entries[next];
        if (e.server >= 0 && servers[size_t(e.server)].frozen) {
            ++next;
            continue;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (e.server < 0) {
            CalendarObject item = CalendarObject::create(e.made.uid, now);
            (void)patchTask(item, e.value, now);
            return put(next, item.text(), {}, false);
        }
        const ServerTask &server = servers[size_t(e.server)];
        if (!e.update) {
            linkEntry(e, server, server.text, server.etag);
            ++next;
            continue;
        }
        if (server.etag.isEmpty()) {
            CalendarObject item = CalendarObject::create(server.uid, now);
            (void)patchTask(item, e.value, now);
            return put(next, item.text(), {}, false);
        }
        CalendarObject::Parsed parsed = CalendarObject::parse(server.text);
        if (!parsed) {
            linkEntry(e, server, server.text, server.etag);
            ++next;
            continue;
        }
        const Read<bool> patched = patchTask(*parsed.object, e.value, now);
        if (!patched || !*patched.value) {
            // What the file holds of it is what the server has: nothing to upload.
            linkEntry(e, server, server.text, server.etag);
            ++next;
            continue;
        }
        return put(next, parsed.object->text(), server.etag, false);
    }
    finishOnServer(0);
}

// The entry's task as an item of its own, named in the side file before
// it is made.
void SyncRound::State::putAsNewItem(size_t index, const QDateTime &now)
{
    Entry &e = entries[index];
    e.server = -1;
    e.made = LinkedTask();
    e.made.href = newHref(e.made.uid);
    e.made.ours = e.value;
    e.made.theirs = e.value;
    making << e.made;
    if (!writeMaking())
        return;
    CalendarObject fresh = CalendarObject::create(e.made.uid, now);
    (void)patchTask(fresh, e.value, now);
    put(index, fresh.text(), {}, true);
}

void SyncRound::State::put(size_t index, const QByteArray &text, const QString &etag, bool again)
{
    Entry &e = entries[index];
    const QString href = e.server < 0 ? e.made.href : servers[size_t(e.server)].href;
    wroteThere = true;
    client->put(itemUrl(href), text, etag, [this, index, text, href, again](DavResult<Written> result) {
        Entry &e = entries[index];
        if (!result) {
            if (result.error.kind == DavError::Kind::preconditionFailed && !again)
                return recheck(index);
            return fail(result.error);
        }
        if (e.server < 0) {
            ServerTask made{-1, e.made.uid, href, {}, {}, e.value, e.value, false, false};
            linkEntry(e, made, text, result.value->etag);
        } else {
            ServerTask &server = servers[size_t(e.server)];
            server.text = text;
            server.etag = result.value->etag.isEmpty() ? unknownEtag : result.value->etag;
            linkEntry(e, server, text, server.etag);
        }
        if (stop(Stop::afterPut))
            return;
        writeServer(index + 1);
    });
}

// A 412: someone changed (or made) the item since it was read. It is
// fetched, merged once more with what the file holds, and written again.
void SyncRound::State::recheck(size_t index)
{
    Entry &e = entries[index];
    const QString href = e.server < 0 ? e.made.href : servers[size_t(e.server)].href;
    client->fetch(calendar, {href}, then<QList<FetchedItem>>([this, index, href](const QList<FetchedItem> &items) {
        Entry &e = entries[index];
        const FetchedItem item = items.value(0);
        CalendarObject::Parsed parsed = item.status == 200 ? CalendarObject::parse(item.data) : CalendarObject::Parsed{};
        const Read<Task> read = taskOf(parsed);
        const QString etag = item.etag.isEmpty() ? unknownEtag : item.etag;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (e.server < 0 || servers[size_t(e.server)].etag.isEmpty()) {
            // A create that was done before: the item is ours, it takes the value.
            if (!read || parsed.object->isDone())
                return fail({DavError::Kind::preconditionFailed, 412,
                             QStringLiteral("%1 cannot be made on the server").arg(href)});
            if (e.server < 0) {
                ServerTask made{-1, e.made.uid, href, etag, item.data, e.value, *read.value, false, false};
                servers.push_back(made);
                e.server = int(servers.size()) - 1;
            } else {
                servers[size_t(e.server)].etag = etag;
                servers[size_t(e.server)].text = item.data;
            }
            if (!*patchTask(*parsed.object, e.value, now).value) {
                linkEntry(e, servers[size_t(e.server)], item.data, etag);
                return writeServer(index + 1);
            }
            return put(index, parsed.object->text(), etag, true);
        }
        ServerTask &server = servers[size_t(e.server)];
        if (!read || parsed.object->isDone() || parsed.object->isRecurring()) {
            // Changed here, done or gone there: the change stays, as an item of its own.
            outcome.notes << keptAgainstDeleteNote(e.value);
            return putAsNewItem(index, now);
        }
        const bool changedThere = !sameTask(*read.value, server.server);
        const Task there = asFileHolds(*read.value);
        server.etag = etag;
        server.text = item.data;
        if (changedThere && sameTask(there, e.value)) {
            server.server = *read.value;
            linkEntry(e, server, item.data, etag);
            return writeServer(index + 1);
        }
        if (changedThere) {
            // Changed differently on both: the server's version joins the
            // list, and the file's becomes an item of its own.
            outcome.notes << keptBothNote(e.value);
            server.server = *read.value;
            server.value = there;
            if (!addToFile(there))
                return;
            Entry theirs;
            theirs.value = there;
            theirs.server = e.server;
            entries.push_back(theirs);
            return putAsNewItem(index, now);
        }
        // Only what Tolvane does not own changed there: patched again.
        if (!*patchTask(*parsed.object, e.value, now).value) {
            linkEntry(e, server, item.data, etag);
            return writeServer(index + 1);
        }
        put(index, parsed.object->text(), etag, true);
    }));
}

// Tasks deleted here: done on the server, or deleted there when the account says so.
void SyncRound::State::finishOnServer(size_t next)
{
    if (stoppedByCancel())
        return;
    for (; next < finishes.size(); ++next) {
        tellProgress(entries.size() + next);
        const ServerTask &server = servers[size_t(finishes[next])];
        if (!server.frozen && !server.etag.isEmpty())
            return finishOne(next, false);
    }
    tellProgress(entries.size() + finishes.size());
    saveFile();
}

void SyncRound::State::finishOne(size_t next, bool retried)
{
    const ServerTask &server = servers[size_t(finishes[next])];
    const auto failed = [this, next, retried](const DavError &error) {
        if (error.kind == DavError::Kind::preconditionFailed && !retried)
            return recheckFinish(next);
        fail(error);
    };
    if (account.deleteOnServer) {
        wroteThere = true;
        client->remove(itemUrl(server.href), server.etag, [this, next, failed](const DavResult<bool> &result) {
            if (!result)
                return failed(result.error);
            if (!stop(Stop::afterPut))
                finishOnServer(next + 1);
        });
        return;
    }
    CalendarObject::Parsed parsed = CalendarObject::parse(server.text);
    if (!parsed)
        return finishOnServer(next + 1);
    markDone(*parsed.object, QDateTime::currentDateTimeUtc());
    wroteThere = true;
    client->put(itemUrl(server.href), parsed.object->text(), server.etag,
                [this, next, failed](DavResult<Written> result) {
                    if (!result)
                        return failed(result.error);
                    const ServerTask &server = servers[size_t(finishes[next])];
                    aside << AsideItem{server.href, result.value->etag.isEmpty() ? unknownEtag : result.value->etag,
                                       AsideItem::Why::done};
                    if (!stop(Stop::afterPut))
                        finishOnServer(next + 1);
                });
}

// A 412 on a task deleted here: changed there since, the change stays in
// the list; otherwise it is done (or deleted) once more.
void SyncRound::State::recheckFinish(size_t next)
{
    const QString href = servers[size_t(finishes[next])].href;
    client->fetch(calendar, {href}, then<QList<FetchedItem>>([this, next](const QList<FetchedItem> &items) {
        ServerTask &server = servers[size_t(finishes[next])];
        const FetchedItem item = items.value(0);
        CalendarObject::Parsed parsed = item.status == 200 ? CalendarObject::parse(item.data) : CalendarObject::Parsed{};
        const Read<Task> read = taskOf(parsed);
        if (!read || parsed.object->isDone() || parsed.object->isRecurring())
            return finishOnServer(next + 1);
        server.etag = item.etag.isEmpty() ? unknownEtag : item.etag;
        server.text = item.data;
        if (sameTask(*read.value, server.server))
            return finishOne(next, true);
        server.server = *read.value;
        server.value = asFileHolds(*read.value);
        if (!addToFile(server.value))
            return;
        Entry theirs;
        theirs.value = server.value;
        theirs.server = finishes[next];
        linkEntry(theirs, server, item.data, server.etag);
        entries.push_back(theirs);
        outcome.notes << restoredNote(theirs.value);
        finishOnServer(next + 1);
    }));
}

void SyncRound::State::saveFile()
{
    if (fileChanged) {
        // The side file first says what the file held and is to hold, so
        // that a round cut off around the save can tell which it holds.
        SyncState saving = finalState();
        saving.saving = true;
        saving.fileBefore = QList<Task>(loadedTasks.begin(), loadedTasks.end());
        saving.fileAfter = QList<Task>(store->tasks.begin(), store->tasks.begin() + store->taskCount);
        const SideFileWrite written = writeSideFile(sidePath, saving);
        if (!written)
            return finish(RoundOutcome::Status::failed,
                          QStringLiteral("the sync state cannot be written: %1").arg(written.error));
        const SyncResult saved = sync->saveChange(TaskChange{});
        if (!saved)
            return finish(RoundOutcome::Status::failed,
                          QStringLiteral("%1 could not be saved: %2").arg(taskFile, saved.save.errorString));
        if (saved.changesOnTop)
            outcome.notes << note(QT_TRANSLATE_NOOP("caldav::SyncRound",
                                                    "Another program changed %1 meanwhile; its change is kept."))
                                 .arg(taskFile);
        if (stop(Stop::afterSave))
            return;
    }
    writeState();
}

SyncState SyncRound::State::finalState() const
{
    SyncState next;
    next.taskFile = canonical;
    next.calendar = calendar.toString();
    // A full listing has no token of its own: the state's, asked before it,
    // at worst tells again what the listing saw.
    next.syncToken = changes.syncToken.isEmpty() ? collection.syncToken : changes.syncToken;
    // The ctag was asked before this round's own writes. Where it is a
    // digest of the contents, a calendar emptied again would have it back
    // and read as unchanged: after a write, the next round looks.
    next.ctag = wroteThere ? QString() : collection.ctag;
    for (const Entry &e : entries) {
        if (e.linked)
            next.tasks << e.made;
    }
    next.tasks.append(frozen);
    next.aside = aside;
    return next;
}

void SyncRound::State::writeState()
{
    const SyncState next = finalState();
    if (serializeSyncState(next) != stateRead) {
        const SideFileWrite written = writeSideFile(sidePath, next);
        if (!written)
            return finish(RoundOutcome::Status::failed,
                          QStringLiteral("the sync state cannot be written: %1").arg(written.error));
    }
    finish(RoundOutcome::Status::inStep);
}

} // namespace caldav
