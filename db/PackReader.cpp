// Reading a pack that someone else made: every check runs before the caller
// writes anything, and the file itself is never changed.
#include "db/Pack.h"

#include "db/Database.h"
#include "db/Messages.h"
#include "db/PackText.h"
#include "db/Schema.h"
#include "db/Tables.h"
#include "platform/MediaFile.h"
#include "platform/TextRules.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace vlq::pack {

namespace {

// A reason to refuse the pack; thrown from deep inside the checks.
struct Refused
{
    // The text for the user, handed on by readPack as the refusal of its result.
    QString reason;
};

// Being noreturn, it lets a function such as texts() end in a refusal without a return value.
[[noreturn]] void refuse(const QString &reason)
{
    throw Refused{reason};
}

QString notAPack()
{
    return QStringLiteral("ﾊﾟｯｸﾌｧｲﾙではありません");
}
// The engine's own words would tell the receiver of a pack nothing more.
QString damaged()
{
    return QStringLiteral("ﾊﾟｯｸﾌｧｲﾙが壊れています");
}
QString inconsistent(const QString &what)
{
    return QStringLiteral("ﾊﾟｯｸの内容が正しくありません(") + what + u')';
}

// Queries on the pack: an engine error means a damaged file.
QList<QSqlRecord> query(Database &db, const QString &sql, const QVariantList &values = {})
{
    QList<QSqlRecord> rows;
    // The engine's message is not requested; whatever went wrong, the pack counts as damaged.
    if (!db.trySelect(sql, values, &rows)) refuse(damaged());
    return rows;
}

QList<QStringList> texts(Database &db, const QString &sql)
{
    try {
        // selectTexts throws SqlError, but readPack catches only Refused, so the error is
        // converted here.
        return db.selectTexts(sql);
    } catch (const SqlError &) {
        refuse(damaged());
    }
}

long long count(Database &db, const QString &table)
{
    // SQL cannot bind a table name as a value, so it is joined into the text. The callers pass
    // only names fixed in the program, never one taken from the pack.
    const auto rows = query(db, QStringLiteral("SELECT COUNT(*) FROM ") + table + u';');
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

// The table exists as a plain table (no view, no virtual table).
bool isPlainTable(Database &db, const QString &table)
{
    // SQLite ignores the case of ASCII letters in table names, hence lower() on both sides.
    const auto rows = query(
        db, QStringLiteral("SELECT type, sql FROM sqlite_master WHERE lower(name) = lower(?) ;"),
        {table});
    if (rows.size() != 1) return false;
    // A virtual table also has the type "table", but its SQL begins with CREATE VIRTUAL TABLE, so
    // the second test excludes it.
    return rows.first().value(0).toString() == QStringLiteral("table") &&
           rows.first().value(1).toString().startsWith(QStringLiteral("CREATE TABLE"),
                                                       Qt::CaseInsensitive);
}

// The table has exactly these columns, none of them computed.
void checkColumns(Database &db, const QString &table, const QStringList &expected)
{
    if (!isPlainTable(db, table)) refuse(QStringLiteral("ﾊﾟｯｸに表<%1>がありません").arg(table));
    // table_xinfo also lists hidden and generated columns, which table_info leaves out; for those
    // the hidden value is not 0.
    const auto rows =
        query(db, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?) ;"), {table});
    QSet<QString> seen;
    // Equal counts, with each name expected and none seen twice, mean the two sets are the same.
    // The order may differ, because later queries name their columns.
    bool ok = rows.size() == expected.size();
    for (const QSqlRecord &r : rows) {
        const QString name = r.value(0).toString();
        ok = ok && r.value(1).toInt() == 0 && expected.contains(name) && !seen.contains(name);
        seen.insert(name);
    }
    if (!ok) refuse(QStringLiteral("ﾊﾟｯｸの表<%1>の列が正しくありません").arg(table));
}

// Every value of the columns has the engine type given (text, or blob for data).
void checkTypes(Database &db, const QString &table, const QStringList &columns,
                const QString &blobColumn = {})
{
    // SQLite lets a column hold values of another type than declared, so each value is tested. For
    // the media table this gives "typeof(name) <> ? OR typeof(sha256) <> ? OR typeof(data) <> ?",
    // bound to text, text and blob. NULL has a type of its own and fails too.
    QStringList wrong;
    QVariantList types;
    for (const QString &c : columns) {
        wrong << QStringLiteral("typeof(%1) <> ?").arg(c);
        types << (c == blobColumn ? QStringLiteral("blob") : QStringLiteral("text"));
    }
    const auto rows =
        query(db,
              QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") +
                  wrong.join(QStringLiteral(" OR ")) + u';',
              types);
    if (!rows.isEmpty() && rows.first().value(0).toLongLong() != 0)
        refuse(QStringLiteral("ﾊﾟｯｸの表<%1>に文字でない値があります").arg(table));
}

// The format comes first: a newer one may have other tables and columns.
int readFormat(Database &db)
{
    if (!isPlainTable(db, headerTable())) refuse(notAPack());
    // Selects all columns because those of a newer format are unknown; only "format" has to exist
    // at this point.
    const auto rows = query(db, QStringLiteral("SELECT * FROM ") + headerTable() + u';');
    if (rows.size() != 1 || !rows.first().contains(QStringLiteral("format"))) refuse(notAPack());
    const QString format = rows.first().value(QStringLiteral("format")).toString().trimmed();
    bool ok = false;
    const int n = format.toInt(&ok);
    // Text that is no number, or one too large for int, clears ok and is refused like a value
    // below 1.
    if (!ok || n < 1) refuse(notAPack());
    if (n > kFormat)
        refuse(QStringLiteral("新しいﾊﾞｰｼﾞｮﾝのVelquinで作られたﾊﾟｯｸです(形式%1)").arg(n));
    return n;
}

void checkForbidden(const QList<QStringList> &rows)
{
    // As the screens check a text: the apostrophe first, then the bar.
    for (const QChar c : {QChar(u'\''), QChar(u'|')}) {
        // All rows are searched for one character before the next is tried, so an apostrophe in
        // the last row is reported ahead of a bar in the first.
        for (const QStringList &row : rows) {
            for (const QString &v : row) {
                if (v.contains(c)) refuse(QStringLiteral("ANKの(%1)を含むﾃﾞｰﾀがあります").arg(c));
            }
        }
    }
}

// Ensures that the steps form exactly one message, numbered without gaps. It relies on the rows
// arriving sorted by 順番.
void checkSteps(const QList<QStringList> &steps)
{
    if (steps.isEmpty()) refuse(inconsistent(QStringLiteral("構成がありません")));
    // The first step sets the reading and the group that all others must share.
    const QString reading = trimBlanks(steps.first().at(0));
    const QString group = trimBlanks(steps.first().at(1));
    if (group.isEmpty()) refuse(inconsistent(QStringLiteral("ﾒｯｾｰｼﾞ名がありません")));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QStringList &s = steps.at(i);
        if (trimBlanks(s.at(0)) != reading || trimBlanks(s.at(1)) != group)
            refuse(inconsistent(QStringLiteral("ﾒｯｾｰｼﾞが一つではありません")));
        // i counts from 0, and exportMessage numbers its steps with the same function. A gap, a
        // repeated number or another start fails at the first step that is off.
        if (trimBlanks(s.at(2)) != orderText(i))
            refuse(inconsistent(QStringLiteral("構成の順番が正しくありません")));
        if (trimBlanks(s.at(3)).isEmpty())
            refuse(inconsistent(QStringLiteral("構成ﾒｯｾｰｼﾞ名がありません")));
    }
}

// Each component must be named by a step and occur once. A step whose component is not in the pack
// passes, because the export allows that.
void checkParts(const QList<QStringList> &parts, const QList<QStringList> &steps)
{
    QSet<QString> named;
    for (const QStringList &s : steps)
        named.insert(trimBlanks(s.at(3)));
    QSet<QString> titles;
    for (const QStringList &p : parts) {
        const QString title = trimBlanks(p.at(1));
        if (!named.contains(title))
            refuse(inconsistent(
                QStringLiteral("使われない構成ﾒｯｾｰｼﾞ<%1>があります").arg(text::shownName(title))));
        if (titles.contains(title))
            refuse(inconsistent(
                QStringLiteral("構成ﾒｯｾｰｼﾞ<%1>が二つあります").arg(text::shownName(title))));
        titles.insert(title);
        for (const MediaReference &ref : mediaReferences(p)) {
            // An empty text means the name is acceptable. The import uses these names to create
            // files in the media folder, so they are checked before anything is returned.
            const QString fault = fileNameFault(ref.name);
            if (!fault.isEmpty()) refuse(fault);
        }
    }
}

// Returns the files that some component names. The others are checked just the same, so one with a
// wrong hash still refuses the whole pack.
QList<Media> readMedia(Database &db, const QList<QStringList> &parts)
{
    QSet<QString> named;
    for (const QStringList &p : parts) {
        for (const MediaReference &ref : mediaReferences(p))
            named.insert(ref.name);
    }
    QList<Media> media;
    QSet<QString> names;
    const auto rows = query(db, schema::selectColumns(mediaColumns()) + QStringLiteral(" FROM ") +
                                    mediaTable() + QStringLiteral(" ORDER BY name ;"));
    for (const QSqlRecord &r : rows) {
        Media m{r.value(0).toString(), r.value(1).toString(), r.value(2).toByteArray()};
        const QString fault = fileNameFault(m.name);
        if (!fault.isEmpty()) refuse(fault);
        // The import keeps its plan by file name, so a second file of that name would replace the
        // entry of the first.
        if (names.contains(m.name))
            refuse(inconsistent(
                QStringLiteral("ﾌｧｲﾙ<%1>が二つあります").arg(text::shownName(m.name))));
        names.insert(m.name);
        // The import later compares files on disk with this stored hash instead of hashing the
        // data again, so the two have to agree from here on.
        if (sha256Hex(m.data) != m.sha256)
            refuse(QStringLiteral("ﾌｧｲﾙ<%1>の内容が壊れています(SHA-256が一致しません)")
                       .arg(text::shownName(m.name)));
        // A file that no row names would only take room in media/.
        if (named.contains(m.name)) media.append(std::move(m));
    }
    return media;
}

// Goes from the file as a whole to its details: integrity, application id, format, columns,
// counts, types and finally contents. Each stage uses what the earlier ones established, so the
// order matters.
Contents readOpen(Database &db)
{
    // The whole check, indexes too: a lying index would make the reads below skip rows.
    const auto check = query(db, QStringLiteral("PRAGMA integrity_check ;"));
    // A sound database gives one row with "ok"; otherwise the rows describe the problems.
    if (check.size() != 1 || check.first().value(0).toString() != QStringLiteral("ok"))
        refuse(damaged());
    const auto id = query(db, QStringLiteral("PRAGMA application_id ;"));
    if (id.isEmpty() || id.first().value(0).toLongLong() != kApplicationId) refuse(notAPack());

    Contents c;
    c.format = readFormat(db);
    const QString steps = T_MES;
    const QString parts = T_PARTS;
    checkColumns(db, headerTable(), headerColumns());
    checkColumns(db, steps, schema::messageColumns());
    checkColumns(db, parts, schema::partsColumns());
    checkColumns(db, mediaTable(), mediaColumns());

    // Counted before anything is read into memory.
    const long long stepCount = count(db, steps);
    if (stepCount > kMaxSteps)
        refuse(QStringLiteral("構成が多すぎます(%1件､%2件まで)").arg(stepCount).arg(kMaxSteps));
    // Components have distinct titles and each needs a step, so there cannot be more of them than
    // steps. With 3 steps there are at most 3 components, and by the next check at most 63 files.
    if (count(db, parts) > stepCount)
        refuse(inconsistent(QStringLiteral("構成ﾒｯｾｰｼﾞが構成より多くあります")));
    // Each component message names at most 20 pictures and a sound.
    if (count(db, mediaTable()) > 21 * count(db, parts))
        refuse(inconsistent(QStringLiteral("ﾌｧｲﾙが多すぎます")));

    // Types are settled before the values are read as text; only the data column of the media
    // table may hold a blob.
    checkTypes(db, headerTable(), headerColumns());
    checkTypes(db, steps, schema::messageColumns());
    checkTypes(db, parts, schema::partsColumns());
    checkTypes(db, mediaTable(), mediaColumns(), QStringLiteral("data"));

    const auto header = texts(db, schema::selectColumns(headerColumns()) +
                                      QStringLiteral(" FROM ") + headerTable() + u';');
    // Positions follow headerColumns(): format, program, written. value() gives an empty text
    // where there is no entry.
    c.program = header.value(0).value(1);
    c.written = header.value(0).value(2);
    c.steps = texts(db, schema::selectColumns(schema::messageColumns()) + QStringLiteral(" FROM ") +
                            steps + QStringLiteral(" ORDER BY 順番 ;"));
    c.parts = texts(db, schema::selectColumns(schema::partsColumns()) + QStringLiteral(" FROM ") +
                            parts + QStringLiteral(" ;"));
    checkForbidden(c.steps);
    checkForbidden(c.parts);
    // checkParts compares with the titles of the steps, so those are checked first; readMedia then
    // collects names that checkParts has passed.
    checkSteps(c.steps);
    checkParts(c.parts, c.steps);
    c.media = readMedia(db, c.parts);
    return c;
}

} // namespace

// The result holds either the contents and an empty refusal, or no contents and the reason.
ReadResult readPack(const QString &packFile)
{
    try {
        FileStamp stamp;
        {
            // A pipe or a device is refused before the engine would wait on it.
            const auto file = openRegularFile(packFile, &stamp);
            // No file comes back both for a path that does not exist and for something that is not
            // a regular file; exists() picks the fitting message.
            if (!file)
                refuse(QFileInfo::exists(packFile) ? notAPack()
                                                   : QStringLiteral("ﾌｧｲﾙが見つかりません"));
            // The size is tested before the engine opens the file and runs its integrity check
            // over it.
            if (stamp.size > kMaxPackBytes)
                refuse(QStringLiteral("ﾊﾟｯｸが大きすぎます(%1MBまで)")
                           .arg(kMaxPackBytes / (1024 * 1024)));
            // The SQLite signature is 15 characters and a closing zero byte. The explicit length
            // 16 includes that byte, and a file shorter than 16 bytes fails the comparison as
            // well.
            if (file->read(16) != QByteArray("SQLite format 3", 16)) refuse(notAPack());
        }
        auto db = Database::openUntrusted(packFile);
        if (!db) refuse(damaged());
        return {readOpen(*db), {}};
    } catch (const Refused &r) {
        return {std::nullopt, r.reason};
    }
}

} // namespace vlq::pack
