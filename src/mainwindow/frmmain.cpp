#include "frmmain.h"

#include "frmalerts.h"
#include "frmtask.h"
#include "labelarray.h"
#include "listaccessible.h"
#include "mainlayout.h"
#include "messages.h"
#include "ordering.h"
#include "systemcolors.h"
#include "taskstore.h"
#include "twips.h"
#include "windowparts.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <iterator>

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

} // namespace

void (*frmMain::endProgram)() = endByEventLoop;

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Tolvane"));
    twips::fitToApplicationFont();
    createControls();
    listaccessible::install(this);
    createMenus();
    setUpKeyboard();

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
    cmdTitle = header("cmdTitle", tr("Title"), 0, 855);
    cmdFor = header("cmdFor", tr("For"), 840, 735);
    cmdDue = header("cmdDue", tr("Due"), 1560, 735);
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

    Menu_Tasks = menuBar()->addMenu(tr("&Tasks"));
    Menu_Tasks->setObjectName(QStringLiteral("Menu_Tasks"));
    menu_new = item(Menu_Tasks, "menu_new", tr("&New Task..."));
    menu_modify = item(Menu_Tasks, "menu_modify", tr("&Edit..."));
    menu_delete = item(Menu_Tasks, "menu_delete", tr("&Delete"));
    // Between Delete and Exit, so that a slip from Exit no longer deletes.
    menu_undo = item(Menu_Tasks, "menu_undo", tr("&Undo Delete"));
    menu_sep = Menu_Tasks->addSeparator();
    menu_sep->setObjectName(QStringLiteral("menu_sep"));
    menu_exi = item(Menu_Tasks, "menu_exi", tr("&Exit"));

    menu_options = menuBar()->addMenu(tr("&Options"));
    menu_options->setObjectName(QStringLiteral("menu_options"));
    menu_manage = item(menu_options, "menu_manage", tr("&Colors And Alerts"));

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
    connect(menu_modify2, &QAction::triggered, this, &frmMain::menu_modify2_Click);
    connect(menu_delete2, &QAction::triggered, this, &frmMain::menu_delete_Click);
}

void frmMain::Form_Load()
{
    taskStore().sortMode = SortMode::DueAscending;
    (void)removeLeftoverTemporaries(QString::fromLatin1(TaskFileName));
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
    if (!opening.nothingLost())
        QTimer::singleShot(0, this, &frmMain::warnAboutLoad);
}

// Said once, when the window opens: a load that lost data must not pass
// unnoticed, since the next save replaces the file.
void frmMain::warnAboutLoad()
{
    QString text;
    if (opening.status == LoadResult::Status::Unreadable) {
        text = tr("%1 could not be read.\r\n%2\r\n"
                  "The list starts empty; saving will replace the file.")
                   .arg(taskFileLabel(), opening.errorString);
    } else if (opening.status == LoadResult::Status::NotTaskFile) {
        text = tr("%1 does not look like a task list of Tolvane.\r\n%2\r\n"
                  "What could be read is shown; saving will replace the file.")
                   .arg(taskFileLabel(), opening.errorString);
    } else {
        text = tr("%1 holds more records than Tolvane can keep "
                  "(%2 tasks, %3 rules).\r\n"
                  "Only the first ones were read; saving will drop the rest.")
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
