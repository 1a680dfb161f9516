/*
 * The role is kept as a dynamic property on the widget, and one application-wide factory reads it
 * when Qt builds the widget's interface.
 */
#include "accessiblerole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char RoleProperty[] = "tolvaneAccessibleRole";

QAccessibleInterface *roleFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(RoleProperty);
    // Null leaves a widget without the property to the other factories, so it keeps the role of
    // its class.
    return role.isValid() ? new QAccessibleWidget(widget, QAccessible::Role(role.toInt())) : nullptr;
}

} // namespace

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    // The static's initialiser runs on the first call only, so the factory is not installed again
    // for each widget.
    static const bool installed = [] {
        QAccessible::installFactory(&roleFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(RoleProperty, int(role));
    // An interface made before this would keep the old role.
    if (QAccessibleInterface *early = QAccessible::queryAccessibleInterface(widget); early && early->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
}
