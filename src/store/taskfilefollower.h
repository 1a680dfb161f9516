#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QFileSystemWatcher;
class QTimer;

// Watches a task file ("tasks.txt" of the current folder unless told
// another) for other programs' writes and says when it may hold something
// new: the window then reloads. A burst of writes is waited out, but never
// for longer than the longest wait, so a writer that never stops is still
// followed. Nothing is said while paused (an editor is open, or a save is
// under way); what was missed is looked at on resume.
struct FollowTimings {
    int quietMs = 200;    // after the last write seen
    int maxWaitMs = 1000; // after the first write not yet followed
    int retryMs = 100;    // while another program is still writing
};

class TaskFileFollower : public QObject {
    Q_OBJECT
public:
    using Timings = FollowTimings;
    static constexpr Timings Defaults{};

    // Whether the file may hold something new since it was last read or
    // written; for tasks.txt, the process's own sync knows (taskFileChanged).
    using Check = std::function<bool()>;

    explicit TaskFileFollower(QObject *parent = nullptr);
    TaskFileFollower(const QString &path, Timings timings, Check check, QObject *parent = nullptr);

    const Timings &timings() const { return times; }
    // Takes effect from the next write seen; for tests that wait on a
    // window's follower without its longest waits.
    void setTimings(Timings timings) { times = timings; }

    void pause();
    void resume();
    bool isPaused() const { return paused > 0; }

    // The file was not settled when followed: look again soon.
    void retrySoon();

    // Pauses for as long as it lives.
    class Pause {
    public:
        explicit Pause(TaskFileFollower *follower) : follower(follower)
        {
            if (follower)
                follower->pause();
        }
        ~Pause()
        {
            if (follower)
                follower->resume();
        }
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        TaskFileFollower *follower;
    };

signals:
    // The file may differ from what was last read or written; reloadTasks
    // tells whether it does.
    void changed();
    // The follower has looked after writes it saw (while paused it only
    // notes them, and says so with false): a test waits for this rather
    // than for the longest wait, and knows that "nothing happened" means
    // something.
    void looked(bool changed);

private:
    void noticed();
    void follow();
    void watchFile();

    QString path;
    Timings times;
    Check check;
    QFileSystemWatcher *watcher = nullptr;
    QTimer *timer = nullptr;
    QElapsedTimer waiting; // since the first write not yet followed
    bool missed = false;   // a write came while paused
    int paused = 0;
};
