#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A folder of the user's own for a small state: opened without following a
// link, and used only when it belongs to this user and nobody else may
// write in it, so that no one can swap a file in it for a link to another.
// Files in it are read and replaced by name, never through a link.
class StateFolder {
public:
    StateFolder() = default;
    StateFolder(StateFolder &&other) noexcept;
    StateFolder &operator=(StateFolder &&other) noexcept;
    StateFolder(const StateFolder &) = delete;
    StateFolder &operator=(const StateFolder &) = delete;
    ~StateFolder();

    // Opens `path`; with `create`, the missing folders on the way to it are
    // made first, each of mode 0700. `why` receives the reason of a refusal.
    [[nodiscard]] static StateFolder open(const QString &path, bool create, QString *why = nullptr);

    bool isOpen() const { return fd >= 0; }
    QString path() const { return folderPath; }
    QString filePath(const char *name) const;

    struct Read {
        bool exists = false;
        QByteArray bytes;
        QString error; // why it was not read; empty when read or absent
    };
    // The regular file `name`, at most `maxBytes` of it: a link, a pipe or
    // a device in its place is an error, not followed or waited on.
    Read read(const char *name, qint64 maxBytes) const;

    // Replaces `name` with a new file of mode 0600, whatever the old one
    // was: written beside it, flushed to the disk, then renamed over it.
    [[nodiscard]] bool write(const char *name, const QByteArray &bytes, QString *why = nullptr) const;

    bool remove(const char *name) const;

    int descriptor() const { return fd; }

private:
    int fd = -1;
    QString folderPath;
};

// A turn on a state: a lock on a file in the folder, held for as long as the
// object lives. Another process learns who holds it.
class StateTurn {
public:
    StateTurn() = default;
    StateTurn(StateTurn &&other) noexcept;
    StateTurn &operator=(StateTurn &&other) noexcept;
    StateTurn(const StateTurn &) = delete;
    StateTurn &operator=(const StateTurn &) = delete;
    ~StateTurn();

    // The turn when nobody holds it; otherwise none, with the holder's
    // process id in `holder` (0 when it cannot be told).
    [[nodiscard]] static StateTurn take(const StateFolder &folder, const char *name, pid_t *holder = nullptr);

    bool isTaken() const { return fd >= 0; }
    void release();

private:
    int fd = -1;
};
