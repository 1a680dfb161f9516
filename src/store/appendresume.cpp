#include "appendresume.h"

Resumed resumedAppend(const MergeSides &last, const FileStamp &now, TaskStore &whole)
{
    const QByteArray &bytes = now.bytes;
    if (last.written.isEmpty() || bytes.size() <= last.written.size() || !bytes.startsWith(last.written))
        return Resumed::No;
    const LoadResult read = parseTasks(whole, last.read + bytes.mid(last.written.size()));
    // A writer that stopped for good leaves its file cut; after a while the
    // cut file is asked about as any other.
    constexpr qint64 StoppedNs = qint64(2) * 1000000000;
    if (read.cutShort && now.takenAt - now.mtime < StoppedNs)
        return Resumed::StillAppending;
    return read.status == LoadResult::Status::Loaded && !read.tooManyRecords ? Resumed::Whole : Resumed::No;
}

