#include "db/Upgrade.h"

#include "app/SetCore.h"
#include "db/Database.h"
#include "db/DefaultData.h"
#include "db/Schema.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <stdexcept>

namespace vlq {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kShowTime = QStringLiteral("表示時間");
const QString kSound = QStringLiteral("音");
const QString kSoundInterval = QStringLiteral("演奏間隔");
const QString kLongestShowTime = QStringLiteral("60000");
const QString kSoundIntervalForOldSounds = QStringLiteral("5000");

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

// How an old row becomes a row of the current layout. A column the old layout
// lacks gets its fixed value; 演奏間隔 is derived from the copied 音 instead, so
// that every layout goes through the same steps.
class RowRule
{
public:
    explicit RowRule(int layout)
    {
        const QStringList old = schema::layoutColumns(layout);
        const QStringList current = schema::partsColumns();
        for (const QString &column : current) {
            const int source = int(old.indexOf(column));
            m_source << source;
            m_fill << (source < 0 ? fillFor(column) : QString());
        }
        m_title = int(current.indexOf(QStringLiteral("ﾀｲﾄﾙ")));
        m_showTime = int(current.indexOf(kShowTime));
        m_sound = int(current.indexOf(kSound));
        m_soundInterval = int(current.indexOf(kSoundInterval));
        m_intervalFromSound = !old.contains(kSoundInterval);
    }

    int titleIndex() const { return m_title; }

    // The current row of the old table's query, read by position.
    QVariantList convert(const QSqlQuery &old) const
    {
        QVariantList values;
        values.reserve(m_source.size());
        for (qsizetype i = 0; i < m_source.size(); ++i) {
            const int source = m_source.at(i);
            values << (source >= 0 ? trimBlanks(old.value(source).toString()) : m_fill.at(i));
        }
        if (textToNumber(values.at(m_showTime).toString()) > 60000)
            values[m_showTime] = kLongestShowTime;
        if (m_intervalFromSound) {
            values[m_soundInterval] =
                values.at(m_sound).toString().isEmpty() ? QString() : kSoundIntervalForOldSounds;
        }
        return values;
    }

private:
    static QString fillFor(const QString &column)
    {
        if (column.startsWith(QStringLiteral("W_"))) return QStringLiteral("6435");
        if (column.startsWith(QStringLiteral("H_"))) return QStringLiteral("6345");
        if (column == QStringLiteral("ﾃﾞｨｽｸ種別")) return QStringLiteral("0");
        return {}; // 絵nn and 音: no picture, no sound
    }

    QList<int> m_source;
    QStringList m_fill;
    int m_title = 0;
    int m_showTime = 0;
    int m_sound = 0;
    int m_soundInterval = 0;
    bool m_intervalFromSound = false;
};

bool settingsReplaced(int layout)
{
    return layout <= 8;
}

QStringList tablesCreated(int layout)
{
    QStringList tables{G.T_PARTS, G.T_MES};
    if (settingsReplaced(layout)) tables << G.T_SET2 << G.T_SCHED;
    return tables;
}

QString readOld(int layout)
{
    return schema::selectColumns(schema::layoutColumns(layout)) + QStringLiteral(" FROM ") +
           G.T_OLD_N(layout) + QStringLiteral(" ORDER BY 読み ;");
}

QSqlDatabase connection(const Database &db)
{
    return QSqlDatabase::database(db.connectionName(), false);
}

void convert(Database &db, int layout)
{
    const QString oldTable = G.T_OLD_N(layout);

    // Index names are schema-wide: the old ﾀｲﾄﾙ has to go before the new one is made.
    const auto oldIndex = db.select(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ? AND "
                       "tbl_name = ? ;"),
        {QStringLiteral("ﾀｲﾄﾙ"), oldTable});
    if (!oldIndex.isEmpty()) db.exec(QStringLiteral("DROP INDEX ﾀｲﾄﾙ ;"));

    MK_PARTS(db);
    ADD_SAMPLES(db);

    // Rows go straight from the old table into the new one. The read ends with this
    // block, also when it is left by a failure: SQLite drops no table under an open read.
    {
        QSqlQuery old(connection(db));
        old.setForwardOnly(true);
        if (!old.exec(readOld(layout)))
            throw SqlError(old.lastError().text(), old.lastError().nativeErrorCode());
        const RowRule rule(layout);
        Statement insert = db.prepare(schema::insertInto(G.T_PARTS, schema::partsColumns()));
        QSet<QString> titles;
        while (old.next()) {
            const QVariantList values = rule.convert(old);
            const QString title = values.at(rule.titleIndex()).toString();
            if (IS_SAMPLE(title)) continue;
            // The old index told "A" from " A "; once trimmed they would clash.
            if (titles.contains(title))
                throw ConversionProblem(QStringLiteral("空白を除くと同じﾀｲﾄﾙ「") + title +
                                        QStringLiteral("」の構成ﾒｯｾｰｼﾞが2つあります"));
            titles.insert(title);
            insert.exec(values);
        }
        if (old.lastError().isValid())
            throw SqlError(old.lastError().text(), old.lastError().nativeErrorCode());
    }

    db.exec(QStringLiteral("DROP TABLE ") + oldTable + QStringLiteral(" ;"));

    if (settingsReplaced(layout)) {
        if (db.hasTable(G.T_SET))
            db.exec(QStringLiteral("DROP TABLE ") + G.T_SET + QStringLiteral(" ;"));
        MK_SET(db);
        MK_SET2(db);
        MK_SCHED(db);
    }
    MK_MES(db);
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

// Copies the file to the first free name of file.bak, file.bak2, ...
bool keepCopy(const QString &file, QString &copy)
{
    for (int i = 1; i < 1000; ++i) {
        copy = file + QStringLiteral(".bak") + (i == 1 ? QString() : QString::number(i));
        if (QFile::exists(copy)) continue;
        return QFile::copy(file, copy);
    }
    return false;
}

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
    if (!keepCopy(file, copy)) {
        db.reset();
        MsgBox(G.DB_FILE + QStringLiteral("の変換前の控え ") + copy +
               QStringLiteral(" を作成できないため終了します(ﾌｧｲﾙは変更していません)"));
        result = kUpgradeFailed;
        return;
    }

    QString reason;
    try {
        db->transaction([&] { convert(*db, n); });
    } catch (const ConversionProblem &e) {
        reason = e.reason();
    } catch (const SqlError &e) {
        reason = explain(*db, n, e);
    }
    db.reset();

    if (!reason.isEmpty()) {
        MsgBox(G.DB_FILE +
               QStringLiteral("を新しい形式に変換できないため終了します(ﾌｧｲﾙは変更していません)") +
               kCrLf + QStringLiteral("原因: ") + reason + kCrLf +
               QStringLiteral("変換前の控え: ") + copy);
        result = kUpgradeFailed;
        return;
    }
    result = kUpgraded;
}

int IS_SAMPLE(const QString &title)
{
    return sampleTitles().contains(trimBlanks(title)) ? 1 : 0;
}

} // namespace vlq
