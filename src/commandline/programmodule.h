#pragma once

#include <QString>
#include <QStringList>

// A module of the programs, NAME.so, which they load only when a run needs
// what it links. It lies beside the program's own resolved path
// (/proc/self/exe, so a link in bin/ to the program in libexec/ finds it),
// or, for tolvane in bin/, in the private folder beside dawnpost.
// The first of those places that holds it, or the first looked at.
[[nodiscard]] QString modulePath(const char *name);

// The places looked at for a program in `programDir`, in turn.
[[nodiscard]] QStringList modulePlaces(const QString &programDir, const char *name);
// The folder of the program's own resolved path.
[[nodiscard]] QString programDir();
