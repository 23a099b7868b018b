#pragma once

#include <QString>

namespace vlq {

// Ranges of the daily schedule: HHMM texts, both ends included; a range whose
// start is not below its end runs over midnight (so start == end is the whole
// day). A range covers a time as the display matches it (rangeCovers).

// Four digits forming a time of day from 0000 to 2359.
bool isTimeOfDay(const QString &text);

// Whether two ranges share at least one minute of the day.
bool rangesOverlap(const QString &start1, const QString &end1, const QString &start2,
                   const QString &end2);

} // namespace vlq
