/*
 * Reads and updates the settings rows as texts. Reading takes the table's first row, while the
 * updates have no WHERE and so write to whatever rows exist; on an empty table they change nothing
 * and add no row.
 */
#include "db/Settings.h"

#include "db/Database.h"
#include "db/Tables.h"
#include "platform/TextRules.h"

namespace vlq {

std::optional<SettingsRow> readSettings(Database &db, const QString &table)
{
    const auto rows =
        db.select(QStringLiteral("SELECT S_LEFT,S_TOP,WIDTH,HEIGHT,SCHEDULE,MES FROM ") + table +
                  QStringLiteral(" ;"));
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord &r = rows.first();
    const auto text = [&](const char16_t *column) {
        return fieldText(r, QString::fromUtf16(column));
    };
    return SettingsRow{text(u"S_LEFT"), text(u"S_TOP"),    text(u"WIDTH"),
                       text(u"HEIGHT"), text(u"SCHEDULE"), text(u"MES")};
}

// The table name is part of the statement, since it cannot be bound; the numbers are bound as
// texts to suit the TEXT columns.
void storeWindowPlace(Database &db, const QString &table, long long left, long long top,
                      long long width, long long height)
{
    db.exec(QStringLiteral("UPDATE ") + table +
                QStringLiteral(" SET S_LEFT = ?,S_TOP = ?,WIDTH = ?,HEIGHT = ? ;"),
            {numText(left), numText(top), numText(width), numText(height)});
}

void storeChoice(Database &db, const QString &message, long long schedule)
{
    // One statement, so message and schedule flag change together.
    db.exec(QStringLiteral("UPDATE ") + T_SET + QStringLiteral(" SET MES = ?,SCHEDULE = ? ;"),
            {message, numText(schedule)});
}

} // namespace vlq
