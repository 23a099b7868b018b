/*
 * Finds, writes and deletes one component message by its title, each call working on a database it
 * opens itself.
 */
#include "screens/logic/PartStore.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Parts.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"

namespace vlq::PartStore {

std::optional<PartRow> find(const QString &title)
{
    auto db = openProgramDatabase();
    return findPart(*db, title);
}

Saved save(const PartFields &fields)
{
    // The trimmed title decides between insert and update and names the row to update.
    const QString title = trimBlanks(fields.title);
    const QVariantList values = storedValues(fields);
    auto db = openProgramDatabase();
    if (!partExists(*db, title)) {
        db->transaction([&] { insertPart(*db, values); });
        return Saved::Inserted;
    }
    // No transaction is held open while the user answers.
    if (MsgBox(QStringLiteral("上書きしてよろしいですか?"), Buttons::OkCancel) != Answer::Ok)
        return Saved::Cancelled;
    db->transaction([&] { updatePart(*db, title, values); });
    return Saved::Overwritten;
}

bool remove(const QString &title)
{
    auto db = openProgramDatabase();
    bool found = false;
    db->transaction([&] {
        // Check and delete share one transaction; found carries the result out of the lambda, so a
        // missing title deletes nothing.
        found = partExists(*db, title);
        if (found) deletePart(*db, title);
    });
    return found;
}

} // namespace vlq::PartStore
