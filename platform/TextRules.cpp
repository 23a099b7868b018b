#include "platform/TextRules.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vlq {

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

double textToNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Accumulate as text and convert it exactly; from_chars ignores the desktop's
    // locale, which may write the decimal point as a comma.
    QByteArray digits;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            digits.append(char(c.unicode()));
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            digits.append('.');
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0.0;
    double value = 0.0;
    const char *first = digits.constData();
    if (std::from_chars(first, first + digits.size(), value).ec == std::errc::result_out_of_range) {
        // Too large when the whole part has a digit other than 0, else too small.
        const qsizetype point = digits.indexOf('.');
        const QByteArray whole = point < 0 ? digits : digits.left(point);
        value = whole.count('0') == whole.size() ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

long long roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // A stored number can be far beyond any integer; converting such a double is
    // undefined, so it is held at the nearest end of the range first.
    constexpr double kTop = 9223372036854775808.0; // 2^63
    if (value >= kTop)
        return std::numeric_limits<long long>::max();
    if (value < -kTop)
        return std::numeric_limits<long long>::min();
    const double floor = std::floor(value);
    const double diff = value - floor;
    long long result = static_cast<long long>(floor);
    if (diff > 0.5 || (diff == 0.5 && (result % 2 != 0)))
        ++result;
    return result;
}

} // namespace vlq
