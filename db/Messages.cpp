#include "db/Messages.h"

#include "db/Database.h"
#include "db/Tables.h"
#include "platform/TextRules.h"

namespace vlq {

QString orderText(long long n)
{
    return QString::number(n).rightJustified(4, u'0').right(4);
}

long long stepCount(Database &db, const QString &group)
{
    const QList<QSqlRecord> rows = db.select(QStringLiteral("SELECT COUNT(*) AS CNT FROM ") +
                                                 T_MES + QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? ;"),
                                             {group});
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

long long messageCount(Database &db)
{
    const QList<QSqlRecord> rows =
        db.select(QStringLiteral("SELECT COUNT(DISTINCT ｸﾞﾙｰﾌﾟ) AS CNT FROM ") + T_MES +
                  QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ <> '' ;"));
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

namespace {
// Every later step of the message moves by delta in one statement.
void shiftAfter(Database &db, const QString &group, const QString &order, int delta)
{
    db.exec(QStringLiteral("UPDATE ") + T_MES +
                QStringLiteral(" SET 順番 = substr('0000' || (CAST(trim(順番) AS INTEGER) + ?), -4)"
                               " WHERE ｸﾞﾙｰﾌﾟ = ? AND 順番 > ? ;"),
            {delta, group, order});
}
} // namespace

QString insertStep(Database &db, const QString &group, const QString &reading, const QString &after,
                   const QString &part, const QString &time)
{
    QString placed;
    db.transaction([&] {
        const long long count = stepCount(db, group);
        // A step beyond the end would leave a gap in 順番: it goes after the last one.
        const long long at = std::min<long long>(roundHalfEven(textToNumber(after)), count - 1);
        placed = orderText(at + 1);
        if (at >= 0) shiftAfter(db, group, orderText(at), +1);
        db.exec(QStringLiteral("INSERT INTO ") + T_MES +
                    QStringLiteral(
                        " ( ｸﾞﾙｰﾌﾟ読み, ｸﾞﾙｰﾌﾟ, 順番, ﾒｯｾｰｼﾞ, 時間 ) VALUES ( ?, ?, ?, ?, ? ) ;"),
                {reading, group, placed, part, time});
    });
    return placed;
}

bool deleteStep(Database &db, const QString &group, const QString &order)
{
    bool removed = false;
    db.transaction([&] {
        const QList<QSqlRecord> rows =
            db.select(QStringLiteral("SELECT 順番 FROM ") + T_MES +
                          QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? AND 順番 = ? ;"),
                      {group, order});
        if (rows.isEmpty())
            return; // closing a gap that is not there would make two steps share a 順番
        db.exec(QStringLiteral("DELETE FROM ") + T_MES +
                    QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? AND 順番 = ? ;"),
                {group, order});
        shiftAfter(db, group, order, -1);
        removed = true;
    });
    return removed;
}

void setStepTime(Database &db, const QString &group, const QString &order, const QString &time)
{
    db.exec(QStringLiteral("UPDATE ") + T_MES +
                QStringLiteral(" SET 時間 = ? WHERE ｸﾞﾙｰﾌﾟ = ? AND 順番 = ? ;"),
            {time, group, order});
}

int copyMessage(Database &db, const QString &from, const QString &reading, const QString &name)
{
    int copied = 0;
    db.transaction([&] {
        const QList<QSqlRecord> rows = db.select(QStringLiteral("SELECT 順番,ﾒｯｾｰｼﾞ,時間 FROM ") +
                                                     T_MES + QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? ;"),
                                                 {from});
        Statement insert = db.prepare(
            QStringLiteral("INSERT INTO ") + T_MES +
            QStringLiteral(" ( ｸﾞﾙｰﾌﾟ読み,ｸﾞﾙｰﾌﾟ,順番,ﾒｯｾｰｼﾞ,時間 ) VALUES ( ?,?,?,?,? ) ;"));
        for (const QSqlRecord &r : rows) {
            insert.exec({reading, name, fieldText(r, QStringLiteral("順番")),
                         fieldText(r, QStringLiteral("ﾒｯｾｰｼﾞ")),
                         fieldText(r, QStringLiteral("時間"))});
            ++copied;
        }
    });
    return copied;
}

void deleteMessage(Database &db, const QString &name)
{
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM ") + T_MES + QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? ;"),
                {name});
    });
}

} // namespace vlq
