#include "designfont.h"

#include <QStringList>

QFont designFont(QFont font)
{
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica"), QStringLiteral("Arial"), font.family()});
    font.setPointSizeF(8);
    return font;
}
