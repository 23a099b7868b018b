#include "app/StartUp.h"

#include "app/Navigator.h"
#include "app/SingleCopy.h"
#include "app/core/SetCore.h"
#include "db/DbCheck.h"
#include "platform/Program.h"

namespace vlq {

bool START_UP(const std::function<void()> &afterCreation)
{
    // The names of the file and its tables are constants (db/Tables.h).
    G.PICTURE_OFFSET_X = 0;
    G.PICTURE_OFFSET_Y = -140;
    G.TEXT_SIZE_MIN = 10;
    G.TEXT_SIZE_MAX = 20;

    // Before anything reads or changes the file: a second copy goes.
    if (!claimFolder()) return false;
    if (!DB_CHECK(afterCreation))
        return false;

    G.SUSPEND_FLAG = 0;
    showVLQ_M();
    // The display window's load may have ended the program (no settings row).
    return !programEnded();
}

} // namespace vlq
