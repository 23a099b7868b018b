// STR_LEN and the STR_LEFT / STR_RIGHT / STR_MID helpers on arbitrary text and counts.
#include "FuzzSupport.h"

#include "app/core/SetCore.h"

#include <QList>

#include <climits>
#include <cstring>

using namespace vlq;

namespace {

long long countFrom(const std::uint8_t *data, std::size_t size, std::size_t at)
{
    long long n = 0;
    if (at + sizeof n <= size) std::memcpy(&n, data + at, sizeof n);
    // Mostly small counts around the text's length, now and then the extremes.
    switch (n & 7) {
    case 0:
        return LLONG_MIN;
    case 1:
        return LLONG_MAX;
    default:
        return (n >> 3) % 64;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first 16 bytes (when there are so many) are two counts, the rest the text.
    const std::size_t head = size >= 17 ? 16 : 0;
    const long long a = countFrom(data, size, 0);
    const long long b = countFrom(data, size, 8);
    const QString text = fuzz::textFrom(data + head, size - head);
    const long long len = text.size();

    const long long bytes = STR_LEN(text);
    const long long points = text.toUcs4().size();
    VLQ_FUZZ_CHECK(bytes >= points && bytes <= 2 * points, text);
    const qsizetype half = text.size() / 2;
    if (!(half > 0 && text.at(half - 1).isHighSurrogate() && text.at(half).isLowSurrogate()))
        VLQ_FUZZ_CHECK(STR_LEN(text.left(half)) + STR_LEN(text.mid(half)) == bytes, text);

    const QString left = STR_LEFT(text, a);
    const QString right = STR_RIGHT(text, a);
    const long long want = a <= 0 ? 0 : (a > len ? len : a);
    VLQ_FUZZ_CHECK(left.size() == want && text.startsWith(left), text);
    VLQ_FUZZ_CHECK(right.size() == want && text.endsWith(right), text);
    if (a >= 0 && a <= len)
        VLQ_FUZZ_CHECK(STR_LEFT(text, a) + STR_RIGHT(text, len - a) == text, text);

    const QString mid = STR_MID(text, a, b);
    VLQ_FUZZ_CHECK(mid.size() <= len, text);
    if (a >= 1 && a <= len && b >= 0)
        VLQ_FUZZ_CHECK(mid == STR_LEFT(STR_RIGHT(text, len - a + 1), b), text);
    else
        VLQ_FUZZ_CHECK(mid.isEmpty(), text);

    // The zero padding of step positions and version parts.
    const QString digits = QString::number(a < 0 ? -(a / 2) : a);
    VLQ_FUZZ_CHECK(STR_RIGHT(QStringLiteral("0000") + digits, 4).size() == 4, text);
    return 0;
}
