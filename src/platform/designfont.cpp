/*
 * Builds the font the dialogs are laid out for and condenses captions that turn out wider than
 * their control. captionOf reduces a label, check box or push button to its visible text and the
 * pixels it has, and fitCaptions measures that text and narrows the font if needed. Both read the
 * fonts and geometry the widgets have at that moment, so fonts and places must be set before
 * fitCaptions is called.
 */
#include "designfont.h"

#include "twips.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <optional>

// The families are tried in this order; the caller's own family is read before the list replaces
// it and so remains the last resort.
QFont designFont(QFont font)
{
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica"), QStringLiteral("Arial"), font.family()});
    // Larger with a larger layout, so the text keeps its room in the fields.
    font.setPointSizeF(8 * twips::scale());
    return font;
}

namespace {

struct Caption {
    QString text; // as drawn, without its access-key mark
    int room;     // the width the control draws it in
};

std::optional<Caption> captionOf(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return std::nullopt;
        int room = label->contentsRect().width() - 2 * label->margin();
        // A left-aligned caption also ends where a control painted over the
        // label begins.
        if (label->alignment() & Qt::AlignLeft && label->parentWidget()) {
            const QObjectList siblings = label->parentWidget()->children();
            // A parent's children are kept in stacking order, so only those after the label can
            // cover it. With no margins, a label at x 10 and a control at x 70 leave 60 pixels.
            for (qsizetype i = siblings.indexOf(const_cast<QLabel *>(label)) + 1; i < siblings.size(); ++i) {
                const auto *over = qobject_cast<const QWidget *>(siblings[i]);
                // isHidden() is true only for a widget hidden explicitly, so this also works
                // before the dialog is shown, when no child is visible yet.
                if (over && !over->isWindow() && !over->isHidden() && over->geometry().intersects(label->geometry())
                    && over->x() > label->x())
                    room = std::min(room, over->x() - label->x() - label->margin() - label->contentsRect().left());
            }
        }
        return Caption{QString(label->text()).remove(QLatin1Char('&')), room};
    }
    if (const auto *box = qobject_cast<const QCheckBox *>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box) & box->rect();
        return Caption{QString(box->text()).remove(QLatin1Char('&')), room.width()};
    }
    if (const auto *button = qobject_cast<const QPushButton *>(w)) {
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return Caption{QString(button->text()).remove(QLatin1Char('&')), button->width() - 2 * frame};
    }
    return std::nullopt;
}

} // namespace

void fitCaptions(QWidget *dialog)
{
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        const std::optional<Caption> caption = captionOf(w);
        if (!caption || caption->text.trimmed().isEmpty())
            continue;
        QFont font = w->font();
        // A control too narrow for any caption shows none by design.
        if (caption->room < QFontMetricsF(font).averageCharWidth())
            continue;
        // Reads `font` by reference, so each call measures the stretch just set; half a pixel of
        // rounding is let pass.
        const auto fits = [&] { return QFontMetricsF(font).horizontalAdvance(caption->text) <= caption->room + 0.5; };
        if (fits())
            continue;
        // Stops at the first stretch that fits; a caption still too wide at 75 stays at 75 and is
        // cut.
        for (int stretch = 99; stretch >= 75 && !fits(); --stretch)
            font.setStretch(stretch);
        w->setFont(font);
    }
}
