// Baseline for the popup: a Qt Widgets program that shows one empty window,
// 640 x 480 unless a width and a height are given (the main window's, say).
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    const QStringList size = QApplication::arguments().mid(1);
    window.resize(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(640, 480));
    window.show();
    return app.exec();
}
