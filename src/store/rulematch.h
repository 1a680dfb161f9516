#pragma once

#include "calendar.h"

#include <QtGlobal>

#include <optional>
#include <vector>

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

// The rules with their unit codes read once, for matching a whole list:
// the same results as above, without reading every code for every task.
// Today is still read for each rule of each task; what it keeps of a day
// it has seen is only a cache of the matches on that day, which makes the
// rules one object for one thread.
struct CompiledRules {
    struct Rule {
        qint16 value = 0;
        calendar::Unit unit = calendar::Unit::none;
        // Units of this many per day, 0 when the unit is not whole days' worth.
        qint32 perDay = 0;
        qint32 color = 0;
        bool popup = false;
        // For whole days' worth: the days left for which the units left fit
        // in 16 bits, and the most days left that the rule still takes.
        qint32 fewestDays = 0;
        qint32 mostDays = 0;
        qint32 valueDays = 0;
    };
    std::vector<Rule> rules;
    // Every rule counts whole days' worth.
    bool wholeDays = true;
    // Then the match only depends on the days left, and only changes where
    // some rule's bounds do: the match below the first bound, and from each
    // bound on.
    std::vector<qint32> dayBounds;
    std::vector<RuleMatch> byDays;
    // Otherwise, for one today, the match is the same for every due day
    // between two bounds (each a first due day on which some rule starts or
    // stops taking the task, being weighed or making it bold): each is
    // weighed for the first task due there and kept while today is the same.
    struct OnOneDay {
        qint64 today = 0;
        bool known = false;
        std::vector<qint64> bounds;
        std::vector<std::optional<RuleMatch>> matches;
    };
    mutable OnOneDay onOneDay;
};
CompiledRules compileRules(const AlertRule *rules, int ruleCount);
CompiledRules compileRules(const TaskStore &store);
RuleMatch matchRules(const CompiledRules &rules, const Task &task);
