#pragma once

#include <QAccessible>

class QWidget;

// Gives a plain widget the role assistive technology reads it as, where its
// class would make it something else (a QFrame is a "frame", the role of a
// top-level window). Call before its interface is first asked for.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);
