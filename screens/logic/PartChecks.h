#pragma once

#include "screens/logic/PartFields.h"

namespace vlq {

// The checks and corrections of a registration, after the forbidden-character
// check: required texts, distinct disc colours, then each number brought into
// its range with an OK / Cancel question. Corrections are made in the fields
// (they stay on screen even when a later question is cancelled). False when
// the registration stops here; every message has been shown.
bool checkForRegistration(PartFields &fields);

} // namespace vlq
