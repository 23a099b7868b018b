#pragma once

#include <functional>

namespace vlq {

// The program's entry: names and initial values, the database check, then the
// display window. False when the program ended on the way. afterCreation runs
// when the check has created the database.
bool START_UP(const std::function<void()> &afterCreation = {});

} // namespace vlq
