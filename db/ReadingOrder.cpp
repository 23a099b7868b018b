/*
 * Orders readings by one shared Japanese collator, either through prepared keys or directly on the
 * texts. Sharing it keeps both ways in agreement.
 */
#include "db/ReadingOrder.h"

#include <QCollator>
#include <QLocale>

namespace vlq {

namespace {

const QCollator &collator()
{
    static const QCollator c = [] {
        QCollator j{QLocale(QLocale::Japanese, QLocale::Japan)};
        j.setCaseSensitivity(Qt::CaseSensitive);
        return j;
    }();
    return c;
}

} // namespace

ReadingKey readingKey(const QString &text)
{
    return {collator().sortKey(text), text};
}

int compareReadings(const ReadingKey &a, const ReadingKey &b)
{
    const int r = a.key.compare(b.key);
    // Zero here means equal for the collator only; the code units then decide, so different texts
    // never compare equal.
    if (r != 0) return r;
    return a.text.compare(b.text);
}

int compareReadings(QStringView a, QStringView b)
{
    const int r = collator().compare(a, b);
    if (r != 0) return r;
    return a.compare(b);
}

} // namespace vlq
