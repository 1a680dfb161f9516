// The list's rows. drawList orders the store and makes one row of three
// labels per task; what a row shows is kept as a snapshot of the task's due
// moment and of the rule set (shared between rows while it is unchanged),
// and its due text, colour and weight are worked out only when the row is
// first painted or read. That is safe because the snapshot holds exactly
// what drawList and setColor would have used at that moment: a later edit of
// the store does not reach a row until the next drawList or setColor, just
// as it would not have reached labels set at once. Only "today" is read when
// the row is evaluated, and highlight re-evaluates every row, so a row never
// shows a day older than the last redraw.

#include "frmmain.h"

#include "labelarray.h"
#include "listaccessible.h"
#include "mainlayout.h"
#include "ordering.h"
#include "rulematch.h"
#include "systemcolors.h"
#include "taskstore.h"
#include "twips.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace mainlayout;

namespace {

const QColor SelectedBackground(0, 0, 100);
const QColor SelectedText(255, 255, 255);

// The edit widget keeps LF between lines; the store keeps CR LF.
QString forDisplay(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

} // namespace

void frmMain::drawList()
{
    TaskStore &store = taskStore();
    const qint16 savedRow = selectedRow;
    cleanList();
    sortTasks();
    if (savedRow <= store.taskCount)
        selectedRow = savedRow;

    // Every row is built as addListTask builds it, but its due text, colour
    // and weight are worked out only when it is painted or read.
    const std::shared_ptr<const RuleSet> rules = currentRules();
    const int count = std::min<int>(store.taskCount, MaxTasks);
    rows.reserve(size_t(count) + 1);
    for (int k = 0; k < count; ++k)
        addRow(store.tasks[k], rules);

    const double rowHeight = twips::height(lblFor->at(0));
    twips::setHeight(lstContainer, qint16(store.taskCount + 2) * float(rowHeight));
    const double listHeight = twips::height(lstContainer);
    const double panelHeight = twips::height(pctContainer);
    updateScrollRange(listHeight, panelHeight);
    twips::setHeight(lstContainer, listHeight + panelHeight);
    listaccessible::rowsChanged(this);

    if (selectedRow > 0)
        highlight(selectedRow);
}

void frmMain::addListTask(const QString &wtitle, const QString &wfor, const QString &wdue)
{
    if (const int index = addLabels(wtitle, wfor, wdue, 0, 0))
        setColor(index);
}

// addListTask with the task's due text, then setColor, for a row that is new:
// what the row shows is kept and worked out when it is painted or read.
void frmMain::addRow(const Task &task, const std::shared_ptr<const RuleSet> &rules)
{
    constexpr quint8 style = LabelArray::TextColor | LabelArray::Weight;
    const int index = addLabels(task.title, task.forName, QString(), style | LabelArray::Text, style);
    if (!index)
        return;
    listRow(index) = ListRow{task.year, task.month, task.day, task.hour, task.minute, task.second,
                             task.year, task.month, task.day, rules, std::nullopt};
}

// Each label of the new row is a copy of its template, shown at the row's
// top with its caption.
int frmMain::addLabels(const QString &wtitle, const QString &wfor, const QString &wdue, quint8 dueDeferred,
                       quint8 deferred)
{
    const int index = lblFor->count();
    if (lblTitle->count() != index || lblDue->count() != index)
        return 0;
    const int top = twips::toPixels((index - 1) * twips::height(lblFor->at(0)) + twips::height(cmdFor));
    (void)lblFor->loadVisible(index, top, wfor, deferred);
    (void)lblDue->loadVisible(index, top, wdue, dueDeferred);
    (void)lblTitle->loadVisible(index, top, wtitle, deferred);
    return index;
}

void frmMain::cleanList()
{
    selectedRow = 0;
    for (int i = lblFor->count() - 1; i >= 1; --i) {
        lblFor->unload(i);
        lblTitle->unload(i);
        lblDue->unload(i);
    }
    rows.resize(std::min<size_t>(rows.size(), 1));
}

void frmMain::highlight(int index)
{
    // Only rows that exist can be selected; each row has its own slot.
    if (index < 1 || index >= lblFor->count() || index > MaxTasks)
        return;
    selectedRow = qint16(index);
    const std::shared_ptr<const RuleSet> rules = currentRules();
    for (int r = 1; r < lblFor->count(); ++r) {
        lblFor->at(r).setOpaque(false);
        lblTitle->at(r).setOpaque(false);
        lblDue->at(r).setOpaque(false);
        setColorFrom(r, rules);
    }
    for (LabelArray *array : {lblFor, lblTitle, lblDue})
        array->at(index).setOpaque(true);
    for (LabelArray *array : {lblFor, lblTitle, lblDue})
        array->at(index).setBackgroundColor(SelectedBackground);
    for (LabelArray *array : {lblFor, lblTitle, lblDue})
        array->at(index).setTextColor(SelectedText);
    txtDescription->setPlainText(forDisplay(taskStore().tasks[index - 1].description));
    listaccessible::selectionChanged(this);
}

void frmMain::setColor(int index) { setColorFrom(index, currentRules()); }

// The colour and weight are those of matchRules on the task and the rules as
// they are now; they are worked out when the row is painted or read.
void frmMain::setColorFrom(int index, const std::shared_ptr<const RuleSet> &rules)
{
    if (index < 1 || index >= lblFor->count() || index > MaxTasks)
        return;
    const Task &task = taskStore().tasks[index - 1];
    ArrayLabel labels[] = {lblFor->at(index), lblTitle->at(index), lblDue->at(index)};
    ListRow &row = listRow(index);
    if (row.rules != rules || row.ruleYear != task.year || row.ruleMonth != task.month || row.ruleDay != task.day) {
        // A weight still owed by an earlier colouring stands wherever the new
        // one leaves the weight unchanged, so it is settled first.
        for (ArrayLabel &label : labels)
            label.resolve(LabelArray::Weight);
        row.rules = rules;
        row.ruleYear = task.year;
        row.ruleMonth = task.month;
        row.ruleDay = task.day;
    }
    // Evaluated afresh, as today may have moved on.
    row.match.reset();
    for (ArrayLabel &label : labels)
        label.defer(LabelArray::TextColor | LabelArray::Weight);
}

// The rules as they stand; an unchanged set is shared with the rows that
// already hold it.
std::shared_ptr<const frmMain::RuleSet> frmMain::currentRules()
{
    const TaskStore &store = taskStore();
    const int count = std::clamp<int>(store.ruleCount, 0, MaxRules);
    const auto same = [&](const AlertRule &a, const AlertRule &b) {
        return a.value == b.value && a.unit == b.unit && a.color == b.color && a.popup == b.popup;
    };
    if (!rulesSeen || int(rulesSeen->size()) != count
        || !std::equal(rulesSeen->begin(), rulesSeen->end(), store.rules.begin(), same))
        rulesSeen = std::make_shared<const RuleSet>(store.rules.begin(), store.rules.begin() + count);
    return rulesSeen;
}

frmMain::ListRow &frmMain::listRow(int index)
{
    if (rows.size() <= size_t(index))
        rows.resize(size_t(index) + 1);
    return rows[size_t(index)];
}

void frmMain::resolveRow(ArrayLabel label, quint8 parts)
{
    const int index = label.index();
    if (index < 1 || size_t(index) >= rows.size())
        return;
    ListRow &row = rows[size_t(index)];
    if (parts & LabelArray::Text) {
        Task due;
        due.year = row.year;
        due.month = row.month;
        due.day = row.day;
        due.hour = row.hour;
        due.minute = row.minute;
        due.second = row.second;
        label.setText(dueText(due));
    }
    if (!(parts & (LabelArray::TextColor | LabelArray::Weight)) || !row.rules)
        return;
    if (!row.match) {
        Task task;
        task.year = row.ruleYear;
        task.month = row.ruleMonth;
        task.day = row.ruleDay;
        row.match = matchRules(row.rules->data(), int(row.rules->size()), task);
    }
    if (parts & LabelArray::TextColor)
        label.setTextColor(rowTextColor(row.match->listColor, lstContainer->palette()));
    if ((parts & LabelArray::Weight) && row.match->emphasis != RuleMatch::Emphasis::Unchanged)
        label.setBold(row.match->emphasis == RuleMatch::Emphasis::Bold);
}
