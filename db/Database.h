#pragma once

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

// A statement that changes data failed; carries the engine's text.
class SqlError : public std::runtime_error
{
public:
    explicit SqlError(const QString &text, const QString &nativeCode = {});
    QString text() const { return m_text; }
    QString nativeCode() const { return m_code; }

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
    enum class OpenError { None, Missing, CannotOpen };

    // Opens an existing file for reading and writing; never creates one.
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

    // True when the engine opened the file for reading only (the file or its
    // folder is write-protected): every change would fail.
    bool isReadOnly() const;

    // Runs fn inside one transaction: all of it or nothing.
    template <class F> void transaction(F &&fn)
    {
        begin();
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
    void begin();
    void commit();
    void rollback();

    QString m_name;
    QString m_file;
};

// A column's text with the blanks at both ends removed (NULL reads as empty).
QString fieldText(const QSqlRecord &row, const QString &column);
// The leading number of a column's text, as the stored numbers are read (no number: 0).
double fieldNumber(const QSqlRecord &row, const QString &column);

// True when the engine reports that the file is not a database or is damaged.
bool isNotADatabase(const QSqlError &error);

} // namespace vlq
