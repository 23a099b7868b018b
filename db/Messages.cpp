/*
 * Reads and edits messages stored as rows of one table, a row per step, where the steps of a
 * message share a ｸﾞﾙｰﾌﾟ and are placed by a four-digit text 順番. Numbering starts at 0000 and is
 * meant to have no gaps: an insertion first raises the numbers of the later steps by one, a
 * deletion lowers them again. The statements of such an edit rely on each other, so they run
 * inside one transaction. Message lists are grouped by the engine but sorted here, by reading and
 * then by name.
 */
#include "db/Messages.h"

#include "db/Database.h"
#include "db/ReadingOrder.h"
#include "db/Tables.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vlq {

QString orderText(long long n)
{
    // Padding to four digits makes a text comparison of 順番 give number order: 7 becomes 0007,
    // which sorts before 0012. Only the last four digits are kept, so a number must stay below
    // 10000 to keep its value.
    return QString::number(n).rightJustified(4, u'0').right(4);
}

QList<QStringList> stepTexts(Database &db, const QString &group)
{
    return db.selectTexts(QStringLiteral("SELECT 順番, ﾒｯｾｰｼﾞ, 時間 FROM ") + T_MES +
                              QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? ORDER BY 順番 ;"),
                          {group});
}

std::optional<StepRow> stepAt(Database &db, const QString &group, const QString &order)
{
    const auto rows = db.selectTexts(QStringLiteral("SELECT 順番, ﾒｯｾｰｼﾞ, 時間 FROM ") + T_MES +
                                         QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? AND 順番 = ? ;"),
                                     {group, order});
    if (rows.isEmpty()) return std::nullopt;
    const QStringList &r = rows.first();
    return StepRow{r.value(0), r.value(1), r.value(2)};
}

QList<MessageListRow> messageList(Database &db)
{
    // Each message once, also where its steps disagree about the reading. The
    // order is the program's: a key per row, not a collation call per comparison.
    const auto rows = db.selectTexts(
        QStringLiteral(
            "SELECT MIN(ｸﾞﾙｰﾌﾟ読み), ｸﾞﾙｰﾌﾟ, MIN(ｸﾞﾙｰﾌﾟ読み) IS NULL, ｸﾞﾙｰﾌﾟ IS NULL FROM ") +
        T_MES + QStringLiteral(" GROUP BY ｸﾞﾙｰﾌﾟ ;"));
    // The rows come back as texts, so whether a value was NULL travels in two extra columns as
    // "1". noReading holds only where every step of the message lacks a reading, since MIN skips
    // NULL.
    struct Keyed
    {
        bool noReading, noName;
        ReadingKey reading;
        QString name;
        std::optional<ReadingKey> nameKey; // taken only where readings tie
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(rows.size()));
    for (const QStringList &r : rows)
        keyed.push_back({r.value(2) == QStringLiteral("1"), r.value(3) == QStringLiteral("1"),
                         readingKey(r.value(0)), r.value(1), std::nullopt});
    // As the engine orders them: a missing value first, then by the collation.
    const auto order = [](bool noA, const ReadingKey &a, bool noB, const ReadingKey &b) {
        // Gives a negative, zero or positive result; two missing values tie without a look at
        // their keys.
        if (noA != noB) return noA ? -1 : 1;
        return noA ? 0 : compareReadings(a, b);
    };
    const auto byReading = [&](const Keyed &a, const Keyed &b) {
        return order(a.noReading, a.reading, b.noReading, b.reading);
    };
    // Sorted by place: a key is copied, not moved, so the rows themselves stay put.
    std::vector<Keyed *> sorted;
    sorted.reserve(keyed.size());
    for (Keyed &k : keyed)
        sorted.push_back(&k);
    std::sort(sorted.begin(), sorted.end(),
              [&](const Keyed *a, const Keyed *b) { return byReading(*a, *b) < 0; });
    // Messages of one reading by their names. Names are mostly read once, so their
    // keys are made for these runs only.
    for (auto first = sorted.begin(); first != sorted.end();) {
        auto last = std::next(first);
        while (last != sorted.end() && byReading(**first, **last) == 0)
            ++last;
        // A run of one keeps its nameKey empty. In a longer run every key is filled before the
        // sort, because the comparison dereferences it without a test. With the readings あ, い, い
        // only the two い rows get name keys.
        if (std::distance(first, last) > 1) {
            for (auto k = first; k != last; ++k)
                (*k)->nameKey = readingKey((*k)->name);
            std::sort(first, last, [&](const Keyed *a, const Keyed *b) {
                return order(a->noName, *a->nameKey, b->noName, *b->nameKey) < 0;
            });
        }
        first = last;
    }
    QList<MessageListRow> list;
    list.reserve(qsizetype(sorted.size()));
    for (const Keyed *k : sorted)
        list.append({k->reading.text, k->name});
    return list;
}

std::optional<QString> messageReading(Database &db, const QString &group)
{
    // The first row is the one used: the others are not read.
    const auto rows = db.selectTexts(QStringLiteral("SELECT ｸﾞﾙｰﾌﾟ読み FROM ") + T_MES +
                                         QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? LIMIT 1 ;"),
                                     {group});
    if (rows.isEmpty()) return std::nullopt;
    return rows.first().value(0);
}

bool messageExists(Database &db, const QString &group)
{
    return !db.selectTexts(QStringLiteral("SELECT ｸﾞﾙｰﾌﾟ FROM ") + T_MES +
                               QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? LIMIT 1 ;"),
                           {group})
                .isEmpty();
}

long long stepCount(Database &db, const QString &group)
{
    const QList<QSqlRecord> rows = db.select(QStringLiteral("SELECT COUNT(*) AS CNT FROM ") +
                                                 T_MES + QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? ;"),
                                             {group});
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

// In SQL, NULL <> '' is not true, so rows with a NULL name are left out along with those of an
// empty name.
long long messageCount(Database &db)
{
    const QList<QSqlRecord> rows =
        db.select(QStringLiteral("SELECT COUNT(DISTINCT ｸﾞﾙｰﾌﾟ) AS CNT FROM ") + T_MES +
                  QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ <> '' ;"));
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

// Uses the same condition as messageCount, so the two agree, but stops at the first match instead
// of counting.
bool hasAnyMessage(Database &db)
{
    return !db.selectTexts(QStringLiteral("SELECT 1 FROM ") + T_MES +
                           QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ <> '' LIMIT 1 ;"))
                .isEmpty();
}

namespace {
// Every later step of the message moves by delta in one statement.
void shiftAfter(Database &db, const QString &group, const QString &order, int delta)
{
    // The condition compares 順番 as text, which works because the numbers have one width. The new
    // value is padded as in orderText: with delta 1, 0009 gives '0000' || 10, whose last four
    // characters are 0010. The row at `order` itself does not move.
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
        // The shift must come before the insert: the new row lies past `at` too and would be moved
        // along with the others.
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
        // Deleting 0002 of 0000 to 0005 turns 0003, 0004 and 0005 into 0002, 0003 and 0004.
        shiftAfter(db, group, order, -1);
        removed = true;
    });
    return removed;
}

// An unknown step matches no row, so nothing changes and the caller is not told.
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
        // All source rows are in memory before the first insert, so the new rows in the same table
        // cannot be read back as steps to copy. No sort is needed, since each row carries its own
        // 順番 over.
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
