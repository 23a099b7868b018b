// The real program killed (SIGKILL) at random moments while it converts a large
// file of the old layout 11, started again after each kill: the original is
// never lost, and one original never has more than one kept copy.
//
// The test command runs a short round; the full one by hand:
//   VLQ_KILL_ROWS=100000 VLQ_KILLS=30 build/tests/tst_killed_conversion
// VLQ_KILL_SEED chooses the moments (default 1).
#include "TestSupport.h"

#include "db/Schema.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace vlq;

namespace {

// The patterns kCopy and kExpected below spell this name out again, so a change here must be made
// there too.
const QString kDb = QStringLiteral("Velquin.MDB");

// Unset, non-numeric, zero and negative values all give the fallback: VLQ_KILLS=0 still means 6
// kills. The row count is therefore at least 1, which the modulo by rows in buildLayout11 relies
// on.
int setting(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Each step runs only while ok still holds, so the first failure skips the rest, yet the
// connection is closed and removed on either path.
bool buildLayout11(const QString &file, int rows)
{
    const QString name = QStringLiteral("layout11");
    bool ok = true;
    {
        // The inner block ends the life of db and both queries before removeDatabase runs; Qt
        // complains about a connection still in use when a handle outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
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
        // One transaction around all rows: otherwise SQLite would commit every insert separately,
        // which is very slow for a large file.
        ok = ok && db.transaction();
        QSqlQuery insert(db);
        ok = ok && insert.prepare(schema::insertInto(QStringLiteral("Velq11"), columns));
        for (int r = 0; ok && r < rows; ++r) {
            // The reading is scattered so that its order differs from the row order: with 5000
            // rows, r = 1 gives 7919 % 5000 = 2919, padded to 002919. The columns not named here
            // get numbers from 30000 to 89999.
            for (int c = 0; c < columns.size(); ++c) {
                const QString &column = columns.at(c);
                QString v;
                if (column == QStringLiteral("ﾀｲﾄﾙ"))
                    v = QStringLiteral("部品%1").arg(r);
                else if (column == QStringLiteral("読み"))
                    v = QStringLiteral("ﾌﾞﾋﾝ%1").arg((r * 7919) % rows, 6, 10, QChar(u'0'));
                else if (column.startsWith(QStringLiteral("ﾒｯｾｰｼﾞ")) && c % 3 == 0)
                    v = QStringLiteral("ことば%1").arg(c);
                else
                    v = QString::number((r + c) % 60000 + 30000);
                insert.bindValue(c, v);
            }
            ok = insert.exec();
        }
        ok = ok && db.commit();
        if (!ok) qWarning("fixture: %s", qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// An unreadable file gives an empty array, which can't equal the 20 bytes of a real SHA-1, so a
// comparison with the original's digest fails.
QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(&f);
    return h.result();
}

// True once the old table is gone (the conversion committed); read-only, and
// never waiting long for the converting program's lock.
bool converted(const QString &file)
{
    const QString name = QStringLiteral("probe");
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only also keeps the probe from creating a missing file or rolling back a journal
        // left by a kill; that stays for the next start of the program to deal with.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery q(db);
            // Exactly one of the two tables must exist, and it must be Velq12. Both, neither, a
            // locked file or a failed query all give false, so false means only "not seen as
            // converted" and callers ask again.
            done = q.exec(QStringLiteral(
                       "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('Velq11', 'Velq12')")) &&
                   q.next() && q.value(0).toInt() == 1 &&
                   q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'Velq12'")) &&
                   q.next();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

// A sound file gives "ok"; no rows at all give an empty string, which fails the comparison just
// the same.
QString integrity(const QString &file)
{
    const QList<QStringList> rows = test::rawRows(file, QStringLiteral("PRAGMA integrity_check"));
    return rows.isEmpty() ? QString() : rows.first().join(u' ');
}

// One run of the real program. The destructor kills it, so a QVERIFY that returns early from the
// test leaves no process behind to go on writing in the folder.
class Velquin
{
public:
    explicit Velquin(const QString &folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_p.setProcessEnvironment(env);
        // The program gets no arguments; the working directory is all that points it at the
        // database under test.
        m_p.setWorkingDirectory(folder);
        m_p.setStandardErrorFile(QProcess::nullDevice());
        m_p.start(QStringLiteral(VLQ_VELQUIN_BINARY), {});
    }
    ~Velquin() { stop(SIGKILL); }
    bool started() { return m_p.waitForStarted(10000); }
    bool running() const { return m_p.state() != QProcess::NotRunning; }
    void stop(int signal)
    {
        // More than a shortcut: processId() is 0 without a process, and kill(0, ...) would signal
        // the test's own process group.
        if (!running()) return;
        ::kill(pid_t(m_p.processId()), signal);
        // Callers look at the files right after this, so the process must be gone before it
        // returns.
        m_p.waitForFinished(30000);
    }

private:
    QProcess m_p;
};

// The folder as the next start finds it: names with their sizes.
QString listing(const QString &folder)
{
    // Hidden files are included because the lock file's name starts with a dot.
    QStringList out;
    const QDir dir(folder);
    for (const QFileInfo &f :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        out << QStringLiteral("%1 (%2)").arg(f.fileName()).arg(f.size());
    return out.join(QStringLiteral(", "));
}

// Matches .bak and numbered names such as .bak2, but not .bak.partial, so an unfinished copy isn't
// counted as a kept one.
const QRegularExpression kCopy(QStringLiteral("^Velquin\\.MDB\\.bak\\d*$"));
// What may lie in the folder between two starts.
const QRegularExpression
    kExpected(QStringLiteral("^(Velquin\\.MDB|Velquin\\.MDB-journal|Velquin\\.MDB\\.bak\\d*|"
                             "Velquin\\.MDB\\.bak\\.partial|\\.Velquin\\.MDB\\.lock)$"));

} // namespace

class tst_KilledConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedAtRandomMoments();
};

// First times one whole conversion, then kills runs at moments drawn from that time and checks the
// folder after each, and last lets one start finish and checks the result.
void tst_KilledConversion::killedAtRandomMoments()
{
    const int rows = setting("VLQ_KILL_ROWS", 5000);
    const int kills = setting("VLQ_KILLS", 6);
    // The same seed repeats the same pauses, though what the program has reached by then still
    // depends on the machine's speed.
    QRandomGenerator random(quint32(setting("VLQ_KILL_SEED", 1)));

    QTemporaryDir work;
    const QString original = work.filePath(QStringLiteral("original.MDB"));
    QVERIFY(buildLayout11(original, rows));
    const QByteArray originalDigest = digest(original);
    const qint64 originalSize = QFileInfo(original).size();

    // One uninterrupted conversion: how long the moments to choose from last.
    const QString folder = work.filePath(QStringLiteral("run"));
    // Emptying the folder first drops copies, journals and locks of earlier runs, and QFile::copy
    // would refuse to overwrite an existing database.
    const auto fresh = [&] {
        QDir(folder).removeRecursively();
        return QDir().mkpath(folder) && QFile::copy(original, QDir(folder).filePath(kDb));
    };
    QVERIFY(fresh());
    double conversionMs = 0;
    {
        QElapsedTimer clock;
        clock.start();
        Velquin p(folder);
        QVERIFY(p.started());
        const QDeadlineTimer limit(300000);
        // The loop also ends when the program exits or time runs out, so the check after it
        // decides whether the conversion really happened.
        while (!converted(QDir(folder).filePath(kDb)) && p.running() && !limit.hasExpired())
            QTest::qSleep(20);
        conversionMs = double(clock.elapsed());
        QVERIFY2(converted(QDir(folder).filePath(kDb)), "the uninterrupted conversion did not end");
        p.stop(SIGTERM);
    }
    qInfo("layout 11, %d rows, %lld bytes: converted in %.0f ms from the start", rows, originalSize,
          conversionMs);

    QVERIFY(fresh());
    int beforeWriting = 0, duringCopy = 0, duringConversion = 0, afterIt = 0;
    // The folder is carried over from kill to kill, so each start meets what the one before left;
    // it is renewed only once a conversion has committed.
    for (int kill = 1; kill <= kills; ++kill) {
        const QString db = QDir(folder).filePath(kDb);
        {
            Velquin p(folder);
            QVERIFY(p.started());
            if (kill == 1) {
                // The first time surely after its copy is complete: the case of a copy left behind.
                const QDeadlineTimer limit(60000);
                while (QFileInfo(db + QStringLiteral(".bak")).size() != originalSize &&
                       !limit.hasExpired())
                    QTest::qSleep(5);
            } else {
                // If the measured run took 2000 ms, the pause is 0 to 1799 ms. A faster run can
                // still commit before its kill, which afterIt counts.
                QTest::qSleep(int(random.bounded(conversionMs * 0.9)));
            }
            // The checks below read the state from the files, so they need the process dead first.
            // A committed conversion is asked for before the leftovers, then the journal, then the
            // partial copy.
            p.stop(SIGKILL);
            // Where it was, from what it left.
            if (converted(db))
                ++afterIt;
            else if (QFile::exists(db + QStringLiteral("-journal")))
                ++duringConversion;
            else if (QFile::exists(db + QStringLiteral(".bak.partial")))
                ++duringCopy;
            else
                ++beforeWriting; // starting, or comparing a copy left before
        }
        const QString files = listing(folder);
        qInfo("kill %2d: %s", kill, qPrintable(files));

        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        int copies = 0;
        for (const QString &n : names) {
            QVERIFY2(kExpected.match(n).hasMatch(), qPrintable(QStringLiteral("left: ") + n));
            if (kCopy.match(n).hasMatch()) {
                ++copies;
                // Whatever carries a .bak name must already be complete, byte for byte;
                // half-written data is accepted only as .bak.partial.
                QCOMPARE(digest(QDir(folder).filePath(n)), originalDigest);
            }
        }
        // None is fine here, since the kill may come before the copy is finished; after a
        // committed conversion exactly one is required.
        QVERIFY2(copies <= 1, qPrintable(files));
        if (converted(db)) {
            // This original is done with; the next kills interrupt a fresh one.
            QCOMPARE(copies, 1);
            QCOMPARE(integrity(db), QStringLiteral("ok"));
            QVERIFY(fresh());
        }
    }
    qInfo("%d kills: %d before anything was written, %d while copying, %d while converting, "
          "%d after the conversion (then a fresh original)",
          kills, beforeWriting, duringCopy, duringConversion, afterIt);

    // The start after the last kill converts and plays; one copy, the original's bytes.
    const QString db = QDir(folder).filePath(kDb);
    {
        Velquin p(folder);
        QVERIFY(p.started());
        const QDeadlineTimer limit(300000);
        while (!converted(db) && p.running() && !limit.hasExpired())
            QTest::qSleep(20);
        QVERIFY(p.running());
        p.stop(SIGTERM);
    }
    qInfo("after the next start: %s", qPrintable(listing(folder)));
    QCOMPARE(integrity(db), QStringLiteral("ok"));
    // With the default 5000 rows the new table must hold 5011.
    QCOMPARE(test::rawRows(db, QStringLiteral("SELECT COUNT(*) FROM Velq12")).first().first(),
             QString::number(rows + 11));
    // The wildcard also finds .bak.partial and numbered copies, so equality with this single name
    // rules out both.
    const QStringList copies = QDir(folder).entryList({kDb + QStringLiteral(".bak*")}, QDir::Files);
    QCOMPARE(copies, QStringList{kDb + QStringLiteral(".bak")});
    QCOMPARE(digest(db + QStringLiteral(".bak")), originalDigest);
    QVERIFY(!QFile::exists(db + QStringLiteral("-journal")));
}

// The test itself needs no GUI; the program it starts gets its own offscreen platform through the
// environment.
QTEST_GUILESS_MAIN(tst_KilledConversion)
#include "tst_killed_conversion.moc"
