/*
 * Makes text from a pack fit for a message box or terminal: names are cleaned and shortened one at
 * a time, then joined into lists or a refusal.
 */
#include "db/PackText.h"

#include <QFileInfo>

namespace vlq::pack::text {

QString shownName(const QString &name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Counted in UTF-16 units before adding, so a pair starting at unit 79 still goes in whole
        // and makes 81.
        if (out.size() >= 80) {
            out += QStringLiteral("…");
            break;
        }
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            out += c;
            out += name.at(++i);
            continue;
        }
        // A surrogate reaching this test has no partner, so it is replaced as well.
        const bool control = c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) ||
                             c.isSurrogate() || c.unicode() == 0x2028 || c.unicode() == 0x2029;
        out += control ? QChar(QChar::ReplacementCharacter) : c;
    }
    return out;
}

QString shownList(const QStringList &names)
{
    QStringList shown;
    for (const QString &n : names.mid(0, 10))
        shown << shownName(n);
    QString out = shown.join(QStringLiteral("､"));
    // Twelve names give ten and " ほか2件".
    if (names.size() > 10) out += QStringLiteral(" ほか%1件").arg(names.size() - 10);
    return out;
}

QString refusal(const QString &packFile, const QString &reason)
{
    // The reason goes in unchanged.
    return shownName(QFileInfo(packFile).fileName()) + QStringLiteral("は読み込めません") +
           QStringLiteral("\r\n") + reason + QStringLiteral("\r\n(何も変更していません)");
}

} // namespace vlq::pack::text
