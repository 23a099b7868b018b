/*
 * Moves the frame's place and the user's choice between the database and the shared G, and words
 * database errors for the user. loadFramePlace runs when the frame loads and ends the program on
 * failures it cannot repair; saveFrameClose runs at its close, and its result decides whether the
 * screens are unloaded. Another program's lock is treated as passing in both: it is told, and the
 * program goes on.
 */
#include "frame/logic/FrameSettings.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/DefaultData.h"
#include "db/Messages.h"
#include "db/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/TextRules.h"

namespace vlq {

// On a screen 15360 wide, a left of -60 or 15400 becomes 0, while 15360 itself is kept. Width and
// height pass through unchanged.
FramePlace clampFramePlace(FramePlace stored, double screenWidth, double screenHeight)
{
    if (stored.left < 0 || stored.left > screenWidth) stored.left = 0;
    if (stored.top < 0 || stored.top > screenHeight) stored.top = 0;
    return stored;
}

QString busyFailureText(const QString &what)
{
    return what + QStringLiteral("\r\n") + databaseBusyText() +
           QStringLiteral("(しばらくしてからもう一度操作して下さい)");
}

QString failureText(const QString &what, const SqlError &error)
{
    return error.busy() ? busyFailureText(what) : withDetail(what, error.text());
}

void showDbError(const QString &what, const SqlError &error)
{
    if (error.busy()) {
        // Once per action: what follows in the same action failed for the same lock.
        if (busyToldInThisAction()) return;
        noteBusyTold();
    }
    MsgBox(failureText(what, error));
}

std::optional<FramePlace> loadFramePlace(double screenWidth, double screenHeight, bool *busy)
{
    if (busy) *busy = false;
    // Another program's lock is no reason to end: the caller goes back to the display.
    const auto busyNow = [&](const SqlError &e) {
        // False leaves the error to the caller. After true the box has been dealt with, and the
        // caller must return without ending the program.
        if (!e.busy()) return false;
        showDbError(QStringLiteral("設定画面を開けませんでした"), e);
        if (busy) *busy = true;
        return true;
    };
    auto db = openOrSay();
    if (!db) {
        endProgram(1);
        return std::nullopt;
    }
    std::optional<SettingsRow> row;
    std::optional<SqlError> failed;
    try {
        row = readSettings(*db, T_SET2);
    } catch (const SqlError &e) {
        failed = e;
    }
    if (failed) {
        SqlError failure = *failed;
        // Stays true when the lookup itself fails, so a table is created only after the database
        // has said that it is missing.
        bool tableThere = true;
        if (!failure.busy()) {
            try {
                tableThere = db->hasTable(T_SET2);
            } catch (const SqlError &e) {
                failure = e;
            }
        }
        if (busyNow(failure)) return std::nullopt;
        if (tableThere) {
            showDbError(T_SET2 + QStringLiteral("を読めないため処理を続行できません"), failure);
            endProgram(1);
            return std::nullopt;
        }
        MsgBox(T_SET2 + QStringLiteral("がありません､新規作成します"));
        try {
            // The new table is committed and the old connection closed before the row is read back
            // through a fresh one.
            db->transaction([&] { MK_SET2(*db); });
            db.reset();
            db = openProgramDatabase();
            row = readSettings(*db, T_SET2);
        } catch (const SqlError &e) {
            if (busyNow(e)) return std::nullopt;
            showDbError(T_SET2 + QStringLiteral("を作成できないため処理を続行できません"), e);
            endProgram(1);
            return std::nullopt;
        }
    }
    // Reached without an error when the table is there but holds no row; this case is not
    // repaired.
    if (!row) {
        MsgBox(T_SET2 + QStringLiteral("ﾚｺｰﾄﾞがないため処理を続行できません"));
        endProgram(1);
        return std::nullopt;
    }
    FramePlace place{textToNumber(row->left), textToNumber(row->top), textToNumber(row->width),
                     textToNumber(row->height)};
    // Set on the successful path alone; each early return leaves STEP_TIME as it was.
    G.STEP_TIME = textToNumber(row->mes);
    return clampFramePlace(place, screenWidth, screenHeight);
}

FrameClose saveFrameClose(const FramePlace &place)
{
    try {
        auto db = openProgramDatabase();
        // With no message at all there is none to choose: the frame is left, the display idle.
        if (!messageExists(*db, G.CUR_MES) && hasAnyMessage(*db)) {
            db.reset();
            MsgBox(QStringLiteral("ﾒｯｾｰｼﾞ<") + G.CUR_MES + QStringLiteral(">がありません"));
            return FrameClose::NoMessage;
        }
        // Choice and place are stored together or not at all: an error in the second write also
        // takes back the first.
        db->transaction([&] {
            storeChoice(*db, G.CUR_MES, roundHalfEven(G.SCHEDULE_MODE));
            storeWindowPlace(*db, T_SET2, roundHalfEven(place.left), roundHalfEven(place.top),
                             roundHalfEven(place.width), roundHalfEven(place.height));
        });
        return FrameClose::Saved;
    } catch (const SqlError &e) {
        // A disk that takes nothing (full, read-only, locked) must not keep the user in:
        // leaving without saving is offered, the display then plays what was stored.
        if (e.busy()) noteBusyTold();
        // Asked through MsgBox directly, because showDbError stays silent once a lock has been
        // told in this action, and this question needs its answer. Noting the lock above still
        // mutes later boxes.
        const QString text = failureText(QStringLiteral("設定を保存できませんでした"), e) +
                             QStringLiteral("\r\n") +
                             QStringLiteral("保存しないで設定画面を閉じますか?");
        // The frame goes on closing after LeftUnsaved just as after Saved; Failed keeps it open.
        if (MsgBox(text, Buttons::OkCancel) == Answer::Ok) return FrameClose::LeftUnsaved;
        return FrameClose::Failed;
    }
}

} // namespace vlq
