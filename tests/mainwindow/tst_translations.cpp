// The windows' texts through an installed translation, and where the
// programs look for one.

#include "mainwindowtest.h"

#include "frmtask.h"
#include "translations.h"

#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>

using namespace mwtest;

// Installs a translator for a locale and compares real window texts, plural forms and shortcut
// names with literal expected strings, then checks the directory search on a made-up install tree.
// The tests are data driven: a _data slot supplies the rows and the slot of the same base name
// runs once per row. The translator is application-wide state, so it is kept in a member that
// cleanup() uninstalls after a row, and windows are opened only after it is in place.
class tst_Translations : public QObject {
    Q_OBJECT

    QTranslator *installed = nullptr;

private slots:
    void init() { Environment::init(); }

    // Runs after a row even when a check failed and left the test early, so one row's language
    // can't reach the next.
    void cleanup()
    {
        // Null in the rows that find no translation and in those of translationsDir(), which
        // install none.
        if (installed)
            QCoreApplication::removeTranslator(installed);
        delete installed;
        // Without this reset, the next row that installs nothing would remove and delete the same
        // translator again.
        installed = nullptr;
    }

    void windowTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("tasksMenu");
        QTest::addColumn<QString>("firstMonth");
        QTest::addColumn<QString>("dayField");
        QTest::addColumn<QString>("dueWord"); // between the date and the time in the Due column

        const QString german = QStringLiteral(TEST_TRANSLATIONS_DIR);
        QTest::newRow("de_DE reads tolvane_de: German texts")
            << QLocale(QStringLiteral("de_DE")) << german << true << QStringLiteral("&Aufgaben")
            << QStringLiteral("Januar") << QStringLiteral("Fälligkeitstag") << QStringLiteral(" um ");
        QTest::newRow("en_US has no file: the English source")
            << QLocale(QStringLiteral("en_US")) << german << false << QStringLiteral("&Tasks")
            << QStringLiteral("January") << QStringLiteral("Due day") << QStringLiteral(" at ");
        // The locale stays German, so English here can only come from the empty directory, not
        // from the locale.
        QTest::newRow("no translations installed: the English source")
            << QLocale(QStringLiteral("de_DE")) << QString() << false << QStringLiteral("&Tasks")
            << QStringLiteral("January") << QStringLiteral("Due day") << QStringLiteral(" at ");
        QTest::newRow("a directory that is gone: the English source")
            << QLocale(QStringLiteral("de_DE")) << german + QStringLiteral("/missing") << false
            << QStringLiteral("&Tasks") << QStringLiteral("January") << QStringLiteral("Due day")
            << QStringLiteral(" at ");
    }

    void windowTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, dir);
        QFETCH(bool, found);
        QFETCH(QString, tasksMenu);
        QFETCH(QString, firstMonth);
        QFETCH(QString, dayField);
        QFETCH(QString, dueWord);

        // Stored in the member before any check, because a failing QCOMPARE returns at once and
        // cleanup() must still find it.
        installed = installTranslation(locale, dir);
        QCOMPARE(installed != nullptr, found);

        testsupport::WorkFolder work;
        QVERIFY(work.isValid());
        // The task has both a date and a time, 9:30, so that the Due text has a word between the
        // two to check.
        const std::unique_ptr<frmMain> window = openMainWindow(
            taskFile({{QStringLiteral("Task"), QString(), fixedToday(), QTime(9, 30), QString()}}));
        QCOMPARE(menu(*window, "Menu_Tasks")->title(), tasksMenu);
        const QString due = labels(*window, "lblDue")->at(1).text();
        QVERIFY2(due.contains(dueWord), qPrintable(due));

        // Declared after the window, its parent, so it is destroyed first and the window doesn't
        // try to delete an object on the stack.
        frmTask editor({}, window.get());
        QCOMPARE(control<QComboBox>(editor, "lstMonth")->itemText(0), firstMonth);
        QCOMPARE(control<QLineEdit>(editor, "txtDay")->accessibleName(), dayField);
    }

    // With the translations the build installs: English's plural forms
    // wherever Tolvane has no language of its own, and Qt's own texts in
    // the language the window speaks.
    void pluralsAndQtTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("oneRule");
        QTest::addColumn<QString>("newTaskKey");
        const QString oneRuleEnglish = QStringLiteral("The list of rules is full: no more than 1 rule can be kept.");
        QTest::newRow("C: English, with its plural forms") << QLocale::c() << oneRuleEnglish << "Ctrl+N";
        QTest::newRow("en_US: English") << QLocale(QStringLiteral("en_US")) << oneRuleEnglish << "Ctrl+N";
        QTest::newRow("es_ES, no file of its own: English, Qt's texts too")
            << QLocale(QStringLiteral("es_ES")) << oneRuleEnglish << "Ctrl+N";
        QTest::newRow("de_DE: German, Qt's shortcut names too")
            << QLocale(QStringLiteral("de_DE"))
            << QStringLiteral("Die Regelliste ist voll: Es kann höchstens 1 Regel gespeichert werden.")
            << "Strg+N";
    }

    void pluralsAndQtTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, oneRule);
        QFETCH(QString, newTaskKey);
        // The leading :: is needed: inside the class the plain name finds the test slot
        // translationsDir(), which takes no argument.
        installed = installTranslation(locale, ::translationsDir(QStringLiteral(TOLVANE_BIN_DIR)));
        // Every row expects a translator, the English and C ones too, unlike en_US in
        // windowTexts().
        QVERIFY(installed);
        // The count 1 picks the singular and replaces %n. The bare source text would give "no more
        // than 1 rules", so a match proves that English plural forms were loaded.
        QCOMPARE(QCoreApplication::translate("frmAlerts", "The list of rules is full: no more than %n rules can be kept.",
                                             nullptr, 1),
                 oneRule);
        // NativeText uses Qt's translated key names; PortableText would read Ctrl+N in German as
        // well.
        QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText), newTaskKey);
    }

    void translationsDir_data()
    {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<bool>("installed");

        // The program directories lie at different depths, bin one level below the prefix and
        // libexec/tolvane two, and both must lead to the same share directory.
        QTest::newRow("tolvane in bin/ finds share/tolvane/translations") << "bin" << true;
        QTest::newRow("dawnpost in libexec/tolvane/ finds share/tolvane/translations") << "libexec/tolvane" << true;
        QTest::newRow("none installed: empty") << "bin" << false;
    }

    void translationsDir()
    {
        QFETCH(QString, programDir);
        // Hides the translator member within this function; the member stays null, so cleanup()
        // has nothing to remove.
        QFETCH(bool, installed);

        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QDir root(prefix.path());
        QVERIFY(root.mkpath(programDir));
        const QString expected = root.filePath(QStringLiteral("share/tolvane/translations"));
        if (installed)
            QVERIFY(root.mkpath(expected));
        // The expected path is canonical, with symbolic links and ".." resolved, since the
        // temporary directory may itself be reached through a link.
        QCOMPARE(::translationsDir(root.filePath(programDir)),
                 installed ? QFileInfo(expected).canonicalFilePath() : QString());
    }
};

QTEST_MAIN(tst_Translations)
#include "tst_translations.moc"
