#pragma once

// The stamps of a file and what they tell: whether another program wrote it
// since (sameInode, racilyClean) and whether what it holds now has settled.
// Values only: no file, no stat and no clock.

#include <QByteArray>
#include <QtGlobal>

// Up to this size a file's bytes are kept whole, to tell later whether it
// still holds them; a larger one is read in chunks and kept as a hash, so
// that it costs no more memory than its records.
inline constexpr qint64 KeptBytesLimit = qint64(4) << 20;

// What a file held when it was last read or written, to tell whether another
// program has written it since: a cheap stamp of the inode first, the
// contents only when that cannot decide.
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    qint64 mtime = 0; // the contents' last change, nanoseconds since the epoch
    qint64 ctime = 0; // the inode's last change: no one can put it back, unlike the mtime
    quint64 inode = 0;
    quint64 device = 0;
    qint64 born = 0;    // the inode's birth time, 0 where not kept
    qint64 takenAt = 0; // when the stamp was taken, nanoseconds since the epoch
    QByteArray bytes;   // the whole contents, up to KeptBytesLimit; implicitly shared
    QByteArray hash;    // of larger contents; both empty when not read
    // The mtime is the one this program's writer set, a nanosecond before
    // that of its own write (checked to be kept whole): a later write, even
    // in the same clock tick, gives the file another, so the stamp needs no
    // look at the bytes to tell it.
    bool ownMtime = false;

    bool sameContents(const FileStamp &other) const
    {
        return exists == other.exists && size == other.size && hash == other.hash
               && (bytes.constData() == other.bytes.constData() || bytes == other.bytes);
    }
    bool sameInode(const FileStamp &other) const
    {
        return exists == other.exists && size == other.size && mtime == other.mtime
               && ctime == other.ctime && inode == other.inode && device == other.device && born == other.born;
    }
    // A write in the same clock tick as the stamp leaves the inode looking
    // the same, so such a stamp proves nothing until the contents are
    // compared (git's "racily clean" index entries); one with its own
    // mtime is never racily clean.
    bool racilyClean() const;
};

// A read lease on the file from its open to the end of the read.
enum class ReadLease {
    None,   // not asked for, not ours to take, or a file system without leases
    Held,   // held to the end: no one had the file open for writing meanwhile
    Broken, // someone opened it for writing while it was read
};

// What one read of a file saw, for the settle rule.
struct SettleFacts {
    // The inode as the file was opened, with the size read and the
    // contents (bytes or hash).
    FileStamp read;
    qint64 openedSize = 0; // the size the open found
    // The inode once read: exists false when it could not be asked.
    FileStamp after;
    ReadLease lease = ReadLease::None;
};

struct Settling {
    enum class Verdict {
        Settled, // new contents, left alone long enough: the truth now
        AsKnown, // the contents already known: nothing to wait for
        Wait,    // still being written, or too young to tell
    };
    Verdict verdict = Verdict::Wait;
    // For Wait: the rest of the quiet time, or 0 when only reading again
    // can tell (a writer had it open, or wrote while it was read).
    qint64 waitNs = 0;

    bool settled() const { return verdict != Verdict::Wait; }
};

// Whether a file read after `known` (the file as last read or written here)
// has settled, `now` being when the read ended. New contents must have been
// left alone for a quiet time since their mtime and ctime: 50 ms with a
// lease, which already says that no one held the file open for writing,
// 500 ms without. A file renamed into place (another inode than `known`'s,
// last written within a second of its birth) is whole: with a lease it is
// taken at once.
[[nodiscard]] Settling settling(const FileStamp &known, const SettleFacts &facts, qint64 now);
