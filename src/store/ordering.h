#pragma once

#include <QtGlobal>

enum class SortColumn { Title, For, Due };

// The values of TaskStore::sortMode: the column in the ones, 10 for
// descending. Any other value leaves the order alone.
namespace SortMode {
enum : qint16 {
    TitleAscending = 0,
    ForAscending = 1,
    DueAscending = 2,
    TitleDescending = 10,
    ForDescending = 11,
    DueDescending = 12,
};
constexpr qint16 Descending = 10;
} // namespace SortMode

// Orders tasks 0..taskCount-1 of the store in place by sortMode. The result
// is that of exchange passes (each slot swapped with every later one that
// sorts before it), which is not stable: tasks with equal keys end up where
// those passes leave them, and the file and the alert page are written in
// that order.
void sortTasks();
struct TaskStore;
void sortTasks(TaskStore &store);

// The header buttons: the same column again reverses, another keeps direction.
void chooseSortColumn(SortColumn column);
