/*
 * Draws a list of labels straight onto one container widget and reports mouse presses on them.
 * Handles hold only an array pointer and an index and look the element up at each use, so they
 * survive growth of the vector but must not outlive the array. A setter changes the element and
 * adds its rectangle to a pending area, which one queued flush hands to the container's update().
 * The paint event that follows comes in through the event filter, where deferred parts are worked
 * out just before each label is drawn.
 */
#include "labelarray.h"

#include "twips.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace {

// `into` made the union of itself and `rect`: what QRect's | gives when
// `rect` is not empty and `into` is null or a union of such rects. A draw
// of a thousand rows unites several thousand, so without a call each.
void unite(QRect &into, const QRect &rect)
{
    if (rect.isEmpty())
        return;
    // Null means nothing has been collected yet. QRect's right and bottom are inclusive, so rows
    // of 100 by 20 at tops 0 and 40 unite to corners (0, 0) and (99, 59), 60 pixels high.
    if (into.isNull())
        into = rect;
    else
        into.setCoords(std::min(into.left(), rect.left()), std::min(into.top(), rect.top()),
                       std::max(into.right(), rect.right()), std::max(into.bottom(), rect.bottom()));
}

} // namespace

// ---- ArrayLabel ----

bool ArrayLabel::isValid() const { return array && array->element(elementIndex); }

QRect ArrayLabel::geometry() const
{
    const auto *e = array ? array->element(elementIndex) : nullptr;
    return e ? e->rect : QRect();
}

void ArrayLabel::setGeometry(const QRect &rect)
{
    if (auto *e = array ? array->element(elementIndex) : nullptr)
        array->place(*e, rect);
}

void ArrayLabel::move(int x, int y)
{
    if (auto *e = array ? array->element(elementIndex) : nullptr)
        array->place(*e, QRect(QPoint(x, y), e->rect.size()));
}

void ArrayLabel::resize(int width, int height)
{
    // Like a widget, a label is never smaller than nothing.
    if (auto *e = array ? array->element(elementIndex) : nullptr)
        array->place(*e, QRect(e->rect.topLeft(), QSize(std::max(0, width), std::max(0, height))));
}

// Reading may run the resolver, but for the text alone; the result is stored, so later reads cost
// only the look-up.
QString ArrayLabel::text() const
{
    const auto *e = array ? array->resolved(elementIndex, LabelArray::Text) : nullptr;
    return e ? e->text : QString();
}

void ArrayLabel::setText(const QString &text)
{
    auto *e = array ? array->element(elementIndex) : nullptr;
    if (!e)
        return;
    // Cancelled before the comparison: even a text equal to the stored one is now the chosen one,
    // and the resolver must not replace it later.
    e->deferred &= quint8(~LabelArray::Text);
    if (e->text == text)
        return;
    e->text = text;
    array->changed(*e);
}

bool ArrayLabel::isVisible() const
{
    const auto *e = array ? array->element(elementIndex) : nullptr;
    return e && e->visible;
}

void ArrayLabel::setVisible(bool visible)
{
    auto *e = array ? array->element(elementIndex) : nullptr;
    if (!e || e->visible == visible)
        return;
    e->visible = visible;
    // The rectangle is passed, not the element: changed() skips hidden elements, and a label just
    // hidden still has to be erased.
    array->changed(e->rect);
}

QColor ArrayLabel::textColor() const
{
    const auto *e = array ? array->resolved(elementIndex, LabelArray::TextColor) : nullptr;
    return e ? e->textColor : QColor();
}

void ArrayLabel::setTextColor(const QColor &color)
{
    auto *e = array ? array->element(elementIndex) : nullptr;
    if (!e)
        return;
    e->deferred &= quint8(~LabelArray::TextColor);
    if (e->textColor == color)
        return;
    e->textColor = color;
    array->changed(*e);
}

bool ArrayLabel::isOpaque() const
{
    const auto *e = array ? array->element(elementIndex) : nullptr;
    return e && e->opaque;
}

void ArrayLabel::setOpaque(bool opaque)
{
    auto *e = array ? array->element(elementIndex) : nullptr;
    if (!e || e->opaque == opaque)
        return;
    e->opaque = opaque;
    array->changed(*e);
}

QColor ArrayLabel::backgroundColor() const
{
    const auto *e = array ? array->element(elementIndex) : nullptr;
    return e ? e->background : QColor();
}

void ArrayLabel::setBackgroundColor(const QColor &color)
{
    auto *e = array ? array->element(elementIndex) : nullptr;
    if (!e || e->background == color)
        return;
    e->background = color;
    // A transparent label does not paint its background, so the new colour is only kept until it
    // turns opaque.
    if (e->opaque)
        array->changed(*e);
}

// The weight is part of the font, so it has to be supplied before the font is handed out.
QFont ArrayLabel::font() const
{
    const auto *e = array ? array->resolved(elementIndex, LabelArray::Weight) : nullptr;
    return e ? e->font : QFont();
}

void ArrayLabel::setFont(const QFont &font)
{
    auto *e = array ? array->element(elementIndex) : nullptr;
    if (!e)
        return;
    // The whole font, weight included, replaces what the resolver would give.
    e->deferred &= quint8(~LabelArray::Weight);
    if (e->font == font)
        return;
    e->font = font;
    array->changed(*e);
}

bool ArrayLabel::isBold() const { return font().bold(); }

void ArrayLabel::setBold(bool bold)
{
    auto *e = array ? array->element(elementIndex) : nullptr;
    if (!e)
        return;
    e->deferred &= quint8(~LabelArray::Weight);
    if (e->font.bold() == bold)
        return;
    e->font.setBold(bold);
    array->changed(*e);
}

// Adds to what is already deferred: Text (1) and then Weight (4) leave 5. The old values stay
// stored until the resolver or a setter replaces them.
void ArrayLabel::defer(quint8 parts)
{
    auto *e = array ? array->element(elementIndex) : nullptr;
    parts &= LabelArray::AllParts;
    if (!e || !parts)
        return;
    e->deferred |= parts;
    // What it shows changes, though nobody knows yet to what.
    array->changed(*e);
}

quint8 ArrayLabel::deferredParts() const
{
    const auto *e = array ? array->element(elementIndex) : nullptr;
    return e ? e->deferred : 0;
}

void ArrayLabel::resolve(quint8 parts)
{
    if (array)
        array->resolved(elementIndex, parts);
}

// ---- twips for array labels ----

namespace twips {

void setGeometry(ArrayLabel label, double left, double top, double width, double height)
{
    label.setGeometry(QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height)));
}

// These setters hand the other coordinate or size on in pixels, so a trip through twips cannot
// shift it.
void setLeft(ArrayLabel label, double left) { label.move(toPixels(left), label.y()); }
void setTop(ArrayLabel label, double top) { label.move(label.x(), toPixels(top)); }
void setWidth(ArrayLabel label, double width) { label.resize(toPixels(width), label.height()); }
void setHeight(ArrayLabel label, double height) { label.resize(label.width(), toPixels(height)); }

double left(ArrayLabel label) { return fromPixels(label.x()); }
double top(ArrayLabel label) { return fromPixels(label.y()); }
double width(ArrayLabel label) { return fromPixels(label.width()); }
double height(ArrayLabel label) { return fromPixels(label.height()); }

} // namespace twips

// ---- LabelArray ----

LabelArray::LabelArray(const QString &name, QWidget *container, QObject *owner)
    : QObject(owner)
    , panel(container)
{
    setObjectName(name);
    const QPalette &palette = container->palette();
    // The container's font and colours are read once, here; later changes to them do not reach the
    // template. Its null rectangle keeps it from being drawn until it is given a place.
    elements.emplace_back(QRect(), QString(), container->font(), palette.color(QPalette::WindowText),
                          palette.color(QPalette::Window), true, quint8(0));
    // Painting and mouse presses both arrive through this filter, so the container needs no code
    // of its own for the labels.
    container->installEventFilter(this);
}

// Both the old and the new place are repainted, one to erase the label and one to draw it; a
// hidden label needs neither.
void LabelArray::place(Element &e, const QRect &rect)
{
    if (e.rect == rect)
        return;
    const QRect before = e.rect;
    e.rect = rect;
    if (e.visible) {
        changed(before);
        changed(rect);
    }
}

// Text is left out of the parts resolved, since a copy starts with an empty caption. Opacity is
// not copied either, so every copy starts transparent.
LabelArray::Element LabelArray::copyOfTemplate()
{
    // The copy takes what the template shows.
    const Element &design = *resolved(0, TextColor | Weight);
    return Element(design.rect, QString(), design.font, design.textColor, design.background, false, 0);
}

// The template must exist, which the callers check: it is read without a test here. The returned
// reference holds only until the vector next grows.
LabelArray::Element &LabelArray::appendCopyOfTemplate(std::optional<int> top, const QString &text, quint8 deferred)
{
    // Grown first, so that the template is not moved while it is copied.
    if (elements.size() == elements.capacity())
        elements.reserve(elements.size() * 2);
    const Element &design = *resolved(0, TextColor | Weight);
    QRect rect = design.rect;
    // Presence is tested, not the value: a top of 0 still places the label and makes it visible.
    if (top)
        rect.moveTop(*top);
    // Made in place: a font is copied, never moved.
    return elements.emplace_back(rect, text, design.font, design.textColor, design.background, bool(top),
                                 quint8(deferred & AllParts));
}

// With three elements only index 3 is accepted. The new label is hidden, so nothing is repainted.
ArrayLabel LabelArray::load(int index)
{
    if (elements.empty() || index != count())
        return ArrayLabel();
    (void)appendCopyOfTemplate(std::nullopt, QString(), 0);
    return ArrayLabel(this, index);
}

ArrayLabel LabelArray::loadVisible(int index, int top, const QString &text, quint8 deferred)
{
    if (elements.empty() || index != count())
        return ArrayLabel();
    changed(appendCopyOfTemplate(top, text, deferred));
    return ArrayLabel(this, index);
}

void LabelArray::reserve(int labels) { elements.reserve(size_t(std::max(labels, 0))); }

ArrayLabel LabelArray::reloadVisible(int index, int top, const QString &text, quint8 deferred)
{
    // The template is refused because it is the source of the copy.
    if (index < 1 || index >= count())
        return ArrayLabel();
    // Copied before the element is touched, as reading the template may run the resolver.
    Element copy = copyOfTemplate();
    copy.rect.moveTop(top);
    copy.text = text;
    copy.visible = true;
    copy.deferred = deferred & AllParts;
    Element &e = elements[size_t(index)];
    // Marks the old place under the old visibility; the call after the assignment marks the new
    // one. Leaving out the first would leave the old drawing behind when the row moves.
    changed(e);
    e = std::move(copy);
    changed(e);
    return ArrayLabel(this, index);
}

void LabelArray::setColumn(int count, std::optional<int> left, int width)
{
    // A negative count becomes 0 before the cast; otherwise it would turn into a huge size_t and
    // take in every element.
    const size_t end = std::min(elements.size(), size_t(std::max(0, count)));
    // As place() for each, with what they touch repainted in one.
    QRect touched;
    for (size_t i = 0; i < end; ++i) {
        Element &e = elements[i];
        QRect rect = e.rect;
        if (left)
            rect.moveLeft(*left);
        // Like a widget, a label is never smaller than nothing.
        rect.setWidth(std::max(0, width));
        if (rect == e.rect)
            continue;
        if (e.visible) {
            unite(touched, e.rect);
            unite(touched, rect);
        }
        e.rect = rect;
    }
    changed(touched);
}

bool LabelArray::unload(int index)
{
    // Taking only the last element keeps every other index valid. A handle to the removed one
    // reads as empty until a later load fills that index again.
    if (index < 1 || index != count() - 1)
        return false;
    // Has to come before the removal, while the rectangle can still be read.
    if (elements.back().visible)
        changed(elements.back().rect);
    elements.pop_back();
    return true;
}

// Parts already supplied are not asked for again; a new resolver sees only those still deferred.
void LabelArray::setResolver(Resolver supply) { resolver = std::move(supply); }

void LabelArray::setTextMargin(int pixels)
{
    pixels = std::max(0, pixels);
    if (margin == pixels)
        return;
    margin = pixels;
    for (const Element &e : elements)
        changed(e);
}

LabelArray::Element *LabelArray::resolved(int index, quint8 parts)
{
    Element *e = element(index);
    if (!e)
        return nullptr;
    // Only parts both asked for and still deferred are due: with 7 deferred and TextColor (2)
    // asked for, 2 is supplied and 5 stays deferred.
    const quint8 due = e->deferred & parts;
    if (!due)
        return e;
    // Cleared before the call, so a resolver that reads the part it is supplying gets the stored
    // value instead of calling itself without end. Without a resolver the stored values simply
    // stand.
    e->deferred &= quint8(~due);
    if (resolver) {
        // A counter rather than a flag, because a resolver may read another deferred part and so
        // nest. While it is above zero, changed() drops every repaint, including those for other
        // labels the resolver might alter.
        ++resolving;
        resolver(ArrayLabel(this, index), due);
        --resolving;
    }
    // The resolver never adds or removes labels, but look the element up again.
    return element(index);
}

int LabelArray::indexAt(const QPoint &pos) const
{
    // Later elements lie above earlier ones, as widgets created later do.
    for (int i = count() - 1; i >= 0; --i) {
        const Element &e = elements[size_t(i)];
        if (e.visible && e.rect.contains(pos))
            return i;
    }
    return -1;
}

void LabelArray::changed(const Element &element)
{
    if (element.visible)
        changed(element.rect);
}

void LabelArray::changed(const QRect &rect)
{
    if (rect.isEmpty() || resolving > 0)
        return;
    // The pending area is one bounding rectangle, so changes to the first and last rows also
    // repaint those between.
    unite(pending, rect); // one repaint of what all the changes touched
    if (!flushQueued) {
        flushQueued = true;
        // Queued, so flush runs from the event loop after the current code has returned; a
        // thousand changes made in one go cost one update.
        QMetaObject::invokeMethod(this, &LabelArray::flush, Qt::QueuedConnection);
    }
}

void LabelArray::flush()
{
    // Reset first, so the next change queues a new flush. The area is dropped even when the
    // container is gone.
    flushQueued = false;
    if (panel && !pending.isEmpty())
        panel->update(pending & panel->rect());
    pending = QRect();
}

void LabelArray::paint(const QRect &clip)
{
    // Painting on a widget is allowed only during its paint event, so this may be called only from
    // the event filter.
    QPainter painter(panel);
    for (int i = 0; i < count(); ++i) {
        // Tested before anything is resolved, which is what keeps rows outside the painted area
        // deferred.
        if (!elements[size_t(i)].visible || !elements[size_t(i)].rect.intersects(clip))
            continue;
        const Element &e = *resolved(i, AllParts);
        if (e.opaque)
            painter.fillRect(e.rect, e.background);
        painter.setFont(e.font);
        painter.setPen(e.textColor);
        // The margin narrows the text only, not the background: a label at x 10, 100 wide, with
        // margin 4 has its text between 14 and 106.
        painter.drawText(e.rect.adjusted(margin, 0, -margin, 0), Qt::AlignLeft | Qt::AlignVCenter, e.text);
    }
}

bool LabelArray::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != panel)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        paint(static_cast<QPaintEvent *>(event)->rect());
        // The event is not consumed, so the container's own painting follows and lies above the
        // labels.
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is relative to the container, as the label rectangles are. A press that
        // hits no label goes on to the container.
        const int index = indexAt(mouse->position().toPoint());
        if (index < 0)
            break;
        // The second press of a double click is still a press.
        emit mouseDown(index, mouse->button(), mouse->globalPosition().toPoint());
        // A full double click therefore gives mouseDown twice and then doubleClicked.
        if (event->type() == QEvent::MouseButtonDblClick)
            emit doubleClicked(index, mouse->button());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
