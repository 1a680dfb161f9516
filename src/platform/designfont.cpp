#include "designfont.h"

#include "twips.h"

#include <QStringList>

QFont designFont(QFont font)
{
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica"), QStringLiteral("Arial"), font.family()});
    // Larger with a larger layout, so the text keeps its room in the fields.
    font.setPointSizeF(8 * twips::scale());
    return font;
}
