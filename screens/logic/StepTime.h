#pragma once

// The time of a step as the user types it in the message selection screen.

#include <QString>

#include <optional>

namespace vlq {

// A typed step time made storable: nullopt when the answer is empty, cancelled
// or holds a forbidden character (nothing to store); else a whole number from
// 1 to 60000, after the message that names a corrected value.
std::optional<QString> stepTimeFromAnswer(const std::optional<QString> &answer);

} // namespace vlq
