#pragma once

enum class SortColumn { Title, For, Due };

// Orders tasks 0..taskCount-1 of the store in place by sortMode, with exactly
// the outcome of the exchange passes the list has always used.
void sortTasks();
struct TaskStore;
void sortTasks(TaskStore &store);

// The header buttons: the same column again reverses, another keeps direction.
void chooseSortColumn(SortColumn column);
