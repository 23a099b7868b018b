/*
 * Wraps Qt's SQLite driver in objects that hold just the name of a connection and look it up again
 * at each call. Opening, creating and reading a foreign file all pass through one routine, which
 * gives the connection its collation and its busy timeout before anyone can query it. Failures to
 * open come back as null with a reason, while most later failures are thrown as SqlError carrying
 * the engine's words and code. Texts can be read past the driver, straight from the engine, and
 * that path is written to give the same values and errors as the driver's.
 */
#include "db/Database.h"

#include "db/ReadingOrder.h"
#include "db/Schema.h"
#include "platform/AppContext.h"
#include "platform/TextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlq {

// The base class gets a UTF-8 copy for what(); the QString stays for display, and the code stays
// text, as Qt delivers it.
SqlError::SqlError(const QString &text, const QString &nativeCode)
    : std::runtime_error(text.toStdString()), m_text(text), m_code(nativeCode)
{}

namespace {

// 261, a busy error with an extended code, masks to 5, which is SQLITE_BUSY. A code that is empty
// or not a number gives false and leaves the decision to the text.
bool busyCode(const QString &nativeCode)
{
    bool ok = false;
    const int code = nativeCode.toInt(&ok) & 0xff; // an extended code keeps its primary one
    return ok && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

// Catches lock errors by SQLite's own wording where no usable code came along.
bool busyText(const QString &text)
{
    return text.contains(QStringLiteral("database is locked")) ||
           text.contains(QStringLiteral("database table is locked"));
}

} // namespace

bool SqlError::busy() const
{
    return busyCode(m_code) || busyText(m_text);
}

namespace {

// Connection names are shared by the whole process, and adding one already in use would replace
// that connection. Counting up atomically keeps them distinct across threads.
std::atomic<int> g_connection{0};

// The statement stays out of the text: a box shows the reason, not the SQL.
[[noreturn]] void raise(const QSqlError &e)
{
    throw SqlError(engineReason(e), e.nativeErrorCode());
}

// The engine's JA collation: the readings' Japanese order.
int compareJapanese(void *, int lenA, const void *a, int lenB, const void *b)
{
    // The engine gives lengths in bytes, and a UTF-16 unit takes two: 6 bytes are 3 units.
    return compareReadings(QStringView(static_cast<const QChar *>(a), lenA / 2),
                           QStringView(static_cast<const QChar *>(b), lenB / 2));
}

// Qt hands out the engine's pointer inside a QVariant, so constData() is the address of that
// pointer. The type name is compared first because the cast itself checks nothing. Null means that
// there is no SQLite handle.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A collation belongs to one connection and is not stored in the file, so each connection
// registers it again. Without it, SQL that sorts by that name fails.
void registerCollation(const QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    if (!h) return;
    const QByteArray name = QString::fromUtf16(schema::kJapaneseCollation).toUtf8();
    sqlite3_create_collation(h, name.constData(), SQLITE_UTF16, nullptr, compareJapanese);
}

// Values go to the placeholders by position, counted from 0. Only a null QString is replaced; an
// invalid QVariant is bound as it is.
void bindAll(QSqlQuery &q, const QVariantList &values)
{
    // Every column is text; an empty text is stored as '' and never as NULL.
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.bindValue(int(i), QStringLiteral(""));
        else
            q.bindValue(int(i), v);
    }
}

// Runs a query, calling onRow at each row; false (q then holds the error) when it fails.
template <class OnRow>
bool eachRow(QSqlQuery &q, const QString &sql, const QVariantList &values, OnRow onRow)
{
    // Set before the query runs, so that Qt need not keep the rows already passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return false;
    bindAll(q, values);
    if (!q.exec()) return false;
    while (q.next())
        onRow();
    // next() returns false at the end and on an error alike; only lastError() tells a complete
    // result from one cut short.
    return !q.lastError().isValid();
}

} // namespace

Statement::Statement(std::unique_ptr<QSqlQuery> q) : m_query(std::move(q)) {}
Statement::Statement(Statement &&) noexcept = default;
// Defaulted here, where QSqlQuery is a complete type, as the unique_ptr needs to delete it.
Statement::~Statement() = default;

// May be called again and again: the values are bound anew while the SQL stays parsed. Pass a
// value for every placeholder each time.
void Statement::exec(const QVariantList &values)
{
    bindAll(*m_query, values);
    if (!m_query->exec()) raise(m_query->lastError());
}

Database::Database(QString name, QString file) : m_name(std::move(name)), m_file(std::move(file)) {}

// The inner block makes the local QSqlDatabase go away before the name is removed; Qt complains
// about a connection still in use otherwise. The argument false keeps the lookup from opening a
// closed connection.
Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// The mode is SQLite's URI mode: rw needs an existing file, rwc may create one, ro only reads.
// Further driver options are appended as they are, so they bring their own leading semicolon. On
// failure the connection is unregistered again and null returned.
std::unique_ptr<Database> Database::openWith(const QString &file, const QString &mode,
                                             QString *error, const QString &options)
{
    const QString name = QStringLiteral("vlq-%1").arg(++g_connection);
    // Full encoding keeps characters of the path from being read as URI syntax: a name like a?b
    // becomes a%3Fb, so the query part begins at the mode.
    const QString uri =
        QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded) +
        QStringLiteral("?mode=") + mode;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(uri);
        // Without this option the driver would take the whole URI for a plain file name.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI") + options);
        ok = db.open();
        if (ok) {
            // Both settings need the engine's handle, which exists only after a successful open.
            registerCollation(db);
            if (sqlite3 *h = handleOf(db)) sqlite3_busy_timeout(h, defaultBusyTimeout());
        } else if (error) {
            *error = engineReason(db.lastError());
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        return nullptr;
    }
    return std::unique_ptr<Database>(new Database(name, file));
}

// Does not create a file: a missing one is reported here, and mode rw refuses it too if it
// vanishes in between. The kind is reset first, so a caller can read it after success as well.
std::unique_ptr<Database> Database::open(const QString &file, QString *error, OpenError *kind)
{
    if (kind) *kind = OpenError::None;
    if (!QFileInfo::exists(file)) {
        // A link that leads nowhere is a name in use, not a missing file: the
        // error is then where it points (nothing for a loop).
        const QByteArray path = QFile::encodeName(file);
        struct stat st = {};
        OpenError what = OpenError::Missing;
        QString detail = QStringLiteral("file not found");
        // lstat() looks at the link itself, where exists() followed it. The stat() after it
        // follows the link and tells a loop, such as a to b to a, from a target that is not there.
        if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
            const bool loop = ::stat(path.constData(), &st) != 0 && errno == ELOOP;
            what = loop ? OpenError::LinkLoop : OpenError::DanglingLink;
            char target[4096];
            const ssize_t n = ::readlink(path.constData(), target, sizeof target);
            // readlink() adds no terminating zero, so the length comes from its result. The target
            // is given as the link stores it, which may be a relative path.
            detail = loop || n <= 0 ? QString() : QFile::decodeName(QByteArray(target, int(n)));
        }
        if (kind) *kind = what;
        if (error) *error = detail;
        return nullptr;
    }
    auto db = openWith(file, QStringLiteral("rw"), error);
    if (!db && kind) *kind = OpenError::CannotOpen;
    return db;
}

std::unique_ptr<Database> Database::openUntrusted(const QString &file, QString *error)
{
    if (!QFileInfo::exists(file)) {
        if (error) *error = QStringLiteral("file not found");
        return nullptr;
    }
    // immutable: no lock and no journal, neither read nor written; the file must
    // not change while it is open, which holds for a file handed over to be read.
    auto db = openWith(file, QStringLiteral("ro&immutable=1"), error,
                       QStringLiteral(";QSQLITE_OPEN_READONLY"));
    if (!db) return nullptr;
    // The settings apply to this connection and are made before the caller can run a query. They
    // bar deliberate damage through SQL, limit what the file's schema may call, and switch off its
    // triggers and views. An engine that does not know one of them returns an error, and then the
    // file is not handed out.
    sqlite3 *h = db->nativeHandle();
    const bool hardened =
        h && sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK &&
        sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK &&
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) == SQLITE_OK &&
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr) == SQLITE_OK;
    if (!hardened) {
        if (error) *error = QStringLiteral("the engine cannot be made to distrust the file");
        return nullptr;
    }
    return db;
}

std::unique_ptr<Database> Database::create(const QString &file, QString *error)
{
    // Mode rwc would open an existing file just as readily, so its presence has to be tested here.
    if (QFileInfo::exists(file)) {
        if (error) *error = QStringLiteral("file exists");
        return nullptr;
    }
    return openWith(file, QStringLiteral("rwc"), error);
}

// For a statement run once; it is parsed at each call, so loops are better served by prepare().
void Database::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.prepare(sql)) raise(q.lastError());
    bindAll(q, values);
    if (!q.exec()) raise(q.lastError());
}

// The statement holds a query on this connection, so it has to be gone before the Database is
// destroyed.
Statement Database::prepare(const QString &sql)
{
    auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_name, false));
    if (!q->prepare(sql)) raise(q->lastError());
    return Statement(std::move(q));
}

// The throwing form of trySelect(). All rows are held in memory, so a large list of plain texts is
// cheaper through selectTexts().
QList<QSqlRecord> Database::select(const QString &sql, const QVariantList &values)
{
    QList<QSqlRecord> rows;
    QSqlError error;
    if (!trySelect(sql, values, &rows, &error)) raise(error);
    return rows;
}

// Reports failure by its result instead of throwing. Without a list for the rows the query still
// runs to its last row. After a failure the list may hold the rows read before it, and the error
// is written only then.
bool Database::trySelect(const QString &sql, const QVariantList &values, QList<QSqlRecord> *rows,
                         QSqlError *error)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    const bool ok = eachRow(q, sql, values, [&] {
        if (rows) rows->append(q.record());
    });
    if (!ok && error) *error = q.lastError();
    return ok;
}

namespace {

// Values the engine takes as Qt's driver binds them; others go through the driver.
bool bindsNatively(const QVariantList &values)
{
    // An empty list passes too, so a query without values is read natively. A double or a
    // QByteArray among the values sends the whole query through the driver.
    return std::all_of(values.begin(), values.end(), [](const QVariant &v) {
        const int t = v.typeId();
        return t == QMetaType::QString || t == QMetaType::Int || t == QMetaType::LongLong;
    });
}

// A column's value as text, as the driver's value would give it.
QString columnText(sqlite3_stmt *s, int c)
{
    // Chosen by the type of the stored value, not by the column's declaration, and asked before
    // the text is fetched, since a conversion can change what the engine reports.
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(s, c));
    case SQLITE_FLOAT:
        // Formatted through QVariant, so a fraction gets the same digits as from the driver.
        return QVariant(sqlite3_column_double(s, c)).toString();
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(s, c)),
                                 sqlite3_column_bytes(s, c));
    default: {
        // The stored UTF-8 taken as it is, a conversion fewer than the engine's own
        // UTF-16; bytes that are not UTF-8 go the driver's way, so they read alike.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
        // Stateless makes a sequence cut off at the end an error instead of something awaiting
        // more bytes. The other flag keeps a leading byte order mark as a character, where the
        // decoder would drop it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8(QByteArrayView(bytes, sqlite3_column_bytes(s, c)));
        if (!utf8.hasError()) return text;
        return QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_text16(s, c)),
                                  sqlite3_column_bytes16(s, c) / 2);
    }
    }
}

// The rows of a query read straight from the engine: a large list costs no driver
// value per cell. The error is the one the driver would report.
QList<QStringList> nativeTexts(sqlite3 *h, const QString &sql, const QVariantList &values)
{
    // The engine's message is that of the latest call on the connection, so this runs before
    // anything else is asked of it. The text is copied before the exception leaves.
    const auto fail = [h](int rc) {
        throw SqlError(
            engineReason(QSqlError(
                {}, QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(h))),
                QSqlError::StatementError, QString::number(rc))),
            QString::number(rc));
    };
    sqlite3_stmt *s = nullptr;
    // The length is in bytes, two for each unit: 8 characters of SQL are passed as 16.
    const int prepared = sqlite3_prepare16_v2(h, sql.utf16(), int(sql.size() * 2), &s, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(s);
        fail(prepared);
    }
    // Finalizes the statement on return and on a throw alike; one left open would keep the
    // connection from closing.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(s, sqlite3_finalize);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // The engine counts placeholders from 1, the list from 0.
        const int at = int(i) + 1;
        if (v.typeId() == QMetaType::Int)
            sqlite3_bind_int(s, at, v.toInt());
        else if (v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(s, at, v.toLongLong());
        else {
            // As bound through the driver: an empty text is '' and never NULL.
            const QString text = v.toString();
            const void *chars = text.isNull() ? static_cast<const void *>(u"")
                                              : static_cast<const void *>(text.utf16());
            // The engine has to copy the characters, because the QString ends with this block,
            // before the first step.
            sqlite3_bind_text16(s, at, chars, int(text.size() * 2), SQLITE_TRANSIENT);
        }
    }
    QList<QStringList> rows;
    const int columns = sqlite3_column_count(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << columnText(s, c);
        rows.append(std::move(row));
    }
    // Any end other than SQLITE_DONE is an error, even after rows were read; these are then
    // dropped, and the caller gets all rows or an exception.
    if (rc != SQLITE_DONE) fail(rc);
    return rows;
}

} // namespace

// Both ways return a row as texts in column order, with a null QString for NULL, and both throw
// SqlError. The caller cannot tell which was taken.
QList<QStringList> Database::selectTexts(const QString &sql, const QVariantList &values)
{
    if (sqlite3 *h = nativeHandle(); h && bindsNatively(values)) return nativeTexts(h, sql, values);
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    QList<QStringList> rows;
    // Filled in at the first row, since building a record just to count its columns is worth doing
    // once.
    int columns = -1;
    const bool ok = eachRow(q, sql, values, [&] {
        // Read by position: no record is built for each row.
        if (columns < 0) columns = q.record().count();
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c).toString();
        rows.append(std::move(row));
    });
    if (!ok) raise(q.lastError());
    return rows;
}

// The handle still belongs to Qt's driver: use it while this object lives, and do not close it.
sqlite3 *Database::nativeHandle() const
{
    return handleOf(QSqlDatabase::database(m_name, false));
}

int Database::defaultBusyTimeout()
{
    return appContext().busyTimeoutMs;
}

// Replaces the wait set at opening, for this connection alone; 0 makes a locked file fail at once.
void Database::setBusyTimeout(int ms)
{
    if (sqlite3 *h = nativeHandle()) sqlite3_busy_timeout(h, ms);
}

bool Database::isReadOnly() const
{
    sqlite3 *h = nativeHandle();
    // The engine answers 1 for read-only, 0 for writable and -1 for an unknown name, hence the
    // comparison with 1.
    if (h && sqlite3_db_readonly(h, "main") == 1) return true;
    // A writable file in a folder that is not still fails: the journal cannot be made.
    const QFileInfo info(m_file);
    return ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0;
}

// Finds tables only, not views, and compares the name exactly, letter case included.
bool Database::hasTable(const QString &name)
{
    const auto rows =
        select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? ;"),
               {name});
    return !rows.isEmpty();
}

// Immediate takes the write lock now, so a busy file shows here, before any work is done. The
// driver's plain BEGIN takes no lock until the first read or write. Either is ended by commit() or
// rollback().
void Database::begin(Begin how)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (how == Begin::Immediate) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) raise(q.lastError());
        return;
    }
    if (!db.transaction()) raise(db.lastError());
}

void Database::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // A commit refused, for instance because a reader holds the file, leaves the transaction open.
    // It is rolled back here so that the connection can begin another, with the error saved first
    // because the rollback may replace it.
    if (!db.commit()) {
        const QSqlError e = db.lastError();
        db.rollback();
        raise(e);
    }
}

// Does not throw or report, so it can be called while another error is being handled.
void Database::rollback()
{
    QSqlDatabase::database(m_name, false).rollback();
}

// NULL and a column the row does not have both come out as an empty text.
QString fieldText(const QSqlRecord &row, const QString &column)
{
    return trimBlanks(row.value(column).toString());
}

double fieldNumber(const QSqlRecord &row, const QString &column)
{
    return textToNumber(fieldText(row, column));
}

// The table name is joined into the SQL, as a placeholder cannot stand for one, so it must come
// from the program and not from input.
long long rowCount(Database &db, const QString &table)
{
    const auto rows =
        db.select(QStringLiteral("SELECT COUNT(*) AS CNT FROM ") + table + QStringLiteral(" ;"));
    return rows.isEmpty() ? 0 : roundHalfEven(fieldNumber(rows.first(), QStringLiteral("CNT")));
}

bool hasRows(Database &db, const QString &table)
{
    // Stops at the first row: a click must not read the whole table.
    const auto rows = db.select(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + table +
                                QStringLiteral(") AS ANY_ROW ;"));
    return !rows.isEmpty() && rows.first().value(0).toLongLong() != 0;
}

// SQLite opens a file without reading its content, so one that is no database fails only at its
// first query. This query forces that reading and throws if it fails.
void readSchema(Database &db)
{
    db.select(QStringLiteral("SELECT COUNT(*) FROM sqlite_master ;"));
}

bool isNotADatabase(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // The code is compared whole; an extended one does not match and is left to the wording below.
    if (code == QString::number(SQLITE_NOTADB) || code == QString::number(SQLITE_CORRUPT))
        return true;
    const QString text = error.text();
    return text.contains(QStringLiteral("not a database")) ||
           text.contains(QStringLiteral("malformed"));
}

// Rebuilds a QSqlError from the kept text and code, so thrown errors and those of trySelect() pass
// the same test.
bool SqlError::damaged() const
{
    return isNotADatabase(QSqlError(m_text, {}, QSqlError::StatementError, m_code));
}

// The counterpart of SqlError::busy() for an error that was returned and not thrown.
bool isBusy(const QSqlError &error)
{
    return busyCode(error.nativeErrorCode()) || busyText(error.text());
}

// Takes the engine's "no such table: X" before the driver's general words, which serve only when
// the engine said nothing. The result is never empty, so a box has something to show.
QString engineReason(const QSqlError &error)
{
    // Qt's driver adds its own words ("Unable to execute statement") to the engine's.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    if (text.isEmpty()) text = QStringLiteral("SQL error");
    return text;
}

} // namespace vlq
