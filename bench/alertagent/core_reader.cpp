// Floor for the agent's silent exit: a Qt Core program that reads the task
// file of its folder and ends. Nothing the agent does can cost less.
#include <QCoreApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile file(QStringLiteral("tasks.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    return file.readAll().isEmpty() ? 1 : 0;
}
