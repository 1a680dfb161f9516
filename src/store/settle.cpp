#include "settle.h"

#include <algorithm>

namespace {

// How long new contents must have been left alone before they are the
// truth. With a lease the kernel already says that no one has the file open
// for writing; the quiet time then only covers a writer that closes and
// opens it again between its steps. Without a lease it is the only guard.
constexpr qint64 QuietWithLeaseNs = 50'000'000;
constexpr qint64 QuietWithoutLeaseNs = 500'000'000;

// A temporary file written and renamed was last written about when it was
// made.
constexpr qint64 WrittenWhenMadeNs = 1'000'000'000;

} // namespace

bool FileStamp::racilyClean() const
{
    if (!exists || ownMtime)
        return false;
    // Kernels stamp files from a clock that ticks every few milliseconds;
    // file systems that keep whole seconds round to one or two. The window
    // is wider than a tick because a network file system's server stamps
    // the file by its own clock, which may be some way off ours. It costs
    // little: a stamp taken right after a save is within any window, and
    // deciding one is a read and a compare of the bytes. The mtime alone
    // tells the clock: a FAT file system keeps it in two seconds, but its
    // ctime in hundredths.
    const bool wholeSeconds = mtime % 1000000000 == 0;
    const qint64 granularity = wholeSeconds ? qint64(2) * 1000000000 : qint64(100) * 1000000;
    return takenAt - std::max(mtime, ctime) < granularity;
}

Settling settling(const FileStamp &known, const SettleFacts &facts, qint64 now)
{
    const auto wait = [](qint64 ns) {
        Settling out;
        out.verdict = Settling::Verdict::Wait;
        out.waitNs = ns;
        return out;
    };
    if (facts.lease == ReadLease::Broken)
        return wait(0);
    // Its size and mtime tell a write while it was read; its ctime would
    // also tell a rename over it, which leaves what was read whole.
    const FileStamp &read = facts.read;
    const FileStamp &after = facts.after;
    if (!after.exists || after.size != facts.openedSize || after.mtime != read.mtime
        || read.size != facts.openedSize)
        return wait(0);
    if (known.exists && read.sameContents(known)) {
        Settling out;
        out.verdict = Settling::Verdict::AsKnown;
        return out;
    }
    // A file renamed into place is whole; one written in place may be in
    // the middle of its writer's steps. A file is taken for renamed into
    // place when it is another inode than the one last read here and was
    // last written about when it was made; an inode that was written again
    // later is being written in place. With nothing known yet there is no
    // telling, and a first read only shows the list: the lease suffices.
    const bool leased = facts.lease == ReadLease::Held;
    const bool otherInode = read.inode != known.inode || read.device != known.device || read.born != known.born;
    const bool writtenWhenMade = read.born == 0 || read.mtime - read.born < WrittenWhenMadeNs;
    const bool newFile = !known.exists || (otherInode && writtenWhenMade);
    const qint64 quiet = leased && newFile ? 0 : leased ? QuietWithLeaseNs : QuietWithoutLeaseNs;
    const qint64 age = now - std::max(read.mtime, read.ctime);
    if (age < quiet)
        return wait(quiet - age);
    Settling out;
    out.verdict = Settling::Verdict::Settled;
    return out;
}
