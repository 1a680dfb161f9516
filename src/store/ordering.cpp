#include "ordering.h"

#include "taskstore.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
const QString &field(const Task &task, int mode)
{
    switch (mode % SortMode::Descending) {
    case SortMode::TitleAscending:
        return task.title;
    case SortMode::ForAscending:
        return task.forName;
    default:
        return task.sortKey;
    }
}
} // namespace

void sortTasks(TaskStore &store)
{
    const int mode = store.sortMode;
    const bool ascending =
        mode == SortMode::TitleAscending || mode == SortMode::ForAscending || mode == SortMode::DueAscending;
    const bool descending =
        mode == SortMode::TitleDescending || mode == SortMode::ForDescending || mode == SortMode::DueDescending;
    const int n = store.taskCount;
    if ((!ascending && !descending) || n < 2)
        return;

    // The exchange passes depend only on how keys compare, so run them on
    // integer ranks of the keys and move each record once at the end.
    // The ascending text orders ignore case; the descending ones compare
    // the texts as they are, so they are not the ascending ones reversed.
    const bool lowered = mode == SortMode::TitleAscending || mode == SortMode::ForAscending;
    std::vector<QString> lowerKeys(lowered ? n : 0);
    // Views of the keys: no copy, no reference count to keep.
    std::vector<QStringView> keys(n);
    for (int i = 0; i < n; ++i) {
        const QString &text = field(store.tasks[i], mode);
        if (lowered)
            lowerKeys[i] = text.toLower();
        const QString &key = lowered ? lowerKeys[i] : text;
        keys[i] = key;
    }
    std::vector<int> byKey(n);
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    std::vector<int> rank(n);
    for (int r = 0, i = 0; i < n; ++i) {
        if (i > 0 && keys[byKey[i - 1]] < keys[byKey[i]])
            ++r;
        rank[byKey[i]] = r;
    }
    const bool distinct = rank[byKey[n - 1]] == n - 1;
    if (descending) {
        for (int &r : rank)
            r = -r;
    }

    std::vector<int> origin(n); // origin[slot] = index of the record now in slot
    if (distinct) {
        // Without equal keys the passes can only end in key order.
        for (int i = 0; i < n; ++i)
            origin[i] = byKey[descending ? n - 1 - i : i];
    } else {
        std::iota(origin.begin(), origin.end(), 0);
        // Records already in order are never exchanged.
        if (!std::is_sorted(rank.begin(), rank.end())) {
            for (int i = 0; i + 1 < n; ++i) {
                for (int j = i + 1; j < n; ++j) {
                    if (rank[i] > rank[j]) {
                        std::swap(rank[i], rank[j]);
                        std::swap(origin[i], origin[j]);
                    }
                }
            }
        }
    }

    // Each record moves once, along the cycles of the permutation.
    std::vector<bool> placed(n);
    for (int start = 0; start < n; ++start) {
        if (placed[start] || origin[start] == start)
            continue;
        Task held = std::move(store.tasks[start]);
        for (int slot = start;;) {
            placed[slot] = true;
            const int from = origin[slot];
            if (from == start) {
                store.tasks[slot] = std::move(held);
                break;
            }
            store.tasks[slot] = std::move(store.tasks[from]);
            slot = from;
        }
    }
}

void sortTasks() { sortTasks(taskStore()); }

void chooseSortColumn(SortColumn column)
{
    TaskStore &store = taskStore();
    const int ascending = column == SortColumn::Title ? SortMode::TitleAscending
                          : column == SortColumn::For ? SortMode::ForAscending
                                                      : SortMode::DueAscending;
    const int descending = ascending + SortMode::Descending;
    if (store.sortMode == ascending)
        store.sortMode = qint16(descending);
    else if (store.sortMode == descending)
        store.sortMode = qint16(ascending);
    else
        // An unknown mode keeps its direction by the tens it has.
        store.sortMode = qint16(store.sortMode >= 9 ? descending : ascending);
}
