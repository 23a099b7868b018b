#include "app/StartUp.h"

#include "app/SetCore.h"
#include "db/DbCheck.h"
#include "display/VLQ_M.h"

namespace vlq {

bool START_UP()
{
    G.DB_FILE = QStringLiteral("Velquin.MDB");
    G.T_OLD = {QStringLiteral("Velq6"),  QStringLiteral("Velq7"),  QStringLiteral("Velq8"),
               QStringLiteral("Velq9"),  QStringLiteral("Velq10"), QStringLiteral("Velq11")};
    G.T_PARTS = QStringLiteral("Velq12");
    G.T_SET = QStringLiteral("設定");
    G.T_SET2 = QStringLiteral("設定2");
    G.T_SCHED = QStringLiteral("ｽｹｼﾞｭｰﾙ");
    G.T_MES = QStringLiteral("暗示");
    G.PICTURE_OFFSET_X = 0;
    G.PICTURE_OFFSET_Y = -140;
    G.TEXT_SIZE_MIN = 10;
    G.TEXT_SIZE_MAX = 20;

    if (!DB_CHECK())
        return false;

    G.SUSPEND_FLAG = 0;
    showVLQ_M();
    return true;
}

} // namespace vlq
