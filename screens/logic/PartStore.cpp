#include "screens/logic/PartStore.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"

namespace vlq::PartStore {

namespace {

QString whereTitle()
{
    return QStringLiteral(" WHERE ﾀｲﾄﾙ = ? ;");
}

QList<QSqlRecord> rowsOf(Database &db, const QString &title)
{
    return db.select(schema::selectColumns(schema::partsColumns()) + QStringLiteral(" FROM ") +
                         T_PARTS + whereTitle(),
                     {title});
}

} // namespace

std::optional<QSqlRecord> find(const QString &title)
{
    auto db = openProgramDatabase();
    const auto rows = rowsOf(*db, title);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

Saved save(const PartFields &fields)
{
    const QString title = trimBlanks(fields.title);
    const QVariantList values = storedValues(fields);
    auto db = openProgramDatabase();
    if (rowsOf(*db, title).isEmpty()) {
        db->transaction(
            [&] { db->exec(schema::insertInto(T_PARTS, schema::partsColumns()), values); });
        return Saved::Inserted;
    }
    // No transaction is held open while the user answers.
    if (MsgBox(QStringLiteral("上書きしてよろしいですか?"), Buttons::OkCancel) != Answer::Ok)
        return Saved::Cancelled;
    QStringList sets;
    for (const QString &c : schema::partsColumns())
        sets << c + QStringLiteral(" = ?");
    db->transaction([&] {
        db->exec(QStringLiteral("UPDATE ") + T_PARTS + QStringLiteral(" SET ") +
                     sets.join(QStringLiteral(", ")) + whereTitle(),
                 QVariantList(values) << title);
    });
    return Saved::Overwritten;
}

bool remove(const QString &title)
{
    auto db = openProgramDatabase();
    bool found = false;
    db->transaction([&] {
        found = !rowsOf(*db, title).isEmpty();
        if (found) db->exec(QStringLiteral("DELETE FROM ") + T_PARTS + whereTitle(), {title});
    });
    return found;
}

} // namespace vlq::PartStore
