#pragma once

#include <QtGlobal>

struct AlertRule;
struct Task;
struct TaskStore;

struct RuleMatch {
    enum class Emphasis { Unchanged, Bold, Normal };
    qint32 listColor = 0;
    Emphasis emphasis = Emphasis::Unchanged;
    bool marked = false;
    qint32 markColor = 0;
};

// Evaluates every rule of the store against the task's due day.
RuleMatch matchRules(const Task &task);
RuleMatch matchRules(const TaskStore &store, const Task &task);
// The same over rules kept elsewhere, such as a copy taken earlier.
RuleMatch matchRules(const AlertRule *rules, int ruleCount, const Task &task);
