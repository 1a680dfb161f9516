#include "rulematch.h"

#include "calendar.h"
#include "taskstore.h"

#include <limits>

RuleMatch matchRules(const AlertRule *rules, int ruleCount, const Task &task)
{
    RuleMatch match;
    const auto dueDate = calendar::dateFromParts(task.year, task.month, task.day);
    qint32 best = 99999;
    for (int i = 0; i < ruleCount; ++i) {
        const AlertRule &rule = rules[i];
        // A rule that cannot be evaluated for this task is skipped whole.
        if (!dueDate)
            continue;
        const auto passed = calendar::difference(rule.unit, *dueDate, calendar::today());
        if (!passed)
            continue;
        const qint64 remaining = -*passed;
        if (remaining < std::numeric_limits<qint16>::min() || remaining > std::numeric_limits<qint16>::max())
            continue;
        if (rule.value <= best && rule.value >= remaining) {
            best = rule.value;
            match.listColor = rule.color;
            if (rule.popup != 0) {
                match.marked = true;
                match.markColor = rule.color;
            }
        }
        match.emphasis = remaining < 1 ? RuleMatch::Emphasis::Bold : RuleMatch::Emphasis::Normal;
    }
    return match;
}

RuleMatch matchRules(const TaskStore &store, const Task &task)
{
    return matchRules(store.rules.data(), store.ruleCount, task);
}

RuleMatch matchRules(const Task &task) { return matchRules(taskStore(), task); }
