#pragma once

#include <QStringList>

namespace vlq {

class Database;

// Creation of each table of the current layout with its default rows.
// Each runs inside the caller's transaction when there is one.
void MK_PARTS(Database &db);    // component messages and their unique index ﾀｲﾄﾙ
void ADD_SAMPLES(Database &db); // the eleven sample component messages
void MK_SET(Database &db);      // display window settings
void MK_SET2(Database &db);     // main window settings
void MK_SCHED(Database &db);    // schedule with its two entries
void MK_MES(Database &db);      // messages with their six steps

// Inserts the two default schedule entries (no CREATE).
void addDefaultSchedule(Database &db);
// Inserts the six default message steps (no CREATE).
void addDefaultMessages(Database &db);

// Titles of the samples; an old database's rows with these titles are not kept.
const QStringList &sampleTitles();

} // namespace vlq
