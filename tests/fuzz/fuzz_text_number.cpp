// The text-to-number rule, the rounding to an integer and the trimming of blanks
// on arbitrary text.
#include "FuzzSupport.h"

#include "platform/TextRules.h"

#include <clocale>
#include <cmath>

using namespace vlq;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A desktop's locale may write numbers with a decimal comma; stored numbers never do.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz::textFrom(data, size);
    const double value = textToNumber(text);
    VLQ_FUZZ_CHECK(!std::isnan(value), text);

    // The number ends at the first character that cannot continue it.
    VLQ_FUZZ_CHECK(textToNumber(text + QStringLiteral("x")) == value, text);
    VLQ_FUZZ_CHECK(textToNumber(QStringLiteral(" ") + text) == value, text);
    if (!text.isEmpty() && text.at(0) >= u'0' && text.at(0) <= u'9') {
        VLQ_FUZZ_CHECK(textToNumber(QStringLiteral("-") + text) == -value, text);
        VLQ_FUZZ_CHECK(textToNumber(QStringLiteral("+") + text) == value, text);
    }
    // A locale with a decimal comma does not change how a stored number reads.
    const double withPoint = textToNumber(QStringLiteral("1.5") + text);
    VLQ_FUZZ_CHECK(withPoint >= 1.5 && withPoint <= 1.6, text);

    const long long rounded = roundHalfEven(value);
    if (std::isfinite(value) && std::fabs(value) < 4e18) {
        const double diff = std::fabs(double(rounded) - value);
        VLQ_FUZZ_CHECK(diff <= 0.5, text);
        if (diff == 0.5) VLQ_FUZZ_CHECK(rounded % 2 == 0, text);
    }

    const QString trimmed = trimBlanks(text);
    VLQ_FUZZ_CHECK(!trimmed.startsWith(u' ') && !trimmed.endsWith(u' '), text);
    VLQ_FUZZ_CHECK(text.contains(trimmed), text);
    VLQ_FUZZ_CHECK(trimBlanks(trimmed) == trimmed, text);
    return 0;
}
