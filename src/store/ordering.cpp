#include "ordering.h"

#include "taskstore.h"

#include <algorithm>
#include <numeric>
#include <optional>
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

// A key of the form sortKey gives numbers within their widths, as its
// fourteen digits. Such keys share every other character at the same
// places, so they order as these numbers do.
std::optional<quint64> dueDigits(QStringView key)
{
    constexpr char form[] = "dddd-dd - dd dd:dd:dd";
    if (key.size() != qsizetype(sizeof form - 1))
        return std::nullopt;
    quint64 digits = 0;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        if (form[i] != 'd') {
            if (c != char16_t(form[i]))
                return std::nullopt;
        } else if (c >= u'0' && c <= u'9') {
            digits = digits * 10 + (c - u'0');
        } else {
            return std::nullopt;
        }
    }
    return digits;
}

// byKey in key order, and each record's rank among the distinct keys.
template <typename Less>
void rankBy(std::vector<int> &byKey, std::vector<int> &rank, Less less)
{
    const int n = int(byKey.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), less);
    for (int r = 0, i = 0; i < n; ++i) {
        if (i > 0 && less(byKey[i - 1], byKey[i]))
            ++r;
        rank[byKey[i]] = r;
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
    // A list already in order is what the passes leave it (an edit that
    // kept its task's place, a list drawn again): one look at each pair of
    // neighbours instead of the ranking.
    bool inOrder = true;
    for (int i = 0; inOrder && i + 1 < n; ++i)
        inOrder = descending ? !(keys[i] < keys[i + 1]) : !(keys[i + 1] < keys[i]);
    if (inOrder)
        return;
    std::vector<int> byKey(n);
    std::vector<int> rank(n);
    // Due keys as the program makes them compare as numbers, without a
    // call into the library for each of the ten thousand comparisons.
    std::vector<quint64> digits;
    if (!lowered) {
        digits.reserve(size_t(n));
        for (const QStringView key : keys) {
            const std::optional<quint64> number = dueDigits(key);
            if (!number)
                break;
            digits.push_back(*number);
        }
    }
    if (digits.size() == size_t(n))
        rankBy(byKey, rank, [&](int a, int b) { return digits[a] < digits[b]; });
    else
        rankBy(byKey, rank, [&](int a, int b) { return keys[a] < keys[b]; });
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
