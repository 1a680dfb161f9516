#pragma once

#include <QByteArray>
#include <QString>

// What a save keeps beside the program's state ($XDG_STATE_HOME/tolvane, or
// ~/.local/state/tolvane), away from the folder of the file it writes: the
// name of its temporary file while it writes one, and the previous contents
// while it writes a file in place. A later start can then tell a killed
// save's leftovers from copies the user made, and put a cut file back.
namespace savestate {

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

} // namespace savestate
