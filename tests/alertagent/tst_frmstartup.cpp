/*
 * Builds the popup inside the test process and checks its size, keys, focus, colours, links and
 * what it tells assistive technology. reportFor makes a real page for one marked task, the popup
 * is built from that report, and the tests reach its viewer and buttons by object name. Pressing
 * Exit is seen through a hook that counts calls instead of ending the process, and pressing Show
 * all through the main windows that are then visible. One work folder serves the whole run, and
 * init sets the counter and the hook afresh before each test. Most due dates are counted from a
 * fixed day, so the texts do not depend on the date of the run.
 */
#include "palettetest.h"
#include "alertagenttest.h"
#include "controls.h"
#include "workfolder.h"

#include "alertreport.h"
#include "frmmain.h"
#include "frmstartup.h"
#include "pageviewer.h"
#include "twips.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <memory>

#if defined(TOLVANE_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#endif

using namespace alerttest;

Q_DECLARE_METATYPE(QPalette)

namespace {
// Counts the popup's requests to end the program. It lives outside the test class because the hook
// is a plain function with no object to reach.
int endCalls = 0;
void recordEnd() { ++endCalls; }

// The page for one marked task with `title`, written to the runtime dir.
AlertReport reportFor(const QString &title, const RuntimeDir &runtime, bool onDisk = true)
{
    // Due one day after the fixed day and so within the rule's 3 days: the task is marked and the
    // page says "1 days left". The due text is set separately and appears as it stands.
    Task task = testsupport::task(title, fixedSunday().addDays(1), QTime(0, 0), QStringLiteral("Me"));
    task.dueText = QStringLiteral("tomorrow");
    const auto store = testsupport::storeOf({task}, {testsupport::daysRule(3, 0x0000FF, true)});
    // With onDisk false the path is empty, so no file is written and the report carries the page
    // in memory alone.
    return writeAlertReport(*store, onDisk ? runtime.page() : QString());
}

int horizontalRules(const QTextDocument *document)
{
    // The document keeps a horizontal rule as a property of a text block, not as text, so the
    // blocks are counted. The walk ends at the invalid block after the last one.
    int rules = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        rules += block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) ? 1 : 0;
    return rules;
}

// Windows that exist but are hidden are left out. The list does not own what it holds, so a test
// that made a main window appear deletes it itself.
QList<frmMain *> visibleMainWindows()
{
    QList<frmMain *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<frmMain *>(widget); main && main->isVisible())
            found.append(main);
    }
    return found;
}
// The popup's controls, by their object names.
PageViewer *pageOf(const frmStartup &popup) { return testsupport::control<PageViewer>(popup, "WebBrowser1"); }
QPushButton *exitButton(const frmStartup &popup) { return testsupport::control<QPushButton>(popup, "cmdExit"); }
QPushButton *showAllButton(const frmStartup &popup)
{
    return testsupport::control<QPushButton>(popup, "cmdShowAll");
}

} // namespace

class tst_frmStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Made with the same fixed day that the due dates are counted from. It lasts until
        // cleanupTestCase, so a task file written by one test is still there for the next unless
        // that test writes its own.
        work = std::make_unique<testsupport::WorkFolder>(testsupport::WorkFolder::Store::Kept, fixedSunday());
        QVERIFY(work->isValid());
    }

    void cleanupTestCase() { work.reset(); }

    void init()
    {
        // Runs before each data row too, so a count of 1 in a test means one press in that row.
        endCalls = 0;
        frmStartup::setEndProgramHook(recordEnd);
    }

    void geometry_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("window");

        // Two thirds each way in twips, then centred on the size read back.
        QTest::newRow("1280x1024") << QSize(1280, 1024) << QRect(214, 171, 853, 683);
        // Both sizes and both margins come out whole here, so this row holds whatever the
        // rounding.
        QTest::newRow("1920x1080 divides evenly") << QSize(1920, 1080) << QRect(320, 180, 1280, 720);
        // 800 * 2/3 = 533.33 becomes 533, and (800 - 533) / 2 = 133.5 becomes 134. Centring the
        // unrounded width would give 133.33 and so 133, which is how this row tells the two ways
        // apart.
        QTest::newRow("800x600") << QSize(800, 600) << QRect(134, 100, 533, 400);
        // Here the width rounds up: 910.67 becomes 911, and (1366 - 911) / 2 = 227.5 becomes 228.
        QTest::newRow("1366x768") << QSize(1366, 768) << QRect(228, 128, 911, 512);
    }

    void geometry()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, window);
        RuntimeDir runtime;
        // The screen size is handed in, so the result does not depend on the display the test runs
        // on.
        frmStartup popup(reportFor(QStringLiteral("T"), runtime), screen);
        QCOMPARE(popup.geometry(), window);
        // The viewer fills the window under the two buttons.
        QCOMPARE(pageOf(popup)->geometry(), QRect(QPoint(0, 0), window.size()));
        // No resizing: one size only.
        QCOMPARE(popup.minimumSize(), window.size());
        QCOMPARE(popup.maximumSize(), window.size());
    }

    // At any font the popup lies on the screen and its buttons hold their
    // captions.
    void fitsAtLargeFonts_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("points");
        for (const QSize screen : {QSize(1280, 1024), QSize(1366, 768)}) {
            for (const double points : {9.0, 12.0, 16.0, 24.0, 28.0})
                QTest::addRow("%dx%d %g pt", screen.width(), screen.height(), points) << screen << points;
        }
    }

    void fitsAtLargeFonts()
    {
        QFETCH(QSize, screen);
        QFETCH(double, points);
        // The font is global to the application. The guard is set before the change, so it also
        // runs when a check below fails and returns early, and it restores the font before the
        // twips scale is fitted to it again.
        const QFont stock = QApplication::font();
        const auto restore = qScopeGuard([&] {
            QApplication::setFont(stock);
            twips::fitToApplicationFont();
        });
        QFont font = stock;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        RuntimeDir runtime;
        frmStartup popup(reportFor(QStringLiteral("T"), runtime), screen);
        QVERIFY(QRect(QPoint(0, 0), screen).contains(popup.geometry()));
        for (const QPushButton *button : {exitButton(popup), showAllButton(popup)}) {
            const QFontMetricsF metrics(button->font());
            QVERIFY2(popup.rect().contains(button->geometry()), qPrintable(button->objectName()));
            // The ampersand marks the access key and is not drawn, so it must not add to the
            // measured width. text() returns a copy, so the button keeps its caption.
            QVERIFY2(metrics.horizontalAdvance(button->text().remove(QLatin1Char('&'))) <= button->width(),
                     qPrintable(button->objectName()));
            QVERIFY2(metrics.height() <= button->height(), qPrintable(button->objectName()));
        }
    }

    void controls()
    {
        RuntimeDir runtime;
        frmStartup popup(reportFor(QStringLiteral("T"), runtime), QSize(1280, 1024));
        QCOMPARE(popup.windowTitle(), QStringLiteral("Tolvane Alert!"));
        QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);
        // The frame is dropped by a hint alone; the type stays an ordinary window, which
        // closingThePopupEndsTheEventLoop depends on.
        QCOMPARE(popup.windowType(), Qt::Window);

        // Exactly one of each, so that the lookups by object name used throughout these tests
        // cannot be ambiguous.
        QCOMPARE(popup.findChildren<PageViewer *>(QStringLiteral("WebBrowser1")).size(), 1);
        QCOMPARE(popup.findChildren<QPushButton *>(QStringLiteral("cmdExit")).size(), 1);
        QCOMPARE(popup.findChildren<QPushButton *>(QStringLiteral("cmdShowAll")).size(), 1);
        QCOMPARE(exitButton(popup)->text(), QStringLiteral("&Exit"));
        QCOMPARE(showAllButton(popup)->text(), QStringLiteral("&Show all..."));
        const QPushButton *cmdExit = exitButton(popup);
        const QPushButton *cmdShowAll = showAllButton(popup);
        // Compared in twips, the unit of the layout. At 15 twips to the pixel, 1095 by 255 is 73
        // by 17 pixels.
        QCOMPARE(QRectF(twips::left(cmdExit), twips::top(cmdExit), twips::width(cmdExit), twips::height(cmdExit)),
                 QRectF(0, 0, 1095, 255));
        QCOMPARE(QRectF(twips::left(cmdShowAll), twips::top(cmdShowAll), twips::width(cmdShowAll),
                        twips::height(cmdShowAll)),
                 QRectF(1200, 0, 1335, 255));
        for (QPushButton *button : {exitButton(popup), showAllButton(popup)}) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }

        // The buttons lie over the viewer's top-left corner.
        QCOMPARE(popup.childAt(10, 8), exitButton(popup));
        QCOMPARE(popup.childAt(100, 8), showAllButton(popup));
        // The first button ends at 1095 / 15 = 73 pixels and the second starts at 1200 / 15 = 80,
        // so x = 76 falls in the gap and must hit the page. childAt returns the innermost widget,
        // which may be the viewer's viewport, hence the test for an ancestor instead of equality.
        QVERIFY(pageOf(popup)->isAncestorOf(popup.childAt(76, 8)));
        QVERIFY(pageOf(popup)->isAncestorOf(popup.childAt(400, 300)));
    }

    void focusOrder()
    {
        RuntimeDir runtime;
        frmStartup popup(reportFor(QStringLiteral("T"), runtime), QSize(1280, 1024));
        popup.show();
        popup.activateWindow(); // as the program does
        // The application has no focus widget until the window is active, so the checks below
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&popup));
        QCOMPARE(QApplication::focusWidget(), pageOf(popup));
        // Sent to whichever widget has the focus at that moment, so each Tab carries on from where
        // the last one landed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), exitButton(popup));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), showAllButton(popup));
        // Enter on the viewer presses no button: neither is the default.
        pageOf(popup)->setFocus();
        // Return and the keypad's Enter are different keys in Qt, so both are tried.
        QTest::keyClick(pageOf(popup), Qt::Key_Return);
        QTest::keyClick(pageOf(popup), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(endCalls, 0);
        // The counter speaks for Exit alone. Show all would have hidden the popup, so its being
        // visible shows that this button was not pressed either.
        QVERIFY(popup.isVisible());
    }

    void keysPressTheButtons_data()
    {
        // The focus column holds an object name, looked up in the test. Each row expects exactly
        // one of the two outcomes, ending or showing the main window.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("showsAll");
        QTest::newRow("Return on Exit ends") << "cmdExit" << int(Qt::Key_Return) << true << false;
        QTest::newRow("keypad Enter on Exit ends") << "cmdExit" << int(Qt::Key_Enter) << true << false;
        QTest::newRow("Return on Show all shows the main window") << "cmdShowAll" << int(Qt::Key_Return) << false
                                                                  << true;
        QTest::newRow("keypad Enter on Show all shows the main window")
            << "cmdShowAll" << int(Qt::Key_Enter) << false << true;
        QTest::newRow("Esc on the page ends, as Exit does") << "WebBrowser1" << int(Qt::Key_Escape) << true << false;
        QTest::newRow("Esc on Show all ends, as Exit does") << "cmdShowAll" << int(Qt::Key_Escape) << true << false;
    }

    void keysPressTheButtons()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, ends);
        QFETCH(bool, showsAll);
        // The main window that Show all opens loads its tasks from this file. It is written for
        // each row, including those that only end the program.
        QVERIFY(writeFile(QString::fromLatin1(TaskFileName),
                          taskFile({{QStringLiteral("only"), 1}}, {{3, 0x0000FF, true}}, fixedSunday())));
        RuntimeDir runtime;
        frmStartup popup(reportFor(QStringLiteral("T"), runtime), QSize(1280, 1024));
        popup.show();
        popup.activateWindow(); // as the program does
        QVERIFY(QTest::qWaitForWindowActive(&popup));
        // Looked up as a plain QWidget, since the name may be that of the viewer or of a button.
        auto *target = popup.findChild<QWidget *>(focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(endCalls, ends ? 1 : 0);
        const QList<frmMain *> mains = visibleMainWindows();
        QCOMPARE(mains.size(), showsAll ? 1 : 0);
        // Exit leaves the popup on screen, because the hook merely counts; Show all hides it.
        QCOMPARE(popup.isVisible(), !showsAll);
        // A main window left visible would be counted again in the next row.
        qDeleteAll(mains);
    }

    void showsThePage()
    {
        RuntimeDir runtime;
        // The two characters tell the encodings apart. The accented letter has the same byte in
        // Latin-1 and Windows-1252, but the euro sign is a single byte in the latter and absent
        // from the former, and in UTF-8 both take several bytes.
        const AlertReport report = reportFor(QStringLiteral("Caf\u00e9 \u20ac"), runtime);
        QVERIFY(report.written);
        frmStartup popup(report, QSize(1280, 1024));
        QCOMPARE(pageOf(popup)->source(), QUrl::fromLocalFile(runtime.page()));
        // Read as the page was written, in Windows-1252.
        QVERIFY2(pageOf(popup)->toPlainText().contains(QStringLiteral("Title: Caf\u00e9 \u20ac")),
                 qPrintable(pageOf(popup)->toPlainText()));
        QVERIFY(pageOf(popup)->toPlainText().contains(QStringLiteral("1 days left")));
    }

    void showsThePageFromMemoryWhenNotWritten()
    {
        RuntimeDir runtime;
        // The last argument keeps the page off the disk, so the text found below can only come
        // from the bytes in the report.
        const AlertReport report = reportFor(QStringLiteral("Caf\u00e9 \u20ac"), runtime, false);
        QVERIFY(!report.written);
        frmStartup popup(report, QSize(1280, 1024));
        QVERIFY(pageOf(popup)->toPlainText().contains(QStringLiteral("Title: Caf\u00e9 \u20ac")));
    }

    // Characters the editor keeps for itself: paragraph and line separators,
    // frame markers round table cells, embedded objects.
    static bool hasInternalSeparators(const QString &text)
    {
        // A no-break space counts as well, so a text passes only if such spaces have been turned
        // into something else.
        for (const QChar c : text) {
            if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xfdd0)
                || c == QChar(0xfdd1) || c == QChar::ObjectReplacementCharacter || c == QChar::Nbsp)
                return true;
        }
        return false;
    }

    void popupIsAnAlertThatSaysThePage()
    {
        RuntimeDir runtime;
        frmStartup popup(reportFor(QStringLiteral("Renew the lease"), runtime), QSize(1280, 1024));
        // The interface belongs to Qt's accessibility cache and must not be deleted here.
        QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(&popup);
        QVERIFY(alert);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), QStringLiteral("Tolvane Alert!"));
        const QString said = alert->text(QAccessible::Description);
        QVERIFY2(!hasInternalSeparators(said), qPrintable(said));
        // Split first, so each expected text must be a whole line of its own. A text run together
        // with its neighbour would not be found.
        for (const char *line : {"Title: Renew the lease", "For: Me", "Due: tomorrow", "T -: 1 days left"})
            QVERIFY2(said.split(u'\n').contains(QLatin1String(line)), qPrintable(said));
        // The buttons are still found inside it.
        QStringList buttons;
        for (int i = 0; i < alert->childCount(); ++i) {
            if (alert->child(i)->role() == QAccessible::Button)
                buttons << alert->child(i)->text(QAccessible::Name);
        }
        // The names come without the ampersand of the caption, and the order counts: Exit is
        // first.
        QCOMPARE(buttons, QStringList({"Exit", "Show all..."}));
    }

    void viewerTextIsPlain()
    {
        RuntimeDir runtime;
        frmStartup popup(reportFor(QStringLiteral("Renew the lease"), runtime), QSize(1280, 1024));
        QAccessibleInterface *viewer = QAccessible::queryAccessibleInterface(pageOf(popup));
        QVERIFY(viewer);
        QAccessibleTextInterface *text = viewer->textInterface();
        QVERIFY(text);
        // The whole range, from 0 to the reported length, so a separator anywhere in the page is
        // caught by the check below.
        const QString all = text->text(0, text->characterCount());
        QVERIFY(!all.isEmpty());
        QVERIFY2(!hasInternalSeparators(all), qPrintable(all));
        QCOMPARE(viewer->text(QAccessible::Value), all);
        // Offsets are the document's positions, as the cursor and the
        // character places use them.
        const QTextCursor found = pageOf(popup)->document()->find(QStringLiteral("Renew the lease"));
        QVERIFY(!found.isNull());
        // The offsets come from the document but are used on the accessible text. They agree only
        // if each internal character is replaced by exactly one other; dropping one ahead of the
        // title would shift it.
        QCOMPARE(text->text(found.selectionStart(), found.selectionEnd()), QStringLiteral("Renew the lease"));
        // The selection is set through the accessible interface and read from the widget, then
        // read back through the interface, so both directions are covered.
        text->setSelection(0, found.selectionStart(), found.selectionEnd());
        QCOMPARE(pageOf(popup)->textCursor().selectedText(), QStringLiteral("Renew the lease"));
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, found.selectionStart());
        QCOMPARE(end, found.selectionEnd());
        QCOMPARE(viewer->text(QAccessible::Name), QStringLiteral("Alerts")); // the page's title
    }

    // The page's cells are white: their text must stay dark on any desktop,
    // and on a light one the page keeps its own colours.
    void pageTextIsDarkOnItsWhiteCells_data()
    {
        // The palette column is put in place before the popup is built or, with changedWhileShown,
        // after it is on screen. The dark column says whether the page may depart from its own
        // colours.
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("changedWhileShown");
        QTest::addColumn<bool>("dark");
        // The palette the application starts with serves as the light one.
        const QPalette light = QApplication::palette();
        QTest::newRow("light: the page's own colours") << light << false << false;
        QTest::newRow("dark") << palettetest::darkPalette() << false << true;
        QTest::newRow("high contrast") << palettetest::highContrastPalette() << false << true;
        QTest::newRow("dark after the page was shown") << palettetest::darkPalette() << true << true;
        QTest::newRow("light window, light text in the page")
            << palettetest::lightWindowDarkListPalette() << false << true;
    }

    void pageTextIsDarkOnItsWhiteCells()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, changedWhileShown);
        QFETCH(bool, dark);
        const QPalette original = QApplication::palette();
        // The palette is global too. The guard holds its own copy of the original and runs on an
        // early return as well.
        const auto restore = qScopeGuard([original] { QApplication::setPalette(original); });
        if (!changedWhileShown)
            QApplication::setPalette(palette);
        RuntimeDir runtime;
        const AlertReport report = reportFor(QStringLiteral("Renew the lease"), runtime);
        // Kept to compare with the file at the end: any recolouring belongs to the viewer and must
        // not reach the disk.
        const QByteArray page = report.page.bytes;
        frmStartup popup(report, QSize(1280, 1024));
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        PageViewer *viewer = pageOf(popup);
        // Where the title stands in its white cell, and the colours there.
        const auto ink = [viewer] {
            // Searched anew at each call, so positions from before a palette change are never
            // reused.
            const QTextCursor title = viewer->document()->find(QStringLiteral("Renew the lease"));
            QTextCursor start(title), end(title);
            start.setPosition(title.selectionStart());
            end.setPosition(title.selectionEnd());
            // A cursor's rectangle covers a single position, so the two ends are united to span
            // the title. Both are in viewport coordinates, which is why the viewport is grabbed
            // and not the viewer.
            const QRect area = viewer->cursorRect(start) | viewer->cursorRect(end);
            return palettetest::inkIn(viewer->viewport()->grab().toImage(), area);
        };
        if (changedWhileShown) {
            QApplication::setPalette(palette); // reaches the widgets through the event loop
            // Waits until the viewer has the new text colour. Grabbing sooner could test the old
            // colours and pass for the wrong reason.
            QTRY_COMPARE(viewer->palette().color(QPalette::Text), palette.color(QPalette::Text));
        }
        const palettetest::Ink shown = ink();
        QCOMPARE(shown.background, QColor(Qt::white));
        // Measured as contrast and not as one exact colour, so any ink dark enough for the white
        // cell will do.
        QVERIFY2(shown.contrast >= 4.5, qPrintable(QString::number(shown.contrast)));
        if (!dark) {
            // On the light palette more is asked: the exact text colour of the application, and no
            // style sheet added to the document.
            QCOMPARE(shown.text, original.color(QPalette::Text));
            QCOMPARE(viewer->document()->defaultStyleSheet(), QString());
        }
        // The page on disk is the page that was written.
        QFile written(runtime.page());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), page);
    }

    void textsAreNotEscaped()
    {
        // Both popups are alive at once and each has its own page file, so neither page overwrites
        // the other.
        RuntimeDir plain, marked;
        frmStartup ordinary(reportFor(QStringLiteral("A B"), plain), QSize(1280, 1024));
        frmStartup withRule(reportFor(QStringLiteral("A<hr>B"), marked), QSize(1280, 1024));
        // Compared with an ordinary page, so rules that belong to the page itself do not matter;
        // the title's tag must add exactly one.
        QCOMPARE(horizontalRules(pageOf(withRule)->document()),
                 horizontalRules(pageOf(ordinary)->document()) + 1);
        QVERIFY(!pageOf(withRule)->toPlainText().contains(QStringLiteral("<hr>")));
    }

    void linksOpenNothing()
    {
        RuntimeDir runtime;
        // Since titles reach the page as markup, this one becomes a link, with a target relative
        // to the page.
        frmStartup popup(reportFor(QStringLiteral("<a href=\"elsewhere.html\">go</a>"), runtime), QSize(1280, 1024));
        popup.show();
        popup.activateWindow(); // as the program does
        QVERIFY(QTest::qWaitForWindowActive(&popup));
        QSignalSpy clicked(pageOf(popup), &QTextBrowser::anchorClicked);
        pageOf(popup)->setFocus();
        // With a link in the page, the first Tab stops at it instead of moving on to Exit as in
        // focusOrder.
        QTest::keyClick(pageOf(popup), Qt::Key_Tab); // to the link
        QTest::keyClick(pageOf(popup), Qt::Key_Return);
        // Shows that the link really was activated. Without this, the unchanged source below would
        // prove nothing.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(pageOf(popup)->source(), QUrl::fromLocalFile(runtime.page()));
        QVERIFY(pageOf(popup)->toPlainText().contains(QStringLiteral("1 days left")));
    }

    void keptOutOfTheTaskbar()
    {
#if defined(TOLVANE_HAVE_XCB)
        // The taskbar state is a property of X11 windows, so on another platform there is nothing
        // to read and the test is skipped.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: run with QT_QPA_PLATFORM=xcb");
        RuntimeDir runtime;
        frmStartup popup(reportFor(QStringLiteral("T"), runtime), QSize(1280, 1024));
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        xcb_connection_t *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const auto atom = [connection](const char *name) {
            // The 1 asks for an existing atom only: an unknown name gives none instead of creating
            // it. The reply may be null on an error and is freed by the caller, and free accepts
            // null.
            auto *reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name),
                                                nullptr);
            const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
            return result;
        };
        // Reads up to 64 units of 32 bits from the start of the property and leaves it in place.
        auto *reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, xcb_window_t(popup.winId()), atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
            nullptr);
        QVERIFY(reply);
        const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes 4, so 8 bytes mean two atoms. The list copies
        // them, which must happen before the reply is freed.
        const QList<xcb_atom_t> list(states, states + xcb_get_property_value_length(reply) / 4);
        std::free(reply);
        QVERIFY(list.contains(atom("_NET_WM_STATE_SKIP_TASKBAR")));
#else
        QSKIP("built without the X client library");
#endif
    }

    void exitEndsTheProgram()
    {
        RuntimeDir runtime;
        frmStartup popup(reportFor(QStringLiteral("T"), runtime), QSize(1280, 1024));
        popup.show();
        QTest::mouseClick(exitButton(popup), Qt::LeftButton);
        QCOMPARE(endCalls, 1);
        // Exit must not open the main window on the way out.
        QCOMPARE(visibleMainWindows().size(), 0);
    }

    void exitByItsAccessKey()
    {
        RuntimeDir runtime;
        frmStartup popup(reportFor(QStringLiteral("T"), runtime), QSize(1280, 1024));
        popup.show();
        popup.activateWindow(); // as the program does
        // Access keys work only in the active window, so the key press has to wait for this. The
        // ampersand in "&Exit" makes the key Alt+E.
        QVERIFY(QTest::qWaitForWindowActive(&popup));
        // Through the window system, where access keys are looked up.
        QTest::keyClick(popup.windowHandle(), Qt::Key_E, Qt::AltModifier);
        // An access key animates the click first.
        QTRY_COMPARE(endCalls, 1);
    }

    void showAllOpensTheMainWindow()
    {
        // The file holds three tasks, the last due soonest; the store in
        // memory has been emptied, so a drawn list proves the reload.
        QVERIFY(writeFile(QString::fromLatin1(TaskFileName),
                          taskFile({{QStringLiteral("third"), 9}, {QStringLiteral("second"), 5}, {QStringLiteral("first"), 1}},
                                   {{3, 0x0000FF, true}}, fixedSunday())));
        RuntimeDir runtime;
        auto popup = std::make_unique<frmStartup>(reportFor(QStringLiteral("T"), runtime), QSize(1280, 1024));
        popup->show();
        // Done after the popup is built, so that nothing before the click can refill the store.
        // The sort mode is likewise set to something other than the 2 expected later.
        taskStore().taskCount = 0;
        taskStore().sortMode = 11;

        QTest::mouseClick(showAllButton(*popup), Qt::LeftButton);
        QVERIFY(!popup->isVisible());
        const QList<frmMain *> mains = visibleMainWindows();
        QCOMPARE(mains.size(), 1);
        QCOMPARE(taskStore().taskCount, qint16(3));
        QCOMPARE(taskStore().sortMode, qint16(2));
        // This task stands last in the file but is due soonest, so finding it first shows that the
        // reloaded tasks were sorted.
        QCOMPARE(taskStore().tasks[0].title, QStringLiteral("first"));
        QCOMPARE(endCalls, 0);

        // Closing the main window ends the program, the hidden popup notwithstanding.
        int mainEnds = 0;
        // The hook below captures nothing, and a lambda can use a static variable without
        // capturing it. The pointer leads it to the local counter.
        static int *counter = nullptr;
        counter = &mainEnds;
        const frmMain::EndProgram previous = frmMain::setEndProgramHook([] { ++*counter; });
        mains.first()->close();
        // Restored before the counter goes out of scope; a later call of the hook would write
        // through a dangling pointer.
        frmMain::setEndProgramHook(previous);
        QCOMPARE(mainEnds, 1);
        delete mains.first();
    }

    void closingThePopupEndsTheEventLoop()
    {
        // Closed through the window manager, the only window there is ends
        // the program (a tool window, for one, would not).
        RuntimeDir runtime;
        frmStartup popup(reportFor(QStringLiteral("T"), runtime), QSize(1280, 1024));
        popup.show();
        // Fires once the event loop runs. Closing the popup before exec() would come too early to
        // end a loop that has not started.
        QTimer::singleShot(0, &popup, [&popup] { popup.close(); });
        QTimer guard;
        guard.setSingleShot(true);
        // If closing the popup does not end the loop, this does after 5 seconds with status 1, so
        // the test fails at the comparison with 0 instead of hanging.
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

private:
    std::unique_ptr<testsupport::WorkFolder> work;
};

// Creates the QApplication that the widgets, fonts and palettes above need.
QTEST_MAIN(tst_frmStartup)
#include "tst_frmstartup.moc"
