/*
 * Holds the column lists of the tables and builds SQL text from them; nothing here runs a
 * statement. The component message list is assembled from fixed columns at both ends and numbered
 * series between them, depending on the layout. Table and column names are joined in as they are,
 * because SQL placeholders can stand for values only, so callers must pass known names.
 */
#include "db/Schema.h"

#include "db/Tables.h"

namespace vlq::schema {

namespace {
QStringList leading()
{
    return {QStringLiteral("読み"),        QStringLiteral("ﾀｲﾄﾙ"),     QStringLiteral("文字ｻｲｽﾞMIN"),
            QStringLiteral("文字ｻｲｽﾞMAX"), QStringLiteral("表示間隔"), QStringLiteral("表示時間"),
            QStringLiteral("画面背景色"),  QStringLiteral("渦1色"),    QStringLiteral("渦2色"),
            QStringLiteral("ﾒｯｾｰｼﾞ背景色"), QStringLiteral("ﾒｯｾｰｼﾞ文字色")};
}

QStringList trailing()
{
    return {QStringLiteral("渦ｸﾞﾗﾃﾞｰｼｮﾝ"), QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔"),
            QStringLiteral("ﾒｯｾｰｼﾞｸﾞﾗﾃﾞｰｼｮﾝ")};
}

// Numbers run from 00 to 19, matching the 20 slots of PartRow's arrays.
void appendSeries(QStringList &out, QString (*name)(int))
{
    for (int i = 0; i < 20; ++i)
        out << name(i);
}
} // namespace

// This numbering differs from the column order in leading(), where 画面背景色 comes first; the two must
// not be swapped for each other. A number outside 0 to 4 gives a null name.
QString colorColumn(int i)
{
    static const QString columns[5] = {
        QStringLiteral("渦1色"), QStringLiteral("渦2色"), QStringLiteral("ﾒｯｾｰｼﾞ文字色"),
        QStringLiteral("ﾒｯｾｰｼﾞ背景色"), QStringLiteral("画面背景色")};
    return i >= 0 && i < 5 ? columns[i] : QString();
}

// Each test adds what a layout brought in, but the columns keep their place in the row: ﾃﾞｨｽｸ種別
// (from 9) stands before 音 (from 8). Layout 6 gives 11 + 20 + 3 = 34 columns, layout 7 gives 54,
// layout 10 gives 96.
QStringList layoutColumns(int layout)
{
    QStringList cols = leading();
    appendSeries(cols, itemColumn);
    if (layout >= 7)
        appendSeries(cols, pictureColumn);
    if (layout >= 10) {
        appendSeries(cols, widthColumn);
        appendSeries(cols, heightColumn);
    }
    if (layout >= 9)
        cols << QStringLiteral("ﾃﾞｨｽｸ種別");
    if (layout >= 8)
        cols << QStringLiteral("音");
    if (layout >= 11)
        cols << QStringLiteral("演奏間隔");
    cols << trailing();
    return cols;
}

QStringList partsColumns()
{
    // No test above asks for more than 11, so 12 yields the same 97 columns as layout 11.
    static const QStringList cols = layoutColumns(12);
    return cols;
}

QStringList settingsColumns()
{
    return {QStringLiteral("ﾀｲﾄﾙ"),  QStringLiteral("S_LEFT"),   QStringLiteral("S_TOP"),
            QStringLiteral("WIDTH"), QStringLiteral("HEIGHT"),   QStringLiteral("SCHEDULE"),
            QStringLiteral("MES")};
}

// Drops ﾀｲﾄﾙ by position, so it has to stay first in settingsColumns.
QStringList settingsWritten() { return settingsColumns().mid(1); }

QStringList scheduleColumns()
{
    return {QStringLiteral("ｽｹｼﾞｭｰﾙ名"), QStringLiteral("ﾀｲﾄﾙ"), QStringLiteral("開始"),
            QStringLiteral("終了")};
}

QStringList messageColumns()
{
    return {QStringLiteral("ｸﾞﾙｰﾌﾟ読み"), QStringLiteral("ｸﾞﾙｰﾌﾟ"), QStringLiteral("順番"),
            QStringLiteral("ﾒｯｾｰｼﾞ"), QStringLiteral("時間")};
}

QString createTable(const QString &table, const QStringList &columns)
{
    QStringList defs;
    defs.reserve(columns.size());
    for (const QString &c : columns)
        defs << c + QStringLiteral(" TEXT");
    return QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" ( ") +
           defs.join(QChar(u',')) + QStringLiteral(" ) ;");
}

QString createTitleIndex(const QString &table)
{
    // The index has the same name whatever the table, and SQLite keeps index names unique per
    // database: an older index of this name must be dropped first.
    return QStringLiteral("CREATE UNIQUE INDEX ﾀｲﾄﾙ ON ") + table + QStringLiteral(" ( ﾀｲﾄﾙ  ) ;");
}

QString createStepIndex()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS 暗示_順番 ON ") + T_MES +
           QStringLiteral(" ( ｸﾞﾙｰﾌﾟ, 順番 ) ;");
}

QString insertInto(const QString &table, const QStringList &columns)
{
    // One mark per column, so the bound values must match the list in number and order; three
    // columns give "?,?,?".
    QStringList marks(columns.size(), QStringLiteral("?"));
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" ( ") +
           columns.join(QChar(u',')) + QStringLiteral(" ) VALUES ( ") + marks.join(QChar(u',')) +
           QStringLiteral(" );");
}

QString selectColumns(const QStringList &columns)
{
    // Ends after the columns; the caller adds FROM and the rest.
    return QStringLiteral("SELECT ") + columns.join(QChar(u','));
}

QString orderByReading(const QString &column)
{
    // Fails on a connection where the collation is not registered.
    return QStringLiteral(" ORDER BY ") + column + QStringLiteral(" COLLATE ") +
           QString::fromUtf16(kJapaneseCollation);
}

} // namespace vlq::schema
