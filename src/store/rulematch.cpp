#include "rulematch.h"

#include "calendar.h"
#include "taskstore.h"

#include <algorithm>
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

CompiledRules compileRules(const AlertRule *rules, int ruleCount)
{
    CompiledRules compiled;
    compiled.rules.reserve(size_t(std::max(ruleCount, 0)));
    for (int i = 0; i < ruleCount; ++i) {
        CompiledRules::Rule rule;
        rule.value = rules[i].value;
        rule.unit = calendar::unitOf(rules[i].unit);
        switch (rule.unit) {
        case calendar::Unit::day:
            rule.perDay = 1;
            break;
        case calendar::Unit::hour:
            rule.perDay = 24;
            break;
        case calendar::Unit::minute:
            rule.perDay = 24 * 60;
            break;
        case calendar::Unit::second:
            rule.perDay = 24 * 60 * 60;
            break;
        default:
            break;
        }
        rule.color = rules[i].color;
        rule.popup = rules[i].popup != 0;
        compiled.rules.push_back(rule);
    }
    return compiled;
}

CompiledRules compileRules(const TaskStore &store) { return compileRules(store.rules.data(), store.ruleCount); }

RuleMatch matchRules(const CompiledRules &compiled, const Task &task)
{
    RuleMatch match;
    const auto dueDate = calendar::dateFromParts(task.year, task.month, task.day);
    // As above, a task without a due day is left as it is.
    if (!dueDate)
        return match;
    const qint64 dueDay = dueDate->toJulianDay();
    qint32 best = 99999;
    for (const CompiledRules::Rule &rule : compiled.rules) {
        const QDate today = calendar::today();
        qint64 passed = 0;
        // Whole days' worth by the day numbers; what needs the calendar, or
        // a date that is not one, the long way.
        if (rule.perDay != 0 && today.isValid()) {
            passed = (today.toJulianDay() - dueDay) * rule.perDay;
        } else {
            const auto difference = calendar::difference(rule.unit, *dueDate, today);
            if (!difference)
                continue;
            passed = *difference;
        }
        const qint64 remaining = -passed;
        if (remaining < std::numeric_limits<qint16>::min() || remaining > std::numeric_limits<qint16>::max())
            continue;
        if (rule.value <= best && rule.value >= remaining) {
            best = rule.value;
            match.listColor = rule.color;
            if (rule.popup) {
                match.marked = true;
                match.markColor = rule.color;
            }
        }
        match.emphasis = remaining < 1 ? RuleMatch::Emphasis::Bold : RuleMatch::Emphasis::Normal;
    }
    return match;
}
