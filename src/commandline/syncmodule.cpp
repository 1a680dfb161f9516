/*
 * Hands the run to the sync module: it is located, loaded and its entry resolved, and the first
 * step to fail leaves the reason that is printed.
 */
#include "syncmodule.h"

#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

int runSyncModule(const ProgramInfo &program, int &argc, char **argv)
{
    const QString path = modulePath(SyncModuleName);
    QString why;
    QLibrary module(path);
    SyncEntry entry = nullptr;
    if (!QFileInfo::exists(path))
        why = QStringLiteral("%1.so is not installed (looked for %2)")
                  .arg(QLatin1String(SyncModuleName),
                       modulePlaces(programDir(), SyncModuleName).join(QLatin1String(" and ")));
    else if (!module.load())
        why = module.errorString();
    else if (!(entry = reinterpret_cast<SyncEntry>(module.resolve(SyncEntryName))))
        why = QStringLiteral("%1 has no %2()").arg(path, QLatin1String(SyncEntryName));
    if (!entry) {
        // simplified() folds line breaks in the loader's text, keeping the message to one line.
        std::fprintf(stderr, "%s: cannot sync: %s\n", qPrintable(program.name), qPrintable(why.simplified()));
        return 1;
    }
    // QLibrary's destructor does not unload, so the module stays mapped after this returns.
    return entry(&argc, argv);
}
