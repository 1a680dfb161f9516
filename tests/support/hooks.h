#pragma once

// Setting the program's test hooks for as long as a guard lives. Every hook
// has a setter `set<What>Hook(hook)` that returns the hook it replaces, an
// empty one meaning the program's own behaviour; the guard puts that back.

#include "taskfile.h"

#include <QtGlobal>

#include <ctime>
#include <functional>
#include <utility>

namespace testsupport {

template <class Hook>
class Hooked {
public:
    using Setter = Hook (*)(Hook);

    template <class F>
    Hooked(Setter set, F &&hook)
        : set(set), previous(set(Hook(std::forward<F>(hook))))
    {
    }
    ~Hooked() { set(std::move(previous)); }
    Hooked(const Hooked &) = delete;
    Hooked &operator=(const Hooked &) = delete;

private:
    Setter set;
    Hook previous;
};

template <class Hook, class F>
Hooked(Hook (*)(Hook), F &&) -> Hooked<Hook>;

inline qint64 systemNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The clock that the task file's stamps are taken by, `ms` ahead of the
// system's while it lives: what is on disk looks that much older, as it
// would after a wait, with no wait. Stamps taken meanwhile keep the time.
class FileClockAhead : Hooked<std::function<qint64()>> {
public:
    explicit FileClockAhead(qint64 ms)
        : Hooked(setFileClockHook, [ms] { return systemNs() + ms * 1000000; })
    {
    }
};

} // namespace testsupport
