/*
 * Builds a three-level tree of accessibility interfaces over widgets that know nothing of it: the
 * panel, a list inside it, and the rows inside the list. Qt asks factory for the panel's
 * interface, which makes the list, and the list makes a row when one is first asked for. The
 * interfaces hold no copy of the content: names, places and states are read from the window's
 * labels, its selectedRow and the task store at the time of the question. drawList reports through
 * rowsChanged and highlight through selectionChanged, and both do nothing for a window that has
 * not been through install.
 */
#include "listaccessible.h"

#include "calendar.h"
#include "frmmain.h"
#include "labelarray.h"
#include "rulematch.h"
#include "taskstore.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace listaccessible {
namespace {

class ListAccessible;

// One row of the list: the three labels of one index.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(ListAccessible *list, int row)
        : list(list)
        , row(row)
    {
    }

    bool isValid() const override;
    // A row has no QObject behind it, so events about it are built from the interface itself.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is a second base class, so its address differs from that of the
        // row. The cast to that base must come before the conversion to void pointer, or the
        // caller would use the wrong part of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // Stays valid for the row's lifetime, because the list deletes its rows in its own destructor
    // at the latest.
    ListAccessible *const list;
    const int row; // 1-based, as the window counts rows
};

// The list of rows, which has no widget of its own: it lies on the list
// panel below the header buttons.
class ListAccessible : public QAccessibleInterface {
public:
    explicit ListAccessible(frmMain *window)
        : main(window)
    {
    }
    ~ListAccessible() override { dropRows(); }

    // main turns null by itself when the window is destroyed, so a list that is still held then
    // answers as invalid.
    bool isValid() const override { return main && main->lstContainer; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return main ? main->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return main ? QAccessible::queryAccessibleInterface(main->lstContainer) : nullptr;
    }
    // Children count from 0 and rows from 1: child 0 is row 1. An index out of range gets null
    // from rowInterface.
    QAccessibleInterface *child(int index) const override { return rowInterface(index + 1); }
    // Index 0 of the label arrays is the template the rows are copied from, so 4 labels mean 3
    // rows.
    int childCount() const override { return main ? std::max(0, main->lblTitle->count() - 1) : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The reverse of child: row 3 gives 2. A row of another window's list, or one past the
        // present end, gives -1.
        const auto *item = dynamic_cast<const RowAccessible *>(child);
        return item && item->list == this && item->isValid() ? item->row - 1 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!isValid())
            return nullptr;
        // The labels are placed in the panel's coordinates, so the screen point is converted
        // first. A row is hit through any of its three labels; index 0, the template, does not
        // count.
        const QPoint local = main->lstContainer->mapFromGlobal(QPoint(x, y));
        for (LabelArray *array : {main->lblTitle, main->lblFor, main->lblDue}) {
            const int index = array->indexAt(local);
            if (index >= 1)
                return rowInterface(index);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (!isValid() || !main->lstContainer->hasFocus())
            return nullptr;
        // With nothing selected selectedRow is 0, which gives null; the panel then reports the
        // list itself as focused.
        return rowInterface(main->selectedRow);
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? QCoreApplication::translate("listaccessible", "Tasks") : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // Below the header buttons, as far as the outer panel lets it be seen.
        QWidget *panel = main->lstContainer;
        QRect rows = panel->rect();
        // QRect::bottom is the last pixel line inside the button: a button at 0 with height 20 has
        // bottom 19, so the rows start at 20.
        rows.setTop(main->cmdFor->geometry().bottom() + 1);
        QRect global(panel->mapToGlobal(rows.topLeft()), rows.size());
        // The panel is as tall as its rows need and moves behind its parent. Cutting it to the
        // parent leaves the part in view, against which a row decides whether it is offscreen.
        if (QWidget *outer = panel->parentWidget())
            global &= QRect(outer->mapToGlobal(QPoint(0, 0)), outer->size());
        return global;
    }
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const QWidget *panel = main->lstContainer;
        state.invisible = !panel->isVisible();
        state.focusable = panel->focusPolicy() != Qt::NoFocus;
        state.focused = panel->hasFocus();
        state.readOnly = true;
        return state;
    }

    // The interface of row `row` (1-based), created when first asked for.
    RowAccessible *rowInterface(int row) const
    {
        if (!isValid() || row < 1 || row >= main->lblTitle->count())
            return nullptr;
        // The slot number is the row number and slot 0 stays unused, so asking for row 3 first
        // makes the vector 4 long.
        if (rowIds.size() <= size_t(row))
            rowIds.resize(size_t(row) + 1, 0);
        QAccessible::Id &id = rowIds[size_t(row)];
        // Registering hands the object to QAccessible, which keeps it until its id is deleted in
        // dropRows. Keeping the id gives later callers the same object for the same row.
        if (!id)
            id = QAccessible::registerAccessibleInterface(new RowAccessible(const_cast<ListAccessible *>(this), row));
        return static_cast<RowAccessible *>(QAccessible::accessibleInterface(id));
    }
    bool hasRowInterfaces() const { return !rowIds.empty(); }
    void dropRows()
    {
        for (QAccessible::Id id : rowIds) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
        rowIds.clear();
    }

    QPointer<frmMain> main;
    int announcedRow = 0; // the selected row last told about

private:
    mutable std::vector<QAccessible::Id> rowIds; // by row number; 0 for none
};

// Checked on every question, since a client may still hold a row after the list has become
// shorter.
bool RowAccessible::isValid() const
{
    return list->isValid() && row >= 1 && row < list->main->lblTitle->count();
}

QWindow *RowAccessible::window() const { return list->window(); }

QAccessibleInterface *RowAccessible::parent() const { return list; }

// Empty labels are left out, so a task without a For text gets no doubled comma.
QString RowAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || t != QAccessible::Name)
        return QString();
    frmMain *main = list->main;
    QStringList parts;
    for (LabelArray *array : {main->lblTitle, main->lblFor, main->lblDue}) {
        const QString shown = array->at(row).text().trimmed();
        if (!shown.isEmpty())
            parts << shown;
    }
    // Row n shows task n - 1, because drawList sorts the store before it adds the rows in that
    // order. The limit keeps the index inside the task array.
    if (row <= MaxTasks) {
        const QString alert = alertWords(taskStore().tasks[size_t(row - 1)]);
        if (!alert.isEmpty())
            parts << alert;
    }
    return parts.join(QLatin1String(", "));
}

QRect RowAccessible::rect() const
{
    if (!isValid())
        return QRect();
    frmMain *main = list->main;
    QRect local;
    // The union starts from a null rectangle, which adds nothing, so the result just encloses the
    // three labels.
    for (LabelArray *array : {main->lblTitle, main->lblFor, main->lblDue})
        local |= array->at(row).geometry();
    return QRect(main->lstContainer->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State RowAccessible::state() const
{
    QAccessible::State state;
    if (!isValid())
        return state;
    frmMain *main = list->main;
    const bool selected = main->selectedRow == row;
    state.selectable = true;
    state.selected = selected;
    state.focusable = main->lstContainer->focusPolicy() != Qt::NoFocus;
    // The keyboard focus is held by the panel, never by a row, so the selected row stands in for
    // it.
    state.focused = selected && main->lstContainer->hasFocus();
    state.readOnly = true;
    const QRect shown = list->rect();
    state.invisible = !main->lstContainer->isVisible();
    state.offscreen = state.invisible || !shown.intersects(rect());
    return state;
}

// highlight ends by calling selectionChanged, so the press is announced like any other selection.
// Other action names and rows that are gone are ignored.
void RowAccessible::doAction(const QString &name)
{
    // Pressed as a mouse would: the row is selected.
    if (name == pressAction() && isValid())
        list->main->highlight(row);
}

// The list panel: its header buttons, then the list.
class PanelAccessible : public QAccessibleWidget {
public:
    // The list is registered at once, so that it has an id by which the destructor can delete it,
    // and its rows with it.
    PanelAccessible(QWidget *panel, frmMain *window)
        : QAccessibleWidget(panel, QAccessible::Pane)
        , list(new ListAccessible(window))
    {
        listId = QAccessible::registerAccessibleInterface(list);
    }
    ~PanelAccessible() override { QAccessible::deleteAccessibleInterface(listId); }

    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface *child(int index) const override
    {
        // The base class counts child widgets, and the list is not one, so it takes the index
        // after the last: with 3 widgets it is child 3.
        const int widgets = QAccessibleWidget::childCount();
        return index == widgets ? list : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child == list)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Child widgets come first; the list answers for the remaining visible area, and its own
        // childAt finds the row.
        if (QAccessibleInterface *button = QAccessibleWidget::childAt(x, y))
            return button;
        return list->rect().contains(x, y) ? list : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (widget()->hasFocus())
            return list->focusChild() ? list->focusChild() : list;
        return QAccessibleWidget::focusChild();
    }

    ListAccessible *const list;

private:
    QAccessible::Id listId = 0;
};

ListAccessible *listOf(frmMain *window);

// Focus arriving on the list panel is focus on its selected row.
class FocusOnRow : public QObject {
public:
    // The panel is the parent, so the filter is deleted along with it.
    explicit FocusOnRow(frmMain *window)
        : QObject(window->lstContainer)
        , window(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter only watches: the event goes on to the panel as usual. Without a selected row
        // nothing is announced here.
        if (event->type() == QEvent::FocusIn && window) {
            if (ListAccessible *list = listOf(window)) {
                if (QAccessibleInterface *row = list->rowInterface(window->selectedRow)) {
                    QAccessibleEvent focus(row, QAccessible::Focus);
                    announce(&focus);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<frmMain> window;
};

// Tells factory which window a panel belongs to, as Qt hands it no more than the object. Entries
// leave when the panel is destroyed, so a later object at the same address is not taken for a
// panel.
QHash<const QObject *, QPointer<frmMain>> &panels()
{
    static QHash<const QObject *, QPointer<frmMain>> known;
    return known;
}

// Null means that the object is not one of ours, and Qt goes on to look elsewhere. The cast holds
// because install enters nothing but widgets as keys.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    const auto found = panels().constFind(object);
    if (found == panels().constEnd() || !*found)
        return nullptr;
    return new PanelAccessible(static_cast<QWidget *>(object), *found);
}

ListAccessible *listOf(frmMain *window)
{
    if (!window || !panels().contains(window->lstContainer))
        return nullptr;
    // Asking creates the panel's interface if there is none yet. The dynamic cast gives null for a
    // standard interface made before install.
    auto *panel = dynamic_cast<PanelAccessible *>(QAccessible::queryAccessibleInterface(window->lstContainer));
    return panel ? panel->list : nullptr;
}

QString daysWords(qint64 days)
{
    if (days == 0)
        return QCoreApplication::translate("listaccessible", "due today");
    if (days == 1)
        return QCoreApplication::translate("listaccessible", "due in 1 day");
    if (days > 1)
        return QCoreApplication::translate("listaccessible", "due in %1 days").arg(days);
    if (days == -1)
        return QCoreApplication::translate("listaccessible", "1 day overdue");
    // Reached from -2 downwards; the sign is turned, so -3 reads as 3 days overdue.
    return QCoreApplication::translate("listaccessible", "%1 days overdue").arg(-days);
}

} // namespace

void (*announce)(QAccessibleEvent *event) = &QAccessible::updateAccessibility;

void install(frmMain *window)
{
    static bool installed = false;
    // A factory serves the whole application, so a second window must not add it again.
    if (!installed) {
        installed = true;
        QAccessible::installFactory(&factory);
    }
    QWidget *panel = window->lstContainer;
    // Must come before the panel's interface is queried below: if none exists yet, that query
    // already goes through factory, which needs this entry.
    panels().insert(panel, window);
    // The pointer serves purely as a key here, since the widget part is already gone when
    // destroyed is sent.
    QObject::connect(panel, &QObject::destroyed, [panel] { panels().remove(panel); });
    panel->installEventFilter(new FocusOnRow(window));
    // Building the window may already have asked for the panel's interface,
    // before the factory knew it; that one goes.
    if (QAccessibleInterface *early = QAccessible::queryAccessibleInterface(panel);
        early && !dynamic_cast<PanelAccessible *>(early))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));

    if (window->txtDescription->accessibleName().isEmpty())
        window->txtDescription->setAccessibleName(QCoreApplication::translate("listaccessible", "Description"));
}

void rowsChanged(frmMain *window)
{
    ListAccessible *list = listOf(window);
    if (!list)
        return;
    // Forgotten even when the function returns early. Otherwise drawList selecting row 3 again
    // would look like no change, though row 3 may now be another task.
    list->announcedRow = 0;
    // Skips the work when nobody listens, but rows already handed out must be dropped even then.
    if (!list->hasRowInterfaces() && !QAccessible::isActive())
        return;
    // Dropped before the event goes out, so that a client answering it gets new rows and not old
    // ones.
    list->dropRows();
    QAccessibleEvent event(list, QAccessible::ObjectReorder);
    announce(&event);
}

void selectionChanged(frmMain *window)
{
    ListAccessible *list = listOf(window);
    // highlight also runs for the row that is already selected, and that is not announced again.
    if (!list || list->announcedRow == window->selectedRow)
        return;
    const int before = list->announcedRow;
    list->announcedRow = window->selectedRow;
    // From row 2 to row 5, row 2 loses the selection and then row 5 gains it. A before of 0, as
    // after a redraw, has no interface and is passed over.
    if (QAccessibleInterface *left = list->rowInterface(before)) {
        QAccessibleEvent event(left, QAccessible::SelectionRemove);
        announce(&event);
    }
    if (QAccessibleInterface *chosen = list->rowInterface(window->selectedRow)) {
        QAccessibleEvent event(chosen, QAccessible::Selection);
        announce(&event);
        // While the panel lacks the focus this is left out; FocusOnRow announces the row when the
        // focus arrives.
        if (window->lstContainer->hasFocus()) {
            QAccessibleEvent focus(chosen, QAccessible::Focus);
            announce(&focus);
        }
    }
}

QString alertWords(const Task &task)
{
    QStringList words;
    // Parts that form no date leave out the words about days; the rule is still told.
    if (const auto due = calendar::dateFromParts(task.year, task.month, task.day)) {
        if (const auto days = calendar::difference(QStringLiteral("d"), calendar::today(), *due))
            words << daysWords(*days);
    }
    // The rules with their numbers for colours: the colour matchRules picks
    // is then the number of the rule that gives the row its colour.
    const TaskStore &store = taskStore();
    // A copy, because the colours are overwritten below and the store's rules must keep theirs.
    // The clamp keeps a count outside the array's range from reading past it.
    std::vector<AlertRule> numbered(store.rules.begin(),
                                    store.rules.begin() + std::clamp<int>(store.ruleCount, 0, MaxRules));
    for (size_t i = 0; i < numbered.size(); ++i)
        numbered[i].color = qint32(i + 1);
    const RuleMatch match = matchRules(numbered.data(), int(numbered.size()), task);
    if (match.listColor > 0)
        words << QCoreApplication::translate("listaccessible", "alert rule %1").arg(match.listColor);
    else
        words << QCoreApplication::translate("listaccessible", "no alert rule");
    if (match.marked)
        words << QCoreApplication::translate("listaccessible", "popup at startup");
    return words.join(QLatin1String(", "));
}

} // namespace listaccessible
