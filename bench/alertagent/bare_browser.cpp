// Baseline for the popup at capacity: a bare QTextBrowser showing a page
// file, as its bytes (Latin-1), in a frameless window of the given size.
//
// Usage: bench_alertagent_bare_browser PAGE WIDTH HEIGHT
#include <QApplication>
#include <QFile>
#include <QTextBrowser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    QFile page(QFile::decodeName(argv[1]));
    if (!page.open(QIODevice::ReadOnly))
        return 1;
    QTextBrowser browser;
    browser.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    browser.setHtml(QString::fromLatin1(page.readAll()));
    browser.setFixedSize(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt());
    browser.show();
    return app.exec();
}
