// What the window tells about a save that met another program's change,
// and the file's troubles in the window's language.

#include "messages.h"
#include "tasksync.h"
#include "translations.h"

#include "modal.h"

#include <QMessageBox>
#include <QTest>
#include <QTranslator>

// The translator in installed is the state shared between the tests: one test sets it and cleanup
// takes it away. The merge tests install none, so they compare with the source texts, where a
// plural still reads "task(s)".
class tst_Messages : public QObject {
    Q_OBJECT

    QTranslator *installed = nullptr;

private slots:
    // Runs after each data row, also after one that failed halfway. Deleting a QTranslator takes
    // it out of the application, so the next row collects its English texts untranslated; deleting
    // null does nothing, and the reset to null keeps the next cleanup from deleting twice.
    void cleanup()
    {
        delete installed; // and with it Qt's own
        installed = nullptr;
    }

    // The store says what kept a read or a save from being whole; each
    // window words it in its language, and the file's name is quoted as the
    // language quotes. The system's own reasons stay as the system gives them.
    void fileTroublesInTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("label");
        QTest::newRow("en_US") << "en_US" << "\"tasks.txt\"";
        QTest::newRow("de_DE") << "de_DE" << "„tasks.txt“";
        QTest::newRow("fr_FR") << "fr_FR" << "«\u00a0tasks.txt\u00a0»";
    }

    void fileTroublesInTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, label);
        // Acts only where backslash, u and 00a0 reached the label as six plain characters; a label
        // that already holds the no-break space passes unchanged.
        label.replace(QLatin1String("\\u00a0"), QString(QChar(0x00a0)));
        // FileProblem::System is left out, as its text is the one handed in and gets a check of
        // its own below.
        const auto problems = {FileProblem::Directory,      FileProblem::NotRegular,    FileProblem::TooLarge,
                               FileProblem::StillWriting,   FileProblem::NotTaskFile,   FileProblem::ByteOrderMark,
                               FileProblem::CutShort,       FileProblem::ReadOnly,      FileProblem::ChangedWhileSaving,
                               FileProblem::LeftNotATaskList, FileProblem::TooManyRecords, FileProblem::ListFull};
        QStringList english;
        // Has to run before the translator is installed, or the list would hold translated texts
        // and the comparison below would prove nothing.
        for (const FileProblem problem : problems)
            english << reasonText(problem, QString());
        installed = installTranslation(QLocale(locale), translationsDir(QStringLiteral(TOLVANE_BIN_DIR)));
        QVERIFY(installed);
        QCOMPARE(taskFileLabel(), label);
        QCOMPARE(reasonText(FileProblem::System, QStringLiteral("Permission denied")), QStringLiteral("Permission denied"));
        int i = 0;
        for (const FileProblem problem : problems) {
            const QString said = reasonText(problem, QString());
            QVERIFY2(!said.isEmpty(), qPrintable(english.at(i)));
            // An untranslated text falls back to the English source, so for the other languages
            // equality is the failure; for en_US it is what is wanted.
            if (locale == QLatin1String("en_US"))
                QCOMPARE(said, english.at(i));
            else
                QVERIFY2(said != english.at(i), qPrintable(said));
            ++i;
        }
    }

    // Each count is told as many tasks as it holds, one sentence each.
    void mergeNoteTellsTheCounts_data()
    {
        QTest::addColumn<bool>("changesOnTop");
        QTest::addColumn<int>("keptEditedThere");
        QTest::addColumn<int>("alreadyGone");
        QTest::addColumn<int>("keptEditedHere");
        QTest::addColumn<QString>("text");
        const QString changed = QStringLiteral("\"tasks.txt\" had been changed by another program.");
        QTest::newRow("one kept, changed there")
            << false << 1 << 0 << 0 << changed + " 1 task(s) you deleted had been changed there, and so kept.";
        QTest::newRow("three already gone")
            << false << 0 << 3 << 0 << changed + " 3 task(s) you deleted had already been deleted there.";
        // Three different counts, so that two of them swapped in the note would show. A count of
        // zero, as in the rows above, adds no sentence.
        QTest::newRow("all three, on top")
            << true << 2 << 1 << 4
            << "\"tasks.txt\" had been changed by another program; your change was saved on top of it."
               " 2 task(s) you deleted had been changed there, and so kept."
               " 1 task(s) you deleted had already been deleted there."
               " 4 task(s) you changed had been deleted there, and so kept as you changed them.";
    }
    void mergeNoteTellsTheCounts()
    {
        QFETCH(bool, changesOnTop);
        QFETCH(int, keptEditedThere);
        QFETCH(int, alreadyGone);
        QFETCH(int, keptEditedHere);
        QFETCH(QString, text);
        SyncResult result;
        result.save.saved = true;
        result.merged = true;
        result.changesOnTop = changesOnTop;
        result.keptEditedThere = keptEditedThere;
        result.alreadyGone = alreadyGone;
        result.keptEditedHere = keptEditedHere;
        QString told;
        // The text is copied out while the box is open, since the pointer is not to be used after
        // the dialog has gone.
        QVERIFY(testsupport::withDialog<QMessageBox>([&] { noteMerged(nullptr, result); },
                                                     [&](QMessageBox *box) { told = box->text(); }));
        QCOMPARE(told, text);
    }

    void mergeWithNothingToTellOpensNothing()
    {
        // The counts and changesOnTop keep their defaults: a merge took place, but nothing the
        // user did was affected.
        SyncResult result;
        result.save.saved = true;
        result.merged = true;
        bool opened = false;
        // Has to exist before noteMerged runs. Should a box open after all, it is recorded and
        // rejected through the event loop, so the test fails at the check instead of hanging in
        // the dialog.
        testsupport::ModalAnswer close([&](QWidget *modal) {
            opened = true;
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            return true;
        });
        noteMerged(nullptr, result);
        QVERIFY(!opened);
    }
};

QTEST_MAIN(tst_Messages)
#include "tst_messages.moc"
