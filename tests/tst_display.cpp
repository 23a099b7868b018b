// The display window in simulated time: item order, sizes, placement, timing,
// steps, sound, geometry, the stop and restart protocol and its failures.
#include "TestSupport.h"

#include "app/Navigator.h"
#include "app/core/SetCore.h"
#include "db/Schema.h"
#include "display/VLQ_M.h"
#include "display/logic/Spirals.h"
#include "frame/VLQ_F.h"
#include "platform/PictureFiles.h"
#include "platform/Program.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtWavePlayer.h"
#include "screens/VLQ_0.h"
#include "widgets/PictureBox.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <vector>

#include <sys/stat.h>

using namespace vlq;

namespace {

// Stands in for the sound output: play() notes the simulated time and the file name instead of
// making a sound. The record is static because the program builds the player itself through
// makeWavePlayer, so a test holds no pointer to it. It outlives each player and has to be reset
// for every test.
struct RecordingPlayer final : WavePlayer
{
    // Pairs of simulated time in ms and the file name as the program passed it, in the order of
    // play.
    static inline QList<QPair<double, QString>> plays;
    static inline int opens = 0, closes = 0;
    void open() override { ++opens; }
    void play(const QString &file) override { plays.append({runtime().now(), file}); }
    void close() override { ++closes; }
};

// Values of one component message; anything not given takes the sample defaults.
using Part = QMap<QString, QString>;

// A sandbox with the sample database, the recording player and helpers that write test data
// straight into the database. A test first stores its component messages, message and settings,
// then calls open(), which loads them, then moves simulated time with advance(). Data written
// after open() is not seen until the program reads the database again.
class DisplayFixture
{
public:
    DisplayFixture()
    {
        // The database has to exist before open(). The test for a missing one builds its own
        // sandbox instead of using this fixture.
        sb.createDefaultDatabase();
        G.PICTURE_OFFSET_Y = -140; // as the start-up sets it
        installFontSubstitutes();
        // The record is static, so plays and counts of the previous test would otherwise be
        // counted in this one.
        RecordingPlayer::plays.clear();
        RecordingPlayer::opens = RecordingPlayer::closes = 0;
        // Replaces one entry of the context, the player factory, and leaves the rest as the
        // sandbox set it up. It has to be in place before open(), since the display opens its
        // player during the load.
        m_sound.emplace(test::changedContext([](AppContext &c) {
            c.makeWavePlayer = [] { return std::make_unique<RecordingPlayer>(); };
        }));
    }
    // The windows go while the members still exist: the body of a destructor runs before m_sound
    // and sb are destroyed, so closing code still finds the recording player and the sandbox's
    // context.
    ~DisplayFixture()
    {
        destroyWindows();
        // Objects given to deleteLater() are freed only when their event is delivered. No event
        // loop runs between tests, so the event is sent by hand; without this a window could
        // survive into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs one statement on a connection of its own, with the values bound by position to the
    // question marks. The checks return from this helper only: a failed statement marks the test
    // as failed, but the caller's next lines still run.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        // A named connection keeps this one apart from Qt's default connection and from any the
        // program has open.
        const QString name = QStringLiteral("fixture");
        {
            // The inner block ends the life of db and q before removeDatabase(). Qt warns that a
            // connection is still in use if either of them exists at that point.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(sb.path(QStringLiteral("Velquin.MDB")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.prepare(sql));
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            if (!q.exec())
                QFAIL(qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Inserts one row with a value for every column of the table, so that the row is complete
    // whatever the test gives. The loop runs over the schema's columns, not over the given values:
    // a key in values that matches no column is dropped without a message.
    void addPart(const QString &title, const Part &values)
    {
        const QStringList cols = schema::partsColumns();
        QVariantList v;
        for (const QString &c : cols) {
            // The default is chosen by column name: box sizes of 6435 x 6345, letters of size 15,
            // 100 ms shown and 100 ms apart, kind 0 for the disc and its gradation, empty text for
            // the rest. The 100 + 100 ms is why many tests step by 200 ms from one item to the
            // next.
            QString value;
            if (c == QStringLiteral("ﾀｲﾄﾙ"))
                value = title;
            else if (c.startsWith(QStringLiteral("W_絵")))
                value = QStringLiteral("6435");
            else if (c.startsWith(QStringLiteral("H_絵")))
                value = QStringLiteral("6345");
            else if (c == QStringLiteral("文字ｻｲｽﾞMIN") || c == QStringLiteral("文字ｻｲｽﾞMAX"))
                value = QStringLiteral("15");
            else if (c == QStringLiteral("表示間隔") || c == QStringLiteral("表示時間"))
                value = QStringLiteral("100");
            else if (c == QStringLiteral("ﾃﾞｨｽｸ種別") || c == QStringLiteral("渦ｸﾞﾗﾃﾞｰｼｮﾝ"))
                value = QStringLiteral("0");
            else
                value = QStringLiteral("");
            // A given value wins over the default, even when it is an empty string, because
            // value() falls back only when the key is absent.
            v << values.value(c, value);
        }
        exec(schema::insertInto(T_PARTS, cols), v);
    }

    // A message of the given steps (component message, time) becomes the one to play.
    void playMessage(const QString &group, const QList<QPair<QString, QString>> &steps,
                     const QStringList &orders = {})
    {
        // Without orders the steps are numbered from zero in four digits, so the third is stored
        // as 0002. A test that gives orders must supply one for each step. Rows of earlier calls
        // stay in the table.
        for (int i = 0; i < steps.size(); ++i)
            exec(QStringLiteral("INSERT INTO 暗示 (ｸﾞﾙｰﾌﾟ読み,ｸﾞﾙｰﾌﾟ,順番,ﾒｯｾｰｼﾞ,時間) VALUES (?,?,?,?,?)"),
                 {group, group,
                  orders.isEmpty() ? QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')) : orders.at(i),
                  steps.at(i).first, steps.at(i).second});
        // Makes this group the chosen message. When a test calls playMessage() twice, both
        // messages exist and the later call decides which one plays.
        exec(QStringLiteral("UPDATE 設定 SET MES = ?"), {group});
    }

    // Schedule mode on, with entries (title, start, end), the clock at the given time of day.
    void schedule(const QList<QStringList> &entries, const QTime &clock)
    {
        // Clears the sample entries first, so that only the entries given here can match the
        // clock.
        exec(QStringLiteral("DELETE FROM ｽｹｼﾞｭｰﾙ"));
        for (const QStringList &e : entries)
            exec(schema::insertInto(T_SCHED, schema::scheduleColumns()),
                 {QString(), e.at(0), e.at(1), e.at(2)});
        exec(QStringLiteral("UPDATE 設定 SET SCHEDULE = '1'"));
        // The date is fixed because the window caption prints it, and caption() expects this same
        // day. Only the time of day varies between tests.
        sb.sim->setWallClock(QDateTime(QDate(1998, 6, 28), clock));
    }

    // Shows the display window, which loads the settings and the message at once, and returns it.
    // The timers it starts do nothing until advance() moves the simulated clock.
    Form1 *open()
    {
        showVLQ_M();
        return VLQ_M();
    }

    // Moves simulated time, not real time. What falls due within the span runs during the call, so
    // a test can look at the exact ms of a change.
    void advance(double ms) { sb.sim->advance(ms); }
    double now() const { return sb.sim->simTime(); }
    // The window hides an item by moving it below its client area, not by hiding the widget, so
    // being shown means that the top edge lies above the lower border. A check with isVisible()
    // would not tell the two states apart.
    bool labelShown() const { return VLQ_M()->label1().top < VLQ_M()->ScaleHeight(); }
    bool pictureShown() const { return VLQ_M()->picture1().top < VLQ_M()->ScaleHeight(); }
    QString labelText() const { return VLQ_M()->Label1Widget()->text(); }

    // Declared before m_sound, and so destroyed after it. The nested context has to be undone
    // before the one it was built on.
    test::Sandbox sb;

private:
    std::optional<ScopedAppContext> m_sound; // inside the sandbox's
};

// The tail of the window caption while no schedule entry covers the current time.
const QString kIdle = QStringLiteral("今の時間はｽｹｼﾞｭｰﾙ実行ﾒｯｾｰｼﾞがありません");

// What the window says at a time of day: the playing caption or the idle one.
QString caption(const QString &head, const QTime &at, const QString &tail)
{
    // Assembles the text as head, version, date with time, and tail. The date is constant, so the
    // result fits only a clock that still stands on the day schedule() sets.
    return head + QStringLiteral(" V980628 (06-28-1998 ") +
           at.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(") ") + tail;
}

using Entries = QList<QStringList>;
// The two entries meet without a gap, because an entry runs through its end minute: 07:00 still
// belongs to the first, 07:01 to the second, and 22:59 is followed by 23:00 of the first again.
const Entries kDefaultSchedule = {{"睡眠薬", "2300", "0700"}, {"強壮剤", "0701", "2259"}};

// Puts text i into item column i. Columns beyond the list stay absent here, and addPart() stores
// them as empty, which ends the item list.
Part items(const QStringList &texts)
{
    Part p;
    for (int i = 0; i < texts.size(); ++i)
        p.insert(schema::itemColumn(i), texts.at(i));
    return p;
}

} // namespace

// Each test builds its own fixture or sandbox, so no test depends on the data or windows of
// another. The slots whose names end in _data supply the rows for the slot of the same name
// without that ending.
class tst_Display : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemOrder_data();
    void itemOrder();
    void fontSizes_data();
    void fontSizes();
    void labelSizeFromByteLength();
    void itemsAreDrawnAsTheirCharacters_data();
    void itemsAreDrawnAsTheirCharacters();
    void textPlacement_data();
    void textPlacement();
    void picturePlacement();
    void missingPictureKeepsPrevious();
    void pictureDecodedAgainOnlyWhenChanged_data();
    void pictureDecodedAgainOnlyWhenChanged();
    void pictureTimeCountsFromShow_data();
    void pictureTimeCountsFromShow();
    void stalePreparationNotShown();
    void slowRepaintsKeepItemTimes_data();
    void slowRepaintsKeepItemTimes();
    void picturePixels_data();
    void picturePixels();
    void itemTiming();
    void zeroTimes_data();
    void zeroTimes();
    void captionCarriesVersionAndDate_data();
    void captionCarriesVersionAndDate();
    void stepsFollowTheirTimes();
    void restartWaitsForBothLoops();
    void escapeStopsEverything_data();
    void escapeStopsEverything();
    void soundRepeatsAtItsPeriod_data();
    void soundRepeatsAtItsPeriod();
    void geometryFromSettings_data();
    void geometryFromSettings();
    void storedSizeKeptUsable_data();
    void storedSizeKeptUsable();
    void closeSavesGeometryAndEnds();
    void settingsButtonOpensFrame();
    void settingsRoundTripStartsAfresh();
    void missingComponentMessage();
    void missingStep();
    void databaseMissingAtLoad();
    void settingsRowMissing();
    void failedRepairShowsItsCause();
    void unsavedGeometryTellsWhy();
    void helpBoxes_data();
    void helpBoxes();
    void layoutAfterResize();
    void flashing_data();
    void flashing();
    void flashLimitCoversEveryPixel_data();
    void flashLimitCoversEveryPixel();
    void drawingReachesTheWindow_data();
    void drawingReachesTheWindow();
    void screenShowsEveryStroke_data();
    void screenShowsEveryStroke();
    void scheduleChoosesByTime_data();
    void scheduleChoosesByTime();
    void scheduleFollowsTheClock_data();
    void scheduleFollowsTheClock();
    void scheduleEntryNamingNoMessage();
    void scheduleCheckEndsWhenSuspended();
    void scheduleKeepsOneLoopOfEach();
    void scheduleIdleShowsNothing();
    void scheduleReadsAJumpedClock();
    void unreadableScheduleTellsWhy();
};

// The display steps to the next item before it shows one, so a list begins with its second entry
// and comes to the first after the last. With one entry the step wraps onto itself.
void tst_Display::itemOrder_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("three items start at the second") << QStringList{"A", "B", "C"}
                                                     << QStringList{"B", "C", "A", "B", "C", "A"};
    QStringList twenty, order;
    for (int i = 0; i < 20; ++i)
        twenty << QStringLiteral("T%1").arg(i);
    for (int i = 1; i < 20; ++i)
        order << QStringLiteral("T%1").arg(i);
    // Twenty texts give T1 to T19, then T0 from the wrap, and T1 and T2 to show that the second
    // round goes on in the same order.
    order << "T0" << "T1" << "T2";
    QTest::newRow("twenty items wrap after 19") << twenty << order;
    QTest::newRow("one item") << QStringList{"A"} << QStringList{"A", "A", "A"};
    // The empty third text ends the list although D follows it, so only A and B take turns and D
    // does not appear.
    QTest::newRow("gap ends the list") << QStringList{"A", "B", "", "D"}
                                       << QStringList{"B", "A", "B", "A"};
}

// Samples the label at the moment each item appears. With 100 ms shown and 100 ms hidden, items
// appear at 1000, 1200, 1400 ms and so on. The longest row ends near 5400 ms, well before the
// step's 60000 ms, so no step change disturbs the order.
void tst_Display::itemOrder()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);
    DisplayFixture d;
    d.addPart(QStringLiteral("P"), items(texts));
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    d.open();
    d.advance(1000); // the first item comes one second after the load
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY(d.labelShown());
        seen << d.labelText();
        d.advance(200); // 表示時間 100 + 表示間隔 100
    }
    QCOMPARE(seen, expected);
}

// The size is counted up before an item is shown, so a range from 10 to 12 starts with 11, reaches
// 12, and returns to 10. When the minimum lies above the maximum, each item gets the maximum.
void tst_Display::fontSizes_data()
{
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("10 to 12 cycles") << "10" << "12" << QList<double>{11, 12, 10, 11, 12, 10};
    QTest::newRow("max below min stays at max") << "12" << "10" << QList<double>{10, 10, 10, 10};
    QTest::newRow("equal bounds") << "15" << "15" << QList<double>{15, 15, 15};
}

// Reads the size from the window's state and also from the label's font at each item. The second
// check matters because a size that is counted but not handed to the widget would pass the first.
void tst_Display::fontSizes()
{
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QList<double>, expected);
    DisplayFixture d;
    Part p = items({"A", "B"});
    p.insert(QStringLiteral("文字ｻｲｽﾞMIN"), min);
    p.insert(QStringLiteral("文字ｻｲｽﾞMAX"), max);
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    d.open();
    d.advance(1000);
    QList<double> seen;
    for (int i = 0; i < expected.size(); ++i) {
        seen << VLQ_M()->state().FONT_SIZE;
        QCOMPARE(VLQ_M()->Label1Widget()->font().pointSizeF(), VLQ_M()->state().FONT_SIZE);
        d.advance(200);
    }
    QCOMPARE(seen, expected);
}

// The label's width follows the byte length of the text in a Japanese double-byte encoding, not
// the number of characters: full-width letters count two, ASCII and half-width katakana count one.
// With size 20 a byte is 220 twips wide, so ab gives 440.
void tst_Display::labelSizeFromByteLength()
{
    DisplayFixture d;
    Part p = items({QStringLiteral("ｱｲｳ"), QStringLiteral("あいうえお"), QStringLiteral("ab")});
    p.insert(QStringLiteral("文字ｻｲｽﾞMIN"), QStringLiteral("20"));
    p.insert(QStringLiteral("文字ｻｲｽﾞMAX"), QStringLiteral("20"));
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    Form1 *f = d.open();
    d.advance(1000);
    QCOMPARE(d.labelText(), QStringLiteral("あいうえお"));
    QCOMPARE(f->label1().width, 2200.0); // 10 bytes x 22 x 20 / 2
    // The height depends on the letter size alone: 22 x 20.
    QCOMPARE(f->label1().height, 440.0);
    d.advance(200);
    QCOMPARE(d.labelText(), QStringLiteral("ab"));
    QCOMPARE(f->label1().width, 440.0);
    d.advance(200);
    QCOMPARE(d.labelText(), QStringLiteral("ｱｲｳ")); // half-width katakana count one byte
    QCOMPARE(f->label1().width, 660.0);
    // Drawn in a Japanese font that has the glyphs (no empty boxes).
    const QFont font = f->Label1Widget()->font();
    // QFontInfo tells which font was really found, while QFont only holds the one asked for.
    // Checking the QFont would pass even if the system had put another font in its place.
    QVERIFY2(QFontInfo(font).family().startsWith(QStringLiteral("IPA")),
             qPrintable(QFontInfo(font).family()));
    const QRawFont raw = QRawFont::fromFont(font);
    for (const QChar c : QStringLiteral("ｱｲｳあいう漢"))
        QVERIFY(raw.supportsCharacter(c));
}

// Texts that Qt could take for markup. Each has to appear letter by letter.
void tst_Display::itemsAreDrawnAsTheirCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bold and red") << QStringLiteral("<b>B</b><font color=red>RED</font>");
    QTest::newRow("picture") << QStringLiteral("<img src=\"Velquin.BMP\">");
    QTest::newRow("entity") << QStringLiteral("&lt;b&gt;");
}

// An item's text comes from the database and may contain tags or entities. The text under test is
// the second item, which is the first to be shown. The sample media are copied so that the file in
// the img row exists, and a label that did read the tag would have a picture to draw.
void tst_Display::itemsAreDrawnAsTheirCharacters()
{
    QFETCH(QString, text);
    DisplayFixture d;
    d.sb.copySampleMedia();
    d.addPart(QStringLiteral("P"), items({QStringLiteral("A"), text}));
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    d.open();
    d.advance(1000);
    QVERIFY(d.labelShown());
    QCOMPARE(d.labelText(), text);
    // Comparing text() is not enough, since it returns the source string even when the label draws
    // it as rich text. The helper looks at the widget itself and returns a description of what it
    // found, or an empty string.
    const QString seen = test::markupSeenIn(VLQ_M()->Label1Widget());
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
}

// Each coordinate is the random number times 10000, rounded, modulo the free space. For the first
// row the free width is 6375 - 2200 = 4175 and 5000 mod 4175 is 825; the free height is 6285 - 440
// = 5845, and 2500 stays as it is.
void tst_Display::textPlacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r2");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    // Outer size 6435 x 6345 twips; the offscreen frame takes 2 pixels on each side,
    // leaving a client area of 6375 x 6285. Size 20.
    QTest::newRow("fits") << QStringLiteral("あいうえお") << 0.5 << 0.25 << 825.0 << 2500.0;
    // The products are 0.5 and 3.5. Rounding halves to the even neighbour gives 0 and 4, where
    // rounding them up would give 1 for the left edge.
    QTest::newRow("halves round to even") << QStringLiteral("あいうえお") << 0.00005 << 0.00035
                                           << 0.0 << 4.0;
    // 20 full-width characters are 8800 twips wide: 5000 mod -2425 is 150.
    QTest::newRow("wider than the window")
        << QStringLiteral("あいうえおかきくけこさしすせそたちつてと") << 0.5 << 0.99 << 150.0
        << 4055.0;
}

// Both items carry the same text, so it does not matter which one comes first. The two random
// numbers are set after open() and just before the first item; the first serves the left edge and
// the second the top.
void tst_Display::textPlacement()
{
    QFETCH(QString, text);
    QFETCH(double, r1);
    QFETCH(double, r2);
    QFETCH(double, left);
    QFETCH(double, top);
    DisplayFixture d;
    Part p = items({text, text});
    p.insert(QStringLiteral("文字ｻｲｽﾞMIN"), QStringLiteral("20"));
    p.insert(QStringLiteral("文字ｻｲｽﾞMAX"), QStringLiteral("20"));
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    Form1 *f = d.open();
    QCOMPARE(f->Width(), 6435.0);
    // A pixel is 15 twips. The frame takes 2 pixels on each of two sides, which is 60 twips, and
    // 6435 - 60 = 6375. The expected positions in the rows depend on these two sizes.
    QCOMPARE(f->ScaleWidth(), 6375.0);
    QCOMPARE(f->ScaleHeight(), 6285.0);
    d.sb.sim->setRandomValues({r1, r2});
    d.advance(1000);
    QVERIFY(d.labelShown());
    QCOMPARE(f->label1().left, left);
    QCOMPARE(f->label1().top, top);
}

// A picture is centred by the window's outer size, not its client area: 6000 / 2 - 3000 / 2 =
// 1500. The vertical position also takes the offset of -140 that the fixture sets.
void tst_Display::picturePlacement()
{
    DisplayFixture d;
    d.sb.copySampleMedia();
    Part p = items({QStringLiteral("A"), QStringLiteral("Velquin.BMP")});
    // This flag marks item 1 as a picture, so its text is read as a file name. The size columns of
    // the same index give the box in twips.
    p.insert(schema::pictureColumn(1), QStringLiteral("1"));
    p.insert(schema::widthColumn(1), QStringLiteral("3000"));
    p.insert(schema::heightColumn(1), QStringLiteral("2000"));
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    d.exec(QStringLiteral("UPDATE 設定 SET WIDTH = '6000', HEIGHT = '5000'"));
    Form1 *f = d.open();
    d.advance(1000);
    QVERIFY(d.pictureShown());
    // The label and the picture share one item cycle, so only one of them may be in view at a
    // time.
    QVERIFY(!d.labelShown());
    QCOMPARE(f->picture1().left, 1500.0);
    QCOMPARE(f->picture1().top, 1360.0); // 5000 / 2 - 2000 / 2 - 140
    QCOMPARE(f->picture1().width, 3000.0);
    QCOMPARE(f->picture1().height, 2000.0);
    QVERIFY(!f->Picture1Widget()->picture().isNull());
    d.advance(100);
    QVERIFY(!d.pictureShown()); // hidden for the interval
}

// Files that cannot be read as a picture leave the last good picture in the box and raise no
// dialog. The item still takes its turn and its time, so the rhythm of the message does not
// change.
void tst_Display::missingPictureKeepsPrevious()
{
    DisplayFixture d;
    d.sb.copySampleMedia();
    QFile::remove(d.sb.path(QStringLiteral("broken.bmp")));
    QFile broken(d.sb.path(QStringLiteral("broken.bmp")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // A named pipe without a writer would block the program in its open.
    QCOMPARE(::mkfifo(QFile::encodeName(d.sb.path(QStringLiteral("pipe.bmp"))).constData(), 0600),
             0);
    // A directory can exist under a name that ends like a picture. It has to be treated as
    // unreadable, just as a damaged file is.
    QVERIFY(QDir(d.sb.path()).mkdir(QStringLiteral("folder.bmp")));
    Part p = items({QStringLiteral("missing.bmp"), QStringLiteral("Velquin.BMP"),
                    QStringLiteral("broken.bmp"), QStringLiteral("pipe.bmp"),
                    QStringLiteral("folder.bmp")});
    for (int i = 0; i < 5; ++i)
        p.insert(schema::pictureColumn(i), QStringLiteral("1"));
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    Form1 *f = d.open();
    d.advance(1000);
    // The second item comes first, and it is the one good file. That makes it the picture which
    // the four bad ones have to leave in place.
    const QImage first = f->Picture1Widget()->picture();
    QVERIFY(!first.isNull());
    // The order follows the item list from index 2, and missing.bmp comes last because the list
    // wraps to index 0.
    for (const char *item : {"broken.bmp", "pipe.bmp", "folder.bmp", "missing.bmp"}) {
        d.advance(200);
        QVERIFY2(d.pictureShown(), item);
        QVERIFY2(f->Picture1Widget()->picture() == first, item);
    }
    QVERIFY(d.sb.dialogs.shown.isEmpty());
}

// The file's size and modification time decide whether it is decoded again. In the first row the
// content changes but neither of the two does, so the old red picture stays; that is the agreed
// result, not an oversight.
void tst_Display::pictureDecodedAgainOnlyWhenChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("same size and time: not read again") << "same" << QColor(Qt::red);
    QTest::newRow("newer") << "newer" << QColor(Qt::blue);
    QTest::newRow("other size") << "size" << QColor(Qt::blue);
}

void tst_Display::pictureDecodedAgainOnlyWhenChanged()
{
    QFETCH(QString, change);
    QFETCH(QColor, shown);
    DisplayFixture d;
    const QString file = d.sb.path(QStringLiteral("P.bmp"));
    // A fixed time in the past lets both writes carry the same stamp, or one that differs by an
    // exact amount. With the real time of writing, the case of an unchanged time could not be set
    // up.
    const QDateTime then = QDateTime::currentDateTime().addSecs(-100);
    // Saves a picture of one colour and then sets the file's time. ReadWrite keeps the content,
    // where WriteOnly alone would empty the file, and setFileTime() needs an open file.
    auto write = [&](QColor color, int width, const QDateTime &when) {
        QImage image(width, 20, QImage::Format_RGB32);
        image.fill(color);
        QVERIFY(image.save(file, "BMP"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    write(Qt::red, 20, then);
    Part p = items({QStringLiteral("P.bmp")});
    p.insert(schema::pictureColumn(0), QStringLiteral("1"));
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    Form1 *f = d.open();
    d.advance(1000);
    QVERIFY(d.pictureShown());
    QCOMPARE(f->Picture1Widget()->picture().pixelColor(0, 0), QColor(Qt::red));

    // At equal width both pictures give files of equal length, since BMP stores them without
    // compression here. A width of 24 makes each row longer and so changes the file size while the
    // time stays as before.
    write(Qt::blue, change == QStringLiteral("size") ? 24 : 20,
          change == QStringLiteral("newer") ? then.addSecs(10) : then);
    d.advance(200); // the same item again
    QVERIFY(d.pictureShown());
    QCOMPARE(f->Picture1Widget()->picture().pixelColor(0, 0), shown);
}

namespace {

// A picture of colours that differ at every pixel, so a shifted or cut part shows.
QImage pattern(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    // Painted in ARGB32 first, so that setPixel() stores the exact values, and then converted.
    // Neighbours in a row differ by 7 in red and neighbours in a column by 5 in green, so a shift
    // by one pixel is noticed. Alpha varies only when the caller asks for ARGB32.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7) & 0xff, (y * 5) & 0xff, (x ^ y) & 0xff,
                                       format == QImage::Format_ARGB32 ? (x + y) & 0xff : 0xff));
    return format == QImage::Format_Indexed8
               ? image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
               : image.convertToFormat(format);
}

} // namespace

// The next picture is prepared from the moment the current one appears, so it has the item's 100
// ms plus the interval. With an interval of 200 a decode of 300 ms is just in time, and one of 450
// ms comes 450 - 300 = 150 ms late.
void tst_Display::pictureTimeCountsFromShow_data()
{
    QTest::addColumn<int>("decodeMs");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("lateBy"); // onset after the first, beyond the interval
    QTest::newRow("decoded within the item and the interval") << 150 << 200 << 0;
    QTest::newRow("just within") << 300 << 200 << 0;
    QTest::newRow("longer than the item and the interval") << 450 << 200 << 150;
    QTest::newRow("a short interval") << 20 << 1 << 0;
}

// A slow decode may delay when a picture appears, but must not shorten or lengthen its time on
// screen. The observer records each show and hide with its simulated time, and the checks compare
// the distances between them.
void tst_Display::pictureTimeCountsFromShow()
{
    QFETCH(int, decodeMs);
    QFETCH(int, interval);
    QFETCH(int, lateBy);
    DisplayFixture d;
    Part p;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("P%1.bmp").arg(i);
        // Three files of different width, so that each of the three shows under test needs a
        // decode of its own and none can reuse an earlier result.
        QVERIFY(pattern(QSize(60 + i, 40)).save(d.sb.path(name), "BMP"));
        p.insert(schema::itemColumn(i), name);
        p.insert(schema::pictureColumn(i), QStringLiteral("1"));
    }
    p.insert(QStringLiteral("表示時間"), QStringLiteral("100"));
    p.insert(QStringLiteral("表示間隔"), QString::number(interval));
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    QList<QPair<double, bool>> changes;
    // Declared after d and changes, so the callbacks that refer to them are taken out of the
    // context before either is destroyed.
    const ScopedAppContext watched(test::changedContext([&](AppContext &c) {
        // Every picture is a new file: each takes its decode.
        c.onDecode = [&](const QString &) { d.sb.sim->spend(decodeMs); };
        c.itemObserver = [&](bool shown) { changes.append({d.now(), shown}); };
    }));
    d.open();
    d.advance(3000);
    QVERIFY2(changes.size() >= 6, qPrintable(QString::number(changes.size())));
    // Entries come in pairs, a show at an even index and its hide at the next. The hide follows
    // after 100 ms in every row, also when the decode of the next picture takes 450 ms.
    for (int i = 0; i + 1 < 6; i += 2) {
        QVERIFY(changes.at(i).second && !changes.at(i + 1).second);
        QCOMPARE(changes.at(i + 1).first - changes.at(i).first, 100.0);
    }
    // The first one waits for its decode; the next were made ready meanwhile.
    QCOMPARE(changes.at(0).first, 1000.0 + decodeMs);
    // Measured from a hide to the next show. In the late row this is 200 + 150 = 350 ms; in the
    // others it is exactly the interval.
    for (int i = 2; i < 6; i += 2)
        QCOMPARE(changes.at(i).first - changes.at(i - 1).first, double(interval + lateBy));
}

// One row for each kind of background, since each causes repaints in its own way and could hold
// back the item times differently.
void tst_Display::slowRepaintsKeepItemTimes_data()
{
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("step");
    QTest::newRow("spirals") << "0" << "254";
    QTest::newRow("circles") << "1" << "254";
    QTest::newRow("flashing background") << "2" << "50";
}

// Time spent in painting passes on the simulated clock too, so timers can come due late. The test
// demands exact distances of 100 and 203 ms between changes, which fails if delays add up from one
// item to the next.
void tst_Display::slowRepaintsKeepItemTimes()
{
    // Each repaint of the window takes 6 ms (a slow screen): the items keep their times.
    QFETCH(QString, disc);
    QFETCH(QString, step);
    DisplayFixture d;
    Part p = items({"A", "B"});
    p.insert(QStringLiteral("ﾃﾞｨｽｸ種別"), disc);
    p.insert(QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔"), step);
    p.insert(QStringLiteral("渦1色"), QStringLiteral("255"));
    p.insert(QStringLiteral("渦2色"), QStringLiteral("16711680"));
    p.insert(QStringLiteral("表示時間"), QStringLiteral("100"));
    p.insert(QStringLiteral("表示間隔"), QStringLiteral("203"));
    // An odd interval makes a full round of 303 ms, so the changes do not keep falling on the same
    // ms of the 50 ms background rhythm.
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    QList<QPair<double, bool>> changes;
    std::optional<ScopedAppContext> watched;
    watched.emplace(test::changedContext(
        [&](AppContext &c) { c.itemObserver = [&](bool shown) { changes.append({d.now(), shown}); }; }));
    Form1 *f = d.open();
    // Charges 6 ms to the simulated clock at each paint event and counts it. Returning false lets
    // the window go on to paint as usual.
    struct SlowPaint final : QObject
    {
        SimRuntime *sim;
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint) {
                sim->spend(6);
                ++paints;
            }
            return false;
        }
    } slow;
    slow.sim = d.sb.sim.get();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->installEventFilter(&slow);
    // Repaints run whenever the event loop gets a turn, at any ms.
    while (d.now() < 4000) {
        // Steps of 1 ms with the posted events delivered after each, so a requested repaint runs
        // right away and can fall at any point of the item cycle.
        d.advance(1);
        QCoreApplication::sendPostedEvents();
    }
    f->removeEventFilter(&slow);
    // Ends the recording before the list is examined.
    watched.reset();
    // Guards against an empty success: without enough repaints the item times would be kept for
    // want of any delay. About ten rounds of 303 ms fit between 1000 and 4000 ms, hence at least
    // 18 changes.
    QVERIFY2(slow.paints > 50, qPrintable(QString::number(slow.paints)));
    QVERIFY2(changes.size() >= 18, qPrintable(QString::number(changes.size())));
    for (qsizetype i = 0; i + 1 < changes.size(); ++i) {
        // Changes alternate and begin with a show, so even indexes are shows. Two shows in a row
        // would mean that two item cycles are running.
        QCOMPARE(changes.at(i).second, i % 2 == 0);
        const double expected = changes.at(i).second ? 100 : 203;
        QVERIFY2(changes.at(i + 1).first - changes.at(i).first == expected,
                 qPrintable(QStringLiteral("change %1 at %2, the one before at %3")
                                .arg(i + 1)
                                .arg(changes.at(i + 1).first)
                                .arg(changes.at(i).first)));
    }
}

// Timeline: A appears at 1000 ms and the decode of P.bmp begins, which is the next item of X. X
// ends at 1150 ms, before P.bmp would appear at 1200. Y then starts with the same file, now blue,
// so the prepared red picture must not be used.
void tst_Display::stalePreparationNotShown()
{
    // A picture made ready in one step whose file changed before the next step shows it.
    DisplayFixture d;
    const QString file = d.sb.path(QStringLiteral("P.bmp"));
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(file, "BMP"));
    Part x = items({QStringLiteral("P.bmp"), QStringLiteral("A")});
    x.insert(schema::pictureColumn(0), QStringLiteral("1"));
    d.addPart(QStringLiteral("X"), x);
    Part y = items({QStringLiteral("B"), QStringLiteral("P.bmp")});
    y.insert(schema::pictureColumn(1), QStringLiteral("1"));
    d.addPart(QStringLiteral("Y"), y);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("X"), QStringLiteral("1150")},
                                        {QStringLiteral("Y"), QStringLiteral("60000")}});
    const ScopedAppContext slowDecodes(
        test::changedContext([&](AppContext &c) { c.onDecode = [&](const QString &) { d.sb.sim->spend(400); }; }));
    Form1 *f = d.open();
    d.advance(1000); // A shows; P's decode runs
    QVERIFY(d.labelShown());
    QCOMPARE(d.labelText(), QStringLiteral("A"));
    QImage blue(20, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(file, "BMP"));
    QFile touched(file);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    // Both pictures have the same size in bytes, so the file's time is the one sign of the change.
    // It is set 10 s ahead to be clearly different, even on a file system with coarse time stamps.
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(10),
                                QFileDevice::FileModificationTime));
    touched.close();
    // Each poll moves simulated time by 10 ms, while the limit of 60000 ms counts real time. A
    // fixed advance would have to know how long the restart and the new decode take together.
    QTRY_VERIFY_WITH_TIMEOUT((d.advance(10), d.pictureShown()), 60000);
    QCOMPARE(f->Picture1Widget()->picture().pixelColor(0, 0), QColor(Qt::blue));
}

// Pictures larger and smaller than the box of 200 x 133 pixels in each direction, and formats that
// need a conversion or let the background through.
void tst_Display::picturePixels_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("kind");
    QTest::newRow("larger than the box") << QSize(400, 300) << int(QImage::Format_RGB32) << "BMP";
    QTest::newRow("smaller") << QSize(50, 40) << int(QImage::Format_RGB32) << "BMP";
    QTest::newRow("wider, lower") << QSize(400, 50) << int(QImage::Format_RGB32) << "BMP";
    QTest::newRow("narrower, higher") << QSize(50, 400) << int(QImage::Format_RGB32) << "BMP";
    QTest::newRow("palette") << QSize(400, 300) << int(QImage::Format_Indexed8) << "PNG";
    QTest::newRow("transparent") << QSize(400, 300) << int(QImage::Format_ARGB32) << "PNG";
    QTest::newRow("JPEG") << QSize(401, 299) << int(QImage::Format_RGB32) << "JPG";
}

void tst_Display::picturePixels()
{
    // What the box shows is the top-left part of the whole picture, pixel for pixel.
    QFETCH(QSize, picture);
    QFETCH(int, format);
    QFETCH(QString, kind);
    DisplayFixture d;
    const QString file = d.sb.path(QStringLiteral("P.") + kind);
    QVERIFY(pattern(picture, QImage::Format(format)).save(file, qPrintable(kind)));
    Part p = items({QStringLiteral("P.") + kind});
    p.insert(schema::pictureColumn(0), QStringLiteral("1"));
    p.insert(schema::widthColumn(0), QStringLiteral("3000"));
    p.insert(schema::heightColumn(0), QStringLiteral("2000"));
    // The colour behind the picture is pure green. Where the picture is smaller than the box, or
    // transparent, this colour has to show.
    p.insert(schema::colorColumn(4), QString::number(0x00ff00));
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    Form1 *f = d.open();
    d.advance(1000);
    QVERIFY(d.pictureShown());
    PictureBox *box = f->Picture1Widget();
    // 3000 twips are 200 pixels, and 2000 / 15 = 133.3 is cut to 133.
    QCOMPARE(box->size(), QSize(200, 133));
    // The expected image is built from the saved file, not from the pattern in memory. JPEG loses
    // detail when it is written, so only a second decode of the same file can match pixel for
    // pixel. The block ends the painter before the image is read.
    QImage expected(box->size(), QImage::Format_RGB32);
    {
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), QColor(0, 255, 0));
        painter.drawImage(QPoint(0, 0), QImage(file));
    }
    QCOMPARE(box->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
}

// Looks at the window once per ms, so the recorded times are exact. One round is 250 + 700 = 950
// ms, which gives shows at 1000, 1950 and 2900 ms and a hide 250 ms after each.
void tst_Display::itemTiming()
{
    // An item stays SHOW_TIME on screen, then the window shows none for SHOW_INTERVAL.
    DisplayFixture d;
    Part p = items({"A", "B"});
    p.insert(QStringLiteral("表示時間"), QStringLiteral("250"));
    p.insert(QStringLiteral("表示間隔"), QStringLiteral("700"));
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    d.open();
    QList<QPair<double, bool>> changes;
    bool shown = false;
    for (int t = 0; t < 4000; ++t) {
        d.advance(1);
        if (d.labelShown() != shown) {
            shown = d.labelShown();
            changes.append({d.now(), shown});
        }
    }
    const QList<QPair<double, bool>> expected = {
        {1000, true}, {1250, false}, {1950, true}, {2200, false}, {2900, true}, {3150, false}};
    QCOMPARE(changes.mid(0, expected.size()), expected);
}

// Zero has a special meaning for each of the two times. A display time of 0 keeps the first item
// up, and an interval of 0 brings no second item after the first is hidden. Blank text is read as
// 0.
void tst_Display::zeroTimes_data()
{
    QTest::addColumn<QString>("showTime");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("itemsSeen");
    QTest::addColumn<bool>("stillShown");
    QTest::newRow("display time 0: the first item stays") << "0" << "100" << 1 << true;
    QTest::newRow("interval 0: one item only") << "100" << "0" << 1 << false;
    QTest::newRow("blank interval reads as 0") << "100" << " " << 1 << false;
}

// Counts changes from hidden to shown over 30 s. Items stay up for 100 ms or for good, so a look
// every 10 ms cannot miss one.
void tst_Display::zeroTimes()
{
    QFETCH(QString, showTime);
    QFETCH(QString, interval);
    QFETCH(int, itemsSeen);
    QFETCH(bool, stillShown);
    DisplayFixture d;
    Part p = items({"A", "B", "C"});
    p.insert(QStringLiteral("表示時間"), showTime);
    p.insert(QStringLiteral("表示間隔"), interval);
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    d.open();
    int seen = 0;
    bool shown = false;
    for (int t = 0; t < 30000; t += 10) {
        d.advance(10);
        if (d.labelShown() && !shown)
            ++seen;
        shown = d.labelShown();
    }
    QCOMPARE(seen, itemsSeen);
    QCOMPARE(d.labelShown(), stillShown);
}

// The caption is set as the first item appears, one second after the start at noon, so it reads
// 12:00:01. The plain text ends with a blank because the part after the date is empty.
void tst_Display::captionCarriesVersionAndDate_data()
{
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain") << "0" << QStringLiteral("Velquin_100 V980628 (06-28-1998 12:00:01) ");
    // At noon the sample schedule plays 強壮剤.
    QTest::newRow("schedule mode")
        << "1" << QStringLiteral("強壮剤 V980628 (06-28-1998 12:00:01) ｽｹｼﾞｭｰﾙ実行");
}

void tst_Display::captionCarriesVersionAndDate()
{
    QFETCH(QString, schedule);
    QFETCH(QString, caption);
    DisplayFixture d;
    d.exec(QStringLiteral("UPDATE 設定 SET SCHEDULE = ?"), {schedule});
    Form1 *f = d.open();
    // The extra 2 ms cover the schedule check and the restart that follows it in schedule mode.
    // Without them the first item would not have appeared there yet.
    d.advance(1002); // in schedule mode the first check restarts the display first
    QCOMPARE(f->windowTitle(), caption);
}

// The steps take 15, 15 and 30 s and then start over. Changes are therefore due near 15, 30, 60,
// 75 and 90 s, and the next one near 120 s lies beyond the 119 s watched, which leaves exactly six
// entries.
void tst_Display::stepsFollowTheirTimes()
{
    DisplayFixture d;
    for (const char *t : {"S1", "S2", "S3"})
        d.addPart(QString::fromLatin1(t), items({QString::fromLatin1(t)}));
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("S1"), QStringLiteral("15000")},
                                        {QStringLiteral("S2"), QStringLiteral("15000")},
                                        {QStringLiteral("S3"), QStringLiteral("30000")}});
    d.open();
    QCOMPARE(VLQ_M()->state().STEP_COUNT, 3);
    QList<QPair<double, QString>> changes{{0, G.PART_TITLE}};
    for (int t = 0; t < 119000; t += 1) {
        d.advance(1);
        if (G.PART_TITLE != changes.last().second)
            changes.append({d.now(), G.PART_TITLE});
    }
    QStringList order;
    for (const auto &c : changes)
        order << c.second;
    QCOMPARE(order, (QStringList{"S1", "S2", "S3", "S1", "S2", "S3"}));
    // Each step lasts its time; the restart after a change adds a millisecond.
    const double lengths[] = {15000, 15000, 30000, 15000, 15000};
    for (int i = 0; i < 5; ++i) {
        const double measured = changes.at(i + 1).first - changes.at(i).first;
        // No step may be shorter than its time. The upper bound of 2 ms leaves room for the
        // restart and for looking once per ms.
        QVERIFY2(measured >= lengths[i] && measured <= lengths[i] + 2,
                 qPrintable(QStringLiteral("step %1 lasted %2 ms").arg(i).arg(measured)));
    }
    // Items are shown again after each restart.
    QVERIFY(d.labelShown() || VLQ_M()->state().SHOW_BUSY == 0);
}

// A step change works in two stages. First the stop flag is raised and the item cycle and the
// drawing loop leave by themselves; then Timer8 waits until both busy marks are zero, clears the
// flag and starts the other timers. Starting earlier would leave an old loop running beside the
// new one.
void tst_Display::restartWaitsForBothLoops()
{
    DisplayFixture d;
    Part first = items({"A", "B"});
    first.insert(QStringLiteral("表示時間"), QStringLiteral("0")); // the item stays up
    d.addPart(QStringLiteral("S1"), first);
    d.addPart(QStringLiteral("S2"), items({"X", "Y"}));
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("S1"), QStringLiteral("5000")},
                                        {QStringLiteral("S2"), QStringLiteral("5000")}});
    Form1 *f = d.open();
    d.advance(4999);
    QVERIFY(d.labelShown());
    QCOMPARE(VLQ_M()->state().SHOW_BUSY, 1);
    QCOMPARE(VLQ_M()->state().DRAW_BUSY, 1);

    d.advance(1); // the step changes while the item is on screen
    QCOMPARE(G.PART_TITLE, QStringLiteral("S2"));
    QCOMPARE(VLQ_M()->state().STOP_FLAG, 1);
    // The item of S1 would stay up without limit, so the cycle can only have ended because it
    // noticed the flag.
    QCOMPARE(VLQ_M()->state().SHOW_BUSY, 0); // both loops saw the stop and returned
    QCOMPARE(VLQ_M()->state().DRAW_BUSY, 0);
    QVERIFY(f->Timer8.enabled());

    // Were a loop still running, the restart would wait for it.
    VLQ_M()->state().DRAW_BUSY = 1;
    d.advance(5);
    QCOMPARE(VLQ_M()->state().STOP_FLAG, 1);
    QVERIFY(!f->Timer1.enabled());
    QVERIFY(f->Timer8.enabled());
    VLQ_M()->state().DRAW_BUSY = 0;
    d.advance(1);
    QCOMPARE(VLQ_M()->state().STOP_FLAG, 0);
    QVERIFY(f->Timer1.enabled());
    QVERIFY(f->Timer2.enabled());
    QVERIFY(f->Timer7.enabled());
    QVERIFY(!f->Timer8.enabled());
    d.advance(1000);
    QVERIFY(d.labelShown());
    // The new step begins with its second item, as every fresh start does, so nothing of the
    // position in S1 was carried over.
    QCOMPARE(d.labelText(), QStringLiteral("Y"));
}

void tst_Display::escapeStopsEverything_data()
{
    QTest::addColumn<QString>("disc");
    QTest::newRow("spirals") << "0";
    QTest::newRow("circles") << "1";
    QTest::newRow("flashing background") << "2";
}

// The step time of 2000 ms and the sound period of 500 ms are short, so in the 10 s after the key
// press several step changes, sounds and items would come if anything were still running.
void tst_Display::escapeStopsEverything()
{
    QFETCH(QString, disc);
    DisplayFixture d;
    Part p = items({"A", "B"});
    p.insert(QStringLiteral("ﾃﾞｨｽｸ種別"), disc);
    p.insert(QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔"), QStringLiteral("50"));
    p.insert(QStringLiteral("渦1色"), QStringLiteral("255"));
    p.insert(QStringLiteral("渦2色"), QStringLiteral("16711680"));
    p.insert(QStringLiteral("音"), QStringLiteral("U_θ.WAV"));
    p.insert(QStringLiteral("演奏間隔"), QStringLiteral("500"));
    d.addPart(QStringLiteral("P1"), p);
    d.addPart(QStringLiteral("P2"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P1"), QStringLiteral("2000")},
                                        {QStringLiteral("P2"), QStringLiteral("2000")}});
    Form1 *f = d.open();
    d.advance(1200);
    QVERIFY(!RecordingPlayer::plays.isEmpty());
    QVERIFY(d.labelShown());
    // Kept as a base value, since the test is about the one close that the key causes.
    const int closes = RecordingPlayer::closes;

    QTest::keyClick(f, Qt::Key_Escape);
    QVERIFY(f->isPaused());
    QCOMPARE(RecordingPlayer::closes, closes + 1); // the sound that plays stops
    // Surface, background colour and number of plays as they stand right after the key. All three
    // are compared every 100 ms and have to stay the same.
    const QImage still = f->surface();
    const long long back = f->BackColor();
    const qsizetype plays = RecordingPlayer::plays.size();
    for (int i = 0; i < 100; ++i) {
        d.advance(100);
        QVERIFY2(!d.labelShown(), "an item is on screen");
        QCOMPARE(f->surface(), still);
        QCOMPARE(f->BackColor(), back);
        QCOMPARE(RecordingPlayer::plays.size(), plays);
        QCOMPARE(G.PART_TITLE, QStringLiteral("P1")); // no step change either
    }
    QCOMPARE(f->state().SHOW_BUSY, 0);
    QCOMPARE(f->state().DRAW_BUSY, 0);
    // Beside the busy marks the counters of running loops must be zero. The marks could read 0
    // while a second loop is still on the stack.
    QCOMPARE(f->itemCycles(), 0);
    QCOMPARE(f->drawLoops(), 0);
}

// The first sound comes after one full period, not at the start, so 13 s at a period of 4000 ms
// hold three. The blanks around the file name in the first row have to be removed before the name
// reaches the player.
void tst_Display::soundRepeatsAtItsPeriod_data()
{
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QList<double>>("times");
    QTest::newRow("every 4 s") << QStringLiteral(" U_θ.WAV ") << "4000"
                               << QList<double>{4000, 8000, 12000};
    QTest::newRow("period 0 plays nothing") << QStringLiteral("U_θ.WAV") << "0" << QList<double>{};
    QTest::newRow("no file plays nothing") << QStringLiteral("") << "1000" << QList<double>{};
}

void tst_Display::soundRepeatsAtItsPeriod()
{
    QFETCH(QString, sound);
    QFETCH(QString, period);
    QFETCH(QList<double>, times);
    DisplayFixture d;
    Part p = items({"A", "B"});
    p.insert(QStringLiteral("音"), sound);
    p.insert(QStringLiteral("演奏間隔"), period);
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    d.open();
    // The player is opened once at the load, also when the component message has no sound or a
    // period of 0.
    QCOMPARE(RecordingPlayer::opens, 1);
    d.advance(13000);
    QList<double> seen;
    for (const auto &play : RecordingPlayer::plays) {
        seen << play.first;
        QCOMPARE(play.second, QStringLiteral("U_θ.WAV"));
    }
    QCOMPARE(seen, times);
}

// Left and top are judged separately, and a value outside 0 to 12000 becomes 0 without touching
// the other. The limit itself is still accepted: 12000 stays, and 12015, one pixel more, does not.
void tst_Display::geometryFromSettings_data()
{
    // The offscreen screen is 800 x 800 pixels: 12000 x 12000 twips.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<double>("expectedLeft");
    QTest::addColumn<double>("expectedTop");
    QTest::newRow("stored") << "300" << "450" << 300.0 << 450.0;
    QTest::newRow("negative left") << "-300" << "450" << 0.0 << 450.0;
    QTest::newRow("top below the screen") << "300" << "12015" << 300.0 << 0.0;
    QTest::newRow("at the screen's edge") << "12000" << "12000" << 12000.0 << 12000.0;
    QTest::newRow("left beyond the screen") << "12015" << "15" << 0.0 << 15.0;
    QTest::newRow("blanks around the digits") << " 600 " << " 750" << 600.0 << 750.0;
}

void tst_Display::geometryFromSettings()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(double, expectedLeft);
    QFETCH(double, expectedTop);
    DisplayFixture d;
    // The size is fixed and valid here, so that only the position varies between the rows.
    d.exec(QStringLiteral("UPDATE 設定 SET S_LEFT = ?, S_TOP = ?, WIDTH = '7500', HEIGHT = '6000'"),
           {left, top});
    Form1 *f = d.open();
    QCOMPARE(f->Left(), expectedLeft);
    QCOMPARE(f->Top(), expectedTop);
    QCOMPARE(f->Width(), 7500.0);
    QCOMPARE(f->Height(), 6000.0);
    // The button sits in the bottom-right corner of the client area.
    QCOMPARE(f->command2().left, f->ScaleWidth() - 615);
    QCOMPARE(f->command2().top, f->ScaleHeight() - 375);
}

// Sizes that would give no window, one without room for its button, or one larger than the screen.
// The value of eleven digits divided by 15 is still beyond the range of a 32-bit pixel count, so
// it has to be limited before it is converted.
void tst_Display::storedSizeKeptUsable_data()
{
    // The offscreen screen is 800 x 800 pixels: 12000 x 12000 twips, all of it free.
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("negative") << "-500"
                              << "-300";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("larger than the screen") << "9999999"
                                            << "9999999";
    QTest::newRow("beyond any pixel count") << "6435"
                                            << "99999999999";
    QTest::newRow("one side too small") << "7500"
                                        << "100";
}

// Checks bounds rather than exact sizes, then closes and opens again. What the program saves has
// to be a size that it accepts unchanged, otherwise the window would alter its size at every
// start.
void tst_Display::storedSizeKeptUsable()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    DisplayFixture d;
    d.exec(QStringLiteral("UPDATE 設定 SET S_LEFT = '0', S_TOP = '0', WIDTH = ?, HEIGHT = ?"),
           {width, height});
    Form1 *f = d.open();
    // The 設定 button fits in the client area, and the window in the screen.
    QVERIFY2(f->ScaleWidth() >= 615 && f->ScaleHeight() >= 375,
             qPrintable(QStringLiteral("%1 x %2").arg(f->ScaleWidth()).arg(f->ScaleHeight())));
    QVERIFY(f->command2().left >= 0 && f->command2().top >= 0);
    QVERIFY2(f->Width() <= 12000 && f->Height() <= 12000,
             qPrintable(QStringLiteral("%1 x %2").arg(f->Width()).arg(f->Height())));
    QVERIFY(f->surface().width() <= 800 && f->surface().height() <= 800);

    // What was shown is saved, and comes back as it was.
    const double shownWidth = f->Width(), shownHeight = f->Height();
    f->close();
    QCOMPARE(test::rawRows(d.sb.path(QStringLiteral("Velquin.MDB")),
                           QStringLiteral("SELECT WIDTH, HEIGHT FROM 設定")),
             (QList<QStringList>{{QString::number(shownWidth), QString::number(shownHeight)}}));
    // Lets the closed window be deleted before the next one is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = d.open();
    QCOMPARE(f->Width(), shownWidth);
    QCOMPARE(f->Height(), shownHeight);
}

// Closing the display ends the program once, closes the sound, and stores position and size in
// twips. The schedule mode and the chosen message in the same row keep their values.
void tst_Display::closeSavesGeometryAndEnds()
{
    DisplayFixture d;
    Form1 *f = d.open();
    d.advance(1500);
    f->setOuterGeometry(450, 600, 9000, 7500);
    f->close();
    QCOMPARE(d.sb.endCount, 1);
    QCOMPARE(RecordingPlayer::closes, 1);
    QCOMPARE(test::rawRows(d.sb.path(QStringLiteral("Velquin.MDB")),
                           QStringLiteral("SELECT S_LEFT,S_TOP,WIDTH,HEIGHT,SCHEDULE,MES FROM 設定")),
             (QList<QStringList>{{"450", "600", "9000", "7500", "0", "Velquin"}}));
    // The window is closed while its loops are at work, so they have to be told to stop and the
    // item cycle must have returned by then.
    QCOMPARE(f->state().STOP_FLAG, 1);
    QCOMPARE(f->state().SHOW_BUSY, 0);
}

// Going to the settings closes the display without ending the program: endCount stays 0. Closing
// the settings frame then brings the display back, and its first item comes one second later, as
// at a first start.
void tst_Display::settingsButtonOpensFrame()
{
    DisplayFixture d;
    Form1 *f = d.open();
    // At 1050 ms the item cycle is in the middle of an item, the hardest moment to leave the
    // window.
    d.advance(1050); // an item is on screen
    QCOMPARE(VLQ_M()->state().SHOW_BUSY, 1);
    QTest::mouseClick(f->Command2Widget(), Qt::LeftButton);
    QCOMPARE(d.sb.endCount, 0);
    QVERIFY(VLQ_F() && VLQ_F()->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!VLQ_M());
    // The pointer f is still valid although VLQ_M() gives null, because the window object is kept
    // for the way back. The next test checks that the same object returns.
    QCOMPARE(f->state().SHOW_BUSY, 0); // the item cycle unwound instead of being left on the stack
    // Closing the frame brings the display back, loaded afresh.
    VLQ_F()->close();
    QVERIFY(VLQ_M() && VLQ_M()->isVisible());
    QCOMPARE(G.SUSPEND_FLAG, 0);
    d.advance(1000);
    QCOMPARE(VLQ_M()->state().SHOW_BUSY, 1);
    QVERIFY(d.pictureShown()); // Velquin_100 begins with its picture
}

// The second message has one unreadable picture. Within a run such an item keeps the picture
// before it, so an empty box after the return shows that the window dropped the picture of the
// first message.
void tst_Display::settingsRoundTripStartsAfresh()
{
    // Back from the settings, the display window is the one that went, started as
    // a new one: its place read again, and nothing left of what it showed before.
    DisplayFixture d;
    d.sb.copySampleMedia();
    Part shown = items({QStringLiteral("Velquin.BMP")});
    Part unreadable = items({QStringLiteral("missing.bmp")});
    for (Part *p : {&shown, &unreadable})
        p->insert(schema::pictureColumn(0), QStringLiteral("1"));
    d.addPart(QStringLiteral("P"), shown);
    d.addPart(QStringLiteral("Q"), unreadable);
    d.playMessage(QStringLiteral("N"), {{QStringLiteral("Q"), QStringLiteral("60000")}});
    // Played last, so M is the message that the display starts with and N is merely present in the
    // list.
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    Form1 *f = d.open();
    d.advance(1050);
    QVERIFY(d.pictureShown());
    QVERIFY(!f->Picture1Widget()->picture().isNull());
    QTest::mouseClick(f->Command2Widget(), Qt::LeftButton);
    QVERIFY(VLQ_F() && !VLQ_M());
    // Meanwhile the stored place changes; the user chooses N and starts it.
    d.exec(QStringLiteral("UPDATE 設定 SET S_LEFT = '1500', S_TOP = '900'"));
    QListWidget *list = VLQ_0()->List2;
    const auto found = list->findItems(QStringLiteral("N"), Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    // Brings the entry into the viewport, since a click on a position outside it would not reach
    // the entry.
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
    QTest::mouseClick(VLQ_0()->Command2, Qt::LeftButton);
    // The display is shown again in the same object. Position and message are checked next,
    // because they have to come from the database and not from the object's former state.
    QCOMPARE(VLQ_M(), f);
    QVERIFY(f->isVisible());
    QCOMPARE(f->Left(), 1500.0);
    QCOMPARE(f->Top(), 900.0);
    d.advance(1050);
    QCOMPARE(G.PART_TITLE, QStringLiteral("Q"));
    QVERIFY(d.pictureShown());
    // Its picture cannot be read: the box stays empty, as in a new window.
    QVERIFY(f->Picture1Widget()->picture().isNull());
    QVERIFY(d.sb.dialogs.shown.isEmpty());
}

// The second step names a component message that has no row. The program says so once and goes on
// with the settings it already holds, so the items of P are shown again after the restart.
void tst_Display::missingComponentMessage()
{
    DisplayFixture d;
    d.addPart(QStringLiteral("P"), items({"A", "B"}));
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("3000")},
                                        {QStringLiteral("NONE"), QStringLiteral("3000")}});
    d.open();
    QCOMPARE(G.PART_TITLE, QStringLiteral("P"));
    d.advance(3000);
    QCOMPARE(d.sb.dialogs.texts(),
             QStringList{QStringLiteral("Velqﾚｺｰﾄﾞがありません､又は選択されていません")});
    // The previous component message's settings stay in effect.
    QCOMPARE(G.PART_TITLE, QStringLiteral("P"));
    QCOMPARE(G.ITEM_TEXT[1], QStringLiteral("B"));
    QCOMPARE(d.sb.endCount, 0);
    d.advance(1001);
    QVERIFY(d.labelShown());
}

// Steps are looked up by number in four digits, not by their position among the rows. The count of
// two rows makes the program ask for 0001 after 0000, and the stored 0002 does not answer that.
// The values of the first step stay in effect.
void tst_Display::missingStep()
{
    DisplayFixture d;
    d.addPart(QStringLiteral("P"), items({"A", "B"}));
    d.addPart(QStringLiteral("Q"), items({"C", "D"}));
    // Two rows, but the second is stored as step 0002: step 0001 does not exist.
    d.playMessage(QStringLiteral("睡眠"), {{QStringLiteral("P"), QStringLiteral("3000")},
                                           {QStringLiteral("Q"), QStringLiteral("3000")}},
                  {QStringLiteral("0000"), QStringLiteral("0002")});
    d.open();
    d.advance(3000);
    QCOMPARE(d.sb.dialogs.texts(), QStringList{QStringLiteral("ﾒｯｾｰｼﾞ<睡眠>順番<0001>がありません")});
    QCOMPARE(G.CUR_PART, QStringLiteral("P"));
    QCOMPARE(G.PART_TITLE, QStringLiteral("P"));
    QCOMPARE(G.STEP_TIME, 3000.0);
}

// Built without DisplayFixture, which would create the database. The window appears, reports the
// missing file and stays open, but starts none of its work: even after 10 s no item is in view and
// the listed timers are off.
void tst_Display::databaseMissingAtLoad()
{
    test::Sandbox sb;
    ScopedAppContext sound(test::changedContext([](AppContext &c) {
        c.makeWavePlayer = [] { return std::make_unique<RecordingPlayer>(); };
    }));
    showVLQ_M();
    Form1 *f = VLQ_M();
    QVERIFY(f && f->isVisible());
    QCOMPARE(sb.dialogs.texts(), QStringList{QStringLiteral("Velquin.MDBがありません")});
    QCOMPARE(sb.endCount, 0);
    sb.sim->advance(10000);
    QVERIFY(f->label1().top >= f->ScaleHeight());
    QVERIFY(f->windowTitle().isEmpty() || !f->windowTitle().contains(QStringLiteral("V98")));
    for (VbTimer *t : {&f->Timer1, &f->Timer2, &f->Timer3, &f->Timer7, &f->Timer9})
        QVERIFY(!t->enabled());
    // There is no fixture here to clean up, so the window is destroyed by hand while the sandbox
    // and the player's context still exist.
    destroyVLQ_M();
}

// Without the settings row nothing can be loaded, so after the message the program ends. A missing
// database file, in contrast, leaves the window open.
void tst_Display::settingsRowMissing()
{
    DisplayFixture d;
    d.exec(QStringLiteral("DELETE FROM 設定"));
    d.open();
    QCOMPARE(d.sb.dialogs.texts(),
             QStringList{QStringLiteral("設定ﾚｺｰﾄﾞがないため処理を続行できません")});
    QCOMPARE(d.sb.endCount, 1);
}

// Two dialogs are expected in this order: the notice that the table will be created anew, then the
// failure with the database engine's own words. The program then ends with exit code 1.
void tst_Display::failedRepairShowsItsCause()
{
    // The message table is lost and its repair cannot reset the schedule.
    DisplayFixture d;
    d.exec(QStringLiteral("DROP TABLE 暗示"));
    // The trigger makes every delete from the schedule fail with a text that the test can look
    // for. It fires for each row, so it takes effect because the sample database has schedule
    // entries.
    d.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON ｽｹｼﾞｭｰﾙ "
                          "BEGIN SELECT RAISE(ABORT, 'schedule is kept'); END"));
    d.open();
    const QStringList texts = d.sb.dialogs.texts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(0), QStringLiteral("暗示がありません､新規作成します"));
    QVERIFY2(texts.at(1).startsWith(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽの処理に失敗しました\r\n詳細: ")) &&
                 texts.at(1).contains(QStringLiteral("schedule is kept")),
             qPrintable(texts.at(1)));
    QCOMPARE(d.sb.endCount, 1);
    QCOMPARE(d.sb.lastExitCode, 1);
}

// The table exists but lacks the expected columns, so reading it fails. The failure is told in one
// dialog, and the window then behaves as if no entry fits the time instead of ending the program.
void tst_Display::unreadableScheduleTellsWhy()
{
    // Schedule mode with a schedule table that cannot be read: said once, then idle.
    DisplayFixture d;
    // The mode is switched on before the table is replaced, since schedule() itself deletes from
    // the table in its usual form.
    d.schedule({}, QTime(12, 0));
    d.exec(QStringLiteral("DROP TABLE ｽｹｼﾞｭｰﾙ"));
    d.exec(QStringLiteral("CREATE TABLE ｽｹｼﾞｭｰﾙ (other TEXT)"));
    Form1 *f = d.open();
    d.advance(1000);
    const QStringList texts = d.sb.dialogs.texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.at(0).startsWith(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽの処理に失敗しました\r\n詳細: ")),
             qPrintable(texts.at(0)));
    QVERIFY(f->windowTitle().endsWith(QStringLiteral("今の時間はｽｹｼﾞｭｰﾙ実行ﾒｯｾｰｼﾞがありません")));
    QCOMPARE(d.sb.endCount, 0);
    destroyVLQ_M();
}

// The settings table disappears while the window is open, so saving at the close fails. The user
// is told, and the program still ends once: a failed save must not keep it open.
void tst_Display::unsavedGeometryTellsWhy()
{
    DisplayFixture d;
    Form1 *f = d.open();
    d.exec(QStringLiteral("DROP TABLE 設定"));
    f->close();
    // The program's words first, the engine's on a line of their own.
    const QStringList texts = d.sb.dialogs.texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(
        texts.first().startsWith(QStringLiteral("ｳｨﾝﾄﾞｳの位置を保存できませんでした\r\n詳細: ")) &&
            texts.first().contains(QStringLiteral("no such table")),
        qPrintable(texts.first()));
    QCOMPARE(d.sb.endCount, 1);
}

// The help box needs the right button with Shift and no other modifier. Rows with an empty title
// expect no box, among them the label, which must not pass the click on to the window behind it.
void tst_Display::helpBoxes_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("title");
    const QString window = QStringLiteral("Velquinｳｨﾝﾄﾞｳ");
    QTest::newRow("window") << "Form1" << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier)
                            << window;
    QTest::newRow("picture") << "Picture1" << Qt::RightButton
                             << Qt::KeyboardModifiers(Qt::ShiftModifier) << window;
    QTest::newRow("button") << "Command2" << Qt::RightButton
                            << Qt::KeyboardModifiers(Qt::ShiftModifier)
                            << QStringLiteral("設定ﾎﾞﾀﾝ");
    QTest::newRow("label has none") << "Label1" << Qt::RightButton
                                    << Qt::KeyboardModifiers(Qt::ShiftModifier) << QString();
    QTest::newRow("no shift") << "Form1" << Qt::RightButton << Qt::KeyboardModifiers() << QString();
    QTest::newRow("shift and control")
        << "Form1" << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
        << QString();
    QTest::newRow("left button") << "Form1" << Qt::LeftButton
                                 << Qt::KeyboardModifiers(Qt::ShiftModifier) << QString();
}

void tst_Display::helpBoxes()
{
    QFETCH(QString, element);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, title);
    DisplayFixture d;
    Form1 *f = d.open();
    // The window itself is not among its own children, so it is taken directly; the others are
    // found by their object names.
    QWidget *target = element == QStringLiteral("Form1") ? f : f->findChild<QWidget *>(element);
    QVERIFY(target);
    // Bring hidden items into view so that they can be clicked.
    if (target == f->Label1Widget() || target == f->Picture1Widget())
        target->move(10, 10);
    const QPoint at = target == f ? QPoint(5, 5) : QPoint(2, 2);
    QTest::mousePress(target, button, modifiers, at);
    QTest::mouseRelease(target, button, modifiers, at);
    // An empty title ends the test early, after the check that no dialog came up.
    if (title.isEmpty()) {
        QVERIFY(d.sb.dialogs.shown.isEmpty());
        return;
    }
    QCOMPARE(d.sb.dialogs.shown.size(), 1);
    QCOMPARE(d.sb.dialogs.shown.first().title, title);
    QCOMPARE(d.sb.dialogs.shown.first().buttons, Buttons::Ok);
    const QString text = element == QStringLiteral("Command2")
                             ? QStringLiteral("ﾒｯｾｰｼﾞの設定画面に移ります")
                             : QStringLiteral("Velquinを実行しています\r\n終了する時はｳｨﾝﾄﾞｳ右上の×(ｺﾝﾄﾛｰﾙﾎﾞｯｸｽ)をｸﾘｯｸして下さい");
    QCOMPARE(d.sb.dialogs.shown.first().text, text);
    QCOMPARE(d.sb.endCount, 0);
}

// 600 x 400 pixels are 9000 x 6000 twips, which gives a centre at 4500, 3000 and the smaller side
// of 6000 as the extent of the spirals. The button moves along to 9000 - 615 = 8385.
void tst_Display::layoutAfterResize()
{
    DisplayFixture d;
    d.sb.copySampleMedia();
    Form1 *f = d.open();
    f->show();
    d.advance(1050); // the first item of Velquin_100 is its picture
    QVERIFY(d.pictureShown());
    f->resize(600, 400);
    // The resize event has to be handled before the values are read.
    QCoreApplication::processEvents();
    QCOMPARE(VLQ_M()->state().CENTER_X, 4500);
    QCOMPARE(VLQ_M()->state().CENTER_Y, 3000);
    QCOMPARE(VLQ_M()->state().SPIRAL_EXTENT, 6000.0); // Velquin_100 draws spirals: the smaller side
    QVERIFY(!d.pictureShown());        // a resize hides the picture
    QCOMPARE(f->command2().left, 9000.0 - 615);
}

// One flash is two colour changes, so a limit of N flashes a second needs at least 500 / N ms
// between changes. For 3 that is 166.7, rounded up to 167; for 2 it is 250. A rhythm already
// slower than the limit, such as 400 ms, is left alone.
void tst_Display::flashing_data()
{
    QTest::addColumn<QString>("step"); // empty: the sample ポケ50 as stored (50 ms)
    QTest::addColumn<double>("maxRate");
    QTest::addColumn<double>("gap");
    QTest::newRow("ポケ50 as stored") << "" << 0.0 << 50.0;
    QTest::newRow("ポケ50, at most 3 flashes a second") << "" << 3.0 << 167.0;
    QTest::newRow("ポケ50, at most 2 flashes a second") << "" << 2.0 << 250.0;
    QTest::newRow("a slow flash is not held back") << "400" << 3.0 << 400.0;
    QTest::newRow("interval 0 stays still") << "0" << 0.0 << 0.0;
}

// Records each change of the background colour in steps of 1 ms, then checks number, order and
// distance. The distances have to be equal, not merely long enough.
void tst_Display::flashing()
{
    QFETCH(QString, step);
    QFETCH(double, maxRate);
    QFETCH(double, gap);
    DisplayFixture d;
    if (step.isEmpty()) {
        d.playMessage(QStringLiteral("P"), {{QStringLiteral("ポケ50"), QStringLiteral("60000")}});
    } else {
        Part p = items({"A", "B"});
        p.insert(QStringLiteral("ﾃﾞｨｽｸ種別"), QStringLiteral("2"));
        p.insert(QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔"), step);
        p.insert(QStringLiteral("渦1色"), QStringLiteral("255"));
        p.insert(QStringLiteral("渦2色"), QStringLiteral("16711680"));
        d.addPart(QStringLiteral("F"), p);
        d.playMessage(QStringLiteral("P"), {{QStringLiteral("F"), QStringLiteral("60000")}});
    }
    // The limit is in place before open(), so it holds from the first change on.
    ScopedAppContext limit(test::changedContext([=](AppContext &c) { c.maxFlashRate = maxRate; }));
    Form1 *f = d.open();
    QList<QPair<double, long long>> swaps;
    long long colour = f->BackColor();
    for (int t = 0; t < 3000; ++t) {
        d.advance(1);
        if (f->BackColor() != colour) {
            colour = f->BackColor();
            swaps.append({d.now(), colour});
        }
    }
    // No spiral or circle: the window holds nothing but its background.
    QVERIFY(!f->Timer2.enabled());
    QCOMPARE(VLQ_M()->state().DRAW_BUSY, 0);
    QImage plain(f->surface().size(), f->surface().format());
    plain.fill(f->surface().pixel(0, 0));
    QCOMPARE(f->surface(), plain);
    if (gap == 0) {
        QVERIFY(swaps.isEmpty());
        return;
    }
    // A lower bound on the number, so that too few changes cannot pass: a gap of 50 asks for 58 in
    // the 3 s watched, one of 400 for 7.
    QVERIFY(swaps.size() >= int(2900 / gap));
    for (int i = 0; i < swaps.size(); ++i) {
        // The stored number has red in its lowest byte and blue in the third, so 255 is red and
        // 16711680, or 0xFF0000, is blue.
        QCOMPARE(swaps.at(i).second, i % 2 == 0 ? 255LL : 16711680LL); // red, blue, red, ...
        const double since = swaps.at(i).first - (i == 0 ? 0.0 : swaps.at(i - 1).first);
        if (i == 0)
            QCOMPARE(since, step.isEmpty() ? 50.0 : gap); // the first comes after one interval
        else
            QCOMPARE(since, gap);
    }
}

// Every kind of background runs at two limits in a short window, and once more at the stored size
// with the stricter limit. Each kind changes pixels in its own way, so a limit that works for the
// plain flash says nothing about rings or spirals.
void tst_Display::flashLimitCoversEveryPixel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("gradation");
    QTest::addColumn<QString>("step");
    QTest::addColumn<double>("maxRate");
    QTest::addColumn<QString>("height"); // of the window, twips; empty: as stored (6345)
    struct Kind
    {
        const char *name, *kind, *gradation, *step;
    };
    const Kind kinds[] = {
        {"spirals", "0", "0", "10"},
        {"spirals darkening", "0", "1", "10"},
        {"spirals brightening", "0", "2", "60"},
        {"circles, step 254", "1", "0", "254"},
        {"circles, step 255", "1", "0", "255"},
        {"circles shrinking", "1", "1", "254"},
        {"circles growing", "1", "2", "250"},
        {"flashing background", "2", "0", "50"},
    };
    // In a short window the circles flash fastest: a round of ten rings. At the
    // stored size rings of the two halves of a round lie over one another.
    for (const Kind &k : kinds)
        for (const double rate : {3.0, 10.0})
            QTest::addRow("%s, at most %g a second, short window", k.name, rate)
                << k.kind << k.gradation << k.step << rate << QStringLiteral("900");
    for (const Kind &k : kinds)
        QTest::addRow("%s, at most 3 a second, stored size", k.name)
            << k.kind << k.gradation << k.step << 3.0 << QString();
}

// Keeps for each pixel the time of its last change and looks for the shortest distance between two
// changes of one pixel. Comparing whole images would not do, since different pixels may change
// close together while each one keeps to the limit.
void tst_Display::flashLimitCoversEveryPixel()
{
    // No pixel of the background may change its colour twice within 1/(2N) s.
    QFETCH(QString, kind);
    QFETCH(QString, gradation);
    QFETCH(QString, step);
    QFETCH(double, maxRate);
    QFETCH(QString, height);
    DisplayFixture d;
    Part p = items({"A"});
    p.insert(QStringLiteral("ﾃﾞｨｽｸ種別"), kind);
    p.insert(QStringLiteral("渦ｸﾞﾗﾃﾞｰｼｮﾝ"), gradation);
    p.insert(QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔"), step);
    p.insert(QStringLiteral("渦1色"), QStringLiteral("255"));
    // 16776960 is 0xFFFF00, with red in the lowest byte: cyan, the opposite of the red above. The
    // two differ in all three colour parts, so a change between them is easy to detect.
    p.insert(QStringLiteral("渦2色"), QStringLiteral("16776960"));
    d.addPart(QStringLiteral("F"), p);
    d.playMessage(QStringLiteral("P"), {{QStringLiteral("F"), QStringLiteral("60000")}});
    if (!height.isEmpty())
        d.exec(QStringLiteral("UPDATE 設定 SET WIDTH = '3000', HEIGHT = ?"), {height});
    ScopedAppContext limit(test::changedContext([=](AppContext &c) { c.maxFlashRate = maxRate; }));
    Form1 *f = d.open();
    d.advance(1000); // drawing and flashing begin one second after the load

    // For 3 flashes a second this is 166.7 ms, for 10 it is 50 ms.
    const double leastGap = 500 / maxRate;
    // A deep copy, so that later drawing on the surface cannot alter the image used for
    // comparison.
    QImage last = f->surface().copy();
    const qsizetype pixels = qsizetype(last.width()) * last.height();
    // RGB32 uses four bytes for a pixel and has no padding at the end of a row, so the whole image
    // can be read as one array of 32-bit values. The loop below relies on that.
    QVERIFY(pixels > 0 && last.format() == QImage::Format_RGB32);
    // The start value lies far in the past, so the first change of a pixel does not count as too
    // close to an earlier one.
    std::vector<double> changedAt(std::size_t(pixels), -1e9);
    int changes = 0;
    double closest = 1e9;
    QString where;
    for (int t = 0; t < 3000; ++t) {
        d.advance(1); // the changes of an instant are seen 1 ms late at most
        const QImage now = f->surface();
        // The index of a pixel keeps its meaning only while the surface has the same size.
        QCOMPARE(now.size(), last.size());
        if (now == last) continue;
        const auto *a = reinterpret_cast<const quint32 *>(last.constBits());
        const auto *b = reinterpret_cast<const quint32 *>(now.constBits());
        for (qsizetype i = 0; i < pixels; ++i) {
            if (a[i] == b[i]) continue;
            ++changes;
            // A reference into the table: the distance is taken from the old time first, and the
            // new time is stored afterwards.
            double &at = changedAt[std::size_t(i)];
            if (d.now() - at < closest) {
                closest = d.now() - at;
                where = QStringLiteral("pixel %1,%2 at %3 ms")
                            .arg(i % last.width())
                            .arg(i / last.width())
                            .arg(d.now());
            }
            at = d.now();
        }
        last = now.copy();
    }
    // At least a quarter as many changes as there are pixels, otherwise a background that hardly
    // moves would keep any limit.
    QVERIFY2(changes > pixels / 4, "the background hardly changed"); // it did play
    // One ms of tolerance, because each change is seen at the end of the 1 ms step in which it
    // happened.
    QVERIFY2(closest > leastGap - 1,
             qPrintable(QStringLiteral("two changes %1 ms apart (%2)").arg(closest).arg(where)));
}

void tst_Display::drawingReachesTheWindow_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("spirals of Velquin_100") << "Velquin";
    QTest::newRow("circles of 強壮剤") << "強壮剤";
}

// Counts red pixels on the drawing surface: none in the first second, some half a second later,
// and more after 1.5 s. The increase shows that the strokes add up on one surface. The layout call
// at the end has to wipe them.
void tst_Display::drawingReachesTheWindow()
{
    QFETCH(QString, message);
    DisplayFixture d;
    d.exec(QStringLiteral("UPDATE 設定 SET MES = ?"), {message});
    Form1 *f = d.open();
    const auto redPixels = [&] {
        int n = 0;
        const QImage &img = f->surface();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == qRgb(255, 0, 0) || img.pixel(x, y) == qRgb(254, 0, 0);
        return n;
    };
    d.advance(999);
    QCOMPARE(redPixels(), 0); // drawing begins a second after the load
    d.advance(500);
    const int early = redPixels();
    QVERIFY(early > 0);
    d.advance(1500);
    QVERIFY(redPixels() > early); // drawn over, never cleared in between
    f->LAYOUT_DSP();
    QCOMPARE(redPixels(), 0);
}

// Uses the same two messages, one with spirals and one with circles.
void tst_Display::screenShowsEveryStroke_data()
{
    drawingReachesTheWindow_data();
}

// Compares what is on the screen with the surface that the program draws on. Partial repaints may
// leave out strokes, and that can be seen only from outside the window.
void tst_Display::screenShowsEveryStroke()
{
    // Repaints cover only what each frame drew: what the window shows must still be the
    // whole drawing, wherever no item or button lies over it. Strokes drawn after a
    // frame's repaint show at the next one, so the two are compared after each repaint
    // until they agree.
    QFETCH(QString, message);
    DisplayFixture d;
    d.exec(QStringLiteral("UPDATE 設定 SET MES = ?"), {message});
    Form1 *f = d.open();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    struct PaintCount final : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    f->installEventFilter(&count);
    // Set to a text at the start, so that the test fails if no repaint ever comes. It is cleared
    // before each comparison, and the loop ends once it stays empty after 3000 ms.
    QString mismatch = QStringLiteral("no repaint");
    int drawnPixels = 0, compared = 0;
    while (d.now() < 6000 && !(d.now() >= 3000 && mismatch.isEmpty())) {
        const int before = count.paints;
        d.advance(1);
        QCoreApplication::sendPostedEvents();
        // A comparison makes sense only right after a repaint, and only when enough has been
        // drawn. Other turns are skipped.
        if (d.now() < 3000 || count.paints == before) continue;
        ++compared;
        const QImage shown =
            f->screen()->grabWindow(f->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage &drawn = f->surface();
        QCOMPARE(shown.size(), drawn.size());
        // Children lie over the drawing and show their own content, so their areas are left out.
        // Direct children are enough, since anything deeper lies within them.
        QRegion covered;
        for (QWidget *child : f->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) covered += child->geometry();
        mismatch.clear();
        drawnPixels = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                if (covered.contains(QPoint(x, y))) continue;
                // Counts pixels that differ from the one in the corner, which serves as the
                // background colour. The check at the end asks for more than 1000, so that two
                // empty images do not count as equal.
                drawnPixels += drawn.pixel(x, y) != drawn.pixel(0, 0);
                if (mismatch.isEmpty() && shown.pixel(x, y) != drawn.pixel(x, y))
                    mismatch = QStringLiteral("at %1,%2 the window shows %3, the drawing is %4")
                                   .arg(x)
                                   .arg(y)
                                   .arg(shown.pixel(x, y), 0, 16)
                                   .arg(drawn.pixel(x, y), 0, 16);
            }
    }
    f->removeEventFilter(&count);
    QVERIFY2(mismatch.isEmpty(),
             qPrintable(mismatch + QStringLiteral(" (after %1 repaints)").arg(compared)));
    QVERIFY2(drawnPixels > 1000, qPrintable(QString::number(drawnPixels)));
}

// An entry covers its start and its end minute. An end before the start runs past midnight, and an
// end equal to the start covers the whole day. When two entries cover the time, the one that
// starts earlier plays.
void tst_Display::scheduleChoosesByTime_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QTime>("clock");
    QTest::addColumn<QString>("playing"); // empty: idle

    QTest::newRow("default, 23:00") << kDefaultSchedule << QTime(23, 0) << "睡眠薬";
    QTest::newRow("default, 07:00") << kDefaultSchedule << QTime(7, 0) << "睡眠薬";
    QTest::newRow("default, 07:01") << kDefaultSchedule << QTime(7, 1) << "強壮剤";
    QTest::newRow("default, 22:59") << kDefaultSchedule << QTime(22, 59) << "強壮剤";
    QTest::newRow("1200 to 1200 is the whole day")
        << Entries{{"睡眠薬", "1200", "1200"}} << QTime(3, 0) << "睡眠薬";
    QTest::newRow("1300 to 1200 covers the night")
        << Entries{{"睡眠薬", "1300", "1200"}} << QTime(0, 30) << "睡眠薬";
    QTest::newRow("1300 to 1200 leaves a gap")
        << Entries{{"睡眠薬", "1300", "1200"}} << QTime(12, 30) << "";
    // Stored in the other order: the load orders them by start.
    QTest::newRow("overlap, the earlier start wins")
        << Entries{{"強壮剤", "1000", "1400"}, {"睡眠薬", "0800", "1200"}} << QTime(11, 0)
        << "睡眠薬";
    QTest::newRow("blanks trimmed")
        << Entries{{" 強壮剤 ", " 1000", "1400 "}} << QTime(11, 0) << "強壮剤";
    // Untrimmed, the end with its leading blank would sort before 1300 as text, and the entry
    // would seem to run over midnight and cover 15:00.
    QTest::newRow("blank end trimmed: not over midnight")
        << Entries{{"強壮剤", "1300", " 1400"}} << QTime(15, 0) << "";
    QTest::newRow("blank titles are no entries")
        << Entries{{"", "0000", "2359"}, {"   ", "0001", "2359"}, {"強壮剤", "0800", "1200"}}
        << QTime(11, 0) << "強壮剤";
    QTest::newRow("no entries") << Entries{} << QTime(11, 0) << "";

    // Entries of one or two minutes from 00:00 on, then one from 20:00 to 21:00.
    Entries early;
    for (int i = 0; i < 101; ++i) {
        const QTime t = QTime(0, 0).addSecs(60 * i);
        // Entry i starts at minute i and ends one minute later, so the last of the 101 covers
        // 01:40 to 01:41. None of them reaches 20:30, and the added entry alone can match.
        early << QStringList{"睡眠薬", t.toString("HHmm"), t.addSecs(60).toString("HHmm")};
    }
    // mid(1) drops one entry, so the added one is number 101. In the next row all 101 stay, and
    // the added one is number 102.
    QTest::newRow("101 entries are all read")
        << (early.mid(1) << QStringList{"強壮剤", "2000", "2100"}) << QTime(20, 30) << "強壮剤";
    QTest::newRow("the 102nd entry is not")
        << (early << QStringList{"強壮剤", "2000", "2100"}) << QTime(20, 30) << "";
}

// The first check comes 1 ms after the load and sets the active title. The following 1100 ms are
// enough for the restart and the first item, which sets the caption.
void tst_Display::scheduleChoosesByTime()
{
    QFETCH(Entries, entries);
    QFETCH(QTime, clock);
    QFETCH(QString, playing);
    DisplayFixture d;
    d.schedule(entries, clock);
    Form1 *f = d.open();
    d.advance(1); // the first check
    QCOMPARE(G.ACTIVE_TITLE, playing);
    d.advance(1100);
    QCOMPARE(d.sb.dialogs.texts(), QStringList());
    if (playing.isEmpty()) {
        QCOMPARE(f->windowTitle(), caption(QStringLiteral("Velquin"), clock, kIdle));
        // In the idle state the stop flag stays raised, which keeps the item cycle and the drawing
        // loop from starting.
        QCOMPARE(VLQ_M()->state().STOP_FLAG, 1);
        QVERIFY(!d.labelShown() && !d.pictureShown());
        QCOMPARE(f->itemCycles() + f->drawLoops(), 0);
    } else {
        QCOMPARE(G.CUR_MES, playing);
        QCOMPARE(G.PART_TITLE, playing); // each sample message has its namesake's one step
        QVERIFY(d.labelShown());
        // The caption was set as the first item appeared, about a second after the start; the idle
        // caption above carries the time of the check itself.
        QCOMPARE(f->windowTitle(),
                 caption(playing, clock.addSecs(1), QStringLiteral("ｽｹｼﾞｭｰﾙ実行")));
    }
}

// The gap row expects checks at 11:58:30 and 11:59:30 with the first message, then 60 idle ones
// from 12:00:30 to 12:59:30, then two with the second message: 64 in all.
void tst_Display::scheduleFollowsTheClock_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QTime>("clock");      // at load
    QTest::addColumn<QStringList>("seen"); // what plays after each minute check, from the first

    // The checks fall at 07:00:30 and 07:01:30.
    QTest::newRow("switch at the check after 07:01")
        << kDefaultSchedule << QTime(7, 0, 29, 999) << QStringList{"睡眠薬", "強壮剤", "強壮剤"};

    // Idle from the first check at or after 12:00, playing from the first at or after 13:00.
    QStringList gap{"強壮剤", "強壮剤"};
    for (int i = 0; i < 60; ++i)
        gap << "";
    gap << "睡眠薬"
        << "睡眠薬";
    QTest::newRow("gap from 12:00 to 12:59")
        << Entries{{"強壮剤", "0600", "1159"}, {"睡眠薬", "1300", "2359"}} << QTime(11, 58, 30)
        << gap;
}

// Moves on a minute at a time and compares the active title, the stop flag and the caption or
// message after each check. It covers the way from playing to idle and back.
void tst_Display::scheduleFollowsTheClock()
{
    QFETCH(Entries, entries);
    QFETCH(QTime, clock);
    QFETCH(QStringList, seen);
    DisplayFixture d;
    d.schedule(entries, clock);
    Form1 *f = d.open();
    d.advance(2); // the check and the restart after it
    for (int k = 0; k < seen.size(); ++k) {
        QCOMPARE(G.ACTIVE_TITLE, seen.at(k));
        const QString expected = seen.at(k);
        const bool idle = expected.isEmpty();
        QCOMPARE(VLQ_M()->state().STOP_FLAG == 1, idle);
        if (idle)
            QVERIFY2(f->windowTitle().endsWith(kIdle), qPrintable(f->windowTitle()));
        else
            QCOMPARE(G.CUR_MES, expected);
        d.advance(60000);
    }
    // Playing at the end: items (they set the caption) over a drawing loop.
    QVERIFY2(f->windowTitle().startsWith(seen.last()), qPrintable(f->windowTitle()));
    // Exactly one drawing loop at the end, so the changes of message left no second one behind.
    QCOMPARE(f->drawLoops(), 1);
}

// The entry covers the whole day but names a message without any steps. The title is still taken
// as the active one, and since a check acts only on a change of title, the dialog does not come
// back every minute.
void tst_Display::scheduleEntryNamingNoMessage()
{
    DisplayFixture d;
    d.schedule({{"無い", "0000", "2359"}}, QTime(12, 0));
    Form1 *f = d.open();
    d.advance(1);
    QCOMPARE(d.sb.dialogs.texts(),
             QStringList{QStringLiteral("ﾒｯｾｰｼﾞ<無い>順番<0000>がありません")});
    QCOMPARE(G.ACTIVE_TITLE, QStringLiteral("無い"));
    // The component message loaded before plays on; the same entry is not reported again.
    d.advance(3 * 60000);
    QCOMPARE(d.sb.dialogs.shown.size(), 1);
    QCOMPARE(d.sb.endCount, 0);
    QCOMPARE(VLQ_M()->state().STOP_FLAG, 0);
    QCOMPARE(G.PART_TITLE, QStringLiteral("Velquin_100"));
    QCOMPARE(f->itemCycles() + f->drawLoops() > 0, true);
}

// A check that finds the suspend flag set turns its own timer off, and clearing the flag does not
// start it again. The title therefore stays the old one past 07:01.
void tst_Display::scheduleCheckEndsWhenSuspended()
{
    DisplayFixture d;
    d.schedule(kDefaultSchedule, QTime(6, 59, 0));
    Form1 *f = d.open();
    d.advance(1);
    QCOMPARE(G.ACTIVE_TITLE, QStringLiteral("睡眠薬"));
    G.SUSPEND_FLAG = 1;
    d.advance(60000);
    QVERIFY(!f->Timer3.enabled());
    G.SUSPEND_FLAG = 0;
    d.advance(5 * 60000); // 07:05: another entry's time, but no check notices it
    QCOMPARE(G.ACTIVE_TITLE, QStringLiteral("睡眠薬"));
    QVERIFY(!f->Timer3.enabled());
}

// Each check lands 60000 mod 2300 = 200 ms further on in the item rhythm than the one before. A
// check that restarted the display although the entry is the same would show up as an irregular
// distance or as a second loop.
void tst_Display::scheduleKeepsOneLoopOfEach()
{
    // Two hours on one entry: one item cycle and one drawing loop all along, and the
    // items keep their rhythm across the minute checks (700 shown + 1600 apart, so
    // the checks fall on every phase of it).
    DisplayFixture d;
    Part p = items({"A", "B", "C"});
    p.insert(QStringLiteral("表示時間"), QStringLiteral("700"));
    p.insert(QStringLiteral("表示間隔"), QStringLiteral("1600"));
    p.insert(QStringLiteral("ﾃﾞｨｽｸ種別"), QStringLiteral("0"));
    p.insert(QStringLiteral("渦1色"), QStringLiteral("255"));
    p.insert(QStringLiteral("渦2色"), QStringLiteral("65280"));
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    // Start and end are equal, so the entry covers the whole day and no check finds a reason to
    // change.
    d.schedule({{"M", "0000", "0000"}}, QTime(12, 0));
    QList<double> shows;
    ScopedAppContext observed(test::changedContext([&](AppContext &c) {
        c.itemObserver = [&](bool shown) {
            if (shown) shows << runtime().now();
        };
    }));
    Form1 *f = d.open();
    // Goes past the first item, so that both loops are running when the counting starts.
    d.advance(1100);
    // The maxima start below and the minima at the expected value of 1, so each can only move away
    // from it if a count differs.
    int maxCycles = 0, minCycles = 1, maxLoops = 0, minLoops = 1;
    int stillMinutes = 0; // minutes in which the drawing did not turn once
    double heading = VLQ_M()->state().HEADING;
    bool turned = false;
    for (int t = 0; t < 2 * 3600 * 1000; t += 50) {
        d.advance(50);
        maxCycles = std::max(maxCycles, f->itemCycles());
        maxLoops = std::max(maxLoops, f->drawLoops());
        minLoops = std::min(minLoops, f->drawLoops());
        // The lower bound on item cycles is taken only while an item is in view.
        if (d.labelShown())
            minCycles = std::min(minCycles, f->itemCycles());
        turned = turned || VLQ_M()->state().HEADING != heading;
        heading = VLQ_M()->state().HEADING;
        // Closes a minute: if the heading did not change in it, the drawing stood still although
        // its loop was counted.
        if ((t + 50) % 60000 == 0) {
            stillMinutes += turned ? 0 : 1;
            turned = false;
        }
    }
    QCOMPARE(stillMinutes, 0);
    bool coloured = false; // the spirals' red or green is on the surface
    for (int y = 0; y < f->surface().height() && !coloured; ++y)
        for (int x = 0; x < f->surface().width() && !coloured; ++x) {
            const QRgb px = f->surface().pixel(x, y);
            // 255 is red and 65280, or 0x00FF00, is green; these are the two spiral colours set
            // above.
            coloured = px == qRgb(255, 0, 0) || px == qRgb(0, 255, 0);
        }
    QVERIFY(coloured);
    QCOMPARE(maxCycles, 1);
    QCOMPARE(minCycles, 1);
    QCOMPARE(maxLoops, 1);
    QCOMPARE(minLoops, 1);
    // 7200 s at one item every 2.3 s give about 3130, so more than 3000 have to be seen before
    // their distances say anything.
    QVERIFY(shows.size() > 3000);
    for (int i = 1; i < shows.size(); ++i)
        if (shows.at(i) - shows.at(i - 1) != 2300)
            QFAIL(qPrintable(QStringLiteral("item %1 came %2 ms after the one before")
                                 .arg(i)
                                 .arg(shows.at(i) - shows.at(i - 1))));
    QCOMPARE(G.ACTIVE_TITLE, QStringLiteral("M"));
}

// With a display time of 0 the item would not leave by itself. The change to idle has to end its
// cycle, take it out of view, stop the drawing and clear the surface to the background colour.
void tst_Display::scheduleIdleShowsNothing()
{
    // An item that would stay on screen for good, over spirals, until the entry ends.
    DisplayFixture d;
    Part p = items({"A", "B"});
    p.insert(QStringLiteral("表示時間"), QStringLiteral("0"));
    p.insert(QStringLiteral("画面背景色"), QStringLiteral("8388608"));
    d.addPart(QStringLiteral("P"), p);
    d.playMessage(QStringLiteral("M"), {{QStringLiteral("P"), QStringLiteral("60000")}});
    d.schedule({{"M", "1100", "1159"}}, QTime(11, 59, 0));
    Form1 *f = d.open();
    d.advance(30000);
    QVERIFY(d.labelShown());
    QCOMPARE(f->itemCycles(), 1);
    // 1100 to 1159 includes all of 11:59, so the entry ends only with the check one minute after
    // the first.
    d.advance(30001); // the check at 12:00:00
    QCOMPARE(G.ACTIVE_TITLE, QString());
    QVERIFY(!d.labelShown() && !d.pictureShown());
    QCOMPARE(f->itemCycles() + f->drawLoops(), 0);
    QImage plain(f->surface().size(), f->surface().format());
    // The stored 8388608 is 0x800000, which puts 128 into the blue part.
    plain.fill(QColor(0, 0, 128));
    QCOMPARE(f->surface(), plain);
    d.advance(5 * 60000);
    QVERIFY(!d.labelShown());
    QCOMPARE(f->surface(), plain);
}

// The clock jumps forward, then to the next morning, then back by almost a day. After each jump
// the next check has to choose by the new time of day, without relying on the time that has
// passed.
void tst_Display::scheduleReadsAJumpedClock()
{
    // The machine wakes from sleep, or the time zone changes: the next check reads the
    // clock afresh.
    DisplayFixture d;
    d.schedule(kDefaultSchedule, QTime(12, 0));
    d.open();
    d.advance(2);
    QCOMPARE(G.ACTIVE_TITLE, QStringLiteral("強壮剤"));
    d.sb.sim->setWallClock(QDateTime(QDate(1998, 6, 28), QTime(23, 30)));
    d.advance(60000);
    QCOMPARE(G.ACTIVE_TITLE, QStringLiteral("睡眠薬"));
    // 06:01 at the check lies past midnight but still in the entry from 23:00 to 07:00, so the
    // title stays the same although the date changed.
    d.sb.sim->setWallClock(QDateTime(QDate(1998, 6, 29), QTime(6, 0)));
    d.advance(60000);
    QCOMPARE(G.ACTIVE_TITLE, QStringLiteral("睡眠薬"));
    d.sb.sim->setWallClock(QDateTime(QDate(1998, 6, 28), QTime(8, 0)));
    d.advance(60000);
    QCOMPARE(G.ACTIVE_TITLE, QStringLiteral("強壮剤"));
    QCOMPARE(VLQ_M()->state().STOP_FLAG, 0);
}

QTEST_MAIN(tst_Display)
#include "tst_display.moc"
