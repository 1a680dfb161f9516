#pragma once

#include "tasksync.h"

#include <utility>
#include <vector>

// An answer is about the file as it was when asked. When the file changes
// before the save is written, it is merged again: a question asked before
// is answered as it was, only a new one is asked.
class GivenAnswers {
public:
    explicit GivenAnswers(const ConflictAnswer &answer) : answer(answer) {}

    ConflictAnswer asker()
    {
        if (!answer)
            return {};
        return [this](const TaskConflict &question) {
            for (const auto &[asked, choice] : given) {
                if (same(asked, question))
                    return choice;
            }
            const ConflictChoice choice = answer(question);
            given.emplace_back(question, choice);
            return choice;
        };
    }

private:
    static bool same(const TaskConflict &a, const TaskConflict &b)
    {
        return a.kind == b.kind && sameTask(a.base, b.base) && sameTask(a.mine, b.mine)
               && sameTask(a.theirs, b.theirs) && a.reason == b.reason && a.tasksBefore == b.tasksBefore
               && a.tasksNow == b.tasksNow && a.cut == b.cut && a.beyond == b.beyond;
    }

    const ConflictAnswer &answer;
    std::vector<std::pair<TaskConflict, ConflictChoice>> given;
};
