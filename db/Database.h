#pragma once

#include "platform/AppContext.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <stdexcept>

class QSqlQuery;
struct sqlite3;

namespace vlq {

// A database action failed. text() is the reason as a box shows it on its 詳細 line:
// the engine's own words (never the statement), or the program's for a file it
// could not find.
class SqlError : public std::runtime_error
{
public:
    explicit SqlError(const QString &text, const QString &nativeCode = {});
    QString text() const { return m_text; }
    QString nativeCode() const { return m_code; }
    // Another program holds the file locked (after the busy timeout ran out).
    bool busy() const;
    // The file is not a database or is damaged.
    bool damaged() const;

private:
    QString m_text;
    QString m_code;
};

// A prepared statement for running the same INSERT with many rows.
class Statement
{
public:
    Statement(Statement &&) noexcept;
    ~Statement();
    void exec(const QVariantList &values); // throws SqlError

private:
    friend class Database;
    explicit Statement(std::unique_ptr<QSqlQuery> q);
    std::unique_ptr<QSqlQuery> m_query;
};

// One open of the database file for one action; closed when it goes out of scope.
// Every value is bound as a parameter; table and column names come from constants.
class Database
{
public:
    // DanglingLink and LinkLoop: the name is a symbolic link that leads to no file.
    enum class OpenError { None, Missing, CannotOpen, DanglingLink, LinkLoop };

    // How long a statement waits for another program's lock before it fails busy.
    static constexpr int kBusyTimeoutMs = AppContext::kDefaultBusyTimeoutMs;
    // The wait of every file opened from now on: the application context's
    // (kBusyTimeoutMs unless a test shortens it).
    static int defaultBusyTimeout();

    // Opens an existing file for reading and writing; never creates one. Its
    // statements wait up to defaultBusyTimeout() for a lock.
    static std::unique_ptr<Database> open(const QString &file, QString *error = nullptr,
                                          OpenError *kind = nullptr);
    // Opens a file that comes from someone else, for reading only: the engine takes
    // no lock, writes no journal beside it, and runs nothing its schema defines
    // (views, triggers, functions). Never creates one.
    static std::unique_ptr<Database> openUntrusted(const QString &file, QString *error = nullptr);
    // Creates a new file (fails if it already exists).
    static std::unique_ptr<Database> create(const QString &file, QString *error = nullptr);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Fail-on-error statements: throw SqlError.
    void exec(const QString &sql, const QVariantList &values = {});
    QList<QSqlRecord> select(const QString &sql, const QVariantList &values = {});
    // The values of each row as stored, column by column (for long results shown as they are).
    QList<QStringList> selectTexts(const QString &sql, const QVariantList &values = {});
    Statement prepare(const QString &sql);

    // Trapped query: false (and the error) instead of throwing.
    bool trySelect(const QString &sql, const QVariantList &values, QList<QSqlRecord> *rows,
                   QSqlError *error = nullptr);

    bool hasTable(const QString &name);

    // The engine's own connection, for functions registered on it; nullptr if not SQLite.
    sqlite3 *nativeHandle() const;

    // Changes how long the following statements wait for another program's lock.
    void setBusyTimeout(int ms);

    // True when the engine opened the file for reading only (the file or its
    // folder is write-protected): every change would fail.
    bool isReadOnly() const;

    // Runs fn inside one transaction: all of it or nothing. An immediate one takes
    // the write lock at once, so nobody else changes the file from then on.
    enum class Begin { Deferred, Immediate };
    template <class F> void transaction(F &&fn, Begin how = Begin::Deferred)
    {
        begin(how);
        try {
            fn();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }

    QString fileName() const { return m_file; }
    QString connectionName() const { return m_name; }

private:
    Database(QString name, QString file);
    static std::unique_ptr<Database> openWith(const QString &file, const QString &mode,
                                              QString *error, const QString &options = {});
    void begin(Begin how);
    void commit();
    void rollback();

    QString m_name;
    QString m_file;
};

// A column's text with the blanks at both ends removed (NULL reads as empty).
QString fieldText(const QSqlRecord &row, const QString &column);
// The leading number of a column's text, as the stored numbers are read (no number: 0).
double fieldNumber(const QSqlRecord &row, const QString &column);

// The rows of a table (a name of db/Tables.h, never from input). Throws SqlError.
long long rowCount(Database &db, const QString &table);
// Whether a table holds a row at all; reads at most one. Throws SqlError.
bool hasRows(Database &db, const QString &table);
// Reads the schema, which fails busy while another program holds the file. Throws SqlError.
void readSchema(Database &db);

// True when the engine reports that the file is not a database or is damaged.
bool isNotADatabase(const QSqlError &error);

// True when another connection holds the lock the statement needed.
bool isBusy(const QSqlError &error);

// The engine's reason for a failure, without the statement or the driver's own words.
QString engineReason(const QSqlError &error);

} // namespace vlq
