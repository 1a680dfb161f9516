// For comparison only: the bare window with one line of text and a button,
// so that it pays for fonts and the style as any window with text does.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    QLabel label(QStringLiteral("<h1>Some text</h1>"), &window);
    label.move(10, 40);
    QPushButton button(QStringLiteral("&Button"), &window);
    window.show();
    return app.exec();
}
