#include "frmalerts.h"

#include "accessiblerole.h"
#include "colorcomponent.h"
#include "designfont.h"
#include "keyboard.h"
#include "messages.h"
#include "numbers.h"
#include "systemcolors.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"
#include "twips.h"
#include "windowparts.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

namespace {

QString swatchName(const QColor &color)
{
    return frmAlerts::tr("Color: %1").arg(color.name(QColor::HexRgb).toUpper());
}

AlertRule newRule()
{
    AlertRule rule;
    rule.value = 0;
    rule.unit = QStringLiteral("d");
    rule.color = 0;
    rule.popup = 0;
    return rule;
}

// The box is far narrower than its caption, and the label before it asks
// the question: only the box itself is drawn, however large the font.
class BoxOnly : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        painter.setClipRect(style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this));
        painter.drawControl(QStyle::CE_CheckBox, option);
    }
};

} // namespace

frmAlerts::frmAlerts(std::function<void()> drawList, QWidget *parent)
    : QDialog(parent)
    , drawList(std::move(drawList))
{
    setObjectName(QStringLiteral("frmAlerts"));
    twips::fitToApplicationFont();
    setWindowTitle(tr("Colors & Alerts"));
    makeFixedDialog(this, 3585, 2595);

    // The blanks of the caption leave the frame's top edge open for the
    // buttons and the number box that stand over it.
    Frame1 = twips::placed(new QGroupBox(tr("Rule #") + QString(41, QLatin1Char(' ')), this),
                   "Frame1", 120, 120, 3375, 2055);
    // The caption sits on the top edge, as do the controls over it.
    Frame1->setStyleSheet(QStringLiteral(
        "QGroupBox#Frame1 { border: 1px solid palette(mid); border-radius: 2px; margin-top: 8px; }"
        "QGroupBox#Frame1::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; top: 0px; padding: 0px 2px; }"));

    Label2 = twips::placed(new QLabel(tr("If project is due in:"), Frame1), "Label2", 120, 360, 1335, 255);
    txtInterval = twips::placed(new QLineEdit(Frame1), "txtInterval", 1560, 360, 615, 285);
    txtInterval->setAlignment(Qt::AlignCenter);
    Label3 = twips::placed(new QLabel(tr("days or less,"), Frame1), "Label3", 2280, 360, 975, 255);
    Label4 = twips::placed(new QLabel(tr("Change color to:"), Frame1), "Label4", 120, 840, 1455, 255);
    pctColor = twips::placed(new QFrame(Frame1), "pctColor", 1560, 840, 615, 255);
    pctColor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pctColor->setAutoFillBackground(true);
    pctColor->setFocusPolicy(Qt::TabFocus);
    cmdSelect = twips::placed(new QPushButton(tr("&Select..."), Frame1), "cmdSelect", 2280, 840, 855, 255);
    Label5 = twips::placed(new QLabel(tr("Popup at Startup?"), Frame1), "Label5", 120, 1320, 1455, 255);
    //: The box is too narrow to show its caption; the label before it asks.
    chkAlert = twips::placed(new BoxOnly(tr("Check1"), Frame1), "chkAlert", 1920, 1320, 255, 255);
    Label6 = twips::placed(new QLabel(tr("yes"), Frame1), "Label6", 2280, 1320, 615, 255);
    cmdDelete = twips::placed(new QPushButton(tr("&Delete"), Frame1), "cmdDelete", 2280, 1680, 855, 255);

    //: Shows the rule before this one.
    cmdBack = twips::placed(new QPushButton(tr("<"), this), "cmdBack", 840, 120, 375, 255);
    lblID = twips::placed(new QLineEdit(this), "lblID", 1200, 120, 495, 285);
    lblID->setReadOnly(true);
    lblID->setAcceptDrops(false);
    lblID->setContextMenuPolicy(Qt::NoContextMenu);
    setSystemFieldBackground(lblID, SystemColor::ButtonFace);
    //: Shows the rule after this one.
    cmdNext = twips::placed(new QPushButton(tr(">"), this), "cmdNext", 1680, 120, 375, 255);
    cmdNew = twips::placed(new QPushButton(tr("&New"), this), "cmdNew", 2040, 120, 495, 255);
    cmdCancel = twips::placed(new QPushButton(tr("&Cancel"), this), "cmdCancel", 1920, 2280, 735, 255);
    cmdOk = twips::placed(new QPushButton(tr("&Ok"), this), "cmdOk", 2760, 2280, 735, 255);
    cmdOk->setDefault(true);
    for (QWidget *over : {static_cast<QWidget *>(cmdBack), static_cast<QWidget *>(lblID),
                          static_cast<QWidget *>(cmdNext), static_cast<QWidget *>(cmdNew)})
        over->raise();

    CommonDialog1 = new ColorComponent(this);
    CommonDialog1->setObjectName(QStringLiteral("CommonDialog1"));

    QWidget *order[] = {cmdBack, cmdNext, cmdNew, txtInterval, cmdSelect, chkAlert,
                        cmdDelete, cmdOk, cmdCancel, pctColor, lblID};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    txtInterval->installEventFilter(this);
    refuseAltLetters(txtInterval);
    // Set on every control: a styled frame does not hand its font on.
    const QFont face = designFont(font());
    setFont(face);
    for (QWidget *control : findChildren<QWidget *>())
        control->setFont(face);

    connect(cmdBack, &QPushButton::clicked, this, &frmAlerts::cmdBack_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmAlerts::cmdNext_Click);
    connect(cmdNew, &QPushButton::clicked, this, &frmAlerts::cmdNew_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmAlerts::cmdDelete_Click);
    connect(cmdSelect, &QPushButton::clicked, this, &frmAlerts::cmdSelect_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmAlerts::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAlerts::reject);
    connect(chkAlert, &QCheckBox::toggled, this, [this](bool ticked) {
        if (AlertRule *rule = shownRule())
            rule->popup = ticked ? -1 : 0;
    });
    connect(txtInterval, &QLineEdit::textChanged, this, [this](const QString &text) {
        AlertRule *rule = shownRule();
        if (!rule)
            return;
        // A number beyond 16 bits is not stored; the rule keeps the last one that fitted.
        if (const auto value = toInt16(leadingNumber(text)))
            rule->value = *value;
    });
    nameFields();
    pctColor->setAccessibleName(swatchName(pctColor->palette().color(QPalette::Window)));
    fitCaptions(this);
}

int frmAlerts::shownNumber() const
{
    const auto number = toInt32(leadingNumber(lblID->text()));
    return number ? *number : 0;
}

AlertRule *frmAlerts::shownRule()
{
    const int n = shownNumber();
    if (n < 1 || n > MaxRules)
        return nullptr;
    return &taskStore().rules[std::size_t(n - 1)];
}

void frmAlerts::setSwatch(qint32 bgr)
{
    QPalette palette = pctColor->palette();
    palette.setColor(QPalette::Window, colorFromBgr(bgr));
    pctColor->setPalette(palette);
    pctColor->setAccessibleName(swatchName(colorFromBgr(bgr)));
}

void frmAlerts::drawAlert(int index)
{
    TaskStore &store = taskStore();
    if (store.ruleCount == 0) {
        store.ruleCount = 1;
        store.rules[0] = newRule();
    }
    if (index < 0 || index >= MaxRules)
        return;
    const AlertRule &rule = store.rules[std::size_t(index)];
    // The number first: the handlers of the fields below write into the rule it names.
    lblID->setText(QString::number(index + 1));
    setSwatch(rule.color);
    chkAlert->setChecked(rule.popup == -1);
    txtInterval->setText(QString::number(rule.value));
}

void frmAlerts::cmdBack_Click()
{
    const int n = shownNumber();
    if (n > 1)
        drawAlert(n - 2);
}

void frmAlerts::cmdNext_Click()
{
    const int n = shownNumber();
    if (n < taskStore().ruleCount)
        drawAlert(n);
}

void frmAlerts::cmdNew_Click()
{
    TaskStore &store = taskStore();
    if (store.ruleCount >= MaxRules) {
        QMessageBox::information(this, windowTitle(),
                                 tr("The list of rules is full: no more than %n rules can be kept.", nullptr, MaxRules));
        return;
    }
    ++store.ruleCount;
    store.rules[std::size_t(store.ruleCount - 1)] = newRule();
    drawAlert(store.ruleCount - 1);
}

void frmAlerts::cmdDelete_Click()
{
    TaskStore &store = taskStore();
    const int i = shownNumber() - 1;
    if (i < 0 || i >= store.ruleCount)
        return;
    if (store.ruleCount == 1) {
        drawAlert(0);
        return;
    }
    store.removeRule(i);
    drawAlert(i < store.ruleCount ? i : 0);
}

void frmAlerts::cmdSelect_Click()
{
    AlertRule *rule = shownRule();
    if (!rule)
        return;
    // The dialog opens on the rule's colour; a cancel leaves rule and swatch
    // alone rather than handing them whatever was confirmed last.
    CommonDialog1->setColor(rule->color);
    if (!CommonDialog1->showColor(this))
        return;
    setSwatch(CommonDialog1->color());
    rule->color = bgrFromColor(pctColor->palette().color(QPalette::Window));
}

void frmAlerts::cmdOk_Click()
{
    const SyncResult saved = saveChange(TaskChange::rulesReplaced(), askAboutConflicts(this));
    if (!saved) {
        // Stay open with the changes in the store, so Ok can be tried again.
        warnNotSaved(this, reasonText(saved.save));
        return;
    }
    QDialog::accept();
    if (drawList)
        drawList();
    noteMerged(parentWidget(), saved);
}

void frmAlerts::reject()
{
    // What was changed goes; should the file not read, the store is as it
    // was before the dialog opened.
    discardEdits();
    const LoadResult reread = reloadTasks();
    QDialog::reject();
    if (drawList)
        drawList();
    reportReload(parentWidget(), reread);
}

void frmAlerts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cmdBack->setFocus(Qt::OtherFocusReason);
    keepPlaceAfterFirstShow(this, shownBefore);
}

bool frmAlerts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtInterval && event->type() == QEvent::FocusIn) {
        txtInterval->selectAll();
        // A mouse click places the cursor after the focus arrives; select again after it.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, txtInterval, [this] { txtInterval->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Assistive technology names each field by its label's words; the tick box
// keeps its own caption on screen but is named for what it asks.
void frmAlerts::nameFields()
{
    Label2->setBuddy(txtInterval);
    Label4->setBuddy(pctColor);
    Label5->setBuddy(chkAlert);
    txtInterval->setAccessibleName(tr("If project is due in, days or less"));
    chkAlert->setAccessibleName(tr("Popup at Startup?"));
    lblID->setAccessibleName(tr("Rule number"));
    // The captions are arrows, and the group's caption is padded with blanks.
    cmdBack->setAccessibleName(tr("Previous rule"));
    cmdNext->setAccessibleName(tr("Next rule"));
    Frame1->setAccessibleName(Frame1->title().trimmed());
    setAccessibleRole(pctColor, QAccessible::Graphic);
}
