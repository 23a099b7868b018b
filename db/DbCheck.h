#pragma once

#include <functional>

namespace vlq {

// Start-up check of the database file. Creates a missing file with its default
// data after asking, converts an older layout, or shows why it cannot go on and
// ends the program. True when the database is usable. afterCreation runs once
// this start has created the file.
bool DB_CHECK(const std::function<void()> &afterCreation = {});

} // namespace vlq
