#include "frmtask.h"

#include "codepage.h"
#include "designfont.h"
#include "keyboard.h"
#include "messages.h"
#include "numbers.h"
#include "taskfile.h"
#include "taskstore.h"
#include "tasksync.h"
#include "twips.h"
#include "windowparts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <limits>
#include <utility>

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption,
                  double left, double top, double width, double height)
{
    return twips::placed(new QLabel(caption, parent), name, left, top, width, height);
}

QLineEdit *makeField(QWidget *parent, const char *name, double left, double top, double width, double height)
{
    auto *field = twips::placed(new QLineEdit(parent), name, left, top, width, height);
    // The file holds texts of any length; the default limit would cut them
    // at the next Ok.
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption,
                        double left, double top, double width, double height)
{
    auto *button = twips::placed(new QPushButton(caption, parent), name, left, top, width, height);
    // Enter in a one-line field must not end the dialog, so no button may
    // become the default, not even while it has the focus; Enter on the
    // button itself still presses it.
    button->setAutoDefault(false);
    button->setDefault(false);
    pressOnEnter(button);
    return button;
}

// The edit widget separates lines with its own separators; the store keeps CR LF.
// The raw text, because the plain text would also turn non-breaking blanks into blanks.
QString toStoreBreaks(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString toWidgetBreaks(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

frmTask::frmTask(std::function<void()> drawList, QWidget *parent)
    : QDialog(parent)
    , drawList(std::move(drawList))
{
    setObjectName(QStringLiteral("frmTask"));
    twips::fitToApplicationFont();
    setWindowTitle(tr("New / Edit task"));
    makeFixedDialog(this, 3975, 3225);
    setFont(designFont(font()));

    Label1 = makeLabel(this, "Label1", tr("Title:"), 120, 120, 975, 255);
    txtTitle = makeField(this, "txtTitle", 840, 120, 3015, 285);
    Label2 = makeLabel(this, "Label2", tr("For:"), 120, 480, 975, 255);
    txtFor = makeField(this, "txtFor", 840, 480, 3015, 285);
    Label3 = makeLabel(this, "Label3", tr("Due:"), 120, 840, 975, 255);
    txtDay = makeField(this, "txtDay", 840, 840, 375, 285);

    lstMonth = new QComboBox(this);
    lstMonth->setObjectName(QStringLiteral("lstMonth"));
    lstMonth->setEditable(false);
    // The editor's own month names, not the locale's: the box shows the
    // program's language.
    lstMonth->addItems({tr("January"), tr("February"), tr("March"), tr("April"), tr("May"), tr("June"),
                        tr("July"), tr("August"), tr("September"), tr("October"), tr("November"),
                        tr("December")});
    lstMonth->setCurrentIndex(-1);
    twips::setGeometry(lstMonth, 1320, 840, 1815, 315);

    txtYear = makeField(this, "txtYear", 3240, 840, 615, 285);
    Label5 = makeLabel(this, "Label5", tr("(yyyy)"), 3240, 1200, 615, 255);
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label6 = makeLabel(this, "Label6", tr("Time:"), 120, 1440, 615, 255);
    txtHour = makeField(this, "txtHour", 840, 1440, 375, 285);
    //: Between the hour, the minute and the second of the due time.
    Label7[1] = makeLabel(this, "Label7", tr(":"), 1200, 1440, 255, 255);
    txtMinute = makeField(this, "txtMinute", 1440, 1440, 375, 285);
    Label7[0] = makeLabel(this, "Label7", tr(":"), 1800, 1440, 255, 255);
    txtSecond = makeField(this, "txtSecond", 2040, 1440, 375, 285);
    for (int i = 0; i < int(Label7.size()); ++i) {
        Label7[i]->setProperty("index", i);
        Label7[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    for (QLineEdit *field : {txtDay, txtYear, txtHour, txtMinute, txtSecond})
        field->setAlignment(Qt::AlignCenter);

    Label4 = makeLabel(this, "Label4", tr("Description:"), 120, 1800, 975, 255);
    txtDescript = new QPlainTextEdit(this);
    txtDescript->setObjectName(QStringLiteral("txtDescript"));
    txtDescript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDescript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the buttons; Enter makes a new line.
    txtDescript->setTabChangesFocus(true);
    twips::setGeometry(txtDescript, 120, 2040, 3735, 735);

    Command2 = makeButton(this, "Command2", tr("&Cancel"), 1800, 2880, 975, 255);
    Command1 = makeButton(this, "Command1", tr("&Ok"), 2880, 2880, 975, 255);

    QWidget *order[] = {txtTitle, txtFor, txtDay, lstMonth, txtYear, txtHour,
                        txtMinute, txtSecond, txtDescript, Command1, Command2};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QWidget *field : {static_cast<QWidget *>(txtTitle), static_cast<QWidget *>(txtFor),
                           static_cast<QWidget *>(txtDay), static_cast<QWidget *>(txtYear),
                           static_cast<QWidget *>(txtHour), static_cast<QWidget *>(txtMinute),
                           static_cast<QWidget *>(txtSecond), static_cast<QWidget *>(txtDescript)})
        refuseAltLetters(field);

    connect(txtTitle, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (Task *task = boundTask())
            task->title = text;
    });
    connect(txtFor, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (Task *task = boundTask())
            task->forName = text;
    });
    connect(txtDescript, &QPlainTextEdit::textChanged, this, [this] {
        if (Task *task = boundTask())
            task->description = toStoreBreaks(txtDescript->document()->toRawText());
    });
    bindNumber(txtDay, &Task::day);
    bindNumber(txtYear, &Task::year);
    bindNumber(txtHour, &Task::hour);
    bindNumber(txtMinute, &Task::minute);
    bindNumber(txtSecond, &Task::second);
    connect(lstMonth, &QComboBox::currentIndexChanged, this, [this](int position) {
        // No item chosen leaves the month alone, so a month the list cannot
        // show survives until the user picks one.
        if (position < 0)
            return;
        if (Task *task = boundTask())
            task->month = qint16(position + 1);
    });

    connect(Command1, &QPushButton::clicked, this, &frmTask::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmTask::reject);
    nameFields();
    fitCaptions(this);
}

Task *frmTask::boundTask()
{
    if (selected < 1 || selected > MaxTasks)
        return nullptr;
    return &taskStore().tasks[std::size_t(selected - 1)];
}

void frmTask::bindNumber(QLineEdit *field, qint16 Task::*member)
{
    connect(field, &QLineEdit::textChanged, this, [this, member](const QString &text) {
        Task *task = boundTask();
        if (!task)
            return;
        // A number beyond 16 bits is not stored; the slot keeps the last one that fitted.
        if (const auto value = toInt16(leadingNumber(text)))
            task->*member = *value;
    });
}

void frmTask::prepare(int index, bool added)
{
    // First, so that every field set below writes into this slot.
    selected = qint16(index);
    adding = added;
    const Task *task = boundTask();
    if (!task)
        return;
    original = std::make_unique<Task>(*task);
    // The handlers write back as the fields change, so read from a copy.
    const Task slot = *task;
    txtTitle->setText(slot.title);
    txtFor->setText(slot.forName);
    txtDay->setText(QString::number(slot.day));
    txtYear->setText(QString::number(slot.year));
    txtDescript->setPlainText(toWidgetBreaks(slot.description));
    txtMinute->setText(QString::number(slot.minute));
    txtHour->setText(QString::number(slot.hour));
    txtSecond->setText(QString::number(slot.second));
    lstMonth->setCurrentIndex(slot.month >= 1 && slot.month <= 12 ? slot.month - 1 : -1);
}

void frmTask::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtTitle->setFocus(Qt::OtherFocusReason);
    keepPlaceAfterFirstShow(this, shownBefore);
}

void frmTask::Command1_Click()
{
    if (Task *task = boundTask()) {
        const QStringList lost = unencodableCharacters(task->title + task->forName + task->description);
        if (!lost.isEmpty() && !confirmUnencodable(this, lost))
            return;
    }
    TaskChange change;
    if (const Task *task = boundTask())
        change = adding || !original ? TaskChange::added(*task) : TaskChange::edited(*original, *task);
    const SyncResult saved = saveChange(change, askAboutConflicts(this));
    if (!saved) {
        // Stay open with the edits in the store, so Ok can be tried again.
        warnNotSaved(this, reasonText(saved.save));
        return;
    }
    // Saved: the editor goes first, so that the window system takes it
    // down while the file is read again and the list drawn.
    original.reset();
    QDialog::accept();
    // Another program may have written since; unless the reload brought
    // that in, the store is what was just saved, and only the task typed
    // into needs its sort key worked out again.
    const ReloadResult reread = reloadTasks();
    if (!reread.updated) {
        if (Task *task = boundTask())
            refreshDerived(*task);
    }
    if (drawList)
        drawList();
    reportReload(parentWidget(), reread);
    noteMerged(parentWidget(), saved);
}

void frmTask::reject()
{
    selected = -1;
    original.reset();
    // What was typed goes; should the file not read, the store is as it was
    // before the dialog opened.
    discardEdits();
    const LoadResult reread = reloadTasks();
    QDialog::reject();
    if (drawList)
        drawList();
    reportReload(parentWidget(), reread);
}

void frmTask::done(int result)
{
    setResult(result);
    hide();
    if (result == Accepted)
        emit accepted();
    else if (result == Rejected)
        emit rejected();
    emit finished(result);
}

// Assistive technology names each field by the label before it; the date
// and time are several fields under one label, so each says which part it is.
void frmTask::nameFields()
{
    Label1->setBuddy(txtTitle);
    Label2->setBuddy(txtFor);
    Label3->setBuddy(txtDay);
    Label6->setBuddy(txtHour);
    Label4->setBuddy(txtDescript);
    const std::pair<QWidget *, const char *> names[] = {
        {txtTitle, QT_TRANSLATE_NOOP("frmTask", "Title")},
        {txtFor, QT_TRANSLATE_NOOP("frmTask", "For")},
        {txtDay, QT_TRANSLATE_NOOP("frmTask", "Due day")},
        {lstMonth, QT_TRANSLATE_NOOP("frmTask", "Due month")},
        {txtYear, QT_TRANSLATE_NOOP("frmTask", "Due year")},
        {txtHour, QT_TRANSLATE_NOOP("frmTask", "Time hour")},
        {txtMinute, QT_TRANSLATE_NOOP("frmTask", "Time minute")},
        {txtSecond, QT_TRANSLATE_NOOP("frmTask", "Time second")},
        {txtDescript, QT_TRANSLATE_NOOP("frmTask", "Description")},
    };
    for (const auto &[field, name] : names)
        field->setAccessibleName(tr(name));
    // On Linux a drop-down list is named by its chosen item; the description
    // still says which field it is, and so does a label of its own, which a
    // reader takes as the box's label. "Due:" already labels the day, so
    // this one is never shown.
    lstMonth->setAccessibleDescription(tr("Due month"));
    // Opened (Alt+Down), the focus is on the box's list: it says the field too.
    lstMonth->view()->setAccessibleName(tr("Due month"));
    auto *monthLabel = new QLabel(tr("Due month"), this);
    monthLabel->setObjectName(QStringLiteral("lblMonthName"));
    monthLabel->hide();
    monthLabel->setBuddy(lstMonth);
}
