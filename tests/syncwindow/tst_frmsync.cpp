// The sync dialog at the fonts a user may set, and as a screen reader
// reads it; its work against a server is the CalDAV stage's (dialog.cpp).

#include "frmsync.h"
#include "twips.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Names the widget and its size in a failure message, for example "lblState 300x40".
QString describe(const QWidget *w) { return w->objectName() + QStringLiteral(" %1x%2").arg(w->width()).arg(w->height()); }

// The ampersand that marks an access key is not drawn as a character, so it must not be measured:
// "&Password" takes the width of "Password".
QString shown(QString caption) { return caption.remove(QLatin1Char('&')); }

} // namespace

// Each test makes its own dialog with no account and an empty password, so none depends on what
// another typed. The application font is the one thing they share, and cleanup() puts that back.
class tst_frmSync : public QObject {
    Q_OBJECT

    QFont stock;

private slots:
    // Taken before any test sets another font; every row starts from this copy and changes just
    // the size.
    void initTestCase() { stock = QApplication::font(); }

    void cleanup()
    {
        // Runs after each row. The font goes back before the twips are fitted again, because the
        // fitting goes by the application font; in the other order the scale of the last row would
        // stay for the next test.
        QApplication::setFont(stock);
        twips::fitToApplicationFont();
    }

    void captionsFitEveryFont_data()
    {
        QTest::addColumn<double>("points");
        // True where the dialog must have exactly its designed size; the larger fonts may make it
        // grow.
        QTest::addColumn<bool>("designed");
        QTest::newRow("the stock 9 point face") << 9.0 << true;
        QTest::newRow("12 points") << 12.0 << false;
        QTest::newRow("16 points") << 16.0 << false;
        QTest::newRow("24 points") << 24.0 << false;
    }

    void captionsFitEveryFont()
    {
        QFETCH(double, points);
        QFETCH(bool, designed);
        QFont font = stock;
        font.setPointSizeF(points);
        // Set before the dialog is made, so that the dialog is laid out with this font from the
        // start.
        QApplication::setFont(font);
        frmSync dialog(std::nullopt, QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (designed)
            QCOMPARE(dialog.size(), QSize(twips::toPixels(5415), twips::toPixels(3390)));
        // Counts the captions checked, so that the loops cannot pass by finding nothing.
        int measured = 0;
        for (const QLabel *label : dialog.findChildren<QLabel *>()) {
            // An empty label has no caption to cut off and is left out of the count.
            if (label->text().isEmpty())
                continue;
            const QFontMetricsF metrics(label->font());
            // The text's advance is a fraction and the label's width a whole number, so half a
            // pixel is allowed: 80.4 passes in a label 80 wide, 80.6 does not.
            QVERIFY2(metrics.horizontalAdvance(shown(label->text())) <= label->width() + 0.5, qPrintable(describe(label)));
            QVERIFY2(metrics.height() <= label->height() + 0.5, qPrintable(describe(label)));
            ++measured;
        }
        for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
            const QFontMetricsF metrics(button->font());
            // No such allowance for buttons: 80.4 in a button 80 wide fails.
            QVERIFY2(metrics.horizontalAdvance(shown(button->text())) <= button->width(), qPrintable(describe(button)));
            QVERIFY2(metrics.height() <= button->height(), qPrintable(describe(button)));
            ++measured;
        }
        for (const QWidget *field : dialog.findChildren<QLineEdit *>()) {
            // The field needs two pixels more than the height of its font. Fields are not counted
            // in measured, since they hold no caption.
            QVERIFY2(QFontMetricsF(field->font()).height() + 2 <= field->height(), qPrintable(describe(field)));
            // geometry() is given in the coordinates of the field's parent, so this comparison
            // holds for fields placed directly on the dialog.
            QVERIFY2(dialog.rect().contains(field->geometry()), qPrintable(describe(field)));
        }
        // Labels with text and buttons together. Adding or removing one on the dialog means
        // changing this number too.
        QCOMPARE(measured, 8);
        // The answer of Connect, as long as it gets, stays inside the dialog.
        auto *state = dialog.findChild<QLabel *>(QStringLiteral("lblState"));
        // Put in directly, so the longest answer can be measured without a Connect that brings it
        // about.
        state->setText(tr("Without https:// the password would cross the network readable; only a server on this "
                          "machine is reached over http://."));
        // heightForWidth gives the height the text needs once wrapped to the label's present
        // width; more than the label has would be cut off.
        QVERIFY(state->heightForWidth(state->width()) <= state->height());
    }

    // Set up from the keyboard alone: Tab walks the fields to Connect and
    // on, skipping what cannot be used yet; the access keys reach the fields.
    void theKeyboardAlone()
    {
        frmSync dialog(std::nullopt, QString());
        dialog.show();
        // Until the window is active there is no focus widget, and the lines below use that
        // pointer unchecked.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget *server = dialog.findChild<QWidget *>(QStringLiteral("txtServer"));
        // Set by hand, so the walk does not depend on where the dialog first puts the focus.
        server->setFocus();
        QStringList walked{QApplication::focusWidget()->objectName()};
        // Four steps and the starting field give the five names compared below. Each Tab is sent
        // to the widget that has the focus at that moment.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        // From Connect the walk goes straight to Cancel: the calendar list, OK and Remove cannot
        // be used before a Connect and without an account.
        QCOMPARE(walked, QStringList({"txtServer", "txtUser", "txtPassword", "cmdConnect", "cmdCancel"}));
        // The focus is on Cancel here, so both access keys have to move it; neither check can pass
        // on a key that does nothing.
        QTest::keyClick(&dialog, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtPassword"));
        QTest::keyClick(&dialog, Qt::Key_U, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtUser"));
    }

    void namedForScreenReaders_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("the server") << "txtServer" << "Server address";
        QTest::newRow("the user") << "txtUser" << "User name";
        QTest::newRow("the password") << "txtPassword" << "Password";
        QTest::newRow("the calendars") << "lstCalendar" << "Calendar";
        // The label's name says what the line is about; what it says at the moment is checked in
        // connectionReadOut().
        QTest::newRow("what Connect found") << "lblState" << "Connection";
        QTest::newRow("Connect") << "cmdConnect" << "Connect";
        QTest::newRow("Remove") << "cmdRemove" << "Remove";
    }

    void namedForScreenReaders()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        frmSync dialog(std::nullopt, QString());
        dialog.show();
        // Looked up as a plain QWidget, because the rows name fields, a list, a label and buttons.
        QWidget *widget = dialog.findChild<QWidget *>(control);
        QVERIFY(widget);
        // The interface belongs to Qt and is not to be deleted here.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), name);
        // The password is never read out.
        if (control == QLatin1String("txtPassword")) {
            // The row's name makes the cast right. The text is set before the value is read, or
            // there would be nothing that could show up in it.
            static_cast<QLineEdit *>(widget)->setText(QStringLiteral("hunter2"));
            QVERIFY(!face->text(QAccessible::Value).contains(QLatin1String("hunter2")));
        }
    }

    // The line named "Connection" is read out with what it says: a name
    // alone would leave a reader with no word of what Connect found.
    void connectionReadOut()
    {
        frmSync dialog(std::nullopt, QString());
        dialog.show();
        auto *server = dialog.findChild<QLineEdit *>(QStringLiteral("txtServer"));
        auto *state = dialog.findChild<QLabel *>(QStringLiteral("lblState"));
        QVERIFY(server && state);
        // An address the dialog turns down by itself, so the answer is there as soon as click()
        // returns and no server or wait is needed.
        server->setText(QStringLiteral("ftp://dav.example.org/"));
        dialog.findChild<QAbstractButton *>(QStringLiteral("cmdConnect"))->click();
        QVERIFY(!state->text().isEmpty());
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(state);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Connection"));
        // The name stays the same whatever happens; the changing text is carried by the
        // description.
        QCOMPARE(face->text(QAccessible::Description), state->text());
    }
};

// The dialog grows with the font only as far as the screen holds it.
int main(int argc, char **argv)
{
    // Has to come before QApplication, which chooses its platform and reads the screen's size when
    // it is made. QTEST_MAIN would leave no place for this line.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=" TEST_DATA_DIR "/screen-1920x1200.json"));
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_frmSync test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmsync.moc"
