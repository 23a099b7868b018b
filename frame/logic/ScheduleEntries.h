#pragma once

// The schedule table as the registration screen changes it: the input checks,
// the limit of entries, the overlap with stored entries, and the writes.
// Each routine opens the database for its one action, tells the user through
// the dialog service and throws SqlError when the database fails.

#include <QList>
#include <QString>

#include <optional>

namespace vlq {

struct ScheduleEntry
{
    QString title;
    QString start;
    QString end;
};

// What the screen does after an action.
enum class ScheduleOutcome {
    Changed,    // the table changed; refresh the grid
    Unchanged,  // refused or cancelled; the message was shown
    FocusStart, // a time was refused; focus to the start field
    FocusEnd,   // ... to the end field
};

inline constexpr int kMaxScheduleEntries = 100;

// Start and end times of a new range (blanks already trimmed); no database access.
// The field to focus when one is refused, nothing when both are good.
std::optional<ScheduleOutcome> checkScheduleTimes(const QString &start, const QString &end);

// 登録: adds the entry unless it names no message, the table is full or it
// overlaps a stored one.
ScheduleOutcome registerScheduleEntry(const ScheduleEntry &entry);

// 変更: replaces the selected stored entry by the new one, after asking.
ScheduleOutcome changeScheduleEntry(const ScheduleEntry &selected, const ScheduleEntry &entry);

// 削除: deletes the selected stored entry, after asking.
ScheduleOutcome deleteScheduleEntry(const ScheduleEntry &selected);

} // namespace vlq
