/*
 * Reads and changes the component message rows through the one column list of
 * schema::partsColumns, so SELECT, INSERT and UPDATE agree on columns and order. Lookups by title
 * share rowsOf and decode by column name; partTitles reads just reading and title and sorts them
 * in the program. The writers take their values in the list's order, where the title is second.
 */
#include "db/Parts.h"

#include "db/Database.h"
#include "db/ReadingOrder.h"
#include "db/Schema.h"
#include "db/Tables.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <vector>

namespace vlq {

namespace {

QString whereTitle()
{
    return QStringLiteral(" WHERE ﾀｲﾄﾙ = ? ;");
}

QList<QSqlRecord> rowsOf(Database &db, const QString &title)
{
    return db.select(schema::selectColumns(schema::partsColumns()) + QStringLiteral(" FROM ") +
                         T_PARTS + whereTitle(),
                     {title});
}

} // namespace

// Fields are fetched by name, not position, so the order of the SELECT does not matter, but the
// row must carry the full column list.
PartRow decodePart(const QSqlRecord &row)
{
    const auto text = [&](const char16_t *column) {
        return fieldText(row, QString::fromUtf16(column));
    };
    PartRow p;
    p.reading = text(u"読み");
    p.title = text(u"ﾀｲﾄﾙ");
    p.sizeMin = text(u"文字ｻｲｽﾞMIN");
    p.sizeMax = text(u"文字ｻｲｽﾞMAX");
    p.interval = text(u"表示間隔");
    p.time = text(u"表示時間");
    for (std::size_t c = 0; c < p.colors.size(); ++c)
        p.colors[c] = fieldText(row, schema::colorColumn(int(c)));
    // The four series share the index: items[3], pictures[3], widths[3] and heights[3] describe
    // the same item.
    for (std::size_t i = 0; i < 20; ++i) {
        p.items[i] = fieldText(row, schema::itemColumn(int(i)));
        p.pictures[i] = fieldText(row, schema::pictureColumn(int(i)));
        p.widths[i] = fieldText(row, schema::widthColumn(int(i)));
        p.heights[i] = fieldText(row, schema::heightColumn(int(i)));
    }
    p.discKind = text(u"ﾃﾞｨｽｸ種別");
    p.sound = text(u"音");
    p.soundInterval = text(u"演奏間隔");
    p.spiralGradation = text(u"渦ｸﾞﾗﾃﾞｰｼｮﾝ");
    p.gradationStep = text(u"ｸﾞﾗﾃﾞｰｼｮﾝ間隔");
    p.messageGradation = text(u"ﾒｯｾｰｼﾞｸﾞﾗﾃﾞｰｼｮﾝ");
    return p;
}

std::optional<PartRow> findPart(Database &db, const QString &title)
{
    const auto rows = rowsOf(db, title);
    if (rows.isEmpty()) return std::nullopt;
    return decodePart(rows.first());
}

bool partExists(Database &db, const QString &title)
{
    return !rowsOf(db, title).isEmpty();
}

QStringList partTitles(Database &db)
{
    const auto rows = db.selectTexts(QStringLiteral("SELECT 読み, ﾀｲﾄﾙ, 読み IS NULL FROM ") +
                                     T_PARTS + QStringLiteral(" ;"));
    struct Keyed
    {
        // Asked of the engine as its own column, so that a NULL reading stays distinct from an
        // empty one.
        bool noReading;
        ReadingKey reading;
        QByteArray title; // the engine's own order of texts: their UTF-8 bytes
        QString shown;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(rows.size()));
    for (const QStringList &r : rows)
        keyed.push_back({r.value(2) == QStringLiteral("1"), readingKey(r.value(0)),
                         r.value(1).toUtf8(), r.value(1)});
    // Sorted by place: a key is copied, not moved, so the rows themselves stay put.
    std::vector<const Keyed *> order;
    // The pointers stay valid because keyed is complete by now and does not grow again.
    order.reserve(keyed.size());
    for (const Keyed &k : keyed)
        order.push_back(&k);
    // NULL readings come first, as SQLite sorts NULLs, and are ordered among themselves by title.
    // An empty reading is not NULL and goes through the collation like the others.
    std::sort(order.begin(), order.end(), [](const Keyed *a, const Keyed *b) {
        if (a->noReading != b->noReading) return a->noReading;
        if (!a->noReading) {
            const int r = compareReadings(a->reading, b->reading);
            if (r != 0) return r < 0;
        }
        return a->title < b->title;
    });
    QStringList titles;
    titles.reserve(qsizetype(order.size()));
    for (const Keyed *k : order) {
        // Trimmed after sorting, so blanks at the ends still count in the order; a title of blanks
        // alone is dropped here.
        const QString title = trimBlanks(k->shown);
        if (!title.isEmpty()) titles << title;
    }
    return titles;
}

void insertPart(Database &db, const QVariantList &values)
{
    db.exec(schema::insertInto(T_PARTS, schema::partsColumns()), values);
}

// The title names the row as it is stored now, while the values carry the title it will have, so
// this also renames a row.
void updatePart(Database &db, const QString &title, const QVariantList &values)
{
    QStringList sets;
    for (const QString &c : schema::partsColumns())
        sets << c + QStringLiteral(" = ?");
    // The WHERE placeholder comes after those of SET, so the old title is bound last: 97 values,
    // then the title as the 98th.
    db.exec(QStringLiteral("UPDATE ") + T_PARTS + QStringLiteral(" SET ") +
                sets.join(QStringLiteral(", ")) + whereTitle(),
            QVariantList(values) << title);
}

void deletePart(Database &db, const QString &title)
{
    db.exec(QStringLiteral("DELETE FROM ") + T_PARTS + whereTitle(), {title});
}

} // namespace vlq
