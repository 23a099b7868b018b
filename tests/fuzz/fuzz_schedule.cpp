// Schedule matching and the overlap of two ranges on arbitrary texts. Where the
// texts are times of day, both agree with a count over the 1440 minutes.
#include "FuzzSupport.h"

#include "display/logic/ScheduleMatch.h"
#include "frame/logic/ScheduleOverlap.h"
#include "platform/TextRules.h"

#include <QStringList>

#include <array>
#include <bitset>

using namespace vlq;

namespace {

constexpr int kMinutes = 24 * 60;

QString timeText(int minute)
{
    return QStringLiteral("%1%2")
        .arg(minute / 60, 2, 10, QChar(u'0'))
        .arg(minute % 60, 2, 10, QChar(u'0'));
}

int minuteOf(const QString &t)
{
    return t.left(2).toInt() * 60 + t.right(2).toInt();
}

// The minutes a range holds; one whose start is not below its end runs over midnight.
std::bitset<kMinutes> minutesOf(const QString &start, const QString &end)
{
    std::bitset<kMinutes> held;
    const int s = minuteOf(start), e = minuteOf(end);
    for (int m = 0; m < kMinutes; ++m)
        held.set(std::size_t(m), s < e ? (s <= m && m <= e) : (m >= s || m <= e));
    return held;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Texts separated by '|': start, end, start, end, now, then titles.
    QStringList parts = fuzz::textFrom(data, size).split(u'|');
    // Now and then five times of day straight from the bytes, so the minute count judges often.
    if (size >= 11 && (data[0] & 2)) {
        parts.clear();
        for (std::size_t i = 1; i + 1 < 11; i += 2)
            parts << timeText((data[i] | (data[i + 1] << 8)) % kMinutes);
        parts << QStringLiteral("a")
              << QString::fromLatin1(reinterpret_cast<const char *>(data + 11),
                                     qsizetype(size - 11));
    }
    const auto at = [&](qsizetype i) { return i < parts.size() ? parts.at(i) : QString(); };
    const QString s1 = at(0), e1 = at(1), s2 = at(2), e2 = at(3), now = at(4);
    const QString all = parts.join(u'|');

    const bool overlap = rangesOverlap(s1, e1, s2, e2);
    VLQ_FUZZ_CHECK(overlap == rangesOverlap(s2, e2, s1, e1), all);
    VLQ_FUZZ_CHECK(rangesOverlap(s1, e1, s1, e1) || !isTimeOfDay(s1) || !isTimeOfDay(e1), all);

    std::array<QString, 3> titles{at(5), at(6), at(7)};
    const std::array<QString, 3> starts{s1, s2, s1};
    const std::array<QString, 3> ends{e1, e2, e2};
    const int found = findScheduleEntry(titles, starts, ends, now);
    VLQ_FUZZ_CHECK(found >= -1 && found < 3, all);
    for (int i = 0; i < (found < 0 ? 3 : found + 1); ++i) {
        const std::size_t k = std::size_t(i);
        if (trimBlanks(titles.at(k)).isEmpty()) {
            VLQ_FUZZ_CHECK(found < 0, all); // the entries end at the first blank title
            break;
        }
        VLQ_FUZZ_CHECK(i == found || !rangeCovers(starts.at(k), ends.at(k), now), all);
    }
    if (found >= 0)
        VLQ_FUZZ_CHECK(rangeCovers(starts.at(std::size_t(found)), ends.at(std::size_t(found)), now),
                       all);

    // Times of day: the count of minutes is the judge.
    if (isTimeOfDay(s1) && isTimeOfDay(e1) && isTimeOfDay(s2) && isTimeOfDay(e2)) {
        const auto a = minutesOf(s1, e1);
        const auto b = minutesOf(s2, e2);
        VLQ_FUZZ_CHECK(overlap == (a & b).any(), all);
        for (int m = 0; m < kMinutes; m += 7)
            VLQ_FUZZ_CHECK(rangeCovers(s1, e1, timeText(m)) == a.test(std::size_t(m)), all);
        if (isTimeOfDay(now))
            VLQ_FUZZ_CHECK(rangeCovers(s1, e1, now) == a.test(std::size_t(minuteOf(now))), all);
    }
    return 0;
}
