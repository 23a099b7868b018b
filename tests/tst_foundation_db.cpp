// The database file: the rows a new file holds, the start-up check on every
// kind of file it may find, the repair of a lost message table, and the
// Japanese order of readings.

#include "TestSupport.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/DbCheck.h"
#include "db/Messages.h"
#include "db/Parts.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <optional>
#include <sqlite3.h>
#include <unistd.h>

using namespace vlq;
using namespace vlq::test;

namespace {

// The name is relative, so the helpers and the QFile calls here reach the file in the current
// folder; checkInFolderWithUrlCharacters relies on that when it moves to another folder first.
const QString kDb = QStringLiteral("Velquin.MDB");
// The text rawRows yields for an SQL NULL. It keeps a NULL column apart from one holding '', which
// QString comparison alone would treat as the same.
const QString kNull = QStringLiteral("<NULL>");
// The first item of the two Velquin samples is a short text of our own choosing.
const QString kAnyText = QStringLiteral("<any text>");

// Pads to two digits with zeros, as the numbered columns are spelled: 7 gives "07" and 19 gives
// "19".
QString two(int i)
{
    return QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'));
}

// The 97 columns of Velq12 in table order, on which the fixed positions in expand depend: 0 to 10
// the single settings, 11 to 30 ﾒｯｾｰｼﾞ, 31 to 50 絵, 51 to 70 W_絵, 71 to 90 H_絵, 91 to 96 the
// closing six. A column added or moved here must be followed there.
QStringList componentColumns()
{
    QStringList c = {QStringLiteral("読み"),        QStringLiteral("ﾀｲﾄﾙ"),
                     QStringLiteral("文字ｻｲｽﾞMIN"), QStringLiteral("文字ｻｲｽﾞMAX"),
                     QStringLiteral("表示間隔"),    QStringLiteral("表示時間"),
                     QStringLiteral("画面背景色"),  QStringLiteral("渦1色"),
                     QStringLiteral("渦2色"),       QStringLiteral("ﾒｯｾｰｼﾞ背景色"),
                     QStringLiteral("ﾒｯｾｰｼﾞ文字色")};
    for (int i = 0; i < 20; ++i)
        c << QStringLiteral("ﾒｯｾｰｼﾞ") + two(i);
    for (int i = 0; i < 20; ++i)
        c << QStringLiteral("絵") + two(i);
    for (int i = 0; i < 20; ++i)
        c << QStringLiteral("W_絵") + two(i);
    for (int i = 0; i < 20; ++i)
        c << QStringLiteral("H_絵") + two(i);
    c << QStringLiteral("ﾃﾞｨｽｸ種別") << QStringLiteral("音") << QStringLiteral("演奏間隔")
      << QStringLiteral("渦ｸﾞﾗﾃﾞｰｼｮﾝ") << QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔")
      << QStringLiteral("ﾒｯｾｰｼﾞｸﾞﾗﾃﾞｰｼｮﾝ");
    return c;
}

// Serves both 設定 and 設定2, which share one layout and differ only in the row they hold.
QStringList settingsCols()
{
    return {QStringLiteral("ﾀｲﾄﾙ"),  QStringLiteral("S_LEFT"), QStringLiteral("S_TOP"),
            QStringLiteral("WIDTH"), QStringLiteral("HEIGHT"), QStringLiteral("SCHEDULE"),
            QStringLiteral("MES")};
}

QStringList scheduleCols()
{
    return {QStringLiteral("ｽｹｼﾞｭｰﾙ名"), QStringLiteral("ﾀｲﾄﾙ"), QStringLiteral("開始"),
            QStringLiteral("終了")};
}

QStringList messageCols()
{
    return {QStringLiteral("ｸﾞﾙｰﾌﾟ読み"), QStringLiteral("ｸﾞﾙｰﾌﾟ"), QStringLiteral("順番"),
            QStringLiteral("ﾒｯｾｰｼﾞ"), QStringLiteral("時間")};
}

// One sample component message as the default data lists it: the 17 settings
// (title, reading, sizes, times, colours, disc, sound, gradation) and its items.
struct SampleRow
{
    // Exactly 17 entries, read by position in expand. The title comes first and the reading
    // second, the reverse of the table's own column order.
    QStringList head; // ﾀｲﾄﾙ 読み MIN MAX 間隔 時間 背景 渦1 渦2 文字背景 文字色 ﾃﾞｨｽｸ 音 演奏
                      // 渦ｸﾞﾗ ｸﾞﾗ間隔 ﾒｯｾｰｼﾞｸﾞﾗ
    QStringList items;
    // Sets the picture mark and the real size for item 01; the file name itself still has to be
    // given in items.
    bool velquinPicture = false; // item 01 is Velquin.BMP, 5535 x 4200
    bool emptyPicture = false;   // 絵01 "1" with an empty item
};

// Turns the short listing into a full row of 97 texts in the order of componentColumns. Settings 0
// and 1 change places, 2 to 10 keep their positions, and 11 to 16 move to 91 to 96. There is room
// for at most 20 items, since position 31 already belongs to 絵00.
QStringList expand(const SampleRow &s)
{
    QStringList v(97);
    v[0] = s.head[1];
    v[1] = s.head[0];
    for (int i = 2; i <= 10; ++i)
        v[i] = s.head[i];
    for (int i = 0; i < s.items.size(); ++i)
        v[11 + i] = s.items[i];
    // All 20 pictures get a width of 6435 and a height of 6345, also where the item is a text or
    // is not used at all.
    for (int i = 0; i < 20; ++i) {
        v[51 + i] = QStringLiteral("6435");
        v[71 + i] = QStringLiteral("6345");
    }
    // Must come after the loop that fills in the common sizes, or that loop would overwrite these.
    // Picture 01 sits one past the start of its ranges: 31 + 1 for the mark, 51 + 1 for the width,
    // 71 + 1 for the height.
    if (s.velquinPicture) {
        v[32] = QStringLiteral("1");
        v[52] = QStringLiteral("5535");
        v[72] = QStringLiteral("4200");
    }
    // Only the mark is set here: the item stays empty and the size remains the common 6435 x 6345.
    if (s.emptyPicture) v[32] = QStringLiteral("1");
    for (int i = 0; i < 6; ++i)
        v[91 + i] = s.head[11 + i];
    // Positions not filled so far are null strings and become empty ones: a new file stores '' in
    // these columns. A NULL there would come back from rawRows as <NULL> and fail the comparison.
    for (QString &x : v)
        if (x.isNull()) x = QStringLiteral("");
    return v;
}

QList<QStringList> expectedComponents()
{
    const QString e;
    // Item 00 is left open here and only has to be non-empty; newDatabaseSamplesShareTheirWords
    // adds that both Velquin rows hold the same text.
    const QStringList velquin = {kAnyText, QStringLiteral("Velquin.BMP")};
    // The order of the rows counts, because newDatabaseRows reads the table by rowid and compares
    // position by position.
    const QList<SampleRow> rows = {
        {{u"Velquin_200"_qs, u"ﾍﾞﾙｸｲﾝ_200"_qs, u"10"_qs, u"20"_qs, u"200"_qs, u"100"_qs, u"0"_qs,
          u"255"_qs, u"0"_qs, u"0"_qs, u"16777215"_qs, u"1"_qs, u"U_θ.WAV"_qs, u"4000"_qs, u"2"_qs,
          u"254"_qs, u"0"_qs},
         velquin,
         true},
        {{u"強壮剤"_qs, u"ｷｮｳｿｳｻﾞｲ"_qs, u"15"_qs, u"15"_qs, u"200"_qs, u"100"_qs, u"0"_qs,
          u"255"_qs, u"0"_qs, u"0"_qs, u"16777215"_qs, u"1"_qs, u"U_α.WAV"_qs, u"4000"_qs, u"2"_qs,
          u"254"_qs, u"0"_qs},
         {u"目がさめる"_qs, u"すっきりと"_qs}},
        {{u"ダイエット"_qs, u"ﾀﾞｲｴｯﾄ"_qs, u"15"_qs, u"15"_qs, u"200"_qs, u"100"_qs, u"0"_qs,
          u"16776960"_qs, u"65280"_qs, u"0"_qs, u"16777215"_qs, u"0"_qs, u"U_θ.WAV"_qs, u"4000"_qs,
          u"2"_qs, u"30"_qs, u"0"_qs},
         {u"たべない"_qs, u"まんぞく"_qs, u"やせる"_qs}},
        {{u"禁煙"_qs, u"ｷﾝｴﾝ"_qs, u"15"_qs, u"15"_qs, u"200"_qs, u"100"_qs, u"0"_qs, u"16711680"_qs,
          u"65280"_qs, u"0"_qs, u"16777215"_qs, u"0"_qs, u"U_θ.WAV"_qs, u"4000"_qs, u"2"_qs,
          u"100"_qs, u"0"_qs},
         {u"たばこは"_qs, u"くさい"_qs, u"すわない"_qs}},
        {{u"睡眠薬"_qs, u"ｽｲﾐﾝﾔｸ"_qs, u"15"_qs, u"15"_qs, u"400"_qs, u"200"_qs, u"0"_qs, u"0"_qs,
          u"16711680"_qs, u"0"_qs, u"16776960"_qs, u"0"_qs, u"D_δ.WAV"_qs, u"4000"_qs, u"1"_qs,
          u"40"_qs, u"0"_qs},
         {u"ねむい"_qs}},
        {{u"扇風機"_qs, u"ｾﾝﾌﾟｳｷ"_qs, u"15"_qs, u"15"_qs, u"200"_qs, u"100"_qs, u"0"_qs,
          u"16776960"_qs, u"16777215"_qs, u"0"_qs, u"16777215"_qs, u"0"_qs, e, e, u"2"_qs, u"30"_qs,
          u"0"_qs},
         {u"すずしい"_qs, u"すっきり"_qs}},
        {{u"鎮静剤"_qs, u"ﾁﾝｾｲｻﾞｲ"_qs, u"15"_qs, u"15"_qs, u"400"_qs, u"200"_qs, u"0"_qs,
          u"16711680"_qs, u"65280"_qs, u"0"_qs, u"16776960"_qs, u"0"_qs, u"D_θ.WAV"_qs, u"4000"_qs,
          u"1"_qs, u"30"_qs, u"0"_qs},
         {u"おちつく"_qs, u"あんしん"_qs}},
        {{u"頭が良くなる"_qs, u"ｱﾀﾏｶﾞﾖｸﾅﾙ"_qs, u"15"_qs, u"15"_qs, u"100"_qs, u"100"_qs, u"0"_qs,
          u"16776960"_qs, u"0"_qs, u"0"_qs, u"16777215"_qs, u"0"_qs, u"U_α.WAV"_qs, u"4000"_qs,
          u"2"_qs, u"30"_qs, u"0"_qs},
         {u"べんきょうは"_qs, u"おもしろい"_qs, u"よくわかる"_qs}},
        {{u"Velquin_100"_qs, u"ﾍﾞﾙｸｲﾝ_100"_qs, u"10"_qs, u"20"_qs, u"100"_qs, u"100"_qs, u"0"_qs,
          u"255"_qs, u"0"_qs, u"0"_qs, u"16777215"_qs, u"0"_qs, u"U_θ.WAV"_qs, u"4000"_qs, u"2"_qs,
          u"254"_qs, u"0"_qs},
         velquin,
         true},
        {{u"ポケ50"_qs, u"ﾎﾟｹ50"_qs, u"15"_qs, u"30"_qs, u"60000"_qs, u"1"_qs, u"0"_qs, u"255"_qs,
          u"16711680"_qs, u"0"_qs, u"16776960"_qs, u"2"_qs, e, e, u"0"_qs, u"50"_qs, u"0"_qs},
         {},
         false,
         true},
        {{u"ポケ100"_qs, u"ﾎﾟｹ100"_qs, u"15"_qs, u"30"_qs, u"60000"_qs, u"1"_qs, u"0"_qs, u"255"_qs,
          u"16711680"_qs, u"0"_qs, u"16776960"_qs, u"2"_qs, e, e, u"0"_qs, u"100"_qs, u"0"_qs},
         {},
         false,
         true},
    };
    QList<QStringList> out;
    for (const SampleRow &r : rows)
        out << expand(r);
    return out;
}

// The rows of 暗示 in insertion order. Steps are numbered per ｸﾞﾙｰﾌﾟ from 0000, so Velquin has 0000
// and 0001 while 睡眠薬 has only 0000. The same list is expected again after CNT_STEPS has remade a
// lost table.
QList<QStringList> expectedMessages()
{
    return {
        {u"ﾍﾞﾙｸｲﾝ"_qs, u"Velquin"_qs, u"0000"_qs, u"Velquin_100"_qs, u"15000"_qs},
        {u"ﾍﾞﾙｸｲﾝ"_qs, u"Velquin"_qs, u"0001"_qs, u"Velquin_200"_qs, u"15000"_qs},
        {u"ｽｲﾐﾝﾔｸ"_qs, u"睡眠薬"_qs, u"0000"_qs, u"睡眠薬"_qs, u"60000"_qs},
        {u"ｷｮｳｿｳｻﾞｲ"_qs, u"強壮剤"_qs, u"0000"_qs, u"強壮剤"_qs, u"60000"_qs},
        {u"ﾎﾟｹ(^^)"_qs, u"ポケ(^^)"_qs, u"0000"_qs, u"ポケ100"_qs, u"30000"_qs},
        {u"ﾎﾟｹ(^^)"_qs, u"ポケ(^^)"_qs, u"0001"_qs, u"ポケ50"_qs, u"30000"_qs},
    };
}

// The two ranges join without a gap: 0700 is followed by 0701, and 2259 by 2300, the first range
// running past midnight. The repair of a lost 暗示 must bring back exactly these rows too.
QList<QStringList> expectedSchedule()
{
    return {{u""_qs, u"睡眠薬"_qs, u"2300"_qs, u"0700"_qs},
            {u""_qs, u"強壮剤"_qs, u"0701"_qs, u"2259"_qs}};
}

// The settings INSERT names every column but ﾀｲﾄﾙ, so ﾀｲﾄﾙ stays NULL (read as empty).
QList<QStringList> expectedSettings()
{
    return {{kNull, u"15"_qs, u"15"_qs, u"6435"_qs, u"6345"_qs, u"0"_qs, u"Velquin"_qs}};
}

// ﾀｲﾄﾙ is NULL here as well, whereas MES is a stored empty text; the two are told apart by kNull.
QList<QStringList> expectedSettings2()
{
    return {{kNull, u"0"_qs, u"0"_qs, u"9840"_qs, u"7350"_qs, u"0"_qs, u""_qs}};
}

// Hidden and system entries are included so that a leftover journal or temporary file cannot go
// unnoticed. QDir returns the names sorted, which the comparisons with whole lists rely on.
QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System);
}

// A box in the program's words: the first line Japanese (the file name aside),
// the engine's text, if any, on lines introduced as 詳細.
void verifyProgramWords(const QString &text)
{
    // A QVERIFY2 that fails in this helper leaves only the helper. The calling test is marked as
    // failed but carries on with its next line.
    const QStringList lines = text.split(u"\r\n"_qs);
    QString first = lines.first();
    // The file name is written in Latin letters and would otherwise trip the check below in every
    // message that mentions it.
    first.remove(kDb);
    static const QRegularExpression latin(u"[A-Za-z]"_qs);
    QVERIFY2(!first.contains(latin), qPrintable(text));
    // Starts at 1 because the first line has been judged already; a message of a single line
    // passes without entering the loop.
    for (qsizetype i = 1; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith(u"詳細: "_qs), qPrintable(text));
}

// While it lives, every connection opened refuses to create the table named: a
// step of the creation that fails after the earlier ones have run.
class RefusedTable
{
public:
    // The name is stored before the hook is registered, so a connection opened right afterwards
    // already finds it. The hook is process-wide and acts on connections opened from now on; those
    // already open are not touched.
    explicit RefusedTable(const QString &table)
    {
        s_table = table.toUtf8();
        // SQLite declares the parameter as a function without arguments but calls it with the
        // three that install takes, hence the cast. The destructor must pass the same pointer, or
        // the hook would stay registered.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
    }
    // Stops the hook for later connections only. One that was opened while the object lived keeps
    // its authorizer until it is closed.
    ~RefusedTable() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install)); }
    RefusedTable(const RefusedTable &) = delete;
    RefusedTable &operator=(const RefusedTable &) = delete;

private:
    // Runs inside the opening of each new connection. Returning anything but SQLITE_OK would make
    // the opening itself fail, which is not the failure wanted here.
    static int install(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        sqlite3_set_authorizer(db, &authorize, nullptr);
        return SQLITE_OK;
    }
    // SQLite asks this while it compiles a statement. For SQLITE_CREATE_TABLE the first text is
    // the table's name, and SQLITE_DENY makes the statement fail with an error before it has run;
    // every other action is let through.
    static int authorize(void *, int action, const char *name, const char *, const char *,
                         const char *)
    {
        return action == SQLITE_CREATE_TABLE && name && s_table == name ? SQLITE_DENY : SQLITE_OK;
    }
    // Static because neither the hook nor the authorizer is handed a pointer to the object, so two
    // of these alive at once would share one name. It is UTF-8, the form in which SQLite passes
    // the Japanese table names.
    static inline QByteArray s_table;
};

// Plays the user's answers and, while the creation question is open, lets
// another start write Velquin.MDB.
class AnotherStartDialogs final : public DialogService
{
public:
    // The log is held by reference and must outlive this object. With empty bytes nothing is
    // written and the calls are merely passed on.
    AnotherStartDialogs(ScriptedDialogs &log, QByteArray written)
        : m_log(log), m_written(std::move(written))
    {}
    Answer messageBox(const QString &text, Buttons buttons, const QString &title) override
    {
        // The creation question is recognised by its OK and Cancel buttons, as the closing
        // messages have OK alone. The file is written and closed before the answer goes back, so
        // it already exists when the creation begins.
        if (buttons == Buttons::OkCancel && !m_written.isEmpty()) {
            QFile f(kDb);
            if (f.open(QIODevice::WriteOnly)) f.write(m_written);
        }
        return m_log.messageBox(text, buttons, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        return m_log.inputBox(prompt, title, defaultText);
    }

private:
    ScriptedDialogs &m_log;
    QByteArray m_written;
};

// 5000 bytes that are the same on every run: 11, 48, 85, 122 and so on, modulo 256. The beginning
// does not match the SQLite format name, so the engine cannot take it for a database.
QByteArray garbage()
{
    QByteArray b;
    for (int i = 0; i < 5000; ++i)
        b.append(char((i * 37 + 11) & 0xff));
    return b;
}

} // namespace

// Qt Test calls the private slots in order and runs a test once per row of the _data slot named
// after it. init and cleanup surround each of those runs, so no row sees the files, dialogs or
// counts left by another.
class TestFoundationDb final : public QObject
{
    Q_OBJECT

    std::unique_ptr<Sandbox> m_box;

private Q_SLOTS:
    void init() { m_box = std::make_unique<Sandbox>(); }
    void cleanup() { m_box.reset(); }

    void newDatabaseRows_data();
    void newDatabaseRows();
    void newDatabaseSamplesShareTheirWords();
    void newDatabaseHasOneUniqueTitleIndex();
    void secondRowWithSameTitleFails();

    void checkMissingCreatesAfterOk();
    void checkMissingCancelEnds();
    void checkCurrentLayoutAsksNothing();
    void checkInFolderWithUrlCharacters();
    void checkUnknownLayoutEnds_data();
    void checkUnknownLayoutEnds();
    void checkUnusableFileLeftAlone_data();
    void checkUnusableFileLeftAlone();
    void creationFailureLeavesNoFile_data();
    void creationFailureLeavesNoFile();
    void creationMeetsAnotherStart_data();
    void creationMeetsAnotherStart();
    void checkReadOnlyRefused_data();
    void checkReadOnlyRefused();

    void countStepsRepairsLostMessages_data();
    void countStepsRepairsLostMessages();
    void countStepsKeepsIntactTables();
    void countRows_data();
    void countRows();

    void readingsSortInJapaneseOrder();
    void listsKeepTheEnginesOrder_data();
    void listsKeepTheEnginesOrder();
    void stepIndexWhereverStepsAreKept_data();
    void stepIndexWhereverStepsAreKept();
    void anyMessageReadsOneRow_data();
    void anyMessageReadsOneRow();
    void textsAsTheDriverGivesThem_data();
    void textsAsTheDriverGivesThem();
    void componentRowDecodedOnce();
    void collationStaysOutOfTheFile();
};

// Each row pairs a table with its columns and its contents; the expected rows must be as wide as
// the column list, because the test indexes both with the same number.
void TestFoundationDb::newDatabaseRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<QStringList>>("rows");

    QTest::newRow("Velq12") << u"Velq12"_qs << componentColumns() << expectedComponents();
    QTest::newRow("暗示") << u"暗示"_qs << messageCols() << expectedMessages();
    QTest::newRow("ｽｹｼﾞｭｰﾙ") << u"ｽｹｼﾞｭｰﾙ"_qs << scheduleCols() << expectedSchedule();
    QTest::newRow("設定") << u"設定"_qs << settingsCols() << expectedSettings();
    QTest::newRow("設定2") << u"設定2"_qs << settingsCols() << expectedSettings2();
}

void TestFoundationDb::newDatabaseRows()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QList<QStringList>, rows);
    m_box->createDefaultDatabase();

    // Columns in order, every one TEXT without default or NOT NULL.
    const auto info = rawRows(kDb, QStringLiteral("PRAGMA table_info(") + table + u")"_qs);
    // A failing QCOMPARE leaves the test, so the loops below can index both lists without running
    // past the end. Fields 1 to 4 of table_info are the name, the type, the NOT NULL mark and the
    // default value.
    QCOMPARE(info.size(), columns.size());
    for (int i = 0; i < info.size(); ++i) {
        QCOMPARE(info[i][1], columns[i]);
        QCOMPARE(info[i][2], u"TEXT"_qs);
        QCOMPARE(info[i][3], u"0"_qs);
        QCOMPARE(info[i][4], kNull);
    }

    // Insertion order is the rowid order.
    const auto actual =
        rawRows(kDb, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
    QCOMPARE(actual.size(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QString &want = rows[r][c];
            const QString &got = actual[r][c];
            // The three texts are filled in by one call of arg, so a percent sign with a digit
            // inside a stored text is not taken for a further placeholder.
            const QByteArray where = QStringLiteral("row %1, column %2: got '%3', want '%4'")
                                         .arg(r)
                                         .arg(columns[c], got, want)
                                         .toUtf8();
            // Only the opening item of the two Velquin rows comes here: any text will do, but not
            // NULL and not blanks alone.
            if (want == kAnyText)
                QVERIFY2(got != kNull && !got.trimmed().isEmpty(), where.constData());
            else
                QVERIFY2(got == want, where.constData());
        }
    }
}

void TestFoundationDb::newDatabaseSamplesShareTheirWords()
{
    m_box->createDefaultDatabase();
    const auto rows = rawRows(kDb, u"SELECT ﾒｯｾｰｼﾞ00 FROM Velq12 WHERE ﾀｲﾄﾙ IN "
                                   u"('Velquin_100','Velquin_200')"_qs);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][0], rows[1][0]);
}

void TestFoundationDb::newDatabaseHasOneUniqueTitleIndex()
{
    m_box->createDefaultDatabase();
    // Indexes that SQLite makes by itself for a constraint have no sql text and are left out, so
    // only those made by a CREATE INDEX remain.
    const auto idx = rawRows(
        kDb,
        u"SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"_qs);
    // Beside it only the (not unique) index of the steps, which stepIndex… looks at.
    QCOMPARE(idx, (QList<QStringList>{{u"ﾀｲﾄﾙ"_qs, u"Velq12"_qs}, {u"暗示_順番"_qs, u"暗示"_qs}}));
    // Unlike the query above, index_list also reports the indexes SQLite makes on its own, so a
    // size of 1 rules out a second one of either kind. Its field 2 is the unique mark.
    const auto list = rawRows(kDb, u"PRAGMA index_list(Velq12)"_qs);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0][2], u"1"_qs); // unique
    // index_info takes the name of an index, which here equals the name of the column it covers;
    // field 2 of its answer is that column.
    const auto cols = rawRows(kDb, u"PRAGMA index_info(ﾀｲﾄﾙ)"_qs);
    QCOMPARE(cols.size(), 1);
    QCOMPARE(cols[0][2], u"ﾀｲﾄﾙ"_qs);
}

void TestFoundationDb::secondRowWithSameTitleFails()
{
    m_box->createDefaultDatabase();
    auto db = Database::open(kDb);
    QVERIFY(db);
    const QString insert = u"INSERT INTO Velq12 ( 読み,ﾀｲﾄﾙ ) VALUES ( ?,? ) ;"_qs;
    // 禁煙 is one of the eleven samples, so the unique index refuses it. The same statement with 禁煙2
    // then works once and fails when repeated, which shows that the rule also covers rows added
    // later.
    QVERIFY_THROWS_EXCEPTION(SqlError, db->exec(insert, {u"ｷﾝｴﾝ2"_qs, u"禁煙"_qs}));
    db->exec(insert, {u"ｷﾝｴﾝ2"_qs, u"禁煙2"_qs});
    QVERIFY_THROWS_EXCEPTION(SqlError, db->exec(insert, {u"x"_qs, u"禁煙2"_qs}));
    db.reset();
    // 11 samples and the one accepted insert make 12; the two refused ones must not have left a
    // row.
    QCOMPARE(rawRows(kDb, u"SELECT COUNT(*) FROM Velq12"_qs)[0][0], u"12"_qs);
}

void TestFoundationDb::checkMissingCreatesAfterOk()
{
    // The answer has to be queued before the call, since DB_CHECK asks its question and acts on
    // the reply within that one call.
    m_box->dialogs.answers << Answer::Ok;
    QVERIFY(DB_CHECK());
    QCOMPARE(m_box->dialogs.shown.size(), 1);
    const auto &q = m_box->dialogs.shown.first();
    QCOMPARE(q.text, u"Velquin.MDBが見つかりません､新規作成しますか?"_qs);
    QCOMPARE(q.buttons, Buttons::OkCancel);
    QCOMPARE(q.title, applicationTitle());
    QCOMPARE(m_box->endCount, 0);
    // The database stands alone in the folder: neither a journal nor the temporary file of the
    // creation may remain.
    QCOMPARE(folderEntries(m_box->path()), QStringList{kDb});
    QCOMPARE(rawRows(kDb, u"SELECT COUNT(*) FROM Velq12"_qs)[0][0], u"11"_qs);
}

void TestFoundationDb::checkMissingCancelEnds()
{
    // Cancel leads to a second box with OK alone and to the end of the program. The folder stays
    // empty, so not even an empty file may be made before the answer.
    m_box->dialogs.answers << Answer::Cancel;
    QVERIFY(!DB_CHECK());
    QCOMPARE(m_box->dialogs.texts(),
             (QStringList{u"Velquin.MDBが見つかりません､新規作成しますか?"_qs,
                          u"Velquin.MDBがないために処理が続行できないので終了します"_qs}));
    QCOMPARE(m_box->dialogs.shown.at(1).buttons, Buttons::Ok);
    QCOMPARE(m_box->endCount, 1);
    QVERIFY(folderEntries(m_box->path()).isEmpty());
}

void TestFoundationDb::checkCurrentLayoutAsksNothing()
{
    m_box->createDefaultDatabase();
    // The bytes are compared because the check can write to a usable file:
    // stepIndexWhereverStepsAreKept shows it adding a missing index. A file that has everything
    // must come through unchanged.
    const QByteArray before = fileBytes(kDb);
    QVERIFY(DB_CHECK());
    QVERIFY(m_box->dialogs.shown.isEmpty());
    QCOMPARE(m_box->endCount, 0);
    QCOMPARE(fileBytes(kDb), before);
    QCOMPARE(folderEntries(m_box->path()), QStringList{kDb});
}

void TestFoundationDb::checkInFolderWithUrlCharacters()
{
    // The file is opened through a URI: blanks, #, % and ? in the folder must not change the path.
    const QString folder = u"ベル クイン #1 %41?x"_qs;
    // Left unescaped in a URI, # would start the fragment, ? the query, and %41 would be read as
    // the letter A, each leading to another path.
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QDir::setCurrent(m_box->path(folder)));
    m_box->dialogs.answers << Answer::Ok;
    QVERIFY(DB_CHECK());
    QCOMPARE(folderEntries(m_box->path(folder)), QStringList{kDb});
    // The outer folder holds nothing but the new one, so no file was made under a path cut off at
    // the # or wrongly decoded.
    QCOMPARE(folderEntries(m_box->path()), QStringList{folder});
    // The second check proves that the file is found again under the path it was created with; a
    // mismatch would bring up the creation question.
    m_box->dialogs.clear();
    QVERIFY(DB_CHECK());
    QVERIFY(m_box->dialogs.shown.isEmpty());
    QCOMPARE(CNT_ROWS(DB_FILE, T_PARTS), 11LL);
}

void TestFoundationDb::checkUnknownLayoutEnds_data()
{
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("another program's tables") << QStringList{
        u"CREATE TABLE 顧客 ( 名前 TEXT )"_qs, u"INSERT INTO 顧客 VALUES ( 'やまだ' )"_qs};
    // One missing column is enough to make the layout unknown: this Velq12 has 96 of the 97
    // columns.
    QTest::newRow("Velq12 without 演奏間隔") << QStringList{schema::createTable(u"Velq12"_qs, [] {
        QStringList c = componentColumns();
        c.removeAll(u"演奏間隔"_qs);
        return c;
    }())};
    // Setting user_version makes SQLite write its header, so the result is a valid database
    // without tables. Without a write the file would have no content, which is the case of the
    // empty file further down.
    QTest::newRow("no tables at all") << QStringList{u"PRAGMA user_version = 3"_qs};
}

void TestFoundationDb::checkUnknownLayoutEnds()
{
    QFETCH(QStringList, statements);
    rawExec(kDb, statements);
    const QByteArray before = fileBytes(kDb);

    // These files can be read as databases, so the message speaks of data this version cannot use,
    // not of an unusable file. No question is asked, and the bytes must stay as they were.
    QVERIFY(!DB_CHECK());
    QCOMPARE(m_box->dialogs.texts(), QStringList{u"本ﾊﾞｰｼﾞｮﾝでは使用できないﾃﾞｰﾀです"_qs});
    QCOMPARE(m_box->endCount, 1);
    QCOMPARE(fileBytes(kDb), before);
    QCOMPARE(folderEntries(m_box->path()), QStringList{kDb});
}

void TestFoundationDb::checkUnusableFileLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage") << u"garbage"_qs;
    QTest::newRow("database cut in half") << u"half"_qs;
    QTest::newRow("database cut inside its last page") << u"lastpage"_qs;
    QTest::newRow("database header only") << u"header"_qs;
    // Cut elsewhere, or its header damaged: the header and the size no longer agree.
    QTest::newRow("database one page short") << u"page short"_qs;
    QTest::newRow("database one byte short") << u"byte short"_qs;
    QTest::newRow("database cut after its first page") << u"first page"_qs;
    QTest::newRow("database cut inside its first page") << u"inside first page"_qs;
    QTest::newRow("header counts a page more") << u"count up"_qs;
    QTest::newRow("header counts a page less") << u"count down"_qs;
    QTest::newRow("header with a damaged page size") << u"page size"_qs;
    QTest::newRow("header with a damaged format name") << u"format name"_qs;
    // A header whose page count an old writer left stale says nothing of the size.
    QTest::newRow("stale page count, one page short") << u"stale count"_qs;
    QTest::newRow("empty file") << u"empty"_qs;
    QTest::newRow("Access file") << u"access"_qs;
    QTest::newRow("directory") << u"directory"_qs;
    QTest::newRow("no read permission") << u"unreadable"_qs;
}

void TestFoundationDb::checkUnusableFileLeftAlone()
{
    QFETCH(QString, kind);
    // Permission bits do not stop root from reading, so the refusal this row waits for would not
    // come.
    if (kind == u"unreadable" && ::geteuid() == 0) QSKIP("root reads every file");

    QByteArray content;
    static const QStringList cutOrDamaged{u"half"_qs,
                                          u"lastpage"_qs,
                                          u"header"_qs,
                                          u"page short"_qs,
                                          u"byte short"_qs,
                                          u"first page"_qs,
                                          u"inside first page"_qs,
                                          u"count up"_qs,
                                          u"count down"_qs,
                                          u"page size"_qs,
                                          u"format name"_qs,
                                          u"stale count"_qs};
    if (cutOrDamaged.contains(kind)) {
        // The damaged kinds start from a real new database. Its bytes are kept in memory and the
        // file is removed, so that the altered copy can be written under the same name.
        m_box->createDefaultDatabase();
        const QByteArray full = fileBytes(kDb);
        QFile::remove(kDb);
        // The page size stands in bytes 16 and 17 of the header, high byte first: 0x10 and 0x00
        // give 4096. The casts to quint8 keep a byte of 0x80 or more from turning negative.
        const int page = (quint8(full.at(16)) << 8) | quint8(full.at(17));
        // With more than two pages, cutting after the first page, in the middle and one page
        // before the end are three different damages.
        QVERIFY(full.size() > 2 * page);
        // Writes the page count into bytes 28 to 31 of the header, high byte first, so 5 pages
        // become 0, 0, 0, 5. The bytes are taken by value, which leaves full untouched.
        const auto withCount = [&](QByteArray b, qint64 pages) {
            for (int i = 0; i < 4; ++i)
                b[28 + i] = char((pages >> (8 * (3 - i))) & 0xff);
            return b;
        };
        // Cut inside the last page, the component messages still read well.
        content = kind == u"header"              ? full.left(100)
                  : kind == u"half"              ? full.left(full.size() / 2)
                  : kind == u"lastpage"          ? full.left(full.size() - 1000)
                  : kind == u"page short"        ? full.left(full.size() - page)
                  : kind == u"byte short"        ? full.left(full.size() - 1)
                  : kind == u"first page"        ? full.left(page)
                  : kind == u"inside first page" ? full.left(page / 2)
                  : kind == u"count up"          ? withCount(full, full.size() / page + 1)
                  : kind == u"count down"        ? withCount(full, full.size() / page - 1)
                                                 : full;
        if (kind == u"page size") content[16] = char(0x03); // 768: no power of two
        // The format name at the start of the file is compared exactly, so a small s instead of
        // the capital is enough to make it another format.
        if (kind == u"format name") content[0] = 's';
        // SQLite trusts the page count only while the change counter in bytes 24 to 27 equals the
        // number in bytes 92 to 95. Flipping one bit of the latter makes it go by the file's size
        // instead, so the header no longer reveals that a page is gone, and the damage has to be
        // found in another way.
        if (kind == u"stale count") {
            content[95] = char(content[95] ^ 0x01); // written by another change than the count
            content = content.left(content.size() - page);
        }
    } else if (kind == u"garbage") {
        content = garbage();
    } else if (kind == u"access") {
        // The length is given because the text begins with a zero byte; a constructor without it
        // would stop there and yield nothing. 4 bytes, the 15 letters and blanks of the name and a
        // closing zero make 20.
        content = QByteArray("\0\1\0\0Standard Jet DB\0", 20) + garbage();
    }
    if (kind == u"directory") {
        QVERIFY(QDir().mkdir(kDb));
    } else {
        QFile f(kDb);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
    }
    // Done after the writing, and leaves the owner the right to write but not to read.
    if (kind == u"unreadable") QVERIFY(QFile::setPermissions(kDb, QFileDevice::WriteOwner));

    QVERIFY(!DB_CHECK());
    QCOMPARE(m_box->endCount, 1);
    // One plain message, and never the question that would re-create the file.
    QCOMPARE(m_box->dialogs.shown.size(), 1);
    const auto &shown = m_box->dialogs.shown.first();
    QCOMPARE(shown.buttons, Buttons::Ok);
    // Only the beginning is compared, since the engine's own reason may follow on further lines;
    // verifyProgramWords then checks the form of those.
    QVERIFY2(shown.text.startsWith(u"Velquin.MDBはﾃﾞｰﾀﾍﾞｰｽとして使用できないため終了します"_qs),
             qPrintable(shown.text));
    verifyProgramWords(shown.text);

    QCOMPARE(folderEntries(m_box->path()), QStringList{kDb});
    if (kind == u"directory") {
        QVERIFY(QFileInfo(kDb).isDir());
        QVERIFY(folderEntries(m_box->path(kDb)).isEmpty());
    } else {
        // Gives the read permission back, without which fileBytes could not compare the content in
        // the unreadable case.
        QFile::setPermissions(kDb, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(fileBytes(kDb), content);
    }
}

void TestFoundationDb::creationFailureLeavesNoFile_data()
{
    // A table the engine refuses to create makes a later step fail.
    QTest::addColumn<QString>("refused"); // empty: the folder is read-only
    // The refused tables lie at different depths of the creation, so a failure has to be undone
    // after few steps as well as after nearly all of them.
    QTest::newRow("main-window settings") << T_SET2;
    QTest::newRow("schedule") << T_SCHED;
    QTest::newRow("messages, the last step") << T_MES;
    QTest::newRow("read-only folder") << QString();
}

void TestFoundationDb::creationFailureLeavesNoFile()
{
    QFETCH(QString, refused);
    // Optional, because only some rows need the refusal and because it has to end before the
    // second start below, within the same test.
    std::optional<RefusedTable> refusal;
    if (!refused.isEmpty())
        refusal.emplace(refused);
    else if (::geteuid() == 0)
        QSKIP("root writes into every folder");
    else
        QVERIFY(
            QFile::setPermissions(m_box->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    m_box->dialogs.answers << Answer::Ok;
    QVERIFY(!DB_CHECK());
    QCOMPARE(m_box->endCount, 1);
    // The creation question comes first and the failure message second, which is why the latter is
    // read at position 1.
    QCOMPARE(m_box->dialogs.shown.size(), 2);
    QVERIFY(
        m_box->dialogs.shown.at(1).text.startsWith(u"Velquin.MDBを作成できないため終了します"_qs));
    verifyProgramWords(m_box->dialogs.shown.at(1).text);
    // An empty folder means that both the half-made database and any temporary file were removed
    // again.
    QVERIFY(folderEntries(m_box->path()).isEmpty());

    // The next start still finds no database and asks again.
    refusal.reset();
    QFile::setPermissions(m_box->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Puts the program's variables back so that the second call behaves like a new start; clearing
    // the dialogs makes the count of boxes begin at 0 again.
    resetProgramVars();
    m_box->dialogs.clear();
    m_box->dialogs.answers << Answer::Ok;
    QVERIFY(DB_CHECK());
    QCOMPARE(m_box->dialogs.shown.size(), 1);
}

void TestFoundationDb::creationMeetsAnotherStart_data()
{
    // What another start leaves in the folder: its temporary file, or the
    // database itself, written while our creation question is open.
    QTest::addColumn<QString>("otherTemporary");
    QTest::addColumn<QString>("appears"); // "", "database" or "garbage"
    // What DB_CHECK must return, and with it whether the program goes on or ends.
    QTest::addColumn<bool>("usable");
    QTest::newRow("temporary file of the old fixed name")
        << u"Velquin.MDB.creating"_qs << QString() << true;
    QTest::newRow("temporary file of another start")
        << u"Velquin.MDB.4242-0badcafe.creating"_qs << QString() << true;
    QTest::newRow("good database appears") << QString() << u"database"_qs << true;
    QTest::newRow("garbage appears") << QString() << u"garbage"_qs << false;
}

void TestFoundationDb::creationMeetsAnotherStart()
{
    QFETCH(QString, otherTemporary);
    QFETCH(QString, appears);
    QFETCH(bool, usable);
    QByteArray written;
    // The bytes of a good database are taken from a real one, which is then removed; with the file
    // still there the creation question would not come up at all.
    if (appears == u"database") {
        m_box->createDefaultDatabase();
        written = fileBytes(kDb);
        QVERIFY(QFile::remove(kDb));
    } else if (appears == u"garbage") {
        written = garbage();
    }
    const QByteArray otherContent("half-made by another start");
    if (!otherTemporary.isEmpty()) {
        QFile f(otherTemporary);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(otherContent);
    }
    AnotherStartDialogs other(m_box->dialogs, written);
    m_box->dialogs.answers << Answer::Ok;

    // Puts the dialogs that write the file in place of the sandbox's own for the length of the
    // check. The reset afterwards brings the former context back before anything is compared.
    std::optional<ScopedAppContext> asked(
        test::changedContext([&](AppContext &c) { c.dialogs = &other; }));
    const bool ok = DB_CHECK();
    asked.reset();
    QCOMPARE(ok, usable);
    QCOMPARE(m_box->endCount, usable ? 0 : 1);
    QStringList expected{kDb};
    if (!otherTemporary.isEmpty()) {
        expected << otherTemporary;
        QCOMPARE(fileBytes(otherTemporary), otherContent);
    }
    // folderEntries returns sorted names, so the expected ones are sorted as well before the lists
    // are compared.
    expected.sort();
    QCOMPARE(folderEntries(m_box->path()), expected);
    if (!written.isEmpty()) {
        // The file that appeared is checked, never replaced.
        QCOMPARE(fileBytes(kDb), written);
        // A usable file needs only the creation question; garbage adds the message that ends the
        // program.
        QCOMPARE(m_box->dialogs.shown.size(), usable ? 1 : 2);
        if (!usable)
            QVERIFY(m_box->dialogs.shown.at(1).text.startsWith(
                u"Velquin.MDBはﾃﾞｰﾀﾍﾞｰｽとして使用できないため終了します"_qs));
    } else {
        QCOMPARE(rawRows(kDb, u"SELECT COUNT(*) FROM Velq12"_qs)[0][0], u"11"_qs);
    }
}

void TestFoundationDb::checkReadOnlyRefused_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

void TestFoundationDb::checkReadOnlyRefused()
{
    QFETCH(bool, folder);
    if (::geteuid() == 0)
        QSKIP("root writes every file (the test command runs this as nobody too)");
    m_box->createDefaultDatabase();
    const QByteArray before = fileBytes(kDb);
    const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // With a read-only folder the file itself may still be written, but SQLite cannot put its
    // journal beside it, so a change to the database would fail there too.
    if (folder)
        QVERIFY(
            QFile::setPermissions(m_box->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    else
        QVERIFY(QFile::setPermissions(kDb, QFileDevice::ReadOwner));

    const bool ok = DB_CHECK();
    // The permissions are restored before the first comparison, since a failing one leaves the
    // test at once and the sandbox would be left with a folder it cannot empty.
    QFile::setPermissions(m_box->path(), writable);
    QFile::setPermissions(kDb, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(!ok);
    QCOMPARE(m_box->endCount, 1);
    QCOMPARE(m_box->dialogs.shown.size(), 1);
    const QString text = m_box->dialogs.shown.first().text;
    QVERIFY2(text.startsWith(u"Velquin.MDBに書き込めないため終了します(ﾌｧｲﾙは変更していません)"_qs),
             qPrintable(text));
    // The message promises that the file was not changed; this holds it to that.
    QCOMPARE(fileBytes(kDb), before);
    QCOMPARE(folderEntries(m_box->path()), QStringList{kDb});
}

void TestFoundationDb::countStepsRepairsLostMessages_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<long long>("count");
    QTest::addColumn<bool>("scheduleLost");
    QTest::newRow("Velquin") << u"Velquin"_qs << 2LL << false;
    QTest::newRow("睡眠薬") << u"睡眠薬"_qs << 1LL << false;
    // The table is remade for this name as well, even though the count then comes to 0.
    QTest::newRow("name with no steps") << u"なにもない"_qs << 0LL << false;
    QTest::newRow("schedule lost too") << u"Velquin"_qs << 2LL << true;
}

void TestFoundationDb::countStepsRepairsLostMessages()
{
    QFETCH(QString, group);
    QFETCH(long long, count);
    QFETCH(bool, scheduleLost);
    m_box->createDefaultDatabase();
    // The schedule gets three rows of its own, so the comparison below can show that remaking 暗示
    // also puts the two default rows back in place of whatever the schedule held.
    rawExec(kDb, {u"DROP TABLE 暗示"_qs, u"DELETE FROM ｽｹｼﾞｭｰﾙ"_qs,
                  u"INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '禁煙', '0800', '0900')"_qs,
                  u"INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '扇風機', '1200', '1300')"_qs,
                  u"INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', 'ダイエット', '1800', '1900')"_qs});
    if (scheduleLost) rawExec(kDb, {u"DROP TABLE ｽｹｼﾞｭｰﾙ"_qs});

    // Starts at -1, which no count can be, so a call that never sets its result is noticed even
    // where 0 is expected.
    long long n = -1;
    CNT_STEPS(group, n);
    QCOMPARE(n, count);
    QCOMPARE(m_box->dialogs.texts(), QStringList{u"暗示がありません､新規作成します"_qs});
    QCOMPARE(rawRows(kDb, u"SELECT * FROM 暗示 ORDER BY rowid"_qs), expectedMessages());
    QCOMPARE(rawRows(kDb, u"SELECT * FROM ｽｹｼﾞｭｰﾙ ORDER BY rowid"_qs), expectedSchedule());

    // Repaired once: the next count asks nothing.
    m_box->dialogs.shown.clear();
    CNT_STEPS(u"ポケ(^^)"_qs, n);
    QCOMPARE(n, 2LL);
    QVERIFY(m_box->dialogs.shown.isEmpty());
}

void TestFoundationDb::countStepsKeepsIntactTables()
{
    m_box->createDefaultDatabase();
    // This row would be lost if the repair ran although 暗示 is there; the comparison of the bytes
    // at the end covers it.
    rawExec(kDb, {u"INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '禁煙', '0800', '0900')"_qs});
    const QByteArray before = fileBytes(kDb);
    long long n = -1;
    CNT_STEPS(u"Velquin"_qs, n);
    QCOMPARE(n, 2LL);
    CNT_STEPS(u"ﾍﾞﾙｸｲﾝ"_qs, n); // a reading is not a name
    QCOMPARE(n, 0LL);
    QVERIFY(m_box->dialogs.shown.isEmpty());
    QCOMPARE(fileBytes(kDb), before);
}

void TestFoundationDb::countRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<long long>("count");
    QTest::newRow("Velq12") << u"Velq12"_qs << QStringList{} << 11LL;
    QTest::newRow("暗示") << u"暗示"_qs << QStringList{} << 6LL;
    QTest::newRow("ｽｹｼﾞｭｰﾙ") << u"ｽｹｼﾞｭｰﾙ"_qs << QStringList{} << 2LL;
    QTest::newRow("設定") << u"設定"_qs << QStringList{} << 1LL;
    QTest::newRow("設定2") << u"設定2"_qs << QStringList{} << 1LL;
    QTest::newRow("emptied schedule")
        << u"ｽｹｼﾞｭｰﾙ"_qs << QStringList{u"DELETE FROM ｽｹｼﾞｭｰﾙ"_qs} << 0LL;
    // Rows are counted, not values, so the one with empty texts and the one of NULLs both add to
    // the six defaults: 6 + 2 = 8.
    QTest::newRow("rows with empty texts count")
        << u"暗示"_qs
        << QStringList{u"INSERT INTO 暗示 VALUES ('', '', '', '', '')"_qs,
                       u"INSERT INTO 暗示 VALUES (NULL, NULL, NULL, NULL, NULL)"_qs}
        << 8LL;
}

void TestFoundationDb::countRows()
{
    QFETCH(QString, table);
    QFETCH(QStringList, change);
    QFETCH(long long, count);
    m_box->createDefaultDatabase();
    if (!change.isEmpty()) rawExec(kDb, change);
    QCOMPARE(CNT_ROWS(DB_FILE, table), count);
}

void TestFoundationDb::readingsSortInJapaneseOrder()
{
    m_box->createDefaultDatabase();
    // Scripts and widths mixed on purpose: a binary sort would put every
    // hiragana reading before every katakana one and half-width ones last.
    rawExec(kDb, {u"DELETE FROM 暗示"_qs});
    const QStringList readings = {u"ｻｸﾗ"_qs,    u"いぬ"_qs, u"カメラ"_qs, u"ｱﾒ"_qs,
                                  u"あさひ"_qs, u"へや"_qs, u"ﾍﾞﾙｸｲﾝ"_qs, u"きつね"_qs};
    {
        auto db = Database::open(kDb);
        QVERIFY(db);
        // The orders run downwards, from 0011 for the first row to 0004 for the last, so reading
        // the rows as inserted could not pass for sorting by 順番. Without the padding, 10 would
        // come before 4 in a text comparison.
        for (int i = 0; i < readings.size(); ++i)
            db->exec(u"INSERT INTO 暗示 ( ｸﾞﾙｰﾌﾟ読み,ｸﾞﾙｰﾌﾟ,順番 ) VALUES ( ?,?,? ) ;"_qs,
                     {readings[i], QString::number(i),
                      QStringLiteral("%1").arg(11 - i, 4, 10, QChar(u'0'))});
        QStringList sorted;
        for (const auto &row : db->select(u"SELECT ｸﾞﾙｰﾌﾟ読み FROM 暗示"_qs +
                                          schema::orderByReading(u"ｸﾞﾙｰﾌﾟ読み"_qs) + u" ;"_qs))
            sorted << fieldText(row, u"ｸﾞﾙｰﾌﾟ読み"_qs);
        // Hiragana, katakana and half-width forms are sorted together by sound: あさひ comes before
        // ｱﾒ because さ precedes め, although the scripts differ.
        QCOMPARE(sorted, (QStringList{u"あさひ"_qs, u"ｱﾒ"_qs, u"いぬ"_qs, u"カメラ"_qs,
                                      u"きつね"_qs, u"ｻｸﾗ"_qs, u"へや"_qs, u"ﾍﾞﾙｸｲﾝ"_qs}));

        // 順番 keeps the plain text order of its zero-padded digits, also past 0009.
        QStringList orders;
        for (const auto &row : db->select(u"SELECT 順番 FROM 暗示 ORDER BY 順番 ;"_qs))
            orders << fieldText(row, u"順番"_qs);
        QCOMPARE(orders, (QStringList{u"0004"_qs, u"0005"_qs, u"0006"_qs, u"0007"_qs, u"0008"_qs,
                                      u"0009"_qs, u"0010"_qs, u"0011"_qs}));
    }
}

void TestFoundationDb::stepIndexWhereverStepsAreKept_data()
{
    QTest::addColumn<QStringList>("before"); // done to the new file first
    QTest::addColumn<bool>("repair");        // then counted, which remakes a lost 暗示
    QTest::addColumn<QStringList>("dialogs");
    QTest::newRow("made with the file") << QStringList{} << false << QStringList{};
    // The missing index is added by the start's check itself, without a box.
    QTest::newRow("a file without it, at its start")
        << QStringList{u"DROP INDEX 暗示_順番"_qs} << false << QStringList{};
    // The start's check passes although 暗示 is gone; the table is remade with its single message
    // only when the steps are counted.
    QTest::newRow("暗示 made again") << QStringList{u"DROP TABLE 暗示"_qs} << true
                                     << QStringList{u"暗示がありません､新規作成します"_qs};
}

// A message's steps are found through an index of 暗示 on (ｸﾞﾙｰﾌﾟ, 順番); a file
// with it passes the start's check as one without, and one without gets it.
void TestFoundationDb::stepIndexWhereverStepsAreKept()
{
    QFETCH(QStringList, before);
    QFETCH(bool, repair);
    QFETCH(QStringList, dialogs);
    m_box->createDefaultDatabase();
    if (!before.isEmpty()) rawExec(kDb, before);
    QVERIFY(DB_CHECK());
    if (repair) {
        long long n = -1;
        CNT_STEPS(u"Velquin"_qs, n);
        QCOMPARE(n, 2LL);
    }
    QCOMPARE(m_box->dialogs.texts(), dialogs);
    QCOMPARE(m_box->endCount, 0);
    QCOMPARE(rawRows(kDb, u"SELECT name, \"unique\" FROM pragma_index_list('暗示')"_qs),
             (QList<QStringList>{{u"暗示_順番"_qs, u"0"_qs}}));
    // The order within the index matters: with ｸﾞﾙｰﾌﾟ first, the steps of one message lie together
    // and already sorted by 順番.
    QCOMPARE(rawRows(kDb, u"SELECT name FROM pragma_index_info('暗示_順番') ORDER BY seqno"_qs),
             (QList<QStringList>{{u"ｸﾞﾙｰﾌﾟ"_qs}, {u"順番"_qs}}));
    QCOMPARE(rawRows(kDb, u"PRAGMA integrity_check"_qs), (QList<QStringList>{{u"ok"_qs}}));
    // Another start finds it there and changes nothing.
    const QByteArray file = fileBytes(kDb);
    QVERIFY(DB_CHECK());
    QCOMPARE(fileBytes(kDb), file);
}

void TestFoundationDb::anyMessageReadsOneRow_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<bool>("any");
    QTest::newRow("the default messages") << QStringList{} << true;
    QTest::newRow("none") << QStringList{u"DELETE FROM 暗示"_qs} << false;
    // An empty name and a missing one both count as no message, while the blank in the last row
    // counts as one. No trimming may therefore come before this test.
    QTest::newRow("only an empty name") << QStringList{u"UPDATE 暗示 SET ｸﾞﾙｰﾌﾟ = ''"_qs} << false;
    QTest::newRow("only no name") << QStringList{u"UPDATE 暗示 SET ｸﾞﾙｰﾌﾟ = NULL"_qs} << false;
    QTest::newRow("one named among them")
        << QStringList{u"UPDATE 暗示 SET ｸﾞﾙｰﾌﾟ = NULL WHERE ｸﾞﾙｰﾌﾟ <> 'Velquin'"_qs} << true;
    QTest::newRow("a blank name is a name")
        << QStringList{u"UPDATE 暗示 SET ｸﾞﾙｰﾌﾟ = ' '"_qs} << true;
}

// Whether a message exists, as the count of the named messages tells it.
void TestFoundationDb::anyMessageReadsOneRow()
{
    QFETCH(QStringList, change);
    QFETCH(bool, any);
    m_box->createDefaultDatabase();
    if (!change.isEmpty()) rawExec(kDb, change);
    auto db = Database::open(kDb);
    QVERIFY(db);
    QCOMPARE(hasAnyMessage(*db), any);
    // Checks the quick answer against the full count on the same rows, so the two queries cannot
    // drift apart in what they take for a name.
    QCOMPARE(messageCount(*db) > 0, any);
}

void TestFoundationDb::textsAsTheDriverGivesThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("stored rows") << u"SELECT * FROM 暗示 ORDER BY ｸﾞﾙｰﾌﾟ, 順番"_qs
                                 << QVariantList{};
    QTest::newRow("no value") << u"SELECT NULL, 1"_qs << QVariantList{};
    // Covers a negative number, fractions, a large exponent and the greatest 64-bit integer, where
    // a reader with its own conversion to text could differ from the driver.
    QTest::newRow("numbers") << u"SELECT 42, -7, 1.5, 0.1, 1e20, 9223372036854775807"_qs
                             << QVariantList{};
    QTest::newRow("bytes") << u"SELECT x'e381823031', x''"_qs << QVariantList{};
    // In turn a byte order mark, a byte that UTF-8 never uses, a sequence cut short, an encoded
    // surrogate, an overlong form and a zero byte inside the text. The driver's result is the
    // measure for each.
    QTest::newRow("texts of odd bytes")
        << u"SELECT CAST(x'efbbbf41' AS TEXT), CAST(x'ff41' AS TEXT), CAST(x'41c3' AS TEXT), "
           u"CAST(x'eda080' AS TEXT), CAST(x'c0af' AS TEXT), CAST(x'4100' AS TEXT)"_qs
        << QVariantList{};
    QTest::newRow("texts") << u"SELECT '', ' ﾒｯｾｰｼﾞ ', '𠮷'"_qs << QVariantList{};
    QTest::newRow("bound texts") << u"SELECT ?, ? IS NULL, ?, typeof(?)"_qs
                                 << QVariantList{u"睡眠薬"_qs, QString(), QString(u""_qs), 5};
    // The second value is 2 to the power of 40 and would be lost if it were bound as a 32-bit
    // integer.
    QTest::newRow("bound numbers")
        << u"SELECT ? + 1, ? * 2"_qs << QVariantList{41, qlonglong(1) << 40};
    QTest::newRow("bound where") << u"SELECT 順番 FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = ? ORDER BY 順番"_qs
                                 << QVariantList{u"Velquin"_qs};
    QTest::newRow("no row") << u"SELECT 1 WHERE 0"_qs << QVariantList{};
    QTest::newRow("no such table") << u"SELECT * FROM 無い表"_qs << QVariantList{};
    QTest::newRow("not a statement") << u"SELEC 1"_qs << QVariantList{};
    // The first row is fine and the second fails, because abs of the smallest 64-bit integer
    // overflows. The error thus comes while rows are being read, not when the statement is
    // prepared. That integer is written as a difference, since its digits alone would not fit the
    // type.
    QTest::newRow("failing midway") << u"SELECT abs(x) FROM (SELECT 1 AS x UNION ALL SELECT "
                                       u"-9223372036854775807 - 1)"_qs
                                    << QVariantList{};
}

// The texts of a long read are the values the driver gives, its failures the driver's.
void TestFoundationDb::textsAsTheDriverGivesThem()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    m_box->createDefaultDatabase();
    auto db = Database::open(kDb);
    QVERIFY(db);
    QList<QSqlRecord> records;
    QSqlError driverError;
    // The same statement goes through the driver first; its records or its error are the measure
    // for selectTexts.
    const bool driverOk = db->trySelect(sql, values, &records, &driverError);
    QList<QStringList> expected;
    for (const QSqlRecord &r : records) {
        QStringList row;
        for (int c = 0; c < r.count(); ++c)
            row << r.value(c).toString();
        expected << row;
    }
    // Either way the two must agree: a result is accepted only if the driver succeeded, an
    // exception only if it failed, and then with the same text and native code.
    try {
        const QList<QStringList> texts = db->selectTexts(sql, values);
        QVERIFY2(driverOk, qPrintable(driverError.text()));
        QCOMPARE(texts, expected);
        // Comparing the lists does not tell NULL from an empty text, because QString treats null
        // and empty as equal; hence the separate look at isNull.
        for (qsizetype i = 0; i < texts.size(); ++i)
            for (qsizetype c = 0; c < texts.at(i).size(); ++c)
                QCOMPARE(texts.at(i).at(c).isNull(), expected.at(i).at(c).isNull());
    } catch (const SqlError &e) {
        QVERIFY2(!driverOk, qPrintable(e.text()));
        QCOMPARE(e.text(), engineReason(driverError));
        QCOMPARE(e.nativeCode(), driverError.nativeErrorCode());
    }
}

void TestFoundationDb::listsKeepTheEnginesOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("messages") << T_MES;
    QTest::newRow("component messages") << T_PARTS;
}

// The lists sort in the program with a key per row: the order must be the one the
// engine's JA collation gave, ties, missing and empty readings included.
void TestFoundationDb::listsKeepTheEnginesOrder()
{
    QFETCH(QString, table);
    m_box->createDefaultDatabase();
    rawExec(kDb, {u"DELETE FROM 暗示"_qs, u"DELETE FROM Velq12"_qs});
    // 14 readings for the 14 names below, paired by position. They include a missing and an empty
    // one, いぬ in three scripts or widths and ｻｸﾗ three times, so that many places depend on the
    // second sort key. 𠮷 needs two UTF-16 units.
    const QList<QVariant> readings = {
        u"ｻｸﾗ"_qs,  u"いぬ"_qs, u"カメラ"_qs, QVariant(), u"あさひ"_qs, u""_qs,    u"ﾍﾞﾙｸｲﾝ"_qs,
        u"いぬ"_qs, u"イヌ"_qs, u"ｲﾇ"_qs,     u"𠮷野"_qs, u"吉野"_qs,   u"ｻｸﾗ"_qs, u"ｻｸﾗ"_qs};
    const QStringList names = {u"b"_qs, u"イ"_qs, u"a"_qs, u"x"_qs, u"𠮷"_qs, u"ｲ"_qs, u"B"_qs,
                               u"い"_qs, u"吉"_qs, u"c"_qs, u"\uff5e"_qs, u"A"_qs,
                               // one reading: the collation's order of names is not their bytes'
                               u"Q"_qs, u"q"_qs};
    auto db = Database::open(kDb);
    QVERIFY(db);
    for (int i = 0; i < readings.size(); ++i) {
        if (table == T_MES)
            db->exec(u"INSERT INTO 暗示 ( ｸﾞﾙｰﾌﾟ読み,ｸﾞﾙｰﾌﾟ,順番 ) VALUES ( ?,?,'0000' ) ;"_qs,
                     {readings[i], names[i]});
        else
            db->exec(u"INSERT INTO Velq12 ( 読み,ﾀｲﾄﾙ ) VALUES ( ?,? ) ;"_qs,
                     {readings[i], names[i]});
    }
    QStringList engine, program;
    // The two lists break ties differently: messages with the same reading go by name under the JA
    // collation, component messages by the plain order of ﾀｲﾄﾙ. A key built in the program has to
    // keep that difference.
    if (table == T_MES) {
        for (const auto &row :
             db->select(u"SELECT MIN(ｸﾞﾙｰﾌﾟ読み) AS R, ｸﾞﾙｰﾌﾟ FROM 暗示 GROUP BY ｸﾞﾙｰﾌﾟ"_qs +
                        schema::orderByReading(u"R"_qs) + u", ｸﾞﾙｰﾌﾟ COLLATE JA ;"_qs))
            engine << fieldText(row, u"ｸﾞﾙｰﾌﾟ"_qs);
        for (const MessageListRow &r : messageList(*db))
            program << r.name;
    } else {
        for (const auto &row : db->select(u"SELECT ﾀｲﾄﾙ FROM Velq12"_qs +
                                          schema::orderByReading(u"読み"_qs) + u", ﾀｲﾄﾙ ;"_qs))
            engine << fieldText(row, u"ﾀｲﾄﾙ"_qs);
        program = partTitles(*db);
    }
    // The names are all different, so grouping joins none of the rows, and those with a missing or
    // empty reading must appear in the list as well.
    QCOMPARE(program.size(), readings.size());
    QCOMPARE(program, engine);
}

// Both readers of a component message take its texts from the one decoder: blanks
// at the ends removed, NULL as empty, every column in its place.
void TestFoundationDb::componentRowDecodedOnce()
{
    m_box->createDefaultDatabase();
    rawExec(kDb, {u"DELETE FROM Velq12"_qs,
                  u"INSERT INTO Velq12 ( 読み,ﾀｲﾄﾙ,文字ｻｲｽﾞMIN,表示時間,画面背景色,ﾒｯｾｰｼﾞ19,"
                  u"絵19,W_絵19,H_絵00,ﾃﾞｨｽｸ種別,音,ｸﾞﾗﾃﾞｰｼｮﾝ間隔,ﾒｯｾｰｼﾞｸﾞﾗﾃﾞｰｼｮﾝ ) VALUES "
                  u"( ' よみ ','題','  12 ','100 ','255',' 最後 ','1','6435',NULL,'2',"
                  u"' a.wav','50','1' )"_qs});
    auto db = Database::open(kDb);
    QVERIFY(db);
    // An unknown title gives an empty result instead of a row of empty texts.
    QVERIFY(!findPart(*db, u"ない"_qs));
    const auto row = findPart(*db, u"題"_qs);
    QVERIFY(row);
    QCOMPARE(row->reading, u"よみ"_qs);
    QCOMPARE(row->sizeMin, u"12"_qs);
    QCOMPARE(row->time, u"100"_qs);
    // 画面背景色 is the first colour column of the table but entry 4 of colors, so the entries do not
    // follow the order of the columns.
    QCOMPARE(row->colors[4], u"255"_qs);
    QCOMPARE(row->colors[0], QString());
    // The last and first entries of the numbered ranges are looked at because a position wrong by
    // one shows there: 19 would slip into the neighbouring range, as would 00.
    QCOMPARE(row->items[19], u"最後"_qs);
    QCOMPARE(row->pictures[19], u"1"_qs);
    QCOMPARE(row->widths[19], u"6435"_qs);
    QCOMPARE(row->heights[0], QString());
    QCOMPARE(row->discKind, u"2"_qs);
    QCOMPARE(row->sound, u"a.wav"_qs);
    QCOMPARE(row->gradationStep, u"50"_qs);
    QCOMPARE(row->messageGradation, u"1"_qs);
}

void TestFoundationDb::collationStaysOutOfTheFile()
{
    // Another SQLite client, without the collation, must still read every table.
    m_box->createDefaultDatabase();
    // This takes in the indexes as well as the tables, since a collation can be written into
    // either.
    const auto sql = rawRows(kDb, u"SELECT sql FROM sqlite_master WHERE sql IS NOT NULL"_qs);
    QVERIFY(!sql.isEmpty());
    for (const auto &row : sql)
        QVERIFY2(!row[0].contains(u"COLLATE"_qs, Qt::CaseInsensitive), qPrintable(row[0]));
    QCOMPARE(rawRows(kDb, u"SELECT ﾀｲﾄﾙ FROM Velq12 ORDER BY 読み LIMIT 1"_qs).size(), 1);
}

// Runs the tests with an application object that needs no display. The moc file has to be included
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFoundationDb)
#include "tst_foundation_db.moc"
