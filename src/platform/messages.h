#pragma once

#include <QString>

class QWidget;

// The one warning the editors and Delete give: the file could not be saved.
void warnNotSaved(QWidget *parent, const QString &why);
