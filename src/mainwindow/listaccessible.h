#pragma once

#include <QString>

class QAccessibleEvent;
class frmMain;
struct Task;

// The painted task list as assistive technology sees it: the list panel
// holds its header buttons and a list with one item per row. An item's name
// is what the row shows plus its alert in words; the selected row has the
// selected state.
namespace listaccessible {

// Registers the interfaces for the window's list panel and names the
// description pane. Call once the controls exist.
void install(frmMain *window);

// The rows were built anew: items handed out before are gone.
void rowsChanged(frmMain *window);

// The selection moved to the window's selectedRow; said only when it did.
void selectionChanged(frmMain *window);

// Where the events go: QAccessible::updateAccessibility, which passes them
// on only while assistive technology listens. Tests put a recorder here.
extern void (*announce)(QAccessibleEvent *event);

// How near the task's due day is and which alert rule of the store gives its
// colour, such as "due in 2 days, alert rule 1".
QString alertWords(const Task &task);

} // namespace listaccessible
