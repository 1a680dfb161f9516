// The form: its controls and menus, where they go as it changes size, and
// its events, the desktop's among them: centred by its frame once the
// window manager has given it one, and redrawn when the day changes.

#include "frmmain.h"

#include "calendar.h"
#include "frmalerts.h"
#include "frmtask.h"
#include "mainlayout.h"
#include "messages.h"
#include "ordering.h"
#include "tasklist.h"
#include "tasklistaccessible.h"
#include "taskstore.h"
#include "twips.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

using namespace mainlayout;

namespace {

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

// Disabled items can still be highlighted from the keyboard, so that a
// disabled Undo Delete stands between Exit and Delete for the arrow keys.
class DisabledItemsReachable : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The edit widget keeps LF between lines; the store keeps CR LF.
QString forDisplay(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

} // namespace

frmMain::EndProgram frmMain::endProgram = endByEventLoop;

frmMain::EndProgram frmMain::setEndProgramHook(EndProgram end)
{
    return std::exchange(endProgram, end ? end : endByEventLoop);
}

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Tolvane"));
    twips::fitToApplicationFont();
    const QFont fitted = twips::fittedFont(QApplication::font());
    if (fitted != QApplication::font())
        setFont(fitted);
    createControls();
    createMenus();

    // Client area 8520 x 5010 when it opens, centred on the screen. The menu
    // bar's height is known once the style has been applied.
    ensurePolished();
    const QSize client(twips::toPixels(ClientWidth), twips::toPixels(ClientHeight));
    resize(client.width(), client.height() + menuBar()->heightForWidth(client.width()));
    centreOnScreen();

    Form_Load();
    setUpDayWatch();
}

frmMain::~frmMain()
{
    // A round under way ends with the window; the side file stays whole.
    if (sync)
        sync->quitting();
    sync.reset();
    delete frmTaskWindow;
    delete frmAlertsWindow;
}

void frmMain::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);
    client->installEventFilter(this);

    pctContainer = new TaskList(client, taskStore());
    connect(pctContainer, &TaskList::selectionChanged, this, &frmMain::showDescription);
    connect(pctContainer, &TaskList::activated, this, &frmMain::menu_modify_Click);
    connect(pctContainer, &TaskList::deleteRequested, this, &frmMain::menu_delete_Click);
    connect(pctContainer, &TaskList::contextMenuRequested, this,
            [this](const QPoint &globalPos) { menu_short->popup(globalPos); });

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
    listaccessible::nameDescription(txtDescription);

    pctContainer->followInTabOrder(txtDescription);
    txtDescription->setFocus();
}

void frmMain::createMenus()
{
    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };

    Menu_Tasks = menuBar()->addMenu(tr("&Tasks"));
    Menu_Tasks->setObjectName(QStringLiteral("Menu_Tasks"));
    menu_new = item(Menu_Tasks, "menu_new", tr("&New Task..."));
    menu_modify = item(Menu_Tasks, "menu_modify", tr("&Edit..."));
    menu_delete = item(Menu_Tasks, "menu_delete", tr("&Delete"));
    // Between Delete and Exit, so that a slip from Exit does not delete.
    menu_undo = item(Menu_Tasks, "menu_undo", tr("&Undo Delete"));
    menu_sep2 = Menu_Tasks->addSeparator();
    menu_sep2->setObjectName(QStringLiteral("menu_sep2"));
    menu_syncnow = item(Menu_Tasks, "menu_syncnow", tr("&Sync Now"));
    menu_sep = Menu_Tasks->addSeparator();
    menu_sep->setObjectName(QStringLiteral("menu_sep"));
    menu_exi = item(Menu_Tasks, "menu_exi", tr("&Exit"));

    menu_options = menuBar()->addMenu(tr("&Options"));
    menu_options->setObjectName(QStringLiteral("menu_options"));
    menu_manage = item(menu_options, "menu_manage", tr("&Colors And Alerts"));
    menu_sync = item(menu_options, "menu_sync", tr("&Sync With Server..."));

    menu_help = menuBar()->addMenu(tr("&Help"));
    menu_help->setObjectName(QStringLiteral("menu_help"));
    menu_about = item(menu_help, "menu_about", tr("&About"));

    menu_short = new QMenu(tr("&submenu"), this);
    menu_short->setObjectName(QStringLiteral("menu_short"));
    menu_modify2 = item(menu_short, "menu_modify2", tr("&Edit..."));
    menu_delete2 = item(menu_short, "menu_delete2", tr("&Delete"));

    connect(menu_new, &QAction::triggered, this, &frmMain::menu_new_Click);
    connect(menu_modify, &QAction::triggered, this, &frmMain::menu_modify_Click);
    connect(menu_delete, &QAction::triggered, this, &frmMain::menu_delete_Click);
    connect(menu_undo, &QAction::triggered, this, &frmMain::menu_undo_Click);
    connect(menu_exi, &QAction::triggered, this, &frmMain::menu_exi_Click);
    connect(menu_manage, &QAction::triggered, this, &frmMain::menu_manage_Click);
    connect(menu_about, &QAction::triggered, this, &frmMain::menu_about_Click);
    connect(menu_sync, &QAction::triggered, this, &frmMain::menu_sync_Click);
    connect(menu_syncnow, &QAction::triggered, this, &frmMain::menu_syncnow_Click);
    connect(menu_modify2, &QAction::triggered, this, &frmMain::menu_modify2_Click);
    connect(menu_delete2, &QAction::triggered, this, &frmMain::menu_delete_Click);

    menu_new->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    menu_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    menu_exi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    menu_syncnow->setShortcut(QKeySequence(Qt::Key_F5));
    menu_undo->setEnabled(false);

    auto *reachable = new DisabledItemsReachable(style()->name());
    // Owned by the window, so that it outlives the menu that uses it.
    reachable->setParent(this);
    Menu_Tasks->setStyle(reachable);
}

void frmMain::Form_Load()
{
    taskStore().sortMode = SortMode::DueAscending;
    (void)removeLeftoverTemporaries(QString::fromLatin1(TaskFileName));
    restoredAtStart = restoreInterruptedWrite(QString::fromLatin1(TaskFileName));
    opening = loadTasks();
    drawList();
    watchTaskFile();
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
    if (restoredAtStart)
        QTimer::singleShot(0, this, &frmMain::tellRestored);
    if (!opening.nothingLost())
        QTimer::singleShot(0, this, &frmMain::warnAboutLoad);
}

void frmMain::tellRestored()
{
    QMessageBox box(QMessageBox::Information, tr("Tolvane"),
                    tr("A save of %1 was cut off before it was complete; the file was put back as it was "
                       "before that save.")
                        .arg(taskFileLabel()),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("restoredNote"));
    box.exec();
}

// Said once, when the window opens: a load that lost data must not pass
// unnoticed, since the next save replaces the file.
void frmMain::warnAboutLoad()
{
    QString text;
    if (opening.status == LoadResult::Status::Unreadable && !canBeWritten(QString::fromLatin1(TaskFileName))) {
        text = tr("%1 could not be read.\r\n%2\r\n"
                  "The list starts empty; it cannot be saved until %1 is a file Tolvane may write.")
                   .arg(taskFileLabel(), reasonText(opening));
    } else if (opening.status == LoadResult::Status::Unreadable) {
        text = tr("%1 could not be read.\r\n%2\r\n"
                  "The list starts empty; saving will replace the file.")
                   .arg(taskFileLabel(), reasonText(opening));
    } else if (opening.cutShort) {
        text = tr("%1 ends in the middle of a task or rule, as if a program had stopped writing it halfway.\r\n"
                  "What could be read is shown; saving will replace the file.")
                   .arg(taskFileLabel());
    } else if (opening.status == LoadResult::Status::NotTaskFile) {
        text = tr("%1 does not look like a task list of Tolvane.\r\n%2\r\n"
                  "What could be read is shown; saving will replace the file.")
                   .arg(taskFileLabel(), reasonText(opening));
    } else {
        text = tr("%1 holds more records than Tolvane can keep "
                  "(%2 tasks, %3 rules).\r\n"
                  "Only the first ones are shown; Tolvane asks before a save drops the rest.")
                   .arg(taskFileLabel())
                   .arg(MaxTasks)
                   .arg(MaxRules);
    }
    QMessageBox box(QMessageBox::Warning, tr("Tolvane"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("loadWarning"));
    box.exec();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The program ends with its main window, whatever hidden windows remain.
    if (!readyToEnd()) {
        event->ignore();
        return;
    }
    event->accept();
    if (sync)
        sync->quitting();
    endProgram();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == centralWidget())
        Form_Resize();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::drawList() { pctContainer->draw(); }

void frmMain::showDescription()
{
    const Task *task = pctContainer->selectedTask();
    const QString text = task ? forDisplay(task->description) : QString();
    // Setting the same text again would only bring the pane back to its
    // start; one that is there already with that text stays as it is.
    const QTextCursor cursor = txtDescription->textCursor();
    if (text == descriptionShown && cursor.position() == 0 && cursor.anchor() == 0
        && txtDescription->verticalScrollBar()->value() == 0 && txtDescription->horizontalScrollBar()->value() == 0)
        return;
    descriptionShown = text;
    if (task)
        txtDescription->setPlainText(text);
    else
        txtDescription->clear();
}

// It is shown without an owner, so it opens in the middle of the screen. The
// frame is only known once the window exists; until then it counts as none.
// A layout larger than the screen's free area (a large font on a small
// screen) opens as large as fits, and the layout follows the window.
void frmMain::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect free = screen->availableGeometry();
    const QSize room = free.size().shrunkBy(frame);
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
    move(placedWithin(free, size().grownBy(frame)));
}

// The layout's figures are those of a form in single-precision twips with
// 16-bit sizes; the float() steps keep that precision, so that every control
// lands on the pixel the figures give.
void frmMain::Form_Resize()
{
    // The layout's constants are for the outer size, with frame, caption
    // and menu bar.
    const double outerWidth = twips::width(centralWidget()) + FrameAllowanceWidth;
    const double outerHeight = twips::height(centralWidget()) + FrameAllowanceHeight;

    twips::setLeft(pctContainer, 0);
    twips::setTop(pctContainer, 0);
    setWidthUnlessNegative(pctContainer, float(outerWidth - 75));
    setHeightUnlessNegative(pctContainer, float(outerHeight - twips::height(txtDescription) - 705));
    // The pane keeps its height below the list, 30 twips apart.
    twips::setTop(txtDescription, float(twips::height(pctContainer) + 30));
    setWidthUnlessNegative(txtDescription, twips::width(pctContainer));
    pctContainer->layOut();
}

void frmMain::setUpDayWatch()
{
    midnight = new QTimer(this);
    midnight->setObjectName(QStringLiteral("midnight"));
    midnight->setSingleShot(true);
    // A coarse timer may run late by a twentieth of its day.
    midnight->setTimerType(Qt::PreciseTimer);
    connect(midnight, &QTimer::timeout, this, &frmMain::checkTheDay);
    dayDrawn = calendar::today();
    armMidnight();
}

void frmMain::armMidnight()
{
    // From the wall clock each time, so that a change of clock or of
    // summer time is followed; a second late, to be past midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    const qint64 wait = std::clamp<qint64>(now.msecsTo(next) + 1000, 1000, 25LL * 3600 * 1000);
    midnight->start(int(wait));
}

// Rule colours depend on today. Timers stand still while the machine is
// suspended, so the window also looks when it is activated again.
void frmMain::checkTheDay()
{
    armMidnight();
    const QDate today = calendar::today();
    if (today == dayDrawn)
        return;
    // A dialog bound to the store must not see it reordered; closing it
    // redraws, and the activation that follows looks again.
    if (QApplication::activeModalWidget())
        return;
    dayDrawn = today;
    drawList();
}

void frmMain::centreOnceFramed()
{
    if (!frameUnknown || !windowHandle() || windowHandle()->frameMargins().isNull())
        return;
    frameUnknown = false;
    // Unless the window was put elsewhere meanwhile, by the user or by a
    // window manager that places windows itself. At a fractional scale the
    // place comes back through device pixels, a pixel off from where it
    // was put: that is still where it was put.
    if ((pos() - centredAt).manhattanLength() <= 2)
        centreOnScreen();
}

bool frmMain::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        checkTheDay();
        centreOnceFramed();
        showWaitingMessage();
        break;
    case QEvent::Move:
        centreOnceFramed();
        break;
    case QEvent::Paint:
        // An account's sync is loaded once the window is on the screen.
        if (!paintedOnce) {
            paintedOnce = true;
            QTimer::singleShot(0, this, &frmMain::startSyncIfSet);
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}
