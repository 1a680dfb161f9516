#include "frmmain.h"

#include "colorcomponent.h"
#include "frmalerts.h"
#include "frmtask.h"
#include "labelarray.h"
#include "listaccessible.h"
#include "messages.h"
#include "ordering.h"
#include "rulematch.h"
#include "systemcolors.h"
#include "taskstore.h"
#include "tasksync.h"
#include "twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The layout's constants were made for outer sizes with frame, caption and
// menu bar; these are the allowances they assume over the client area.
constexpr double FrameAllowanceWidth = 75;
constexpr double FrameAllowanceHeight = 675;

constexpr double ScrollUnit = 15; // twips per unit of vscroll
constexpr int WheelRows = 3;      // rows per notch of the mouse wheel
constexpr int WheelNotch = 120;   // angle delta of one notch

const QColor SelectedBackground(0, 0, 100);
const QColor SelectedText(255, 255, 255);

void endByEventLoop() { QCoreApplication::exit(0); }

QFont descriptionFont()
{
    const QString designed = QStringLiteral("MS Sans Serif");
    QFont font;
    if (QFontDatabase::hasFamily(designed)) {
        font = QFont(designed);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSizeF(9.75 * twips::scale());
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// The edit widget keeps LF between lines; the store keeps CR LF.
QString forDisplay(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

// A size the toolkit cannot take is skipped: the control keeps its value.
void setWidthUnlessNegative(QWidget *widget, double width)
{
    if (width >= 0)
        twips::setWidth(widget, width);
}

void setHeightUnlessNegative(QWidget *widget, double height)
{
    if (height >= 0)
        twips::setHeight(widget, height);
}

} // namespace

void (*frmMain::endProgram)() = endByEventLoop;

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tolvane"));
    twips::fitToApplicationFont();
    createControls();
    listaccessible::install(this);
    createMenus();
    setUpKeyboard();

    // Client area 8520 x 5010 when it opens, centred on the screen. The menu
    // bar's height is known once the style has been applied.
    ensurePolished();
    const QSize client(twips::toPixels(8520), twips::toPixels(5010));
    resize(client.width(), client.height() + menuBar()->heightForWidth(client.width()));
    centreOnScreen();

    Form_Load();
    setUpDayWatch();
}

frmMain::~frmMain()
{
    // The labels outlive the rows they would ask about.
    for (LabelArray *array : {lblTitle, lblFor, lblDue})
        array->setResolver(nullptr);
    delete frmTaskWindow;
    delete frmAlertsWindow;
}

void frmMain::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);
    client->installEventFilter(this);

    pctContainer = new QFrame(client);
    pctContainer->setObjectName(QStringLiteral("pctContainer"));
    pctContainer->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setSystemBackground(pctContainer, SystemColor::ApplicationWorkspace);
    twips::setGeometry(pctContainer, 0, 0, 6255, 3015);
    // The panel's controls are placed inside its border, as designed.
    pctClient = new QWidget(pctContainer);
    pctClient->setObjectName(QStringLiteral("pctContainerClient"));
    pctClient->setGeometry(pctContainer->contentsRect());
    pctContainer->installEventFilter(this);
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
    // Its steps follow the row height and the visible page (listkeys.cpp).
    vscroll->setRange(0, 0);
    vscroll->setFocusPolicy(Qt::TabFocus);
    vscroll->installEventFilter(this);
    connect(vscroll, &QScrollBar::valueChanged, this, &frmMain::vscroll_Change);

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
        connect(array, &LabelArray::mouseDown, this, &frmMain::row_MouseDown);
        // Queued: the editor it opens redraws the list, which removes the
        // label that is still handling the click.
        connect(array, &LabelArray::doubleClicked, this, &frmMain::row_DblClick, Qt::QueuedConnection);
    }

    auto header = [this](const char *name, const QString &caption, double left, double width) {
        auto *button = new QPushButton(caption, lstContainer);
        button->setObjectName(QLatin1String(name));
        twips::setGeometry(button, left, 0, width, 255);
        return button;
    };
    cmdTitle = header("cmdTitle", QStringLiteral("Title"), 0, 855);
    cmdFor = header("cmdFor", QStringLiteral("For"), 840, 735);
    cmdDue = header("cmdDue", QStringLiteral("Due"), 1560, 735);
    connect(cmdTitle, &QPushButton::clicked, this, &frmMain::cmdTitle_Click);
    connect(cmdFor, &QPushButton::clicked, this, &frmMain::cmdFor_Click);
    connect(cmdDue, &QPushButton::clicked, this, &frmMain::cmdDue_Click);

    txtDescription = new QPlainTextEdit(client);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    twips::setGeometry(txtDescription, 0, 3240, 4575, 1695);
    txtDescription->setFont(descriptionFont());
    txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Nothing typed, pasted or dropped changes the text, but the keys that
    // move through it still work.
    txtDescription->setReadOnly(true);
    txtDescription->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtDescription->setAcceptDrops(false);
    txtDescription->setTabChangesFocus(true);

    // The list panel takes the focus for the keyboard; its outer panel
    // shows it with a focus frame.
    lstContainer->setFocusPolicy(Qt::StrongFocus);
    QWidget *order[] = {txtDescription, lstContainer, vscroll, cmdTitle, cmdFor, cmdDue};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    txtDescription->setFocus();
}

void frmMain::createMenus()
{
    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };

    Menu_Tasks = menuBar()->addMenu(QStringLiteral("&Tasks"));
    Menu_Tasks->setObjectName(QStringLiteral("Menu_Tasks"));
    menu_new = item(Menu_Tasks, "menu_new", QStringLiteral("&New Task..."));
    menu_modify = item(Menu_Tasks, "menu_modify", QStringLiteral("&Edit..."));
    menu_delete = item(Menu_Tasks, "menu_delete", QStringLiteral("&Delete"));
    // Between Delete and Exit, so that a slip from Exit no longer deletes.
    menu_undo = item(Menu_Tasks, "menu_undo", QStringLiteral("&Undo Delete"));
    menu_sep = Menu_Tasks->addSeparator();
    menu_sep->setObjectName(QStringLiteral("menu_sep"));
    menu_exi = item(Menu_Tasks, "menu_exi", QStringLiteral("&Exit"));

    menu_options = menuBar()->addMenu(QStringLiteral("&Options"));
    menu_options->setObjectName(QStringLiteral("menu_options"));
    menu_manage = item(menu_options, "menu_manage", QStringLiteral("&Colors And Alerts"));

    menu_help = menuBar()->addMenu(QStringLiteral("&Help"));
    menu_help->setObjectName(QStringLiteral("menu_help"));
    menu_about = item(menu_help, "menu_about", QStringLiteral("&About"));

    menu_short = new QMenu(QStringLiteral("&submenu"), this);
    menu_short->setObjectName(QStringLiteral("menu_short"));
    menu_modify2 = item(menu_short, "menu_modify2", QStringLiteral("&Edit..."));
    menu_delete2 = item(menu_short, "menu_delete2", QStringLiteral("&Delete"));

    connect(menu_new, &QAction::triggered, this, &frmMain::menu_new_Click);
    connect(menu_modify, &QAction::triggered, this, &frmMain::menu_modify_Click);
    connect(menu_delete, &QAction::triggered, this, &frmMain::menu_delete_Click);
    connect(menu_undo, &QAction::triggered, this, &frmMain::menu_undo_Click);
    connect(menu_exi, &QAction::triggered, this, &frmMain::menu_exi_Click);
    connect(menu_manage, &QAction::triggered, this, &frmMain::menu_manage_Click);
    connect(menu_about, &QAction::triggered, this, &frmMain::menu_about_Click);
    connect(menu_modify2, &QAction::triggered, this, &frmMain::menu_modify2_Click);
    connect(menu_delete2, &QAction::triggered, this, &frmMain::menu_delete_Click);
}

// It is shown without an owner, so it opens in the middle of the screen. The
// frame is only known once the window exists; until then it counts as none.
void frmMain::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize outer = size().grownBy(frame);
    const QPoint centre = screen->availableGeometry().center();
    move(centre.x() - (outer.width() - 1) / 2, centre.y() - (outer.height() - 1) / 2);
}

void frmMain::Form_Load()
{
    taskStore().sortMode = SortMode::DueAscending;
    opening = loadTasks();
    drawList();
    watchTaskFile();
}

void frmMain::watchTaskFile()
{
    // The folder too: a save by rename replaces the file that was watched.
    watcher = new QFileSystemWatcher(this);
    followTimer = new QTimer(this);
    followTimer->setSingleShot(true);
    connect(followTimer, &QTimer::timeout, this, &frmMain::followOutsideChange);
    // A burst of writes settles before the file is read.
    const auto soon = [this] { followTimer->start(200); };
    connect(watcher, &QFileSystemWatcher::fileChanged, this, soon);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, soon);
    watcher->addPath(QDir::currentPath());
    if (QFileInfo::exists(QString::fromLatin1(TaskFileName)))
        watcher->addPath(QString::fromLatin1(TaskFileName));
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (shownBefore)
        return;
    shownBefore = true;
    centreOnScreen();
    frameUnknown = windowHandle() && windowHandle()->frameMargins().isNull();
    centredAt = pos();
    if (!opening.ok())
        QTimer::singleShot(0, this, &frmMain::warnAboutLoad);
}

// Said once, when the window opens: a load that lost data must not pass
// unnoticed, since the next save replaces the file.
void frmMain::warnAboutLoad()
{
    QString text;
    if (opening.status == LoadResult::Status::Unreadable) {
        text = QStringLiteral("%1 could not be read.\r\n%2\r\n"
                              "The list starts empty; saving will replace the file.")
                   .arg(taskFileLabel(), opening.errorString);
    } else if (opening.status == LoadResult::Status::NotTaskFile) {
        text = QStringLiteral("%1 does not look like a task list of Tolvane.\r\n%2\r\n"
                              "What could be read is shown; saving will replace the file.")
                   .arg(taskFileLabel(), opening.errorString);
    } else {
        text = QStringLiteral("%1 holds more records than Tolvane can keep "
                              "(%2 tasks, %3 rules).\r\n"
                              "Only the first ones were read; saving will drop the rest.")
                   .arg(taskFileLabel())
                   .arg(MaxTasks)
                   .arg(MaxRules);
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tolvane"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("loadWarning"));
    box.exec();
}

// Another program wrote the file while the window was idle: show what it
// holds now, with the same task selected. While a dialog is open the file is
// left for its Ok, which puts the change on top of what it finds.
void frmMain::followOutsideChange()
{
    const QString path = QString::fromLatin1(TaskFileName);
    if (QFileInfo::exists(path) && !watcher->files().contains(path))
        watcher->addPath(path); // a replaced file is a new one to watch
    if (QApplication::activeModalWidget()) {
        followTimer->start(1000);
        return;
    }
    if (!taskFileChanged())
        return;
    TaskStore &store = taskStore();
    const std::optional<Task> selected =
        selectedRow > 0 && selectedRow <= store.taskCount ? std::optional<Task>(store.tasks[selectedRow - 1]) : std::nullopt;
    const LoadResult reread = reloadTasks();
    if (!reread.ok() || reread.status != LoadResult::Status::Loaded)
        return; // the next save writes back what the list shows
    drawList();
    selectTask(selected);
}

void frmMain::selectTask(const std::optional<Task> &task)
{
    if (!task)
        return;
    const TaskStore &store = taskStore();
    for (int i = 0; i < store.taskCount; ++i) {
        if (sameTask(store.tasks[i], *task)) {
            if (selectedRow != i + 1)
                highlight(i + 1);
            return;
        }
    }
    // Gone elsewhere: no row stands for it any more.
    selectedRow = 0;
    drawList();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The program ends with its main window, whatever hidden windows remain.
    event->accept();
    endProgram();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (listEvent(watched, event))
        return true;
    if (event->type() == QEvent::Resize) {
        if (watched == centralWidget())
            Form_Resize();
        else if (watched == pctContainer)
            pctClient->setGeometry(pctContainer->contentsRect());
    } else if (event->type() == QEvent::PaletteChange && watched == lstContainer) {
        // Rows no rule colours follow the palette's text colour; the
        // selected row keeps its own colours.
        const std::shared_ptr<const RuleSet> rules = currentRules();
        for (int r = 1; r < lblFor->count(); ++r) {
            if (r != selectedRow)
                setColorFrom(r, rules);
        }
    } else if (event->type() == QEvent::Wheel
               && (watched == lstContainer || watched == pctClient || watched == vscroll)) {
        scrollByWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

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
    if (listHeight > panelHeight) {
        // A lower maximum brings the value down with it, which moves the list.
        vscroll->setMaximum(int(std::fabs(listHeight - panelHeight) / ScrollUnit));
    } else {
        twips::setTop(lstContainer, 0);
        vscroll->setMaximum(0);
    }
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
    if ((parts & LabelArray::Weight) && row.match->emphasis != RuleMatch::Emphasis::unchanged)
        label.setBold(row.match->emphasis == RuleMatch::Emphasis::bold);
}

void frmMain::deleteTask()
{
    TaskStore &store = taskStore();
    const int r = selectedRow;
    TaskChange change;
    if (r > 0) {
        change = TaskChange::deleted(store.tasks[r - 1]);
        cleanList();
        for (int i = r; i <= store.taskCount - 1; ++i)
            store.tasks[i - 1] = store.tasks[i];
        store.taskCount = qint16(store.taskCount - 1);
        drawList();
    }
    // The store keeps the deletion when the file cannot take it; the user is
    // told, and a later save can still write it.
    const SyncResult saved = saveChange(change, askAboutConflicts(this));
    if (!saved) {
        warnNotSaved(this, saved.save.errorString);
        return;
    }
    if (saved.merged) {
        drawList();
        noteMerged(this, saved);
    }
}

void frmMain::Form_Resize()
{
    const TaskStore &store = taskStore();
    const double outerWidth = twips::width(centralWidget()) + FrameAllowanceWidth;
    const double outerHeight = twips::height(centralWidget()) + FrameAllowanceHeight;

    twips::setLeft(pctContainer, 0);                                                            // 1
    twips::setTop(pctContainer, 0);                                                             // 2
    setWidthUnlessNegative(pctContainer, float(outerWidth - 75));                               // 3
    setHeightUnlessNegative(pctContainer, float(outerHeight - twips::height(txtDescription) - 705)); // 4
    twips::setTop(txtDescription, float(twips::height(pctContainer) + 30));                     // 5
    setWidthUnlessNegative(txtDescription, twips::width(pctContainer));                        // 6
    setWidthUnlessNegative(lstContainer, float(twips::width(pctContainer) - twips::width(vscroll))); // 7
    setHeightUnlessNegative(lstContainer,
                            qint16(store.taskCount + 2) * float(twips::height(lblFor->at(0)))); // 8
    setHeightUnlessNegative(vscroll, twips::height(pctContainer));                              // 9
    twips::setLeft(vscroll, float(twips::width(lstContainer) - 45));                            // 10
    twips::setLeft(cmdTitle, 0);                                                                // 11
    twips::setTop(cmdTitle, 0);                                                                 // 12
    twips::setTop(cmdFor, 0);                                                                   // 13
    twips::setTop(cmdDue, 0);                                                                   // 14
    setWidthUnlessNegative(cmdTitle, float(twips::width(lstContainer) * 0.4));                  // 15
    twips::setLeft(cmdFor, twips::width(cmdTitle));                                             // 16
    setWidthUnlessNegative(cmdFor, float(twips::width(lstContainer) * 0.25));                   // 17
    twips::setLeft(cmdDue, float(twips::left(cmdFor) + twips::width(cmdFor)));                  // 18
    setWidthUnlessNegative(cmdDue, float(twips::width(lstContainer) * 0.35 - 90));              // 19

    // 20: every row's labels follow their column's header button.
    // Each array is a column of its own, so they can follow one at a time.
    const int labels = lblFor->count();
    lblFor->setColumn(labels, twips::toPixels(twips::left(cmdFor)), twips::toPixels(twips::width(cmdFor)));
    lblTitle->setColumn(labels, std::nullopt, twips::toPixels(twips::width(cmdTitle)));
    lblDue->setColumn(labels, twips::toPixels(twips::left(cmdDue)), twips::toPixels(twips::width(cmdDue)));

    // 21: the scroll range.
    const double listHeight = twips::height(lstContainer);
    const double panelHeight = twips::height(pctContainer);
    if (listHeight > panelHeight) {
        vscroll->setMaximum(int(std::fabs(listHeight - panelHeight) / ScrollUnit));
        if (vscroll->value() > vscroll->maximum())
            vscroll->setValue(vscroll->maximum());
        twips::setTop(lstContainer, -ScrollUnit * vscroll->value());
    } else {
        twips::setTop(lstContainer, 0);
        vscroll->setMaximum(0);
    }

    setHeightUnlessNegative(lstContainer, float(listHeight + panelHeight)); // 22
}

void frmMain::row_MouseDown(int index, Qt::MouseButton button, const QPoint &globalPos)
{
    highlight(index);
    if (button == Qt::RightButton)
        menu_short->popup(globalPos);
}

void frmMain::row_DblClick(int index, Qt::MouseButton button)
{
    // Opens the editor on the row, as Edit does; the press has selected it.
    if (button == Qt::LeftButton && index == selectedRow)
        menu_modify_Click();
}

void frmMain::vscroll_Change(int value)
{
    // In 32 bits: long lists scroll past the 16-bit range of twips.
    twips::setTop(lstContainer, -ScrollUnit * value);
}

void frmMain::scrollByWheel(int angleDelta)
{
    // Three rows a notch, in scroll units; partial notches add up.
    const int unitsPerNotch = WheelRows * int(twips::height(lblFor->at(0)) / ScrollUnit);
    wheelRemainder += angleDelta * unitsPerNotch;
    const int units = wheelRemainder / WheelNotch;
    wheelRemainder -= units * WheelNotch;
    if (units != 0)
        vscroll->setValue(vscroll->value() - units);
}

void frmMain::cmdTitle_Click()
{
    chooseSortColumn(SortColumn::Title);
    drawList();
}

void frmMain::cmdFor_Click()
{
    chooseSortColumn(SortColumn::For);
    drawList();
}

void frmMain::cmdDue_Click()
{
    chooseSortColumn(SortColumn::Due);
    drawList();
}

frmTask *frmMain::taskEditor()
{
    // Created on first use and afterwards only shown again; owned by this
    // window, so it stays over it, opens centred on it and has no taskbar
    // entry of its own.
    if (!frmTaskWindow)
        frmTaskWindow = new frmTask([this] { drawList(); }, this);
    return frmTaskWindow;
}

frmAlerts *frmMain::ruleEditor()
{
    if (!frmAlertsWindow)
        frmAlertsWindow = new frmAlerts([this] { drawList(); }, this);
    return frmAlertsWindow;
}

void frmMain::menu_new_Click()
{
    TaskStore &store = taskStore();
    if (store.taskCount >= MaxTasks) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Tolvane"),
                        QStringLiteral("The task list is full.\r\n"
                                       "Tolvane keeps at most %1 tasks; delete one to make room.")
                            .arg(MaxTasks),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    store.taskCount = qint16(store.taskCount + 1);
    store.tasks[store.taskCount - 1] = Task{};
    frmTask *editor = taskEditor();
    editor->prepare(store.taskCount, true);
    editor->exec();
}

void frmMain::menu_modify_Click()
{
    if (selectedRow > 0) {
        frmTask *editor = taskEditor();
        editor->prepare(selectedRow);
        editor->exec();
    }
}

void frmMain::menu_modify2_Click()
{
    // The press that opened the menu selected the row; without one there is
    // no slot to bind.
    if (selectedRow < 1)
        return;
    frmTask *editor = taskEditor();
    editor->prepare(selectedRow);
    editor->exec();
}

void frmMain::menu_manage_Click()
{
    frmAlerts *editor = ruleEditor();
    editor->drawAlert(0);
    editor->exec();
}

void frmMain::menu_about_Click()
{
    const QString text = QStringLiteral("Tolvane Beta version -0.0001a\r\n"
                                        "Written by the Tolvane authors.\r\n"
                                        "Thank you for keeping your deadlines with Tolvane!");
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About..."), text, QMessageBox::Ok, this);
    box.exec();
}

void frmMain::menu_exi_Click() { endProgram(); }
