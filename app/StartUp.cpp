#include "app/StartUp.h"

#include "app/SetCore.h"
#include "app/SingleCopy.h"
#include "db/DbCheck.h"
#include "display/VLQ_M.h"
#include "platform/Program.h"

namespace vlq {

bool START_UP(const std::function<void()> &afterCreation)
{
    // The names themselves live in one place: the fresh program state.
    const ProgramVars initial;
    G.DB_FILE = initial.DB_FILE;
    G.T_OLD = initial.T_OLD;
    G.T_PARTS = initial.T_PARTS;
    G.T_SET = initial.T_SET;
    G.T_SET2 = initial.T_SET2;
    G.T_SCHED = initial.T_SCHED;
    G.T_MES = initial.T_MES;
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
