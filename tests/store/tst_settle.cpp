#include "settle.h"

#include <QTest>

Q_DECLARE_METATYPE(FileStamp)
Q_DECLARE_METATYPE(SettleFacts)
Q_DECLARE_METATYPE(Settling::Verdict)

namespace {

constexpr qint64 Ms = 1'000'000;
constexpr qint64 S = 1000 * Ms;
// Some time of day, far from the epoch, that the made-up stamps count from.
constexpr qint64 T = 1'800'000'000 * S;

// A stamp of a file of `bytes` on device 1; `born` 0 where the file system
// keeps no birth time.
FileStamp stamp(const QByteArray &bytes, quint64 inode, qint64 mtime, qint64 ctime, qint64 born)
{
    FileStamp s;
    s.exists = true;
    s.size = bytes.size();
    s.mtime = mtime;
    s.ctime = ctime;
    s.inode = inode;
    s.device = 1;
    s.born = born;
    s.bytes = bytes;
    return s;
}

// A read of `read` that nothing disturbed.
SettleFacts quietRead(const FileStamp &read, ReadLease lease)
{
    SettleFacts facts;
    facts.read = read;
    facts.openedSize = read.size;
    facts.after = read;
    facts.lease = lease;
    return facts;
}

} // namespace

class TestSettle : public QObject {
    Q_OBJECT
private slots:
    void settling_data();
    void settling();
    void racilyClean_data();
    void racilyClean();
};

void TestSettle::settling_data()
{
    QTest::addColumn<FileStamp>("known");
    QTest::addColumn<SettleFacts>("facts");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<Settling::Verdict>("verdict");
    QTest::addColumn<qint64>("waitNs");

    using V = Settling::Verdict;
    // Known: inode 7, made at T and last written at T + 10 s.
    const FileStamp known = stamp("old", 7, T + 10 * S, T + 10 * S, T);
    // The same inode written again in place at T + 20 s.
    const FileStamp inPlace = stamp("new", 7, T + 20 * S, T + 20 * S, T);
    // A temporary file made and written at T + 20 s and renamed over it.
    const FileStamp renamed = stamp("new", 8, T + 20 * S, T + 20 * S, T + 20 * S - 5 * Ms);
    const qint64 written = T + 20 * S;

    // A writer seen at work: nothing settles, whatever the clock says.
    {
        SettleFacts facts = quietRead(inPlace, ReadLease::Broken);
        QTest::newRow("lease broken while read") << known << facts << written + 10 * S << V::Wait << qint64(0);
        facts = quietRead(stamp("old", 7, T + 10 * S, T + 10 * S, T), ReadLease::Broken);
        QTest::newRow("lease broken, contents as known") << known << facts << written << V::Wait << qint64(0);
        facts = quietRead(inPlace, ReadLease::None);
        facts.after.size = 9;
        QTest::newRow("size moved while read") << known << facts << written + 10 * S << V::Wait << qint64(0);
        facts = quietRead(inPlace, ReadLease::Held);
        facts.after.mtime += 1;
        QTest::newRow("mtime moved while read") << known << facts << written + 10 * S << V::Wait << qint64(0);
        facts = quietRead(inPlace, ReadLease::Held);
        facts.openedSize = 9;
        facts.after.size = 9;
        QTest::newRow("fewer bytes read than it held") << known << facts << written + 10 * S << V::Wait << qint64(0);
        facts = quietRead(inPlace, ReadLease::Held);
        facts.after = FileStamp();
        QTest::newRow("not to be asked once read") << known << facts << written + 10 * S << V::Wait << qint64(0);
    }
    // A rename over it after the read leaves what was read whole.
    {
        SettleFacts facts = quietRead(inPlace, ReadLease::Held);
        facts.after.ctime += 5 * Ms;
        facts.after.inode = 9;
        QTest::newRow("ctime moved while read") << known << facts << written + 10 * S << V::Settled << qint64(0);
    }
    // Contents as known need no quiet time.
    {
        const FileStamp same = stamp("old", 7, written, written, T);
        QTest::newRow("as known, just touched, no lease")
            << known << quietRead(same, ReadLease::None) << written << V::AsKnown << qint64(0);
        const FileStamp copy = stamp("old", 8, written, written, written);
        QTest::newRow("as known, another inode")
            << known << quietRead(copy, ReadLease::Held) << written << V::AsKnown << qint64(0);
        FileStamp large = known;
        large.bytes.clear();
        large.size = KeptBytesLimit + 1;
        large.hash = "h1";
        FileStamp largeRead = large;
        largeRead.mtime = largeRead.ctime = written;
        QTest::newRow("large, same hash")
            << large << quietRead(largeRead, ReadLease::None) << written << V::AsKnown << qint64(0);
        largeRead.hash = "h2";
        QTest::newRow("large, other hash")
            << large << quietRead(largeRead, ReadLease::None) << written << V::Wait << 500 * Ms;
        const FileStamp sameSize = stamp("odd", 7, written, written, T);
        QTest::newRow("same size, other bytes")
            << known << quietRead(sameSize, ReadLease::Held) << written + 10 * Ms << V::Wait << 40 * Ms;
    }
    // Written in place: a quiet time from its mtime.
    {
        const SettleFacts leased = quietRead(inPlace, ReadLease::Held);
        const SettleFacts unleased = quietRead(inPlace, ReadLease::None);
        QTest::newRow("in place, lease, 10 ms old") << known << leased << written + 10 * Ms << V::Wait << 40 * Ms;
        QTest::newRow("in place, lease, 49 ms old") << known << leased << written + 49 * Ms << V::Wait << 1 * Ms;
        QTest::newRow("in place, lease, 50 ms old") << known << leased << written + 50 * Ms << V::Settled << qint64(0);
        QTest::newRow("in place, no lease, 100 ms old")
            << known << unleased << written + 100 * Ms << V::Wait << 400 * Ms;
        QTest::newRow("in place, no lease, 500 ms old")
            << known << unleased << written + 500 * Ms << V::Settled << qint64(0);
        QTest::newRow("mtime in the future") << known << leased << written - 1 * S << V::Wait << 1050 * Ms;
    }
    // ... or from its ctime where that is younger (mtime set back, a chmod).
    {
        const FileStamp setBack = stamp("new", 7, T + 15 * S, written, T);
        QTest::newRow("mtime set back, ctime 10 ms old")
            << known << quietRead(setBack, ReadLease::Held) << written + 10 * Ms << V::Wait << 40 * Ms;
    }
    // Renamed into place: whole, so a lease takes it at once.
    {
        QTest::newRow("renamed, lease") << known << quietRead(renamed, ReadLease::Held) << written << V::Settled
                                        << qint64(0);
        QTest::newRow("renamed, no lease")
            << known << quietRead(renamed, ReadLease::None) << written + 100 * Ms << V::Wait << 400 * Ms;
        // The same inode number and birth time, on another device.
        FileStamp otherDevice = stamp("new", 7, T + 500 * Ms, T + 500 * Ms, T);
        otherDevice.device = 2;
        QTest::newRow("renamed from another device, lease")
            << known << quietRead(otherDevice, ReadLease::Held) << T + 500 * Ms << V::Settled << qint64(0);
        // Inode numbers come back once free: the birth time tells the files apart.
        const FileStamp reused = stamp("new", 7, written, written, written - 5 * Ms);
        QTest::newRow("inode number reused, lease")
            << known << quietRead(reused, ReadLease::Held) << written << V::Settled << qint64(0);
        const FileStamp noBirth = stamp("new", 8, written, written, 0);
        const FileStamp knownNoBirth = stamp("old", 7, T + 10 * S, T + 10 * S, 0);
        QTest::newRow("another inode, no birth times, lease")
            << knownNoBirth << quietRead(noBirth, ReadLease::Held) << written << V::Settled << qint64(0);
        // Made a while ago and written again since: being written in place.
        const FileStamp oldOther = stamp("new", 8, written, written, written - 1 * S);
        QTest::newRow("another inode, written 1 s after its birth")
            << known << quietRead(oldOther, ReadLease::Held) << written + 10 * Ms << V::Wait << 40 * Ms;
        const FileStamp justOther = stamp("new", 8, written, written, written - 1 * S + 1);
        QTest::newRow("another inode, written just under 1 s after its birth")
            << known << quietRead(justOther, ReadLease::Held) << written + 10 * Ms << V::Settled << qint64(0);
    }
    // Nothing known yet: a lease suffices, without one the quiet time decides.
    {
        QTest::newRow("nothing known, lease")
            << FileStamp() << quietRead(inPlace, ReadLease::Held) << written << V::Settled << qint64(0);
        QTest::newRow("nothing known, no lease")
            << FileStamp() << quietRead(inPlace, ReadLease::None) << written + 200 * Ms << V::Wait << 300 * Ms;
        const FileStamp empty = stamp("", 8, written, written, written);
        QTest::newRow("known missing, now empty, lease")
            << FileStamp() << quietRead(empty, ReadLease::Held) << written << V::Settled << qint64(0);
    }
}

void TestSettle::settling()
{
    QFETCH(FileStamp, known);
    QFETCH(SettleFacts, facts);
    QFETCH(qint64, now);
    QFETCH(Settling::Verdict, verdict);
    QFETCH(qint64, waitNs);

    const Settling got = ::settling(known, facts, now);
    QCOMPARE(got.verdict, verdict);
    QCOMPARE(got.waitNs, waitNs);
    QCOMPARE(got.settled(), verdict != Settling::Verdict::Wait);
}

void TestSettle::racilyClean_data()
{
    QTest::addColumn<qint64>("mtime");
    QTest::addColumn<qint64>("ctime");
    QTest::addColumn<qint64>("takenAt");
    QTest::addColumn<bool>("ownMtime");
    QTest::addColumn<bool>("racily");

    const qint64 fine = T + 123'456'789;
    QTest::newRow("nanoseconds, within a tick") << fine << fine << fine + 50 * Ms << false << true;
    QTest::newRow("nanoseconds, past a tick") << fine << fine << fine + 150 * Ms << false << false;
    QTest::newRow("own mtime") << fine << fine << fine << true << false;
    QTest::newRow("whole seconds, within two") << T << T << T + 1500 * Ms << false << true;
    QTest::newRow("whole seconds, past two") << T << T << T + 2500 * Ms << false << false;
    // A FAT file system keeps the mtime in two seconds but the ctime in
    // hundredths: the mtime alone tells the clock.
    QTest::newRow("mtime in two seconds, ctime in hundredths")
        << T << T - 3 * 86'400 * S + 370 * Ms << T + 1500 * Ms << false << true;
}

void TestSettle::racilyClean()
{
    QFETCH(qint64, mtime);
    QFETCH(qint64, ctime);
    QFETCH(qint64, takenAt);
    QFETCH(bool, ownMtime);
    QFETCH(bool, racily);

    FileStamp s = stamp("tasks", 3, mtime, ctime, 0);
    s.takenAt = takenAt;
    s.ownMtime = ownMtime;
    QCOMPARE(s.racilyClean(), racily);
}

QTEST_GUILESS_MAIN(TestSettle)
#include "tst_settle.moc"
