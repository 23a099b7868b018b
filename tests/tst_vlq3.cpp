// The schedule registration screen driven headless with scripted answers: what
// it shows, selecting an entry, registering, changing and deleting through its
// buttons, its help texts, and an entry made here played by the display.
#include "TestSupport.h"

#include "app/Navigator.h"
#include "app/core/SetCore.h"
#include "display/VLQ_M.h"
#include "frame/VLQ_3.h"
#include "frame/VLQ_F.h"
#include "platform/WavePlayer.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtWavePlayer.h"
#include "screens/VLQ_0.h"
#include "widgets/ReadOnlyGrid.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace vlq;

namespace {

// The name under which the sandbox holds the database; sb.path() turns it into the path that the
// raw SQL helpers and the file removal test work on.
const QString kDb = QStringLiteral("Velquin.MDB");
const QString kOverlap = QStringLiteral("開始時刻と終了時刻は重ならないように設定して下さい");
const QString kFourDigits = QStringLiteral("開始時刻と終了時刻は時分を4桁で設定して下さい");
const QString kSame = QStringLiteral("開始時刻と終了時刻が同じでは登録できません");

using Rows = QList<QStringList>;
// Together these two entries cover the whole day: 0701 to 2259, then 2300 over midnight to 0700.
// No new entry fits beside them, so tests that register one first delete 強壮剤. The rows stand in
// order of start time, as table() returns them.
const Rows kDefaults{{u"強壮剤"_qs, u"0701"_qs, u"2259"_qs},
                     {u"睡眠薬"_qs, u"2300"_qs, u"0700"_qs}};

// A player whose calls do nothing, so a message can run in a test without needing a sound device.
struct SilentPlayer final : WavePlayer
{
    void open() override {}
    void play(const QString &) override {}
    void close() override {}
};

// Everything one test needs: a sandbox with a fresh default database, silent sound, and the way to
// the screen. Members go in reverse order of declaration, so the sound context ends before the
// sandbox it lies within.
class ScreenFixture
{
public:
    ScreenFixture()
    {
        sb.createDefaultDatabase();
        G.PICTURE_OFFSET_Y = -140; // as the start-up sets it
        installFontSubstitutes();
        m_sound.emplace(test::changedContext([](AppContext &c) {
            c.makeWavePlayer = [] { return std::make_unique<SilentPlayer>(); };
        }));
    }
    ~ScreenFixture()
    {
        // The windows go while the sandbox and the context are still in place, because the members
        // are destroyed only after this body. The settle() that follows completes deletions that
        // were merely posted.
        destroyWindows();
        settle();
    }

    // The way a user comes here: the frame, schedule mode on, ｽｹｼﾞｭｰﾘﾝｸﾞ.
    Vlq3Form *open()
    {
        showMDIForm1();
        settle();
        // A click toggles, so this turns schedule mode on only from the unchecked state.
        // entryForNowIsPlayed later relies on the box still being checked.
        VLQ_0()->Check1->click();
        VLQ_0()->Command4->click();
        settle();
        // Dialogs met on the way here are dropped, so a test compares only the texts its own steps
        // cause.
        sb.dialogs.clear();
        return VLQ_3();
    }
    // Objects given to deleteLater() go only when an event loop handles the request, and the tests
    // do not return to one between steps. Sending just these events, for all receivers, makes
    // closed windows disappear at once without running other posted events.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Writes to the database file directly, past the screen; a grid that is already loaded is not
    // refreshed by this call.
    void exec(const QStringList &sql) { test::rawExec(sb.path(kDb), sql); }
    // Reads what is really stored, independent of what the grid shows. The times are four-digit
    // texts, so sorting them as text is sorting by time, 1200 before 2300; the title settles ties
    // and keeps comparisons stable.
    Rows table()
    {
        return test::rawRows(sb.path(kDb),
                             u"SELECT ﾀｲﾄﾙ,開始,終了 FROM ｽｹｼﾞｭｰﾙ ORDER BY 開始,ﾀｲﾄﾙ"_qs);
    }

    test::Sandbox sb;

private:
    std::optional<ScopedAppContext> m_sound; // inside the sandbox's
};

// Takes the columns in the order of the SELECT in table(), so that both results can be compared
// with the same expected rows.
Rows gridRows(const ReadOnlyGrid *grid)
{
    Rows out;
    for (int r = 0; r < grid->rows(); ++r)
        out << QStringList{grid->text(r, 0), grid->text(r, 1), grid->text(r, 2)};
    return out;
}

// A click on the row selector at the left end of the row.
void clickSelector(ReadOnlyGrid *grid, int row)
{
    QHeaderView *selectors = grid->verticalHeader();
    // The middle of the row in viewport coordinates: with rows 20 pixels high and no scrolling,
    // row 1 starts at 20 and is clicked at 30. The row has to be scrolled into view, or the point
    // falls outside the viewport.
    const int y = selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2;
    QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {}, QPoint(selectors->width() / 2, y));
}

// Picks a message by its full text, with a real mouse click, so that the screen's own click
// handling fills Label1. The check for an empty result comes before first(), which needs at least
// one item.
void chooseMessage(Vlq3Form *s, const QString &name)
{
    const auto found = s->List1->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    const QRect r = s->List1->visualItemRect(found.first());
    QTest::mouseClick(s->List1->viewport(), Qt::LeftButton, {}, r.center());
}

// Sets the texts directly instead of key by key. A line edit cuts setText() to its maximum length,
// so values longer than four characters would not arrive whole.
void typeTimes(Vlq3Form *s, const QString &start, const QString &end)
{
    s->Text1->setText(start);
    s->Text2->setText(end);
}

// The control that would get the keyboard when the frame is active.
QString focused(Vlq3Form *s)
{
    // Asks the window, not the application: the application reports a focus widget only for an
    // active window, which a headless run need not have.
    QWidget *w = s->window()->focusWidget();
    return w ? w->objectName() : QString();
}

} // namespace

// Each test builds its own ScreenFixture and so starts from a new default database; none depends
// on rows that another has left.
class tst_Vlq3 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadShowsMessagesAndSchedule();
    void rowSelectorFillsTheFields();
    void registerThroughTheScreen_data();
    void registerThroughTheScreen();
    void sameTimesNeedNoDatabase();
    void changeThroughTheScreen_data();
    void changeThroughTheScreen();
    void changeWithoutSelection();
    void failedChangeKeepsTable();
    void deleteTwice();
    void deleteCancelled();
    void helpBoxes_data();
    void helpBoxes();
    void backReturnsToMessageSettings();
    void entryForNowIsPlayed();
};

void tst_Vlq3::loadShowsMessagesAndSchedule()
{
    ScreenFixture f;
    // A selection left from an earlier visit is forgotten.
    G.SEL_TITLE = u"睡眠薬"_qs;
    // Set before open(), so that the clearing checked below has to happen on the way into the
    // screen.
    G.SEL_START = u"2300"_qs;
    G.SEL_END = u"0700"_qs;
    Vlq3Form *s = f.open();
    QVERIFY(s);
    QCOMPARE(s->windowTitle(), u"ｽｹｼﾞｭｰﾙ登録"_qs);
    QCOMPARE(f.sb.dialogs.texts(), QStringList());

    QStringList messages;
    for (int i = 0; i < s->List1->count(); ++i)
        messages << s->List1->item(i)->text();
    // By reading: ｷｮｳｿｳｻﾞｲ, ｽｲﾐﾝﾔｸ, ﾍﾞﾙｸｲﾝ, ﾎﾟｹ.
    QCOMPARE(messages, QStringList({u"強壮剤"_qs, u"睡眠薬"_qs, u"Velquin"_qs, u"ポケ(^^)"_qs}));

    QCOMPARE(gridRows(s->DBGrid1), kDefaults);
    const QStringList headers{u"ﾀｲﾄﾙ"_qs, u"開始"_qs, u"終了"_qs};
    // In twips, 15 to the pixel at 96 dpi. 5300 is no whole number of pixels: 353 of them give
    // 5295, hence the tolerance in the comparison.
    const double widths[] = {5300, 1700, 1700};
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(s->DBGrid1->model()->headerData(c, Qt::Horizontal).toString(), headers.at(c));
        QVERIFY(qAbs(s->DBGrid1->columnWidthTwips(c) - widths[c]) <= 15); // a pixel at 96 dpi
    }
    QCOMPARE(s->Label1->text(), QString());
    QCOMPARE(s->Text1->text(), QString());
    QCOMPARE(s->Text2->text(), QString());
    QCOMPARE(G.SEL_TITLE, QString());
    QCOMPARE(G.SEL_START, QString());
    QCOMPARE(G.SEL_END, QString());

    // Four characters at most in each time field.
    QTest::keyClicks(s->Text1, u"12345"_qs);
    QCOMPARE(s->Text1->text(), u"1234"_qs);
}

void tst_Vlq3::rowSelectorFillsTheFields()
{
    ScreenFixture f;
    Vlq3Form *s = f.open();
    // Another message is chosen first, so the selector has to replace a filled label and not just
    // fill an empty one.
    chooseMessage(s, u"Velquin"_qs);
    QCOMPARE(s->Label1->text(), u"Velquin"_qs);

    clickSelector(s->DBGrid1, 1);
    QCOMPARE(s->Label1->text(), u"睡眠薬"_qs);
    QCOMPARE(s->Text1->text(), u"2300"_qs);
    QCOMPARE(s->Text2->text(), u"0700"_qs);
    QCOMPARE(G.SEL_TITLE, u"睡眠薬"_qs);
    QCOMPARE(G.SEL_START, u"2300"_qs);
    QCOMPARE(G.SEL_END, u"0700"_qs);
    QCOMPARE(f.sb.dialogs.texts(), QStringList());
}

// An empty message means that no dialog may appear, an empty focus that the focus is not checked,
// and an empty chosen that no message is clicked.
void tst_Vlq3::registerThroughTheScreen_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("chosen"); // the message clicked in the list first

    // 強壮剤 (0701-2259) is deleted first; 睡眠薬 2300-0700 stays.
    QTest::newRow("free range") << "1200"
                                << "1300"
                                << ""
                                << "" << true << u"ポケ(^^)"_qs;
    // Both ends of 2200-0800 lie outside 2300-0700, so testing only whether a new end falls within
    // a stored entry would miss this overlap.
    QTest::newRow("encloses the stored night")
        << "2200"
        << "0800" << kOverlap << "" << false << u"ポケ(^^)"_qs;
    // Lies in the part of the stored entry after midnight. Compared as plain numbers, 0600 comes
    // before the start 2300, so the overlap shows only if the wrap over midnight is taken into
    // account.
    QTest::newRow("inside the stored night") << "0600"
                                             << "0630" << kOverlap << "" << false << u"ポケ(^^)"_qs;
    QTest::newRow("same times") << "1200"
                                << "1200" << kSame << "Text1" << false << u"ポケ(^^)"_qs;
    QTest::newRow("three characters")
        << "930"
        << "1000" << kFourDigits << "Text1" << false << u"ポケ(^^)"_qs;
    QTest::newRow("letters") << "99AA"
                             << "1000" << kFourDigits << "Text1" << false << u"ポケ(^^)"_qs;
    // Four digits, but beyond 2359. The start is in order, so the focus has to go to the second
    // field.
    QTest::newRow("minute 60 in the end")
        << "1200"
        << "2460" << kFourDigits << "Text2" << false << u"ポケ(^^)"_qs;
    // This is not four digits either, yet the one message expected is about the character: that
    // complaint takes precedence over the one about the format.
    QTest::newRow("apostrophe") << "12'0"
                                << "1300" << u"ANKの(')は使用できません"_qs << "Text1" << false
                                << u"ポケ(^^)"_qs;
    QTest::newRow("vertical bar") << "1200"
                                  << "13|0" << u"ANKの(|)は使用できません"_qs << "Text2" << false
                                  << u"ポケ(^^)"_qs;
    // An entry without a message would be stored unseen.
    QTest::newRow("no message chosen")
        << "1200"
        << "1300" << u"ﾒｯｾｰｼﾞを選択して下さい"_qs << "" << false << QString();
}

void tst_Vlq3::registerThroughTheScreen()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, added);
    QFETCH(QString, chosen);

    ScreenFixture f;
    // Makes room in the full day, and does so before open() so that the grid loads the reduced
    // table.
    f.exec({u"DELETE FROM ｽｹｼﾞｭｰﾙ WHERE ﾀｲﾄﾙ = '強壮剤'"_qs});
    Vlq3Form *s = f.open();
    const Rows before = f.table();
    if (!chosen.isEmpty()) chooseMessage(s, chosen);
    typeTimes(s, start, end);
    s->Command1->setFocus(); // somewhere else, so that a refusal visibly moves it
    s->Command2->click();

    QCOMPARE(f.sb.dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // Only rows that name a field check the focus; for the others its place is left open.
    if (!focus.isEmpty()) QCOMPARE(focused(s), focus);
    if (added) {
        // The new entry is expected first because its start, 1200, sorts before 2300.
        const Rows expected{{u"ポケ(^^)"_qs, start, end}, {u"睡眠薬"_qs, u"2300"_qs, u"0700"_qs}};
        QCOMPARE(f.table(), expected);
        QCOMPARE(gridRows(s->DBGrid1), expected);
    } else {
        QCOMPARE(f.table(), before);
        QCOMPARE(gridRows(s->DBGrid1), before);
    }
    // The fields keep what was typed.
    QCOMPARE(s->Text1->text(), start);
    QCOMPARE(s->Label1->text(), chosen);
}

// The file is removed once the screen is up, so the refusal must come from the typed times alone.
// No message is chosen either, which shows that equal times are reported ahead of a missing
// message.
void tst_Vlq3::sameTimesNeedNoDatabase()
{
    ScreenFixture f;
    Vlq3Form *s = f.open();
    QVERIFY(QFile::remove(f.sb.path(kDb)));
    typeTimes(s, u"1200"_qs, u"1200"_qs);
    s->Command2->click();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{kSame});
    // Using an SQLite connection normally creates a missing file, so its absence shows that
    // nothing went to the database.
    QVERIFY(!QFile::exists(f.sb.path(kDb)));
}

void tst_Vlq3::changeThroughTheScreen_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("end");
    QTest::addColumn<Rows>("after");

    // The new 2300-0600 overlaps the old 2300-0700, so the change can succeed only if the entry
    // being replaced does not count as a conflict.
    QTest::newRow("confirmed") << Answer::Ok << ""
                               << "0600"
                               << Rows{{u"強壮剤"_qs, u"0701"_qs, u"2259"_qs},
                                       {u"睡眠薬"_qs, u"2300"_qs, u"0600"_qs}};
    // The times stay and only the title differs, so the selected entry must be found by its old
    // title, not by the one now in Label1.
    QTest::newRow("another message for the entry")
        << Answer::Ok << "Velquin"
        << "0700"
        << Rows{{u"強壮剤"_qs, u"0701"_qs, u"2259"_qs}, {u"Velquin"_qs, u"2300"_qs, u"0700"_qs}};
    QTest::newRow("cancelled") << Answer::Cancel << ""
                               << "0600" << kDefaults;
}

void tst_Vlq3::changeThroughTheScreen()
{
    QFETCH(Answer, answer);
    QFETCH(QString, message);
    QFETCH(QString, end);
    QFETCH(Rows, after);

    ScreenFixture f;
    Vlq3Form *s = f.open();
    clickSelector(s->DBGrid1, 1); // 睡眠薬 2300-0700
    if (!message.isEmpty()) chooseMessage(s, message);
    s->Text2->setText(end);
    // Queued before the click, because the confirmation is asked and answered while click() runs.
    f.sb.dialogs.answers << answer;
    s->Command4->click();

    QCOMPARE(f.sb.dialogs.texts(), QStringList{u"変更してよろしいですか?"_qs});
    QCOMPARE(f.table(), after);
    QCOMPARE(gridRows(s->DBGrid1), after);
}

// The fields hold the same values as the confirmed change above. What is missing is a click on a
// row selector: choosing a message in the list does not select an entry.
void tst_Vlq3::changeWithoutSelection()
{
    ScreenFixture f;
    Vlq3Form *s = f.open();
    chooseMessage(s, u"睡眠薬"_qs);
    typeTimes(s, u"2300"_qs, u"0600"_qs);
    s->Command4->click();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{u"変更ﾃﾞｰﾀを選択して下さい"_qs});
    QCOMPARE(f.table(), kDefaults);
}

void tst_Vlq3::failedChangeKeepsTable()
{
    ScreenFixture f;
    Vlq3Form *s = f.open();
    // The old row goes, the new one cannot be written.
    f.exec({u"CREATE TRIGGER refuse BEFORE INSERT ON ｽｹｼﾞｭｰﾙ "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"_qs});
    clickSelector(s->DBGrid1, 1);
    s->Text2->setText(u"0600"_qs);
    f.sb.dialogs.answers << Answer::Ok;
    s->Command4->click();

    const QStringList texts = f.sb.dialogs.texts();
    // The first text is the confirmation, the second the failure. The size is checked before at(1)
    // is used.
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts.at(1).startsWith(u"ｽｹｼﾞｭｰﾙを変更できませんでした"_qs), qPrintable(texts.at(1)));
    QVERIFY2(texts.at(1).contains(u"disk full"_qs), qPrintable(texts.at(1)));
    // The old row is still there although its replacement was refused, so removing and inserting
    // must take effect together or not at all.
    QCOMPARE(f.table(), kDefaults);
    QCOMPARE(gridRows(s->DBGrid1), kDefaults);
}

// No answer is scripted here, and the deletion still goes through: the sandbox's dialogs count as
// confirmed unless a test queues something else.
void tst_Vlq3::deleteTwice()
{
    ScreenFixture f;
    Vlq3Form *s = f.open();
    clickSelector(s->DBGrid1, 0); // 強壮剤
    s->Command3->click();
    const Rows left{{u"睡眠薬"_qs, u"2300"_qs, u"0700"_qs}};
    QCOMPARE(f.table(), left);
    QCOMPARE(gridRows(s->DBGrid1), left);
    // The fields and the selection stay; the second try finds nothing to delete.
    QCOMPARE(s->Label1->text(), u"強壮剤"_qs);
    s->Command3->click();
    // Two clicks give two texts. The second click does not ask for confirmation again, so the
    // entry is looked up before the question is put.
    QCOMPARE(f.sb.dialogs.texts(),
             QStringList({u"削除してよろしいですか?"_qs, u"削除するするﾃﾞｰﾀがﾘｽﾄにありません"_qs}));
    QCOMPARE(f.table(), left);
}

void tst_Vlq3::deleteCancelled()
{
    ScreenFixture f;
    Vlq3Form *s = f.open();
    s->Command3->click();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{u"削除ﾃﾞｰﾀを選択して下さい"_qs});
    // Removes the refusal just checked, so that the next comparison sees only the confirmation.
    f.sb.dialogs.clear();

    clickSelector(s->DBGrid1, 0);
    f.sb.dialogs.answers << Answer::Cancel;
    s->Command3->click();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{u"削除してよろしいですか?"_qs});
    QCOMPARE(f.table(), kDefaults);
}

// The first three rows expect the same text: the panel and the captions have no help of their own
// and show that of the screen.
void tst_Vlq3::helpBoxes_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString range = u"\r\n範囲は 0000～2359 です"_qs;
    QTest::newRow("screen") << "Vlq3Form"
                            << "ｽｹｼﾞｭｰﾙ登録画面"
                            << "ｽｹｼﾞｭｰﾙ内容をﾒﾝﾃﾅﾝｽします";
    QTest::newRow("panel") << "Picture1"
                           << "ｽｹｼﾞｭｰﾙ登録画面"
                           << "ｽｹｼﾞｭｰﾙ内容をﾒﾝﾃﾅﾝｽします";
    QTest::newRow("a caption") << "Label2(1)"
                               << "ｽｹｼﾞｭｰﾙ登録画面"
                               << "ｽｹｼﾞｭｰﾙ内容をﾒﾝﾃﾅﾝｽします";
    QTest::newRow("message list") << "List1"
                                  << "ﾒｯｾｰｼﾞ選択ﾘｽﾄ"
                                  << "ｸﾘｯｸしてﾒｯｾｰｼﾞを選択";
    QTest::newRow("chosen message") << "Label1"
                                    << "選択ﾒｯｾｰｼﾞ表示ﾗﾍﾞﾙ"
                                    << "選択したﾒｯｾｰｼﾞを表示します";
    QTest::newRow("start") << "Text1"
                           << "開始時刻"
                           << u"選択したﾒｯｾｰｼﾞの表示を開始したい時分を指定します"_qs + range;
    QTest::newRow("end") << "Text2"
                         << "終了時刻"
                         << u"選択したﾒｯｾｰｼﾞの表示を終了したい時分を指定します"_qs + range;
    QTest::newRow("register") << "Command2"
                              << "登録ﾎﾞﾀﾝ"
                              << "ｽｹｼﾞｭｰﾙ一覧に入力値を登録します\r\n時間が重なると登録できません";
    QTest::newRow("change") << "Command4"
                            << "変更ﾎﾞﾀﾝ"
                            << "ｽｹｼﾞｭｰﾙ一覧より選択したｽｹｼﾞｭｰﾙを入力値で変更します";
    QTest::newRow("delete") << "Command3"
                            << "削除ﾎﾞﾀﾝ"
                            << "ｽｹｼﾞｭｰﾙ一覧より選択したｽｹｼﾞｭｰﾙを削除します";
    QTest::newRow("back") << "Command1"
                          << "戻るﾎﾞﾀﾝ"
                          << "何もしないで前画面に戻ります";
    QTest::newRow("grid") << "DBGrid1"
                          << "ｽｹｼﾞｭｰﾙ一覧"
                          << "左端をｸﾘｯｸしてｽｹｼﾞｭｰﾙに登録されている\r\nﾒｯｾｰｼﾞを選択します";
}

void tst_Vlq3::helpBoxes()
{
    QFETCH(QString, element);
    QFETCH(QString, title);
    QFETCH(QString, text);
    ScreenFixture f;
    Vlq3Form *s = f.open();
    // The form and its panel are reached directly, all other elements by their object name,
    // including indexed ones such as Label2(1).
    QWidget *w = element == s->objectName() ? s
                 : element == u"Picture1"   ? s->Picture1()
                                            : s->control<QWidget>(element);
    QVERIFY(w);
    // The list and the grid are scroll areas, whose mouse events arrive at the viewport; a click
    // sent to the outer widget would not take the path of a real one.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) w = area->viewport();
    QTest::mouseClick(w, Qt::RightButton, Qt::ShiftModifier, QPoint(2, 2));
    // Exactly one box: a click that passes from a control to its parents must not be answered
    // again there.
    QCOMPARE(f.sb.dialogs.shown.size(), 1);
    QCOMPARE(f.sb.dialogs.shown.first().title, title);
    QCOMPARE(f.sb.dialogs.shown.first().text, text);
}

// Times are typed but not registered, so going back has to discard them and leave the table as it
// was.
void tst_Vlq3::backReturnsToMessageSettings()
{
    ScreenFixture f;
    Vlq3Form *s = f.open();
    typeTimes(s, u"1200"_qs, u"1300"_qs);
    s->Command1->click();
    f.settle();
    QVERIFY(!VLQ_3());
    QVERIFY(VLQ_0());
    // One screen remains on the frame, the message settings the user came from.
    QCOMPARE(VLQ_F()->screens().size(), 1);
    QCOMPARE(f.table(), kDefaults);
}

void tst_Vlq3::entryForNowIsPlayed()
{
    // At noon the sample schedule plays 強壮剤; an entry made here takes over that hour.
    ScreenFixture f;
    // Noon lies within both 0701-2259 and the new 1130-1230. The old entry has to go first, or the
    // overlap would refuse the new one.
    f.sb.sim->setWallClock(QDateTime(QDate(1998, 6, 28), QTime(12, 0)));
    Vlq3Form *s = f.open();
    clickSelector(s->DBGrid1, 0);
    s->Command3->click(); // 強壮剤 0701-2259 goes
    chooseMessage(s, u"Velquin"_qs);
    typeTimes(s, u"1130"_qs, u"1230"_qs);
    s->Command2->click();
    // Only the question about the deletion has appeared, so the registration was accepted without
    // a complaint.
    QCOMPARE(f.sb.dialogs.texts(), QStringList{u"削除してよろしいですか?"_qs});

    s->Command1->click();
    f.settle();
    Form9_0 *messages = VLQ_0();
    QVERIFY(messages && messages->Check1->isChecked());
    // A different message is picked by hand before starting, so that Velquin on the display can
    // only come from the schedule.
    const auto sleep = messages->List2->findItems(u"睡眠薬"_qs, Qt::MatchExactly);
    QVERIFY(!sleep.isEmpty());
    QTest::mouseClick(messages->List2->viewport(), Qt::LeftButton, {},
                      messages->List2->visualItemRect(sleep.first()).center());
    messages->Command2->click(); // 開始
    f.settle();
    QVERIFY(!VLQ_F());
    Form1 *display = VLQ_M();
    QVERIFY(display);

    f.sb.sim->advance(1); // the first schedule check
    // One step of simulated time is enough to find the entry that is due; what is being shown is
    // compared only after the longer advance below.
    QCOMPARE(G.ACTIVE_TITLE, u"Velquin"_qs);
    f.sb.sim->advance(1100);
    QCOMPARE(G.CUR_MES, u"Velquin"_qs);
    QCOMPARE(G.PART_TITLE, u"Velquin_100"_qs);
    QVERIFY(display->windowTitle().endsWith(u"ｽｹｼﾞｭｰﾙ実行"_qs));
    // Still the one dialog from the deletion: starting and playing raised none.
    QCOMPARE(f.sb.dialogs.texts(), QStringList{u"削除してよろしいですか?"_qs});
}

// Supplies a main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_Vlq3)
#include "tst_vlq3.moc"
