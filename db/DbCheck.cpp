#include "db/DbCheck.h"

#include "db/Database.h"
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
        if (!db)
            throw SqlError(error);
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
        // SQLite takes an empty file for an empty database, and a truncated or damaged
        // file may still answer the layout test: look at every page before using it.
        if (QFileInfo(DB_FILE).size() == 0) {
            db.reset();
            refuseUnusable(QStringLiteral("ﾌｧｲﾙが空です"));
            return false;
        }
        QList<QSqlRecord> check;
        QSqlError checkError;
        if (!db->trySelect(QStringLiteral("PRAGMA quick_check(1) ;"), {}, &check, &checkError) ||
            check.size() != 1 || check.first().value(0).toString() != QStringLiteral("ok")) {
            if (isBusy(checkError)) {
                db.reset();
                return tryAgainWhenBusy() && DB_CHECK();
            }
            const QString detail = checkError.isValid() || check.isEmpty()
                                       ? engineReason(checkError)
                                       : check.first().value(0).toString();
            db.reset();
            refuseUnusable(detail);
            return false;
        }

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

        QSqlError testError;
        const QString test = schema::selectColumns(schema::partsColumns()) +
                             QStringLiteral(" FROM ") + T_PARTS +
                             QStringLiteral(" ORDER BY 読み LIMIT 1 ;");
        if (db->trySelect(test, {}, nullptr, &testError))
            return true;
        if (isBusy(testError)) {
            db.reset();
            return tryAgainWhenBusy() && DB_CHECK();
        }
        if (isNotADatabase(testError)) {
            refuseUnusable(engineReason(testError));
            return false;
        }
        for (int layout = 6; layout <= 11; ++layout) {
            int result = kNotThisLayout;
            UPGRADE_LAYOUT(layout, db, result);
            if (result == kUpgraded)
                return true;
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
