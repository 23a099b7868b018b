/*
 * Converts between a stored row, whose values are text, and the PartFields that the form edits.
 * fieldsFromRow() reads a row and tolerates odd numbers; storedValues() goes back, using
 * packItems() to close the gaps between the items.
 */
#include "screens/logic/PartFields.h"

#include "db/Parts.h"
#include "platform/TextRules.h"

namespace vlq {

namespace {

// An option index outside its group selects the first option.
int optionIndex(const QString &text)
{
    // "2" gives 2, while "5" or "-1" gives 0, so the result can be used as a button id.
    const long long v = roundHalfEven(textToNumber(text));
    return v >= 0 && v <= 2 ? int(v) : 0;
}

} // namespace

PartFields fieldsFromRow(const PartRow &row)
{
    PartFields f;
    f.reading = row.reading;
    f.title = row.title;
    f.sizeMin = row.sizeMin;
    f.sizeMax = row.sizeMax;
    f.interval = row.interval;
    f.time = row.time;
    for (std::size_t c = 0; c < 5; ++c)
        f.colors[c] = roundHalfEven(textToNumber(row.colors.at(c)));
    for (std::size_t i = 0; i < 20; ++i) {
        f.items[i] = row.items.at(i);
        // Only the value 1 counts as ticked.
        f.pictures[i] = textToNumber(row.pictures.at(i)) == 1;
        f.widths[i] = row.widths.at(i);
        f.heights[i] = row.heights.at(i);
    }
    f.discKind = optionIndex(row.discKind);
    f.spiralGradation = optionIndex(row.spiralGradation);
    f.messageGradation = optionIndex(row.messageGradation);
    f.speed = row.gradationStep;
    f.sound = row.sound;
    f.soundInterval = row.soundInterval;
    return f;
}

PackedItems packItems(const PartFields &fields)
{
    PackedItems p;
    // next advances only for items that are kept: texts in fields 0, 3 and 7 end up in positions
    // 0, 1 and 2. Flag, width and height move along with their text.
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
    // 11 single values, 4 series of 20 and 6 more make 97. The list carries no names, so a value
    // is known by its position alone and the order must not change.
    v.reserve(97);
    v << trimBlanks(f.reading) << trimBlanks(f.title) << trimBlanks(f.sizeMin)
      << trimBlanks(f.sizeMax) << trimBlanks(f.interval) << trimBlanks(f.time)
      << numText(f.colors[kScreenBack]) << numText(f.colors[kDisc1]) << numText(f.colors[kDisc2])
      << numText(f.colors[kMessageBack]) << numText(f.colors[kMessageText]);
    // Unused positions hold null strings, which Qt would bind as NULL; they are stored as empty
    // text instead.
    for (const auto *series : {&p.texts, &p.flags, &p.widths, &p.heights})
        for (const QString &s : *series)
            v << (s.isNull() ? QStringLiteral("") : s);
    v << numText(f.discKind) << trimBlanks(f.sound) << trimBlanks(f.soundInterval)
      << numText(f.spiralGradation) << trimBlanks(f.speed) << numText(f.messageGradation);
    return v;
}

} // namespace vlq
