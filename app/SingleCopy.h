#pragma once

#include <QString>

namespace vlq {

// One running copy of the program per folder of Velquin.MDB: two copies would
// undo each other's edits. True when this copy may go on (it holds its folder
// now, or the folder cannot hold a lock file, which the database check then
// refuses anyway). Otherwise the user was told, the copy already running was
// asked to come to the front, and the program's end was requested.
bool claimFolder();

// The folder of DB_FILE as the system resolves it (links followed).
QString databaseFolder();

} // namespace vlq
