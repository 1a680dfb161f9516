#pragma once

// Answering modal dialogs from a test: the dialog's own event loop runs the
// answer, so the command that opened it can be called as it is.

#include <QApplication>
#include <QMetaObject>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testsupport {

// Acts on the next modal widget that `accepts` takes, once the event loop
// runs; gives up after `tries` turns of it.
inline void answerModal(std::function<bool(QWidget *)> accepts, int tries = 200)
{
    QTimer::singleShot(0, [accepts, tries] {
        QWidget *modal = QApplication::activeModalWidget();
        if ((!modal || !accepts(modal)) && tries > 0)
            answerModal(accepts, tries - 1);
    });
}

// Answers the next modal dialog: `answer` is tried on the active modal widget
// until it returns true. Nothing is left pending after the test function.
class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(std::function<bool(QWidget *)> answer)
        : answer(std::move(answer))
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && !done && this->answer(modal)) {
                done = true;
                timer.stop();
            }
        });
        QTimer::singleShot(0, &timer, qOverload<>(&QTimer::start));
    }
    bool done = false;

private:
    std::function<bool(QWidget *)> answer;
    QTimer timer;
};

// Runs `command` while `answer` deals with the dialog it opens.
template <typename Dialog>
bool withDialog(const std::function<void()> &command, const std::function<void(Dialog *)> &answer)
{
    ModalAnswer modal([&](QWidget *widget) {
        auto *dialog = qobject_cast<Dialog *>(widget);
        if (!dialog)
            return false;
        answer(dialog);
        // A failed check inside `answer` returns early: never leave the
        // dialog blocking the command.
        if (dialog->isVisible())
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return true;
    });
    command();
    return QTest::qWaitFor([&] { return modal.done; }, 5000);
}

} // namespace testsupport
