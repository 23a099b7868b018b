#pragma once

namespace vlq {

// Start-up check of the database file. Creates a missing file with its default
// data after asking, converts an older layout, or shows why it cannot go on and
// ends the program. True when the database is usable.
bool DB_CHECK();

} // namespace vlq
