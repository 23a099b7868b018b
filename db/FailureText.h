#pragma once

// What the user is told of a database that failed.

#include "db/Database.h"

#include <QString>

namespace vlq {

// Why a file could not be opened, in the program's words ("Velquin.MDBがありません",
// a link that leads nowhere, "Velquin.MDBを開けません" with the engine's reason).
QString openFailureText(Database::OpenError kind, const QString &file, const QString &error);

// "Velquin.MDBは他のﾌﾟﾛｸﾞﾗﾑが使用中です": what the user is told of a lock held elsewhere.
QString databaseBusyText();

// A message in the program's words, then the engine's own text on a line of its
// own, introduced as 詳細 (nothing when there is no detail).
QString withDetail(const QString &message, const QString &detail);

// The words of a message box for a failed database action, the engine's text on its own line.
QString databaseFailureText(const QString &detail);

} // namespace vlq
