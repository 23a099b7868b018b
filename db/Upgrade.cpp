#include "db/Upgrade.h"

#include "db/Database.h"
#include "db/DefaultData.h"
#include "db/Schema.h"
#include "db/Tables.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cerrno>
#include <stdexcept>
#include <unistd.h>

namespace vlq {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kShowTime = QStringLiteral("表示時間");
const QString kSound = QStringLiteral("音");
const QString kSoundInterval = QStringLiteral("演奏間隔");
const QString kLongestShowTime = QStringLiteral("60000");
const QString kSoundIntervalForOldSounds = QStringLiteral("5000");
const QString kNumberFunction = QStringLiteral("vlq_number");

// A problem the conversion finds itself; its text is already the reason shown.
class ConversionProblem : public std::runtime_error
{
public:
    explicit ConversionProblem(const QString &reason)
        : std::runtime_error(reason.toStdString()), m_reason(reason)
    {}
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

// How an old row becomes a row of the current layout, as the expressions of one
// INSERT ... SELECT: the rows never leave the engine. A column the old layout lacks
// gets its fixed value; 演奏間隔 is derived from the copied 音 instead, so that every
// layout goes through the same steps. A NULL reads as the empty text.
QString trimmed(const QString &column)
{
    return QStringLiteral("coalesce(trim(") + column + QStringLiteral("),'')");
}

QString fillFor(const QString &column)
{
    if (column.startsWith(QStringLiteral("W_"))) return QStringLiteral("'6435'");
    if (column.startsWith(QStringLiteral("H_"))) return QStringLiteral("'6345'");
    if (column == QStringLiteral("ﾃﾞｨｽｸ種別")) return QStringLiteral("'0'");
    return QStringLiteral("''"); // 絵nn and 音: no picture, no sound
}

QStringList rowRule(int layout)
{
    const QStringList old = schema::layoutColumns(layout);
    QStringList values;
    for (const QString &column : schema::partsColumns()) {
        if (column == kShowTime) {
            values << QStringLiteral("CASE WHEN ") + kNumberFunction + QChar(u'(') + column +
                          QStringLiteral(") > 60000 THEN '") + kLongestShowTime +
                          QStringLiteral("' ELSE ") + trimmed(column) + QStringLiteral(" END");
        } else if (column == kSoundInterval && !old.contains(kSoundInterval)) {
            values << QStringLiteral("CASE WHEN ") +
                          (old.contains(kSound) ? trimmed(kSound) : QStringLiteral("''")) +
                          QStringLiteral(" = '' THEN '' ELSE '") + kSoundIntervalForOldSounds +
                          QStringLiteral("' END");
        } else {
            values << (old.contains(column) ? trimmed(column) : fillFor(column));
        }
    }
    return values;
}

// The stored number rule inside statements: the value of the leading number of a text.
void numberOf(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto *text = static_cast<const QChar *>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    sqlite3_result_double(context, text ? textToNumber(QString(text, bytes / 2)) : 0.0);
}

void registerNumberFunction(Database &db)
{
    sqlite3 *h = db.nativeHandle();
    if (!h) throw SqlError(QStringLiteral("no SQLite handle"));
    const QByteArray name = kNumberFunction.toUtf8();
    if (sqlite3_create_function(h, name.constData(), 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                                nullptr, numberOf, nullptr, nullptr) != SQLITE_OK)
        throw SqlError(QStringLiteral("cannot register ") + kNumberFunction);
}

bool settingsReplaced(int layout)
{
    return layout <= 8;
}

QStringList tablesCreated(int layout)
{
    QStringList tables{T_PARTS, T_MES};
    if (settingsReplaced(layout)) tables << T_SET2 << T_SCHED;
    return tables;
}

QString readOld(int layout)
{
    return schema::selectColumns(schema::layoutColumns(layout)) + QStringLiteral(" FROM ") +
           T_OLD_N(layout) + QStringLiteral(" ORDER BY 読み ;");
}

QSqlDatabase connection(const Database &db)
{
    return QSqlDatabase::database(db.connectionName(), false);
}

// Rows that can be chosen: a title that is not empty once trimmed.
const QString kHasTitle =
    QStringLiteral(" WHERE ") + trimmed(QStringLiteral("ﾀｲﾄﾙ")) + QStringLiteral(" <> ''");

// Returns how many rows were left out for an empty title.
long long convert(Database &db, int layout)
{
    const QString oldTable = T_OLD_N(layout);

    // Index names are schema-wide: the old ﾀｲﾄﾙ has to go before the new one is made.
    const auto oldIndex = db.select(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ? AND "
                       "tbl_name = ? ;"),
        {QStringLiteral("ﾀｲﾄﾙ"), oldTable});
    if (!oldIndex.isEmpty()) db.exec(QStringLiteral("DROP INDEX ﾀｲﾄﾙ ;"));

    MK_PARTS(db);
    ADD_SAMPLES(db);

    // Rows without a title cannot be chosen anywhere; they stay in the kept copy only.
    const auto untitled =
        db.select(QStringLiteral("SELECT COUNT(*) FROM ") + oldTable + QStringLiteral(" WHERE ") +
                  trimmed(QStringLiteral("ﾀｲﾄﾙ")) + QStringLiteral(" = '' ;"));
    const long long leftOut = untitled.isEmpty() ? 0 : untitled.first().value(0).toLongLong();

    // The samples' titles are the new samples' own; the old rows of those names give way.
    QVariantList samples;
    QStringList marks;
    for (const QString &title : sampleTitles()) {
        samples << title;
        marks << QStringLiteral("?");
    }
    const QString chosen = kHasTitle + QStringLiteral(" AND trim(ﾀｲﾄﾙ) NOT IN (") +
                           marks.join(u',') + QStringLiteral(")");
    registerNumberFunction(db);
    // The old rows stay in the kept copy, so zeroing their pages protects nothing; and
    // the whole conversion fits in the page cache of this one connection.
    db.exec(QStringLiteral("PRAGMA secure_delete = FAST ;"));
    db.exec(QStringLiteral("PRAGMA cache_size = -32768 ;"));
    // Rows go in the order of 読み. Sorting whole rows is slow; their positions sorted
    // into a temporary table are read in order instead.
    db.exec(QStringLiteral("CREATE TEMP TABLE vlq_order AS SELECT rowid AS old_row FROM ") +
            oldTable + QStringLiteral(" ORDER BY 読み ;"));
    try {
        db.exec(QStringLiteral("INSERT INTO ") + T_PARTS + QStringLiteral(" (") +
                    schema::partsColumns().join(u',') + QStringLiteral(") SELECT ") +
                    rowRule(layout).join(u',') +
                    QStringLiteral(" FROM temp.vlq_order CROSS JOIN ") + oldTable +
                    QStringLiteral(" ON ") + oldTable + QStringLiteral(".rowid = old_row") +
                    chosen + QStringLiteral(" ORDER BY temp.vlq_order.rowid ;"),
                samples);
    } catch (const SqlError &) {
        // The old index told "A" from " A "; once trimmed they clash on the new one.
        const auto same = db.select(QStringLiteral("SELECT trim(ﾀｲﾄﾙ) FROM ") + oldTable + chosen +
                                        QStringLiteral(" GROUP BY trim(ﾀｲﾄﾙ) HAVING COUNT(*) > 1 "
                                                       "ORDER BY trim(ﾀｲﾄﾙ) LIMIT 1 ;"),
                                    samples);
        if (same.isEmpty()) throw;
        throw ConversionProblem(QStringLiteral("空白を除くと同じﾀｲﾄﾙ「") +
                                same.first().value(0).toString() +
                                QStringLiteral("」の構成ﾒｯｾｰｼﾞが2つあります"));
    }

    db.exec(QStringLiteral("DROP TABLE temp.vlq_order ;"));
    db.exec(QStringLiteral("DROP TABLE ") + oldTable + QStringLiteral(" ;"));
    // A catalogue row that spells the table another way survives the drop and would
    // point at freed pages once committed: such a file is damaged, keep it as it was.
    const auto stale =
        db.select(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE "
                                 "name = ? COLLATE NOCASE OR tbl_name = ? COLLATE NOCASE ;"),
                  {oldTable, oldTable});
    if (stale.isEmpty() || stale.first().value(0).toLongLong() != 0)
        throw ConversionProblem(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽの目録が壊れています(") + oldTable +
                                QStringLiteral(")"));

    if (settingsReplaced(layout)) {
        if (db.hasTable(T_SET))
            db.exec(QStringLiteral("DROP TABLE ") + T_SET + QStringLiteral(" ;"));
        MK_SET(db);
        MK_SET2(db);
        MK_SCHED(db);
    }
    MK_MES(db);
    return leftOut;
}

// Names the cause after the rollback; a table in the way is the likely one.
QString explain(Database &db, int layout, const SqlError &error)
{
    try {
        for (const QString &table : tablesCreated(layout)) {
            if (db.hasTable(table))
                return QStringLiteral("ﾃｰﾌﾞﾙ ") + table + QStringLiteral(" がすでにあります");
        }
    } catch (const SqlError &) {
        // Fall back to the engine's own words.
    }
    return QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽの処理に失敗しました: ") + error.text();
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    if (fa.size() != fb.size()) return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(kChunk);
        if (x.isEmpty() || x != fb.read(kChunk)) return false;
    }
    return true;
}

// Writes the whole file to disk before it counts as a copy.
bool copyBytes(const QString &from, const QString &to)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) return false;
    }
    return out.flush() && ::fsync(out.handle()) == 0;
}

// Gives the finished copy its name, never replacing a file of that name.
bool placeCopy(const QString &partial, const QString &copy)
{
    if (::link(QFile::encodeName(partial).constData(), QFile::encodeName(copy).constData()) == 0) {
        QFile::remove(partial);
        return true;
    }
    if (errno == EEXIST) return false;
    return QFile::rename(partial, copy); // a file system without hard links
}

// The copy of the file before its conversion: file.bak, or file.bak2, ... when an
// earlier one is of another file. A copy that an interrupted conversion left behind
// is this very file, byte for byte: it is taken again. A copy whose writing was cut
// off is only ever the partial file, which goes. So one original has one copy,
// however often its conversion is interrupted. made: the copy was written now.
bool keepCopy(const QString &file, QString &copy, bool &made)
{
    made = false;
    const QString partial = file + QStringLiteral(".bak.partial");
    QFile::remove(partial);
    QString firstFree;
    for (int i = 1; i < 1000; ++i) {
        const QString name =
            file + QStringLiteral(".bak") + (i == 1 ? QString() : QString::number(i));
        if (!QFileInfo(name).exists() && !QFileInfo(name).isSymLink()) {
            if (firstFree.isEmpty()) firstFree = name;
            continue;
        }
        if (sameBytes(name, file)) {
            copy = name;
            return true;
        }
    }
    copy = firstFree.isEmpty() ? file + QStringLiteral(".bak") : firstFree;
    if (firstFree.isEmpty() || !copyBytes(file, partial) || !placeCopy(partial, copy)) {
        QFile::remove(partial);
        return false;
    }
    made = true;
    return true;
}

// The copy could not be made: nothing is changed.
struct CopyRefused
{
};

} // namespace

void UPGRADE_LAYOUT(int n, std::unique_ptr<Database> &db, int &result)
{
    result = kNotThisLayout;
    if (!db || n < 6 || n > 11) return;

    // SQLite refuses to compile a statement naming a missing table or column, so
    // only a table with every column of the layout is taken for it. Compiling is
    // enough: running it would sort the whole old table once more.
    {
        QSqlQuery probe(connection(*db));
        if (!probe.prepare(readOld(n))) return;
    }

    const QString file = db->fileName();
    QString copy;
    bool madeCopy = false;
    QString reason;
    long long leftOut = 0;
    bool busy = false;
    try {
        // The write lock comes first: from then on nobody else changes the file, so the
        // copy is the file as it is converted.
        db->transaction(
            [&] {
                if (!keepCopy(file, copy, madeCopy)) throw CopyRefused{};
                leftOut = convert(*db, n);
            },
            Database::Begin::Immediate);
    } catch (const CopyRefused &) {
        db.reset();
        MsgBox(DB_FILE + QStringLiteral("の変換前の控え ") + copy +
               QStringLiteral(" を作成できないため終了します(ﾌｧｲﾙは変更していません)"));
        result = kUpgradeFailed;
        return;
    } catch (const ConversionProblem &e) {
        reason = e.reason();
    } catch (const SqlError &e) {
        if (e.busy())
            busy = true;
        else
            reason = explain(*db, n, e);
    }
    db.reset();

    if (busy || !reason.isEmpty()) {
        // The file is as it was: a copy made for this attempt would only pile up.
        if (madeCopy) QFile::remove(copy);
    }
    if (busy) {
        result = kUpgradeBusy;
        return;
    }
    if (!reason.isEmpty()) {
        MsgBox(DB_FILE +
               QStringLiteral("を新しい形式に変換できないため終了します(ﾌｧｲﾙは変更していません)") +
               kCrLf + QStringLiteral("原因: ") + reason);
        result = kUpgradeFailed;
        return;
    }
    if (leftOut > 0) {
        MsgBox(DB_FILE + QStringLiteral("を新しい形式に変換しました") + kCrLf +
               QStringLiteral("ﾀｲﾄﾙが空の構成ﾒｯｾｰｼﾞ ") + QString::number(leftOut) +
               QStringLiteral(" 件は選択できないため変換していません(変換前の控え ") + copy +
               QStringLiteral(" に残っています)"));
    }
    result = kUpgraded;
}

int IS_SAMPLE(const QString &title)
{
    return sampleTitles().contains(trimBlanks(title)) ? 1 : 0;
}

} // namespace vlq
