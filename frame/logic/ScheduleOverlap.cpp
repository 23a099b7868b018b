#include "frame/logic/ScheduleOverlap.h"

#include "display/logic/ScheduleMatch.h"

namespace vlq {

bool isTimeOfDay(const QString &text)
{
    if (text.size() != 4) return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    const int hours = text.left(2).toInt();
    const int minutes = text.right(2).toInt();
    return hours <= 23 && minutes <= 59;
}

bool rangesOverlap(const QString &start1, const QString &end1, const QString &start2,
                   const QString &end2)
{
    // Two arcs of a circle meet exactly when one of them holds the other's
    // first minute; testing only end points misses a range that encloses another.
    return rangeCovers(start1, end1, start2) || rangeCovers(start2, end2, start1);
}

} // namespace vlq
