#include "Fonts.h"

#include <QFont>
#include <QStringList>

namespace platform {

void installFontFallbacks()
{
    QFont::insertSubstitutions(QStringLiteral("Franklin Gothic Medium"),
                               {QStringLiteral("Liberation Sans Narrow"),
                                QStringLiteral("NanumGothic")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("NanumGothic")});
}

} // namespace platform
