#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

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
class LabelArray : public QObject {
    Q_OBJECT
public:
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
    // Removes element `index`: only the last one, and never the template.
    bool unload(int index);

    // The topmost visible label at a point of the container, or -1.
    int indexAt(const QPoint &pos) const;

signals:
    void mouseDown(int index, Qt::MouseButton button, const QPoint &globalPos);
    void doubleClicked(int index, Qt::MouseButton button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ArrayLabel;

    struct Element {
        QRect rect;
        QString text;
        QFont font;
        QColor textColor;
        QColor background;
        bool visible = false;
        bool opaque = false;
    };

    Element *element(int index);
    const Element *element(int index) const;
    // Repaints collect into one update of the container.
    void changed(const Element &element);
    void changed(const QRect &rect);
    void flush();
    void paint(const QRect &clip);

    QPointer<QWidget> panel;
    std::vector<Element> elements;
    QRect pending;
    bool flushQueued = false;
};
