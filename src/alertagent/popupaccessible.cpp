/*
 * Gives screen readers their view of the alert popup and its page. A factory registered with Qt
 * answers queries for the two widgets with interfaces of our own, which take the text from the
 * viewer's document at each query and keep no copy. An event filter raises an alert when the popup
 * is shown, and the popup's description then carries the page's text. The viewer's offsets are
 * document positions throughout, so text, caret and selection agree.
 */
#include "popupaccessible.h"

#include "frmstartup.h"
#include "pageviewer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QObject>
#include <QScrollBar>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace popupaccessible {
namespace {

// The document's text, one character for each position of the document:
// QTextDocument::toPlainText already turns paragraph, line and frame
// separators into line breaks; an embedded object becomes a blank.
QString plainText(const QTextDocument *document)
{
    QString text = document->toPlainText();
    // Replaced, not removed, so that later characters keep their offsets: with an object between
    // "a" and "b", "b" stays at 2.
    text.replace(QChar::ObjectReplacementCharacter, QLatin1Char(' '));
    return text;
}

// The page viewer's own interface replaces Qt's text edit one, whose text
// is read through a cursor and so keeps U+2029 between paragraphs and
// U+FDD0/U+FDD1 round table cells.
class ViewerAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ViewerAccessible(PageViewer *viewer)
        : QAccessibleWidget(viewer, QAccessible::Document)
    {
    }

    PageViewer *viewer() const { return static_cast<PageViewer *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The text interface is a second base class with its own address inside the object, so the
        // cast must come before the pointer turns into void.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return plainText(viewer()->document());
        // Named by the page's title unless given a name of its own.
        if (t == QAccessible::Name && viewer()->accessibleName().isEmpty())
            return viewer()->documentTitle();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // Offsets are positions of the document.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const QTextCursor cursor = viewer()->textCursor();
        // A text cursor holds one selection, so index 0 is the only valid one; another index, or
        // no selection, gives the empty range 0 to 0.
        if (selectionIndex != 0 || !cursor.hasSelection()) {
            *startOffset = *endOffset = 0;
            return;
        }
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }
    int selectionCount() const override { return viewer()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        // textCursor() returns a copy; nothing changes in the viewer until setTextCursor() puts it
        // back.
        QTextCursor cursor = viewer()->textCursor();
        cursor.clearSelection();
        viewer()->setTextCursor(cursor);
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        QTextCursor cursor = viewer()->textCursor();
        // The first call moves anchor and caret together, the second the caret alone. Offsets 8
        // and 3 leave the caret at 3, and selection() reports them in order, as 3 to 8.
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        viewer()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return viewer()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = viewer()->textCursor();
        cursor.setPosition(clamped(position));
        viewer()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = plainText(viewer()->document());
        const int start = std::clamp(startOffset, 0, int(all.size()));
        // Bounded below by start, so a reversed range is empty: with 10 characters, 7 and 3 give 7
        // to 7, while -2 and 50 give the whole text.
        const int end = std::clamp(endOffset, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(plainText(viewer()->document()).size()); }
    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(viewer()->document());
        cursor.setPosition(clamped(offset));
        QRect rect = viewer()->cursorRect(cursor);
        const QChar shown = viewer()->document()->characterAt(cursor.position());
        // cursorRect() has the width of a caret, so the character's own advance replaces it; at
        // least 1, so that a character without width still has a rectangle.
        rect.setWidth(std::max(1, QFontMetrics(cursor.charFormat().font()).horizontalAdvance(shown)));
        return QRect(viewer()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = viewer()->viewport()->mapFromGlobal(point);
        // Checked first because cursorForPosition() gives the nearest position even for a point
        // outside the viewport.
        if (!viewer()->viewport()->rect().contains(local))
            return -1;
        return viewer()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // This replaces the user's selection and leaves the caret at endIndex, which is the end
        // scrolled into view.
        setSelection(0, startIndex, endIndex);
        viewer()->ensureCursorVisible();
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    int clamped(int offset) const
    {
        // characterCount() includes the final paragraph separator: "abc" counts 4, and its last
        // valid position is 3. The inner max keeps the upper bound from falling below 0, which
        // std::clamp does not allow.
        return std::clamp(offset, 0, std::max(0, viewer()->document()->characterCount() - 1));
    }
};

// The popup's page; none while the popup is still being built.
PageViewer *viewerOf(const QObject *popup)
{
    // The name must match the one the frmStartup constructor gives its viewer.
    return popup->findChild<PageViewer *>(QStringLiteral("WebBrowser1"), Qt::FindDirectChildrenOnly);
}

// The popup: an alert that says what it lists, as a message box does.
class AlertAccessible : public QAccessibleWidget {
public:
    explicit AlertAccessible(frmStartup *popup)
        : QAccessibleWidget(popup, QAccessible::AlertMessage)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description) {
            if (const PageViewer *page = viewerOf(widget()))
                return readableText(page->document());
        }
        return QAccessibleWidget::text(t);
    }
};

// Says the alert when the popup appears.
class AlertOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QAccessibleEvent alert(watched, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
        return QObject::eventFilter(watched, event);
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt asks with class names from the object's own meta-object chain, which is what makes the
    // static casts valid. Null leaves other classes to the other factories.
    if (className == QLatin1String("frmStartup"))
        return new AlertAccessible(static_cast<frmStartup *>(object));
    if (className == QLatin1String("PageViewer"))
        return new ViewerAccessible(static_cast<PageViewer *>(object));
    return nullptr;
}

// An interface asked for while the widget was still being built was made
// for its base class; it goes, so the next query finds ours.
template <typename Ours>
void renew(QObject *object)
{
    // Qt caches one interface per object and the query creates one where none exists, so the
    // factory must be registered before this runs. One that is already ours stays.
    if (QAccessibleInterface *early = QAccessible::queryAccessibleInterface(object);
        early && !dynamic_cast<Ours *>(early))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
}

} // namespace

void install(frmStartup *popup)
{
    static bool installed = false;
    if (!installed) {
        // Qt's list of factories belongs to the process, so a second popup must not add this one
        // again.
        installed = true;
        QAccessible::installFactory(&factory);
    }
    renew<AlertAccessible>(popup);
    renew<ViewerAccessible>(viewerOf(popup));
    // The popup owns the filter, which goes with it. It must be in place before show(), or the
    // first Show event passes without an alert.
    popup->installEventFilter(new AlertOnShow(popup));
}

QString readableText(const QTextDocument *document)
{
    QStringList lines;
    // "Title:", an empty line and "  Pay   rent " become "Title:" and "Pay rent". Offsets no
    // longer match document positions, so this text serves as a description and not for the text
    // interface.
    for (const QString &line : plainText(document).split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace popupaccessible
