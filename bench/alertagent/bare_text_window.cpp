// For comparison only: the bare window with one line of text and a button,
// so that it pays for fonts and the style as any window with text does.
// 640 x 480 unless a width and a height are given.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    const QStringList size = QApplication::arguments().mid(1);
    window.resize(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(640, 480));
    QLabel label(QStringLiteral("<h1>Some text</h1>"), &window);
    label.move(10, 40);
    QPushButton button(QStringLiteral("&Button"), &window);
    window.show();
    return app.exec();
}
