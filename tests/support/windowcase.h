#pragma once

// The base of the window suites: each case in a work folder of its own
// (the locale, a fixed today, and the store as the suite wants it), and
// the window under test, which goes before its folder does, so that nothing
// it does as it closes lands in the next case's folder.

#include "builders.h"
#include "workfolder.h"

#include <QDate>

#include <memory>

namespace testsupport {

template <class Window>
class WindowCase {
protected:
    // In a suite's init(): QVERIFY(beginCase()).
    [[nodiscard]] bool beginCase(WorkFolder::Store store = WorkFolder::Store::Kept, QDate today = fixedToday())
    {
        window.reset();
        work.reset();
        work = std::make_unique<WorkFolder>(store, today);
        return work->isValid();
    }
    // In its cleanup().
    void endCase()
    {
        window.reset();
        work.reset();
    }

    std::unique_ptr<WorkFolder> work;
    std::unique_ptr<Window> window;
};

} // namespace testsupport
