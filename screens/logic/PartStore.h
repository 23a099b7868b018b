#pragma once

#include "db/Parts.h"
#include "screens/logic/PartFields.h"

#include <memory>
#include <optional>

namespace vlq {

class Database;

// Reading and writing one component message. Each call opens the database for
// its action; the changes run in one transaction. Failures throw SqlError.
namespace PartStore {

// The row of the title with the full column list; nullopt when there is none.
std::optional<PartRow> find(const QString &title);

// Writes the fields as a new row; when a row of the title exists, it is
// replaced only after the overwrite question ("上書きしてよろしいですか?") is
// answered OK.
enum class Saved { Inserted, Overwritten, Cancelled };
Saved save(const PartFields &fields);

// Deletes the row of the title; false (nothing done) when there is none.
bool remove(const QString &title);

} // namespace PartStore

} // namespace vlq
