#pragma once

// The program beside other work: its options from the database (overlay, flash
// limit, start at login), the tray icon with their menu when the desktop has a
// tray, and the global Pause key. With no option set and no tray, nothing here
// changes what the program does.

#include "app/core/Autostart.h"

#include <memory>

namespace vlq {

struct CompanionStart
{
    StartedAs startedAs;
    double commandLineFlashRate = 0; // --max-flash-rate wins over the stored limit
};

// Once the display is up. Lives until stopCompanion() (before the windows go).
void startCompanion(const CompanionStart &start);
void stopCompanion();

} // namespace vlq
