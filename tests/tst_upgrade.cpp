// Conversion of the older layouts 6 to 11, run through the start-up check as
// the program does it. The old files are built here from their column sets.

#include "TestSupport.h"

#include "app/core/SetCore.h"
#include "db/DbCheck.h"
#include "db/Schema.h"
#include "db/Upgrade.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

using namespace vlq;
using namespace vlq::test;

namespace {

using Row = QHash<QString, QString>; // column -> value; unnamed columns stay NULL

// This is a relative name, so it resolves against the current directory. leftoverCopies depends on
// that too, because it lists QDir() to find the copies beside the file.
const QString kFile = QStringLiteral("Velquin.MDB");

// The numbers are padded to two digits, so series("絵") gives 絵00, 絵01 and so on up to 絵19. arg()
// is applied to "%1" alone before the prefix is added, so the prefix is never searched for place
// markers.
QStringList series(const QString &prefix)
{
    QStringList out;
    for (int i = 0; i < 20; ++i)
        out << prefix + QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'));
    return out;
}

// Columns that every old layout has.
QStringList commonColumns()
{
    // These are 34 names: 11 single ones, the 20 messages and 3 gradation columns. Together with
    // the 63 extras of layout 11 they make the 97 columns that rules() compares.
    return QStringList{QStringLiteral("読み"),        QStringLiteral("ﾀｲﾄﾙ"),
                       QStringLiteral("文字ｻｲｽﾞMIN"), QStringLiteral("文字ｻｲｽﾞMAX"),
                       QStringLiteral("表示間隔"),    QStringLiteral("表示時間"),
                       QStringLiteral("画面背景色"),  QStringLiteral("渦1色"),
                       QStringLiteral("渦2色"),       QStringLiteral("ﾒｯｾｰｼﾞ背景色"),
                       QStringLiteral("ﾒｯｾｰｼﾞ文字色")} +
           series(QStringLiteral("ﾒｯｾｰｼﾞ")) +
           QStringList{QStringLiteral("渦ｸﾞﾗﾃﾞｰｼｮﾝ"), QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔"),
                       QStringLiteral("ﾒｯｾｰｼﾞｸﾞﾗﾃﾞｰｼｮﾝ")};
}

// What each layout has besides; the tables keep them after the common ones, so
// the conversion has to find them by name.
QStringList extraColumns(int layout)
{
    const QStringList pictures = series(QStringLiteral("絵"));
    // All twenty widths come first and then all twenty heights, not in pairs, so a reader that
    // took the columns by position would have to know this order.
    const QStringList sizes = series(QStringLiteral("W_絵")) + series(QStringLiteral("H_絵"));
    const QString disc = QStringLiteral("ﾃﾞｨｽｸ種別");
    const QString sound = QStringLiteral("音");
    const QString interval = QStringLiteral("演奏間隔");
    switch (layout) {
    case 6:
        return {};
    case 7:
        return pictures;
    case 8:
        return pictures + QStringList{sound};
    case 9:
        return pictures + QStringList{disc, sound};
    case 10:
        return pictures + sizes + QStringList{disc, sound};
    case 11:
        return pictures + sizes + QStringList{disc, sound, interval};
    }
    // A layout outside 6 to 11 gets no extras and so looks like layout 6; no test here passes one.
    return {};
}

QStringList oldColumns(int layout)
{
    return commonColumns() + extraColumns(layout);
}

QString literal(QString value)
{
    // A single quote inside the value is doubled, so it's becomes 'it''s'. Double quotes need no
    // treatment within an SQL text literal. The value is taken by copy because replace() changes
    // it in place.
    return QChar(u'\'') + value.replace(u'\'', QStringLiteral("''")) + QChar(u'\'');
}

QString insertRow(const QString &table, const Row &row)
{
    // QHash gives its entries in no fixed order, so the name and the value are collected in the
    // same pass to keep them paired. The row needs at least one entry, since empty brackets are
    // not valid SQL. An entry with an empty string is written as '', and only a missing entry ends
    // up NULL.
    QStringList columns, values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        columns << it.key();
        values << literal(it.value());
    }
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(u',') +
           QStringLiteral(") VALUES (") + values.join(u',') + QStringLiteral(");");
}

QString createTable(const QString &table, const QStringList &columns)
{
    // The joining text carries the type of the column before it, and the last column gets its type
    // from the closing piece: a and b give (a TEXT,b TEXT). The list must not be empty. Names go
    // in unquoted.
    return QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(" TEXT,")) + QStringLiteral(" TEXT);");
}

// The tests fill this by position, as in {6, rows, {}, {}}, so changing the order of the members
// changes the meaning of those calls.
struct OldFile
{
    int layout = 6;
    QList<Row> rows;
    QStringList without; // columns left out of the old table
    QStringList extra;   // statements run at the end
};

// An old file as the earlier versions left it: the component table with its
// index ﾀｲﾄﾙ and the settings of its time (layouts 6 to 8 had an older 設定 and
// neither 設定2 nor ｽｹｼﾞｭｰﾙ).
void writeOldFile(const OldFile &f)
{
    const QString table = QStringLiteral("Velq%1").arg(f.layout);
    QStringList columns = oldColumns(f.layout);
    // The column has to go from the table and from the rows below alike: an INSERT that still
    // named it would fail while the old file is being built.
    for (const QString &c : f.without)
        columns.removeAll(c);
    // The index is unique but compares the stored text exactly and treats NULLs as different from
    // each other. So "A" beside " A ", or two rows without a title, can stand in an old file, and
    // the tests for failing and untitled rows need that.
    QStringList sql{createTable(table, columns), QStringLiteral("CREATE UNIQUE INDEX ﾀｲﾄﾙ ON ") +
                                                     table + QStringLiteral(" (ﾀｲﾄﾙ);")};
    // Each row is copied because f is const and the left-out columns are removed from it.
    for (Row row : f.rows) {
        for (const QString &c : f.without)
            row.remove(c);
        sql << insertRow(table, row);
    }
    // This limit has to agree with tablesAfterConversion_data, which expects replaced settings for
    // layouts up to 8 and kept ones from 9 on.
    if (f.layout <= 8) {
        sql << createTable(QStringLiteral("設定"),
                           {QStringLiteral("ﾀｲﾄﾙ"), QStringLiteral("S_LEFT"),
                            QStringLiteral("S_TOP"), QStringLiteral("WIDTH"),
                            QStringLiteral("HEIGHT"), QStringLiteral("MES")})
            << QStringLiteral(
                   "INSERT INTO 設定 VALUES ('', '300', '400', '5000', '4000', 'ﾕｰｻﾞｰ');");
    } else {
        // These INSERTs name no columns, so the number and order of their values must follow
        // settingsColumns() and scheduleColumns(). The values differ from the defaults the
        // conversion writes for layouts 6 to 8, so tablesAfterConversion can tell kept tables from
        // new ones.
        sql << createTable(QStringLiteral("設定"), schema::settingsColumns())
            << QStringLiteral(
                   "INSERT INTO 設定 VALUES ('', '300', '400', '5000', '4000', '1', '私の暗示');")
            << createTable(QStringLiteral("設定2"), schema::settingsColumns())
            << QStringLiteral("INSERT INTO 設定2 VALUES ('', '10', '20', '8000', '6000', '0', '');")
            << createTable(QStringLiteral("ｽｹｼﾞｭｰﾙ"), schema::scheduleColumns())
            << QStringLiteral("INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '私の暗示', '0800', '0900');");
    }
    // The extra statements come last, so they can add a table that gets in the way or alter the
    // catalogue entries of tables already made.
    sql << f.extra;
    rawExec(kFile, sql);
}

// Only four columns are filled and the rest stay NULL. The display time of 100 lies far below the
// limit of 60000, so it passes through unchanged unless a test overwrites it.
Row userRow(const QString &title)
{
    return {{QStringLiteral("読み"), QStringLiteral("ﾕｰｻﾞｰ")},
            {QStringLiteral("ﾀｲﾄﾙ"), title},
            {QStringLiteral("表示時間"), QStringLiteral("100")},
            {QStringLiteral("ﾒｯｾｰｼﾞ00"), QStringLiteral("わたしの")}};
}

QStringList partRow(const QString &title)
{
    // The title is compared exactly, so callers pass it as stored after the conversion, without
    // blanks around it. The values come back in the order of partsColumns(), which partValue and
    // labelled both use.
    const auto rows =
        rawRows(kFile, schema::selectColumns(schema::partsColumns()) +
                           QStringLiteral(" FROM Velq12 WHERE ﾀｲﾄﾙ = ") + literal(title));
    // No match and several matches both give an empty list, so a doubled title fails a comparison
    // just as a lost row does.
    return rows.size() == 1 ? rows.first() : QStringList{};
}

QString partValue(const QString &title, const QString &column)
{
    return partRow(title).value(schema::partsColumns().indexOf(column), QStringLiteral("<none>"));
}

QString cell(const QString &sql)
{
    const auto rows = rawRows(kFile, sql);
    // No row at all and an empty cell look the same here. The callers ask for COUNT(*), which
    // returns a row even when nothing matches.
    return rows.isEmpty() ? QString() : rows.first().value(0);
}

// Pairs "column=value", so that a mismatch names its column.
QStringList labelled(const QStringList &values)
{
    const QStringList columns = schema::partsColumns();
    QStringList out;
    // The loop runs over the values and not the columns, so an empty row stays an empty list and
    // fails by its length.
    for (qsizetype i = 0; i < values.size(); ++i)
        out << columns.value(i) + QChar(u'=') + values.at(i);
    return out;
}

// Where a converted value comes from: the old column with its blanks trimmed, empty text, a fixed
// value, or an interval of 5000 because the row has a sound.
enum class Take { Copied, Empty, Default, FromSound };

} // namespace

// addColumn and QFETCH handle Take through Qt's metatype system. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Take)

class UpgradeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the tests by slot name, and a slot ending in _data supplies the rows for the
    // test of the same name. Rename the two together, or the test loses its data.
    void layout6KeepsUserRowAndReplacesSample();
    void rules_data();
    void rules();
    void soundInterval_data();
    void soundInterval();
    void showTime_data();
    void showTime();
    void tablesAfterConversion_data();
    void tablesAfterConversion();
    void failureLeavesFileUnchanged_data();
    void failureLeavesFileUnchanged();
    void failedStartsLeaveNoCopies();
    void leftoverCopies_data();
    void leftoverCopies();
    void untitledRowsAreLeftOut_data();
    void untitledRowsAreLeftOut();
    void secondStartAsksNothing();
    void incompleteOldTableIsRefused_data();
    void incompleteOldTableIsRefused();
    void isSample_data();
    void isSample();
};

void UpgradeTest::layout6KeepsUserRowAndReplacesSample()
{
    Sandbox box;
    Row smoking = userRow(QStringLiteral("禁煙"));
    // The old text differs from the one in the new sample, so the check on ﾒｯｾｰｼﾞ00 shows which of
    // the two rows survived.
    smoking[QStringLiteral("ﾒｯｾｰｼﾞ00")] = QStringLiteral("すいたい");
    writeOldFile({6, {userRow(QStringLiteral("ﾕｰｻﾞｰ")), smoking}, {}, {}});

    QVERIFY(DB_CHECK());
    QCOMPARE(box.dialogs.shown.size(), 0);
    QCOMPARE(box.endCount, 0);

    // Twelve rows are the user's one and eleven samples. tablesAfterConversion gets the same count
    // from a file without 禁煙, so the old 禁煙 row has not been added to the samples.
    QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM Velq12")), QStringLiteral("12"));
    QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM Velq12 WHERE ﾀｲﾄﾙ = '禁煙'")),
             QStringLiteral("1"));
    QCOMPARE(partValue(QStringLiteral("禁煙"), QStringLiteral("ﾒｯｾｰｼﾞ00")),
             QStringLiteral("たばこは"));
    // Layout 6 has no sound column, so this value can only come from the new sample and not from
    // the old row.
    QCOMPARE(partValue(QStringLiteral("禁煙"), QStringLiteral("音")), QStringLiteral("U_θ.WAV"));

    const QString user = QStringLiteral("ﾕｰｻﾞｰ");
    QCOMPARE(partValue(user, QStringLiteral("ﾒｯｾｰｼﾞ00")), QStringLiteral("わたしの"));
    // Layout 6 knows neither pictures nor sizes. The pictures become empty, while all twenty
    // widths and heights get the fixed 6435 and 6345.
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(partValue(user, schema::pictureColumn(i)), QString());
        QCOMPARE(partValue(user, schema::widthColumn(i)), QStringLiteral("6435"));
        QCOMPARE(partValue(user, schema::heightColumn(i)), QStringLiteral("6345"));
    }
    QCOMPARE(partValue(user, QStringLiteral("ﾃﾞｨｽｸ種別")), QStringLiteral("0"));
    QCOMPARE(partValue(user, QStringLiteral("音")), QString());
    QCOMPARE(partValue(user, QStringLiteral("演奏間隔")), QString());
    // Columns that were NULL in the old row are stored as empty text.
    QCOMPARE(partValue(user, QStringLiteral("ﾒｯｾｰｼﾞ19")), QString());
}

void UpgradeTest::rules_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<Take>("pictures");
    QTest::addColumn<Take>("sizes");
    QTest::addColumn<Take>("disc");
    QTest::addColumn<Take>("sound");
    QTest::addColumn<Take>("interval");

    using enum Take;
    // Each letter is a step in what the layouts hold. Layout 8 has a sound but no disc kind, so
    // the disc kind takes its default while the interval follows from the sound. Only layout 11
    // has an interval of its own to copy.
    QTest::newRow("A, layout 6") << 6 << Empty << Default << Default << Empty << Empty;
    QTest::newRow("B, layout 7") << 7 << Copied << Default << Default << Empty << Empty;
    QTest::newRow("C, layout 8") << 8 << Copied << Default << Default << Copied << FromSound;
    QTest::newRow("D, layout 9") << 9 << Copied << Default << Copied << Copied << FromSound;
    QTest::newRow("E, layout 10") << 10 << Copied << Copied << Copied << Copied << FromSound;
    QTest::newRow("F, layout 11") << 11 << Copied << Copied << Copied << Copied << Copied;
}

// All 97 values of a row whose every old value is distinct and has blanks around it.
void UpgradeTest::rules()
{
    QFETCH(int, layout);
    QFETCH(Take, pictures);
    QFETCH(Take, sizes);
    QFETCH(Take, disc);
    QFETCH(Take, sound);
    QFETCH(Take, interval);

    Sandbox box;
    Row row;
    // Every value carries its column's name, so 絵00 holds "  v_絵00 " and must arrive as "v_絵00".
    // Two columns swapped by the conversion would show up at once.
    for (const QString &column : oldColumns(layout))
        row[column] = QStringLiteral("  v_%1 ").arg(column);
    // The final lookup uses the title without blanks, so it finds the row only if the title was
    // stored trimmed.
    row[QStringLiteral("ﾀｲﾄﾙ")] = QStringLiteral(" ﾕｰｻﾞｰ ");
    // 1500 is below the limit of 60000, so only the trimming may change it.
    row[QStringLiteral("表示時間")] = QStringLiteral(" 1500 ");
    row[QStringLiteral("ﾒｯｾｰｼﾞ00")] = QStringLiteral(" it's \"mine\" ");
    // The sound and the interval are set only where the layout has the column, because insertRow
    // names every entry of the row and the table would refuse an unknown one.
    if (layout >= 8) row[QStringLiteral("音")] = QStringLiteral(" 雨.WAV ");
    // 3000 differs from the 5000 derived from a sound, so a copied interval cannot be mistaken for
    // a derived one.
    if (layout >= 11) row[QStringLiteral("演奏間隔")] = QStringLiteral(" 3000 ");
    writeOldFile({layout, {row}, {}, {}});

    QVERIFY(DB_CHECK());
    QCOMPARE(box.dialogs.shown.size(), 0);

    auto expect = [&](const QString &column) -> QString {
        const bool copiedColumn = row.contains(column);
        // Columns outside the five groups are in every old layout and are expected to be copied,
        // so a new column in partsColumns() falls under this rule unless it gets a branch below.
        Take take = Take::Copied;
        if (column.startsWith(QStringLiteral("絵")))
            take = pictures;
        else if (column.startsWith(QStringLiteral("W_")) || column.startsWith(QStringLiteral("H_")))
            take = sizes;
        else if (column == QStringLiteral("ﾃﾞｨｽｸ種別"))
            take = disc;
        else if (column == QStringLiteral("音"))
            take = sound;
        else if (column == QStringLiteral("演奏間隔"))
            take = interval;
        switch (take) {
        case Take::Copied:
            // If rules_data says Copied for a column the layout lacks, this text appears as the
            // expected value and points to the mistake in the table, not in the conversion.
            if (!copiedColumn) return QStringLiteral("<fixture has no %1>").arg(column);
            return row.value(column).trimmed();
        case Take::Empty:
            return {};
        case Take::FromSound:
            // The fixture fills the sound in every layout that has one, so the interval is 5000
            // here. soundInterval covers rows without a sound.
            return QStringLiteral("5000");
        // Default is used only for the disc kind and the sizes, so whatever is neither the disc
        // kind nor a W_ column is a height.
        case Take::Default:
            if (column == QStringLiteral("ﾃﾞｨｽｸ種別")) return QStringLiteral("0");
            return column.startsWith(QStringLiteral("W_")) ? QStringLiteral("6435")
                                                           : QStringLiteral("6345");
        }
        return {};
    };
    QStringList expected;
    // Walking partsColumns() puts the expected values in the same order as those from partRow.
    for (const QString &column : schema::partsColumns())
        expected << expect(column);

    QCOMPARE(labelled(partRow(QStringLiteral("ﾕｰｻﾞｰ"))), labelled(expected));
}

void UpgradeTest::soundInterval_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("oldInterval"); // layout 11 only
    QTest::addColumn<QString>("interval");

    QTest::newRow("8 with a sound")
        << 8 << QStringLiteral("雨.WAV") << QString() << QStringLiteral("5000");
    QTest::newRow("8 without a sound") << 8 << QString() << QString() << QString();
    // Blanks alone count as no sound: the value is trimmed to empty text and no interval is
    // derived from it.
    QTest::newRow("8 sound of blanks only") << 8 << QStringLiteral("   ") << QString() << QString();
    QTest::newRow("10 with a sound")
        << 10 << QStringLiteral("雨.WAV") << QString() << QStringLiteral("5000");
    // The sound is empty here and 1200 still has to survive, so in layout 11 the interval does not
    // depend on the sound.
    QTest::newRow("11 copies its own")
        << 11 << QString() << QStringLiteral("1200") << QStringLiteral("1200");
}

void UpgradeTest::soundInterval()
{
    QFETCH(int, layout);
    QFETCH(QString, sound);
    QFETCH(QString, oldInterval);
    QFETCH(QString, interval);

    Sandbox box;
    Row row = userRow(QStringLiteral("ﾕｰｻﾞｰ"));
    // The data rows use layouts 8, 10 and 11 only, which all have this column; a row for 6 or 7
    // would fail while the file is being built. An empty sound is stored as '' and not as NULL.
    row[QStringLiteral("音")] = sound;
    if (layout == 11) row[QStringLiteral("演奏間隔")] = oldInterval;
    writeOldFile({layout, {row}, {}, {}});

    QVERIFY(DB_CHECK());
    QCOMPARE(partValue(QStringLiteral("ﾕｰｻﾞｰ"), QStringLiteral("音")), sound.trimmed());
    QCOMPARE(partValue(QStringLiteral("ﾕｰｻﾞｰ"), QStringLiteral("演奏間隔")), interval);
}

void UpgradeTest::showTime_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("converted");

    QTest::newRow("90000 capped") << 6 << QStringLiteral("90000") << QStringLiteral("60000");
    QTest::newRow("60000 kept") << 11 << QStringLiteral("60000") << QStringLiteral("60000");
    // The fraction counts: 60000.5 is above the limit and is cut to 60000, although its whole part
    // alone would pass.
    QTest::newRow("60000.5 capped") << 9 << QStringLiteral("60000.5") << QStringLiteral("60000");
    QTest::newRow("blanks around") << 7 << QStringLiteral(" 70000 ") << QStringLiteral("60000");
    // Only the digits before the "e" are read, so the value counts as 9 and the text is kept. Read
    // as a full number it would be nine thousand million and be capped.
    QTest::newRow("leading number only") << 10 << QStringLiteral("9e9") << QStringLiteral("9e9");
    // Empty text stays empty and does not turn into 0.
    QTest::newRow("empty kept") << 8 << QString() << QString();
}

void UpgradeTest::showTime()
{
    QFETCH(int, layout);
    QFETCH(QString, old);
    QFETCH(QString, converted);

    Sandbox box;
    Row row = userRow(QStringLiteral("ﾕｰｻﾞｰ"));
    row[QStringLiteral("表示時間")] = old;
    writeOldFile({layout, {row}, {}, {}});

    QVERIFY(DB_CHECK());
    QCOMPARE(partValue(QStringLiteral("ﾕｰｻﾞｰ"), QStringLiteral("表示時間")), converted);
}

void UpgradeTest::tablesAfterConversion_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("settingsReplaced");
    for (int layout = 6; layout <= 11; ++layout)
        QTest::addRow("layout %d", layout) << layout << (layout <= 8);
}

void UpgradeTest::tablesAfterConversion()
{
    QFETCH(int, layout);
    QFETCH(bool, settingsReplaced);

    Sandbox box;
    writeOldFile({layout, {userRow(QStringLiteral("ﾕｰｻﾞｰ"))}, {}, {}});
    // The bytes have to be read before DB_CHECK converts the file, since the copy is compared with
    // them at the end.
    const QByteArray before = fileBytes(kFile);

    QVERIFY(DB_CHECK());
    QCOMPARE(box.dialogs.shown.size(), 0);
    QCOMPARE(box.endCount, 0);

    const QList<QStringList> tables = rawRows(
        kFile, QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master ORDER BY name"));
    // SQLite sorts the names by their bytes, so Latin letters come first, then the kanji, then the
    // half-width kana. The full list also shows that the old table is gone. Index names are unique
    // within a database, so ﾀｲﾄﾙ can belong to Velq12 only once the old index of that name has
    // been removed.
    const QList<QStringList> expectedTables{
        {QStringLiteral("table"), QStringLiteral("Velq12"), QStringLiteral("Velq12")},
        {QStringLiteral("table"), QStringLiteral("暗示"), QStringLiteral("暗示")},
        {QStringLiteral("index"), QStringLiteral("暗示_順番"), QStringLiteral("暗示")},
        {QStringLiteral("table"), QStringLiteral("設定"), QStringLiteral("設定")},
        {QStringLiteral("table"), QStringLiteral("設定2"), QStringLiteral("設定2")},
        {QStringLiteral("table"), QStringLiteral("ｽｹｼﾞｭｰﾙ"), QStringLiteral("ｽｹｼﾞｭｰﾙ")},
        {QStringLiteral("index"), QStringLiteral("ﾀｲﾄﾙ"), QStringLiteral("Velq12")},
    };
    QCOMPARE(tables, expectedTables);
    QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM Velq12")), QStringLiteral("12"));

    // The rows are read by rowid, so the order in which they were inserted is checked as well. 順番
    // starts again at 0000 for each group.
    const QList<QStringList> messages{
        {QStringLiteral("ﾍﾞﾙｸｲﾝ"), QStringLiteral("Velquin"), QStringLiteral("0000"),
         QStringLiteral("Velquin_100"), QStringLiteral("15000")},
        {QStringLiteral("ﾍﾞﾙｸｲﾝ"), QStringLiteral("Velquin"), QStringLiteral("0001"),
         QStringLiteral("Velquin_200"), QStringLiteral("15000")},
        {QStringLiteral("ｽｲﾐﾝﾔｸ"), QStringLiteral("睡眠薬"), QStringLiteral("0000"),
         QStringLiteral("睡眠薬"), QStringLiteral("60000")},
        {QStringLiteral("ｷｮｳｿｳｻﾞｲ"), QStringLiteral("強壮剤"), QStringLiteral("0000"),
         QStringLiteral("強壮剤"), QStringLiteral("60000")},
        {QStringLiteral("ﾎﾟｹ(^^)"), QStringLiteral("ポケ(^^)"), QStringLiteral("0000"),
         QStringLiteral("ポケ100"), QStringLiteral("30000")},
        {QStringLiteral("ﾎﾟｹ(^^)"), QStringLiteral("ポケ(^^)"), QStringLiteral("0001"),
         QStringLiteral("ポケ50"), QStringLiteral("30000")},
    };
    QCOMPARE(rawRows(kFile,
                     QStringLiteral(
                         "SELECT ｸﾞﾙｰﾌﾟ読み, ｸﾞﾙｰﾌﾟ, 順番, ﾒｯｾｰｼﾞ, 時間 FROM 暗示 ORDER BY rowid")),
             messages);

    // The blanks at both ends matter, because the text is joined directly between SELECT and the
    // table name. The first column is not read, so its value is not checked.
    const QString settings = QStringLiteral(" S_LEFT, S_TOP, WIDTH, HEIGHT, SCHEDULE, MES FROM ");
    const auto set = rawRows(kFile, QStringLiteral("SELECT") + settings + QStringLiteral("設定"));
    const auto set2 = rawRows(kFile, QStringLiteral("SELECT") + settings + QStringLiteral("設定2"));
    const auto schedule = rawRows(
        kFile, QStringLiteral("SELECT ｽｹｼﾞｭｰﾙ名, ﾀｲﾄﾙ, 開始, 終了 FROM ｽｹｼﾞｭｰﾙ ORDER BY rowid"));
    if (settingsReplaced) {
        // The old file held 300, 400, 5000 and 4000, and none of these may remain: layouts 6 to 8
        // get fresh settings instead of converted ones.
        QCOMPARE(set, (QList<QStringList>{{QStringLiteral("15"), QStringLiteral("15"),
                                           QStringLiteral("6435"), QStringLiteral("6345"),
                                           QStringLiteral("0"), QStringLiteral("Velquin")}}));
        QCOMPARE(set2, (QList<QStringList>{{QStringLiteral("0"), QStringLiteral("0"),
                                            QStringLiteral("9840"), QStringLiteral("7350"),
                                            QStringLiteral("0"), QString()}}));
        // The two default entries meet without overlapping: the first runs over midnight from 2300
        // to 0700, and the second from 0701 to 2259.
        QCOMPARE(schedule, (QList<QStringList>{{QString(), QStringLiteral("睡眠薬"),
                                                QStringLiteral("2300"), QStringLiteral("0700")},
                                               {QString(), QStringLiteral("強壮剤"),
                                                QStringLiteral("0701"), QStringLiteral("2259")}}));
    } else {
        // From layout 9 on, these are the values that writeOldFile put in, so the three tables
        // must come through the conversion untouched.
        QCOMPARE(set, (QList<QStringList>{{QStringLiteral("300"), QStringLiteral("400"),
                                           QStringLiteral("5000"), QStringLiteral("4000"),
                                           QStringLiteral("1"), QStringLiteral("私の暗示")}}));
        QCOMPARE(set2, (QList<QStringList>{{QStringLiteral("10"), QStringLiteral("20"),
                                            QStringLiteral("8000"), QStringLiteral("6000"),
                                            QStringLiteral("0"), QString()}}));
        QCOMPARE(schedule, (QList<QStringList>{{QString(), QStringLiteral("私の暗示"),
                                                QStringLiteral("0800"), QStringLiteral("0900")}}));
    }

    // The old file is kept beside, as it was.
    QCOMPARE(fileBytes(kFile + QStringLiteral(".bak")), before);
}

// Every row describes a file that can be built but not converted. The two titles "A" and " A "
// show this well: the old unique index accepts both, and they collide only once the conversion
// trims them.
void UpgradeTest::failureLeavesFileUnchanged_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("reason");

    const QList<Row> one{userRow(QStringLiteral("ﾕｰｻﾞｰ"))};
    // Fails at the very end, after the component messages are copied.
    QTest::newRow("暗示 already there")
        << 11 << one << QStringList{QStringLiteral("CREATE TABLE 暗示 (x TEXT);")}
        << QStringLiteral("ﾃｰﾌﾞﾙ 暗示 がすでにあります");
    // Layout 7 is used because writeOldFile creates no ｽｹｼﾞｭｰﾙ up to layout 8. From layout 9 on,
    // this statement would already fail while the fixture is being built.
    QTest::newRow("ｽｹｼﾞｭｰﾙ already there")
        << 7 << one << QStringList{QStringLiteral("CREATE TABLE ｽｹｼﾞｭｰﾙ (x TEXT);")}
        << QStringLiteral("ﾃｰﾌﾞﾙ ｽｹｼﾞｭｰﾙ がすでにあります");
    // The catalogue names the old table under another spelling: dropping it would
    // leave its pages referenced twice.
    QTest::newRow("damaged catalogue")
        << 6 << one
        << QStringList{QStringLiteral("PRAGMA writable_schema = ON;"),
                       QStringLiteral("UPDATE sqlite_master SET tbl_name = 'VelQ6' "
                                      "WHERE name = 'Velq6';")}
        << QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽの目録が壊れています(Velq6)");
    // Fails among the copied rows.
    QTest::newRow("titles equal once trimmed")
        << 9
        << QList<Row>{userRow(QStringLiteral("ﾕｰｻﾞｰ")), userRow(QStringLiteral("A")),
                      userRow(QStringLiteral(" A "))}
        << QStringList{} << QStringLiteral("ﾀｲﾄﾙ「A」");
}

void UpgradeTest::failureLeavesFileUnchanged()
{
    QFETCH(int, layout);
    QFETCH(QList<Row>, rows);
    QFETCH(QStringList, extra);
    QFETCH(QString, reason);

    Sandbox box;
    writeOldFile({layout, rows, {}, extra});
    // This is read after the extra statements have run, so the added table or the altered
    // catalogue belongs to the state that has to be preserved.
    const QByteArray before = fileBytes(kFile);

    QVERIFY(!DB_CHECK());
    QCOMPARE(box.endCount, 1);
    QCOMPARE(box.dialogs.shown.size(), 1);
    const QString message = box.dialogs.shown.first().text;
    // The message must name the actual cause, so a file refused for some other reason does not
    // pass.
    QVERIFY2(message.contains(reason), qPrintable(message));

    QVERIFY(fileBytes(kFile) == before);
    // The file is unchanged, so the copy made for the attempt is gone again.
    QVERIFY2(!message.contains(QStringLiteral(".bak")), qPrintable(message));
    QVERIFY(!QFile::exists(kFile + QStringLiteral(".bak")));
    // A journal left behind could be taken by SQLite as an interrupted transaction and played back
    // into the file the next time it is opened.
    QVERIFY(!QFile::exists(kFile + QStringLiteral("-journal")));
}

void UpgradeTest::failedStartsLeaveNoCopies()
{
    Sandbox box;
    writeOldFile({10,
                  {userRow(QStringLiteral("ﾕｰｻﾞｰ"))},
                  {},
                  {QStringLiteral("CREATE TABLE 暗示 (x TEXT);")}});
    const QByteArray before = fileBytes(kFile);
    {
        // The inner block closes the file, so its content is on disk before the first start looks
        // at it.
        QFile earlier(kFile + QStringLiteral(".bak"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }

    // Two failed starts: a copy that is not the user's own stays; none is added.
    QVERIFY(!DB_CHECK());
    // The first failure left the file unchanged, so the second start meets the same obstacle and
    // would add another copy if the first had not cleaned up after itself.
    QVERIFY(!DB_CHECK());
    QCOMPARE(box.dialogs.shown.size(), 2);
    QCOMPARE(fileBytes(kFile + QStringLiteral(".bak")), QByteArray("earlier"));
    QVERIFY(!QFile::exists(kFile + QStringLiteral(".bak2")));
    QVERIFY(!QFile::exists(kFile + QStringLiteral(".bak3")));
    QVERIFY(fileBytes(kFile) == before);
}

void UpgradeTest::leftoverCopies_data()
{
    // What an earlier start left beside the file: name -> how it is made of the original.
    QTest::addColumn<QString>("left"); // "whole", "half" or "other"
    // This is the ending added to kFile, as in Velquin.MDB.bak2.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("after"); // the copies afterwards, in name order
    QTest::newRow("copy of a killed conversion") << "whole"
                                                 << ".bak" << QStringList{".bak"};
    // The existing copy counts by its content and not by its name: .bak is free here, and still no
    // second copy may appear under it.
    QTest::newRow("copy of a killed conversion, under a later name")
        << "whole"
        << ".bak2" << QStringList{".bak2"};
    // The unfinished copy has to disappear and a whole .bak take its place.
    QTest::newRow("copy cut off while written") << "half"
                                                << ".bak.partial" << QStringList{".bak"};
    // A .bak with other content is not overwritten, so the copy of this original takes the next
    // free name.
    QTest::newRow("copy of another file") << "other"
                                          << ".bak" << QStringList{".bak", ".bak2"};
}

// However often a conversion is interrupted, one original has one copy.
void UpgradeTest::leftoverCopies()
{
    QFETCH(QString, left);
    QFETCH(QString, name);
    QFETCH(QStringList, after);
    Sandbox box;
    writeOldFile({11, {userRow(QStringLiteral("ﾕｰｻﾞｰ"))}, {}, {}});
    const QByteArray before = fileBytes(kFile);
    {
        QFile f(kFile + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // "whole" writes the exact bytes of the original and "half" its first half, as a write
        // that was cut off would leave them. The text for "other" matches no original.
        f.write(left == QStringLiteral("whole")  ? before
                : left == QStringLiteral("half") ? before.left(before.size() / 2)
                                                 : QByteArray("earlier"));
    }

    QVERIFY(DB_CHECK());
    QCOMPARE(box.dialogs.shown.size(), 0);
    QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM Velq12")), QStringLiteral("12"));
    // The pattern also catches .bak.partial, so an unfinished copy left behind would show up as an
    // extra entry. entryList sorts by name by default, which is the order the data rows use.
    QStringList copies = QDir().entryList({kFile + QStringLiteral(".bak*")}, QDir::Files);
    // Cutting off the file name leaves only the ending, such as .bak2, for the comparison.
    for (QString &c : copies)
        c.remove(0, kFile.size());
    QCOMPARE(copies, after);
    // The copy of this original is the original, byte for byte.
    QCOMPARE(fileBytes(kFile + after.last()), before);
    if (left == QStringLiteral("other"))
        QCOMPARE(fileBytes(kFile + QStringLiteral(".bak")), QByteArray("earlier"));
}

void UpgradeTest::untitledRowsAreLeftOut_data()
{
    QTest::addColumn<QStringList>("titles"); // "<NULL>" leaves the title NULL
    QTest::addColumn<int>("leftOut");
    QTest::newRow("two NULL titles") << QStringList{"<NULL>", "<NULL>"} << 2;
    // Three blanks and an empty string are different values to the old unique index, so both rows
    // fit in the old file although both count as untitled.
    QTest::newRow("blank and empty titles") << QStringList{"   ", ""} << 2;
    QTest::newRow("one blank title") << QStringList{" "} << 1;
}

void UpgradeTest::untitledRowsAreLeftOut()
{
    QFETCH(QStringList, titles);
    QFETCH(int, leftOut);
    Sandbox box;
    QList<Row> rows{userRow(QStringLiteral("ﾕｰｻﾞｰ"))};
    for (const QString &title : titles) {
        Row row = userRow(title);
        // insertRow writes only the entries a row has, so removing the title leaves it NULL, which
        // an empty string would not do.
        if (title == QStringLiteral("<NULL>")) row.remove(QStringLiteral("ﾀｲﾄﾙ"));
        rows << row;
    }
    writeOldFile({11, rows, {}, {}});
    const QByteArray before = fileBytes(kFile);

    QVERIFY(DB_CHECK());
    QCOMPARE(box.endCount, 0);
    // Rows left out are no failure: the start succeeds and the program goes on, with one message
    // giving their number and the name of the copy.
    QCOMPARE(box.dialogs.shown.size(), 1);
    const QString message = box.dialogs.shown.first().text;
    // The blank before the number is part of the search, so " 2 件" is not found inside a message
    // about 12 rows.
    QVERIFY2(message.contains(QStringLiteral(" %1 件").arg(leftOut)) &&
                 message.contains(QStringLiteral("Velquin.MDB.bak")),
             qPrintable(message));
    QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM Velq12")), QStringLiteral("12"));
    // A NULL title would not be counted here, because trim(NULL) = '' is not true in SQL. The
    // total of twelve above rules that case out.
    QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM Velq12 WHERE trim(ﾀｲﾄﾙ) = ''")),
             QStringLiteral("0"));
    QVERIFY(fileBytes(kFile + QStringLiteral(".bak")) == before); // they stay in the copy
}

void UpgradeTest::secondStartAsksNothing()
{
    Sandbox box;
    writeOldFile({8, {userRow(QStringLiteral("ﾕｰｻﾞｰ"))}, {}, {}});
    QVERIFY(DB_CHECK());
    // These are the bytes after the first start. The second has to recognise the file as converted
    // and write nothing to it.
    const QByteArray converted = fileBytes(kFile);

    QVERIFY(DB_CHECK());
    QCOMPARE(box.dialogs.shown.size(), 0);
    QCOMPARE(box.endCount, 0);
    QVERIFY(fileBytes(kFile) == converted);
    // The first start already made .bak, so a needless second conversion would show itself by
    // another copy.
    QVERIFY(!QFile::exists(kFile + QStringLiteral(".bak2")));
}

void UpgradeTest::incompleteOldTableIsRefused_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("missing");

    QTest::newRow("Velq6 without 読み") << 6 << QStringLiteral("読み");
    QTest::newRow("Velq9 without ﾃﾞｨｽｸ種別") << 9 << QStringLiteral("ﾃﾞｨｽｸ種別");
    QTest::newRow("Velq11 without 演奏間隔") << 11 << QStringLiteral("演奏間隔");
    // This is the very last of the size columns, so a check that stops early or looks only at the
    // first of each series would miss it.
    QTest::newRow("Velq10 without H_絵19") << 10 << QStringLiteral("H_絵19");
}

void UpgradeTest::incompleteOldTableIsRefused()
{
    QFETCH(int, layout);
    QFETCH(QString, missing);

    Sandbox box;
    writeOldFile({layout, {userRow(QStringLiteral("ﾕｰｻﾞｰ"))}, {missing}, {}});
    const QByteArray before = fileBytes(kFile);

    QVERIFY(!DB_CHECK());
    QCOMPARE(box.endCount, 1);
    // The whole list of messages is compared, so the refusal must be the only one shown. Unlike a
    // conversion that fails midway, it gives this general text and not a particular cause.
    QCOMPARE(box.dialogs.texts(), QStringList{QStringLiteral("本ﾊﾞｰｼﾞｮﾝでは使用できないﾃﾞｰﾀです")});
    QVERIFY(fileBytes(kFile) == before);
    QVERIFY(!QFile::exists(kFile + QStringLiteral(".bak")));
}

void UpgradeTest::isSample_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("sample");

    QTest::newRow("sample") << QStringLiteral("頭が良くなる") << 1;
    // Blanks around the title do not matter, but the two rows below show that upper and lower case
    // do, and that a title merely beginning with a sample's name is not a sample.
    QTest::newRow("sample with blanks") << QStringLiteral("  ポケ50 ") << 1;
    QTest::newRow("other case") << QStringLiteral("velquin_100") << 0;
    QTest::newRow("longer") << QStringLiteral("禁煙2") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void UpgradeTest::isSample()
{
    QFETCH(QString, title);
    QFETCH(int, sample);
    // IS_SAMPLE needs only the title, so this test works without a Sandbox or a database file.
    QCOMPARE(IS_SAMPLE(title), sample);
}

// The tests run without a GUI application and read the messages from box.dialogs. The class is
// declared in this source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(UpgradeTest)
#include "tst_upgrade.moc"
