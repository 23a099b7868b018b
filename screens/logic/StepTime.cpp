/*
 * Turns a typed answer into a storable step time, refusing it before any number is read from it.
 */
#include "screens/logic/StepTime.h"

#include "app/core/SetCore.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"

namespace vlq {

std::optional<QString> stepTimeFromAnswer(const std::optional<QString> &answer)
{
    if (!answer) return std::nullopt;
    if (CHK_TEXT(*answer) == 1) return std::nullopt;
    if (trimBlanks(*answer).isEmpty()) return std::nullopt;
    double value = textToNumber(*answer);
    // The limits apply before rounding: 0.5 is reported and becomes 1, 60000.4 is reported and
    // becomes 60000.
    if (value < 1) {
        MsgBox(QStringLiteral("時間が1より小さいので1として登録します"));
        value = 1;
    } else if (value > 60000) {
        MsgBox(QStringLiteral("時間が60000より大きいので60000として登録します"));
        value = 60000;
    }
    return numText(roundHalfEven(value));
}

} // namespace vlq
