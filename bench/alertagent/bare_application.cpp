// Baseline for the agent's quiet start: a Qt Widgets program that only
// creates its application object and quits.
#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return 0;
}
