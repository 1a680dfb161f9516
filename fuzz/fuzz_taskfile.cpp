// libFuzzer target for the task-file reader: any bytes must load, and what is
// saved from them must come back byte for byte when loaded and saved again.
#include "taskfile.h"
#include "taskstore.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &first, const QByteArray &second)
{
    std::fprintf(stderr, "fuzz_taskfile: %s\n--- first save (%lld bytes)\n%s\n--- second save (%lld bytes)\n%s\n", what,
                 static_cast<long long>(first.size()), first.left(4096).constData(),
                 static_cast<long long>(second.size()), second.left(4096).constData());
    std::abort();
}

bool withinCapacity(const TaskStore &store)
{
    return store.taskCount >= 0 && store.taskCount <= MaxTasks && store.ruleCount >= 0 && store.ruleCount <= MaxRules;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The stores are large (1001 tasks); keep them between runs. Loading resets
    // the counts, and the slots past them are never written out.
    static const auto store = std::make_unique<TaskStore>();
    static const auto again = std::make_unique<TaskStore>();

    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const LoadResult loaded = parseTasks(*store, input);
    // Bytes with no record and no section, or behind a byte order mark, load
    // too, flagged so that the window can warn before a save replaces them.
    const bool read = loaded.status == LoadResult::Status::Loaded || loaded.status == LoadResult::Status::NotTaskFile;
    if (!read || !withinCapacity(*store))
        fail("reading bytes did not load within capacity", {}, {});
    const QByteArray first = serializeTasks(*store);

    const LoadResult reloaded = parseTasks(*again, first);
    if (!reloaded.loaded() || !withinCapacity(*again))
        fail("a saved file did not load cleanly", first, {});
    if (again->taskCount != store->taskCount || again->ruleCount != store->ruleCount)
        fail("a saved file loaded with other counts", first, {});
    const QByteArray second = serializeTasks(*again);
    if (first != second)
        fail("save, load, save gave different bytes", first, second);
    return 0;
}
