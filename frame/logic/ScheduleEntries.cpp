/*
 * Adds, changes and deletes schedule entries, each function carrying one user action from its
 * checks to the write. The given values are checked before the database is opened, stored entries
 * next, and a change or deletion is confirmed last. The first refusal is told and ends the action,
 * and the outcome tells the caller whether the schedule changed or which time field needs the
 * focus. SqlError is not caught here, so callers must handle it.
 */
#include "frame/logic/ScheduleEntries.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Schedule.h"
#include "frame/logic/ScheduleOverlap.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"

namespace vlq {

namespace {

const QString kOverlap = QStringLiteral("開始時刻と終了時刻は重ならないように設定して下さい");

// An entry without a message would be stored and then never shown on the screen.
bool hasMessage(const ScheduleEntry &entry)
{
    if (!trimBlanks(entry.title).isEmpty()) return true;
    MsgBox(QStringLiteral("ﾒｯｾｰｼﾞを選択して下さい"));
    return false;
}

ScheduleRow rowOf(const ScheduleEntry &e)
{
    return {e.title, e.start, e.end};
}

// Whether the new range meets a stored entry with a title, leaving out the one being changed.
bool overlapsStored(Database &db, const ScheduleEntry &entry, const ScheduleEntry *skip)
{
    for (const ScheduleRow &row : titledSchedule(db)) {
        const QString title = trimBlanks(row.title);
        const QString start = trimBlanks(row.start);
        const QString end = trimBlanks(row.end);
        // Without this, changing 0900-1000 to 0900-1030 would collide with its own stored row. The
        // stored texts are trimmed but those of skip are compared as given, so the selection must
        // come without padding.
        if (skip && title == skip->title && start == skip->start && end == skip->end) continue;
        if (rangesOverlap(entry.start, entry.end, start, end)) return true;
    }
    return false;
}

} // namespace

// nullopt means that both times passed. Equality is tested first, so two empty fields get the box
// about equal times. A start later than the end is not refused here: 2200 to 0600 passes.
std::optional<ScheduleOutcome> checkScheduleTimes(const QString &start, const QString &end)
{
    if (start == end) {
        MsgBox(QStringLiteral("開始時刻と終了時刻が同じでは登録できません"));
        return ScheduleOutcome::FocusStart;
    }
    // The fields take four characters; they must also form a time of day.
    const QString fourDigits = QStringLiteral("開始時刻と終了時刻は時分を4桁で設定して下さい");
    if (!isTimeOfDay(start)) {
        MsgBox(fourDigits);
        return ScheduleOutcome::FocusStart;
    }
    if (!isTimeOfDay(end)) {
        MsgBox(fourDigits);
        return ScheduleOutcome::FocusEnd;
    }
    return std::nullopt;
}

ScheduleOutcome registerScheduleEntry(const ScheduleEntry &entry)
{
    if (const auto refused = checkScheduleTimes(entry.start, entry.end)) return *refused;
    if (!hasMessage(entry)) return ScheduleOutcome::Unchanged;
    auto db = openProgramDatabase();
    // With a limit of 100, as the text says, 99 stored entries still allow one more and 100 do
    // not. The text holds its own number, so change both together.
    if (titledScheduleCount(*db) > kMaxScheduleEntries - 1) {
        MsgBox(QStringLiteral("ｽｹｼﾞｭｰﾙ登録は最大100までです"));
        return ScheduleOutcome::Unchanged;
    }
    if (overlapsStored(*db, entry, nullptr)) {
        MsgBox(kOverlap);
        return ScheduleOutcome::Unchanged;
    }
    insertSchedule(*db, rowOf(entry));
    return ScheduleOutcome::Changed;
}

// The selected entry is found by its title and times, so selected must hold the values as stored,
// not the edited ones. The limit is not checked, since a replacement adds no entry.
ScheduleOutcome changeScheduleEntry(const ScheduleEntry &selected, const ScheduleEntry &entry)
{
    if (const auto refused = checkScheduleTimes(entry.start, entry.end)) return *refused;
    if (selected.title.isEmpty()) {
        MsgBox(QStringLiteral("変更ﾃﾞｰﾀを選択して下さい"));
        return ScheduleOutcome::Unchanged;
    }
    if (!hasMessage(entry)) return ScheduleOutcome::Unchanged;
    auto db = openProgramDatabase();
    // The entry may have gone from the database since the user's list was filled.
    if (!scheduleHas(*db, rowOf(selected))) {
        MsgBox(QStringLiteral("変更するするﾃﾞｰﾀがﾘｽﾄにありません"));
        return ScheduleOutcome::Unchanged;
    }
    if (overlapsStored(*db, entry, &selected)) {
        MsgBox(kOverlap);
        return ScheduleOutcome::Unchanged;
    }
    // Asked after all checks, so the user confirms only a change that they let through.
    if (MsgBox(QStringLiteral("変更してよろしいですか?"), Buttons::OkCancel) != Answer::Ok)
        return ScheduleOutcome::Unchanged;
    // If the insertion fails, the transaction brings the old entry back.
    db->transaction([&] {
        deleteSchedule(*db, rowOf(selected));
        insertSchedule(*db, rowOf(entry));
    });
    return ScheduleOutcome::Changed;
}

// The times are not checked here, so an entry with unusable times can still be removed.
ScheduleOutcome deleteScheduleEntry(const ScheduleEntry &selected)
{
    if (selected.title.isEmpty()) {
        MsgBox(QStringLiteral("削除ﾃﾞｰﾀを選択して下さい"));
        return ScheduleOutcome::Unchanged;
    }
    auto db = openProgramDatabase();
    if (!scheduleHas(*db, rowOf(selected))) {
        MsgBox(QStringLiteral("削除するするﾃﾞｰﾀがﾘｽﾄにありません"));
        return ScheduleOutcome::Unchanged;
    }
    if (MsgBox(QStringLiteral("削除してよろしいですか?"), Buttons::OkCancel) != Answer::Ok)
        return ScheduleOutcome::Unchanged;
    deleteSchedule(*db, rowOf(selected));
    return ScheduleOutcome::Changed;
}

} // namespace vlq
