#include "messages.h"

#include <QMessageBox>

void warnNotSaved(QWidget *parent, const QString &why)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tolvane"),
                    QStringLiteral("\"tasks.txt\" could not be saved.\r\n%1").arg(why), QMessageBox::Ok, parent);
    box.exec();
}
