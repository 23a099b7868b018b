/*
 * Registers substitutes for the Japanese font names, so that a QFont made by screenFont() with an
 * old name resolves to an IPA font.
 */
#include "platform/qt/Fonts.h"

#include <QStringList>

namespace vlq {

void installFontSubstitutes()
{
    struct Mapping
    {
        const char16_t *from;
        const char16_t *to;
    };
    static constexpr Mapping mappings[] = {
        {u"ＭＳ ゴシック", u"IPAGothic"},
        {u"ＭＳ 明朝", u"IPAMincho"},
        {u"ＭＳ Ｐゴシック", u"IPAPGothic"},
        {u"ＭＳ Ｐ明朝", u"IPAPMincho"},
    };
    for (const auto &m : mappings) {
        const QString from = QString::fromUtf16(m.from);
        const QString to = QString::fromUtf16(m.to);
        // Substitutes are tried in order, so IPAGothic serves only when the closer match is not
        // installed.
        QFont::insertSubstitutions(from, QStringList() << to << QStringLiteral("IPAGothic"));
    }
}

QFont screenFont(const QString &family, double pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace vlq
