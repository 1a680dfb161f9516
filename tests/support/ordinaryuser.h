#pragma once

// Permission bits stop root from nothing, and the CI runs as root. While an
// AsOrdinaryUser lives, the file system treats this process as "nobody":
// the folder and the files in it become nobody's, and what is made in it
// meanwhile is too. The file-system user is per thread, and the suites
// touch their files from this one. Run as anyone else, it does nothing.

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/fsuid.h>
#include <unistd.h>

namespace testsupport {

class AsOrdinaryUser {
public:
    explicit AsOrdinaryUser(const QString &folder)
    {
        if (::geteuid() != 0)
            return;
        constexpr uid_t nobody = 65534;
        QDir dir(folder);
        const QByteArray native = QFile::encodeName(folder);
        if (::chown(native.constData(), nobody, nobody) != 0)
            return;
        for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden)) {
            if (::chown(QFile::encodeName(dir.filePath(entry)).constData(), nobody, nobody) != 0)
                return;
        }
        ::setfsgid(nobody);
        ::setfsuid(nobody);
        switched = true;
    }
    ~AsOrdinaryUser()
    {
        if (!switched)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

private:
    bool switched = false;
};

} // namespace testsupport
