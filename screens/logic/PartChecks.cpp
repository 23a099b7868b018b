/*
 * Checks the fields before they are stored and corrects numbers that are out of range, each time
 * asking first. checkForRegistration() runs the tests in order and stops at the first refusal; the
 * helpers change a field only after OK, so corrections already accepted remain in the caller's
 * PartFields.
 */
#include "screens/logic/PartChecks.h"

#include "platform/Dialogs.h"
#include "platform/TextRules.h"

#include <cmath>

namespace vlq {

namespace {

bool ask(const QString &text)
{
    return MsgBox(text, Buttons::OkCancel) == Answer::Ok;
}

// Decimal text of a value: whole numbers without a point, others as they are.
QString decimalText(double v)
{
    // 250.0 becomes "250" and 0.5 stays "0.5". The limit of 1e15 keeps the cast within the range
    // of long long.
    if (v == std::floor(v) && std::abs(v) < 1e15) return numText((long long)v);
    return QString::number(v, 'g', 15);
}

// A duration: always rewritten as the decimal text of its (corrected) value.
bool duration(QString &field, const QString &name)
{
    // "70000" becomes "60000" after OK. On Cancel the field keeps its typed text.
    double v = textToNumber(field);
    if (v > 60000) {
        if (!ask(name + QStringLiteral("が60000を越えているので60000に設定します"))) return false;
        v = 60000;
    } else if (v < 0) {
        if (!ask(name + QStringLiteral("が0より小さいので0に設定します"))) return false;
        v = 0;
    }
    field = decimalText(v);
    return true;
}

struct Bound
{
    double limit;
    QString question;
    QString value;
};

// A field that stays as typed unless it is below or above its range.
bool range(QString &field, const Bound &low, const Bound &high)
{
    // The limits themselves are allowed: with 1 to 80, "80" passes and "81" is asked about. The
    // upper test reads the field again, so it sees a value that was just raised.
    if (textToNumber(field) < low.limit) {
        if (!ask(low.question)) return false;
        field = low.value;
    }
    if (textToNumber(field) > high.limit) {
        if (!ask(high.question)) return false;
        field = high.value;
    }
    return true;
}

bool textSize(QString &field, const QString &name)
{
    return range(
        field, {1, name + QStringLiteral("が1より小さいので1に設定します"), QStringLiteral("1")},
        {80, name + QStringLiteral("が80より大きいので80に設定します"), QStringLiteral("80")});
}

} // namespace

bool checkForRegistration(PartFields &f)
{
    if (trimBlanks(f.reading).isEmpty()) {
        MsgBox(QStringLiteral("読みを入力して下さい"));
        return false;
    }
    if (trimBlanks(f.title).isEmpty()) {
        MsgBox(QStringLiteral("ﾀｲﾄﾙを入力して下さい"));
        return false;
    }
    if (f.colors[kDisc1] == f.colors[kDisc2]) {
        MsgBox(QStringLiteral("渦1と渦2は違う色を指定して下さい"));
        return false;
    }
    // The || stops at the first Cancel, so no further question appears.
    if (!duration(f.interval, QStringLiteral("表示間隔")) ||
        !duration(f.time, QStringLiteral("表示時間")))
        return false;
    if (!textSize(f.sizeMin, QStringLiteral("ﾒｯｾｰｼﾞMIN")) ||
        !textSize(f.sizeMax, QStringLiteral("ﾒｯｾｰｼﾞMAX")))
        return false;
    // Kind 2 takes its speed from 0 to 60000, the others from 1 to 254: a speed of 300 passes here
    // but is lowered to 254 for kind 0.
    const bool flash = f.discKind == 2;
    const bool speedOk =
        flash
            ? range(f.speed,
                    {0, QStringLiteral("速度が0より小さいので0に設定します"), QStringLiteral("0")},
                    {60000, QStringLiteral("速度が60000より大きいので60000に設定します"),
                     QStringLiteral("60000")})
            : range(f.speed,
                    {1, QStringLiteral("速度が1より小さいので1に設定します"), QStringLiteral("1")},
                    {254, QStringLiteral("速度が254より大きいので254に設定します"),
                     QStringLiteral("254")});
    if (!speedOk) return false;
    // The question names 1, so 1 is what the field becomes.
    return range(f.soundInterval,
                 {0, QStringLiteral("演奏間隔が0より小さいので1に設定します"), QStringLiteral("1")},
                 {60000, QStringLiteral("演奏間隔が60000より大きいので60000に設定します"),
                  QStringLiteral("60000")});
}

} // namespace vlq
