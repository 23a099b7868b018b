// The message selection screen and the message registration dialog, driven
// headless with scripted answers: steps added, deleted and timed with the
// renumbering of 順番, the lists' order, the checks and their messages, and
// changes that fail half-way leaving the database as it was.
#include "FrameFixture.h"
#include "TestSupport.h"

#include "app/Navigator.h"
#include "frame/VLQ_5.h"
#include "platform/Twips.h"
#include "widgets/SetCoreUi.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace vlq;
using test::FrameFixture;

namespace {

using Answers = QList<std::optional<QString>>;

// Serves in two roles: as the component picked for a new step, and as a sample message that has a
// single step, "0000 睡眠薬 60000", before a test adds to it.
const QString kKanji = QStringLiteral("睡眠薬");

// "add:<time>" or "del" applied in turn.
void apply(FrameFixture &f, Form9_0 *s, const QStringList &actions)
{
    // The actions share the screen's selection, so their order matters: an add leaves the new step
    // selected, and a "del" right after it removes that same step.
    for (const QString &a : actions) {
        if (a.startsWith(u"add:")) {
            FrameFixture::choosePart(s, kKanji);
            // The answer has to be queued before the click, because the time is asked for while
            // the click is handled. mid(4) cuts off "add:", so "add:500" answers 500 and "add:"
            // answers with an empty text.
            f.sb.dialogs.inputs << a.mid(4);
            s->Command6->click();
        } else {
            s->Command1->click();
        }
    }
}

// Builds the rows that FrameFixture::steps() should return for steps of a makeMessage() message
// that kept their numbers. Step i has component S<i> and time 1000 + i, so rowsOf(2) gives "0000
// S0 1000" and "0001 S1 1001". The time stays with its component when a step is renumbered, which
// lets a test tell a moved step from a rewritten one.
QStringList rowsOf(int n, int from = 0)
{
    QStringList out;
    for (int i = from; i < n; ++i)
        out << QStringLiteral("%1 S%2 %3").arg(orderText(i)).arg(i).arg(1000 + i);
    return out;
}

} // namespace

class tst_Messages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addAndDelete_data();
    void addAndDelete();
    void addAfterAShorterMessage();
    void fullMessageTakesNoMoreSteps();
    void stepTime_data();
    void stepTime();
    void refusals_data();
    void refusals();
    void listOrder_data();
    void listOrder();
    void preselectsThePlayingMessage();
    void failureLeavesTableAsItWas_data();
    void failureLeavesTableAsItWas();
    void registrationOfAMessageWithoutSteps();
    void registration_data();
    void registration();
};

// The message has "steps" rows and the row "selected" is clicked before the actions run. "order"
// is the 順番 that must be selected at the end, and "messages" holds the boxes shown apart from the
// prompts for a time.
void tst_Messages::addAndDelete_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("messages");

    const QString added = QStringLiteral(" 睡眠薬 500");
    // A new step goes behind the selected one: with 0001 selected it becomes 0002, and S2 moves
    // from 0002 to 0003 with its time of 1002 unchanged. The selection follows the new step.
    QTest::newRow("add after 0001 of three")
        << 3 << 1 << QStringList{"add:500"}
        << QStringList{"0000 S0 1000", "0001 S1 1001", "0002" + added, "0003 S2 1002"} << "0002"
        << QStringList{};
    // Deleting 0002 moves S2 back to 0002, yet the selection goes to 0001, the step before the
    // deleted one.
    QTest::newRow("deleting the new step restores the three")
        << 3 << 1 << QStringList{"add:500", "del"} << rowsOf(3) << "0001" << QStringList{};
    // There is no step before 0000, so the selection stays at 0000, which now holds S1.
    QTest::newRow("delete step 0000 of two")
        << 2 << 0 << QStringList{"del"} << QStringList{"0000 S1 1001"} << "0000" << QStringList{};
    QTest::newRow("the last step is refused")
        << 1 << 0 << QStringList{"del"} << rowsOf(1) << "0000"
        << QStringList{"ﾒｯｾｰｼﾞを全て削除することはできません"};
    QTest::newRow("delete the last of three")
        << 3 << 2 << QStringList{"del"} << rowsOf(2) << "0001" << QStringList{};
    QTest::newRow("add at the end")
        << 3 << 2 << QStringList{"add:500"} << rowsOf(3) + QStringList{"0003" + added} << "0003"
        << QStringList{};
    // rowsOf(9) covers 0000 to 0008, which lie before the new step and keep their numbers. S9 to
    // S11 move up by one, and S9 crosses from one digit to two inside the padded text, from 0009
    // to 0010.
    QStringList crossed = rowsOf(9);
    crossed << "0009" + added << "0010 S9 1009"
            << "0011 S10 1010"
            << "0012 S11 1011";
    QTest::newRow("twelve steps, 0009 becomes 0010")
        << 12 << 8 << QStringList{"add:500"} << crossed << "0009" << QStringList{};
    QTest::newRow("twelve steps, delete 0009 again")
        << 12 << 8 << QStringList{"add:500", "del"} << rowsOf(12) << "0008" << QStringList{};
    QStringList early = rowsOf(1);
    early << "0001" + added << "0002 S1 1001";
    // With 0000 selected the new step takes 0001, so S1 to S11 all move: step i ends at i + 1, and
    // S11 at 0012.
    for (int i = 2; i < 12; ++i)
        early << QStringLiteral("%1 S%2 %3").arg(orderText(i + 1)).arg(i).arg(1000 + i);
    QTest::newRow("twelve steps, every later one moves")
        << 12 << 0 << QStringList{"add:500"} << early << "0001" << QStringList{};
    QTest::newRow("a time of 0 is added as 1")
        << 2 << 1 << QStringList{"add:0"} << rowsOf(2) + QStringList{"0002 睡眠薬 1"} << "0002"
        << QStringList{"時間が1より小さいので1として登録します"};
    QTest::newRow("cancelled add changes nothing")
        << 2 << 0 << QStringList{"add:"} << rowsOf(2) << "0000" << QStringList{};
}

void tst_Messages::addAndDelete()
{
    QFETCH(int, steps);
    QFETCH(int, selected);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, expected);
    QFETCH(QString, order);
    QFETCH(QStringList, messages);
    FrameFixture f;
    // The message is written before open(), so that the screen finds its rows when it preselects
    // G.CUR_MES.
    f.makeMessage(QStringLiteral("M"), steps);
    G.CUR_MES = QStringLiteral("M");
    Form9_0 *s = f.open();
    QCOMPARE(s->DBGrid1->rows(), steps);
    FrameFixture::clickRow(s->DBGrid1, selected);
    QCOMPARE(G.CUR_ORDER, orderText(selected));
    // Forgets what was shown so far, so that the comparison below sees just the boxes raised by
    // the actions.
    f.sb.dialogs.clear();
    apply(f, s, actions);

    QCOMPARE(f.steps(QStringLiteral("M")), expected);
    QCOMPARE(G.CUR_ORDER, order);
    // The number doubles as the row index, which holds because 順番 starts at 0000 and has no gaps.
    // toInt() reads base 10 by default, so the leading zeros do not make "0009" an octal number.
    QCOMPARE(s->DBGrid1->currentRowIndex(), order.toInt());
    QCOMPARE(s->DBGrid1->text(order.toInt(), 0), order);
    // The selected step's row selector carries the mark, and only that one.
    for (int row = 0; row < s->DBGrid1->rows(); ++row)
        QCOMPARE(s->DBGrid1->model()->headerData(row, Qt::Vertical).toString(),
                 row == order.toInt() ? QStringLiteral("▶") : QString());
    // An add also records its prompt for the time. Prompts are left out here, so "messages" need
    // not list one for each add.
    QStringList boxes;
    for (const auto &shown : f.sb.dialogs.shown)
        if (!shown.input) boxes << shown.text;
    QCOMPARE(boxes, messages);
    // Every new step carries the message's reading.
    QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT ｸﾞﾙｰﾌﾟ読み FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = 'M'")),
             (QList<QStringList>{{"M"}}));
}

// Checks an add whose selected 順番 was carried over from a longer message.
void tst_Messages::addAfterAShorterMessage()
{
    // The selected 順番 stays when another message is chosen; beyond that message's
    // end the new step goes after its last one, so that 順番 keeps no gap.
    FrameFixture f;
    f.makeMessage(QStringLiteral("M"), 5);
    G.CUR_MES = QStringLiteral("M");
    Form9_0 *s = f.open();
    FrameFixture::clickRow(s->DBGrid1, 4);
    FrameFixture::chooseMessage(s, kKanji);
    // 0004 comes from the five steps of M, while 睡眠薬 has just 0000. Counting on from the stale
    // value would give 0005 and leave 0001 to 0004 empty; the new step is expected at 0001.
    QCOMPARE(G.CUR_ORDER, QStringLiteral("0004"));
    apply(f, s, {QStringLiteral("add:700")});
    QCOMPARE(f.steps(kKanji), (QStringList{"0000 睡眠薬 60000", "0001 睡眠薬 700"}));
    QCOMPARE(G.CUR_ORDER, QStringLiteral("0001"));
    QCOMPARE(s->DBGrid1->currentRowIndex(), 1);
    // DISTINCT yields a single row just when the added step got the same reading as the step that
    // was there before.
    QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT ｸﾞﾙｰﾌﾟ読み FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = '睡眠薬'")),
             (QList<QStringList>{{"ｽｲﾐﾝﾔｸ"}}));
}

void tst_Messages::fullMessageTakesNoMoreSteps()
{
    // 順番 has four digits: a 10001st step would be numbered 0000 again.
    FrameFixture f;
    // The recursion counts i from 0 to 9999, and substr with -4 keeps the last four characters: 7
    // gives '00007' and then '0007', 12 gives '0012'. One statement thus fills all 10000 numbers
    // that four digits allow.
    f.exec({QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
        "INSERT INTO 暗示 SELECT 'M', 'M', substr('0000' || i, -4), 'S', '1000' FROM n")});
    G.CUR_MES = QStringLiteral("M");
    Form9_0 *s = f.open();
    QCOMPARE(s->DBGrid1->rows(), 10000);
    // Taken after open(), so that nothing written while opening counts against the refused add.
    // Comparing the whole file also covers tables other than 暗示.
    const QByteArray before = test::fileBytes(f.sb.path(test::kDb));
    f.sb.dialogs.clear();
    apply(f, s, {QStringLiteral("add:500")});
    QCOMPARE(f.sb.dialogs.texts(),
             QStringList{"一つのﾒｯｾｰｼﾞの構成は10000までです"}); // before the time is asked
    QCOMPARE(test::fileBytes(f.sb.path(test::kDb)), before);
}

// The answer is given for step 0001, whose time is 1001, so a "stored" value of 1001 means that
// nothing was changed. An optional without a value stands for a cancelled prompt and an empty
// string for a prompt confirmed with no text; both leave the time alone.
void tst_Messages::stepTime_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("plain") << std::optional<QString>(u"2500"_qs) << "2500" << QStringList{};
    QTest::newRow("zero") << std::optional<QString>(u"0"_qs) << "1"
                          << QStringList{"時間が1より小さいので1として登録します"};
    QTest::newRow("negative") << std::optional<QString>(u"-5"_qs) << "1"
                              << QStringList{"時間が1より小さいので1として登録します"};
    // Times are held within 1 to 60000. 60000 itself passes without a message, as the row "the
    // largest" shows.
    QTest::newRow("too long") << std::optional<QString>(u"70000"_qs) << "60000"
                              << QStringList{"時間が60000より大きいので60000として登録します"};
    QTest::newRow("the largest") << std::optional<QString>(u"60000"_qs) << "60000" << QStringList{};
    // Reading stops at the first character that is not a digit, so 1500abc is stored as 1500 and
    // without a message.
    QTest::newRow("digits then letters")
        << std::optional<QString>(u"1500abc"_qs) << "1500" << QStringList{};
    QTest::newRow("blanks around") << std::optional<QString>(u" 250 "_qs) << "250" << QStringList{};
    QTest::newRow("empty") << std::optional<QString>(u""_qs) << "1001" << QStringList{};
    QTest::newRow("cancel") << std::optional<QString>() << "1001" << QStringList{};
    // The check for an apostrophe comes before the number is read; by the rule for digits followed
    // by letters, 12'3 would otherwise be stored as 12.
    QTest::newRow("apostrophe") << std::optional<QString>(u"12'3"_qs) << "1001"
                                << QStringList{"ANKの(')は使用できません"};
}

void tst_Messages::stepTime()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, stored);
    QFETCH(QStringList, messages);
    FrameFixture f;
    f.makeMessage(QStringLiteral("M"), 3);
    G.CUR_MES = QStringLiteral("M");
    Form9_0 *s = f.open();
    FrameFixture::clickRow(s->DBGrid1, 1);
    f.sb.dialogs.clear();
    f.sb.dialogs.inputs << answer;
    // Column 2 holds the time. visualRect() answers in viewport coordinates, so the mouse events
    // below go to the viewport and not to the grid itself.
    const QRect r = s->DBGrid1->visualRect(s->DBGrid1->model()->index(1, 2));
    // Qt's item views accept a double click just on the index that was pressed last and treat it
    // as a plain press elsewhere, so the cell is pressed first.
    QTest::mousePress(s->DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(s->DBGrid1->viewport(), Qt::LeftButton, {}, r.center());

    QCOMPARE(f.sb.dialogs.shown.first().input, true);
    QCOMPARE(f.sb.dialogs.shown.first().text, QStringLiteral("時間を入力して下さい(1/1000秒単位)"));
    QCOMPARE(f.sb.dialogs.shown.first().title, QStringLiteral("時間変更"));
    // The first entry is the prompt checked above; what follows it are the boxes about the answer.
    QCOMPARE(f.sb.dialogs.texts().mid(1), messages);
    QCOMPARE(f.steps(QStringLiteral("M")),
             (QStringList{"0000 S0 1000", "0001 S1 " + stored, "0002 S2 1002"}));
    QCOMPARE(s->DBGrid1->text(1, 2), stored);
    QCOMPARE(s->DBGrid1->currentRowIndex(), 1);
}

// Each row names a button that must refuse with exactly one box and leave the database as it was.
void tst_Messages::refusals_data()
{
    QTest::addColumn<QString>("message"); // CUR_MES when the screen opens
    QTest::addColumn<bool>("choosePart");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    // A name in CUR_MES that has no rows cannot be found in the list, so starting is refused just
    // as with an empty name.
    QTest::newRow("start, message without rows") << "ない" << false << "Command2"
                                                 << "ﾒｯｾｰｼﾞが選択されていません";
    QTest::newRow("start, nothing chosen") << "" << false << "Command2"
                                           << "ﾒｯｾｰｼﾞが選択されていません";
    // The text quotes the chosen name between the angle brackets, which is why they are empty
    // here.
    QTest::newRow("maintenance, nothing chosen") << "" << false << "Command5"
                                                 << "ﾒｯｾｰｼﾞ<>がありません";
    QTest::newRow("add, no message") << "" << true << "Command6"
                                     << "追加するﾒｯｾｰｼﾞを選択して下さい";
    // Here the message is chosen and the component is missing, the reverse of the row before; both
    // cases give the same text.
    QTest::newRow("add, no component message") << "Velquin" << false << "Command6"
                                               << "追加するﾒｯｾｰｼﾞを選択して下さい";
    QTest::newRow("delete, no message") << "" << false << "Command1"
                                        << "削除するﾒｯｾｰｼﾞを選択して下さい";
}

void tst_Messages::refusals()
{
    QFETCH(QString, message);
    QFETCH(bool, choosePart);
    QFETCH(QString, button);
    QFETCH(QString, text);
    FrameFixture f;
    G.CUR_MES = message;
    Form9_0 *s = f.open();
    // List2 is sorted by reading, which puts Velquin third, at row 2. The other names match no
    // entry, and -1 is Qt's value for no current row.
    QCOMPARE(s->List2->currentRow(), message == u"Velquin" ? 2 : -1);
    if (message != u"Velquin") QCOMPARE(s->DBGrid1->rows(), 0);
    if (choosePart) FrameFixture::choosePart(s, kKanji);
    const QByteArray before = test::fileBytes(f.sb.path(test::kDb));
    f.sb.dialogs.clear();
    s->control<QPushButton>(button)->click();
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{text});
    QVERIFY(VLQ_0());
    // Still one screen on the frame, so the refused button did not open another one on top.
    QCOMPARE(VLQ_F()->screens().size(), 1);
    QCOMPARE(test::fileBytes(f.sb.path(test::kDb)), before);
}

// Each pair is one step of a message. The message names are chosen so that the expected list shows
// which rule decided the order.
void tst_Messages::listOrder_data()
{
    QTest::addColumn<QList<QStringList>>("steps"); // reading, name
    QTest::addColumn<QStringList>("expected");
    // The readings sort by sound across the three scripts: a, ka, sa, ta. Sorting by character
    // code would put さくら first, since hiragana come before katakana there.
    QTest::newRow("hiragana, katakana and half-width katakana readings")
        << QList<QStringList>{{"さくら", "S"}, {"アオイ", "A"}, {"ｶｴﾃﾞ", "K"}, {"ﾀﾝﾎﾟﾎﾟ", "T"}}
        << QStringList{"A", "K", "S", "T"};
    // Where the sound is equal the script decides: hiragana, katakana, then half-width katakana.
    // かに comes after all three because the sound is compared first, and ni follows na.
    QTest::newRow("かな, カナ and ｶﾅ side by side")
        << QList<QStringList>{{"ｶﾅ", "3"}, {"かな", "1"}, {"カナ", "2"}, {"かに", "4"}}
        << QStringList{"1", "2", "3", "4"};
    QTest::newRow("same reading: by the name")
        << QList<QStringList>{{"ねむり", "ﾈﾑﾘ"}, {"ねむり", "ねむり"}, {"ねむり", "ネムリ"}}
        << QStringList{"ねむり", "ネムリ", "ﾈﾑﾘ"};
    QTest::newRow("each message once, however many steps")
        << QList<QStringList>{{"あ", "A"}, {"あ", "A"}, {"あ", "A"}, {"い", "I"}, {"い", "I"}}
        << QStringList{"A", "I"};
    QTest::newRow("a message whose steps disagree on the reading")
        << QList<QStringList>{{"う", "U"}, {"あ", "U"}, {"い", "I"}} << QStringList{"U", "I"};
    // Half-width ﾍﾞ is two characters, ﾍ and a voiced mark. The mark must not pull the word away
    // from へ, so B lands between は and ほ.
    QTest::newRow("voiced marks sort with their kana")
        << QList<QStringList>{{"ﾍﾞﾙ", "B"}, {"ほし", "H"}, {"はな", "N"}}
        << QStringList{"N", "B", "H"};
}

void tst_Messages::listOrder()
{
    QFETCH(QList<QStringList>, steps);
    QFETCH(QStringList, expected);
    FrameFixture f;
    QStringList sql{QStringLiteral("DELETE FROM 暗示")};
    for (int i = 0; i < steps.size(); ++i)
        sql << QStringLiteral("INSERT INTO 暗示 VALUES ('%1', '%2', '%3', '睡眠薬', '1000')")
                   .arg(steps.at(i).at(0), steps.at(i).at(1), orderText(i));
    f.exec(sql);
    G.CUR_MES.clear();
    Form9_0 *s = f.open();
    QStringList shown;
    for (int i = 0; i < s->List2->count(); ++i)
        shown << s->List2->item(i)->text();
    QCOMPARE(shown, expected);
}

// Opens the screen on a message other than the first in the list, then moves to another one, and
// checks that the grid and the globals follow.
void tst_Messages::preselectsThePlayingMessage()
{
    FrameFixture f;
    G.CUR_MES = QStringLiteral("ポケ(^^)");
    G.SCHEDULE_MODE = 0;
    // Leftovers as from a display that was running. Opening the screen must reset this index to 0
    // and empty the title, which is checked below.
    G.ITEM_INDEX = 7;
    G.ACTIVE_TITLE = QStringLiteral("x");
    Form9_0 *s = f.open();
    QCOMPARE(s->List2->currentItem()->text(), QStringLiteral("ポケ(^^)"));
    QCOMPARE(G.CUR_MES_READING, QStringLiteral("ﾎﾟｹ(^^)"));
    QCOMPARE(s->DBGrid1->rows(), 2);
    QCOMPARE(s->DBGrid1->text(1, 1), QStringLiteral("ポケ50"));
    QCOMPARE(s->DBGrid1->currentRowIndex(), 0);
    QCOMPARE(G.CUR_ORDER, QStringLiteral("0000"));
    QVERIFY(!s->Check1->isChecked());
    QVERIFY(!s->Command4->isEnabled());
    QCOMPARE(G.ITEM_INDEX, 0);
    QCOMPARE(G.ACTIVE_TITLE, QString());
    // The component messages, by reading.
    QCOMPARE(s->List1->count(), 11);
    // The grid's columns, in twips as designed.
    QCOMPARE(s->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("順番"));
    QCOMPARE(s->DBGrid1->columnWidth(0), Twips::toPx(600));
    QCOMPARE(s->DBGrid1->columnWidth(1), Twips::toPx(2100));
    QCOMPARE(s->DBGrid1->columnWidth(2), Twips::toPx(700));
    // Choosing another message shows its steps; the schedule box frees ｽｹｼﾞｭｰﾘﾝｸﾞ.
    FrameFixture::chooseMessage(s, QStringLiteral("睡眠薬"));
    QCOMPARE(G.CUR_MES, QStringLiteral("睡眠薬"));
    QCOMPARE(G.CUR_MES_READING, QStringLiteral("ｽｲﾐﾝﾔｸ"));
    QCOMPARE(s->DBGrid1->rows(), 1);
    s->Check1->click();
    QVERIFY(s->Command4->isEnabled());
    QCOMPARE(G.SCHEDULE_MODE, 1.0);
}

// M has twelve steps and 0003 is selected. An add moves 0006 to 0007, and a delete moves 0008 to
// 0007, so the same trigger stops both with some steps still to be moved.
void tst_Messages::failureLeavesTableAsItWas_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("lead");
    QTest::newRow("renumbering for an add, half-way")
        << "BEFORE UPDATE ON 暗示 WHEN NEW.順番 = '0007'"
        << "add"
        << "構成を追加できませんでした";
    // Without a WHEN clause the trigger fires on any insert. The renumbering consists of updates
    // and gets through, so its finished work is what has to be undone.
    QTest::newRow("the insert after the renumbering") << "BEFORE INSERT ON 暗示"
                                                      << "add"
                                                      << "構成を追加できませんでした";
    QTest::newRow("renumbering after a delete, half-way")
        << "BEFORE UPDATE ON 暗示 WHEN NEW.順番 = '0007'"
        << "del"
        << "構成を削除できませんでした";
    // Row 0000 of the copy goes in and row 0001 fails, so a partial copy would show up as a
    // message with one step.
    QTest::newRow("copy of a message, second row") << "BEFORE INSERT ON 暗示 WHEN NEW.順番 = '0001'"
                                                   << "copy"
                                                   << "ﾒｯｾｰｼﾞを登録できませんでした";
}

void tst_Messages::failureLeavesTableAsItWas()
{
    QFETCH(QString, trigger);
    QFETCH(QString, action);
    QFETCH(QString, lead);
    FrameFixture f;
    f.makeMessage(QStringLiteral("M"), 12);
    // The trigger is created after makeMessage(), whose own inserts it could stop. RAISE(ABORT)
    // undoes just the failing statement; earlier statements of the same transaction stay until it
    // is rolled back, so the table is unchanged only if the whole change is undone.
    f.exec({QStringLiteral("CREATE TRIGGER fail %1 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                .arg(trigger)});
    G.CUR_MES = QStringLiteral("M");
    Form9_0 *s = f.open();
    FrameFixture::clickRow(s->DBGrid1, 3);
    const QByteArray before = test::fileBytes(f.sb.path(test::kDb));
    f.sb.dialogs.clear();
    if (action == u"copy") {
        s->Command5->click();
        f.settle();
        QVERIFY(VLQ_5());
        VLQ_5()->Text1->setText(QStringLiteral("ｺﾋﾟｰ"));
        VLQ_5()->Text2->setText(QStringLiteral("コピー"));
        VLQ_5()->Command3->click();
        f.settle();
        QVERIFY(VLQ_5()); // the dialog stays usable
    } else {
        apply(f, s, {action == u"add" ? QStringLiteral("add:500") : QStringLiteral("del")});
        QCOMPARE(s->DBGrid1->rows(), 12);
        QCOMPARE(G.CUR_ORDER, QStringLiteral("0003"));
    }
    // The trigger was already in the file when "before" was read, so any difference comes from the
    // failed action.
    QCOMPARE(test::fileBytes(f.sb.path(test::kDb)), before);
    const QStringList texts = f.sb.dialogs.texts();
    QVERIFY(!texts.isEmpty());
    // The prompt for the time may come earlier in the list, so the last text is the one to check.
    // It has the lead line first and then the database's own error, recognised by the trigger's
    // word "injected".
    QVERIFY2(texts.last().startsWith(lead + QStringLiteral("\r\n詳細: ")),
             qPrintable(texts.last()));
    QVERIFY(texts.last().contains(u"injected"));
}

void tst_Messages::registrationOfAMessageWithoutSteps()
{
    // The chosen message lost its steps meanwhile: the copy has nothing to copy,
    // so the new message does not come into being.
    FrameFixture f;
    // CUR_MES is left as the fixture sets it, and the test depends on that being Velquin: with
    // another message chosen, the copy would find steps and the count of 0 below would fail.
    Form9_0 *s = f.open();
    s->Command5->click();
    f.settle();
    QVERIFY(VLQ_5());
    // The rows go after the dialog has opened, since maintenance is refused when no message is
    // chosen.
    f.exec({QStringLiteral("DELETE FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = 'Velquin'")});
    VLQ_5()->Text1->setText(QStringLiteral("ｱ"));
    VLQ_5()->Text2->setText(QStringLiteral("新"));
    f.sb.dialogs.clear();
    VLQ_5()->Command3->click();
    f.settle();
    // No box appears, and the dialog gives way to the selection screen as it does after a
    // registration that worked.
    QVERIFY(f.sb.dialogs.shown.isEmpty());
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = '新'")),
             (QList<QStringList>{{"0"}}));
    QVERIFY(VLQ_0());
}

// The dialog is opened on Velquin, then both texts are replaced and one button is pressed. "back"
// tells whether the selection screen must be showing again.
void tst_Messages::registration_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<vlq::Answer>>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("added");   // rows of the table after, beyond the defaults
    QTest::addColumn<QStringList>("removed"); // default messages gone afterwards
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("curMes");
    // The index counts in controlList() of the dialog. A refused reading expects 1 and a refused
    // name expects 3, so the user lands on the field to correct.
    QTest::addColumn<int>("focus"); // control index with the focus, -1 not checked

    const QList<Answer> ok{Answer::Ok}, cancel{Answer::Cancel};
    const QString ask = QStringLiteral("<Velquin>を削除してよろしいですか?");
    // Velquin has two steps, and both are copied under the new reading and name. The choice stays
    // on Velquin; the new message is not selected by itself.
    QTest::newRow("a new name copies every step")
        << QStringList{} << "ｱﾀﾗｼｲ"
        << "新しい"
        << "Command3" << ok << QStringList{}
        << QStringList{"ｱﾀﾗｼｲ 新しい 0000 Velquin_100 15000", "ｱﾀﾗｼｲ 新しい 0001 Velquin_200 15000"}
        << QStringList{} << true << "Velquin" << -1;
    QTest::newRow("blanks around are dropped")
        << QStringList{} << "  ｱ "
        << " 新 "
        << "Command3" << ok << QStringList{}
        << QStringList{"ｱ 新 0000 Velquin_100 15000", "ｱ 新 0001 Velquin_200 15000"}
        << QStringList{} << true << "Velquin" << -1;
    QTest::newRow("an existing name is refused")
        << QStringList{} << "ｽｲﾐﾝﾔｸ"
        << "睡眠薬"
        << "Command3" << ok << QStringList{"ﾒｯｾｰｼﾞは既に登録されています"} << QStringList{}
        << QStringList{} << false << "Velquin" << -1;
    // Blanks are dropped before the check, so a reading of one blank counts as missing.
    QTest::newRow("no reading") << QStringList{} << " "
                                << "新"
                                << "Command3" << ok
                                << QStringList{"ﾒｯｾｰｼﾞ名読みが入力されていません"} << QStringList{}
                                << QStringList{} << false << "Velquin" << 1;
    QTest::newRow("no name") << QStringList{} << "ｱ"
                             << ""
                             << "Command3" << ok << QStringList{"ﾒｯｾｰｼﾞ名が入力されていません"}
                             << QStringList{} << QStringList{} << false << "Velquin" << 3;
    QTest::newRow("a bar in the name")
        << QStringList{} << "ｱ"
        << "a|b"
        << "Command3" << ok << QStringList{"ANKの(|)は使用できません"} << QStringList{}
        << QStringList{} << false << "Velquin" << 3;
    QTest::newRow("an apostrophe in the reading")
        << QStringList{} << "it's"
        << "a"
        << "Command3" << ok << QStringList{"ANKの(')は使用できません"} << QStringList{}
        << QStringList{} << false << "Velquin" << 1;
    QTest::newRow("delete removes every step and clears the choice")
        << QStringList{} << "ﾍﾞﾙｸｲﾝ"
        << "Velquin"
        << "Command1" << ok << QStringList{ask} << QStringList{} << QStringList{"Velquin"} << true
        << "" << -1;
    QTest::newRow("delete cancelled") << QStringList{} << "ﾍﾞﾙｸｲﾝ"
                                      << "Velquin"
                                      << "Command1" << cancel << QStringList{ask} << QStringList{}
                                      << QStringList{} << false << "Velquin" << -1;
    // The question comes before the search for rows, so two boxes are expected even though there
    // is nothing to delete.
    QTest::newRow("delete of a name without steps")
        << QStringList{} << "ﾅｲ"
        << "ない"
        << "Command1" << ok << QStringList{"<ない>を削除してよろしいですか?", "ﾃﾞｰﾀがありません"}
        << QStringList{} << QStringList{} << false << "Velquin" << -1;
    // The setup keeps just step 0000 of Velquin, so the table holds a single row.
    QTest::newRow("fewer than two steps in the table is refused")
        << QStringList{"DELETE FROM 暗示 WHERE 順番 <> '0000' OR ｸﾞﾙｰﾌﾟ <> 'Velquin'"} << "ﾍﾞﾙｸｲﾝ"
        << "Velquin"
        << "Command1" << ok << QStringList{ask, "ﾃﾞｰﾀを全て削除することはできません"}
        << QStringList{} << QStringList{"睡眠薬", "強壮剤", "ポケ(^^)"} << false << "Velquin" << -1;
    // Messages are counted, not steps: the last one stays.
    QTest::newRow("the only message stays, also with two steps")
        << QStringList{"DELETE FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ <> 'Velquin'"} << "ﾍﾞﾙｸｲﾝ"
        << "Velquin"
        << "Command1" << ok << QStringList{ask, "ﾃﾞｰﾀを全て削除することはできません"}
        << QStringList{} << QStringList{"睡眠薬", "強壮剤", "ポケ(^^)"} << false << "Velquin" << -1;
    QTest::newRow("no name to delete")
        << QStringList{} << "ｱ"
        << " "
        << "Command1" << ok << QStringList{"ﾒｯｾｰｼﾞ名が入力されていません"} << QStringList{}
        << QStringList{} << false << "Velquin" << 3;
    QTest::newRow("back changes nothing") << QStringList{} << "ｱ"
                                          << "新"
                                          << "Command2" << ok << QStringList{} << QStringList{}
                                          << QStringList{} << true << "Velquin" << -1;
}

void tst_Messages::registration()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QString, button);
    QFETCH(QList<vlq::Answer>, answers);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QFETCH(bool, back);
    QFETCH(QString, curMes);
    QFETCH(int, focus);
    FrameFixture f;
    // Gives one text per step with the fields joined by blanks, the form used in the "added"
    // column.
    const auto dump = [&] {
        QStringList out;
        for (const QStringList &r : f.rows(QStringLiteral(
                 "SELECT ｸﾞﾙｰﾌﾟ読み, ｸﾞﾙｰﾌﾟ, 順番, ﾒｯｾｰｼﾞ, 時間 FROM 暗示 ORDER BY ｸﾞﾙｰﾌﾟ, 順番")))
            out << r.join(u' ');
        return out;
    };
    const QStringList defaults = dump();
    f.exec(setup);
    const QStringList start = dump();
    Form9_0 *s = f.open();
    FrameFixture::chooseMessage(s, QStringLiteral("Velquin"));
    s->Command5->click();
    f.settle();
    Vlq5Form *d = VLQ_5();
    QVERIFY(d);
    QCOMPARE(d->Text1->text(), QStringLiteral("ﾍﾞﾙｸｲﾝ"));
    QCOMPARE(d->Text2->text(), QStringLiteral("Velquin"));
    // Qt reports a focus widget just for the active window, so without showing and activating the
    // frame the focus check at the end would see none.
    VLQ_F()->show();
    QApplication::setActiveWindow(VLQ_F());
    d->Text1->setText(text1);
    d->Text2->setText(text2);
    f.sb.dialogs.clear();
    // Set after the dialog has opened, so that the answer goes to the question raised by the
    // button under test.
    f.sb.dialogs.answers = answers;
    d->control<QPushButton>(button)->click();
    f.settle();

    QCOMPARE(f.sb.dialogs.texts(), messages);
    QStringList expected = start;
    for (const QString &r : added)
        expected << r;
    // Field 1, counted from 0, is the message name: "ｱ 新 0000 Velquin_100 15000" gives 新. This
    // works as long as readings and names hold no blank.
    expected.removeIf(
        [&](const QString &row) { return removed.contains(row.section(u' ', 1, 1)); });
    // The added rows were appended at the end while dump() orders by name, so both lists are
    // sorted the same way before they are compared.
    std::sort(expected.begin(), expected.end());
    QStringList now = dump();
    std::sort(now.begin(), now.end());
    QCOMPARE(now, expected);
    QCOMPARE(G.CUR_MES, curMes);
    // Exactly one of the two screens may exist: the selection screen after a finished action, the
    // dialog after a refused or cancelled one.
    QCOMPARE(bool(VLQ_0()), back);
    QCOMPARE(bool(VLQ_5()), !back);
    // value() gives a null pointer for an index out of range, so a wrong number fails the
    // comparison instead of crashing.
    if (focus >= 0) QCOMPARE(QApplication::focusWidget(), controlList(d).value(focus));
    Q_UNUSED(defaults);
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it
// for the slots to be found.
QTEST_MAIN(tst_Messages)
#include "tst_messages.moc"
