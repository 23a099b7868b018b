#include "db/DbCheck.h"

#include "db/Database.h"
#include "db/DbCheckHeader.h"
#include "db/DefaultData.h"
#include "db/FailureText.h"
#include "db/Schema.h"
#include "db/Tables.h"
#include "db/Upgrade.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace vlq {

namespace {

// The old engine was told ";LANGID=0x0411;CP=1252;COUNTRY=0" at creation, which made
// it sort readings in Japanese order. SQLite has no such setting: every connection
// registers the Japanese collation and the reading sorts name it.

void refuseUnusable(const QString &detail)
{
    MsgBox(withDetail(
        DB_FILE +
            QStringLiteral("はﾃﾞｰﾀﾍﾞｰｽとして使用できないため終了します(ﾌｧｲﾙは変更していません)"),
        detail));
    endProgram(1);
}

// A name beside the database that no other start uses; the file is made by the caller.
QString uniqueTemporaryName()
{
    for (;;) {
        const QString name =
            DB_FILE + QStringLiteral(".%1-%2.creating")
                          .arg(QCoreApplication::applicationPid())
                          .arg(QRandomGenerator::system()->generate(), 8, 16, QChar(u'0'));
        if (!QFileInfo::exists(name)) return name;
    }
}

// Another program holds the file: it is not a bad file. The lock has already been
// waited for quietly; the user may wait longer or end. True: try again.
bool tryAgainWhenBusy()
{
    if (MsgBox(databaseBusyText() + QStringLiteral("\r\n") +
                   QStringLiteral("もう一度試しますか?(ｷｬﾝｾﾙで終了します｡ﾌｧｲﾙは変更していません)"),
               Buttons::OkCancel) == Answer::Ok)
        return true;
    endProgram(1);
    return false;
}

enum class FileState { Sound, Busy, Unusable };

// Every page read and checked: as long as the file is large.
FileState checkEveryPage(Database &db, QString *detail)
{
    QList<QSqlRecord> check;
    QSqlError error;
    if (db.trySelect(QStringLiteral("PRAGMA quick_check(1) ;"), {}, &check, &error) &&
        check.size() == 1 && check.first().value(0).toString() == QStringLiteral("ok"))
        return FileState::Sound;
    if (isBusy(error)) return FileState::Busy;
    *detail = error.isValid() || check.isEmpty() ? engineReason(error)
                                                 : check.first().value(0).toString();
    return FileState::Unusable;
}

// What a start can check without reading every page: the engine reads the header
// and the catalogue, and the header's page count must match the file's size, which
// a cut file breaks. Damage inside a table is reported when an action meets it.
FileState checkFile(Database &db, QString *detail)
{
    QSqlError error;
    // This read also plays back the journal a broken-off change left, before the
    // header is looked at.
    if (!db.trySelect(QStringLiteral("SELECT COUNT(*) FROM sqlite_master ;"), {}, nullptr,
                      &error)) {
        if (isBusy(error)) return FileState::Busy;
        *detail = engineReason(error);
        return FileState::Unusable;
    }
    // Read while the engine holds no lock on the file: closing another handle of the
    // file would drop its locks.
    QFile file(DB_FILE);
    if (!file.open(QIODevice::ReadOnly)) {
        *detail = file.errorString();
        return FileState::Unusable;
    }
    const QByteArray header = file.read(kFileHeaderSize);
    const qint64 size = file.size();
    file.close();
    const FileHeaderCheck check = checkFileHeader(header, size);
    if (!check.problem.isEmpty()) {
        *detail = check.problem;
        return FileState::Unusable;
    }
    if (check.undecided) return checkEveryPage(db, detail);
    return FileState::Sound;
}

// A file of an earlier version has no index of the steps: made once, here, where the
// start may write. Without it everything still works, only slower, so a failure
// (暗示 missing, which its first use repairs; a full disk) does not stop the start.
void addStepIndex(Database &db)
{
    try {
        db.exec(schema::createStepIndex());
    } catch (const SqlError &) {
    }
}

enum class Placed { Done, TargetAppeared, Failed };

// Gives the finished file the real name, never replacing one that appeared meanwhile.
Placed placeAsDatabase(const QString &temp, QString *error)
{
    if (::link(QFile::encodeName(temp).constData(), QFile::encodeName(DB_FILE).constData()) == 0)
        return Placed::Done;
    if (errno == EEXIST) return Placed::TargetAppeared;
    // A file system without hard links: a plain rename, which refuses an existing target.
    QFile file(temp);
    if (file.rename(DB_FILE)) return Placed::Done;
    if (QFileInfo::exists(DB_FILE)) return Placed::TargetAppeared;
    *error = file.errorString();
    return Placed::Failed;
}

bool createDatabase(const std::function<void()> &afterCreation)
{
    // Fill a file of another name and give it the real name only when it is complete,
    // so that a failure never leaves a half-filled Velquin.MDB behind.
    const QString temp = uniqueTemporaryName();
    QString error;
    try {
        auto db = Database::create(temp, &error);
        if (!db) throw SqlError(error);
        db->transaction([&] {
            MK_PARTS(*db);
            ADD_SAMPLES(*db);
            MK_SET(*db);
            MK_SET2(*db);
            MK_SCHED(*db);
            MK_MES(*db);
        });
    } catch (const SqlError &e) {
        error = e.text();
    }
    Placed placed = Placed::Failed;
    if (error.isEmpty()) placed = placeAsDatabase(temp, &error);
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    // Another start made the database while the question was open: check that one.
    if (placed == Placed::TargetAppeared) return DB_CHECK();
    if (!error.isEmpty()) {
        MsgBox(withDetail(DB_FILE + QStringLiteral("を作成できないため終了します"), error));
        endProgram(1);
        return false;
    }
    if (afterCreation) afterCreation();
    return true;
}

} // namespace

bool DB_CHECK(const std::function<void()> &afterCreation)
{
    QString error;
    Database::OpenError kind = Database::OpenError::None;
    auto db = Database::open(DB_FILE, &error, &kind);
    if (!db && kind == Database::OpenError::CannotOpen) {
        // It exists but cannot be opened (a folder, no permission): never treat it as missing.
        refuseUnusable(error);
        return false;
    }
    if (!db &&
        (kind == Database::OpenError::DanglingLink || kind == Database::OpenError::LinkLoop)) {
        // A name in use that leads to no file: creating one there would ask forever.
        MsgBox(openFailureText(kind, DB_FILE, error) + QStringLiteral("\r\n") +
               QStringLiteral("処理を続行できないので終了します(ﾘﾝｸは変更していません)"));
        endProgram(1);
        return false;
    }

    if (db) {
        // SQLite takes an empty file for an empty database.
        if (QFileInfo(DB_FILE).size() == 0) {
            db.reset();
            refuseUnusable(QStringLiteral("ﾌｧｲﾙが空です"));
            return false;
        }
        // What a check found, when it ends this try: the result of DB_CHECK.
        const auto stopsHere = [&](FileState state) -> std::optional<bool> {
            if (state == FileState::Sound) return std::nullopt;
            db.reset();
            if (state == FileState::Busy) return tryAgainWhenBusy() && DB_CHECK();
            refuseUnusable(error);
            return false;
        };
        if (const auto result = stopsHere(checkFile(*db, &error))) return *result;

        // Opened for reading only, the first change (the window position at close)
        // would fail: say so now, and leave the file as it is.
        if (db->isReadOnly()) {
            db.reset();
            MsgBox(DB_FILE +
                   QStringLiteral("に書き込めないため終了します(ﾌｧｲﾙは変更していません)") +
                   QStringLiteral("\r\n") +
                   QStringLiteral("ﾌｧｲﾙとそのﾌｫﾙﾀﾞに書き込みの許可があるか確かめて下さい"));
            endProgram(1);
            return false;
        }

        // Every column named, so an older layout fails; one row, not a sort of all of them.
        QSqlError testError;
        const QString test = schema::selectColumns(schema::partsColumns()) +
                             QStringLiteral(" FROM ") + T_PARTS + QStringLiteral(" LIMIT 1 ;");
        if (db->trySelect(test, {}, nullptr, &testError)) {
            addStepIndex(*db);
            return true;
        }
        if (isBusy(testError)) {
            db.reset();
            return tryAgainWhenBusy() && DB_CHECK();
        }
        if (isNotADatabase(testError)) {
            refuseUnusable(engineReason(testError));
            return false;
        }
        // A conversion rewrites the file: it is made only from one whose every page reads well.
        if (const auto result = stopsHere(checkEveryPage(*db, &error))) return *result;
        for (int layout = 6; layout <= 11; ++layout) {
            int result = kNotThisLayout;
            UPGRADE_LAYOUT(layout, db, result);
            if (result == kUpgraded) return true;
            if (result == kUpgradeFailed) {
                endProgram(1);
                return false;
            }
            if (result == kUpgradeBusy) return tryAgainWhenBusy() && DB_CHECK();
        }
        db.reset();
        MsgBox(QStringLiteral("本ﾊﾞｰｼﾞｮﾝでは使用できないﾃﾞｰﾀです"));
        endProgram(1);
        return false;
    }

    if (MsgBox(DB_FILE + QStringLiteral("が見つかりません､新規作成しますか?"), Buttons::OkCancel) !=
        Answer::Ok) {
        MsgBox(DB_FILE + QStringLiteral("がないために処理が続行できないので終了します"));
        endProgram(1);
        return false;
    }
    return createDatabase(afterCreation);
}

} // namespace vlq
