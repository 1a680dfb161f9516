// What the window tells about a save that met another program's change.

#include "messages.h"
#include "tasksync.h"

#include "modal.h"

#include <QMessageBox>
#include <QTest>

// Passes hand-made results to noteMerged and reads the message box it opens, so neither a task
// file nor a real merge is needed.
class tst_Messages : public QObject {
    Q_OBJECT

private slots:
    // Each count is told as many tasks as it holds, one sentence each.
    void mergeNoteTellsTheCounts_data()
    {
        QTest::addColumn<bool>("changesOnTop");
        QTest::addColumn<int>("keptChanged");
        QTest::addColumn<int>("alreadyGone");
        QTest::addColumn<int>("keptEdited");
        QTest::addColumn<QString>("text");
        // The opening shared by the rows in which changesOnTop is false. When it is true, the
        // first sentence ends differently.
        const QString changed = QStringLiteral("\"tasks.txt\" had been changed by another program.");
        QTest::newRow("one kept, changed there")
            << false << 1 << 0 << 0 << changed + " 1 task(s) you deleted had been changed there, and so kept.";
        QTest::newRow("three already gone")
            << false << 0 << 3 << 0 << changed + " 3 task(s) you deleted had already been deleted there.";
        // All counts are set and all differ, so a count in the wrong sentence shows. The sentences
        // come in a fixed order: 2 kept as changed, 1 already gone, 4 kept as edited.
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
        QFETCH(int, keptChanged);
        QFETCH(int, alreadyGone);
        QFETCH(int, keptEdited);
        QFETCH(QString, text);
        SyncResult result;
        result.save.saved = true;
        result.merged = true;
        result.changesOnTop = changesOnTop;
        result.keptChanged = keptChanged;
        result.alreadyGone = alreadyGone;
        result.keptEdited = keptEdited;
        QString told;
        // The first callable opens the box and the second reads it while it is open. The text is
        // copied out, as the box may be gone afterwards.
        QVERIFY(testsupport::withDialog<QMessageBox>([&] { noteMerged(nullptr, result); },
                                                     [&](QMessageBox *box) { told = box->text(); }));
        QCOMPARE(told, text);
    }

    void mergeWithNothingToTellOpensNothing()
    {
        SyncResult result;
        result.save.saved = true;
        // Merged, but with every count zero and nothing saved on top: a merge alone is no reason
        // to interrupt the user.
        result.merged = true;
        bool opened = false;
        // Guards the failing case: should a box open, it is recorded and dismissed, so the test
        // fails at the check below instead of waiting for an answer.
        testsupport::ModalAnswer close([&](QWidget *modal) {
            opened = true;
            // Queued, so the dialog is closed from the event loop and not from within this
            // callback.
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            return true;
        });
        noteMerged(nullptr, result);
        QVERIFY(!opened);
    }
};

QTEST_MAIN(tst_Messages)
#include "tst_messages.moc"
