#pragma once

#include <QString>

#include <memory>

namespace vlq {

class Database;

// Result of one conversion attempt.
enum UpgradeResult { kUpgraded = 0, kNotThisLayout = 1, kUpgradeFailed = 2, kUpgradeBusy = 3 };

// Converts a database of layout n (6 ... 11) to the current layout.
// kNotThisLayout: nothing changed, db still open. kUpgraded: db closed.
// kUpgradeFailed: the reason was shown, the file is as it was, db closed.
// kUpgradeBusy: another program holds the file; nothing shown or changed, db closed.
void UPGRADE_LAYOUT(int n, std::unique_ptr<Database> &db, int &result);

// 1 when the title (trimmed) is one of the built-in sample titles.
int IS_SAMPLE(const QString &title);

} // namespace vlq
