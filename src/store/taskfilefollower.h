#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

// Watches "tasks.txt" for other programs' writes and says when
// it may hold something new: the window then reloads. A burst of writes is
// waited out, but never for longer than MaxWaitMs, so a writer that never
// stops is still followed. Nothing is said while paused (an editor is
// open, or a save is under way); what was missed is looked at on resume.
class TaskFileFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int QuietMs = 200;   // after the last write seen
    static constexpr int MaxWaitMs = 1000; // after the first write not yet followed
    static constexpr int RetryMs = 100;   // while another program is still writing

    explicit TaskFileFollower(QObject *parent = nullptr);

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

private:
    void noticed();
    void follow();
    void watchFile();

    QString path;
    QFileSystemWatcher *watcher = nullptr;
    QTimer *timer = nullptr;
    QElapsedTimer waiting; // since the first write not yet followed
    bool missed = false;   // a write came while paused
    int paused = 0;
};
