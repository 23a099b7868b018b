// The real program under X, meeting from outside what another program, a second
// copy of itself or the file system does to its database: a lock held while it
// plays, while the user edits and at its start; a second copy in the same folder;
// a Velquin.MDB that is a link to nowhere; a disk that takes nothing while the
// settings are open. What the user saw and what the database holds afterwards.
//
// The lock is held for VLQ_LOCK_SECONDS (default 8; 30 for the record).
#include "TestSupport.h"
#include "XSession.h"

#include "platform/Dialogs.h"
#include "platform/Version.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTime>

#include <csignal>

using vlq::test::kPatienceMs;
using vlq::test::Program;

namespace {

const QString kDb = QStringLiteral("Velquin.MDB");
const QString kBusy = QStringLiteral("Velquin.MDBは他のﾌﾟﾛｸﾞﾗﾑが使用中です");
const QString kFrame = QStringLiteral("^Velquin V\\d{6} - \\[ﾒｯｾｰｼﾞ設定\\]$");

int lockSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("VLQ_LOCK_SECONDS", &ok);
    return ok && s > 0 ? s : 8;
}

// Another program holding the write lock: the sqlite3 shell in a transaction.
class SqliteShellLock
{
public:
    explicit SqliteShellLock(const QString &file)
    {
        m_shell.start(QStringLiteral("sqlite3"), {file});
        m_shell.waitForStarted(10000);
        m_shell.write("BEGIN EXCLUSIVE; SELECT 'locked';\n");
    }
    ~SqliteShellLock() { release(); }
    // Waits for the shell to hold it.
    bool held()
    {
        QDeadlineTimer limit(10000);
        while (!m_out.contains("locked") && !limit.hasExpired() &&
               m_shell.state() == QProcess::Running) {
            m_shell.waitForReadyRead(200);
            m_out += m_shell.readAllStandardOutput();
        }
        if (!m_out.contains("locked"))
            qWarning("sqlite3: %s %s", m_out.constData(),
                     m_shell.readAllStandardError().constData());
        return m_out.contains("locked");
    }
    void release()
    {
        if (m_shell.state() == QProcess::NotRunning) return;
        m_shell.write("ROLLBACK;\n.quit\n");
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(10000)) m_shell.kill();
    }

private:
    QProcess m_shell;
    QByteArray m_out;
};

bool isBox(const QString &window)
{
    return Program::name(window) == vlq::applicationTitle();
}

// The user's view while something lasts: each title as it changes, with the time
// it was first seen; boxes answered by the key given (none: a box fails the wait).
struct Seen
{
    QStringList titles;
    int boxes = 0;
    QString text() const { return titles.join(QStringLiteral("\n    ")); }
};

void watch(Program &p, const QString &window, int ms, Seen &seen)
{
    QElapsedTimer clock;
    clock.start();
    QString last;
    while (clock.elapsed() < ms && p.running()) {
        for (const QString &w : p.windows()) {
            if (isBox(w)) ++seen.boxes;
        }
        const QString title = Program::name(window);
        if (title != last) {
            seen.titles
                << QStringLiteral("%1 s: %2").arg(clock.elapsed() / 1000.0, 5, 'f', 1).arg(title);
            last = title;
        }
        p.waitForExit(250);
    }
}

QMap<QString, QList<QStringList>> withoutPlaces(QMap<QString, QList<QStringList>> tables)
{
    // The window places are the only thing a session writes on its way out.
    tables.remove(QStringLiteral("設定"));
    tables.remove(QStringLiteral("設定2"));
    return tables;
}

} // namespace

class tst_Busy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void lockHeldWhilePlaying();
    void lockHeldWhileEditing();
    void lockAtTheMinuteCheck();
    void lockAtStart_data();
    void lockAtStart();
    void secondCopyInOneFolder_data();
    void secondCopyInOneFolder();
    void linkToNowhere_data();
    void linkToNowhere();
    void unwritableWhileInTheSettings_data();
    void unwritableWhileInTheSettings();

private:
    // A folder with the default database and media; Velquin steps every 1.5 s.
    void prepare(const QStringList &sql = {});
    QString file(const QString &name) const { return QDir(m_folder).filePath(name); }
    QString m_folder;
};

void tst_Busy::init()
{
    if (vlq::test::xDisplay().isEmpty()) QSKIP("no private X server (the test command starts one)");
}

void tst_Busy::cleanup()
{
    if (!m_folder.isEmpty()) {
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
        vlq::test::removeFolder(m_folder);
    }
    m_folder.clear();
}

void tst_Busy::prepare(const QStringList &sql)
{
    m_folder = vlq::test::makeFolder(
        true, true,
        QStringList{QStringLiteral("UPDATE 暗示 SET 時間 = '1500' WHERE ｸﾞﾙｰﾌﾟ = 'Velquin'")} +
            sql);
    QVERIFY(!m_folder.isEmpty());
}

// The display plays on through the lock, says so in its title, and steps on after it.
void tst_Busy::lockHeldWhilePlaying()
{
    prepare();
    const auto before = vlq::test::dumpTables(file(kDb));
    Program p(m_folder);
    QVERIFY(p.start());
    const QString form = p.waitWindow(QStringLiteral("^Velquin_100 "));
    QVERIFY2(!form.isEmpty(), qPrintable(p.output()));

    SqliteShellLock lock(file(kDb));
    QVERIFY(lock.held());
    Seen seen;
    watch(p, form, lockSeconds() * 1000, seen);
    lock.release();
    watch(p, form, 4000, seen);
    qInfo("lock held %d s while playing; titles:\n    %s", lockSeconds(), qPrintable(seen.text()));
    QVERIFY2(p.running(), qPrintable(p.output()));
    QCOMPARE(seen.boxes, 0);
    QVERIFY2(seen.text().contains(kBusy), qPrintable(seen.text()));
    // After the lock: both steps play again, without the note.
    QTRY_VERIFY_WITH_TIMEOUT(Program::name(form).startsWith(QStringLiteral("Velquin_200 ")),
                             kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(Program::name(form).startsWith(QStringLiteral("Velquin_100 ")),
                             kPatienceMs);
    QVERIFY(!Program::name(form).contains(kBusy));

    QVERIFY2(p.close(form), qPrintable(QStringLiteral("awaited the close; seen ") + p.state()));
    QVERIFY2(p.waitForExit(), qPrintable(QStringLiteral("awaited the end; seen ") + p.state()));
    QVERIFY2(p.exitedWith(0), qPrintable(p.output()));
    QCOMPARE(vlq::test::integrity(file(kDb)), QStringLiteral("ok"));
    QCOMPARE(withoutPlaces(vlq::test::dumpTables(file(kDb))), withoutPlaces(before));
}

// The settings cannot be stored while the lock lasts: the user is told once and
// stays; the frame moved meanwhile is stored once the lock has gone.
void tst_Busy::lockHeldWhileEditing()
{
    prepare();
    const auto before = vlq::test::dumpTables(file(kDb));
    Program p(m_folder);
    QVERIFY(p.start());
    const QString form = p.waitWindow(QStringLiteral("^Velquin_100 "));
    QVERIFY2(!form.isEmpty(), qPrintable(p.output()));
    const QRect client = Program::geometry(form);
    Program::click(form, QPoint(client.width() - 8, client.height() - 8)); // 設定
    const QString frame = p.waitWindow(kFrame);
    QVERIFY2(!frame.isEmpty(), qPrintable(p.output()));
    // The user's change: the frame goes elsewhere (stored in 設定2 when it closes).
    vlq::test::xdotool(
        {QStringLiteral("windowmove"), frame, QStringLiteral("300"), QStringLiteral("200")});
    QTRY_VERIFY_WITH_TIMEOUT(Program::geometry(frame).x() >= 290, kPatienceMs);

    QElapsedTimer held;
    SqliteShellLock lock(file(kDb));
    QVERIFY(lock.held());
    held.start();
    p.close(frame); // a box comes up over it
    const QString box = p.waitWindow(isBox);
    QVERIFY2(!box.isEmpty(), "the close said nothing");
    const qint64 toldAfter = held.elapsed();
    QVERIFY2(p.answer(box, QStringLiteral("Escape")), // stay, do not leave unsaved
             qPrintable(QStringLiteral("awaited the box to go; seen ") + p.state()));
    // Long enough for what the screen shown again reads to wait for the lock in vain.
    const int holdMs = std::max(lockSeconds(), 15) * 1000;
    Seen seen;
    watch(p, frame, std::max<qint64>(0, holdMs - held.elapsed()), seen);
    QCOMPARE(seen.boxes, 0); // told once
    QVERIFY(p.windows().contains(frame));
    lock.release();
    qInfo("lock held %d s while editing: one box %.1f s after the close, the frame stayed",
          holdMs / 1000, toldAfter / 1000.0);

    QVERIFY2(p.close(frame),
             qPrintable(QStringLiteral("awaited the frame to close; seen ") + p.state()));
    const QString back = p.waitWindow(QStringLiteral("^Velquin_100 "));
    QVERIFY2(!back.isEmpty(), qPrintable(p.output()));
    QVERIFY(!p.windows().contains(frame));
    const auto place =
        vlq::test::rawRows(file(kDb), QStringLiteral("SELECT S_LEFT, S_TOP FROM 設定2"));
    qInfo("設定2 afterwards: S_LEFT %s, S_TOP %s", qPrintable(place.first().at(0)),
          qPrintable(place.first().at(1)));
    QVERIFY(place.first().at(0).toInt() >= 4000 && place.first().at(1).toInt() >= 2500);
    QVERIFY2(p.close(back), qPrintable(QStringLiteral("awaited the close; seen ") + p.state()));
    QVERIFY2(p.waitForExit(), qPrintable(QStringLiteral("awaited the end; seen ") + p.state()));
    QVERIFY2(p.exitedWith(0), qPrintable(p.output()));
    QCOMPARE(vlq::test::integrity(file(kDb)), QStringLiteral("ok"));
    QCOMPARE(withoutPlaces(vlq::test::dumpTables(file(kDb))), withoutPlaces(before));
}

// Schedule mode: the check a minute after the start finds a new entry while the
// file is locked. The display plays on, and plays the new entry once the lock goes.
void tst_Busy::lockAtTheMinuteCheck()
{
    // Room for the start within the minute, so that the entries fit the checks.
    QTRY_VERIFY_WITH_TIMEOUT(QTime::currentTime().second() < 45, 20000);
    const QTime now = QTime::currentTime();
    const auto at = [&](int minutes) {
        return now.addSecs(60 * minutes).toString(QStringLiteral("HHmm"));
    };
    prepare({QStringLiteral("UPDATE 設定 SET SCHEDULE = '1'"),
             QStringLiteral("DELETE FROM ｽｹｼﾞｭｰﾙ"),
             QStringLiteral("INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '睡眠薬', '%1', '%2')")
                 .arg(at(-10), at(0)),
             QStringLiteral("INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '強壮剤', '%1', '%2')")
                 .arg(at(1), at(10))});
    Program p(m_folder);
    QVERIFY(p.start());
    QElapsedTimer sinceStart;
    sinceStart.start();
    const QString form = p.waitWindow(QStringLiteral("^睡眠薬 "));
    QVERIFY2(!form.isEmpty(), qPrintable(p.output()));

    // Locked from a little before the check until well after it.
    while (sinceStart.elapsed() < 52000 && p.running())
        p.waitForExit(250);
    SqliteShellLock lock(file(kDb));
    QVERIFY(lock.held());
    Seen seen;
    watch(p, form, std::max(lockSeconds() * 1000, 16000), seen);
    QVERIFY2(p.running(),
             qPrintable(QStringLiteral("ended at the check: exit %1").arg(p.process().exitCode())));
    QCOMPARE(seen.boxes, 0);
    QVERIFY(Program::name(form).startsWith(QStringLiteral("睡眠薬 ")));
    lock.release();
    QTRY_VERIFY_WITH_TIMEOUT(Program::name(form).startsWith(QStringLiteral("強壮剤 ")),
                             kPatienceMs);
    qInfo("schedule mode, lock over the minute check; titles:\n    %s", qPrintable(seen.text()));
    QVERIFY2(p.close(form), qPrintable(QStringLiteral("awaited the close; seen ") + p.state()));
    QVERIFY2(p.waitForExit(), qPrintable(QStringLiteral("awaited the end; seen ") + p.state()));
    QVERIFY2(p.exitedWith(0), qPrintable(p.output()));
}

void tst_Busy::lockAtStart_data()
{
    QTest::addColumn<QString>("key"); // the answer to the question
    QTest::addColumn<bool>("plays");
    QTest::newRow("OK once the lock has gone") << "Return" << true;
    QTest::newRow("Cancel") << "Escape" << false;
}

// A busy file is not a bad file: the start waits quietly, then asks.
void tst_Busy::lockAtStart()
{
    QFETCH(QString, key);
    QFETCH(bool, plays);
    prepare();
    const QByteArray before = vlq::test::fileBytes(file(kDb));
    SqliteShellLock lock(file(kDb));
    QVERIFY(lock.held());
    Program p(m_folder);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(p.start());
    const QString box = p.waitWindow(isBox);
    QVERIFY2(!box.isEmpty(), qPrintable(p.output()));
    qInfo("the question came %.1f s after the start", clock.elapsed() / 1000.0);
    QVERIFY(clock.elapsed() >= 2500); // after the quiet wait
    if (plays) lock.release();
    QVERIFY2(p.answer(box, key),
             qPrintable(QStringLiteral("awaited the box to go; seen ") + p.state()));
    if (!plays) {
        QVERIFY2(p.waitForExit(), qPrintable(QStringLiteral("awaited the end; seen ") + p.state()));
        QCOMPARE(p.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.process().exitCode(), 1);
        lock.release();
        QCOMPARE(vlq::test::fileBytes(file(kDb)), before);
        return;
    }
    const QString form = p.waitWindow(QStringLiteral("^Velquin_100 "));
    QVERIFY2(!form.isEmpty(),
             qPrintable(QStringLiteral("no display; exit %1").arg(p.process().exitCode())));
    QVERIFY2(p.close(form), qPrintable(QStringLiteral("awaited the close; seen ") + p.state()));
    QVERIFY2(p.waitForExit(), qPrintable(QStringLiteral("awaited the end; seen ") + p.state()));
    QVERIFY2(p.exitedWith(0), qPrintable(p.output()));
}

void tst_Busy::secondCopyInOneFolder_data()
{
    QTest::addColumn<bool>("firstKilled");
    QTest::newRow("first one running") << false;
    QTest::newRow("first one killed") << true;
}

// One running copy per folder: a second says so and ends, and the first comes to
// the front; a killed first leaves nothing that keeps the next one out.
void tst_Busy::secondCopyInOneFolder()
{
    QFETCH(bool, firstKilled);
    prepare();
    const auto before = vlq::test::dumpTables(file(kDb));
    Program first(m_folder), second(m_folder);
    QVERIFY(first.start());
    const QString one = first.waitWindow(QStringLiteral("^Velquin_100 "));
    QVERIFY2(!one.isEmpty(), qPrintable(first.output()));
    if (firstKilled) {
        ::kill(pid_t(first.process().processId()), SIGKILL);
        QVERIFY(first.waitForExit());
    } else {
        vlq::test::xdotool({QStringLiteral("windowminimize"), one}); // out of sight
    }

    QVERIFY(second.start());
    if (firstKilled) {
        const QString two = second.waitWindow(QStringLiteral("^Velquin_100 "));
        QVERIFY2(!two.isEmpty(), qPrintable(second.output()));
        QVERIFY2(second.close(two),
                 qPrintable(QStringLiteral("awaited the close; seen ") + second.state()));
        QVERIFY2(second.waitForExit(),
                 qPrintable(QStringLiteral("awaited the end; seen ") + second.state()));
        QVERIFY2(second.exitedWith(0), qPrintable(second.output()));
        return;
    }
    const QString box = second.waitWindow(isBox);
    QVERIFY2(!box.isEmpty(), qPrintable(second.output()));
    QCOMPARE(second.windows(), QStringList{box}); // no display of its own
    QVERIFY2(second.answer(box, QStringLiteral("Return")),
             qPrintable(QStringLiteral("awaited the box to go; seen ") + second.state()));
    QVERIFY2(second.waitForExit(),
             qPrintable(QStringLiteral("awaited the end; seen ") + second.state()));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 1);
    // The first one is shown again, in front.
    QTRY_COMPARE_WITH_TIMEOUT(vlq::test::xdotool({QStringLiteral("getactivewindow")}),
                              QString::number(one.toLongLong()), kPatienceMs);
    QVERIFY(first.running());
    QCOMPARE(first.windows(), QStringList{one});

    QVERIFY2(first.close(one),
             qPrintable(QStringLiteral("awaited the close; seen ") + first.state()));
    QVERIFY2(first.waitForExit(),
             qPrintable(QStringLiteral("awaited the end; seen ") + first.state()));
    QVERIFY2(first.exitedWith(0), qPrintable(first.output()));
    QCOMPARE(vlq::test::integrity(file(kDb)), QStringLiteral("ok"));
    QCOMPARE(withoutPlaces(vlq::test::dumpTables(file(kDb))), withoutPlaces(before));
}

void tst_Busy::linkToNowhere_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("loop") << "Velquin.MDB";
    QTest::newRow("dangling") << "/nonexistent/Velquin.MDB";
}

// Said once, then the end; before, OK on the creation question asked it again and again.
void tst_Busy::linkToNowhere()
{
    QFETCH(QString, target);
    m_folder = vlq::test::makeFolder(false, true);
    QVERIFY(QFile::link(target, file(kDb)));
    const QStringList files =
        QDir(m_folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
    Program p(m_folder);
    QVERIFY(p.start());
    const QString box = p.waitWindow(isBox);
    QVERIFY2(!box.isEmpty(), qPrintable(p.output()));
    QVERIFY2(p.answer(box, QStringLiteral("Return")),
             qPrintable(QStringLiteral("awaited the box to go; seen ") + p.state()));
    QVERIFY2(p.waitForExit(),
             qPrintable(QStringLiteral("a second box, or the program lives on: ") + p.state()));
    QCOMPARE(p.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.process().exitCode(), 1);
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), files);
    QCOMPARE(QFile::symLinkTarget(file(kDb)), QFileInfo(QDir(m_folder), target).absoluteFilePath());
}

void tst_Busy::unwritableWhileInTheSettings_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only") << "read-only";
    QTest::newRow("locked") << "locked";
}

// The close of the settings offers to leave without saving; OK leaves, and the
// display plays what was stored.
void tst_Busy::unwritableWhileInTheSettings()
{
    QFETCH(QString, fault);
    prepare();
    Program p(m_folder, fault == QStringLiteral("read-only"));
    QVERIFY(p.start());
    const QString form = p.waitWindow(QStringLiteral("^Velquin_100 "));
    QVERIFY2(!form.isEmpty(), qPrintable(p.output()));
    const QRect client = Program::geometry(form);
    Program::click(form, QPoint(client.width() - 8, client.height() - 8)); // 設定
    const QString frame = p.waitWindow(kFrame);
    QVERIFY2(!frame.isEmpty(), qPrintable(p.output()));

    std::unique_ptr<SqliteShellLock> lock;
    if (fault == QStringLiteral("read-only")) {
        QVERIFY(QFile::setPermissions(file(kDb), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                     QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                    QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
    } else {
        lock = std::make_unique<SqliteShellLock>(file(kDb));
        QVERIFY(lock->held());
    }
    const QByteArray before = vlq::test::fileBytes(file(kDb));
    p.close(frame); // a box comes up over it
    const QString box = p.waitWindow(isBox);
    QVERIFY2(!box.isEmpty(), "the close said nothing");
    QVERIFY2(p.answer(box, QStringLiteral("Return")), // OK: leave without saving
             qPrintable(QStringLiteral("awaited the box to go; seen ") + p.state()));
    QVERIFY2(vlq::test::waitFor([&] { return !p.windows().contains(frame); }),
             qPrintable(QStringLiteral("awaited the frame to go; seen ") + p.state()));
    if (lock) lock->release();
    const QString back = p.waitWindow(QStringLiteral("^Velquin_100 "));
    QVERIFY2(!back.isEmpty(), qPrintable(p.output()));
    QCOMPARE(vlq::test::fileBytes(file(kDb)), before);

    // Leaving the display cannot store its place either (read-only): said, and it ends.
    const bool closed = p.close(back);
    if (fault == QStringLiteral("read-only")) {
        const QString why = p.waitWindow(isBox);
        QVERIFY2(!why.isEmpty(), qPrintable(QStringLiteral("awaited the box; seen ") + p.state()));
        QVERIFY2(p.answer(why, QStringLiteral("Return")),
                 qPrintable(QStringLiteral("awaited the box to go; seen ") + p.state()));
    } else {
        QVERIFY2(closed, qPrintable(QStringLiteral("awaited the close; seen ") + p.state()));
    }
    QVERIFY2(p.waitForExit(), qPrintable(QStringLiteral("awaited the end; seen ") + p.state()));
    QVERIFY2(p.exitedWith(0), qPrintable(p.output()));
    if (fault == QStringLiteral("read-only")) QCOMPARE(vlq::test::fileBytes(file(kDb)), before);
    QCOMPARE(vlq::test::integrity(file(kDb)), QStringLiteral("ok"));
}

VLQ_X_TEST_MAIN(tst_Busy)
#include "tst_busy.moc"
