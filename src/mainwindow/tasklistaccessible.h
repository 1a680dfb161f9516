#pragma once

#include <QString>

class LabelArray;
class QAccessibleEvent;
class QWidget;
class TaskList;
struct Task;
struct TaskStore;

// The painted task list as assistive technology sees it: the list panel
// holds its header buttons and a list with one item per row. An item's name
// is what the row shows plus its alert in words; the selected row has the
// selected state.
namespace listaccessible {

// What the interfaces read: the list, the store it shows, its list panel,
// the header button whose bottom the rows start below, and its three columns.
struct Parts {
    TaskList *list;
    const TaskStore *store;
    QWidget *panel;
    QWidget *header;
    LabelArray *title;
    LabelArray *forName;
    LabelArray *due;
};

// Registers the interfaces for the list panel. Call once the controls exist.
void install(const Parts &parts);

// The rows on the panel were built anew: items handed out before are gone.
void rowsChanged(QWidget *panel);

// The selection moved to the list's selectedRow; said only when it did.
void selectionChanged(QWidget *panel);

// The list's current row changed without a selection: while the list has
// the focus, the focus is on that row, or on the list when there is none.
void currentChanged(QWidget *panel);

// The description pane's name, unless it has one.
void nameDescription(QWidget *pane);

// Where the events go: QAccessible::updateAccessibility, which passes them
// on only while assistive technology listens. Tests set a hook that records
// them (nullptr puts that back); the one it replaces is returned.
using Announce = void (*)(QAccessibleEvent *event);
Announce setAnnounceHook(Announce hook);

// The store's order in words for the header buttons, such as "sorted by
// Due, ascending"; empty for an order that is none of the columns'.
QString sortOrderWords(qint16 sortMode);

// How near the task's due day is and which alert rule of the store gives its
// colour, such as "due in 2 days, alert rule 1".
QString alertWords(const Task &task, const TaskStore &store);

} // namespace listaccessible
