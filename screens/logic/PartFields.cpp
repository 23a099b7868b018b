#include "screens/logic/PartFields.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "platform/TextRules.h"

namespace vlq {

namespace {

// An option index outside its group selects the first option.
int optionIndex(const QSqlRecord &row, const QString &column)
{
    const long long v = roundHalfEven(fieldNumber(row, column));
    return v >= 0 && v <= 2 ? int(v) : 0;
}

} // namespace

PartFields fieldsFromRecord(const QSqlRecord &row)
{
    PartFields f;
    f.reading = fieldText(row, QStringLiteral("読み"));
    f.title = fieldText(row, QStringLiteral("ﾀｲﾄﾙ"));
    f.sizeMin = fieldText(row, QStringLiteral("文字ｻｲｽﾞMIN"));
    f.sizeMax = fieldText(row, QStringLiteral("文字ｻｲｽﾞMAX"));
    f.interval = fieldText(row, QStringLiteral("表示間隔"));
    f.time = fieldText(row, QStringLiteral("表示時間"));
    for (int c = 0; c < 5; ++c)
        f.colors[std::size_t(c)] = roundHalfEven(fieldNumber(row, schema::colorColumn(c)));
    for (int i = 0; i < 20; ++i) {
        const auto k = std::size_t(i);
        f.items[k] = fieldText(row, schema::itemColumn(i));
        f.pictures[k] = fieldNumber(row, schema::pictureColumn(i)) == 1;
        f.widths[k] = fieldText(row, schema::widthColumn(i));
        f.heights[k] = fieldText(row, schema::heightColumn(i));
    }
    f.discKind = optionIndex(row, QStringLiteral("ﾃﾞｨｽｸ種別"));
    f.spiralGradation = optionIndex(row, QStringLiteral("渦ｸﾞﾗﾃﾞｰｼｮﾝ"));
    f.messageGradation = optionIndex(row, QStringLiteral("ﾒｯｾｰｼﾞｸﾞﾗﾃﾞｰｼｮﾝ"));
    f.speed = fieldText(row, QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔"));
    f.sound = fieldText(row, QStringLiteral("音"));
    f.soundInterval = fieldText(row, QStringLiteral("演奏間隔"));
    return f;
}

PackedItems packItems(const PartFields &fields)
{
    PackedItems p;
    std::size_t next = 0;
    for (std::size_t i = 0; i < 20; ++i) {
        // A field of blanks only still takes a position.
        if (fields.items.at(i).isEmpty()) continue;
        p.texts[next] = trimBlanks(fields.items.at(i));
        p.flags[next] = fields.pictures.at(i) ? QStringLiteral("1") : QStringLiteral("0");
        // An item never sized (a picture typed by hand) takes the size the
        // stored form names for "not set", so that the display can show it.
        const QString w = trimBlanks(fields.widths.at(i)), h = trimBlanks(fields.heights.at(i));
        p.widths[next] = w.isEmpty() ? QStringLiteral("6435") : w;
        p.heights[next] = h.isEmpty() ? QStringLiteral("6345") : h;
        ++next;
    }
    return p;
}

QVariantList storedValues(const PartFields &f)
{
    const PackedItems p = packItems(f);
    QVariantList v;
    v.reserve(97);
    v << trimBlanks(f.reading) << trimBlanks(f.title) << trimBlanks(f.sizeMin)
      << trimBlanks(f.sizeMax) << trimBlanks(f.interval) << trimBlanks(f.time)
      << numText(f.colors[kScreenBack]) << numText(f.colors[kDisc1]) << numText(f.colors[kDisc2])
      << numText(f.colors[kMessageBack]) << numText(f.colors[kMessageText]);
    for (const auto *series : {&p.texts, &p.flags, &p.widths, &p.heights})
        for (const QString &s : *series)
            v << (s.isNull() ? QStringLiteral("") : s);
    v << numText(f.discKind) << trimBlanks(f.sound) << trimBlanks(f.soundInterval)
      << numText(f.spiralGradation) << trimBlanks(f.speed) << numText(f.messageGradation);
    return v;
}

} // namespace vlq
