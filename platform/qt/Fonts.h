#pragma once

#include <QFont>
#include <QString>

namespace vlq {

// The screens name the fonts of the old system; they are drawn with the IPA
// fonts, which carry kanji, kana and half-width katakana.
void installFontSubstitutes();

// A font by the name a screen gives it, at a size in points.
QFont screenFont(const QString &family, double pointSize);

} // namespace vlq
