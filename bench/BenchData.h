/*
 * Fills an open SQLite database with generated rows for benchmarks. BenchRows reads the column
 * names of Velq12 once, prepares one INSERT for each of the two tables it fills, and reuses both
 * statements for row after row. Its random values come from one generator with a fixed seed, so
 * the same calls in the same order give the same rows. Both tables must exist before a BenchRows
 * is constructed; a failure there or in an insert makes ok() false and every later add fail too.
 */
#pragma once

// Rows for large databases, written with SQLite itself: component messages with
// readings and twenty items, and messages of many steps, as a user would make them.

#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace vlq::bench {

// Uses the three-byte UTF-8 form throughout, so c must lie in 0x0800 to 0xFFFF. For example 0x3042
// becomes E3 81 82.
inline std::string utf8(unsigned c)
{
    std::string out;
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
    return out;
}

// A reading of 3 to 8 half-width katakana, as the screens' readings are typed.
inline std::string randomReading(std::mt19937 &gen)
{
    std::string out;
    const int n = 3 + int(gen() % 6);
    for (int i = 0; i < n; ++i)
        out += utf8(0xFF66 + gen() % (0xFF9D - 0xFF66 + 1));
    return out;
}

// A short text of hiragana, as the items are.
inline std::string randomItem(std::mt19937 &gen)
{
    std::string out;
    // 4 to 11 characters, which makes 12 to 33 bytes.
    const int n = 4 + int(gen() % 8);
    for (int i = 0; i < n; ++i)
        out += utf8(0x3041 + gen() % (0x3093 - 0x3041 + 1));
    return out;
}

// The modulo keeps the text at four digits, so step numbers repeat from 10000 on: 7 gives 0007,
// 12345 gives 2345.
inline std::string fourDigits(int n)
{
    char b[8];
    std::snprintf(b, sizeof b, "%04d", n % 10000);
    return b;
}

inline bool execSql(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::fprintf(stderr, "bench: %s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
    return false;
}

// Inserts rows into an open database (inside the caller's transaction).
class BenchRows
{
public:
    explicit BenchRows(sqlite3 *db) : m_db(db)
    {
        sqlite3_stmt *info = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA table_info(Velq12)", -1, &info, nullptr);
        // Field 1 of a table_info row is the column's name. The order read here is also the order
        // of the parameters in addPart.
        while (sqlite3_step(info) == SQLITE_ROW)
            m_columns.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
        sqlite3_finalize(info);
        std::string sql = "INSERT INTO Velq12 (", marks;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            sql += (i ? "," : "") + m_columns[i];
            marks += i ? ",?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        // A missing table yields no columns rather than an error, hence the test for an empty
        // list. The first failure stops the chain and leaves the later statements null, which
        // sqlite3_finalize accepts.
        m_ok = !m_columns.empty() &&
               sqlite3_prepare_v2(db, sql.c_str(), -1, &m_part, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "INSERT INTO 暗示 VALUES (?, ?, ?, ?, ?)", -1, &m_step,
                                  nullptr) == SQLITE_OK;
    }
    // The statements belong to this object, the connection to the caller: destroy the object
    // before closing the database.
    ~BenchRows()
    {
        sqlite3_finalize(m_part);
        sqlite3_finalize(m_step);
    }
    // A copy would finalize the same two statements a second time.
    BenchRows(const BenchRows &) = delete;
    BenchRows &operator=(const BenchRows &) = delete;

    bool ok() const { return m_ok; }

    // Component message 構成<n> with a random reading and twenty texts.
    bool addPart(long long n)
    {
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const std::string &name = m_columns[c];
            // A column that matches no case below is stored as an empty text, not as NULL.
            std::string v;
            if (name == "ﾀｲﾄﾙ")
                v = partTitle(n);
            else if (name == "読み")
                v = randomReading(m_gen);
            else if (name.rfind("ﾒｯｾｰｼﾞ", 0) == 0 && name.size() == kItemColumnBytes)
                v = randomItem(m_gen);
            else if (name.rfind("W_絵", 0) == 0 || name.rfind("H_絵", 0) == 0)
                v = "6435";
            else if (name == "表示時間")
                v = "100";
            else if (name == "表示間隔")
                v = "200";
            bind(m_part, int(c) + 1, v);
        }
        return step(m_part);
    }

    // Step `order` of a message; its component message is one of the first `parts`.
    bool addStep(const std::string &reading, const std::string &group, int order, long long parts)
    {
        bind(m_step, 1, reading);
        bind(m_step, 2, group);
        bind(m_step, 3, fourDigits(order));
        // With parts = 500 the titles run from 構成0 to 構成499, so the component messages must be
        // numbered from 0. Zero or less gives 構成0 and avoids a modulo by zero.
        bind(m_step, 4,
             partTitle(parts > 0 ? (long long)(m_gen() % (unsigned long long)parts) : 0));
        bind(m_step, 5, "1000");
        return step(m_step);
    }

    std::string reading() { return randomReading(m_gen); }
    static std::string partTitle(long long n) { return "構成" + std::to_string(n); }

private:
    // Counted in UTF-8 bytes, without the closing NUL: six characters of three bytes and two
    // digits make 20.
    static constexpr size_t kItemColumnBytes = sizeof("ﾒｯｾｰｼﾞ00") - 1;

    static void bind(sqlite3_stmt *s, int i, const std::string &t)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, because the strings bound here are gone
        // before the statement runs.
        sqlite3_bind_text(s, i, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
    }
    bool step(sqlite3_stmt *s)
    {
        // The reset readies the statement for the next row's bindings. Once m_ok is false no
        // statement is run again, so a caller may check only the last result.
        m_ok = m_ok && sqlite3_step(s) == SQLITE_DONE && sqlite3_reset(s) == SQLITE_OK;
        return m_ok;
    }

    sqlite3 *m_db;
    std::vector<std::string> m_columns;
    sqlite3_stmt *m_part = nullptr, *m_step = nullptr;
    std::mt19937 m_gen{19980628};
    bool m_ok = false;
};

} // namespace vlq::bench
