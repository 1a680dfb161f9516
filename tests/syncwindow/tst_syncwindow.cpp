// When the window syncs and what it shows of it, with rounds that answer
// as the test says: the quiet line, what is told once, no round while an
// editor is open, a round after a save, the list kept across a round that
// wrote the file, and Ctrl+Q in the middle of one.

#include "../mainwindow/mainwindowtest.h"

#include "syncwindow.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

using namespace mwtest;
using caldav::DavError;
using caldav::RoundOutcome;

namespace {

// Declared ahead because running() holds pointers to the stubs, while the stub's own constructor
// and destructor call running().
struct StubRound;
// The stubs alive at the moment, oldest first, so back() is the round made last. The pointers own
// nothing: each stub belongs to whoever got it from the factory in stubLoader.
std::vector<StubRound *> &running()
{
    static std::vector<StubRound *> rounds;
    return rounds;
}
// Counts the rounds asked of the factory since init(), those already answered and gone included.
// Returned by reference so that init() can set it back to 0.
int &roundsMade()
{
    static int count = 0;
    return count;
}
// Counts calls of cancel() over all stubs since init().
int &cancels()
{
    static int count = 0;
    return count;
}

// A round that does nothing by itself: run() just keeps the callback, so the round stays under way
// until the test calls answer(). What the window hands it (the question, the progress callback,
// the choice about lost tasks) is kept in the open for the tests to use or compare.
struct StubRound : syncwindow::Round {
    std::function<void(RoundOutcome)> done;
    StubRound() { running().push_back(this); }
    // The search cannot miss, since the constructor put this pointer in.
    ~StubRound() override { running().erase(std::find(running().begin(), running().end(), this)); }
    void run(std::function<void(RoundOutcome)> answer) override { done = std::move(answer); }
    // Counted and nothing more: a cancelled round still waits for its answer, and the test has to
    // give it.
    void cancel() override { ++cancels(); }
    FirstSyncQuestion ask;
    std::function<void(int, int)> progress;
    // The value a test reads if the window never said anything about lost tasks.
    Lost lost = Lost::ask;
    void setFirstSyncQuestion(const FirstSyncQuestion &question) override { ask = question; }
    void setProgress(const std::function<void(int, int)> &told) override { progress = told; }
    void setLost(Lost given) override { lost = given; }
};

// The sync object made last by stubLoader, for tests that need its timer or syncNow(). It is not
// owned here, and opening another window replaces the pointer.
syncwindow::SyncWindow *&lastSync()
{
    static syncwindow::SyncWindow *sync = nullptr;
    return sync;
}

// Given to frmMain in place of the real loader. It builds a real SyncWindow and swaps out just the
// rounds, so the timers, the line and the boxes under test are the program's own.
WindowSync *stubLoader(WindowSyncHost *host, QString *)
{
    syncwindow::Timing timing;
    // Short enough that a test can wait 50 or 60 ms and be sure that a delayed round would have
    // started by then.
    timing.afterSaveMs = 20;
    timing.editorRetryMs = 20;
    return lastSync() = new syncwindow::SyncWindow(
        host,
        [](const caldav::Account &, const QString &password, const QString &taskFile) {
            // The account's password and this folder's task file.
            if (password != QLatin1String("secret") || !taskFile.endsWith(QLatin1String("/tasks.txt")))
                qFatal("a round with the wrong password or file");
            // Counted when the round is made, before it is run.
            ++roundsMade();
            return std::make_unique<StubRound>();
        },
        timing);
}

// Builds an answer with just the parts the window decides by. With the kind left out, the outcome
// carries no error kind, which for needsUser and failed leads to other texts than an outcome with
// one.
RoundOutcome outcome(RoundOutcome::Status status, DavError::Kind kind = DavError::Kind::none)
{
    RoundOutcome result;
    result.status = status;
    result.error.kind = kind;
    result.message = QStringLiteral("what the engine said");
    return result;
}

// Answers the round under way.
void answer(const RoundOutcome &result)
{
    // There must be a round under way; back() on an empty list is undefined.
    StubRound *round = running().back();
    // Moved out of the stub before the call, because the answer may make the window destroy the
    // round, and the callback must not go with it while it runs.
    std::function<void(RoundOutcome)> done = std::move(round->done);
    done(result);
}

// Names the widget and its size in a failure message.
QString describe(const QWidget *w) { return w->objectName() + QStringLiteral(" %1x%2").arg(w->width()).arg(w->height()); }

} // namespace

Q_DECLARE_METATYPE(RoundOutcome)

class tst_SyncWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::WorkFolder> dir;
    // One folder for the whole class; init() writes the account into it anew for each test.
    QTemporaryDir config;
    std::unique_ptr<frmMain> window;

    // The line as the user would see it: a label that is missing or hidden gives an empty string,
    // the same as no line at all.
    QString stateLine() const
    {
        const auto *label = window->findChild<QLabel *>(QStringLiteral("lblSyncState"));
        return label && label->isVisibleTo(window.get()) ? label->text() : QString();
    }
    // Counts just the boxes still on screen, so one that was closed but not yet deleted does not
    // add to it.
    int notesShown() const
    {
        int shown = 0;
        for (const QMessageBox *box : window->findChildren<QMessageBox *>(QStringLiteral("syncNote")))
            shown += box->isVisible() ? 1 : 0;
        return shown;
    }
    // Opens the window on numbered tasks and returns with the first round made and not yet
    // answered. Most tests therefore begin by answering that round, and count theirs from 1.
    void openWithAccount(int tasks = 3)
    {
        window = openMainWindow(taskFile(numberedTasks(tasks)));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The first round starts after the first paint, once the password command answered.
        QTRY_COMPARE(roundsMade(), 1);
        QCOMPARE(stateLine(), QStringLiteral("Syncing..."));
    }
    static syncwindow::SyncWindow *sync() { return lastSync(); }

private slots:
    void initTestCase()
    {
        Environment::init();
        // Has to be in place before the first window is opened, or the real loader would be used.
        frmMain::setSyncLoader(stubLoader);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        // The folder has to exist before init() writes the account, since writing a file does not
        // make its folder.
        QDir(config.path()).mkpath(QStringLiteral("tolvane"));
    }

    void init()
    {
        // The command prints the password that stubLoader insists on. Its output ends with a
        // newline, which must be gone before the two are compared. The address is never called,
        // since the stub rounds use no network.
        QVERIFY(testsupport::writeFile(config.filePath(QStringLiteral("tolvane/sync.conf")),
                                       "[Server]\nUrl=http://127.0.0.1:1/\nUser=alice\n"
                                       "PasswordCommand=/bin/echo secret\n"));
        QFile::setPermissions(config.filePath(QStringLiteral("tolvane/sync.conf")),
                              QFile::ReadOwner | QFile::WriteOwner);
        dir = std::make_unique<testsupport::WorkFolder>(testsupport::WorkFolder::Store::Fresh);
        QVERIFY(dir->isValid());
        // The counters are statics that outlive a test, and the tests compare exact numbers, so
        // each row has to start from 0.
        roundsMade() = 0;
        cancels() = 0;
        Environment::ends() = 0;
    }

    void cleanup()
    {
        // The window goes first, while its task folder is still there, and must take its rounds
        // with it: a stub left in the list would be a round nobody destroyed.
        window.reset();
        QVERIFY(running().empty());
        dir.reset();
    }

    void theQuietLine_data()
    {
        QTest::addColumn<RoundOutcome>("result");
        QTest::addColumn<QString>("line"); // how it starts
        // Whether a note box comes up beside the line.
        QTest::addColumn<bool>("told");
        QTest::addColumn<bool>("roundsGoOn"); // the quarter-hourly round still runs
        using S = RoundOutcome::Status;
        using K = DavError::Kind;
        QTest::newRow("in step") << outcome(S::inStep) << "In step with the server at " << false << true;
        QTest::newRow("unreachable") << outcome(S::failed, K::unreachable)
                                     << "Server unreachable: your tasks are kept here and sent when it answers"
                                     << false << true;
        // A time-out has to be treated just like a server that does not answer: same line, no
        // note, and the rounds go on.
        QTest::newRow("a time-out is unreachable") << outcome(S::failed, K::timeout) << "Server unreachable: " << false
                                                   << true;
        // Trying again would not help until the user acts, so it is told once and the timed rounds
        // stop.
        QTest::newRow("the password refused") << outcome(S::failed, K::passwordRefused)
                                              << "Not syncing: the server refused the password" << true << false;
        QTest::newRow("a certificate that changed") << outcome(S::failed, K::untrusted)
                                                    << "Not syncing: the server's certificate" << true << false;
        // Asked with a box of its own (lostTasks), not told.
        QTest::newRow("a calendar that lost most of its tasks")
            << outcome(S::needsUser) << "Sync stopped at " << false << false;
        // The same status as the row before; the kind of the error is what turns the question
        // about lost tasks into a note.
        QTest::newRow("a calendar that is gone")
            << outcome(S::needsUser, K::httpStatus) << "Sync stopped at " << true << false;
        // Told, yet the rounds go on: the next answer may be readable.
        QTest::newRow("an answer that cannot be read")
            << outcome(S::failed, K::badAnswer) << "The last sync failed at " << true << true;
    }

    // Takes one outcome through up to three rounds: the first, one from the timer if the rounds go
    // on, and one from Sync Now. The last is answered in step, and the line must then have left
    // the trouble behind.
    void theQuietLine()
    {
        QFETCH(RoundOutcome, result);
        QFETCH(QString, line);
        QFETCH(bool, told);
        QFETCH(bool, roundsGoOn);
        openWithAccount();
        answer(result);
        QVERIFY2(stateLine().startsWith(line), qPrintable(stateLine()));
        // Shown whole: a line too long for the window wraps.
        const auto *label = window->findChild<QLabel *>(QStringLiteral("lblSyncState"));
        // Tried repeatedly, because the layout may make room for the wrapped line after the text
        // has changed.
        QTRY_VERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(describe(label)));
        // The corner is put into the window's coordinates first, since the label's own rect()
        // starts at 0,0 wherever it lies.
        QVERIFY(window->rect().contains(label->mapTo(window.get(), label->rect().bottomRight())));
        QCOMPARE(notesShown(), told ? 1 : 0);
        // The next round unasked: told again only once a round is in step.
        QMetaObject::invokeMethod(sync()->findChild<QTimer *>(QStringLiteral("every")), "timeout");
        // The signal is sent whether or not the timer runs, so a count that stays at 1 is not just
        // the effect of a stopped timer.
        QCOMPARE(roundsMade(), roundsGoOn ? 2 : 1);
        if (roundsGoOn) {
            answer(result);
            // The first note is still on screen, so telling it again would make two.
            QCOMPARE(notesShown(), told ? 1 : 0);
        }
        // Sync Now asks again whatever waited for the user; after a refused
        // password, for the password first.
        bool asked = false;
        // Made before Sync Now is triggered, so that it is ready when the question for the
        // password comes. In the other rows no question may come, and asked stays false.
        ModalAnswer password([&](QWidget *modal) {
            auto *question = qobject_cast<QInputDialog *>(modal);
            if (!question)
                return false;
            asked = true;
            // Any other password would end the run in stubLoader.
            question->setTextValue(QStringLiteral("secret"));
            question->accept();
            return true;
        });
        action(*window, "menu_syncnow")->trigger();
        // With timed rounds: the first, the timer's and this one make 3. Without them the timer
        // added none, so it is 2.
        QTRY_COMPARE(roundsMade(), roundsGoOn ? 3 : 2);
        QCOMPARE(asked, result.error.kind == DavError::Kind::passwordRefused);
        QCOMPARE(stateLine(), QStringLiteral("Syncing..."));
        answer(outcome(RoundOutcome::Status::inStep));
        QVERIFY(stateLine().startsWith(QLatin1String("In step with the server at ")));
    }

    // Both sides hold tasks: the first round asks how they join, and only
    // the user's answer goes to it.
    void firstSyncPreview_data()
    {
        QTest::addColumn<QString>("button"); // empty: Return
        // An int and not the enum, so that -1 can stand for no answer.
        QTest::addColumn<int>("answer");     // -1: none
        QTest::newRow("Return merges") << QString() << int(caldav::FirstSyncAnswer::merge);
        QTest::newRow("merge") << "merge" << int(caldav::FirstSyncAnswer::merge);
        QTest::newRow("take the server's list") << "takeServer" << int(caldav::FirstSyncAnswer::takeServer);
        QTest::newRow("send my list") << "sendLocal" << int(caldav::FirstSyncAnswer::sendLocal);
        QTest::newRow("cancel: no answer, asked again on Sync Now") << "cancel" << -1;
    }

    void firstSyncPreview()
    {
        QFETCH(QString, button);
        // This local hides the function answer(), which is why the calls below are written
        // ::answer.
        QFETCH(int, answer);
        openWithAccount();
        // The test plays the engine's part: it calls the question the window gave to the round, as
        // a real round would on finding tasks on both sides.
        StubRound *round = running().back();
        QVERIFY(round->ask);
        // The outer optional tells whether the window has replied at all, the inner one whether
        // the user chose something. Cancel is a reply without a choice. It is shared so that the
        // callback may be called, or kept, after this line.
        auto given = std::make_shared<std::optional<std::optional<caldav::FirstSyncAnswer>>>();
        // In the order of the text checked below: 5 on the server, 3 here, 2 alike.
        round->ask(caldav::FirstSyncFound{5, 3, 2},
                   [given](std::optional<caldav::FirstSyncAnswer> reply) { *given = reply; });
        auto *box = window->findChild<QMessageBox *>(QStringLiteral("firstSyncQuestion"));
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QVERIFY2(box->text().contains(QLatin1String("5 open task(s) on the server and 3 here, 2 of them alike")),
                 qPrintable(box->text()));
        QVERIFY(!box->accessibleName().isEmpty());
        // Return presses the default button, which has to be the merge.
        if (button.isEmpty())
            QTest::keyClick(box, Qt::Key_Return);
        else
            control<QPushButton>(*box, button.toLatin1().constData())->click();
        QTRY_VERIFY(given->has_value());
        // The three stars go through the shared pointer, the outer optional and the inner one to
        // the answer itself.
        QCOMPARE((*given)->has_value() ? int(***given) : -1, answer);
        if (answer >= 0) {
            ::answer(outcome(RoundOutcome::Status::inStep));
            QVERIFY(stateLine().startsWith(QLatin1String("In step with the server at ")));
            return;
        }
        ::answer(outcome(RoundOutcome::Status::failed));
        // The round ended as failed, but because the user gave no answer, so the line must not
        // speak of a failure and no note may come up.
        QVERIFY2(stateLine().startsWith(QLatin1String("Not syncing yet")), qPrintable(stateLine()));
        QCOMPARE(notesShown(), 0);
        // The timer must not bring the question back by itself; Sync Now, triggered next, does
        // start a round.
        QMetaObject::invokeMethod(sync()->findChild<QTimer *>(QStringLiteral("every")), "timeout");
        QCOMPARE(roundsMade(), 1);
        action(*window, "menu_syncnow")->trigger();
        QTRY_COMPARE(roundsMade(), 2);
        ::answer(outcome(RoundOutcome::Status::inStep));
    }

    void aLargeRoundShowsItsProgress()
    {
        openWithAccount();
        StubRound *round = running().back();
        // Five tasks are too few for a progress window.
        round->progress(0, 5);
        QVERIFY(!window->findChild<QProgressDialog *>(QStringLiteral("syncProgress")));
        // Ten of fifty are enough; the numbers have to reach the window as they were given.
        round->progress(10, 50);
        auto *shown = window->findChild<QProgressDialog *>(QStringLiteral("syncProgress"));
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(shown->value(), 10);
        QCOMPARE(shown->maximum(), 50);
        QVERIFY(!shown->accessibleName().isEmpty());
        // Not modal: the window still takes clicks and keys.
        QVERIFY(!QApplication::activeModalWidget());
        // Found by type alone, which relies on Cancel being the one push button in the progress
        // window.
        QPushButton *cancel = shown->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
        QCOMPARE(cancels(), 1);
        // The stub does not end on cancel(), so the test answers as a stopped round would.
        answer(outcome(RoundOutcome::Status::failed));
        // The window has to be deleted, not just hidden, and that may take a turn of the event
        // loop.
        QTRY_VERIFY(!window->findChild<QProgressDialog *>(QStringLiteral("syncProgress")));
        // The same outcome would otherwise read as a failed sync; that the user stopped it makes
        // the difference.
        QVERIFY2(stateLine().startsWith(QLatin1String("Sync cancelled at ")), qPrintable(stateLine()));
        QCOMPARE(notesShown(), 0);
    }

    // The calendar lost most of its tasks: the user says which side is right.
    void aCalendarThatLostMostOfItsTasks_data()
    {
        using Lost = syncwindow::Round::Lost;
        QTest::addColumn<QString>("button"); // empty: Return
        // An int and not the enum, so that -1 can stand for no round.
        QTest::addColumn<int>("next");       // what the next round is told; -1: no round
        QTest::newRow("Return sends the list back") << QString() << int(Lost::sendBack);
        QTest::newRow("take the deletions") << "takeDeletions" << int(Lost::take);
        QTest::newRow("leave it: rounds wait") << "leaveIt" << -1;
    }

    void aCalendarThatLostMostOfItsTasks()
    {
        QFETCH(QString, button);
        QFETCH(int, next);
        openWithAccount();
        // needsUser without an error kind is what brings up the question instead of a note.
        answer(outcome(RoundOutcome::Status::needsUser));
        auto *box = window->findChild<QMessageBox *>(QStringLiteral("lostTasksQuestion"));
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(box->text().contains(QLatin1String("lost most of its tasks")));
        QCOMPARE(notesShown(), 0);
        // Return presses the default button, which has to be the one that deletes nothing here.
        if (button.isEmpty())
            QTest::keyClick(box, Qt::Key_Return);
        else
            control<QPushButton>(*box, button.toLatin1().constData())->click();
        if (next < 0) {
            // Longer than the 20 ms after which a delayed round would start.
            QTest::qWait(30);
            QCOMPARE(roundsMade(), 1);
            return;
        }
        QTRY_COMPARE(roundsMade(), 2);
        // Read from the new round, which the window must have told of the choice.
        QCOMPARE(int(running().back()->lost), next);
        answer(outcome(RoundOutcome::Status::inStep));
        // Said for that round only.
        action(*window, "menu_syncnow")->trigger();
        QTRY_COMPARE(roundsMade(), 3);
        // The choice must not carry over, or a later loss would be settled without asking.
        QCOMPARE(running().back()->lost, syncwindow::Round::Lost::ask);
        answer(outcome(RoundOutcome::Status::inStep));
    }

    void notesOfARoundInStepAreTold()
    {
        openWithAccount();
        RoundOutcome result = outcome(RoundOutcome::Status::inStep);
        // A round may end well and still have something to tell, so the note depends on these
        // lines and not just on the status.
        result.notes << QStringLiteral("\"Call Bob\" was changed here and there: both kept");
        answer(result);
        QCOMPARE(notesShown(), 1);
        const auto *box = window->findChild<QMessageBox *>(QStringLiteral("syncNote"));
        QVERIFY(box->detailedText().contains(QLatin1String("Call Bob")));
        // Told without a modal box: the window still takes the keyboard.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void oneRoundAtATime()
    {
        openWithAccount();
        action(*window, "menu_syncnow")->trigger();
        action(*window, "menu_syncnow")->trigger();
        // Neither trigger may start a second round beside the one still unanswered.
        QCOMPARE(running().size(), size_t(1));
        answer(outcome(RoundOutcome::Status::inStep));
        // What was asked meanwhile comes once, after it.
        QTRY_COMPARE(roundsMade(), 2);
        answer(outcome(RoundOutcome::Status::inStep));
        // Two requests came in during the round, but they make one round together; this wait gives
        // a wrong third one time to show up.
        QTest::qWait(50);
        QCOMPARE(roundsMade(), 2);
    }

    void aSaveSyncsSoonAfter()
    {
        openWithAccount();
        // Answered first, so that the round after the deletion is due to the save and not to a
        // request that was waiting.
        answer(outcome(RoundOutcome::Status::inStep));
        taskList(*window)->select(1);
        window->deleteTask();
        QTRY_COMPARE(roundsMade(), 2);
        answer(outcome(RoundOutcome::Status::inStep));
    }

    void noRoundWhileAnEditorIsOpen()
    {
        openWithAccount();
        answer(outcome(RoundOutcome::Status::inStep));
        // Noted here and checked after the editor has closed: QVERIFY returns without a value,
        // which a lambda that returns bool does not allow.
        bool sawNoRound = false;
        ModalAnswer cancel([&](QWidget *modal) {
            if (modal->objectName() != QLatin1String("frmTask"))
                return false;
            sync()->syncNow();
            // Three times the 20 ms between two tries, so the window has met the open editor more
            // than once.
            QTest::qWait(60);
            sawNoRound = roundsMade() == 1;
            QMetaObject::invokeMethod(modal, "reject");
            return true;
        });
        // Returns once the editor has been closed by the answer above, so both results can be
        // checked right after it.
        action(*window, "menu_new")->trigger();
        QVERIFY(cancel.done);
        QVERIFY(sawNoRound);
        // Once it is closed, the round that waited starts.
        QTRY_COMPARE(roundsMade(), 2);
        answer(outcome(RoundOutcome::Status::inStep));
    }

    // The round writes the file as another program; the window follows it
    // and keeps the task selected and the list where it was.
    void theListKeepsItsPlaceAcrossARound()
    {
        // Enough tasks for the list to scroll.
        openWithAccount(30);
        QScrollBar *bar = control<QScrollBar>(*window, "vscroll");
        // The middle leaves room on both sides, so a jump to the top or the bottom would show.
        bar->setValue(bar->maximum() / 2);
        const int place = bar->value();
        taskList(*window)->select(20);
        // Kept by title, since an index could point at another task once the file is read again.
        const QString selected = taskList(*window)->selectedTask()->title;
        {
            // A task from the phone, due last: no row moves.
            auto store = std::make_unique<TaskStore>();
            // A second store and sync on the same file stand for the other program; the window's
            // own store is not touched.
            TaskFileSync other(*store, QString::fromLatin1(TaskFileName));
            QVERIFY(other.load().loaded());
            // Takes the first free place and counts it in one step: with 30 tasks it is index 30
            // and the count becomes 31.
            Task &phone = store->tasks[store->taskCount++];
            phone.title = QStringLiteral("From the phone");
            phone.year = 2030;
            phone.month = 1;
            phone.day = 1;
            QVERIFY(other.saveChange(TaskChange::added(phone)));
        }
        answer(outcome(RoundOutcome::Status::inStep));
        // The cast is there because QCOMPARE wants both sides of the same type.
        QTRY_COMPARE(taskStore().taskCount, qint16(31));
        // One title label more than there are tasks: 32 for 31.
        QTRY_COMPARE(labels(*window, "lblTitle")->count(), 32);
        QVERIFY(taskList(*window)->selectedTask());
        QCOMPARE(taskList(*window)->selectedTask()->title, selected);
        QCOMPARE(bar->value(), place);
    }

    // Remove ends the sync: the round under way stops, the line goes, and
    // the account's file with it; the task file stays as it is.
    void removeEndsTheSync()
    {
        const QString account = config.filePath(QStringLiteral("tolvane/sync.conf"));
        openWithAccount();
        // Kept as bytes, so that even a rewrite with the same tasks but other text would show.
        const QByteArray tasks = readTaskFile();
        ModalAnswer remove([](QWidget *modal) {
            if (modal->objectName() != QLatin1String("frmSync"))
                return false;
            // Set up before the click on Remove, which opens a question and does not return until
            // it is answered; the event loop of that question runs this timer.
            QTimer::singleShot(0, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Yes)->click();
            });
            control<QPushButton>(*modal, "cmdRemove")->click();
            return true;
        });
        action(*window, "menu_sync")->trigger();
        QVERIFY(remove.done);
        QVERIFY(!QFile::exists(account));
        // The round under way was told to stop once, although it has not answered yet.
        QCOMPARE(cancels(), 1);
        QCOMPARE(stateLine(), QString());
        QCOMPARE(readTaskFile(), tasks);
        // No round comes after it, asked or not.
        answer(outcome(RoundOutcome::Status::failed));
        QCOMPARE(stateLine(), QString());
        QCOMPARE(notesShown(), 0);
        window->deleteTask();
        // A deletion is saved and would start a round 20 ms later; three times as long shows that
        // none comes.
        QTest::qWait(60);
        QCOMPARE(roundsMade(), 1);
    }

    void ctrlQInTheMiddleOfARoundQuitsAtOnce()
    {
        openWithAccount();
        // The first round is still unanswered at this point.
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        // Ended without waiting for the server; the round was told to stop.
        QCOMPARE(Environment::ends(), 1);
        QCOMPARE(cancels(), 1);
        // A round that still answers changes nothing on the way out.
        answer(outcome(RoundOutcome::Status::failed, DavError::Kind::unreachable));
        QCOMPARE(stateLine(), QStringLiteral("Syncing..."));
        QCOMPARE(notesShown(), 0);
    }
};

QTEST_MAIN(tst_SyncWindow)
#include "tst_syncwindow.moc"
