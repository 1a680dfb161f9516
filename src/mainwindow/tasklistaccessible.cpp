#include "tasklistaccessible.h"

#include "calendar.h"
#include "labelarray.h"
#include "ordering.h"
#include "rulematch.h"
#include "tasklist.h"
#include "taskstore.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace listaccessible {
namespace {

Announce announce = &QAccessible::updateAccessibility;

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
    // A row is three labels and no QObject of its own, so it is reached through its parent list.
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
        // The cast matters: with two base classes the action part lies at another address than
        // this, and the caller turns the void pointer straight back into an action interface.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // Stays valid for the row's whole life, since the list deletes its row interfaces in its own
    // destructor.
    ListAccessible *const list;
    const int row; // 1-based, as the window counts rows
};

// The list of rows, which has no widget of its own: it lies on the list
// panel below the header buttons. It is also a table of one column, the
// only way Qt's AT-SPI bridge lets a reader ask for and change the
// selection (as the table's selected rows).
class ListAccessible : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    explicit ListAccessible(const Parts &parts)
        : main(parts.list)
        , parts(parts)
    {
    }
    // Qt's cache holds the row interfaces by id; left there, they would point to a list that is
    // gone.
    ~ListAccessible() override { dropRows(); }

    // The QPointer clears itself when the TaskList dies. The pointers in parts do not, so this is
    // checked before they are followed.
    bool isValid() const override { return !main.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return main ? main->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return main ? QAccessible::queryAccessibleInterface(parts.panel) : nullptr;
    }
    // Children count from 0 and rows from 1, because index 0 of the label arrays is the template:
    // child 0 is row 1.
    QAccessibleInterface *child(int index) const override { return rowInterface(index + 1); }
    int childCount() const override { return main ? std::max(0, parts.title->count() - 1) : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The cast gives null for a null or foreign interface, and a row of another list or one
        // past the present end is refused too; all of these return -1.
        const auto *item = dynamic_cast<const RowAccessible *>(child);
        return item && item->list == this && item->isValid() ? item->row - 1 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!isValid())
            return nullptr;
        // Label geometry is in the panel's coordinates and the point comes in screen coordinates.
        // A hit on index 0 is passed over, as the template is no row.
        const QPoint local = parts.panel->mapFromGlobal(QPoint(x, y));
        for (LabelArray *array : {parts.title, parts.forName, parts.due}) {
            const int index = array->indexAt(local);
            if (index >= 1)
                return rowInterface(index);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (!isValid() || !parts.panel->hasFocus())
            return nullptr;
        // With no current row the number is 0, for which rowInterface returns null; callers then
        // take the list itself as the focus.
        return rowInterface(main->currentRow());
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QCoreApplication::translate("listaccessible", "Tasks");
        if (t == QAccessible::Description && isValid() && childCount() == 0)
            return QCoreApplication::translate("listaccessible", "empty");
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // Below the header buttons, as far as the outer panel lets it be seen.
        QWidget *panel = parts.panel;
        // QRect's bottom is its last pixel row, hence the 1: a header covering 0 to 16 lets the
        // rows start at 17. The panel is taller than what shows of it and is scrolled by moving it
        // up, so the result is cut to the outer widget.
        QRect rows = panel->rect();
        rows.setTop(parts.header->geometry().bottom() + 1);
        QRect global(panel->mapToGlobal(rows.topLeft()), rows.size());
        if (QWidget *outer = panel->parentWidget())
            global &= QRect(outer->mapToGlobal(QPoint(0, 0)), outer->size());
        return global;
    }
    QAccessible::Role role() const override { return QAccessible::List; }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this) : nullptr;
    }

    // The table: row r (from 0) is the list's row r + 1; one row at most is
    // selected.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        return column == 0 ? rowInterface(row + 1) : nullptr;
    }
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (int row : selectedRows())
            cells << cellAt(row, 0);
        return cells;
    }
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        // The upper bound counts during a redraw, when draw has put the old selection back but has
        // not yet loaded the rows again.
        const int row = isValid() ? main->selectedRow() : 0;
        return row >= 1 && row <= childCount() ? QList<int>{row - 1} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    bool selectRow(int row) override
    {
        // Table rows count from 0, so row 0 selects the list's row 1. An invalid number is refused
        // here so that the caller gets false.
        if (!isValid() || row < 0 || row >= childCount())
            return false;
        main->select(row + 1);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        // Asking to unselect a row that is not the selected one must not drop the selection of
        // another. deselect redraws the list, which deletes the row interfaces handed out so far;
        // pointers to them must not be used afterwards.
        if (!isRowSelected(row))
            return false;
        main->deselect();
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // Nothing to bring up to date: counts and selection are read afresh, and rowsChanged drops the
    // row interfaces.
    void modelChange(QAccessibleTableModelChangeEvent *) override {}
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const QWidget *panel = parts.panel;
        state.invisible = !panel->isVisible();
        state.focusable = panel->focusPolicy() != Qt::NoFocus;
        state.focused = panel->hasFocus();
        state.readOnly = true;
        return state;
    }

    // The interface of row `row` (1-based), created when first asked for.
    RowAccessible *rowInterface(int row) const
    {
        if (!isValid() || row < 1 || row >= parts.title->count())
            return nullptr;
        if (items.size() <= size_t(row))
            items.resize(size_t(row) + 1);
        Item &item = items[size_t(row)];
        if (!item.id) {
            auto *created = new RowAccessible(const_cast<ListAccessible *>(this), row);
            item.id = QAccessible::registerAccessibleInterface(created);
            item.name = created->text(QAccessible::Name);
        }
        return static_cast<RowAccessible *>(QAccessible::accessibleInterface(item.id));
    }
    bool hasRowInterfaces() const { return !items.empty(); }
    void dropRows()
    {
        for (const Item &item : items) {
            if (item.id)
                QAccessible::deleteAccessibleInterface(item.id);
        }
        items.clear();
    }
    // After a redraw: a row that shows what it showed keeps its item, so
    // one a reader holds (the focused row) outlives a reload of the same
    // file; a row that shows another task, or is gone, gets a new one.
    void dropChangedRows()
    {
        for (size_t row = 1; row < items.size(); ++row) {
            Item &item = items[row];
            if (!item.id)
                continue;
            QAccessibleInterface *kept = QAccessible::accessibleInterface(item.id);
            if (int(row) < parts.title->count() && kept && kept->text(QAccessible::Name) == item.name)
                continue;
            QAccessible::deleteAccessibleInterface(item.id);
            item = Item();
        }
        while (!items.empty() && !items.back().id)
            items.pop_back();
    }

    // The parts live as long as the list: with it, they are gone.
    QPointer<TaskList> main;
    const Parts parts;
    int announcedRow = 0; // the selected row last told about

private:
    struct Item {
        QAccessible::Id id = 0;
        QString name; // what the row said when the item was made
    };
    mutable std::vector<Item> items; // by row number; id 0 for none
};

bool RowAccessible::isValid() const
{
    // A row interface can outlast its labels while the list is cleared and filled again; until it
    // is dropped it counts as invalid whenever its number is out of range.
    return list->isValid() && row >= 1 && row < list->parts.title->count();
}

QWindow *RowAccessible::window() const { return list->window(); }

QAccessibleInterface *RowAccessible::parent() const { return list; }

QString RowAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || t != QAccessible::Name)
        return QString();
    const Parts &columns = list->parts;
    QStringList parts;
    for (LabelArray *array : {columns.title, columns.forName, columns.due}) {
        const QString shown = array->at(row).text().trimmed();
        if (!shown.isEmpty())
            parts << shown;
    }
    if (row <= MaxTasks) {
        const QString alert = alertWords(columns.store->tasks[size_t(TaskList::slotOf(row))], *columns.store);
        if (!alert.isEmpty())
            parts << alert;
    }
    return parts.join(QLatin1String(", "));
}

QRect RowAccessible::rect() const
{
    if (!isValid())
        return QRect();
    const Parts &parts = list->parts;
    // Uniting with a null rectangle gives the other one, so the first label sets the start. The
    // result is not clipped, which lets state compare it with the visible part of the list.
    QRect local;
    for (LabelArray *array : {parts.title, parts.forName, parts.due})
        local |= array->at(row).geometry();
    return QRect(parts.panel->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State RowAccessible::state() const
{
    QAccessible::State state;
    if (!isValid())
        return state;
    const Parts &parts = list->parts;
    const bool selected = list->main->selectedRow() == row;
    state.selectable = true;
    state.selected = selected;
    state.focusable = parts.panel->focusPolicy() != Qt::NoFocus;
    // Focus follows the current row, which can exist without a selection, as after a deletion; a
    // row can then be focused and not selected.
    state.focused = list->main->currentRow() == row && parts.panel->hasFocus();
    state.readOnly = true;
    const QRect shown = list->rect();
    state.invisible = !parts.panel->isVisible();
    // A row that shows even in part counts as on screen.
    state.offscreen = state.invisible || !shown.intersects(rect());
    return state;
}

void RowAccessible::doAction(const QString &name)
{
    // Pressed as a mouse would: the row is selected.
    if (name == pressAction() && isValid())
        list->main->select(row);
}

// The list panel: its header buttons, then the list.
class PanelAccessible : public QAccessibleWidget {
public:
    PanelAccessible(QWidget *panel, const Parts &parts)
        : QAccessibleWidget(panel, QAccessible::Pane)
        , list(new ListAccessible(parts))
    {
        // The registration gives the list an owner and an id. Deleting it through that id also
        // runs its destructor, which drops the rows.
        listId = QAccessible::registerAccessibleInterface(list);
    }
    ~PanelAccessible() override { QAccessible::deleteAccessibleInterface(listId); }

    // Qt tells of the focus on the panel itself before the list's own word
    // follows; named, it is no unnamed stop on the way.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return list->text(QAccessible::Name);
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface *child(int index) const override
    {
        // The list comes after the real child widgets: with three of them, indexes 0 to 2 are
        // widgets and 3 is the list. childCount and indexOfChild must keep to the same order.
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
        if (QAccessibleInterface *button = QAccessibleWidget::childAt(x, y))
            return button;
        // Returns the list and not the row under the point; the row is found by asking the list's
        // own childAt.
        return list->rect().contains(x, y) ? list : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // The list has no widget that could hold the focus, so focus on the panel is passed on to
        // the current row or the list. A focused header button is left to the base class.
        if (widget()->hasFocus())
            return list->focusChild() ? list->focusChild() : list;
        return QAccessibleWidget::focusChild();
    }

    ListAccessible *const list;

private:
    QAccessible::Id listId = 0;
};

ListAccessible *listOf(const QWidget *panel);

// Whether an event would reach anyone: assistive technology, or a test's
// hook. Without a listener no row's item is made just to be told about.
bool listening() { return announce != &QAccessible::updateAccessibility || QAccessible::isActive(); }

// The focus is on the current row, or on the list when no row is current.
void announceFocus(QWidget *panel)
{
    if (!listening())
        return;
    ListAccessible *list = listOf(panel);
    if (!list || !list->main || !panel->hasFocus())
        return;
    QAccessibleInterface *row = list->rowInterface(list->main->currentRow());
    QAccessibleEvent focus(row ? static_cast<QAccessibleInterface *>(row) : list, QAccessible::Focus);
    announce(&focus);
}

// Focus arriving on the list panel is focus on its current row. Said after
// the event loop's turn, so that it comes after Qt's word about the panel
// (sent once the focus has moved) and is the last a reader hears; a dialog
// closing hands the focus back the same way.
class FocusOnRow : public QObject {
public:
    explicit FocusOnRow(QWidget *panel)
        : QObject(panel)
        , panel(panel)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Queued with this object as context, so a call still waiting when the panel is destroyed
        // is discarded. The event itself goes on unchanged.
        if (event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, [this] { announceFocus(panel); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *const panel; // the parent, so never gone before this
};

// The panels made known by install, by address. The factory and listOf recognise a list panel by
// its entry here.
QHash<const QObject *, Parts> &panels()
{
    static QHash<const QObject *, Parts> known;
    return known;
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Qt asks the factory about other objects as well; null leaves those to the interfaces they
    // would get otherwise.
    const auto found = panels().constFind(object);
    if (found == panels().constEnd())
        return nullptr;
    return new PanelAccessible(static_cast<QWidget *>(object), *found);
}

ListAccessible *listOf(const QWidget *panel)
{
    // Tested first because the query below would create an interface for whatever widget it is
    // given. For a known panel it creates the PanelAccessible if there is none yet.
    if (!panel || !panels().contains(panel))
        return nullptr;
    auto *accessible =
        dynamic_cast<PanelAccessible *>(QAccessible::queryAccessibleInterface(const_cast<QWidget *>(panel)));
    return accessible ? accessible->list : nullptr;
}

QString daysWords(qint64 days)
{
    // Negative counts are days past: -3 becomes 3 days overdue. One day has its own text in both
    // directions because its wording differs.
    if (days == 0)
        return QCoreApplication::translate("listaccessible", "due today");
    if (days == 1)
        return QCoreApplication::translate("listaccessible", "due in 1 day");
    if (days > 1)
        return QCoreApplication::translate("listaccessible", "due in %1 days").arg(days);
    if (days == -1)
        return QCoreApplication::translate("listaccessible", "1 day overdue");
    return QCoreApplication::translate("listaccessible", "%1 days overdue").arg(-days);
}

// Qt says "focus" for the list's panel itself whenever it takes the focus,
// and the row (or the list) is said right after it, so a reader heard
// "Tasks, panel" before every row. The panel's word is held back; every
// other event goes on to the platform as before.
void holdBackPanelFocus(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus && event->object() && panels().contains(event->object()))
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&holdBackPanelFocus);
}

} // namespace

Announce setAnnounceHook(Announce hook)
{
    return std::exchange(announce, hook ? hook : &QAccessible::updateAccessibility);
}

void install(const Parts &parts)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(&factory);
        QAccessible::installUpdateHandler(&holdBackPanelFocus);
    }
    QWidget *panel = parts.panel;
    panels().insert(panel, parts);
    QObject::connect(panel, &QObject::destroyed, [panel] { panels().remove(panel); });
    panel->installEventFilter(new FocusOnRow(panel));
    // Building the window may already have asked for the panel's interface,
    // before the factory knew it; that one goes.
    if (QAccessibleInterface *early = QAccessible::queryAccessibleInterface(panel);
        early && !dynamic_cast<PanelAccessible *>(early))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
}

void nameDescription(QWidget *pane)
{
    // A name that has already been set is kept.
    if (pane->accessibleName().isEmpty())
        pane->setAccessibleName(QCoreApplication::translate("listaccessible", "Description"));
}

void rowsChanged(QWidget *panel)
{
    ListAccessible *list = listOf(panel);
    if (!list)
        return;
    list->announcedRow = 0;
    if (!list->hasRowInterfaces() && !QAccessible::isActive())
        return;
    list->dropChangedRows();
    QAccessibleEvent event(list, QAccessible::ObjectReorder);
    announce(&event);
}

// Concerns the keyboard's row alone; the selection and announcedRow stay as they are.
void currentChanged(QWidget *panel) { announceFocus(panel); }

void selectionChanged(QWidget *panel)
{
    ListAccessible *list = listOf(panel);
    if (!list || !list->main || list->announcedRow == list->main->selectedRow())
        return;
    const int before = list->announcedRow;
    list->announcedRow = list->main->selectedRow();
    if (!listening())
        return;
    if (QAccessibleInterface *left = list->rowInterface(before)) {
        QAccessibleEvent event(left, QAccessible::SelectionRemove);
        announce(&event);
    }
    if (QAccessibleInterface *chosen = list->rowInterface(list->announcedRow)) {
        QAccessibleEvent event(chosen, QAccessible::Selection);
        announce(&event);
        if (panel->hasFocus()) {
            QAccessibleEvent focus(chosen, QAccessible::Focus);
            announce(&focus);
        }
    }
}

QString sortOrderWords(qint16 sortMode)
{
    // Only marked for translation in the cases below and translated once at the end, in the same
    // context as the header captions, so both use the same words.
    const char *column = nullptr;
    // The remainder folds a descending mode onto its ascending one, so three cases serve both
    // directions.
    switch (sortMode % SortMode::Descending) {
    case SortMode::TitleAscending:
        column = QT_TRANSLATE_NOOP("frmMain", "Title");
        break;
    case SortMode::ForAscending:
        column = QT_TRANSLATE_NOOP("frmMain", "For");
        break;
    case SortMode::DueAscending:
        column = QT_TRANSLATE_NOOP("frmMain", "Due");
        break;
    default:
        return QString();
    }
    // A number outside the modes can leave the same remainder as a real one, so the full value is
    // checked too; it gets an empty text.
    if (sortMode < 0 || sortMode > SortMode::DueDescending)
        return QString();
    const QString name = QCoreApplication::translate("frmMain", column);
    return sortMode >= SortMode::Descending
               ? QCoreApplication::translate("listaccessible", "sorted by %1, descending").arg(name)
               : QCoreApplication::translate("listaccessible", "sorted by %1, ascending").arg(name);
}

QString alertWords(const Task &task, const TaskStore &store)
{
    QStringList words;
    if (const auto due = calendar::dateFromParts(task.year, task.month, task.day)) {
        if (const auto days = calendar::difference(QStringLiteral("d"), calendar::today(), *due))
            words << daysWords(*days);
    }
    // The rules with their numbers for colours: the colour matchRules picks
    // is then the number of the rule that gives the row its colour.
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
