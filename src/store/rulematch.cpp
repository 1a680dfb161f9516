#include "rulematch.h"

#include "calendar.h"
#include "taskstore.h"

#include <algorithm>
#include <array>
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
        if (rule.perDay != 0) {
            // Days d with -32768 <= d * perDay <= 32767, and with d * perDay <= value.
            rule.fewestDays = -(32768 / rule.perDay);
            rule.mostDays = 32767 / rule.perDay;
            rule.valueDays = rule.value / rule.perDay - (rule.value % rule.perDay < 0 ? 1 : 0);
        }
        compiled.wholeDays = compiled.wholeDays && rule.perDay != 0;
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
    // Today is read for each rule, in the rules' order, before the rules are
    // weighed. Nearly always every read gives the same date and every rule
    // counts whole days: then the days left are the same for all, and each
    // rule is weighed by its bounds in days without a call.
    constexpr size_t Chunk = 128;
    std::array<qint64, Chunk> todays;
    const CompiledRules::Rule *const rules = compiled.rules.data();
    const size_t count = compiled.rules.size();
    for (size_t first = 0; first < count; first += Chunk) {
        const size_t n = std::min(Chunk, count - first);
        bool same = true;
        for (size_t i = 0; i < n; ++i) {
            todays[i] = calendar::today().toJulianDay();
            same = same && todays[i] == todays[0];
        }
        if (same && compiled.wholeDays && QDate::fromJulianDay(todays[0]).isValid()) {
            const qint64 days = dueDay - todays[0];
            bool weighed = false;
            for (size_t i = 0; i < n; ++i) {
                const CompiledRules::Rule &rule = rules[first + i];
                if (days < rule.fewestDays || days > rule.mostDays)
                    continue;
                weighed = true;
                if (rule.value <= best && days <= rule.valueDays) {
                    best = rule.value;
                    match.listColor = rule.color;
                    if (rule.popup) {
                        match.marked = true;
                        match.markColor = rule.color;
                    }
                }
            }
            // Whole units left below 1 are whole days left below 1.
            if (weighed)
                match.emphasis = days < 1 ? RuleMatch::Emphasis::Bold : RuleMatch::Emphasis::Normal;
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            const CompiledRules::Rule &rule = rules[first + i];
            const QDate today = QDate::fromJulianDay(todays[i]);
            qint64 passed = 0;
            // Whole days' worth by the day numbers; what needs the calendar,
            // or a date that is not one, the long way.
            if (rule.perDay != 0 && today.isValid()) {
                passed = (todays[i] - dueDay) * rule.perDay;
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
    }
    return match;
}
