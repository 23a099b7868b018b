#pragma once

// The schedule table ｽｹｼﾞｭｰﾙ: which message plays over which range of the day.

#include <QList>
#include <QString>

namespace vlq {

class Database;

// An entry, its texts as stored.
struct ScheduleRow
{
    QString title; // the message
    QString start; // hhmm
    QString end;   // hhmm
};

// The entries with a title, by their start (what the schedule grid shows). Throws SqlError.
QList<ScheduleRow> titledSchedule(Database &db);
long long titledScheduleCount(Database &db);

// Whether an entry of exactly these texts is stored.
bool scheduleHas(Database &db, const ScheduleRow &entry);
void insertSchedule(Database &db, const ScheduleRow &entry);
void deleteSchedule(Database &db, const ScheduleRow &entry);
// Removes every entry.
void clearSchedule(Database &db);

} // namespace vlq
