#pragma once

// The Japanese order of readings (読み, ｸﾞﾙｰﾌﾟ読み): the locale's collation, then
// the code units, so that equal-sounding readings still keep one order. The
// engine's collation JA compares this way; a list sorted in the program takes a
// key once per row instead of a collator call per comparison.

#include <QCollatorSortKey>
#include <QString>

namespace vlq {

struct ReadingKey
{
    QCollatorSortKey key;
    QString text;
};

ReadingKey readingKey(const QString &text);

// <0, 0, >0 as a before, equal to, after b.
int compareReadings(const ReadingKey &a, const ReadingKey &b);
int compareReadings(QStringView a, QStringView b);

} // namespace vlq
