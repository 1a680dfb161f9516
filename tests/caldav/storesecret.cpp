#include <secret.h>

#include <QCoreApplication>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

// Keeps a password in the secret service as the window's account dialog
// does, for the CalDAV stage: storesecret URL USER, the password on stdin.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: caldav_storesecret URL USER < password\n", stderr);
        return 2;
    }
    const QString password = QTextStream(stdin).readLine();
    caldav::writeSecret(QUrl(QString::fromLocal8Bit(argv[1])), QString::fromLocal8Bit(argv[2]), password,
                        [](const caldav::SecretResult &result) {
                            if (!result)
                                std::fprintf(stderr, "caldav_storesecret: %s\n", qPrintable(result.error));
                            QCoreApplication::exit(result ? 0 : 1);
                        });
    return QCoreApplication::exec();
}
