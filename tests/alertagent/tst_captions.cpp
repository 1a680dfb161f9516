// Each shipped translation, loaded as the programs load it from beside bin/:
// complete, true to its template, and every caption shown whole in its
// control at the windows' own fonts.

#include "alertreport.h"
#include "calendar.h"
#include "frmalerts.h"
#include "frmmain.h"
#include "frmstartup.h"
#include "frmsync.h"
#include "frmtask.h"
#include "taskfile.h"
#include "taskstore.h"
#include "translations.h"

#include "builders.h"
#include "workfolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace {

using testsupport::fixedToday;

void ignoreEnd() {}

struct Message {
    QString context;
    QString source;
    QString comment;
    bool plural = false;
};

// An element's text with the bytes the template writes as elements (the CR
// of a line break).
QString elementText(QXmlStreamReader &xml)
{
    QString text;
    const QString name = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == QLatin1String("byte"))
            text += QChar(xml.attributes().value(QLatin1String("value")).mid(1).toUInt(nullptr, 16)); // "xd"
        else if (xml.isEndElement() && xml.name() == name)
            break;
    }
    return text;
}

// Every text of the template, as the code asks for it.
QList<Message> templateMessages()
{
    QList<Message> messages;
    QFile file(QStringLiteral(TOLVANE_TEMPLATE));
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            message = {context, QString(), QString(), xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes")};
        else if (xml.name() == QLatin1String("source"))
            message.source = elementText(xml);
        else if (xml.name() == QLatin1String("comment"))
            message.comment = elementText(xml);
        else if (xml.name() == QLatin1String("translation"))
            messages.append(message);
    }
    return messages;
}

// What a translation must carry over from its source unchanged in number.
QStringList markers(const QString &text)
{
    QStringList found;
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n)"));
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    found.sort();
    found << QStringLiteral("breaks %1").arg(text.count(QLatin1String("\r\n")));
    // "&&" is a plain ampersand, and so is one before a blank ("Colors & Alerts").
    static const QRegularExpression accessMark(QStringLiteral("&[^&\\s]"));
    found << QStringLiteral("marks %1").arg(QString(text).remove(QLatin1String("&&")).count(accessMark));
    found << QStringLiteral("lead %1").arg(text.startsWith(QLatin1Char(' ')));
    return found;
}

QString describe(const QWidget *w, const QString &text)
{
    return QStringLiteral("%1 \"%2\" (%3 px wide)").arg(w->objectName(), text).arg(w->width());
}

// The caption's text as drawn, and the room its control draws it in; an
// empty room when the control shows no caption at all.
struct Caption {
    QString text;
    QRect room;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

std::optional<Caption> captionOf(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        const int margin = label->margin();
        return Caption{QString(label->text()).remove(QLatin1Char('&')),
                       label->contentsRect().adjusted(margin, margin, -margin, -margin), label->alignment()};
    }
    if (const auto *box = qobject_cast<const QCheckBox *>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box) & box->rect();
        return Caption{QString(box->text()).remove(QLatin1Char('&')), room, Qt::AlignLeft | Qt::AlignVCenter};
    }
    if (const auto *button = qobject_cast<const QPushButton *>(w)) {
        // The label is drawn inside the button's frame.
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return Caption{QString(button->text()).remove(QLatin1Char('&')),
                       button->rect().adjusted(frame, frame, -frame, -frame), Qt::AlignCenter};
    }
    if (const auto *group = qobject_cast<const QGroupBox *>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.lineWidth = 1;
        // Trailing blanks only keep the edge open; the words must show.
        return Caption{group->title().remove(QLatin1Char('&')).trimmed(),
                       group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group),
                       Qt::AlignLeft | Qt::AlignVCenter};
    }
    return std::nullopt;
}

// Every caption of the window lies whole in its control, and no control
// stacked above it covers any of its text.
void captionsFit(const QWidget *window)
{
    int checked = 0;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        const std::optional<Caption> caption = captionOf(w);
        if (!caption || caption->text.trimmed().isEmpty())
            continue;
        const QFontMetricsF metrics(w->font());
        if (caption->room.width() < metrics.averageCharWidth()) {
            // Too narrow to show a caption by design; then its name must say it.
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(describe(w, caption->text)));
            continue;
        }
        const double width = metrics.horizontalAdvance(caption->text);
        QVERIFY2(width <= caption->room.width() + 0.5,
                 qPrintable(describe(w, caption->text) + QStringLiteral(": needs %1 px, has %2").arg(width).arg(caption->room.width())));
        QVERIFY2(metrics.height() <= w->height() + 0.5, qPrintable(describe(w, caption->text)));
        double left = caption->room.left();
        if (caption->align & Qt::AlignHCenter)
            left += (caption->room.width() - width) / 2;
        else if (caption->align & Qt::AlignRight)
            left = caption->room.right() + 1 - width;
        double top = caption->room.top();
        if (caption->align & Qt::AlignBottom)
            top = caption->room.bottom() + 1 - metrics.height();
        else if (!(caption->align & Qt::AlignTop))
            top += (caption->room.height() - metrics.height()) / 2;
        const QRect drawn = QRect(int(std::floor(left)), int(std::floor(top)), int(std::ceil(width)),
                                  int(std::ceil(metrics.height())))
                                .translated(w->pos());
        // Later siblings are painted over it.
        const QObjectList siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
            const auto *over = qobject_cast<const QWidget *>(siblings[i]);
            if (over && !over->isWindow() && over->isVisibleTo(window) && over->geometry().intersects(drawn))
                QFAIL(qPrintable(describe(w, caption->text) + QStringLiteral(" is covered by ") + over->objectName()));
        }
        ++checked;
    }
    QVERIFY2(checked > 0, "no caption was measured");
}

QString accessKey(const QString &text)
{
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? QString() : key.toString();
}

// No two controls of a window, and no two items of a menu, share an access key.
void accessKeysUnique(const QWidget *window)
{
    QMap<QString, QString> keys;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const QString key = accessKey(button->text());
        if (key.isEmpty() || !button->isVisibleTo(window))
            continue;
        QVERIFY2(!keys.contains(key), qPrintable(QStringLiteral("%1 and %2 share %3").arg(keys.value(key), button->text(), key)));
        keys.insert(key, button->text());
    }
    QList<const QWidget *> menus;
    for (const QMenu *menu : window->findChildren<QMenu *>())
        menus << menu;
    for (const QMenuBar *bar : window->findChildren<QMenuBar *>())
        menus << bar;
    for (const QWidget *menu : menus) {
        QMap<QString, QString> items;
        for (const QAction *action : menu->actions()) {
            const QString key = accessKey(action->text());
            if (key.isEmpty())
                continue;
            QVERIFY2(!items.contains(key), qPrintable(QStringLiteral("%1 and %2 share %3").arg(items.value(key), action->text(), key)));
            items.insert(key, action->text());
        }
    }
}

} // namespace

// Every text a window shows, as it was set (access-key marks and all).
QStringList shownTexts(const QWidget *window)
{
    QStringList texts{window->windowTitle()};
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) && !qobject_cast<const QMenu *>(w))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            texts << button->text();
        else if (const auto *group = qobject_cast<const QGroupBox *>(w))
            texts << group->title().trimmed();
        if (!w->accessibleName().isEmpty())
            texts << w->accessibleName();
        if (!w->accessibleDescription().isEmpty())
            texts << w->accessibleDescription();
    }
    for (const QMenu *menu : window->findChildren<QMenu *>()) {
        texts << menu->title();
        for (const QAction *action : menu->actions())
            texts << action->text();
    }
    texts.removeAll(QString());
    return texts;
}

// No text of the window is an English source whose translation differs:
// that would be English left inside a translated window.
void noEnglishLeft(const QWidget *window)
{
    QHash<QString, QString> translated; // English source -> its translation
    for (const Message &m : templateMessages()) {
        if (m.plural)
            continue;
        const QByteArray context = m.context.toUtf8(), source = m.source.toUtf8(), comment = m.comment.toUtf8();
        const QString text = QCoreApplication::translate(context.constData(), source.constData(),
                                                         comment.isEmpty() ? nullptr : comment.constData());
        if (text != m.source)
            translated.insert(m.source, text);
    }
    for (const QString &text : shownTexts(window)) {
        const auto english = translated.constFind(text);
        QVERIFY2(english == translated.constEnd(),
                 qPrintable(QStringLiteral("%1 shows the English \"%2\" (its translation: \"%3\")")
                                .arg(window->objectName(), text, english == translated.constEnd() ? QString() : *english)));
    }
}

class tst_Captions : public QObject {
    Q_OBJECT

    QTranslator *installed = nullptr;
    std::unique_ptr<testsupport::WorkFolder> work;

    // The translation for `locale` as an installed tolvane finds it.
    QTranslator *load(const QString &locale)
    {
        const QString dir = translationsDir(QStringLiteral(TOLVANE_BIN_DIR));
        return installTranslation(QLocale(locale), dir);
    }

    struct Shipped {
        const char *name;
        const char *locale;
        const char *language;
        int forms; // plural forms the language has
        const char *tasksMenu;
    };
    // Every language in translations/, one row a language in each test.
    static constexpr Shipped shipped[] = {
        {"German", "de_DE", "de", 2, "&Aufgaben"},
        {"French", "fr_FR", "fr", 2, "&T\u00e2ches"},
    };

    static void languages()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("forms");
        QTest::addColumn<QString>("tasksMenu");
        for (const Shipped &l : shipped)
            QTest::newRow(l.name) << QString::fromUtf8(l.locale) << QString::fromUtf8(l.language) << l.forms
                                  << QString::fromUtf8(l.tasksMenu);
    }

private slots:
    void initTestCase()
    {
        work = std::make_unique<testsupport::WorkFolder>(testsupport::WorkFolder::Store::Kept, fixedToday());
        QVERIFY(work->isValid());
        frmMain::setEndProgramHook(&ignoreEnd);
    }

    void cleanupTestCase() { work.reset(); }

    void cleanup()
    {
        if (installed)
            QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }

    // A language built but left out of `shipped` would go unchecked.
    void everyBuiltLanguageIsChecked()
    {
        const QDir dir(translationsDir(QStringLiteral(TOLVANE_BIN_DIR)));
        QStringList built = dir.entryList({QStringLiteral("tolvane_*.qm")}, QDir::Files, QDir::Name);
        QStringList listed;
        for (const Shipped &l : shipped)
            listed << QStringLiteral("tolvane_%1.qm").arg(QString::fromUtf8(l.language));
        listed << QStringLiteral("tolvane_en.qm"); // English's plural forms, checked below
        listed.sort();
        QCOMPARE(built, listed);
    }

    // English reads "1 task" and "2 tasks", never "task(s)": every plural
    // text of the template has both forms, with its placeholders.
    void englishPluralsRead()
    {
        installed = load(QStringLiteral("en_US"));
        QVERIFY(installed);
        int plurals = 0;
        for (const Message &m : templateMessages()) {
            if (!m.plural)
                continue;
            ++plurals;
            const QByteArray context = m.context.toUtf8();
            const QByteArray source = m.source.toUtf8();
            const QByteArray comment = m.comment.toUtf8();
            const auto text = [&](int n) {
                return installed->translate(context.constData(), source.constData(),
                                            comment.isEmpty() ? nullptr : comment.constData(), n);
            };
            const QString one = text(1);
            const QString many = text(2);
            QVERIFY2(!one.isEmpty() && !many.isEmpty(), qPrintable(m.source));
            QVERIFY2(one != many, qPrintable(m.source));
            QVERIFY2(!one.contains(QLatin1String("(s)")) && !many.contains(QLatin1String("(s)")), qPrintable(m.source));
            QVERIFY2(markers(one) == markers(m.source) && markers(many) == markers(m.source), qPrintable(m.source));
        }
        QVERIFY(plurals > 0);
    }

    void complete_data() { languages(); }

    // Every text of the template is translated, with its placeholders,
    // line breaks, access key and leading blank, and every plural form.
    void complete()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(int, forms);
        QFETCH(QString, tasksMenu);
        installed = load(locale);
        QVERIFY(installed);
        QCOMPARE(installed->language(), language);
        QCOMPARE(QCoreApplication::translate("frmMain", "&Tasks"), tasksMenu);

        const QList<Message> messages = templateMessages();
        QVERIFY(messages.size() > 50);
        for (const Message &m : messages) {
            const QByteArray context = m.context.toUtf8();
            const QByteArray source = m.source.toUtf8();
            const QByteArray comment = m.comment.toUtf8();
            // Counts that pick each form of the two languages' rules.
            const QList<int> counts = m.plural ? QList<int>{1, 2, 5} : QList<int>{-1};
            QSet<QString> seen;
            for (int n : counts) {
                const QString text = installed->translate(context.constData(), source.constData(),
                                                          comment.isEmpty() ? nullptr : comment.constData(), n);
                QVERIFY2(!text.isEmpty(), qPrintable(m.context + QStringLiteral(": ") + m.source));
                QVERIFY2(markers(text) == markers(m.source), qPrintable(m.source + QStringLiteral(" -> ") + text));
                seen.insert(text);
            }
            if (m.plural)
                QCOMPARE(int(seen.size()), forms);
        }
    }

    void regionsShareTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::newRow("Austria reads German") << "de_AT" << "de";
        QTest::newRow("Switzerland in German reads German") << "de_CH" << "de";
        QTest::newRow("Canada in French reads French") << "fr_CA" << "fr";
        QTest::newRow("Belgium in French reads French") << "fr_BE" << "fr";
        QTest::newRow("Switzerland in Italian: English, with its plural forms") << "it_CH" << "en";
    }

    // One file a language serves each of its regions.
    void regionsShareTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        installed = load(locale);
        QCOMPARE(installed ? installed->language() : QString(), language);
    }

    void bytesStayEnglish_data() { languages(); }

    // The task file is read by other programs and by every language alike:
    // a translation leaves its bytes alone, and the page's too unless the
    // page is given the language's words (the agent does that).
    void bytesStayEnglish()
    {
        QFETCH(QString, locale);
        const auto store = testsupport::storeOf({testsupport::task(QStringLiteral("Renew the lease"), fixedToday().addDays(1),
                                                                   QTime(0, 0), QStringLiteral("Me"),
                                                                   QStringLiteral("Call first"))},
                                                {testsupport::daysRule(3, 0x0000FF, true)});

        const QByteArray file = serializeTasks(*store);
        const QByteArray page = writeAlertReport(*store, QString()).page.bytes;
        QVERIFY(page.contains("Renew the lease"));
        installed = load(locale);
        QVERIFY(installed);
        QCOMPARE(serializeTasks(*store), file);
        QCOMPARE(writeAlertReport(*store, QString()).page.bytes, page);
    }

    void windows_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("window");
        QList<const char *> locales{"en_US"};
        for (const Shipped &l : shipped)
            locales << l.locale;
        for (const char *locale : locales) {
            for (const char *window : {"frmMain", "frmTask", "frmAlerts", "frmStartup", "frmSync"})
                QTest::addRow("%s %s", locale, window) << QString::fromLatin1(locale) << QString::fromLatin1(window);
        }
    }

    // Opened under the translation, each window shows every caption whole
    // and keeps its access keys apart.
    void windows()
    {
        QFETCH(QString, locale);
        QFETCH(QString, window);
        installed = load(locale);
        QVERIFY(installed); // English too, for its plural forms

        std::unique_ptr<QWidget> shown;
        if (window == QLatin1String("frmMain")) {
            shown = std::make_unique<frmMain>();
        } else if (window == QLatin1String("frmTask")) {
            auto editor = std::make_unique<frmTask>([] {});
            editor->prepare(1);
            shown = std::move(editor);
        } else if (window == QLatin1String("frmAlerts")) {
            auto rules = std::make_unique<frmAlerts>([] {});
            rules->drawAlert(0);
            shown = std::move(rules);
        } else if (window == QLatin1String("frmSync")) {
            shown = std::make_unique<frmSync>(std::nullopt, QString());
        } else {
            shown = std::make_unique<frmStartup>(AlertReport{}, QSize(1280, 1024));
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        captionsFit(shown.get());
        // A window manager's title bar leaves some 105 px of a dialog's width
        // to its icon and buttons; a longer title, in a common title font
        // (bold, 9 pt), is cut in its middle.
        if (window == QLatin1String("frmTask") || window == QLatin1String("frmAlerts")
            || window == QLatin1String("frmSync")) {
            QFont titleFont(QStringLiteral("DejaVu Sans"));
            titleFont.setPointSizeF(9);
            titleFont.setBold(true);
            const double title = QFontMetricsF(titleFont).horizontalAdvance(shown->windowTitle());
            QVERIFY2(title <= shown->width() - 105, qPrintable(QStringLiteral("\"%1\" needs %2 px of %3")
                                                                    .arg(shown->windowTitle())
                                                                    .arg(title)
                                                                    .arg(shown->width() - 105)));
        }
        // English keeps the keys of its source, which share a letter in one menu.
        if (locale != QLatin1String("en_US")) {
            accessKeysUnique(shown.get());
            noEnglishLeft(shown.get());
        }
    }
};

QTEST_MAIN(tst_Captions)
#include "tst_captions.moc"
