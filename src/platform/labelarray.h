#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class LabelArray;

// One element of a label array, named by its index: a small handle that is
// passed by value. A handle to an element that does not exist reads as an
// empty hidden label and ignores every change.
class ArrayLabel {
public:
    ArrayLabel() = default;
    ArrayLabel(LabelArray *array, int index)
        : array(array)
        , elementIndex(index)
    {
    }

    bool isValid() const;
    int index() const { return elementIndex; }

    // Place and size in pixels of the container, as for widgets.
    QRect geometry() const;
    int x() const { return geometry().x(); }
    int y() const { return geometry().y(); }
    int width() const { return geometry().width(); }
    int height() const { return geometry().height(); }
    void setGeometry(const QRect &rect);
    void move(int x, int y);
    void resize(int width, int height);

    QString text() const;
    void setText(const QString &text);
    bool isVisible() const;
    void setVisible(bool visible);
    QColor textColor() const;
    void setTextColor(const QColor &color);
    // Transparent labels let the container's background show through.
    bool isOpaque() const;
    void setOpaque(bool opaque);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);
    QFont font() const;
    void setFont(const QFont &font);
    bool isBold() const;
    void setBold(bool bold);

    // Parts (LabelArray::Part) that the array's resolver is to supply when
    // they are first read or painted. Setting a part directly cancels it.
    void defer(quint8 parts);
    quint8 deferredParts() const;
    // Has the resolver supply those of `parts` that are still deferred.
    void resolve(quint8 parts);

private:
    LabelArray *array = nullptr;
    int elementIndex = -1;
};

// Places of array labels in twips, as for widgets.
namespace twips {
void setGeometry(ArrayLabel label, double left, double top, double width, double height);
void setLeft(ArrayLabel label, double left);
void setTop(ArrayLabel label, double top);
void setWidth(ArrayLabel label, double width);
void setHeight(ArrayLabel label, double height);
double left(ArrayLabel label);
double top(ArrayLabel label);
double width(ArrayLabel label);
double height(ArrayLabel label);
} // namespace twips

// A list of like labels on one container widget. Element 0 is the designed
// template; every further element is loaded as a copy of it.
//
// The labels are drawn by the container rather than being widgets of their
// own, so a list of a thousand rows is built and removed in a few
// milliseconds. They lie on the container's background, below its child
// widgets; a mouse press on a visible label is reported with its index and
// button instead of reaching the container.
//
// A label's caption, text colour and weight may be deferred: its owner
// says how to work them out, and that is done only when the label is
// painted or the part is read, so that rows never seen cost nothing.
class LabelArray : public QObject {
    Q_OBJECT
public:
    enum Part : quint8 { Text = 0x1, TextColor = 0x2, Weight = 0x4, AllParts = 0x7 };
    // Supplies the given deferred parts of a label through its setters. What
    // it sets is not repainted again: a deferred label is repainted when it
    // is deferred, and that paint is what asks for the parts.
    using Resolver = std::function<void(ArrayLabel label, quint8 parts)>;

    // Creates element 0, visible and empty, with the container's font and
    // text colour and a transparent background.
    LabelArray(const QString &name, QWidget *container, QObject *owner);

    QWidget *container() const { return panel; }
    int count() const { return int(elements.size()); }
    ArrayLabel at(int index) { return ArrayLabel(this, index); }
    ArrayLabel operator[](int index) { return ArrayLabel(this, index); }

    // Loads element `index`, which must be the next free one (count()). It
    // takes the template's place, width, height, font, text colour and
    // transparent background, and starts hidden. Elsewhere nothing is loaded
    // and the handle is not valid.
    [[nodiscard]] ArrayLabel load(int index);
    // Loads element `index` as load() does and shows it at once with its top
    // (pixels) and caption, leaving `deferred` parts to the resolver: what a
    // list does for each new row, in one step.
    [[nodiscard]] ArrayLabel loadVisible(int index, int top, const QString &text, quint8 deferred = 0);
    // Element `index`, one that exists and not the template, made again as
    // loadVisible makes a new one; repainted where it was and where it is.
    [[nodiscard]] ArrayLabel reloadVisible(int index, int top, const QString &text, quint8 deferred = 0);
    // Room for `labels` elements, the template included, so that loading
    // that many moves none.
    void reserve(int labels);
    // Removes element `index`: only the last one, and never the template.
    bool unload(int index);

    // Gives elements 0 to count - 1 (those that exist) the left edge `left`,
    // unless it is empty, and the width `width` (pixels): a column following
    // its header, in one pass.
    void setColumn(int count, std::optional<int> left, int width);

    // Pixels kept free inside every label's left and right edges, so that
    // the captions of labels side by side never touch. The labels keep
    // their places and sizes.
    void setTextMargin(int pixels);
    int textMargin() const { return margin; }

    // The topmost visible label at a point of the container, or -1.
    int indexAt(const QPoint &pos) const;

    void setResolver(Resolver resolver);

signals:
    void mouseDown(int index, Qt::MouseButton button, const QPoint &globalPos);
    void doubleClicked(int index, Qt::MouseButton button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ArrayLabel;

    struct Element {
        Element(const QRect &rect, const QString &text, const QFont &font, const QColor &textColor,
                const QColor &background, bool visible, quint8 deferred)
            : rect(rect), text(text), font(font), textColor(textColor), background(background), visible(visible),
              deferred(deferred)
        {
        }
        QRect rect;
        QString text;
        QFont font;
        QColor textColor;
        QColor background;
        bool visible = false;
        bool opaque = false;
        quint8 deferred = 0;
    };

    Element *element(int index) { return index >= 0 && index < count() ? &elements[size_t(index)] : nullptr; }
    const Element *element(int index) const
    {
        return index >= 0 && index < count() ? &elements[size_t(index)] : nullptr;
    }
    void place(Element &element, const QRect &rect);
    Element copyOfTemplate();
    // A copy of the template added at the end, shown at `top` (pixels) or
    // hidden without one.
    Element &appendCopyOfTemplate(std::optional<int> top, const QString &text, quint8 deferred);
    // The element with those of `parts` that were deferred supplied.
    Element *resolved(int index, quint8 parts);
    // Repaints collect into one update of the container.
    void changed(const Element &element);
    void changed(const QRect &rect);
    void flush();
    void paint(const QRect &clip);

    QPointer<QWidget> panel;
    std::vector<Element> elements;
    QRect pending;
    bool flushQueued = false;
    Resolver resolver;
    int resolving = 0;
    int margin = 0;
};
