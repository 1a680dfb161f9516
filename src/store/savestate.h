#pragma once

#include <QByteArray>
#include <QString>

// What a save keeps beside the program's state ($XDG_STATE_HOME/tolvane, or
// ~/.local/state/tolvane), away from the folder of the file it writes: the
// name of its temporary file while it writes one, and the previous contents
// while it writes a file in place. A later start can then tell a killed
// save's leftovers from copies the user made, and put a cut file back.
namespace savestate {

// $XDG_STATE_HOME/tolvane, or ~/.local/state/tolvane; empty when neither
// is an absolute path. The reminder and the calendar link keep theirs there.
QString folderPath();

// The state folder, opened without following a link and made (0700) where
// missing; -1 when there is none to be had: no home, a link, a folder of
// another user or one that others may write.
int openFolder();

// While it lives, the temporary file open as `fd` is noted as a save's own.
class TemporaryNote {
public:
    explicit TemporaryNote(int fd);
    ~TemporaryNote();
    TemporaryNote(const TemporaryNote &) = delete;
    TemporaryNote &operator=(const TemporaryNote &) = delete;

private:
    int folder = -1;
    QByteArray name;
};

// Removes the temporary files beside `path` that a save noted and that no
// process has open any more: what a killed save left. Returns how many.
int removeNotedTemporaries(const QString &path);

// While it lives, what `path` holds now is kept beside the state, synced,
// for a write in place that cuts the file first: a later start puts it
// back when that write did not finish. done() once the write is complete.
class PreviousContents {
public:
    PreviousContents(const QString &path, qint64 newSize);
    ~PreviousContents();
    PreviousContents(const PreviousContents &) = delete;
    PreviousContents &operator=(const PreviousContents &) = delete;

    bool kept() const { return folder >= 0 && !name.isEmpty(); }
    const QByteArray &bytes() const { return previous; }
    void done();

private:
    int folder = -1;
    QByteArray name;
    QByteArray previous;
};

// A file that a write in place left cut (the program was killed, the
// machine went down) is put back from what was kept; what was kept for a
// write that did finish is dropped. True when the file was put back.
bool restoreCutFile(const QString &path);

} // namespace savestate
