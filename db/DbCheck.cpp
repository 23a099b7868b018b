#include "db/DbCheck.h"

#include "app/SetCore.h"
#include "db/Database.h"
#include "db/DefaultData.h"
#include "db/Schema.h"
#include "db/Upgrade.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"

#include <QFile>
#include <QFileInfo>

namespace vlq {

namespace {

// The old engine was told ";LANGID=0x0411;CP=1252;COUNTRY=0" at creation, which made
// it sort readings in Japanese order. SQLite has no such setting: every connection
// registers the Japanese collation and the reading sorts name it.

void refuseUnusable(const QString &detail)
{
    MsgBox(G.DB_FILE + QStringLiteral("はﾃﾞｰﾀﾍﾞｰｽとして使用できないため終了します(ﾌｧｲﾙは変更していません)") +
           QStringLiteral("\r\n") + detail);
    endProgram(1);
}

bool createDatabase()
{
    // Fill a file of another name and give it the real name only when it is complete,
    // so that a failure never leaves a half-filled Velquin.MDB behind.
    const QString temp = G.DB_FILE + QStringLiteral(".creating");
    QFile::remove(temp);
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
    if (error.isEmpty() && !QFile::rename(temp, G.DB_FILE)) // never replaces an existing file
        error = QStringLiteral("rename failed");
    if (!error.isEmpty()) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        MsgBox(G.DB_FILE + QStringLiteral("を作成できないため終了します") + QStringLiteral("\r\n") +
               error);
        endProgram(1);
        return false;
    }
    return true;
}

} // namespace

bool DB_CHECK()
{
    QString error;
    Database::OpenError kind = Database::OpenError::None;
    auto db = Database::open(G.DB_FILE, &error, &kind);
    if (!db && kind == Database::OpenError::CannotOpen) {
        // It exists but cannot be opened (a folder, no permission): never treat it as missing.
        refuseUnusable(error);
        return false;
    }

    if (db) {
        // SQLite takes an empty file for an empty database, and a truncated or damaged
        // file may still answer the layout test: look at every page before using it.
        if (QFileInfo(G.DB_FILE).size() == 0) {
            db.reset();
            refuseUnusable(QStringLiteral("empty file"));
            return false;
        }
        QList<QSqlRecord> check;
        QSqlError checkError;
        if (!db->trySelect(QStringLiteral("PRAGMA quick_check(1) ;"), {}, &check, &checkError) ||
            check.size() != 1 || check.first().value(0).toString() != QStringLiteral("ok")) {
            const QString detail = checkError.isValid() || check.isEmpty()
                                       ? checkError.text()
                                       : check.first().value(0).toString();
            db.reset();
            refuseUnusable(detail);
            return false;
        }

        QSqlError testError;
        const QString test = schema::selectColumns(schema::partsColumns()) +
                             QStringLiteral(" FROM ") + G.T_PARTS +
                             QStringLiteral(" ORDER BY 読み LIMIT 1 ;");
        if (db->trySelect(test, {}, nullptr, &testError))
            return true;
        if (isNotADatabase(testError)) {
            refuseUnusable(testError.text());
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
        }
        db.reset();
        MsgBox(QStringLiteral("本ﾊﾞｰｼﾞｮﾝでは使用できないﾃﾞｰﾀです"));
        endProgram(1);
        return false;
    }

    if (MsgBox(G.DB_FILE + QStringLiteral("が見つかりません､新規作成しますか?"), Buttons::OkCancel) !=
        Answer::Ok) {
        MsgBox(G.DB_FILE + QStringLiteral("がないために処理が続行できないので終了します"));
        endProgram(1);
        return false;
    }
    return createDatabase();
}

} // namespace vlq
