#pragma once

namespace vlq {

// The program's entry: names and initial values, the database check, then the
// display window. False when the program ended on the way.
bool START_UP();

} // namespace vlq
