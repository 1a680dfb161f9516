#pragma once

// Reaching a window's controls from a test: the windows keep their widgets
// to themselves, and every control has an object name.

#include <QObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace testsupport {

// The control of that object name inside `window`; a missing one ends the
// test, since every case after it would fail on a null pointer.
template <class T = QWidget>
T *control(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s in %s", name, qPrintable(window.objectName()));
    return found;
}

} // namespace testsupport
