// The program meeting a database it cannot use as it wants: another program
// holding it locked, a file or table gone, a disk that takes nothing, a name that
// is a link to nowhere. What the user is told, what goes on, and what the file
// holds afterwards.
#include "FrameFixture.h"

#include "app/Navigator.h"
#include "db/Database.h"
#include "db/DbCheck.h"
#include "db/Messages.h"
#include "db/Schema.h"
#include "frame/logic/FrameSettings.h"
#include "platform/FolderLock.h"
#include "platform/qt/QtWavePlayer.h"
#include "screens/VLQ_1.h"
#include "widgets/SetCoreUi.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace vlq;
using namespace vlq::test;

namespace {

// Another program's write lock on the file, as `sqlite3 Velquin.MDB 'BEGIN EXCLUSIVE;'`
// holds it: nobody else may read or write until it goes.
class OtherProgramsLock
{
public:
    explicit OtherProgramsLock(const QString &file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        m_held = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherProgramsLock()
    {
        if (m_thread.joinable()) m_thread.join();
        release();
        sqlite3_close(m_db);
    }
    bool held() const { return m_held; }
    void release()
    {
        if (m_held) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
    }
    // Lets go from another thread after ms of real time, while the program waits.
    void releaseAfter(int ms)
    {
        m_thread = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            release();
        });
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_held = false;
    std::thread m_thread;
};

// The scripted answers, with something done as each box opens.
class HookedDialogs final : public DialogService
{
public:
    HookedDialogs(ScriptedDialogs &log, std::function<void()> onBox)
        : m_log(log), m_onBox(std::move(onBox))
    {}
    Answer messageBox(const QString &text, Buttons buttons, const QString &title) override
    {
        if (m_onBox) m_onBox();
        return m_log.messageBox(text, buttons, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        return m_log.inputBox(prompt, title, defaultText);
    }

private:
    ScriptedDialogs &m_log;
    std::function<void()> m_onBox;
};

class SilentPlayer final : public WavePlayer
{
public:
    void open() override {}
    void play(const QString &) override {}
    void close() override {}
};

const QString kBusy = QStringLiteral("Velquin.MDBは他のﾌﾟﾛｸﾞﾗﾑが使用中です");

QStringList folderFiles(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System);
}

} // namespace

class tst_DbFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void reasonWithoutStatement_data();
    void reasonWithoutStatement();
    void frameCloseBoxGivesTheReason();
    void missingFileWordedOnce_data();
    void missingFileWordedOnce();

    void startUpWithALock_data();
    void startUpWithALock();
    void displayPlaysOnThroughALock_data();
    void displayPlaysOnThroughALock();
    void settingsButtonWhileLocked();
    void frameCloseWhileLockedTellsOnce();
    void registrationWhileLockedKeepsTheForm();
    void stepDeleteWhileLockedTellsOnce();

    void unwritableFrameCanBeLeft_data();
    void unwritableFrameCanBeLeft();

    void brokenLinkIsNamed_data();
    void brokenLinkIsNamed();

    void damagedTableMetLater_data();
    void damagedTableMetLater();

    void folderLock();

private:
    std::optional<ScopedAppContext> m_suite; // for every case
    std::optional<ScopedAppContext> m_case;
};

void tst_DbFailures::initTestCase()
{
    watchUserActions();
    // Each blocked statement waits this long in real time; the program waits longer.
    m_suite.emplace(test::changedContext([](AppContext &c) { c.busyTimeoutMs = 200; }));
}

void tst_DbFailures::init()
{
    m_case.emplace(test::changedContext(
        [](AppContext &c) { c.makeWavePlayer = [] { return std::make_unique<SilentPlayer>(); }; }));
}

void tst_DbFailures::cleanup()
{
    m_case.reset();
}

void tst_DbFailures::reasonWithoutStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("reason");
    QTest::newRow("update of a lost table") << "UPDATE 設定x SET MES = ? ;"
                                            << "no such table: 設定x";
    QTest::newRow("read of a lost column") << "SELECT 何か FROM 設定 ;"
                                           << "no such column: 何か";
    QTest::newRow("second row of one title") << "INSERT INTO Velq12 (ﾀｲﾄﾙ) VALUES (?) ;"
                                             << "UNIQUE constraint failed: Velq12.ﾀｲﾄﾙ";
}

void tst_DbFailures::reasonWithoutStatement()
{
    QFETCH(QString, sql);
    QFETCH(QString, reason);
    Sandbox sb;
    sb.createDefaultDatabase();
    QString text;
    try {
        openProgramDatabase()->exec(sql, {QStringLiteral("禁煙")});
    } catch (const SqlError &e) {
        text = e.text();
    }
    QCOMPARE(text, reason);
}

void tst_DbFailures::frameCloseBoxGivesTheReason()
{
    FrameFixture f;
    f.open();
    f.exec({QStringLiteral("DROP TABLE 設定")});
    f.sb.dialogs.answers << Answer::Cancel;
    VLQ_F()->close();
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{QStringLiteral(
                                       "設定を保存できませんでした\r\n詳細: no such table: 設定\r\n"
                                       "保存しないで設定画面を閉じますか?")});
}

void tst_DbFailures::missingFileWordedOnce_data()
{
    QTest::addColumn<QString>("route");
    for (const char *r : {"open for an action", "row count", "step count", "grid", "frame close"})
        QTest::newRow(r) << QString::fromLatin1(r);
}

// One failure, one wording, whichever way the file was asked for.
void tst_DbFailures::missingFileWordedOnce()
{
    QFETCH(QString, route);
    Sandbox sb;
    QString said;
    if (route == QStringLiteral("frame close")) {
        sb.dialogs.answers << Answer::Cancel;
        saveFrameClose({0, 0, 9840, 7350});
        QCOMPARE(sb.dialogs.texts().size(), 1);
        said = sb.dialogs.texts().first().split(QStringLiteral("\r\n")).value(1);
        said.remove(QStringLiteral("詳細: "));
    } else {
        try {
            if (route == QStringLiteral("open for an action")) {
                openProgramDatabase();
            } else if (route == QStringLiteral("row count")) {
                CNT_ROWS(DB_FILE, T_MES);
            } else if (route == QStringLiteral("step count")) {
                long long n = 0;
                CNT_STEPS(QStringLiteral("Velquin"), n);
            } else {
                // The rows the step grid shows.
                stepTexts(*openProgramDatabase(), QStringLiteral("Velquin"));
            }
        } catch (const SqlError &e) {
            said = e.text();
        }
    }
    QCOMPARE(said, QStringLiteral("Velquin.MDBがありません"));
    QVERIFY(!QFile::exists(sb.path(kDb)));
}

void tst_DbFailures::startUpWithALock_data()
{
    QTest::addColumn<bool>("oldLayout");
    QTest::addColumn<QString>("release"); // "never", "at the question", "during the quiet wait"
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("Cancel ends, file untouched")
        << false << "never" << QList<Answer>{Answer::Cancel} << false;
    QTest::newRow("OK once the lock has gone")
        << false << "at the question" << QList<Answer>{Answer::Ok} << true;
    QTest::newRow("OK while still locked asks again")
        << false << "never" << QList<Answer>{Answer::Ok, Answer::Cancel} << false;
    QTest::newRow("gone within the quiet wait")
        << false << "during the quiet wait" << QList<Answer>{} << true;
    QTest::newRow("old layout, Cancel ends")
        << true << "never" << QList<Answer>{Answer::Cancel} << false;
    QTest::newRow("old layout converted once the lock has gone")
        << true << "at the question" << QList<Answer>{Answer::Ok} << true;
}

void tst_DbFailures::startUpWithALock()
{
    QFETCH(bool, oldLayout);
    QFETCH(QString, release);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, goesOn);
    Sandbox sb;
    sb.createDefaultDatabase();
    if (oldLayout)
        rawExec(sb.path(kDb), {QStringLiteral("ALTER TABLE Velq12 RENAME TO Velq11"),
                               QStringLiteral("DROP TABLE 暗示")});
    const QByteArray before = fileBytes(sb.path(kDb));
    OtherProgramsLock lock(sb.path(kDb));
    QVERIFY(lock.held());
    HookedDialogs hooked(sb.dialogs, [&] {
        if (release == QStringLiteral("at the question")) lock.release();
    });
    sb.dialogs.answers = answers;
    if (release == QStringLiteral("during the quiet wait")) lock.releaseAfter(100);

    std::optional<ScopedAppContext> hookedContext(test::changedContext([&](AppContext &c) {
        c.dialogs = &hooked;
        c.busyTimeoutMs = 1000; // longer than the lock that goes while it waits
    }));
    const bool ok = DB_CHECK();
    hookedContext.reset();

    QCOMPARE(ok, goesOn);
    QCOMPARE(sb.endCount, goesOn ? 0 : 1);
    if (!goesOn) QCOMPARE(sb.lastExitCode, 1);
    // Every box says that another program has the file, none that it is unusable.
    QCOMPARE(sb.dialogs.shown.size(), answers.size());
    for (const auto &box : sb.dialogs.shown) {
        QVERIFY2(box.text.startsWith(kBusy) && box.buttons == Buttons::OkCancel,
                 qPrintable(box.text));
        QVERIFY2(!box.text.contains(QStringLiteral("使用できない")), qPrintable(box.text));
    }
    lock.release();
    if (!goesOn) {
        QCOMPARE(fileBytes(sb.path(kDb)), before);
        QCOMPARE(folderFiles(sb.path()), QStringList{kDb});
    } else if (oldLayout) {
        QCOMPARE(
            rawRows(sb.path(kDb), QStringLiteral("SELECT COUNT(*) FROM Velq12")).first().first(),
            QStringLiteral("11"));
        QCOMPARE(fileBytes(sb.path(kDb + QStringLiteral(".bak"))), before);
    }
}

void tst_DbFailures::displayPlaysOnThroughALock_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("lockedMs"); // past the change that needs the file and the quiet wait
    QTest::newRow("step change") << "step change" << 8000;
    QTest::newRow("new schedule entry") << "new schedule entry" << 64000;
    QTest::newRow("start") << "start" << 5000;
}

// An unattended display: no box, no end; it plays what it has (or waits, empty,
// at its start), says so in its caption after a few quiet seconds, and plays on
// once the lock goes.
void tst_DbFailures::displayPlaysOnThroughALock()
{
    QFETCH(QString, when);
    QFETCH(int, lockedMs);
    FrameFixture f;
    f.exec({QStringLiteral("UPDATE 暗示 SET 時間 = '5000' WHERE ｸﾞﾙｰﾌﾟ = 'Velquin'")});
    QString before = QStringLiteral("Velquin_100"), after = QStringLiteral("Velquin_200");
    if (when == QStringLiteral("new schedule entry")) {
        f.exec({QStringLiteral("UPDATE 設定 SET SCHEDULE = '1'"),
                QStringLiteral("DELETE FROM ｽｹｼﾞｭｰﾙ"),
                QStringLiteral("INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '睡眠薬', '1100', '1159')"),
                QStringLiteral("INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '強壮剤', '1200', '1300')")});
        f.sb.sim->setWallClock(QDateTime(QDate(1998, 6, 28), QTime(11, 59, 30)));
        before = QStringLiteral("睡眠薬");
        after = QStringLiteral("強壮剤");
    }
    auto lock = std::make_unique<OtherProgramsLock>(f.sb.path(kDb));
    if (when != QStringLiteral("start")) lock->release();
    showVLQ_M();
    Form1 *form = VLQ_M();
    QVERIFY(form && form->isVisible());
    if (when == QStringLiteral("start")) {
        QCOMPARE(G.CUR_PART, QString());
    } else {
        f.sb.sim->advance(1500);
        QCOMPARE(G.CUR_PART, before);
        lock = std::make_unique<OtherProgramsLock>(f.sb.path(kDb));
    }
    QVERIFY(lock->held());
    const QByteArray locked = fileBytes(f.sb.path(kDb));

    f.sb.sim->advance(lockedMs);
    QCOMPARE(f.sb.dialogs.texts(), QStringList());
    QCOMPARE(f.sb.endCount, 0);
    QVERIFY(VLQ_M() == form);
    QVERIFY2(form->windowTitle().contains(kBusy), qPrintable(form->windowTitle()));
    if (when != QStringLiteral("start")) {
        QCOMPARE(G.CUR_PART, before);
        QCOMPARE(VLQ_M()->state().STOP_FLAG, 0); // still playing what it had
    }

    lock->release();
    f.sb.sim->advance(2500);
    QCOMPARE(f.sb.dialogs.texts(), QStringList());
    QCOMPARE(G.CUR_PART, when == QStringLiteral("start") ? before : after);
    QCOMPARE(VLQ_M()->state().STOP_FLAG, 0);
    QVERIFY2(!form->windowTitle().contains(kBusy), qPrintable(form->windowTitle()));
    QCOMPARE(fileBytes(f.sb.path(kDb)), locked); // nothing was written meanwhile
}

// Each click is an action of its own, told on its own.
void tst_DbFailures::settingsButtonWhileLocked()
{
    FrameFixture f;
    showVLQ_M();
    Form1 *form = VLQ_M();
    f.sb.sim->advance(1500);
    OtherProgramsLock lock(f.sb.path(kDb));
    const QString told = QStringLiteral("設定画面を開けませんでした\r\n") + kBusy +
                         QStringLiteral("(しばらくしてからもう一度操作して下さい)");
    QTest::mouseClick(form->Command2Widget(), Qt::LeftButton);
    f.settle();
    QTest::mouseClick(form->Command2Widget(), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), (QStringList{told, told}));
    QCOMPARE(VLQ_M(), form); // the display plays on
    QVERIFY(form->isVisible());
    QVERIFY(!VLQ_F());
    QCOMPARE(f.sb.endCount, 0);
}

// The close fails for the lock, and so does the reading of the screen shown again:
// the user is told once.
void tst_DbFailures::frameCloseWhileLockedTellsOnce()
{
    FrameFixture f;
    f.open();
    const QByteArray before = fileBytes(f.sb.path(kDb));
    OtherProgramsLock lock(f.sb.path(kDb));
    f.sb.dialogs.answers << Answer::Cancel;
    VLQ_F()->close();
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(),
             QStringList{QStringLiteral("設定を保存できませんでした\r\n") + kBusy +
                         QStringLiteral("(しばらくしてからもう一度操作して下さい)\r\n"
                                        "保存しないで設定画面を閉じますか?")});
    QVERIFY(VLQ_F() && VLQ_F()->isVisible());
    QVERIFY(VLQ_0());
    QCOMPARE(VLQ_0()->List2->count(), 4); // the screen as it was, its lists too
    lock.release();
    QCOMPARE(fileBytes(f.sb.path(kDb)), before);
}

// The user's input stays on the screen when it cannot be stored, and they are told.
void tst_DbFailures::registrationWhileLockedKeepsTheForm()
{
    FrameFixture f;
    f.open();
    VLQ_0()->Command3_Click(); // ﾒﾝﾃﾅﾝｽ of the component messages, with none chosen
    f.settle();
    Form9_2 *s = VLQ_1();
    QVERIFY(s);
    const auto type = [&](const QString &name, const QString &text) {
        QLineEdit *box = s->control<QLineEdit>(name);
        box->selectAll();
        // Key by key, as typed; keyClicks takes only Latin-1.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    type(QStringLiteral("Text3"), QStringLiteral("ﾃｽﾄ"));
    type(QStringLiteral("Text2"), QStringLiteral("新しい暗示"));
    type(QStringLiteral("Text6"), QStringLiteral("15"));
    type(QStringLiteral("Text7"), QStringLiteral("20"));
    type(QStringLiteral("Text4"), QStringLiteral("100"));
    type(QStringLiteral("Text5"), QStringLiteral("200"));
    type(QStringLiteral("Text8"), QStringLiteral("30"));
    type(QStringLiteral("Text1(0)"), QStringLiteral("ねむい"));
    QTest::mouseClick(s->control<QRadioButton>(QStringLiteral("Option1(0)")), Qt::LeftButton);
    QTest::mouseClick(s->control<QLabel>(QStringLiteral("Label1(2)")), Qt::LeftButton);
    const PartFields typed = s->fields();
    QPushButton *enter = s->control<QPushButton>(QStringLiteral("Command1"));

    auto lock = std::make_unique<OtherProgramsLock>(f.sb.path(kDb));
    QTest::mouseClick(enter, Qt::LeftButton);
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(),
             QStringList{QStringLiteral("構成ﾒｯｾｰｼﾞを登録できませんでした\r\n") + kBusy +
                         QStringLiteral("(しばらくしてからもう一度操作して下さい)")});
    QCOMPARE(VLQ_1(), s);
    QCOMPARE(s->fields().title, typed.title);
    QCOMPARE(s->fields().reading, typed.reading);
    QCOMPARE(s->fields().items, typed.items);
    lock.reset();
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM Velq12 WHERE ﾀｲﾄﾙ = '新しい暗示'")),
             QList<QStringList>{{QStringLiteral("0")}});

    // Once the lock has gone the same click stores it.
    f.sb.dialogs.clear();
    QTest::mouseClick(enter, Qt::LeftButton);
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), QStringList());
    QCOMPARE(f.rows(QStringLiteral("SELECT ﾒｯｾｰｼﾞ00 FROM Velq12 WHERE ﾀｲﾄﾙ = '新しい暗示'")),
             QList<QStringList>{{QStringLiteral("ねむい")}});
}

// The delete fails for the lock, and so does the reading of the grid after it: one
// box, and the grid still shows the steps, which are all still there.
void tst_DbFailures::stepDeleteWhileLockedTellsOnce()
{
    FrameFixture f;
    Form9_0 *s = f.open();
    QCOMPARE(s->DBGrid1->rows(), 2);
    FrameFixture::clickRow(s->DBGrid1, 1);
    const auto before = f.steps(QStringLiteral("Velquin"));
    auto lock = std::make_unique<OtherProgramsLock>(f.sb.path(kDb));
    QTest::mouseClick(s->Command1, Qt::LeftButton); // 削除
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(),
             QStringList{QStringLiteral("構成を削除できませんでした\r\n") + kBusy +
                         QStringLiteral("(しばらくしてからもう一度操作して下さい)")});
    QCOMPARE(s->DBGrid1->rows(), 2);
    lock.reset();
    QCOMPARE(f.steps(QStringLiteral("Velquin")), before);
}

void tst_DbFailures::unwritableFrameCanBeLeft_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("disk full, leave") << "disk full" << Answer::Ok;
    QTest::newRow("table lost, leave") << "table lost" << Answer::Ok;
    QTest::newRow("locked, leave") << "locked" << Answer::Ok;
    QTest::newRow("disk full, stay") << "disk full" << Answer::Cancel;
}

// A disk that takes nothing keeps nobody in the settings: the close offers to leave
// without saving, and then the display plays what was stored.
void tst_DbFailures::unwritableFrameCanBeLeft()
{
    QFETCH(QString, fault);
    QFETCH(Answer, answer);
    FrameFixture f;
    f.open();
    G.CUR_MES = QStringLiteral("睡眠薬");
    G.SCHEDULE_MODE = 1;
    std::unique_ptr<OtherProgramsLock> lock;
    if (fault == QStringLiteral("disk full"))
        f.exec({QStringLiteral("CREATE TRIGGER full BEFORE UPDATE ON 設定 "
                               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")});
    else if (fault == QStringLiteral("table lost"))
        f.exec({QStringLiteral("ALTER TABLE 設定2 RENAME TO 設定3")});
    const QByteArray before = fileBytes(f.sb.path(kDb));
    if (fault == QStringLiteral("locked"))
        lock = std::make_unique<OtherProgramsLock>(f.sb.path(kDb));

    f.sb.dialogs.answers << answer;
    VLQ_F()->close();
    f.settle();
    QCOMPARE(f.sb.dialogs.shown.size(), 1);
    const auto &box = f.sb.dialogs.shown.first();
    QVERIFY2(box.text.startsWith(QStringLiteral("設定を保存できませんでした\r\n")) &&
                 box.text.endsWith(QStringLiteral("\r\n保存しないで設定画面を閉じますか?")),
             qPrintable(box.text));
    QCOMPARE(box.buttons, Buttons::OkCancel);
    if (lock) lock->release();
    QCOMPARE(fileBytes(f.sb.path(kDb)), before);
    if (answer == Answer::Cancel) {
        QVERIFY(VLQ_F() && VLQ_F()->isVisible());
        QVERIFY(!VLQ_M());
        return;
    }
    QVERIFY(!VLQ_F());
    QVERIFY(VLQ_M() && VLQ_M()->isVisible());
    f.sb.sim->advance(1500); // a display that met the lock loads once it has gone
    QCOMPARE(G.CUR_MES, QStringLiteral("Velquin")); // as stored, not as chosen
    QCOMPARE(f.sb.endCount, 0);
}

void tst_DbFailures::brokenLinkIsNamed_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("words");
    const char *loop = "Velquin.MDBはﾙｰﾌﾟしたｼﾝﾎﾞﾘｯｸﾘﾝｸです(ﾘﾝｸをたどってもﾌｧｲﾙに着きません)";
    QTest::newRow("loop") << "Velquin.MDB" << loop;
    QTest::newRow("loop of two") << "other.MDB" << loop;
    QTest::newRow("dangling") << "gone/Velquin.MDB"
                              << "Velquin.MDBはﾘﾝｸ先のないｼﾝﾎﾞﾘｯｸﾘﾝｸです(ﾘﾝｸ先: gone/Velquin.MDB)";
}

void tst_DbFailures::brokenLinkIsNamed()
{
    QFETCH(QString, target);
    QFETCH(QString, words);
    Sandbox sb;
    QVERIFY(QFile::link(target, kDb));
    if (target == QStringLiteral("other.MDB")) QVERIFY(QFile::link(kDb, target));
    const QStringList files = folderFiles(sb.path());
    // Before this was said, OK on the creation question asked it again and again.
    sb.dialogs.answers = {Answer::Ok, Answer::Ok, Answer::Cancel};
    QVERIFY(!DB_CHECK());
    QCOMPARE(sb.dialogs.shown.size(), 1);
    QCOMPARE(sb.dialogs.shown.first().buttons, Buttons::Ok);
    QVERIFY2(sb.dialogs.shown.first().text.startsWith(words + QStringLiteral("\r\n")),
             qPrintable(sb.dialogs.shown.first().text));
    QCOMPARE(sb.endCount, 1);
    QCOMPARE(sb.lastExitCode, 1);
    QCOMPARE(folderFiles(sb.path()), files);
    QCOMPARE(QFileInfo(kDb).symLinkTarget(), QFileInfo(target).absoluteFilePath());
}

void tst_DbFailures::damagedTableMetLater_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("route"); // "display" or "frame"
    QTest::addColumn<QString>("told");
    const QString malformed = QStringLiteral("\r\n詳細: database disk image is malformed");
    QTest::newRow("steps, at the display's load")
        << QStringLiteral("暗示") << QStringLiteral("display")
        << QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽの処理に失敗しました") + malformed;
    QTest::newRow("display settings, at the display's load")
        << QStringLiteral("設定") << QStringLiteral("display")
        << QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽの処理に失敗しました") + malformed;
    QTest::newRow("frame settings, at the frame's load")
        << QStringLiteral("設定2") << QStringLiteral("frame")
        << QStringLiteral("設定2を読めないため処理を続行できません") + malformed;
}

// The start does not read every page: a table damaged inside a whole file passes it,
// and the action that reads the table says what it met and leaves the file alone.
void tst_DbFailures::damagedTableMetLater()
{
    QFETCH(QString, table);
    QFETCH(QString, route);
    QFETCH(QString, told);
    Sandbox sb;
    sb.createDefaultDatabase();
    const QString file = sb.path(kDb);
    const int root = rawRows(file, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE "
                                                  "type = 'table' AND name = '%1'")
                                       .arg(table))
                         .value(0)
                         .value(0)
                         .toInt();
    QVERIFY(root > 1);
    QByteArray bytes = fileBytes(file);
    const int page = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
    bytes[qsizetype(root - 1) * page] = char(0x00); // no kind of page
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    QVERIFY(DB_CHECK());
    QCOMPARE(sb.dialogs.texts(), QStringList());
    G.CUR_MES = QStringLiteral("Velquin");
    if (route == QStringLiteral("display"))
        showVLQ_M();
    else
        showMDIForm1();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(sb.dialogs.texts(), QStringList{told});
    QCOMPARE(sb.endCount, 1);
    QCOMPARE(sb.lastExitCode, 1);
    destroyWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(fileBytes(file), bytes);
    QCOMPARE(folderFiles(sb.path()), QStringList{kDb});
}

void tst_DbFailures::folderLock()
{
    Sandbox sb;
    const QString file = sb.path(QStringLiteral(".Velquin.MDB.lock"));
    {
        FolderLock first, second;
        QCOMPARE(first.lock(file), FolderLock::Result::Locked);
        QCOMPARE(second.lock(file), FolderLock::Result::HeldElsewhere);
        first.release();
        QVERIFY(!QFile::exists(file));
        QCOMPARE(second.lock(file), FolderLock::Result::Locked);
    }
    QVERIFY(!QFile::exists(file));

    // A holder killed outright leaves nothing that keeps the next one out.
    QProcess holder;
    // -o: only flock itself holds it; its command ends with its input.
    holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), file, QStringLiteral("-c"),
                                           QStringLiteral("echo locked; read line")});
    QVERIFY(holder.waitForStarted());
    QVERIFY2(holder.waitForReadyRead(10000),
             qPrintable(QString::fromUtf8(holder.readAllStandardError())));
    QVERIFY(holder.readAllStandardOutput().contains("locked"));
    FolderLock mine;
    QCOMPARE(mine.lock(file), FolderLock::Result::HeldElsewhere);
    holder.kill();
    holder.waitForFinished();
    QCOMPARE(mine.lock(file), FolderLock::Result::Locked);
}

QTEST_MAIN(tst_DbFailures)
#include "tst_db_failures.moc"
