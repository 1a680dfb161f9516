// The sync's module is loaded only once an account is set: a window
// without one maps none of it, nor Qt Network.

#include "mainwindowtest.h"

#include <QFile>

using namespace mwtest;

namespace {

QByteArray mapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class tst_SyncModule : public QObject {
    Q_OBJECT

    QTemporaryDir config;

private slots:
    void initTestCase()
    {
        Environment::init();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }

    // One case for both, in this order: a module once loaded stays.
    void loadedOnlyWithAnAccount()
    {
        {
            testsupport::WorkFolder dir;
            auto window = openMainWindow(taskFile(numberedTasks(2)));
            // Past the first paint and what it queued.
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            window->repaint();
            QCoreApplication::processEvents();
            QVERIFY(!mapped().contains("tolvane_syncwindow"));
            QVERIFY(!mapped().contains("libQt6Network"));
            QVERIFY(!window->findChild<QWidget *>(QStringLiteral("lblSyncState")));
        }
        QVERIFY(QDir(config.path()).mkpath(QStringLiteral("tolvane")));
        const QString account = config.filePath(QStringLiteral("tolvane/sync.conf"));
        QVERIFY(testsupport::writeFile(account, "[Server]\nUrl=http://127.0.0.1:1/\nUser=alice\n"
                                                "PasswordCommand=/bin/echo secret\n"));
        QVERIFY(QFile::setPermissions(account, QFile::ReadOwner | QFile::WriteOwner));
        testsupport::WorkFolder dir;
        auto window = openMainWindow(taskFile(numberedTasks(2)));
        QTRY_VERIFY(mapped().contains("tolvane_syncwindow.so"));
        // Its first round says so under the list.
        QTRY_VERIFY(window->findChild<QWidget *>(QStringLiteral("lblSyncState")));
    }
};

QTEST_MAIN(tst_SyncModule)
#include "tst_syncmodule.moc"
