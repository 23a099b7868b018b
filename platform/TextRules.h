#pragma once

#include <QString>

namespace vlq {

// Stored values are text; these are the rules by which they become numbers.

// The text without the blanks (U+0020) at both ends.
QString trimBlanks(const QString &text);

// Numeric value of the leading number: optional sign, digits, decimal point.
// Blanks before the number are skipped; no number gives 0.
double textToNumber(const QString &text);

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Values
// beyond the range of long long (infinities too) give its nearest end; NaN gives 0.
long long roundHalfEven(double value);

// Decimal text of a whole number without blanks.
inline QString numText(long long value) { return QString::number(value); }

} // namespace vlq
