// The component message without its screen: a stored row read into the
// screen's values, the packing of the items, the checks and corrections of a
// registration with their questions, and writing and deleting the row.

#include "TestSupport.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "screens/logic/PartChecks.h"
#include "screens/logic/PartFields.h"
#include "screens/logic/PartStore.h"

#include <QTest>

using namespace vlq;
using namespace vlq::test;

namespace {

// Calls the form logic, the registration checks and the store directly, with no window, and
// compares what they leave behind. Most tests start from validForm, change a few fields, call
// checkForRegistration or PartStore and then read the row back with storedRow, which does not go
// through PartStore, so a fault in its reading cannot hide one in its writing. The sandbox in
// m_box is shared by the slots but made anew before each data row. Scripted answers have to be in
// m_box->dialogs before the call that asks.
const QString kDb = QStringLiteral("Velquin.MDB");
using Values = QMap<QString, QString>;

// The stored row of a title, column by column; empty when there is none.
Values storedRow(const QString &title)
{
    // This one list builds the SELECT and later names the values, so value i of the row belongs to
    // column i. Two separate lists could drift apart unnoticed.
    const QStringList cols = schema::partsColumns();
    // The title goes between the quote marks as it is, so callers must pass one without an
    // apostrophe. Should several rows carry it, the first one returned is used.
    const auto rows =
        rawRows(kDb, schema::selectColumns(cols) + QStringLiteral(" FROM Velq12 WHERE ﾀｲﾄﾙ = '") +
                         title + QStringLiteral("'"));
    Values out;
    if (rows.isEmpty()) return out;
    for (qsizetype i = 0; i < cols.size(); ++i)
        out.insert(cols.at(i), rows.first().at(i));
    return out;
}

// The fields of the screen by a short name, so that tables can name them.
QString *field(PartFields &f, const QString &name)
{
    // The pointers lead into the caller's form, so writing through the result changes that form,
    // and the result must not outlive it.
    const QMap<QString, QString *> fields{{QStringLiteral("reading"), &f.reading},
                                          {QStringLiteral("title"), &f.title},
                                          {QStringLiteral("sizeMin"), &f.sizeMin},
                                          {QStringLiteral("sizeMax"), &f.sizeMax},
                                          {QStringLiteral("interval"), &f.interval},
                                          {QStringLiteral("time"), &f.time},
                                          {QStringLiteral("speed"), &f.speed},
                                          {QStringLiteral("sound"), &f.sound},
                                          {QStringLiteral("soundInterval"), &f.soundInterval}};
    // A name that is not in the map gives a null pointer, which the callers dereference unchecked.
    // A new short name in a data table therefore needs its entry above first.
    return fields.value(name);
}

// A form that passes every check.
PartFields validForm()
{
    PartFields f;
    f.reading = QStringLiteral("ﾃｽﾄ");
    f.title = QStringLiteral("テスト");
    // The sizes lie within 1 to 80 and the speed further down within 1 to 254, the narrowest
    // limits the checks table shows, so a data row starts with no question pending.
    f.sizeMin = QStringLiteral("15");
    f.sizeMax = QStringLiteral("20");
    f.interval = QStringLiteral("100");
    f.time = QStringLiteral("200");
    f.speed = QStringLiteral("30");
    // The first two entries must differ, because equal disc colours are refused. The data row that
    // sets disc2Color to 255 makes them equal on purpose.
    f.colors = {255, 65280, 0, 16777215, 0};
    f.items[0] = QStringLiteral("ねむい");
    return f;
}

// Lays the edits of a data row over a form. The keys disc and disc2Color are numbers, not texts,
// and are taken out first because field() would return null for them.
void apply(PartFields &f, const Values &edits)
{
    // The map yields its keys in sorted order, not in the order the table wrote them. That does no
    // harm, as each key changes a different member.
    for (auto it = edits.begin(); it != edits.end(); ++it) {
        if (it.key() == u"disc")
            f.discKind = it.value().toInt();
        else if (it.key() == u"disc2Color")
            f.colors[kDisc2] = it.value().toLongLong();
        else
            *field(f, it.key()) = it.value();
    }
}

} // namespace

// Holds the sandbox behind a pointer so that it can be destroyed and rebuilt between data rows
// while the test object itself lives on.
class TestComponentCore final : public QObject
{
    Q_OBJECT

    std::unique_ptr<Sandbox> m_box;

private Q_SLOTS:
    // QtTest runs this before each data row as well as before each plain slot, so a row that
    // writes or deletes cannot influence the next.
    void init()
    {
        m_box = std::make_unique<Sandbox>();
        m_box->createDefaultDatabase();
    }
    // Releases the old sandbox before init makes the next. With the assignment in init alone, the
    // new one would be built while the old still existed.
    void cleanup() { m_box.reset(); }

    // QtTest pairs a slot with its table purely by the ending _data, so the two have to be renamed
    // together or the test runs without its rows.
    void readRow_data();
    void readRow();
    void packing_data();
    void packing();
    void checks_data();
    void checks();
    void saveNewAndOverwrite_data();
    void saveNewAndOverwrite();
    void savedRowReadsBackUnchanged();
    void remove_data();
    void remove();
    void failureReportsEngineText();
};

void TestComponentCore::readRow_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("fixture"); // statements run before the read
    // Holds a selection of fields. Those left out are not compared, so a row names just the ones
    // it is about.
    QTest::addColumn<Values>("expected");     // short field name -> text
    QTest::addColumn<QList<long long>>("colors");
    QTest::addColumn<QList<int>>("options"); // shape, disc gradation, message gradation
    QTest::addColumn<int>("pictureSlot");    // -1: no picture

    QTest::newRow("睡眠薬") << u"睡眠薬"_qs << QStringList{}
                            << Values{{"reading", "ｽｲﾐﾝﾔｸ"},    {"sizeMin", "15"},
                                      {"interval", "400"},      {"time", "200"},
                                      {"speed", "40"},          {"sound", "D_δ.WAV"},
                                      {"soundInterval", "4000"}}
                            << QList<long long>{0, 16711680, 16776960, 0, 0} << QList<int>{0, 1, 0}
                            << -1;
    QTest::newRow("Velquin_100 with its picture")
        << u"Velquin_100"_qs << QStringList{}
        << Values{{"reading", "ﾍﾞﾙｸｲﾝ_100"}, {"sizeMax", "20"}, {"speed", "254"}}
        << QList<long long>{255, 0, 16777215, 0, 0} << QList<int>{0, 2, 0} << 1;
    // The blanks around 70 are dropped and 255.5 becomes 256, so a colour is rounded, not cut off.
    // Kind 7 and gradation x fall back to 0, while ' 2 ' is accepted as 2. The flag ' 1 ' in 絵02
    // still counts as ticked, hence picture slot 2.
    QTest::newRow("blanks and out-of-range options")
        << u"睡眠薬"_qs
        << QStringList{u"UPDATE Velq12 SET 表示間隔 = '  70 ', 渦1色 = ' 255.5 ', 絵02 = ' 1 ', "
                       "ﾃﾞｨｽｸ種別 = '7', 渦ｸﾞﾗﾃﾞｰｼｮﾝ = 'x', ﾒｯｾｰｼﾞｸﾞﾗﾃﾞｰｼｮﾝ = ' 2 ' "
                       "WHERE ﾀｲﾄﾙ = '睡眠薬'"_qs}
        << Values{{"interval", "70"}} << QList<long long>{256, 16711680, 16776960, 0, 0}
        << QList<int>{0, 0, 2} << 2;
}

void TestComponentCore::readRow()
{
    QFETCH(QString, title);
    QFETCH(QStringList, fixture);
    QFETCH(Values, expected);
    QFETCH(QList<long long>, colors);
    QFETCH(QList<int>, options);
    QFETCH(int, pictureSlot);
    // Has to come before find, since the altered columns are what the read is meant to meet. An
    // empty list leaves the sample as created.
    rawExec(kDb, fixture);

    const auto row = PartStore::find(title);
    // A failed QVERIFY leaves the slot, so the dereference below is not reached without a row.
    QVERIFY(row);
    PartFields f = fieldsFromRow(*row);
    QCOMPARE(f.title, title);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(*field(f, it.key()), it.value());
    QCOMPARE(QList<long long>(f.colors.begin(), f.colors.end()), colors);
    QCOMPARE((QList<int>{f.discKind, f.spiralGradation, f.messageGradation}), options);
    // With pictureSlot at -1 no index matches, and the comparison then demands that all twenty
    // flags are off.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(f.pictures[std::size_t(i)], i == pictureSlot);
    // A title without a row must give an empty result, not a form of default values that a caller
    // could mistake for a stored one.
    QVERIFY(!PartStore::find(u"ない"_qs));
}

void TestComponentCore::packing_data()
{
    QTest::addColumn<QStringList>("items");   // the 20 fields, as many as given
    QTest::addColumn<QList<int>>("pictures"); // ticked positions
    QTest::addColumn<bool>("sized");          // field i has the size "w<i>" x "h<i>"
    QTest::addColumn<QStringList>("stored");  // ﾒｯｾｰｼﾞnn, from 00
    QTest::addColumn<QStringList>("flags");   // 絵nn
    QTest::addColumn<QStringList>("sizes");   // W_絵nn x H_絵nn

    // Twenty empty texts, of which 0, 3 and 7 get filled. They are stored at 00, 01 and 02, and
    // flag and size travel along: field 3 lands in 01 with flag 1 and size w3xh3.
    QStringList sparse(20);
    sparse[0] = u"あ"_qs;
    sparse[3] = u"pic.BMP"_qs;
    sparse[7] = u"  う "_qs;
    QTest::newRow("items 0, 3 and 7, 3 a picture")
        << sparse << QList<int>{3} << true << QStringList{"あ", "pic.BMP", "う"}
        << QStringList{"0", "1", "0"} << QStringList{"w0xh0", "w3xh3", "w7xh7"};
    // Field 1 holds two blanks. It is not skipped as an empty field is but takes position 00,
    // where its text is stored trimmed to nothing. The emptiness test therefore looks at the text
    // before trimming.
    QStringList blank(20);
    blank[1] = u"  "_qs;
    blank[2] = u"い"_qs;
    QTest::newRow("a field of blanks keeps its place")
        << blank << QList<int>{} << true << QStringList{"", "い"} << QStringList{"0", "0"}
        << QStringList{"w1xh1", "w2xh2"};
    QStringList unsized(20);
    unsized[0] = u"/絵/手入力.BMP"_qs;
    QTest::newRow("a picture never sized takes the not-set size")
        << unsized << QList<int>{0} << false << QStringList{"/絵/手入力.BMP"} << QStringList{"1"}
        << QStringList{"6435x6345"};
    // Field 1 is ticked but has no text, so nothing is stored for it, neither flag nor size.
    QTest::newRow("no items") << QStringList(20) << QList<int>{1} << true << QStringList{}
                              << QStringList{} << QStringList{};
    // With no gaps nothing may move. The single flag on the last field shows that position 19 is
    // written too.
    QStringList full, fullFlags(20, u"0"_qs), fullSizes;
    for (int i = 0; i < 20; ++i) {
        full << QStringLiteral("T%1").arg(i);
        fullSizes << QStringLiteral("w%1xh%1").arg(i);
    }
    fullFlags[19] = u"1"_qs;
    QTest::newRow("all twenty") << full << QList<int>{19} << true << full << fullFlags << fullSizes;
}

void TestComponentCore::packing()
{
    QFETCH(QStringList, items);
    QFETCH(QList<int>, pictures);
    QFETCH(bool, sized);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, flags);
    QFETCH(QStringList, sizes);

    PartFields f = validForm();
    for (int i = 0; i < 20; ++i) {
        const auto k = std::size_t(i);
        // Beyond the end of a short list value() gives an empty text, so a row can list fewer than
        // twenty items.
        f.items[k] = items.value(i);
        f.pictures[k] = pictures.contains(i);
        // The blanks around the width are absent from the expected sizes, so the comparison also
        // covers trimming.
        f.widths[k] = sized ? QStringLiteral(" w%1 ").arg(i) : QString();
        f.heights[k] = sized ? QStringLiteral("h%1").arg(i) : QString();
    }
    PartStore::save(f);
    const Values row = storedRow(f.title);
    QVERIFY(!row.isEmpty());
    for (int i = 0; i < 20; ++i) {
        // Positions after the last packed item must be empty in text, flag, width and height
        // alike; leftovers there would be read as items or sizes later.
        const bool used = i < stored.size();
        QCOMPARE(row.value(schema::itemColumn(i)), used ? stored.at(i) : QString(""));
        QCOMPARE(row.value(schema::pictureColumn(i)), used ? flags.at(i) : QString(""));
        // Joined with an x, both sizes fit into one comparison, and an unused position shows up as
        // a lone x.
        QCOMPARE(row.value(schema::widthColumn(i)) + u'x' + row.value(schema::heightColumn(i)),
                 used ? sizes.at(i) : QString("x"));
    }
    // The screen's own fields are not rearranged.
    QCOMPARE(f.items[7], items.value(7));
}

void TestComponentCore::checks_data()
{
    QTest::addColumn<Values>("edits");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<Values>("after"); // fields after the checks

    const QList<Answer> none;
    const QList<Answer> ok{Answer::Ok};
    const QList<Answer> cancel{Answer::Cancel};
    QTest::newRow("valid form, no question") << Values{} << none << true << QStringList{}
                                             << Values{{"interval", "100"}, {"sizeMin", "15"}};
    QTest::newRow("empty reading") << Values{{"reading", "  "}} << none << false
                                   << QStringList{"読みを入力して下さい"} << Values{};
    QTest::newRow("empty title") << Values{{"title", ""}} << none << false
                                 << QStringList{"ﾀｲﾄﾙを入力して下さい"} << Values{};
    // The interval of 70000 would raise a question of its own. That none is shown and the value
    // stays proves that the refusal comes before the range checks.
    QTest::newRow("equal disc colours refused")
        << Values{{"disc2Color", "255"}, {"interval", "70000"}} << none << false
        << QStringList{"渦1と渦2は違う色を指定して下さい"} << Values{{"interval", "70000"}};
    // Text that does not start with a number reads as 0, which is within the range, so the field
    // is rewritten silently.
    QTest::newRow("interval abc becomes 0 without a question")
        << Values{{"interval", "abc"}} << none << true << QStringList{}
        << Values{{"interval", "0"}};
    QTest::newRow("interval 70000, OK")
        << Values{{"interval", "70000"}} << ok << true
        << QStringList{"表示間隔が60000を越えているので60000に設定します"}
        << Values{{"interval", "60000"}};
    QTest::newRow("interval 70000, Cancel")
        << Values{{"interval", "70000"}} << cancel << false
        << QStringList{"表示間隔が60000を越えているので60000に設定します"}
        << Values{{"interval", "70000"}};
    QTest::newRow("interval below 0")
        << Values{{"interval", "-5"}} << ok << true
        << QStringList{"表示間隔が0より小さいので0に設定します"} << Values{{"interval", "0"}};
    // The leading number is taken and the rest dropped: " 12.5x" turns into 12.5, fraction
    // included, with no question because the value is in range.
    QTest::newRow("interval with a fraction and blanks")
        << Values{{"interval", " 12.5x"}} << none << true << QStringList{}
        << Values{{"interval", "12.5"}};
    // The interval is checked before the time and written as soon as its question is answered with
    // OK. Cancel on the second question stops there without undoing the first, which leaves 60000
    // beside -1.
    QTest::newRow("cancel keeps the corrections made before")
        << Values{{"interval", "70000"}, {"time", "-1"}}
        << QList<Answer>{Answer::Ok, Answer::Cancel} << false
        << QStringList{"表示間隔が60000を越えているので60000に設定します",
                       "表示時間が0より小さいので0に設定します"}
        << Values{{"interval", "60000"}, {"time", "-1"}};
    QTest::newRow("time 60001") << Values{{"time", "60001"}} << ok << true
                                << QStringList{"表示時間が60000を越えているので60000に設定します"}
                                << Values{{"time", "60000"}};
    QTest::newRow("size minimum 0 and maximum 81")
        << Values{{"sizeMin", "0"}, {"sizeMax", "81"}} << QList<Answer>{Answer::Ok, Answer::Ok}
        << true
        << QStringList{"ﾒｯｾｰｼﾞMINが1より小さいので1に設定します",
                       "ﾒｯｾｰｼﾞMAXが80より大きいので80に設定します"}
        << Values{{"sizeMin", "1"}, {"sizeMax", "80"}};
    // The maximum abc counts as 0, falls below 1 and becomes 1. The outcome of 80 over 1 raises no
    // further question, since the two sizes are not compared.
    QTest::newRow("size maximum abc and minimum 90")
        << Values{{"sizeMin", "90"}, {"sizeMax", "abc"}} << QList<Answer>{Answer::Ok, Answer::Ok}
        << true
        << QStringList{"ﾒｯｾｰｼﾞMINが80より大きいので80に設定します",
                       "ﾒｯｾｰｼﾞMAXが1より小さいので1に設定します"}
        << Values{{"sizeMin", "80"}, {"sizeMax", "1"}};
    // Unlike the interval, a size within its range is not rewritten, so the blanks in " 40 "
    // survive the check.
    QTest::newRow("sizes in range stay as typed, not compared")
        << Values{{"sizeMin", " 40 "}, {"sizeMax", "3"}} << none << true << QStringList{}
        << Values{{"sizeMin", " 40 "}, {"sizeMax", "3"}};
    // The speed limits depend on the disc kind: 1 to 254 for kinds 0 and 1, but 0 to 60000 for
    // kind 2. The same 0 is corrected here and accepted in the next row.
    QTest::newRow("speed 0 with 渦")
        << Values{{"speed", "0"}, {"disc", "0"}} << ok << true
        << QStringList{"速度が1より小さいので1に設定します"} << Values{{"speed", "1"}};
    QTest::newRow("speed 0 with 光") << Values{{"speed", "0"}, {"disc", "2"}} << none << true
                                     << QStringList{} << Values{{"speed", "0"}};
    QTest::newRow("speed 255 with 円")
        << Values{{"speed", "255"}, {"disc", "1"}} << ok << true
        << QStringList{"速度が254より大きいので254に設定します"} << Values{{"speed", "254"}};
    QTest::newRow("speed 60001 with 光")
        << Values{{"speed", "60001"}, {"disc", "2"}} << ok << true
        << QStringList{"速度が60000より大きいので60000に設定します"} << Values{{"speed", "60000"}};
    QTest::newRow("speed -1 with 光")
        << Values{{"speed", "-1"}, {"disc", "2"}} << ok << true
        << QStringList{"速度が0より小さいので0に設定します"} << Values{{"speed", "0"}};
    QTest::newRow("sound interval 60001")
        << Values{{"soundInterval", "60001"}} << ok << true
        << QStringList{"演奏間隔が60000より大きいので60000に設定します"}
        << Values{{"soundInterval", "60000"}};
    // Limit and replacement differ for this field: a value below 0 is set to 1, not to 0.
    QTest::newRow("sound interval below 0 becomes what the question says")
        << Values{{"soundInterval", "-3"}} << ok << true
        << QStringList{"演奏間隔が0より小さいので1に設定します"} << Values{{"soundInterval", "1"}};
    QTest::newRow("empty sound interval stays empty")
        << Values{{"soundInterval", ""}} << none << true << QStringList{}
        << Values{{"soundInterval", ""}};
}

void TestComponentCore::checks()
{
    QFETCH(Values, edits);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, goesOn);
    QFETCH(QStringList, shown);
    QFETCH(Values, after);

    PartFields f = validForm();
    apply(f, edits);
    m_box->dialogs.answers = answers;
    // The check corrects the form it is given, so the fields compared at the end are read from
    // this same object.
    QCOMPARE(checkForRegistration(f), goesOn);
    QCOMPARE(m_box->dialogs.texts(), shown);
    // A correction can be declined and needs OK and Cancel, while a refusal has OK alone. The
    // wording tells them apart: only the questions contain 設定します.
    for (const auto &s : std::as_const(m_box->dialogs.shown))
        QCOMPARE(s.buttons, s.text.contains(u"設定します") ? Buttons::OkCancel : Buttons::Ok);
    for (auto it = after.begin(); it != after.end(); ++it)
        QCOMPARE(*field(f, it.key()), it.value());
}

void TestComponentCore::saveNewAndOverwrite_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("storedReading");

    QTest::newRow("new title") << u"新しい"_qs << Answer::Ok << int(PartStore::Saved::Inserted)
                               << u"ﾃｽﾄ"_qs;
    QTest::newRow("existing title, OK")
        << u"睡眠薬"_qs << Answer::Ok << int(PartStore::Saved::Overwritten) << u"ﾃｽﾄ"_qs;
    // The stored reading must still be the sample's, which shows that Cancel left the row alone.
    QTest::newRow("existing title, Cancel")
        << u"睡眠薬"_qs << Answer::Cancel << int(PartStore::Saved::Cancelled) << u"ｽｲﾐﾝﾔｸ"_qs;
    // Quote mark, dashes and semicolon mean something in SQL, yet must come back as plain text and
    // not cut the statement short.
    QTest::newRow("title with quote marks and dashes")
        << u"a\"b--c;"_qs << Answer::Ok << int(PartStore::Saved::Inserted) << u"ﾃｽﾄ"_qs;
}

void TestComponentCore::saveNewAndOverwrite()
{
    QFETCH(QString, title);
    QFETCH(Answer, answer);
    QFETCH(int, result);
    QFETCH(QString, storedReading);

    const long long before =
        rawRows(kDb, u"SELECT COUNT(*) FROM Velq12"_qs).first().first().toLongLong();
    PartFields f = validForm();
    // The blanks must be gone before the title is looked up and stored. Otherwise an existing
    // title would go unrecognised and a second row be inserted without a question.
    f.title = u"  "_qs + title + u" "_qs;
    m_box->dialogs.answers = {answer};
    QCOMPARE(int(PartStore::save(f)), result);
    // True for Overwritten and for Cancelled, as both mean that the title was found and the
    // question asked. In both cases the row count stays the same.
    const bool existed = result != int(PartStore::Saved::Inserted);
    QCOMPARE(m_box->dialogs.texts(),
             existed ? QStringList{"上書きしてよろしいですか?"} : QStringList{});
    if (existed) QCOMPARE(m_box->dialogs.shown.first().buttons, Buttons::OkCancel);
    const Values row = storedRow(title);
    QCOMPARE(row.value(u"ﾀｲﾄﾙ"_qs), title);
    QCOMPARE(row.value(u"読み"_qs), storedReading);
    const long long after =
        rawRows(kDb, u"SELECT COUNT(*) FROM Velq12"_qs).first().first().toLongLong();
    QCOMPARE(after, before + (existed ? 0 : 1));
}

void TestComponentCore::savedRowReadsBackUnchanged()
{
    // Every sample, read into the screen and registered again, keeps each value.
    const auto titles = rawRows(kDb, u"SELECT ﾀｲﾄﾙ FROM Velq12"_qs);
    // Without enough samples the loop below would prove little, and with none it would pass
    // without comparing a thing.
    QVERIFY(titles.size() >= 10);
    for (const QStringList &t : titles) {
        const QString title = t.first();
        const Values before = storedRow(title);
        // Set again in each round, because each save meets an existing title and asks once.
        m_box->dialogs.answers = {Answer::Ok};
        // The result of find is used unchecked, which holds because the title was read from this
        // table just before.
        QCOMPARE(PartStore::save(fieldsFromRow(*PartStore::find(title))),
                 PartStore::Saved::Overwritten);
        const Values after = storedRow(title);
        for (auto it = before.begin(); it != before.end(); ++it) {
            const QString col = it.key();
            // Three prefixes are needed, since W_絵 and H_絵 do not begin with 絵.
            const bool slotSeries =
                col.startsWith(u"絵") || col.startsWith(u"W_絵") || col.startsWith(u"H_絵");
            // The last two characters of a column give its position: W_絵07 belongs to item 7.
            // Comparing position by position assumes samples without gaps, as saving would move
            // later items up.
            QString expected = it.value();
            // A position without an item loses its flag and size; an unticked
            // item's flag is written as 0.
            if (slotSeries && before.value(schema::itemColumn(col.right(2).toInt())).isEmpty())
                expected = u""_qs;
            else if (col.startsWith(u"絵") && expected.isEmpty())
                expected = u"0"_qs;
            QCOMPARE(after.value(col), expected);
        }
    }
}

void TestComponentCore::remove_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("found");
    QTest::newRow("existing, its steps stay") << u"睡眠薬"_qs << true;
    QTest::newRow("missing title") << u"ない"_qs << false;
}

void TestComponentCore::remove()
{
    QFETCH(QString, title);
    QFETCH(bool, found);
    // Both reads of the steps are sorted alike; without ORDER BY the engine could return equal
    // rows in another order.
    const auto stepsBefore = rawRows(kDb, u"SELECT * FROM 暗示 ORDER BY ｸﾞﾙｰﾌﾟ, 順番"_qs);
    const long long before =
        rawRows(kDb, u"SELECT COUNT(*) FROM Velq12"_qs).first().first().toLongLong();
    QCOMPARE(PartStore::remove(title), found);
    // Holds in both data rows: the title was either just deleted or not there to begin with.
    QVERIFY(storedRow(title).isEmpty());
    const long long after =
        rawRows(kDb, u"SELECT COUNT(*) FROM Velq12"_qs).first().first().toLongLong();
    QCOMPARE(after, before - (found ? 1 : 0));
    QCOMPARE(rawRows(kDb, u"SELECT * FROM 暗示 ORDER BY ｸﾞﾙｰﾌﾟ, 順番"_qs), stepsBefore);
}

void TestComponentCore::failureReportsEngineText()
{
    // With the table renamed, the statements in save no longer find Velq12. The error has to reach
    // the caller as SqlError and its text has to name the table.
    rawExec(kDb, {u"ALTER TABLE Velq12 RENAME TO Velq12_gone"_qs});
    try {
        PartStore::save(validForm());
        // Reached if save returns normally; without this line a swallowed error would let the test
        // pass.
        QFAIL("no error");
    } catch (const SqlError &e) {
        QVERIFY2(e.text().contains(u"Velq12"), qPrintable(e.text()));
    }
}

// Creates a QCoreApplication without a GUI, which is enough here because no widget is made.
QTEST_GUILESS_MAIN(TestComponentCore)
#include "tst_component_core.moc"
