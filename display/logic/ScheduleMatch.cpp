/*
 * Finds the schedule entry for a time of day; fixed-width HHMM texts sort like the times they
 * stand for, so plain string comparison is enough.
 */
#include "display/logic/ScheduleMatch.h"

#include "platform/TextRules.h"

#include <algorithm>

namespace vlq {

QString scheduleTime(const QTime &time)
{
    return time.toString(QStringLiteral("HHmm"));
}

bool rangeCovers(const QString &start, const QString &end, const QString &now)
{
    if (start < end) return start <= now && now <= end;
    // With "2200".."0600", "2330" passes the first half and "0100" the second, while "1200" fails
    // both.
    return (start <= now && now <= QStringLiteral("2359")) ||
           (QStringLiteral("0000") <= now && now <= end);
}

int findScheduleEntry(std::span<const QString> titles, std::span<const QString> starts,
                      std::span<const QString> ends, const QString &now)
{
    const std::size_t count = std::min({titles.size(), starts.size(), ends.size()});
    for (std::size_t i = 0; i < count; ++i) {
        if (trimBlanks(titles[i]).isEmpty()) break;
        if (rangeCovers(starts[i], ends[i], now)) return int(i);
    }
    return -1;
}

} // namespace vlq
