#pragma once

// Which schedule entry covers a time of day. Pure text rules, no window and no
// database, so that they can be tested and fuzzed on their own.

#include <QString>
#include <QTime>

#include <span>

namespace vlq {

// The time of day as the schedule compares it: HHMM, hours 00 to 23.
QString scheduleTime(const QTime &time);

// True when the range start..end (HHMM texts, both minutes included) covers now.
// A range whose start is not below its end runs over midnight, so "1200".."1200"
// covers the whole day. Texts are compared by character codes.
bool rangeCovers(const QString &start, const QString &end, const QString &now);

// Index of the first entry whose range covers now, or -1 when none does. The
// three spans hold the entries' titles, starts and ends (the shortest span
// bounds them); the entries end at the first title that is blank.
int findScheduleEntry(std::span<const QString> titles, std::span<const QString> starts,
                      std::span<const QString> ends, const QString &now);

} // namespace vlq
