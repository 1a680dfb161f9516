#include "rulematch.h"

#include "calendar.h"
#include "taskstore.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {
// One rule that could be evaluated, `remaining` units before the due day:
// it takes the task when its threshold reaches that far and is the lowest
// so far (a later rule wins a tie), and the last such rule sets the
// emphasis. One beyond 16 bits counts as not evaluated.
void weigh(RuleMatch &match, qint32 &best, qint64 remaining, qint16 value, qint32 color, bool popup)
{
    if (remaining < std::numeric_limits<qint16>::min() || remaining > std::numeric_limits<qint16>::max())
        return;
    if (value <= best && value >= remaining) {
        best = value;
        match.listColor = color;
        if (popup) {
            match.marked = true;
            match.markColor = color;
        }
    }
    match.emphasis = remaining < 1 ? RuleMatch::Emphasis::Bold : RuleMatch::Emphasis::Normal;
}
} // namespace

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
        weigh(match, best, -*passed, rule.value, rule.color, rule.popup != 0);
    }
    return match;
}

RuleMatch matchRules(const TaskStore &store, const Task &task)
{
    return matchRules(store.rules.data(), store.ruleCount, task);
}

RuleMatch matchRules(const Task &task) { return matchRules(taskStore(), task); }

namespace {
// The whole-day rules weighed for one number of days left, as the plain
// loop weighs them when every rule sees the same today.
RuleMatch matchByDays(const std::vector<CompiledRules::Rule> &rules, qint64 days)
{
    RuleMatch match;
    qint32 best = 99999;
    bool weighed = false;
    for (const CompiledRules::Rule &rule : rules) {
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
    return match;
}
} // namespace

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
    if (compiled.wholeDays) {
        // Where a rule comes into range, goes out of it or stops taking the
        // task, and where the emphasis turns.
        std::vector<qint32> &bounds = compiled.dayBounds;
        bounds.push_back(1);
        for (const CompiledRules::Rule &rule : compiled.rules) {
            bounds.push_back(rule.fewestDays);
            bounds.push_back(rule.mostDays + 1);
            bounds.push_back(rule.valueDays + 1);
        }
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        compiled.byDays.push_back(matchByDays(compiled.rules, qint64(bounds.front()) - 1));
        for (const qint32 bound : bounds)
            compiled.byDays.push_back(matchByDays(compiled.rules, bound));
    }
    return compiled;
}

CompiledRules compileRules(const TaskStore &store) { return compileRules(store.rules.data(), store.ruleCount); }

namespace {
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return a % b != 0 && (a < 0) != (b < 0) ? q - 1 : q;
}

// The first day of a month, counted as year * 12 + month - 1; beyond the
// years a due date can have, a day no later or no earlier than all of them.
qint64 firstDayOfMonth(qint64 months)
{
    const qint64 year = floorDiv(months, 12);
    if (year < 100)
        return QDate(100, 1, 1).toJulianDay();
    if (year > 9999)
        return QDate(9999, 12, 31).toJulianDay() + 1;
    return QDate(int(year), int(months - year * 12) + 1, 1).toJulianDay();
}

// The last due day with at most `units` of the rule's unit left from
// `today`, as difference() counts them: the units left only grow with
// the due day.
qint64 lastDayWithin(const CompiledRules::Rule &rule, const calendar::DayParts &today, qint64 units)
{
    const qint64 month = qint64(today.year) * 12 + today.month - 1;
    switch (rule.unit) {
    case calendar::Unit::week:
        // Whole weeks of the days between, rounded towards zero.
        return today.julian + (units >= 0 ? 7 * units + 6 : 7 * units);
    case calendar::Unit::weekStart:
        return today.julian - today.sinceSunday + 7 * units + 6;
    case calendar::Unit::month:
        return firstDayOfMonth(month + units + 1) - 1;
    case calendar::Unit::quarter:
        return firstDayOfMonth(3 * (floorDiv(month, 3) + units + 1)) - 1;
    case calendar::Unit::year:
        return firstDayOfMonth(12 * (qint64(today.year) + units + 1)) - 1;
    default:
        return today.julian + floorDiv(units, rule.perDay);
    }
}

// Where the match can change for `today`: for every rule, the first due
// days past those it still weighs (16 bits of units either way), past
// those it takes and past those it makes bold.
void boundsOnDay(const CompiledRules &compiled, QDate today)
{
    CompiledRules::OnOneDay &day = compiled.onOneDay;
    day.today = today.toJulianDay();
    day.known = true;
    day.bounds.clear();
    const calendar::DayParts parts = calendar::partsOf(today);
    for (const CompiledRules::Rule &rule : compiled.rules) {
        if (rule.unit == calendar::Unit::none)
            continue;
        for (const qint64 units : {qint64(std::numeric_limits<qint16>::min()) - 1,
                                   qint64(std::numeric_limits<qint16>::max()), qint64(rule.value), qint64(0)})
            day.bounds.push_back(lastDayWithin(rule, parts, units) + 1);
    }
    std::sort(day.bounds.begin(), day.bounds.end());
    day.bounds.erase(std::unique(day.bounds.begin(), day.bounds.end()), day.bounds.end());
    day.matches.assign(day.bounds.size() + 1, std::nullopt);
}
} // namespace

RuleMatch matchRules(const CompiledRules &compiled, const Task &task)
{
    RuleMatch match;
    const auto dueDate = calendar::dateFromParts(task.year, task.month, task.day);
    // As above, a task without a due day is left as it is.
    if (!dueDate)
        return match;
    const qint64 dueDay = dueDate->toJulianDay();
    qint32 best = 99999;
    // The calendar parts of the due day once for the task, and of today once
    // for each day that reading today gives, over a whole list.
    std::optional<calendar::DayParts> dueParts;
    thread_local calendar::DayParts todayParts;
    thread_local bool todayKnown = false;
    // And the units passed once for each unit and today, however many
    // rules count in that unit.
    struct Passed {
        bool known = false;
        qint64 today = 0;
        std::optional<qint64> units;
    };
    std::array<Passed, size_t(calendar::Unit::second) + 1> byUnit{};
    const auto partsOfToday = [&](QDate today) -> const calendar::DayParts & {
        if (!todayKnown || todayParts.valid != today.isValid() || todayParts.julian != today.toJulianDay()) {
            todayParts = calendar::partsOf(today);
            todayKnown = true;
        }
        return todayParts;
    };
    const auto weighRule = [&](const CompiledRules::Rule &rule, QDate today) {
        qint64 passed = 0;
        // Whole days' worth by the day numbers; what needs the calendar, or
        // a date that is not one, from the parts.
        if (rule.perDay != 0 && today.isValid()) {
            passed = (today.toJulianDay() - dueDay) * rule.perDay;
        } else {
            Passed &known = byUnit[size_t(rule.unit)];
            if (!known.known || known.today != today.toJulianDay()) {
                if (!dueParts)
                    dueParts = calendar::partsOf(*dueDate);
                known = {true, today.toJulianDay(), calendar::difference(rule.unit, *dueParts, partsOfToday(today))};
            }
            if (!known.units)
                return;
            passed = *known.units;
        }
        weigh(match, best, -passed, rule.value, rule.color, rule.popup);
    };

    constexpr size_t MostRules = 128;
    const size_t count = compiled.rules.size();
    if (count > MostRules) {
        for (const CompiledRules::Rule &rule : compiled.rules)
            weighRule(rule, calendar::today());
        return match;
    }
    // Today is read for each rule, in the rules' order, before the rules are
    // weighed. Nearly always every read gives the same date: then the match
    // is one made before, for the days left when every rule counts whole
    // days, else for the stretch of due days the task's falls in.
    // Kept from task to task: making 128 dates costs more than the match.
    thread_local std::array<QDate, MostRules> todays;
    const std::optional<QDate> one = calendar::todayEachTime(count, todays.data());
    if (one && one->isValid()) {
        const QDate today = *one;
        if (compiled.wholeDays) {
            const qint64 days = dueDay - today.toJulianDay();
            const auto &bounds = compiled.dayBounds;
            return compiled.byDays[size_t(std::upper_bound(bounds.begin(), bounds.end(), days) - bounds.begin())];
        }
        CompiledRules::OnOneDay &day = compiled.onOneDay;
        if (!day.known || day.today != today.toJulianDay())
            boundsOnDay(compiled, today);
        std::optional<RuleMatch> &known =
            day.matches[size_t(std::upper_bound(day.bounds.begin(), day.bounds.end(), dueDay) - day.bounds.begin())];
        if (!known) {
            for (const CompiledRules::Rule &rule : compiled.rules)
                weighRule(rule, today);
            known = match;
        }
        return *known;
    }
    // Each read as it came; one that was not a date, the same for all.
    if (one)
        std::fill(todays.begin(), todays.begin() + qsizetype(count), *one);
    for (size_t i = 0; i < count; ++i)
        weighRule(compiled.rules[i], todays[i]);
    return match;
}
