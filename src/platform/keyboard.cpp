/*
 * Two event filters change what a key press does to a widget. The public functions install filter
 * objects that the whole process shares and that are made on first use, so the application object
 * must exist by then. A filter that returns true stops the key there.
 */
#include "keyboard.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, so that flag is dropped before the test for no
        // modifiers.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier)
            return false;
        auto *button = static_cast<QAbstractButton *>(watched);
        if (button->isEnabled() && button->isVisible())
            button->click();
        // Swallowed even without a click, so the press does not travel on to the dialog's default
        // button.
        return true;
    }
};

class AltLetters : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !key->text().isEmpty()
            && key->text().at(0).isPrint();
    }
};

// One filter each for the whole process, owned by the application.
template <typename Filter>
Filter *shared()
{
    // The QPointer turns null when the application deletes the filter, and the next call makes a
    // new one.
    static QPointer<Filter> filter;
    if (!filter)
        filter = new Filter(QCoreApplication::instance());
    return filter;
}

} // namespace

void pressOnEnter(QAbstractButton *button) { button->installEventFilter(shared<EnterPresses>()); }

void refuseAltLetters(QWidget *field) { field->installEventFilter(shared<AltLetters>()); }
