// The component message screen, the file choice and the picture size window,
// driven headless inside the frame with scripted answers.

#include "TestSupport.h"

#include "app/Navigator.h"
#include "app/core/SetCore.h"
#include "db/Schema.h"
#include "display/VLQ_M.h"
#include "frame/VLQ_2.h"
#include "frame/VLQ_4.h"
#include "frame/VLQ_F.h"
#include "frame/logic/FileChoice.h"
#include "platform/PictureFiles.h"
#include "platform/Twips.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtWavePlayer.h"
#include "screens/VLQ_0.h"
#include "screens/VLQ_1.h"
#include "screens/logic/Palette.h"
#include "widgets/PictureBox.h"
#include "widgets/ReadOnlyGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <unistd.h>

using namespace vlq;

namespace {

// Operates the component message screen, the file choice and the picture size window through
// clicks, texts set in their boxes and scripted answers. Results are read from the widgets, the
// shared G values, the dialogs shown and the database. Each test creates a ScreenFixture, opens
// the screen, usually by way of the message selection screen, acts and then calls settle, so that
// closed windows are really gone before VLQ_1, VLQ_2 or VLQ_4 are asked about them. Answers must
// be set before the click that leads to a question.
const QString kDb = QStringLiteral("Velquin.MDB");
using Values = QMap<QString, QString>;

// Notes which files would be played, without any sound. The records are static because the screens
// obtain their player from a factory and the tests have no pointer to it.
struct RecordingPlayer final : WavePlayer
{
    static inline QStringList plays;
    static inline int opens = 0, closes = 0;
    void open() override { ++opens; }
    void play(const QString &file) override { plays << file; }
    void close() override { ++closes; }
};

// Sets up sandbox, fonts and player for one test and offers the ways to reach the screen and the
// database. It lives on the test's stack, so windows are taken down even when a failed check
// leaves the slot early.
class ScreenFixture
{
public:
    ScreenFixture()
    {
        sb.createDefaultDatabase();
        G.PICTURE_OFFSET_Y = -140;
        installFontSubstitutes();
        // The static records outlive the fixture, so counts from an earlier test would otherwise
        // add up with those of this one.
        RecordingPlayer::plays.clear();
        RecordingPlayer::opens = RecordingPlayer::closes = 0;
        // Built here and not in the initialiser list, because the changed context is to rest on
        // the one the sandbox has set up. Just the player factory is replaced.
        m_sound.emplace(test::changedContext([](AppContext &c) {
            c.makeWavePlayer = [] { return std::make_unique<RecordingPlayer>(); };
        }));
    }
    ~ScreenFixture()
    {
        // Windows go first, while the database, the dialogs and the player they may still use
        // exist. The members are destroyed after this body has run.
        destroyWindows();
        settle();
    }

    // Deletes whatever was handed to deleteLater. Outside a running event loop such objects would
    // stay alive, and a closed screen would still be found.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The component message screen as the message selection screen opens it.
    Form9_2 *open(const QString &title = {})
    {
        // Takes the user's route: frame, message selection screen, a choice in List1, then
        // Command3. It returns null when the selection screen is missing or the list lacks the
        // title, so a test should check the result.
        showMDIForm1();
        settle();
        Form9_0 *s0 = VLQ_0();
        if (!s0) return nullptr;
        // An earlier choice would otherwise still count, and open() without a title would not open
        // an empty screen.
        s0->List1->clearSelection();
        if (!title.isEmpty()) {
            const auto found = s0->List1->findItems(title, Qt::MatchExactly);
            if (found.isEmpty()) return nullptr;
            // The rectangle of an item scrolled out of view lies outside the viewport, and a click
            // there would miss it.
            s0->List1->scrollToItem(found.first());
            QTest::mouseClick(s0->List1->viewport(), Qt::LeftButton, {},
                              s0->List1->visualItemRect(found.first()).center());
        }
        QTest::mouseClick(s0->Command3, Qt::LeftButton);
        settle();
        return VLQ_1();
    }

    Values row(const QString &title)
    {
        // The same list serves for the SELECT and for naming the values, which keeps the two in
        // step. A title without a row gives an empty map, which the tests use as the sign that
        // nothing is stored.
        const QStringList cols = schema::partsColumns();
        const auto rows = test::rawRows(
            sb.path(kDb), schema::selectColumns(cols) +
                              QStringLiteral(" FROM Velq12 WHERE ﾀｲﾄﾙ = '%1'").arg(title));
        Values out;
        if (!rows.isEmpty())
            for (qsizetype i = 0; i < cols.size(); ++i)
                out.insert(cols.at(i), rows.first().at(i));
        return out;
    }
    QList<QStringList> table()
    {
        // The fixed order makes two snapshots of the table comparable as a whole.
        return test::rawRows(sb.path(kDb), u"SELECT * FROM Velq12 ORDER BY ﾀｲﾄﾙ"_qs);
    }

    // A folder of media: good and damaged pictures, sounds, names in both cases.
    QString mediaFolder()
    {
        const QString dir = sb.path(u"素材"_qs);
        QDir().mkpath(dir);
        // The two readable pictures differ in size, 40 by 30 and 20 by 10, so a test can tell from
        // the size alone which one is shown.
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        red.save(dir + u"/赤.BMP"_qs, "BMP");
        QImage blue(20, 10, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        blue.save(dir + u"/blue.bmp"_qs, "PNG"); // another format under the old name
        // Begins with the letters of a bitmap and bears the right ending, so it gets into the list
        // and fails only when it is decoded.
        write(dir + u"/damaged.BMP"_qs, "BM this is not a picture");
        // The content of the sound files does not matter, since RecordingPlayer does not open
        // them; the names are enough.
        write(dir + u"/tone.WAV"_qs, "RIFF");
        write(dir + u"/quiet.wav"_qs, "RIFF");
        // Has neither of the endings the two lists show, so it must be missing from both.
        red.save(dir + u"/photo.png"_qs, "PNG");
        QDir().mkpath(dir + u"/sub"_qs);
        return dir;
    }
    // A failed check here leaves just this helper. The test is marked as failed but carries on
    // with its next line.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    test::Sandbox sb;

private:
    // Declared after sb and therefore destroyed before it, which takes the two contexts down in
    // the reverse order of their setup.
    std::optional<ScopedAppContext> m_sound; // inside the sandbox's
};

// Looks a text box up by its name, where members of a group carry their index, as in Text1(3).
QLineEdit *box(ChildScreen *s, const QString &name)
{
    return s->control<QLineEdit>(name);
}
QRadioButton *option(ChildScreen *s, const QString &name)
{
    return s->control<QRadioButton>(name);
}
// Relies on the form being a direct child of its sub-window; with any other parent the cast gives
// null.
QMdiSubWindow *subOf(QWidget *w)
{
    return qobject_cast<QMdiSubWindow *>(w->parentWidget());
}

// Reads the colour the label is painted with. swatchColor gives the number the screen keeps, and
// the tests compare both so that neither lags behind.
QColor shownColor(Form9_2 *s, int i)
{
    return s->control<QLabel>(QStringLiteral("Label4(%1)").arg(i))
        ->palette()
        .color(QPalette::Window);
}

// Clicks the first item whose text ends with the given one, which also finds entries that carry
// something in front of the name. The text should therefore fit one item only.
void clickItem(QListWidget *list, const QString &text, bool twice = false)
{
    const auto found = list->findItems(text, Qt::MatchEndsWith);
    // Leaves the helper but not the test, so later checks may fail as a consequence of this one.
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    list->scrollToItem(found.first());
    const QPoint at = list->visualItemRect(found.first()).center();
    // A user's double click starts with a click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QStringList itemTexts(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A form that every check accepts, as a user would type it.
void fillValid(Form9_2 *s, const QString &title)
{
    // Sets the texts directly, without key events. The values are those of a form that passes the
    // checks; sound and sound interval are left as they are.
    box(s, u"Text3"_qs)->setText(u"ﾃｽﾄ"_qs);
    box(s, u"Text2"_qs)->setText(title);
    box(s, u"Text6"_qs)->setText(u"15"_qs);
    box(s, u"Text7"_qs)->setText(u"20"_qs);
    box(s, u"Text4"_qs)->setText(u"100"_qs);
    box(s, u"Text5"_qs)->setText(u"200"_qs);
    box(s, u"Text8"_qs)->setText(u"30"_qs);
    box(s, u"Text1(0)"_qs)->setText(u"ねむい"_qs);
    // A palette click colours whichever swatch is selected, so the option must come before the
    // cell. Cells 2 and 5 give the discs different colours. ﾃﾞｨｽｸ色2 stays selected afterwards,
    // which registerRefused builds on.
    QTest::mouseClick(option(s, u"Option1(0)"_qs), Qt::LeftButton);
    QTest::mouseClick(s->control<QLabel>(u"Label1(2)"_qs), Qt::LeftButton);
    QTest::mouseClick(option(s, u"Option1(1)"_qs), Qt::LeftButton);
    QTest::mouseClick(s->control<QLabel>(u"Label1(5)"_qs), Qt::LeftButton);
}

} // namespace

// Has no init slot, as each test makes its own ScreenFixture. Data rows are separated all the
// same, because the slot runs anew for each.
class TestComponentScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensEmpty_data();
    void opensEmpty();
    void opensSample();
    void layout_data();
    void layout();
    void paletteClicks_data();
    void paletteClicks();
    void registerPacksItems();
    void registerCorrections_data();
    void registerCorrections();
    void registerRefused_data();
    void registerRefused();
    void forbiddenCharacter_data();
    void forbiddenCharacter();
    void overwrite_data();
    void overwrite();
    void deleteRow_data();
    void deleteRow();
    void backSavesNothing();
    void databaseFailureKeepsScreen_data();
    void databaseFailureKeepsScreen();
    void helpBoxes_data();
    void helpBoxes();
    void sizeWindowDecodesOnce();
    void doubleClickOpensChoice_data();
    void doubleClickOpensChoice();
    void choiceLists_data();
    void choiceLists();
    void choicePreview();
    void choiceSound();
    void choiceBackChangesNothing();
    void choiceUnreadableFolder_data();
    void choiceUnreadableFolder();
    void sizeWindowClosedWithoutResizing_data();
    void sizeWindowClosedWithoutResizing();
    void sizeWindowResized();
    void sizeWindowWithoutPicture();
    void roundTripPlaysInDisplay();
};

void TestComponentScreen::opensEmpty_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("no component message chosen") << QString();
    QTest::newRow("a title that names none") << u"ない"_qs;
}

void TestComponentScreen::opensEmpty()
{
    QFETCH(QString, title);
    ScreenFixture f;
    Form9_2 *s;
    if (title.isEmpty()) {
        s = f.open();
    } else {
        // The list cannot offer a title that does not exist. This branch puts it into G.CUR_PART
        // itself and opens the screen directly, after closing the selection screen.
        showMDIForm1();
        f.settle();
        VLQ_0()->unload();
        G.CUR_PART = title;
        showVLQ_1();
        s = VLQ_1();
    }
    QVERIFY(s);
    QCOMPARE(s->windowTitle(), u"構成ﾒｯｾｰｼﾞ登録"_qs);
    QVERIFY(subOf(s)->isMaximized());
    for (const QString &name : {u"Text2"_qs, u"Text3"_qs, u"Text4"_qs, u"Text8"_qs, u"Text9"_qs,
                                u"Text10"_qs, u"Text1(0)"_qs, u"Text1(19)"_qs})
        QCOMPARE(box(s, name)->text(), QString());
    for (int i = 0; i < 20; ++i)
        QVERIFY(!s->control<QCheckBox>(QStringLiteral("Check1(%1)").arg(i))->isChecked());
    QCOMPARE(s->optionGroup(u"Option4"_qs)->checkedId(), 0);
    QCOMPARE(s->optionGroup(u"Option2"_qs)->checkedId(), 0);
    QCOMPARE(s->optionGroup(u"Option3"_qs)->checkedId(), 0);
    // Option 4 is 画面背景, so a palette click right after opening changes the screen background.
    // paletteClicks depends on this.
    QCOMPARE(s->optionGroup(u"Option1"_qs)->checkedId(), 4);
    // The texts in G must agree with the option groups from the start, not just after the first
    // click on an option.
    QCOMPARE((QStringList{G.DISC_KIND, G.SPIRAL_GRADATION, G.MESSAGE_GRADATION}),
             (QStringList{"0", "0", "0"}));
    QCOMPARE(shownColor(s, 0), vbColor(kSwatchDesignColor));
    // A title that is not found opens an empty form without any message.
    QVERIFY(f.sb.dialogs.shown.isEmpty());
}

void TestComponentScreen::opensSample()
{
    ScreenFixture f;
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    QVERIFY(s);
    QCOMPARE(box(s, u"Text2"_qs)->text(), u"睡眠薬"_qs);
    QCOMPARE(box(s, u"Text3"_qs)->text(), u"ｽｲﾐﾝﾔｸ"_qs);
    QCOMPARE(box(s, u"Text4"_qs)->text(), u"400"_qs);
    QCOMPARE(box(s, u"Text1(0)"_qs)->text(), u"ねむい"_qs);
    QCOMPARE(box(s, u"Text9"_qs)->text(), u"D_δ.WAV"_qs);
    // Swatches 1 and 2 show the row's second and third colours, the same numbers that the reading
    // test of the core expects for this title.
    QCOMPARE(shownColor(s, 1), vbColor(16711680));
    QCOMPARE(shownColor(s, 2), vbColor(16776960));
    QCOMPARE(s->optionGroup(u"Option2"_qs)->checkedId(), 1);
    QCOMPARE(G.SPIRAL_GRADATION, u"1"_qs);
    // The panel takes the window's colour.
    QCOMPARE(s->Picture1()->palette().color(QPalette::Window), vbColor(0));

    // A picture sample ticks its box; choosing 光 is tracked at once.
    s->unload();
    // The first screen has to be deleted before the next is opened, or the lookup could still
    // return the old one.
    f.settle();
    s = f.open(u"Velquin_100"_qs);
    QVERIFY(s->control<QCheckBox>(u"Check1(1)"_qs)->isChecked());
    QVERIFY(!s->control<QCheckBox>(u"Check1(0)"_qs)->isChecked());
    // The shape is tracked in G at the click itself; nothing has been registered at this point.
    QTest::mouseClick(option(s, u"Option4(2)"_qs), Qt::LeftButton);
    QCOMPARE(G.DISC_KIND, u"2"_qs);
}

void TestComponentScreen::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("rect");
    // Position and size are converted separately. Converting the right edge and subtracting could
    // differ by a pixel through rounding.
    auto px = [](double l, double t, double w, double h) {
        return QRect(Twips::toPx(l), Twips::toPx(t), Twips::toPx(w), Twips::toPx(h));
    };
    QTest::newRow("title box") << u"Text2"_qs << u"Picture1"_qs << px(5970, 50, 3600, 375);
    QTest::newRow("palette cell 0") << u"Label1(0)"_qs << u"Frame1"_qs << px(5430, 270, 255, 255);
    // The cells run down columns of three, 240 twips apart. Cell 4 is the middle of the second
    // column, which the grid would place at 5670, 510, but its left is 5685. Cell 47 fits the
    // grid: 5430 + 15 * 240 = 9030 and 270 + 2 * 240 = 750.
    QTest::newRow("palette cell 4, off the grid")
        << u"Label1(4)"_qs << u"Frame1"_qs << px(5685, 510, 255, 255);
    QTest::newRow("palette cell 47") << u"Label1(47)"_qs << u"Frame1"_qs << px(9030, 750, 255, 255);
    // The items run down columns of five, 405 twips apart. Item 9 ends the second column at 360 +
    // 4 * 405 = 1980, and item 16 is second in the fourth column at 360 + 405 = 765.
    QTest::newRow("item 0") << u"Text1(0)"_qs << u"Frame7"_qs << px(120, 360, 1335, 375);
    QTest::newRow("item 16") << u"Text1(16)"_qs << u"Frame7"_qs << px(6315, 765, 1335, 375);
    QTest::newRow("item 9") << u"Text1(9)"_qs << u"Frame7"_qs << px(2175, 1980, 1335, 375);
    QTest::newRow("picture box 9") << u"Check1(9)"_qs << u"Frame7"_qs << px(3615, 1980, 585, 375);
    QTest::newRow("speed") << u"Text8"_qs << u"Frame2"_qs << px(3180, 280, 1200, 405);
    QTest::newRow("message gradation, out of sight")
        << u"Frame3"_qs << u"Picture1"_qs << px(-1920, 6720, 2160, 1515);
    QTest::newRow("back") << u"Command4"_qs << u"Picture1"_qs << px(8760, 6405, 855, 375);
}

void TestComponentScreen::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, rect);
    ScreenFixture f;
    Form9_2 *s = f.open();
    QWidget *w = s->control<QWidget>(name);
    QVERIFY(w);
    // A geometry is relative to the parent, so the right rectangle in the wrong frame would still
    // be in the wrong place on the screen.
    QCOMPARE(w->parentWidget()->objectName(), container);
    QCOMPARE(w->geometry(), rect);
}

void TestComponentScreen::paletteClicks_data()
{
    QTest::addColumn<QString>("first"); // the click that picks the colour to edit
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("changed"); // the one swatch that takes the colour
    QTest::newRow("ﾃﾞｨｽｸ色2 selected") << u"Option1(1)"_qs << 8 << 1;
    // A click on a swatch selects the option of the same index, so Label4(3) makes colour 3 the
    // one to edit.
    QTest::newRow("after a click on the ﾒｯｾｰｼﾞ背景 swatch") << u"Label4(3)"_qs << 47 << 3;
    // No first click at all: the option selected at opening receives the colour.
    QTest::newRow("画面背景 as opened") << QString() << 0 << 4;
}

void TestComponentScreen::paletteClicks()
{
    QFETCH(QString, first);
    QFETCH(int, cell);
    QFETCH(int, changed);
    ScreenFixture f;
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    QList<long long> before;
    // Notes all five colours before the clicks, since four of them must come out unchanged.
    for (int i = 0; i < 5; ++i)
        before << s->swatchColor(i);
    if (!first.isEmpty()) QTest::mouseClick(s->control<QWidget>(first), Qt::LeftButton);
    QCOMPARE(s->optionGroup(u"Option1"_qs)->checkedId(), changed);
    QTest::mouseClick(s->control<QLabel>(QStringLiteral("Label1(%1)").arg(cell)), Qt::LeftButton);
    // The chosen swatch must have the cell's colour and the others their old one, both as the
    // number kept and as the colour painted.
    for (int i = 0; i < 5; ++i) {
        const long long expected = i == changed ? palette::color(cell) : before.at(i);
        QCOMPARE(s->swatchColor(i), expected);
        QCOMPARE(shownColor(s, i), vbColor(expected));
    }
}

void TestComponentScreen::registerPacksItems()
{
    ScreenFixture f;
    Form9_2 *s = f.open();
    fillValid(s, u"三つ"_qs);
    box(s, u"Text1(3)"_qs)->setText(u"/絵/a.BMP"_qs);
    s->control<QCheckBox>(u"Check1(3)"_qs)->setChecked(true);
    // Gives item 3 a size without going through the picture size window. It must later be found at
    // position 01, where the packing puts that item.
    s->setItemSize(3, 5000, 4000);
    box(s, u"Text1(7)"_qs)->setText(u" おわり "_qs);
    box(s, u"Text9"_qs)->setText(u" /音/b.WAV "_qs);
    box(s, u"Text10"_qs)->setText(u"3000"_qs);
    QTest::mouseClick(s->control<QPushButton>(u"Command1"_qs), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{});
    // After a successful registration the screen has closed and the message selection screen is
    // back.
    QVERIFY(!VLQ_1());
    QVERIFY(VLQ_0());

    const Values r = f.row(u"三つ"_qs);
    QCOMPARE(r.value(u"ﾒｯｾｰｼﾞ00"_qs), u"ねむい"_qs);
    QCOMPARE(r.value(u"ﾒｯｾｰｼﾞ01"_qs), u"/絵/a.BMP"_qs);
    QCOMPARE(r.value(u"ﾒｯｾｰｼﾞ02"_qs), u"おわり"_qs);
    QCOMPARE((QStringList{r.value(u"絵00"_qs), r.value(u"絵01"_qs), r.value(u"絵02"_qs)}),
             (QStringList{"0", "1", "0"}));
    QCOMPARE(r.value(u"W_絵01"_qs), u"5000"_qs);
    QCOMPARE(r.value(u"H_絵01"_qs), u"4000"_qs);
    // Three items were filled, so positions 3 to 19 must hold neither a text nor a flag.
    for (int i = 3; i < 20; ++i) {
        QCOMPARE(r.value(schema::itemColumn(i)), QString(""));
        QCOMPARE(r.value(schema::pictureColumn(i)), QString(""));
    }
    // These are the cells fillValid clicked for the two discs. The screen background was not
    // clicked and keeps the design colour.
    QCOMPARE(r.value(u"渦1色"_qs), QString::number(palette::color(2)));
    QCOMPARE(r.value(u"渦2色"_qs), QString::number(palette::color(5)));
    QCOMPARE(r.value(u"画面背景色"_qs), QString::number(kSwatchDesignColor));
    QCOMPARE(r.value(u"音"_qs), u"/音/b.WAV"_qs);
    QCOMPARE(r.value(u"ﾃﾞｨｽｸ種別"_qs), u"0"_qs);
}

void TestComponentScreen::registerCorrections_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shape"); // Option4 clicked before, empty: as opened
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("onScreen");
    QTest::addColumn<QString>("stored"); // empty: nothing stored, the screen stays
    const QList<Answer> none, ok{Answer::Ok}, cancel{Answer::Cancel};
    QTest::newRow("表示間隔 abc") << u"Text4"_qs << u"abc"_qs << QString() << none << QStringList{}
                                  << u"0"_qs << u"0"_qs;
    QTest::newRow("表示間隔 70000, OK")
        << u"Text4"_qs << u"70000"_qs << QString() << ok
        << QStringList{"表示間隔が60000を越えているので60000に設定します"} << u"60000"_qs
        << u"60000"_qs;
    // After Cancel the typed 70000 remains in the box, so that it can be corrected by hand, and no
    // row is written.
    QTest::newRow("表示間隔 70000, Cancel")
        << u"Text4"_qs << u"70000"_qs << QString() << cancel
        << QStringList{"表示間隔が60000を越えているので60000に設定します"} << u"70000"_qs
        << QString();
    QTest::newRow("speed 0 with 渦")
        << u"Text8"_qs << u"0"_qs << u"Option4(0)"_qs << ok
        << QStringList{"速度が1より小さいので1に設定します"} << u"1"_qs << u"1"_qs;
    // The same 0 that is questioned in the row before is stored here, because shape 2 allows it.
    // The shape clicked on the screen thus has to reach the checks.
    QTest::newRow("speed 0 with 光") << u"Text8"_qs << u"0"_qs << u"Option4(2)"_qs << none
                                     << QStringList{} << u"0"_qs << u"0"_qs;
    QTest::newRow("size minimum 0, Cancel")
        << u"Text6"_qs << u"0"_qs << QString() << cancel
        << QStringList{"ﾒｯｾｰｼﾞMINが1より小さいので1に設定します"} << u"0"_qs << QString();
}

void TestComponentScreen::registerCorrections()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shape);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, shown);
    QFETCH(QString, onScreen);
    QFETCH(QString, stored);
    ScreenFixture f;
    Form9_2 *s = f.open();
    fillValid(s, u"補正"_qs);
    // Clicked before the value is typed, so that nothing the click might do can change the text
    // under test.
    if (!shape.isEmpty()) QTest::mouseClick(option(s, shape), Qt::LeftButton);
    box(s, field)->setText(typed);
    f.sb.dialogs.answers = answers;
    s->Command1_Click();
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), shown);
    const Values r = f.row(u"補正"_qs);
    // An empty expectation marks the rows ending in Cancel. The text on the screen is compared
    // just here, since after a registration the box no longer exists.
    if (stored.isEmpty()) {
        QVERIFY(r.isEmpty());
        // Comparing the pointer shows that the very same screen is still open, not a new one.
        QCOMPARE(VLQ_1(), s);
        QCOMPARE(box(s, field)->text(), onScreen);
        return;
    }
    QVERIFY(!VLQ_1());
    // Leads from a text box to the column it is stored in. A box used in a new data row that
    // registers needs an entry here, or the lookup gives an empty name.
    const QMap<QString, QString> column{
        {"Text4", "表示間隔"}, {"Text8", "ｸﾞﾗﾃﾞｰｼｮﾝ間隔"}, {"Text6", "文字ｻｲｽﾞMIN"}};
    QCOMPARE(r.value(column.value(field)), stored);
    // "Option4(" has eight characters, so position 8 is the digit: Option4(2) gives 2. With no
    // shape clicked the default 0 is stored.
    QCOMPARE(r.value(u"ﾃﾞｨｽｸ種別"_qs), shape.isEmpty() ? u"0"_qs : shape.mid(8, 1));
}

void TestComponentScreen::registerRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty reading") << u"Text3"_qs << u"  "_qs << u"読みを入力して下さい"_qs;
    QTest::newRow("empty title") << u"Text2"_qs << QString() << u"ﾀｲﾄﾙを入力して下さい"_qs;
    // The word colour names no control; it sends the test into a branch of its own.
    QTest::newRow("equal disc colours")
        << u"colour"_qs << QString() << u"渦1と渦2は違う色を指定して下さい"_qs;
}

void TestComponentScreen::registerRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ScreenFixture f;
    Form9_2 *s = f.open();
    fillValid(s, u"拒否"_qs);
    // fillValid left ﾃﾞｨｽｸ色2 selected and gave ﾃﾞｨｽｸ色1 the colour of cell 2, so one click on that
    // cell makes the two equal.
    if (field == u"colour") {
        // ﾃﾞｨｽｸ色2 is being edited: give it the colour of ﾃﾞｨｽｸ色1.
        QTest::mouseClick(s->control<QLabel>(u"Label1(2)"_qs), Qt::LeftButton);
    } else {
        box(s, field)->setText(typed);
    }
    // This interval would raise a question if the range checks were reached. Its absence below,
    // and the text still in the box, show that the refusal ends the registration first.
    box(s, u"Text4"_qs)->setText(u"70000"_qs); // no question is reached
    const auto before = f.table();
    s->Command1_Click();
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{message});
    QCOMPARE(f.sb.dialogs.shown.first().buttons, Buttons::Ok);
    QCOMPARE(f.table(), before);
    QCOMPARE(VLQ_1(), s);
    QCOMPARE(box(s, u"Text4"_qs)->text(), u"70000"_qs);
}

void TestComponentScreen::forbiddenCharacter_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    const QString quote = u"ANKの(')は使用できません"_qs, bar = u"ANKの(|)は使用できません"_qs;
    QTest::newRow("reading") << u"Text3"_qs << u"a'b"_qs << u"Command1"_qs << quote;
    QTest::newRow("title") << u"Text2"_qs << u"a|b"_qs << u"Command1"_qs << bar;
    QTest::newRow("number field") << u"Text4"_qs << u"1'"_qs << u"Command1"_qs << quote;
    QTest::newRow("speed") << u"Text8"_qs << u"|"_qs << u"Command1"_qs << bar;
    QTest::newRow("item 12") << u"Text1(12)"_qs << u"it's"_qs << u"Command1"_qs << quote;
    QTest::newRow("sound file") << u"Text9"_qs << u"/a|b.WAV"_qs << u"Command1"_qs << bar;
    QTest::newRow("sound interval") << u"Text10"_qs << u"'"_qs << u"Command1"_qs << quote;
    // The check also guards deletion. The table compared at the end shows that 睡眠薬 was not deleted
    // for the title typed with an apostrophe.
    QTest::newRow("title, on delete") << u"Text2"_qs << u"睡眠薬'"_qs << u"Command2"_qs << quote;
}

void TestComponentScreen::forbiddenCharacter()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, message);
    ScreenFixture f;
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    // A widget reports focus only in an active window, so the frame has to be shown and active for
    // the hasFocus check below to mean anything.
    VLQ_F()->show();
    QApplication::setActiveWindow(VLQ_F());
    QVERIFY(QTest::qWaitForWindowActive(VLQ_F()));
    // The search must pass over a box with ordinary text and stop at the one that holds the
    // character.
    box(s, u"Text1(5)"_qs)->setText(u"ふつう"_qs); // an acceptable box before the offending one
    box(s, field)->setText(typed);
    const auto before = f.table();
    f.sb.dialogs.answers = {Answer::Ok}; // the delete question
    s->control<QPushButton>(button)->click();
    f.settle();
    // The last message is compared because the delete question may come before it. The count makes
    // sure that the complaint appears once, not again for further boxes.
    QCOMPARE(f.sb.dialogs.texts().last(), message);
    QCOMPARE(f.sb.dialogs.texts().count(message), 1);
    QVERIFY(box(s, field)->hasFocus());
    QCOMPARE(f.table(), before);
    QCOMPARE(VLQ_1(), s);
}

void TestComponentScreen::overwrite_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("OK replaces the row") << Answer::Ok;
    QTest::newRow("Cancel keeps it and the screen") << Answer::Cancel;
}

void TestComponentScreen::overwrite()
{
    QFETCH(Answer, answer);
    ScreenFixture f;
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    // The form was filled from 睡眠薬 but now bears the title of another row, so registering concerns
    // 禁煙.
    box(s, u"Text2"_qs)->setText(u"禁煙"_qs); // the title of another component message
    box(s, u"Text3"_qs)->setText(u"ﾈﾑｲ"_qs);
    const Values before = f.row(u"禁煙"_qs);
    f.sb.dialogs.answers = {answer};
    s->Command1_Click();
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{"上書きしてよろしいですか?"});
    QCOMPARE(f.sb.dialogs.shown.first().buttons, Buttons::OkCancel);
    const Values after = f.row(u"禁煙"_qs);
    // A changed title does not rename the row it was opened from; that row remains whatever the
    // answer was.
    QVERIFY(!f.row(u"睡眠薬"_qs).isEmpty());
    if (answer == Answer::Ok) {
        QCOMPARE(after.value(u"読み"_qs), u"ﾈﾑｲ"_qs);
        QCOMPARE(after.value(u"ﾒｯｾｰｼﾞ00"_qs), u"ねむい"_qs);
        QCOMPARE(after.value(u"音"_qs), u"D_δ.WAV"_qs);
        QVERIFY(!VLQ_1());
        QVERIFY(VLQ_0());
    } else {
        // Cancel must leave the whole row as it was, not just the reading.
        QCOMPARE(after, before);
        QCOMPARE(VLQ_1(), s);
    }
}

void TestComponentScreen::deleteRow_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("deleted");
    const QString ask = u"削除してよろしいですか?"_qs;
    QTest::newRow("OK") << u"睡眠薬"_qs << Answer::Ok << QStringList{ask} << true;
    QTest::newRow("Cancel") << u"睡眠薬"_qs << Answer::Cancel << QStringList{ask} << false;
    // The question comes before the search, so a missing title is confirmed first and then
    // reported, and the screen stays open.
    QTest::newRow("a title that names none")
        << u"まだない"_qs << Answer::Ok << QStringList{ask, "ﾀｲﾄﾙがありません"} << false;
}

void TestComponentScreen::deleteRow()
{
    QFETCH(QString, title);
    QFETCH(Answer, answer);
    QFETCH(QStringList, shown);
    QFETCH(bool, deleted);
    ScreenFixture f;
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    // The blank in front must be ignored, or the existing title would not be found.
    box(s, u"Text2"_qs)->setText(u" "_qs + title);
    const auto steps =
        test::rawRows(f.sb.path(kDb), u"SELECT * FROM 暗示 ORDER BY ｸﾞﾙｰﾌﾟ, 順番"_qs);
    const qsizetype rows = f.table().size();
    f.sb.dialogs.answers = {answer};
    QTest::mouseClick(s->control<QPushButton>(u"Command2"_qs), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), shown);
    QCOMPARE(f.table().size(), rows - (deleted ? 1 : 0));
    // In the row with the unknown title this shows that the sample the screen was opened from has
    // not been deleted instead.
    QCOMPARE(f.row(u"睡眠薬"_qs).isEmpty(), deleted);
    // Steps naming the deleted component message are left as they are.
    QCOMPARE(test::rawRows(f.sb.path(kDb), u"SELECT * FROM 暗示 ORDER BY ｸﾞﾙｰﾌﾟ, 順番"_qs), steps);
    // The screen closes after a deletion and stays after Cancel or an unknown title.
    QCOMPARE(VLQ_1() == nullptr, deleted);
}

void TestComponentScreen::backSavesNothing()
{
    ScreenFixture f;
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    // An edit that must get lost: the table stays equal and no question about unsaved changes
    // appears.
    box(s, u"Text3"_qs)->setText(u"ちがう"_qs);
    const auto before = f.table();
    QTest::mouseClick(s->control<QPushButton>(u"Command4"_qs), Qt::LeftButton);
    f.settle();
    QVERIFY(!VLQ_1());
    QVERIFY(VLQ_0());
    QCOMPARE(f.table(), before);
    QVERIFY(f.sb.dialogs.shown.isEmpty());
}

void TestComponentScreen::databaseFailureKeepsScreen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("what");
    QTest::newRow("register") << u"Command1"_qs << u"構成ﾒｯｾｰｼﾞを登録できませんでした"_qs;
    QTest::newRow("delete") << u"Command2"_qs << u"構成ﾒｯｾｰｼﾞを削除できませんでした"_qs;
}

void TestComponentScreen::databaseFailureKeepsScreen()
{
    QFETCH(QString, button);
    QFETCH(QString, what);
    ScreenFixture f;
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    // Renamed after the screen was opened, so the loading succeeds and the failure strikes at the
    // button.
    test::rawExec(f.sb.path(kDb), {u"ALTER TABLE Velq12 RENAME TO 退避"_qs});
    // Lets the delete question pass so that the statement is tried at all.
    f.sb.dialogs.answers = {Answer::Ok};
    s->control<QPushButton>(button)->click();
    f.settle();
    const QString shown = f.sb.dialogs.texts().last();
    // Only the part up to the line break is fixed. What follows is not compared, just printed when
    // the check fails.
    QVERIFY2(shown.startsWith(what + u"\r\n"_qs), qPrintable(shown));
    QCOMPARE(VLQ_1(), s);
    QCOMPARE(box(s, u"Text2"_qs)->text(), u"睡眠薬"_qs);
}

void TestComponentScreen::helpBoxes_data()
{
    QTest::addColumn<int>("screen"); // 1 component message, 2 file choice, 4 picture size
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("title"); // empty: no help
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("picture box") << 1 << u"Check1(17)"_qs << u"絵ﾁｪｯｸﾎﾞｯｸｽ"_qs
                                 << u"Velquin画面で表示するﾒｯｾｰｼﾞの種類を設定します"_qs;
    QTest::newRow("palette cell") << 1 << u"Label1(30)"_qs << u"色ﾊﾟﾚｯﾄﾗﾍﾞﾙ"_qs
                                  << u"ｸﾘｯｸすると左のｵﾌﾟｼｮﾝで選択した"_qs;
    QTest::newRow("swatch") << 1 << u"Label4(2)"_qs << u"配色ｵﾌﾟｼｮﾝ"_qs
                            << u"色を設定したいｺﾝﾄﾛｰﾙを選びます"_qs;
    QTest::newRow("speed") << 1 << u"Text8"_qs << u"ﾃﾞｨｽｸ効果速度"_qs
                           << u"ﾃﾞｨｽｸｸﾞﾗﾃﾞｰｼｮﾝが弛緩又は緊張の設定の時"_qs;
    QTest::newRow("frame of the items") << 1 << u"Frame7"_qs << u"構成ﾒｯｾｰｼﾞ登録画面"_qs
                                        << u"構成ﾒｯｾｰｼﾞの内容を設定する画面です"_qs;
    QTest::newRow("panel") << 1 << u"Picture1"_qs << u"構成ﾒｯｾｰｼﾞ登録画面"_qs
                           << u"構成ﾒｯｾｰｼﾞの内容を設定する画面です"_qs;
    QTest::newRow("shape option") << 1 << u"Option4(1)"_qs << u"ﾃﾞｨｽｸ種別ｵﾌﾟｼｮﾝ"_qs
                                  << u"ﾃﾞｨｽｸの形状を選びます"_qs;
    QTest::newRow("register") << 1 << u"Command1"_qs << u"登録ﾎﾞﾀﾝ"_qs
                              << u"設定ﾃﾞｰﾀを登録して前画面に戻ります"_qs;
    QTest::newRow("file list") << 2 << u"File1"_qs << u"ﾃﾞｰﾀ選択"_qs
                               << u"絵選択時はﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ(拡張子が.BMP)を"_qs;
    QTest::newRow("preview") << 2 << u"Picture2"_qs << u"絵表示"_qs
                             << u"絵選択時は選択した絵を表示します"_qs;
    QTest::newRow("file choice label") << 2 << u"Label1(1)"_qs << u"音又は絵選択画面"_qs
                                       << u"構成ﾒｯｾｰｼﾞで使用する音又は絵のﾃﾞｰﾀを選択します"_qs;
    // An empty title stands for a control without help, where the click must show nothing.
    QTest::newRow("drive list has none") << 2 << u"Drive1"_qs << QString() << QString();
    QTest::newRow("picture in the size window") << 4 << u"Picture1"_qs << u"絵ｻｲｽﾞ調整ｳｨﾝﾄﾞｳ"_qs
                                                << u"ｳｨﾝﾄﾞｳの枠で表示する絵のｻｲｽﾞを調整します"_qs;
}

void TestComponentScreen::helpBoxes()
{
    QFETCH(int, screen);
    QFETCH(QString, element);
    QFETCH(QString, title);
    QFETCH(QString, firstLine);
    ScreenFixture f;
    // Supplies Velquin.BMP, which the rows for the size window choose in the file list.
    f.sb.copySampleMedia();
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    ChildScreen *target = s;
    // Screens 2 and 4 are reached from the component message: a ticked item opens the file choice,
    // and a file chosen there opens the size window.
    if (screen >= 2) {
        s->control<QCheckBox>(u"Check1(0)"_qs)->setChecked(true);
        QTest::mouseDClick(box(s, u"Text1(0)"_qs), Qt::LeftButton);
        target = VLQ_2();
    }
    if (screen == 4) {
        clickItem(VLQ_2()->control<QListWidget>(u"File1"_qs), u"Velquin.BMP"_qs, true);
        f.settle();
        target = VLQ_4();
    }
    QVERIFY(target);
    // The name Picture1 occurs on two of the screens, so the screen number decides which of them
    // is fetched.
    QWidget *w = nullptr;
    if (element == u"Drive1")
        w = VLQ_2()->Drive1();
    else if (element == u"Picture1" && screen == 1)
        w = s->Picture1();
    else if (element == u"Picture1" && screen == 4)
        w = VLQ_4()->Picture1Box();
    else
        w = target->control<QWidget>(element);
    QVERIFY(w);
    const QList<long long> colours{s->swatchColor(0), s->swatchColor(1), s->swatchColor(2),
                                   s->swatchColor(3), s->swatchColor(4)};
    // Forgets whatever was shown on the way here, so that the count below concerns the help click
    // alone.
    f.sb.dialogs.clear();
    // Help is asked for with Shift and the right button. On a palette cell or a swatch this must
    // not act as a click, which the colours noted above verify.
    QTest::mouseClick(w, Qt::RightButton, Qt::ShiftModifier, QPoint(2, 2));
    if (title.isEmpty()) {
        QVERIFY(f.sb.dialogs.shown.isEmpty());
        return;
    }
    QCOMPARE(f.sb.dialogs.shown.size(), 1);
    QCOMPARE(f.sb.dialogs.shown.first().title, title);
    QCOMPARE(f.sb.dialogs.shown.first().text.split(u"\r\n"_qs).first(), firstLine);
    // A help click does nothing else.
    QCOMPARE((QList<long long>{s->swatchColor(0), s->swatchColor(1), s->swatchColor(2),
                               s->swatchColor(3), s->swatchColor(4)}),
             colours);
}

void TestComponentScreen::doubleClickOpensChoice_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("caption"); // empty: nothing opens
    QTest::newRow("picture item") << u"Text1(6)"_qs << true << u"絵選択"_qs;
    // Without its tick the item is plain text, and a double click on it opens nothing.
    QTest::newRow("text item") << u"Text1(6)"_qs << false << QString();
    QTest::newRow("sound") << u"Text9"_qs << false << u"音選択"_qs;
}

void TestComponentScreen::doubleClickOpensChoice()
{
    QFETCH(QString, field);
    QFETCH(bool, tick);
    QFETCH(QString, caption);
    ScreenFixture f;
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    s->control<QCheckBox>(u"Check1(6)"_qs)->setChecked(tick);
    QTest::mouseDClick(box(s, field), Qt::LeftButton);
    f.settle();
    QCOMPARE(VLQ_1(), s); // stays loaded beneath
    if (caption.isEmpty()) {
        QVERIFY(!VLQ_2());
        return;
    }
    QVERIFY(VLQ_2());
    QCOMPARE(VLQ_2()->windowTitle(), caption);
    // Form and sub-window carry their titles separately, and both must name what is being chosen.
    QCOMPARE(subOf(VLQ_2())->windowTitle(), caption);
    QVERIFY(subOf(VLQ_2())->isMaximized());
    QCOMPARE(VLQ_F()->area()->activeSubWindow(), subOf(VLQ_2()));
    // For a sound there is no item position, so the slot is checked for the picture item only.
    if (field == u"Text1(6)") QCOMPARE(G.PICTURE_SLOT, 6);
    QCOMPARE(G.MEDIA_KIND, field == u"Text9" ? 1 : 0);
    // The player is opened with the screen, for pictures as well as for sounds.
    QCOMPARE(RecordingPlayer::opens, 1);
}

void TestComponentScreen::sizeWindowDecodesOnce()
{
    // The preview and the picture size window show one decode of the file.
    ScreenFixture f;
    f.sb.copySampleMedia();
    // The cache is shared across the process. A picture left by an earlier test would save a
    // decode and falsify the count.
    PictureCache::shared().clear();
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    s->control<QCheckBox>(u"Check1(0)"_qs)->setChecked(true);
    QTest::mouseDClick(box(s, u"Text1(0)"_qs), Qt::LeftButton);
    QVERIFY(VLQ_2());
    // The counter runs on from test to test, so the difference is what tells.
    const long long before = picturesDecoded();
    clickItem(VLQ_2()->control<QListWidget>(u"File1"_qs), u"Velquin.BMP"_qs, true);
    f.settle();
    QVERIFY(VLQ_4());
    const QImage shown = VLQ_4()->Picture1Box()->picture();
    QVERIFY(!shown.isNull());
    // The file is brought to the format of the shown picture first, so that the comparison is
    // about the pixels and not about how they are held.
    QCOMPARE(shown, QImage(f.sb.path(u"Velquin.BMP"_qs)).convertToFormat(shown.format()));
    QCOMPARE(picturesDecoded() - before, 1);
}

void TestComponentScreen::choiceLists_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("files");
    // The ending decides, in capitals or not: blue.bmp is listed although it holds another format,
    // and photo.png is not.
    QTest::newRow("pictures") << 0 << QStringList{"blue.bmp", "damaged.BMP", "赤.BMP"};
    QTest::newRow("sounds") << 1 << QStringList{"quiet.wav", "tone.WAV"};
}

void TestComponentScreen::choiceLists()
{
    QFETCH(int, kind);
    QFETCH(QStringList, files);
    ScreenFixture f;
    const QString dir = f.mediaFolder();
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    s->control<QCheckBox>(u"Check1(1)"_qs)->setChecked(true);
    // The kind decides which box is double clicked, and with it whether the list offers pictures
    // or sounds.
    QTest::mouseDClick(box(s, kind == 0 ? u"Text1(1)"_qs : u"Text9"_qs), Qt::LeftButton);
    Vlq2Form *c = VLQ_2();
    QVERIFY(c);
    // It opens in the current folder, beside the database.
    QCOMPARE(c->dirPath(), QDir::toNativeSeparators(QDir::currentPath()));
    auto *dirs = c->control<QListWidget>(u"Dir1"_qs);
    // A double click enters the folder. The path, the file list and the folder list must all
    // follow.
    clickItem(dirs, u"素材"_qs, true);
    QCOMPARE(c->dirPath(), QDir::toNativeSeparators(dir));
    QCOMPARE(itemTexts(c->control<QListWidget>(u"File1"_qs)), files);
    QVERIFY(itemTexts(dirs).last().endsWith(u"sub"_qs));
    // The drive list starts with the root and the home folder.
    QCOMPARE(c->Drive1()->itemText(0), QDir::toNativeSeparators(QDir::rootPath()));
    QCOMPARE(c->control<QLabel>(u"Label1(2)"_qs)->text(), u"ﾃﾞｰﾀ(ｸﾘｯｸ又はﾀﾞﾌﾞﾙｸﾘｯｸ)"_qs);
}

void TestComponentScreen::choicePreview()
{
    ScreenFixture f;
    const QString dir = f.mediaFolder();
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    s->control<QCheckBox>(u"Check1(2)"_qs)->setChecked(true);
    QTest::mouseDClick(box(s, u"Text1(2)"_qs), Qt::LeftButton);
    Vlq2Form *c = VLQ_2();
    // Changes the folder without the mouse; the result tells whether the folder could be read.
    QVERIFY(c->Dir1_Change(dir));
    auto *files = c->control<QListWidget>(u"File1"_qs);
    clickItem(files, u"赤.BMP"_qs);
    QCOMPARE(c->preview()->picture().size(), QSize(40, 30));
    clickItem(files, u"blue.bmp"_qs); // another format under the old name is shown too
    QCOMPARE(c->preview()->picture().size(), QSize(20, 10));
    clickItem(files, u"damaged.BMP"_qs);
    QCOMPARE(f.sb.dialogs.texts(), QStringList{"このﾃﾞｰﾀは表示できません"});
    QCOMPARE(c->preview()->picture().size(), QSize(20, 10)); // the previous preview stays
    // Selecting pictures must not reach the player, although it is open.
    QVERIFY(RecordingPlayer::plays.isEmpty());

    // 選択 hands the full path to the picture size window.
    clickItem(files, u"赤.BMP"_qs);
    QTest::mouseClick(c->control<QPushButton>(u"Command1(0)"_qs), Qt::LeftButton);
    f.settle();
    QVERIFY(!VLQ_2());
    // The path is passed on through G. The file choice has closed by then, and its player with it,
    // as the count of closes shows.
    QCOMPARE(G.PICTURE_PATH, QDir::toNativeSeparators(dir + u"/赤.BMP"_qs));
    QVERIFY(VLQ_4());
    QCOMPARE(RecordingPlayer::closes, 1);
}

void TestComponentScreen::choiceSound()
{
    ScreenFixture f;
    const QString dir = f.mediaFolder();
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    QTest::mouseDClick(box(s, u"Text9"_qs), Qt::LeftButton);
    Vlq2Form *c = VLQ_2();
    QVERIFY(c->Dir1_Change(dir));
    auto *files = c->control<QListWidget>(u"File1"_qs);
    clickItem(files, u"quiet.wav"_qs);
    QCOMPARE(RecordingPlayer::plays, QStringList{QDir::toNativeSeparators(dir + u"/quiet.wav"_qs)});
    QVERIFY(c->preview()->picture().isNull());
    // The double click closes the file choice, so c and files must not be used after it.
    clickItem(files, u"tone.WAV"_qs, true); // a double click plays and chooses
    f.settle();
    QVERIFY(!VLQ_2());
    // A sound has no size to set, so the path goes straight into the box.
    QVERIFY(!VLQ_4());
    QCOMPARE(box(s, u"Text9"_qs)->text(), QDir::toNativeSeparators(dir + u"/tone.WAV"_qs));
    QVERIFY(subOf(s)->isMaximized());
    QCOMPARE(VLQ_F()->area()->activeSubWindow(), subOf(s));
    // One play for quiet.wav and two for tone.WAV, whose double click begins with a plain click.
    QCOMPARE(RecordingPlayer::plays.size(), 3);
    QCOMPARE(RecordingPlayer::closes, 1);
    QVERIFY(f.sb.dialogs.shown.isEmpty());
}

void TestComponentScreen::choiceBackChangesNothing()
{
    ScreenFixture f;
    const QString dir = f.mediaFolder();
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    // A copy taken before the choice, to be held against the fields after returning.
    const PartFields before = s->fields();
    QTest::mouseDClick(box(s, u"Text9"_qs), Qt::LeftButton);
    Vlq2Form *c = VLQ_2();
    QVERIFY(c->Dir1_Change(dir));
    // The file is selected and played but not chosen; Command1(1) then goes back, and the box must
    // keep its old text.
    clickItem(c->control<QListWidget>(u"File1"_qs), u"tone.WAV"_qs);
    QTest::mouseClick(c->control<QPushButton>(u"Command1(1)"_qs), Qt::LeftButton);
    f.settle();
    QVERIFY(!VLQ_2());
    QVERIFY(subOf(s)->isMaximized());
    QCOMPARE(s->fields().sound, before.sound);
    QCOMPARE(s->fields().items, before.items);
}

void TestComponentScreen::choiceUnreadableFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder that went away") << u"gone"_qs;
    QTest::newRow("a folder without permission") << u"locked"_qs;
    QTest::newRow("a drive that went away") << u"drive"_qs;
}

void TestComponentScreen::choiceUnreadableFolder()
{
    QFETCH(QString, kind);
    // Permissions do not stop root from reading, so the folder would open and the expected message
    // would not come.
    if (kind == u"locked" && ::geteuid() == 0) QSKIP("root reads every folder");
    ScreenFixture f;
    const QString dir = f.mediaFolder();
    const QString bad = f.sb.path(u"閉"_qs);
    QDir().mkpath(bad);
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    s->control<QCheckBox>(u"Check1(1)"_qs)->setChecked(true);
    QTest::mouseDClick(box(s, u"Text1(1)"_qs), Qt::LeftButton);
    Vlq2Form *c = VLQ_2();
    QVERIFY(c->Dir1_Change(dir));
    auto *dirs = c->control<QListWidget>(u"Dir1"_qs);
    // Moves to the parent of 閉, so that the folder stands in the list when it is double clicked.
    QVERIFY(c->Dir1_Change(QDir::toNativeSeparators(f.sb.path())));
    // Noted while the folder can still be read. After the failure the list must be the same, even
    // where the folder itself has gone.
    const QStringList shownDirs = itemTexts(dirs);
    const int drive = c->Drive1()->currentIndex();
    // Write permission alone allows neither listing nor entering the folder, while it remains in
    // the listing of its parent.
    if (kind == u"locked")
        QFile::setPermissions(bad, QFileDevice::WriteOwner);
    else
        QDir(bad).removeRecursively();
    if (kind == u"drive") {
        // A volume listed when the screen opened and unmounted since.
        c->Drive1()->addItem(QDir::toNativeSeparators(bad));
        // The entry just added is the last. When it fails, the selection has to return to the
        // earlier drive, or list and folder would contradict each other.
        QVERIFY(!c->Drive1_Change(c->Drive1()->count() - 1));
        QCOMPARE(c->Drive1()->currentIndex(), drive);
    } else {
        clickItem(dirs, u"閉"_qs, true);
    }
    QCOMPARE(f.sb.dialogs.texts(),
             QStringList{QDir::toNativeSeparators(bad) + u"を読み込めません"_qs});
    // The screen stays where it was, and usable.
    QCOMPARE(c->dirPath(), QDir::toNativeSeparators(f.sb.path()));
    QCOMPARE(itemTexts(dirs), shownDirs);
    clickItem(dirs, u"素材"_qs, true);
    QCOMPARE(c->dirPath(), QDir::toNativeSeparators(dir));
    // Gives the permissions back so that the folder can be removed with the sandbox. In the rows
    // where it was deleted the call has nothing to act on.
    QFile::setPermissions(bad,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestComponentScreen::sizeWindowClosedWithoutResizing_data()
{
    QTest::addColumn<bool>("odd"); // the frame's inner area an odd number of pixels each way
    QTest::newRow("frame as stored") << false;
    QTest::newRow("odd frame") << true;
}

void TestComponentScreen::sizeWindowClosedWithoutResizing()
{
    QFETCH(bool, odd);
    ScreenFixture f;
    const QString dir = f.mediaFolder();
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    if (odd) {
        const QSize area = VLQ_F()->area()->viewport()->size();
        // Adds one pixel where the area is even: a width of 800 grows by 1 - 0 = 1 to 801, and one
        // of 801 by 1 - 1 = 0. The two comparisons make sure the frame really took the size.
        VLQ_F()->resize(VLQ_F()->size() + QSize(1 - area.width() % 2, 1 - area.height() % 2));
        QCOMPARE(VLQ_F()->area()->viewport()->width() % 2, 1);
        QCOMPARE(VLQ_F()->area()->viewport()->height() % 2, 1);
    }
    s->control<QCheckBox>(u"Check1(4)"_qs)->setChecked(true);
    QTest::mouseDClick(box(s, u"Text1(4)"_qs), Qt::LeftButton);
    QVERIFY(VLQ_2()->Dir1_Change(dir));
    clickItem(VLQ_2()->control<QListWidget>(u"File1"_qs), u"赤.BMP"_qs, true);
    f.settle();
    Vlq4Form *w = VLQ_4();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"絵ｻｲｽﾞ調整(窓枠でｻｲｽﾞを調整)"_qs);
    QMdiSubWindow *sub = subOf(w);
    QVERIFY(!sub->isMaximized());
    QCOMPARE(sub->pos(), QPoint(0, 0));
    // Half of the frame's inner area, halved in twips and then converted. In an odd frame halving
    // pixels could give a different result.
    QCOMPARE(sub->size(), QSize(Twips::toPx(VLQ_F()->ScaleWidth() / 2),
                                Twips::toPx(VLQ_F()->ScaleHeight() / 2)));
    // The component message is locked while the size is being set, and the checks after closing
    // make sure it is released.
    QVERIFY(!subOf(s)->isEnabled());
    // The path is already in the box while the size window is open; closing it adds the size.
    QCOMPARE(box(s, u"Text1(4)"_qs)->text(), G.PICTURE_PATH);
    QCOMPARE(w->Picture1Box()->picture().size(), QSize(40, 30));
    // Taken before closing, since the window is gone afterwards. It is the area inside the border
    // that gets stored, not the sub-window.
    const QSize inner = w->size();
    // Makes sure the two sizes differ, so that storing the outer one would be noticed.
    QVERIFY(inner.width() < sub->width() && inner.height() < sub->height());

    sub->close();
    f.settle();
    QVERIFY(!VLQ_4());
    QVERIFY(subOf(s)->isEnabled());
    QVERIFY(subOf(s)->isMaximized());
    const PartFields p = s->fields();
    QCOMPARE(p.items[4], QDir::toNativeSeparators(dir + u"/赤.BMP"_qs));
    // The size is kept in twips as text, converted from the inner pixels, even though the window
    // was not resized.
    QCOMPARE(p.widths[4], QString::number(Twips::fromPx(inner.width())));
    QCOMPARE(p.heights[4], QString::number(Twips::fromPx(inner.height())));
    QVERIFY(f.sb.dialogs.shown.isEmpty());
}

void TestComponentScreen::sizeWindowResized()
{
    ScreenFixture f;
    const QString dir = f.mediaFolder();
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    s->control<QCheckBox>(u"Check1(0)"_qs)->setChecked(true);
    QTest::mouseDClick(box(s, u"Text1(0)"_qs), Qt::LeftButton);
    QVERIFY(VLQ_2()->Dir1_Change(dir));
    clickItem(VLQ_2()->control<QListWidget>(u"File1"_qs), u"赤.BMP"_qs);
    VLQ_2()->Command1_Click(0);
    f.settle();
    QMdiSubWindow *sub = subOf(VLQ_4());
    // Wider by 30 and lower by 20, so that swapped or unchanged sides would show.
    sub->resize(sub->size() + QSize(30, -20));
    const QSize inner = VLQ_4()->size();
    // The picture must fill the inner area after resizing, because that area is the size being
    // set.
    QCOMPARE(VLQ_4()->control<QWidget>(u"Picture1"_qs)->geometry(), QRect(QPoint(0, 0), inner));
    // The window's own button stores the size as well, like closing it by its border in the test
    // before.
    VLQ_4()->Command1_Click();
    f.settle();
    QVERIFY(!VLQ_4());
    QCOMPARE(s->fields().widths[0], QString::number(Twips::fromPx(inner.width())));
    QCOMPARE(s->fields().heights[0], QString::number(Twips::fromPx(inner.height())));
}

void TestComponentScreen::sizeWindowWithoutPicture()
{
    // 選択 with no file chosen passes the folder; the size window says so and still stores it.
    ScreenFixture f;
    const QString dir = f.mediaFolder();
    Form9_2 *s = f.open(u"睡眠薬"_qs);
    s->control<QCheckBox>(u"Check1(3)"_qs)->setChecked(true);
    QTest::mouseDClick(box(s, u"Text1(3)"_qs), Qt::LeftButton);
    QVERIFY(VLQ_2()->Dir1_Change(dir));
    VLQ_2()->Command1_Click(0);
    // Runs what the window has queued while opening; settle by itself deals with deferred
    // deletions only.
    QCoreApplication::processEvents();
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{"ﾃﾞｰﾀが選択されていないか､表示できないﾃﾞｰﾀです"});
    QVERIFY(!VLQ_4());
    QVERIFY(subOf(s)->isEnabled());
    const PartFields p = s->fields();
    // The folder and the file name are joined by a separator, and with no file chosen the name is
    // empty, which leaves the separator at the end.
    QCOMPARE(p.items[3], QDir::toNativeSeparators(dir) + QDir::separator());
    QVERIFY(p.widths[3].toInt() > 0);
}

void TestComponentScreen::roundTripPlaysInDisplay()
{
    // Made here with a picture and a sound, put into 睡眠薬 and started.
    ScreenFixture f;
    const QString dir = f.mediaFolder();
    Form9_2 *s = f.open();
    // Item 0 holds a text and item 1 gets the picture, so there is no gap and the picture stays at
    // position 01.
    fillValid(s, u"往復"_qs);
    s->control<QCheckBox>(u"Check1(1)"_qs)->setChecked(true);
    QTest::mouseDClick(box(s, u"Text1(1)"_qs), Qt::LeftButton);
    auto *dirs = VLQ_2()->control<QListWidget>(u"Dir1"_qs);
    clickItem(dirs, u"素材"_qs, true);
    clickItem(VLQ_2()->control<QListWidget>(u"File1"_qs), u"赤.BMP"_qs, true);
    f.settle();
    QMdiSubWindow *sizing = subOf(VLQ_4());
    // Leaves the opening size, so that the stored values cannot match by chance.
    sizing->resize(sizing->size() - QSize(40, 30));
    const QSize inner = VLQ_4()->size();
    sizing->close();
    f.settle();
    QTest::mouseDClick(box(s, u"Text9"_qs), Qt::LeftButton);
    VLQ_2()->Dir1_Change(dir);
    clickItem(VLQ_2()->control<QListWidget>(u"File1"_qs), u"tone.WAV"_qs, true);
    f.settle();
    // The sound interval, which decides how far the simulated clock must run at the end.
    box(s, u"Text10"_qs)->setText(u"2500"_qs);
    QTest::mouseClick(s->control<QPushButton>(u"Command1"_qs), Qt::LeftButton);
    f.settle();
    QVERIFY(!VLQ_1());
    const Values stored = f.row(u"往復"_qs);
    QCOMPARE(stored.value(u"W_絵01"_qs), QString::number(Twips::fromPx(inner.width())));

    Form9_0 *s0 = VLQ_0();
    QVERIFY(s0);
    clickItem(s0->List2, u"睡眠薬"_qs);
    clickItem(s0->List1, u"往復"_qs);
    // Adding the step asks for a time, so the answer has to be there before the click on Command6.
    f.sb.dialogs.inputs = {u"60000"_qs};
    QTest::mouseClick(s0->Command6, Qt::LeftButton);
    // The sample's own step goes, ours stays alone.
    const auto steps = f.sb.path(kDb);
    const QList<QStringList> before = test::rawRows(
        steps, u"SELECT 順番, ﾒｯｾｰｼﾞ FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = '睡眠薬' ORDER BY 順番"_qs);
    // The group had one step of its own and has gained ours, so two are expected before one is
    // removed.
    QCOMPARE(before.size(), 2);
    // Finds the sample's step by its text, so the test does not depend on whether the new step was
    // put before or after it. The row number then serves for the grid, which must show the steps
    // in the same order.
    const int sample = before.at(0).at(1) == u"睡眠薬" ? 0 : 1;
    const QRect cell = s0->DBGrid1->visualRect(s0->DBGrid1->model()->index(sample, 1));
    QTest::mouseClick(s0->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(s0->Command1, Qt::LeftButton);
    QCOMPARE(test::rawRows(steps, u"SELECT ﾒｯｾｰｼﾞ FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = '睡眠薬'"_qs),
             QList<QStringList>{{"往復"}});
    // The group is clicked again before Command2, so that it is certain to be the one that starts.
    clickItem(s0->List2, u"睡眠薬"_qs);
    QTest::mouseClick(s0->Command2, Qt::LeftButton);
    f.settle();
    // Starting replaces the frame with the display, which means that s0 and the other screens may
    // no longer be used.
    QVERIFY(!VLQ_F());
    Form1 *display = VLQ_M();
    QVERIFY(display);

    // The first item shown is item 1: the picture, at its stored size.
    f.sb.sim->advance(1000);
    QCOMPARE(display->Picture1Widget()->picture().size(), QSize(40, 30));
    // The size on the display comes from the stored row, while the 40 by 30 above is that of the
    // file itself.
    QCOMPARE(display->picture1().width, stored.value(u"W_絵01"_qs).toDouble());
    QCOMPARE(display->picture1().height, stored.value(u"H_絵01"_qs).toDouble());
    QVERIFY(display->picture1().top < display->ScaleHeight());
    // Goes past the interval of 2500 typed above, so the sound must have been played by now.
    f.sb.sim->advance(2600);
    QVERIFY(!RecordingPlayer::plays.isEmpty());
    QCOMPARE(RecordingPlayer::plays.last(), QDir::toNativeSeparators(dir + u"/tone.WAV"_qs));
    // From registering to display, the question for the time is the only dialog in the whole
    // course; any other would mean a check or a file had failed.
    QCOMPARE(f.sb.dialogs.texts(), QStringList{"時間を入力して下さい(1/1000秒単位)"});
}

// Creates a QApplication, which the widgets need, unlike the tests without a screen.
QTEST_MAIN(TestComponentScreen)
#include "tst_component_screen.moc"
