#pragma once

// The component messages (Velq12): one decoder of their rows, and the statements
// that read and change them.

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <optional>

namespace vlq {

class Database;

// A row of Velq12, each column's text without the blanks at its ends (NULL reads
// as empty). Numbers stay texts: each reader converts what it uses.
struct PartRow
{
    QString reading;                  // 読み
    QString title;                    // ﾀｲﾄﾙ
    QString sizeMin;                  // 文字ｻｲｽﾞMIN
    QString sizeMax;                  // 文字ｻｲｽﾞMAX
    QString interval;                 // 表示間隔
    QString time;                     // 表示時間
    std::array<QString, 5> colors;    // by schema::colorColumn's numbers
    std::array<QString, 20> items;    // ﾒｯｾｰｼﾞnn
    std::array<QString, 20> pictures; // 絵nn: "1" a picture
    std::array<QString, 20> widths;   // W_絵nn
    std::array<QString, 20> heights;  // H_絵nn
    QString discKind;                 // ﾃﾞｨｽｸ種別
    QString sound;                    // 音
    QString soundInterval;            // 演奏間隔
    QString spiralGradation;          // 渦ｸﾞﾗﾃﾞｰｼｮﾝ
    QString gradationStep;            // ｸﾞﾗﾃﾞｰｼｮﾝ間隔
    QString messageGradation;         // ﾒｯｾｰｼﾞｸﾞﾗﾃﾞｰｼｮﾝ
};

// The one decoder of a row read with the full column list.
PartRow decodePart(const QSqlRecord &row);

// The row of the title (nullopt when there is none). Throws SqlError.
std::optional<PartRow> findPart(Database &db, const QString &title);
bool partExists(Database &db, const QString &title);

// The titles in the Japanese order of the reading, then by the title's code points;
// rows without a title are left out (they cannot be chosen).
QStringList partTitles(Database &db);

// The values are in the order of schema::partsColumns().
void insertPart(Database &db, const QVariantList &values);
void updatePart(Database &db, const QString &title, const QVariantList &values);
void deletePart(Database &db, const QString &title);

} // namespace vlq
