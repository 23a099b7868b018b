/*
 * Reads and edits the schedule table. Entries have no number of their own: title, start and end
 * together identify one, so the lookup and the delete share one condition and one list of bound
 * values.
 */
#include "db/Schedule.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Tables.h"
#include "platform/TextRules.h"

namespace vlq {

namespace {

QString whereEntry()
{
    // Exact text comparison: "0900" does not find "900". Stored duplicates all match, so one
    // delete removes them together.
    return QStringLiteral(" WHERE ﾀｲﾄﾙ = ? AND 開始 = ? AND 終了 = ? ;");
}

QVariantList values(const ScheduleRow &e)
{
    // Same order as the placeholders in whereEntry.
    return {e.title, e.start, e.end};
}

} // namespace

QList<ScheduleRow> titledSchedule(Database &db)
{
    QList<ScheduleRow> entries;
    // The condition drops NULL titles as well as empty ones. Starts sort as text, which follows
    // the clock for four-digit times: "0930" before "1000".
    const auto rows = db.selectTexts(QStringLiteral("SELECT ﾀｲﾄﾙ,開始,終了 FROM ") + T_SCHED +
                                     QStringLiteral(" WHERE ﾀｲﾄﾙ <> '' ORDER BY 開始 ;"));
    entries.reserve(rows.size());
    for (const QStringList &r : rows)
        entries.append({r.value(0), r.value(1), r.value(2)});
    return entries;
}

long long titledScheduleCount(Database &db)
{
    const auto rows = db.select(QStringLiteral("SELECT COUNT(*) AS CNT FROM ") + T_SCHED +
                                QStringLiteral(" WHERE ﾀｲﾄﾙ <> '' ;"));
    return rows.isEmpty() ? 0 : roundHalfEven(fieldNumber(rows.first(), QStringLiteral("CNT")));
}

bool scheduleHas(Database &db, const ScheduleRow &entry)
{
    const auto rows = db.select(
        QStringLiteral("SELECT COUNT(*) AS CNT FROM ") + T_SCHED + whereEntry(), values(entry));
    return !rows.isEmpty() && fieldNumber(rows.first(), QStringLiteral("CNT")) > 0;
}

void insertSchedule(Database &db, const ScheduleRow &entry)
{
    // ｽｹｼﾞｭｰﾙ名 is the first column of the list and is stored empty.
    db.exec(schema::insertInto(T_SCHED, schema::scheduleColumns()),
            {QStringLiteral(""), entry.title, entry.start, entry.end});
}

void deleteSchedule(Database &db, const ScheduleRow &entry)
{
    db.exec(QStringLiteral("DELETE FROM ") + T_SCHED + whereEntry(), values(entry));
}

void clearSchedule(Database &db)
{
    // Also removes untitled entries, which titledSchedule does not return.
    db.exec(QStringLiteral("DELETE FROM ") + T_SCHED + QStringLiteral(" ;"));
}

} // namespace vlq
