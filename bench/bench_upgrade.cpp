// Converts a layout-11 file with 10,000 user component messages through the
// start-up check, several times on a fresh copy, and prints the median. Beside it,
// in the same run, the bare engine's copy of the same rows: the file copied aside,
// then one INSERT ... SELECT with trim() into the new table (the old title index
// making way for the new one) in one transaction. The ratio of the two medians is
// the figure to keep low.

#include "app/core/SetCore.h"
#include "db/DbCheck.h"
#include "db/Schema.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace vlq;

namespace {

constexpr int kRows = 10000;
// Odd, so the median is the fifth of nine sorted figures and not a mean of two.
constexpr int kRuns = 9;

// Each step runs only if those before it succeeded, so the first failure skips the rest, the
// commit included. The inner block ends the database and query objects before removeDatabase(),
// which needs the connection to be out of use.
bool buildLayout11(const QString &file)
{
    bool ok = true;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(file);
        ok = db.open();
        // The same list makes the table and the INSERT, so position c means the same column in
        // both.
        const QStringList columns = schema::layoutColumns(11);
        QSqlQuery q(db);
        ok = ok && q.exec(schema::createTable(QStringLiteral("Velq11"), columns)) &&
             q.exec(schema::createTitleIndex(QStringLiteral("Velq11")));
        for (const QString &table : {QStringLiteral("設定"), QStringLiteral("設定2")}) {
            ok = ok && q.exec(schema::createTable(table, schema::settingsColumns())) &&
                 q.exec(QStringLiteral("INSERT INTO ") + table +
                        QStringLiteral(" VALUES ('', '0', '0', '9000', '7000', '0', 'Velquin');"));
        }
        ok =
            ok && q.exec(schema::createTable(QStringLiteral("ｽｹｼﾞｭｰﾙ"), schema::scheduleColumns()));
        // All rows go into one transaction; otherwise each insert would be a commit of its own.
        ok = ok && db.transaction();
        QSqlQuery insert(db);
        ok = ok && insert.prepare(schema::insertInto(QStringLiteral("Velq11"), columns));
        for (int r = 0; ok && r < kRows; ++r) {
            // Titles get a blank at both ends, which gives the trimming work to do. Readings are
            // scattered but distinct, as 7919 shares no factor with 10,000: row 1 gets 07919, row
            // 2 gets 05838. Other columns hold words or five-digit numbers, such as 30004 for row
            // 0, column 4.
            for (int c = 0; c < columns.size(); ++c) {
                const QString &name = columns.at(c);
                QString v;
                if (name == QStringLiteral("ﾀｲﾄﾙ"))
                    v = QStringLiteral(" 部品%1 ").arg(r);
                else if (name == QStringLiteral("読み"))
                    v = QStringLiteral("ﾌﾞﾋﾝ%1").arg((r * 7919) % kRows, 5, 10, QChar(u'0'));
                else if (name.startsWith(QStringLiteral("ﾒｯｾｰｼﾞ")) && c % 3 == 0)
                    v = QStringLiteral("ことば%1").arg(c);
                else
                    v = QString::number((r + c) % 60000 + 30000);
                insert.bindValue(c, v);
            }
            ok = insert.exec();
        }
        ok = ok && db.commit();
        if (!ok) std::fprintf(stderr, "fixture: %s\n", qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return ok;
}

// The least the engine needs for the same rows; returns ms, or -1 on failure.
double bareCopy(const QString &file)
{
    // Started before the copy, as setting the file aside is part of the work compared.
    QElapsedTimer timer;
    timer.start();
    // QFile::copy() does not overwrite, so the caller has to remove an earlier .aside file first.
    if (!QFile::copy(file, file + QStringLiteral(".aside"))) return -1;
    bool ok = true;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(file);
        // Dropping the index, making the table and filling it share this transaction, since SQLite
        // can roll back schema changes too.
        ok = db.open() && db.transaction();
        QSqlQuery q(db);
        QStringList trimmed;
        // Built in the order of the column list named in the INSERT, so each trimmed value lands
        // in its own column. Columns that only the new table has are left to their defaults.
        for (const QString &c : schema::layoutColumns(11))
            trimmed << QStringLiteral("trim(") + c + QStringLiteral(")");
        // Index names are schema-wide: the old one makes way for the new one.
        ok = ok && q.exec(QStringLiteral("DROP INDEX ﾀｲﾄﾙ ;")) &&
             q.exec(schema::createTable(QStringLiteral("Velq12"), schema::partsColumns())) &&
             q.exec(schema::createTitleIndex(QStringLiteral("Velq12"))) &&
             q.exec(QStringLiteral("INSERT INTO Velq12 (") + schema::layoutColumns(11).join(u',') +
                    QStringLiteral(") SELECT ") + trimmed.join(u',') +
                    QStringLiteral(" FROM Velq11 ;")) &&
             db.commit();
        if (!ok) std::fprintf(stderr, "bare copy: %s\n", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    // The clock is read here, after the commit, the close and the removal of the connection, so
    // these count too.
    return ok ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Answers nothing and records nothing: a conversion asks no questions.
class SilentDialogs final : public DialogService
{
public:
    // The text goes to stderr so that a question nobody expected is noticed, and OK lets the run
    // go on.
    Answer messageBox(const QString &text, Buttons, const QString &) override
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        return Answer::Ok;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    SilentDialogs silent;
    AppContext context;
    // The context keeps a plain pointer, so the dialogs are declared before it and live until
    // main() returns.
    context.dialogs = &silent;
    // A request to end the program does nothing here; the bench goes by the result of DB_CHECK()
    // instead.
    context.endProgram = [](int) {};
    installAppContext(std::move(context));

    // Built once and never converted itself: each measurement works on a copy of it.
    const QString fixture = QStringLiteral("layout11.db");
    if (!buildLayout11(fixture)) return 1;

    std::vector<double> ms, bare;
    for (int run = 0; run < kRuns; ++run) {
        // The copy below fails if the target exists, and a backup from the previous run would make
        // this one start from a different folder.
        QFile::remove(DB_FILE);
        QFile::remove(DB_FILE + QStringLiteral(".bak"));
        if (!QFile::copy(fixture, DB_FILE)) return 1;
        // Started after the copy, so preparing the file is not charged to the conversion.
        QElapsedTimer timer;
        timer.start();
        const bool ok = DB_CHECK();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!ok) return 1;

        // The file is in the new layout by now; the bare copy needs the old one again, as it reads
        // Velq11.
        QFile::remove(DB_FILE);
        QFile::remove(DB_FILE + QStringLiteral(".aside"));
        if (!QFile::copy(fixture, DB_FILE)) return 1;
        bare.push_back(bareCopy(DB_FILE));
        if (bare.back() < 0) return 1;
    }
    // Sorting puts the smallest figure first and the largest last for the printed range; median()
    // below then finds the same middle value.
    std::sort(ms.begin(), ms.end());
    std::printf("convert layout 11, %d user rows: median %.1f ms (min %.1f, max %.1f, %d runs)\n",
                kRows, ms[ms.size() / 2], ms.front(), ms.back(), kRuns);
    std::printf("bare SQLite copy of the same rows: median %.1f ms\n", median(bare));
    std::printf("conversion / bare copy: %.2f\n", median(ms) / median(bare));
    return 0;
}
