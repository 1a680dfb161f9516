// The desktop file name and the window icon from the icon theme.

#include "desktopidentity.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class tst_DesktopIdentity : public QObject {
    Q_OBJECT

    QStringList searchPaths;
    QString themeName;

private slots:
    void initTestCase()
    {
        searchPaths = QIcon::themeSearchPaths();
        themeName = QIcon::themeName();
    }

    void cleanup()
    {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
        QGuiApplication::setWindowIcon(QIcon());
    }

    void identity_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("theme"); // the user's theme; hicolor is its fallback
        QTest::addColumn<bool>("windowShown"); // else the icon comes a second later

        QTest::newRow("icon installed in hicolor, hicolor chosen") << true << "hicolor" << true;
        QTest::newRow("icon installed in hicolor, another theme chosen") << true << "tolvane-test-theme" << true;
        QTest::newRow("no icon installed leaves Qt's default") << false << "hicolor" << true;
        QTest::newRow("icon installed, no window exposed") << true << "hicolor" << false;
    }

    void identity()
    {
        QFETCH(bool, installed);
        QFETCH(QString, theme);
        QFETCH(bool, windowShown);
        // Icon themes of their own: hicolor with one icon at 32 px, as the
        // package installs it, and a user's theme without it.
        QTemporaryDir icons;
        QDir root(icons.path());
        for (const char *name : {"hicolor", "tolvane-test-theme"}) {
            QVERIFY(root.mkpath(QStringLiteral("%1/32x32/apps").arg(QLatin1String(name))));
            QFile index(root.filePath(QStringLiteral("%1/index.theme").arg(QLatin1String(name))));
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write("[Icon Theme]\nName=" + QByteArray(name) + "\nDirectories=32x32/apps\n\n"
                        "[32x32/apps]\nSize=32\nContext=Applications\nType=Threshold\n");
        }
        if (installed) {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(root.filePath(QStringLiteral("hicolor/32x32/apps/%1.png").arg(DesktopId))));
        }
        QIcon::setThemeSearchPaths({icons.path()});
        QIcon::setThemeName(theme);

        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        applyDesktopIdentity();

        // The app id at once, before any window exists; the icon's theme
        // search only once a window has been painted, off the way to it.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.tolvane.Tolvane"));
        QVERIFY(QGuiApplication::windowIcon().isNull());
        QWidget window;
        if (windowShown) {
            window.resize(100, 50);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // Shown or not, the icon is there within the fallback's second.
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::windowIcon().isNull() != installed, windowShown ? 500 : 3000);
        QTest::qWait(installed ? 0 : 200); // the look-up after the paint has run
        const QIcon icon = QGuiApplication::windowIcon();
        QCOMPARE(icon.isNull(), !installed);
        if (installed) {
            QCOMPARE(icon.pixmap(32).toImage().pixelColor(16, 16), QColor(Qt::red));
            if (windowShown)
                QCOMPARE(window.windowIcon().pixmap(32).toImage().pixelColor(16, 16), QColor(Qt::red));
        }
    }
};

QTEST_MAIN(tst_DesktopIdentity)
#include "tst_desktopidentity.moc"
