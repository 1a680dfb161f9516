// The list's controls and rows, where they go as the panel changes size,
// and scrolling.
//
// draw orders the store and makes one row of three labels per task; what a
// row shows is kept as a snapshot of the task's due moment and of the rule
// set (shared between rows while it is unchanged), and its due text, colour
// and weight are worked out only when the row is first painted or read.
// That is safe because the snapshot holds exactly what draw and
// setColorFrom would have used at that moment: a later edit of the store
// does not reach a row until the next draw or setColorFrom, just as it would
// not have reached labels set at once. Only "today" is read when the row is
// evaluated, and highlight re-evaluates every row, so a row never shows a
// day older than the last redraw.

#include "tasklist.h"

#include "accessiblerole.h"
#include "calendar.h"
#include "keyboard.h"
#include "labelarray.h"
#include "mainlayout.h"
#include "merge.h"
#include "ordering.h"
#include "systemcolors.h"
#include "tasklistaccessible.h"
#include "twips.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace mainlayout;

namespace {

const QColor SelectedBackground(0, 0, 100);
const QColor SelectedText(255, 255, 255);

} // namespace

TaskList::TaskList(QWidget *parent, TaskStore &shown)
    : QFrame(parent)
    , store(shown)
{
    setObjectName(QStringLiteral("pctContainer"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAccessibleRole(this, QAccessible::Pane);
    setSystemBackground(this, SystemColor::ApplicationWorkspace);
    twips::setGeometry(this, 0, 0, 6255, 3015);
    // The panel's controls are placed inside its border, so that they never
    // cover the border or the focus frame drawn on it.
    pctClient = new QWidget(this);
    pctClient->setObjectName(QStringLiteral("pctContainerClient"));
    pctClient->setGeometry(contentsRect());
    pctClient->installEventFilter(this);

    lstContainer = new QWidget(pctClient);
    lstContainer->setObjectName(QStringLiteral("lstContainer"));
    setSystemBackground(lstContainer, SystemColor::WindowBackground);
    twips::setGeometry(lstContainer, 0, 0, 3855, 2295);
    lstContainer->installEventFilter(this);

    // Above the list panel, whose right edge it overlaps.
    vscroll = new QScrollBar(Qt::Vertical, pctClient);
    vscroll->setObjectName(QStringLiteral("vscroll"));
    twips::setGeometry(vscroll, 5880, 0, 255, 1935);
    // Its steps follow the row height and the visible page.
    vscroll->setRange(0, 0);
    // The list's own keys scroll it; a stop on the bar would show no focus.
    vscroll->setFocusPolicy(Qt::NoFocus);
    vscroll->installEventFilter(this);
    connect(vscroll, &QScrollBar::valueChanged, this, &TaskList::vscroll_Change);

    // The rows are drawn on the list panel, so the template row lies behind
    // the header buttons.
    lblTitle = new LabelArray(QStringLiteral("lblTitle"), lstContainer, this);
    lblFor = new LabelArray(QStringLiteral("lblFor"), lstContainer, this);
    lblDue = new LabelArray(QStringLiteral("lblDue"), lstContainer, this);
    twips::setGeometry(lblTitle->at(0), 0, 0, 975, 255);
    twips::setGeometry(lblFor->at(0), 960, 0, 855, 255);
    twips::setGeometry(lblDue->at(0), 1800, 0, 975, 255);
    for (LabelArray *array : {lblTitle, lblFor, lblDue}) {
        array->at(0).setText(QStringLiteral(" "));
        // The columns meet edge to edge; a long text must not run into the next.
        array->setTextMargin(twips::toPixels(30));
        array->setResolver([this](ArrayLabel label, quint8 parts) { resolveRow(label, parts); });
        connect(array, &LabelArray::mouseDown, this, &TaskList::row_MouseDown);
        // Queued: the editor it opens redraws the list, which removes the
        // label that is still handling the click.
        connect(array, &LabelArray::doubleClicked, this, &TaskList::row_DblClick, Qt::QueuedConnection);
    }

    // The captions are the main window's texts for translators.
    auto header = [this](const char *name, const char *caption, double left, double width) {
        auto *button = new QPushButton(QCoreApplication::translate("frmMain", caption), lstContainer);
        button->setObjectName(QLatin1String(name));
        twips::setGeometry(button, left, 0, width, 255);
        pressOnEnter(button);
        return button;
    };
    cmdTitle = header("cmdTitle", QT_TRANSLATE_NOOP("frmMain", "Title"), 0, 855);
    cmdFor = header("cmdFor", QT_TRANSLATE_NOOP("frmMain", "For"), 840, 735);
    cmdDue = header("cmdDue", QT_TRANSLATE_NOOP("frmMain", "Due"), 1560, 735);
    const auto sortBy = [this](SortColumn column) {
        chooseSortColumn(column);
        draw();
    };
    connect(cmdTitle, &QPushButton::clicked, this, [sortBy] { sortBy(SortColumn::Title); });
    connect(cmdFor, &QPushButton::clicked, this, [sortBy] { sortBy(SortColumn::For); });
    connect(cmdDue, &QPushButton::clicked, this, [sortBy] { sortBy(SortColumn::Due); });

    // The list panel takes the focus for the keyboard; this panel shows it
    // with a focus frame.
    lstContainer->setFocusPolicy(Qt::StrongFocus);
    updateScrollSteps();
    listaccessible::install({this, &store, lstContainer, cmdFor, lblTitle, lblFor, lblDue});
}

TaskList::~TaskList()
{
    // The labels outlive the rows they would ask about.
    for (LabelArray *array : {lblTitle, lblFor, lblDue})
        array->setResolver(nullptr);
}

void TaskList::followInTabOrder(QWidget *previous)
{
    QWidget *order[] = {previous, lstContainer, cmdTitle, cmdFor, cmdDue};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

bool TaskList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstContainer) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (list_KeyDown(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::ContextMenu:
            // The window system may send one for the Menu key besides the
            // key itself, which already opens the menu at the row.
            if (static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard)
                return true;
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        case QEvent::PaletteChange: {
            // Row colours are worked out for the palette's background; the
            // selected row keeps its own colours.
            const std::shared_ptr<const RuleSet> rules = currentRules();
            for (int r = 1; r < lblFor->count(); ++r) {
                if (r != selected)
                    setColorFrom(r, rules);
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == pctClient && event->type() == QEvent::Resize) {
        updateScrollSteps();
    }
    if (event->type() == QEvent::Wheel && (watched == lstContainer || watched == pctClient || watched == vscroll)) {
        scrollByWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TaskList::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    pctClient->setGeometry(contentsRect());
}

// The layout's figures are those of a form in single-precision twips with
// 16-bit sizes; the float() and qint16() steps keep that precision, so that
// every control lands on the pixel the figures give.
void TaskList::layOut()
{
    setWidthUnlessNegative(lstContainer, float(twips::width(this) - twips::width(vscroll)));
    setHeightUnlessNegative(lstContainer, qint16(store.taskCount + 2) * float(twips::height(lblFor->at(0))));
    setHeightUnlessNegative(vscroll, twips::height(this));
    twips::setLeft(vscroll, float(twips::width(lstContainer) - 45));
    // The figures leave one pixel of the panel beside the bar. The panel's
    // border does not grow with a larger layout, so the figures alone would
    // leave a band that widens with the scale: the bar keeps to the one pixel.
    if (const int band = contentsRect().width() - (vscroll->x() + vscroll->width()); band > 1)
        vscroll->move(vscroll->x() + band - 1, vscroll->y());
    twips::setLeft(cmdTitle, 0);
    twips::setTop(cmdTitle, 0);
    twips::setTop(cmdFor, 0);
    twips::setTop(cmdDue, 0);
    setWidthUnlessNegative(cmdTitle, float(twips::width(lstContainer) * 0.4));
    twips::setLeft(cmdFor, twips::width(cmdTitle));
    setWidthUnlessNegative(cmdFor, float(twips::width(lstContainer) * 0.25));
    twips::setLeft(cmdDue, float(twips::left(cmdFor) + twips::width(cmdFor)));
    setWidthUnlessNegative(cmdDue, float(twips::width(lstContainer) * 0.35 - 90));

    // Every row's labels follow their column's header button. Each array is
    // a column of its own, so they can follow one at a time.
    const int labels = lblFor->count();
    // Every label moves with its template, so rows that were at their
    // places are at the new ones.
    const bool placesKept = currentPlaces() == placesDrawn;
    lblFor->setColumn(labels, twips::toPixels(twips::left(cmdFor)), twips::toPixels(twips::width(cmdFor)));
    lblTitle->setColumn(labels, std::nullopt, twips::toPixels(twips::width(cmdTitle)));
    lblDue->setColumn(labels, twips::toPixels(twips::left(cmdDue)), twips::toPixels(twips::width(cmdDue)));
    if (placesKept)
        placesDrawn = currentPlaces();

    const double listHeight = twips::height(lstContainer);
    const double panelHeight = twips::height(this);
    updateScrollRange(listHeight, panelHeight);
    // A panel's height more, so that the list's background fills the panel
    // however few rows there are.
    setHeightUnlessNegative(lstContainer, float(listHeight + panelHeight));
}

// The scroll bar covers what of the list lies below the panel; without any,
// the list stands at the top.
void TaskList::updateScrollRange(double listHeight, double panelHeight)
{
    if (listHeight > panelHeight) {
        // A lower maximum brings the value down with it, which moves the list.
        vscroll->setMaximum(int(std::fabs(listHeight - panelHeight) / ScrollUnit));
        twips::setTop(lstContainer, -ScrollUnit * vscroll->value());
    } else {
        twips::setTop(lstContainer, 0);
        vscroll->setMaximum(0);
    }
}

void TaskList::vscroll_Change(int value)
{
    // In 32 bits: long lists scroll past the 16-bit range of twips.
    twips::setTop(lstContainer, -ScrollUnit * value);
}

void TaskList::scrollByWheel(int angleDelta)
{
    // Three rows a notch, in scroll units; partial notches add up.
    const int unitsPerNotch = WheelRows * int(twips::height(lblFor->at(0)) / ScrollUnit);
    wheelRemainder += angleDelta * unitsPerNotch;
    const int units = wheelRemainder / WheelNotch;
    wheelRemainder -= units * WheelNotch;
    if (units != 0)
        vscroll->setValue(vscroll->value() - units);
}

void TaskList::draw() { build(false, nullptr); }

void TaskList::drawSelecting(const Task *task) { build(true, task); }

void TaskList::build(bool byTask, const Task *task)
{
    const qint16 savedRow = selected;
    const qint16 savedCurrent = current;
    selected = 0;
    current = 0;
    sortTasks(store);
    if (byTask) {
        for (int k = 0; task && k < store.taskCount; ++k) {
            if (sameTask(store.tasks[k], *task)) {
                selected = qint16(k + 1);
                break;
            }
        }
    } else if (savedRow <= store.taskCount) {
        selected = savedRow;
    }
    if (savedCurrent <= store.taskCount)
        current = savedCurrent;

    const std::shared_ptr<const RuleSet> rules = currentRules();
    const int count = std::min<int>(store.taskCount, MaxTasks);
    // The rows there are already show what they would show drawn afresh,
    // unless their task, the rules or the day moved on, or one is
    // highlighted: only the others are made again, and only those repaint.
    for (int i = lblFor->count() - 1; i > count; --i) {
        lblFor->unload(i);
        lblTitle->unload(i);
        lblDue->unload(i);
    }
    rows.resize(std::min<size_t>(rows.size(), size_t(lblFor->count())));
    rows.reserve(size_t(count) + 1);
    for (LabelArray *array : {lblFor, lblTitle, lblDue})
        array->reserve(count + 1);
    const qint64 today = calendar::today().toJulianDay();
    const RowPlaces places = currentPlaces();
    // Rows that no draw or highlight has touched since they were looked at
    // need no look at their labels while the places stay.
    const bool placesKept = places == placesDrawn;
    // In slot order: the rows slotOf takes back to their slots.
    for (int k = 0; k < count; ++k) {
        const int index = k + 1;
        const Task &task = store.tasks[k];
        if (index >= lblFor->count())
            addRow(task, rules);
        else if ((placesKept && keptAsDrawn(index, task, rules, today))
                 || showsAsDrawn(index, task, rules, today, places))
            continue;
        else if (index == selected)
            remakeSelectedRow(index, task, rules, today);
        else
            remakeRow(index, task, rules);
    }
    placesDrawn = places;

    // In the form's single precision and 16-bit sizes, as in layOut.
    const double rowHeight = twips::height(lblFor->at(0));
    // The height the list would take, as set and read back, without
    // setting it: a resize repaints the whole list.
    const double listHeight = twips::fromPixels(twips::toPixels(qint16(store.taskCount + 2) * float(rowHeight)));
    const double panelHeight = twips::height(this);
    updateScrollRange(listHeight, panelHeight);
    twips::setHeight(lstContainer, listHeight + panelHeight);
    listaccessible::rowsChanged(lstContainer);
    // Each header button says the order, whichever a reader lands on.
    const QString order = listaccessible::sortOrderWords(store.sortMode);
    for (QPushButton *header : {cmdTitle, cmdFor, cmdDue}) {
        if (header->accessibleDescription() != order)
            header->setAccessibleDescription(order);
    }

    if (selected > 0)
        highlight(selected, true);
    else if (byTask)
        emit selectionChanged(); // gone elsewhere: no row stands for it, nor does the pane
}

// A new row for the task, coloured by the rules: what it shows is kept and
// worked out when it is painted or read.
void TaskList::addRow(const Task &task, const std::shared_ptr<const RuleSet> &rules)
{
    constexpr quint8 style = LabelArray::TextColor | LabelArray::Weight;
    const int index = addLabels(task.title, task.forName, QString(), style | LabelArray::Text, style);
    if (!index)
        return;
    listRow(index) = snapshot(task, rules);
}

TaskList::ListRow TaskList::snapshot(const Task &task, const std::shared_ptr<const RuleSet> &rules)
{
    ListRow row;
    row.year = task.year;
    row.month = task.month;
    row.day = task.day;
    row.hour = task.hour;
    row.minute = task.minute;
    row.second = task.second;
    row.ruleYear = task.year;
    row.ruleMonth = task.month;
    row.ruleDay = task.day;
    row.rules = rules;
    row.title = task.title;
    row.forName = task.forName;
    row.plain = true;
    return row;
}

// What showsAsDrawn would find, for a row whose labels no one has touched
// since it was made or last looked at: only what the row was given is
// compared. Texts still shared with the task are the same texts.
bool TaskList::keptAsDrawn(int index, const Task &task, const std::shared_ptr<const RuleSet> &rules,
                           qint64 today) const
{
    if (size_t(index) >= rows.size())
        return false;
    const ListRow &row = rows[size_t(index)];
    const auto same = [](const QString &a, const QString &b) {
        return a.size() == b.size() && (a.constData() == b.constData() || a == b);
    };
    return row.plain && row.asDrawn && row.rules == rules && !(row.match && row.matchedOn != today)
           && row.year == task.year && row.month == task.month && row.day == task.day && row.hour == task.hour
           && row.minute == task.minute && row.second == task.second && row.ruleYear == task.year
           && row.ruleMonth == task.month && row.ruleDay == task.day && same(row.title, task.title)
           && same(row.forName, task.forName);
}

// Whether the row at `index` shows what a new row of the task would: made
// by a draw (not coloured since by other rules or dates), not highlighted,
// at its place, with the task's texts and due moment, the same rules and,
// once its colour is worked out, today's.
bool TaskList::showsAsDrawn(int index, const Task &task, const std::shared_ptr<const RuleSet> &rules,
                            qint64 today, const RowPlaces &places)
{
    if (size_t(index) >= rows.size())
        return false;
    const ListRow &row = rows[size_t(index)];
    if (!row.asDrawn || row.rules != rules || (row.match && row.matchedOn != today) || row.year != task.year
        || row.month != task.month || row.day != task.day || row.hour != task.hour || row.minute != task.minute
        || row.second != task.second || row.ruleYear != task.year || row.ruleMonth != task.month
        || row.ruleDay != task.day)
        return false;
    const int top = places.top(index);
    const std::array<LabelArray *, 3> arrays{lblFor, lblTitle, lblDue};
    for (size_t a = 0; a < arrays.size(); ++a) {
        ArrayLabel label = arrays[a]->at(index);
        QRect place = places.templates[a];
        place.moveTop(top);
        if (label.isOpaque() || !label.isVisible() || label.geometry() != place)
            return false;
    }
    if (lblTitle->at(index).text() != task.title || lblFor->at(index).text() != task.forName)
        return false;
    // Found as a new row would be: the next draw need not look again.
    ListRow &kept = rows[size_t(index)];
    kept.title = task.title;
    kept.forName = task.forName;
    kept.plain = true;
    return true;
}

// The row at `index` made again for the task, as addRow makes a new one.
void TaskList::remakeRow(int index, const Task &task, const std::shared_ptr<const RuleSet> &rules)
{
    constexpr quint8 style = LabelArray::TextColor | LabelArray::Weight;
    const int top = rowTop(index);
    (void)lblFor->reloadVisible(index, top, task.forName, style);
    (void)lblDue->reloadVisible(index, top, QString(), style | LabelArray::Text);
    (void)lblTitle->reloadVisible(index, top, task.title, style);
    listRow(index) = snapshot(task, rules);
}

// The selected row made again for the task, as remakeRow and the highlight
// that follows would leave it; a label that already shows just that is
// left alone, so that an edit repaints only the labels it changed.
void TaskList::remakeSelectedRow(int index, const Task &task, const std::shared_ptr<const RuleSet> &rules,
                                 qint64 today)
{
    ListRow row = snapshot(task, rules);
    row.plain = false;
    Task ruleDay;
    ruleDay.year = task.year;
    ruleDay.month = task.month;
    ruleDay.day = task.day;
    row.match = matchRules(rules->data(), int(rules->size()), ruleDay);
    row.matchedOn = today;
    const int top = rowTop(index);
    const std::array<std::pair<LabelArray *, QString>, 3> columns{
        {{lblFor, task.forName}, {lblDue, dueShown(row)}, {lblTitle, task.title}}};
    for (const auto &[array, text] : columns) {
        QFont font = array->at(0).font();
        if (row.match->emphasis != RuleMatch::Emphasis::Unchanged)
            font.setBold(row.match->emphasis == RuleMatch::Emphasis::Bold);
        QRect place = array->at(0).geometry();
        place.moveTop(top);
        // Read before the row's snapshot changes: what it shows now.
        ArrayLabel label = array->at(index);
        if (label.geometry() == place && label.isVisible() && label.isOpaque()
            && label.backgroundColor() == SelectedBackground && label.textColor() == SelectedText
            && label.font() == font && label.text() == text)
            continue;
        label = array->reloadVisible(index, top, text);
        label.setFont(font);
        label.setOpaque(true);
        label.setBackgroundColor(SelectedBackground);
        label.setTextColor(SelectedText);
    }
    listRow(index) = std::move(row);
}

QString TaskList::dueShown(const ListRow &row)
{
    Task due;
    due.year = row.year;
    due.month = row.month;
    due.day = row.day;
    due.hour = row.hour;
    due.minute = row.minute;
    due.second = row.second;
    //: Between the due date and its time in the list's Due column.
    return dueText(due, QCoreApplication::translate("frmMain", " at "));
}

int TaskList::rowTop(int index) const
{
    return twips::toPixels((index - 1) * twips::height(lblFor->at(0)) + twips::height(cmdFor));
}

TaskList::RowPlaces TaskList::currentPlaces()
{
    return RowPlaces{{lblFor->at(0).geometry(), lblTitle->at(0).geometry(), lblDue->at(0).geometry()},
                     twips::height(lblFor->at(0)),
                     twips::height(cmdFor)};
}

int TaskList::RowPlaces::top(int index) const { return twips::toPixels((index - 1) * rowHeight + headerHeight); }

// Each label of the new row is a copy of its template, shown at the row's
// top with its caption.
int TaskList::addLabels(const QString &wtitle, const QString &wfor, const QString &wdue, quint8 dueDeferred,
                        quint8 deferred)
{
    const int index = lblFor->count();
    if (lblTitle->count() != index || lblDue->count() != index)
        return 0;
    const int top = rowTop(index);
    (void)lblFor->loadVisible(index, top, wfor, deferred);
    (void)lblDue->loadVisible(index, top, wdue, dueDeferred);
    (void)lblTitle->loadVisible(index, top, wtitle, deferred);
    return index;
}

void TaskList::clear()
{
    selected = 0;
    current = 0;
    for (int i = lblFor->count() - 1; i >= 1; --i) {
        lblFor->unload(i);
        lblTitle->unload(i);
        lblDue->unload(i);
    }
    rows.resize(std::min<size_t>(rows.size(), 1));
}

void TaskList::select(int row) { highlight(row); }

void TaskList::deselect()
{
    selected = 0;
    draw();
    emit selectionChanged();
}

const Task *TaskList::selectedTask() const
{
    if (selected < 1 || selected >= lblFor->count() || selected > MaxTasks)
        return nullptr;
    return &store.tasks[size_t(slotOf(selected))];
}

int TaskList::rowCount() const { return std::min(lblFor->count() - 1, MaxTasks); }

int TaskList::currentRow() const
{
    const int row = selected > 0 ? selected : current;
    return row >= 1 && row <= rowCount() ? row : 0;
}

void TaskList::setCurrentRow(int row)
{
    current = qint16(row >= 1 && row <= rowCount() ? row : 0);
    if (current > 0)
        scrollTo(current);
    listaccessible::currentChanged(lstContainer);
}

void TaskList::highlight(int index, bool othersAsDrawn)
{
    // Only rows that exist can be selected; each row has its own slot.
    if (index < 1 || index >= lblFor->count() || index > MaxTasks)
        return;
    selected = qint16(index);
    current = selected;
    const std::shared_ptr<const RuleSet> rules = currentRules();
    // Rows just drawn are plain and evaluated afresh already.
    for (int r = 1; !othersAsDrawn && r < lblFor->count(); ++r) {
        lblFor->at(r).setOpaque(false);
        lblTitle->at(r).setOpaque(false);
        lblDue->at(r).setOpaque(false);
        setColorFrom(r, rules);
    }
    listRow(index).plain = false;
    for (LabelArray *array : {lblFor, lblTitle, lblDue})
        array->at(index).setOpaque(true);
    for (LabelArray *array : {lblFor, lblTitle, lblDue})
        array->at(index).setBackgroundColor(SelectedBackground);
    for (LabelArray *array : {lblFor, lblTitle, lblDue})
        array->at(index).setTextColor(SelectedText);
    emit selectionChanged();
    listaccessible::selectionChanged(lstContainer);
}

// The colour and weight are those of matchRules on the task and the rules as
// they are now; they are worked out when the row is painted or read.
void TaskList::setColorFrom(int index, const std::shared_ptr<const RuleSet> &rules)
{
    if (index < 1 || index >= lblFor->count() || index > MaxTasks)
        return;
    const Task &task = store.tasks[size_t(slotOf(index))];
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
        row.asDrawn = false; // a weight owed by the earlier colouring may stand
    }
    // Evaluated afresh, as today may have moved on.
    row.match.reset();
    for (ArrayLabel &label : labels)
        label.defer(LabelArray::TextColor | LabelArray::Weight);
}

// The rules as they stand; an unchanged set is shared with the rows that
// already hold it.
std::shared_ptr<const TaskList::RuleSet> TaskList::currentRules()
{
    const int count = std::clamp<int>(store.ruleCount, 0, MaxRules);
    const auto same = [&](const AlertRule &a, const AlertRule &b) {
        return a.value == b.value && a.unit == b.unit && a.color == b.color && a.popup == b.popup;
    };
    if (!rulesSeen || int(rulesSeen->size()) != count
        || !std::equal(rulesSeen->begin(), rulesSeen->end(), store.rules.begin(), same))
        rulesSeen = std::make_shared<const RuleSet>(store.rules.begin(), store.rules.begin() + count);
    return rulesSeen;
}

TaskList::ListRow &TaskList::listRow(int index)
{
    if (rows.size() <= size_t(index))
        rows.resize(size_t(index) + 1);
    return rows[size_t(index)];
}

void TaskList::resolveRow(ArrayLabel label, quint8 parts)
{
    const int index = label.index();
    if (index < 1 || size_t(index) >= rows.size())
        return;
    ListRow &row = rows[size_t(index)];
    if (parts & LabelArray::Text)
        label.setText(dueShown(row));
    if (!(parts & (LabelArray::TextColor | LabelArray::Weight)) || !row.rules)
        return;
    if (!row.match) {
        Task task;
        task.year = row.ruleYear;
        task.month = row.ruleMonth;
        task.day = row.ruleDay;
        row.match = matchRules(row.rules->data(), int(row.rules->size()), task);
        row.matchedOn = calendar::today().toJulianDay();
    }
    if (parts & LabelArray::TextColor)
        label.setTextColor(rowTextColor(row.match->listColor, lstContainer->palette()));
    if ((parts & LabelArray::Weight) && row.match->emphasis != RuleMatch::Emphasis::Unchanged)
        label.setBold(row.match->emphasis == RuleMatch::Emphasis::Bold);
}

void TaskList::row_MouseDown(int index, Qt::MouseButton button, const QPoint &globalPos)
{
    highlight(index);
    if (button == Qt::RightButton)
        emit contextMenuRequested(globalPos);
}

void TaskList::row_DblClick(int index, Qt::MouseButton button)
{
    // The press has selected the row.
    if (button == Qt::LeftButton && index == selected)
        emit activated(index);
}
