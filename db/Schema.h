#pragma once

#include <QString>
#include <QStringList>

namespace vlq::schema {

// Column names. Every column of every table is TEXT.
QStringList partsColumns();          // the 97 columns of the component messages, in order
QStringList settingsColumns();       // 設定 and 設定2
QStringList settingsWritten();       // the columns an INSERT of a settings row names
QStringList scheduleColumns();
QStringList messageColumns();        // 暗示

// Columns of an older component-message layout (6 ... 11), in the order the
// conversion reads them.
QStringList layoutColumns(int layout);

inline QString itemColumn(int i) { return QStringLiteral("ﾒｯｾｰｼﾞ%1").arg(i, 2, 10, QChar(u'0')); }
inline QString pictureColumn(int i) { return QStringLiteral("絵%1").arg(i, 2, 10, QChar(u'0')); }
inline QString widthColumn(int i) { return QStringLiteral("W_絵%1").arg(i, 2, 10, QChar(u'0')); }
inline QString heightColumn(int i) { return QStringLiteral("H_絵%1").arg(i, 2, 10, QChar(u'0')); }
// The colours of a component message by their number: 0 渦1, 1 渦2, 2 text,
// 3 text background, 4 screen background.
QString colorColumn(int i);

// Statement pieces.
QString createTable(const QString &table, const QStringList &columns);
QString createTitleIndex(const QString &table);
// The index of 暗示 on (ｸﾞﾙｰﾌﾟ, 順番), made where missing: a message's steps are
// found without reading the others. No part of the layout: files without it work.
QString createStepIndex();
QString insertInto(const QString &table, const QStringList &columns); // with ? placeholders
QString selectColumns(const QStringList &columns);                   // "SELECT a,b,c"

// Sorting by a reading (読み, ｸﾞﾙｰﾌﾟ読み) uses the Japanese collation that every
// connection registers under this name.
inline constexpr char16_t kJapaneseCollation[] = u"JA";
QString orderByReading(const QString &column);

} // namespace vlq::schema
