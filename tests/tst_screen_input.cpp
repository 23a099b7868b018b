// The lists and grids of the settings screens chosen with the mouse and the
// keyboard as a user does: a click, a double click, the arrow keys and Tab on
// each of them; the row that the next action then uses; and Shift + right
// click help that opens no edit menu besides.
#include "FrameFixture.h"
#include "TestSupport.h"

#include "app/Navigator.h"
#include "frame/VLQ_2.h"
#include "frame/VLQ_3.h"
#include "frame/VLQ_4.h"
#include "frame/VLQ_5.h"
#include "frame/logic/FileChoice.h"
#include "platform/WavePlayer.h"
#include "platform/qt/QtWavePlayer.h"
#include "screens/VLQ_1.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>
#include <QWindow>

using namespace vlq;

namespace {

// Operates the settings screens with real Qt mouse and key events, then compares what the globals
// in G, the widgets, the database and the recorded dialogs show with an expected text. A test
// builds an InputFixture for its data row and lets reach() click its way to the wanted screen.
// spotOf() then turns an item name or row number into a widget and a point to click. After the
// input, settle() must run before the results are read, and the helpers gridText(), gridMarks()
// and selectedOf() put the state of the widgets into strings. The player here accepts sounds and
// plays nothing.
struct SilentPlayer final : WavePlayer
{
    void open() override {}
    void play(const QString &) override {}
    void close() override {}
};

// Created inside each test function and so once per data row, which keeps a choice made in one row
// from showing up in the next. The base class supplies the sandbox sb, open() and settle() that
// the methods here build on.
class InputFixture : public test::FrameFixture
{
public:
    // The old HOME is saved in the initialiser list because the body overwrites the variable at
    // once. The base class is complete by then, so sb.path() can already be used.
    InputFixture() : m_home(qgetenv("HOME"))
    {
        // The home folder is the drive list's second entry: the sandbox.
        qputenv("HOME", QFile::encodeName(sb.path()));
        // Nests a second context inside the sandbox's own, changed in the sound player alone. The
        // optional lets it begin after HOME is set and end at a chosen moment in the destructor.
        m_sound.emplace(test::changedContext([](AppContext &c) {
            c.makeWavePlayer = [] { return std::make_unique<SilentPlayer>(); };
        }));
        // Two pictures of different sizes and two folders beside the database.
        QImage big(40, 30, QImage::Format_RGB32);
        big.fill(Qt::red);
        big.save(sb.path(u"a.BMP"_qs), "BMP");
        // Width and height both differ from the first picture's, so the size in the preview text
        // tells on its own which file was loaded.
        QImage small(20, 10, QImage::Format_RGB32);
        small.fill(Qt::blue);
        small.save(sb.path(u"b.BMP"_qs), "BMP");
        QDir().mkpath(sb.path(u"sub1"_qs));
        // A second folder gives the Down key somewhere to go from sub1.
        QDir().mkpath(sb.path(u"sub2"_qs));
    }
    // Undoes the constructor in reverse: the inner context ends first, while the sandbox's context
    // around it still exists, and then HOME gets its old value back. The sandbox itself goes
    // later, with the base class.
    ~InputFixture()
    {
        m_sound.reset();
        qputenv("HOME", m_home);
    }

    // The screen as a user reaches it, in an active frame so that keys and focus work.
    ChildScreen *reach(const QString &screen)
    {
        // The mode is set before open(), so that the first screen already finds it when it is
        // built. From here on a step that fails returns null, which is why the tests check the
        // result with QVERIFY before using it.
        if (screen == u"VLQ_3") G.SCHEDULE_MODE = 1; // the scheduling button is available
        Form9_0 *s0 = open();
        if (!s0) return nullptr;
        VLQ_F()->show();
        QApplication::setActiveWindow(VLQ_F());
        // Keyboard focus belongs to the active window: without this wait hasFocus() and
        // focusWidget() could still report nothing when the keys are sent. A window that does not
        // become active in time counts as not reached.
        if (!QTest::qWaitForWindowActive(VLQ_F())) return nullptr;
        if (screen == u"VLQ_0") return s0;
        if (screen == u"VLQ_3") {
            QTest::mouseClick(s0->Command4, Qt::LeftButton);
            settle();
            // Looked up after settle(), when the click on the button has been dealt with; the
            // result is null if the screen did not open.
            return VLQ_3();
        }
        // The file choice for a picture: an empty component message, item 0 a picture.
        QTest::mouseClick(s0->Command3, Qt::LeftButton);
        settle();
        Form9_2 *s1 = VLQ_1();
        if (!s1) return nullptr;
        auto *tick = s1->control<QCheckBox>(u"Check1(0)"_qs);
        // The click goes 6 pixels in from the left edge, onto the box itself. The default point is
        // the widget's centre, and in a check box wider than its text that point does not react.
        QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(6, tick->height() / 2));
        // The double click on item 0's text field opens the file choice; the tick just before has
        // made the item a picture, so it is pictures that are offered.
        QTest::mouseDClick(s1->control<QLineEdit>(u"Text1(0)"_qs), Qt::LeftButton);
        settle();
        return VLQ_2();
    }

    // The sandbox folder shown as "~".
    QString local(QString path) const
    {
        // Makes the expected texts independent of where the sandbox lies: its subfolder sub1
        // becomes "~/sub1", while "/" stays as it is. The path is taken by value because replace()
        // changes the string in place.
        return path.replace(QDir::toNativeSeparators(sb.path()), u"~"_qs);
    }

private:
    QByteArray m_home;
    std::optional<ScopedAppContext> m_sound; // inside the sandbox's
};

// Finds an item by its text without surrounding blanks. With duplicates the first one wins; null
// means that no item matches, and spotOf() passes this on as an empty spot.
QListWidgetItem *itemOf(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().trimmed() == text) return list->item(i);
    return nullptr;
}

// Where a user points to choose an item: a list item, a grid row's selector or a grid cell.
struct Spot
{
    // Null when the item was not found. For lists and grids this is the viewport or the header's
    // viewport, since that is the widget the mouse events go to; the point is in its coordinates.
    QWidget *target = nullptr;
    QPoint at;
};

// The kind of control decides how the item is read: a list looks for the text, a grid takes it as
// a row number from 0, and a combo box ignores it and gives its own centre. The selector flag
// matters to grids alone.
Spot spotOf(QWidget *control, const QString &item, bool selector)
{
    if (auto *list = qobject_cast<QListWidget *>(control)) {
        QListWidgetItem *i = itemOf(list, item);
        if (!i) return {};
        // Scrolling comes before measuring, because the item's rectangle is relative to the
        // visible part. An item still outside it would give a point where a click hits nothing.
        list->scrollToItem(i);
        return {list->viewport(), list->visualItemRect(i).center()};
    }
    if (auto *grid = qobject_cast<ReadOnlyGrid *>(control)) {
        const int row = item.toInt();
        grid->scrollTo(grid->model()->index(row, 0));
        if (selector) {
            QHeaderView *h = grid->verticalHeader();
            // The middle of the row's header section, measured from the top of the visible part.
            // With rows 20 pixels high and nothing scrolled away, row 1 gives 20 + 20 / 2 = 30.
            return {h->viewport(), QPoint(h->width() / 2, h->sectionViewportPosition(row) +
                                                              h->sectionSize(row) / 2)};
        }
        return {grid->viewport(), grid->visualRect(grid->model()->index(row, 1)).center()};
    }
    if (auto *combo = qobject_cast<QComboBox *>(control)) return {combo, combo->rect().center()};
    return {};
}

// The spot needs a target. Both calls use the same point, so the click and the double click fall
// on one and the same item.
void doubleClick(const Spot &s)
{
    // A user's double click starts with a click.
    QTest::mouseClick(s.target, Qt::LeftButton, {}, s.at);
    QTest::mouseDClick(s.target, Qt::LeftButton, {}, s.at);
}

// Joins the first three columns with blanks and the rows with " / ", for example "0000 Velquin_100
// 15000 / 0001 Velquin_200 15000". A grid without rows gives an empty string.
QString gridText(const ReadOnlyGrid *grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rows(); ++r)
        rows << grid->text(r, 0) + u' ' + grid->text(r, 1) + u' ' + grid->text(r, 2);
    return rows.join(u" / "_qs);
}

// The row with the current-row mark and the rows shown as selected.
QString gridMarks(ReadOnlyGrid *grid)
{
    // Stays -1 when no row carries the mark; if several did, the last would be reported. The mark
    // and the selection are read separately, so a grid in which they have drifted apart gives a
    // text such as "▶0 shown 1" and fails the comparison.
    int marked = -1;
    for (int r = 0; r < grid->rows(); ++r)
        if (grid->model()->headerData(r, Qt::Vertical).toString() == u"▶") marked = r;
    QStringList shown;
    // selectedRows() lists rows selected in all their columns. A single selected cell therefore
    // gives "none", and several whole rows give a list with commas.
    for (const QModelIndex &i : grid->selectionModel()->selectedRows())
        shown << QString::number(i.row());
    return QStringLiteral("▶%1 shown %2")
        .arg(marked)
        .arg(shown.join(u',').isEmpty() ? u"none"_qs : shown.join(u','));
}

QString selectedOf(QListWidget *list)
{
    const auto items = list->selectedItems();
    return items.isEmpty() ? u"none"_qs : items.first()->text().trimmed();
}

} // namespace

// Qt Test calls each slot whose name ends in _data once to fill a table, and then the slot of the
// same name without the ending once for each row of that table.
class tst_ScreenInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chooses_data();
    void chooses();
    void actionTakesTheShownRow_data();
    void actionTakesTheShownRow();
    void clickedMessageIsTheChosenOne_data();
    void clickedMessageIsTheChosenOne();
    void helpClickOpensNoMenu_data();
    void helpClickOpensNoMenu();
    void cutItemShowsWhole_data();
    void cutItemShowsWhole();
};

namespace {

void choice(const char *name, const QString &screen, const QString &control, const QString &input,
            const QString &item, const QString &seen, const QString &expected,
            const QString &answer = {})
{
    // The answer comes last among the parameters so that it can be left out, but its column stands
    // before "seen". As all the columns are strings, a wrong order here would compile and run with
    // mixed up values.
    QTest::newRow(name) << screen << control << input << item << answer << seen << expected;
}

} // namespace

void tst_ScreenInput::chooses_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");  // click, selector, dblclick, dblselector, down, up, tab
    QTest::addColumn<QString>("item");   // item text or grid row where the input starts
    QTest::addColumn<QString>("answer"); // for an input box the input asks
    QTest::addColumn<QString>("seen");   // what is observed afterwards
    QTest::addColumn<QString>("expected");

    // The message list of the message selection screen.
    const QString sleep = u"CUR_MES=睡眠薬 shown=睡眠薬 grid=0000 睡眠薬 60000"_qs;
    choice("VLQ_0 List2, click", u"VLQ_0"_qs, u"List2"_qs, u"click"_qs, u"睡眠薬"_qs, u"message"_qs,
           sleep);
    // Velquin is already chosen when the screen opens, so this click must leave the message and
    // its two steps as they were.
    choice(
        "VLQ_0 List2, click on the chosen one", u"VLQ_0"_qs, u"List2"_qs, u"click"_qs,
        u"Velquin"_qs, u"message"_qs,
        u"CUR_MES=Velquin shown=Velquin grid=0000 Velquin_100 15000 / 0001 Velquin_200 15000"_qs);
    // A double click leads to another screen; the expected text is that screen's window title
    // followed by the name it was opened for.
    choice("VLQ_0 List2, double click", u"VLQ_0"_qs, u"List2"_qs, u"dblclick"_qs, u"睡眠薬"_qs,
           u"screen"_qs, u"ﾒｯｾｰｼﾞ登録 睡眠薬"_qs);
    // The list runs 強壮剤, 睡眠薬, Velquin. Down from the first and Up from the third both end on 睡眠薬,
    // so the keys must have the same full effect as a click there: global, selection and grid.
    choice("VLQ_0 List2, Down", u"VLQ_0"_qs, u"List2"_qs, u"down"_qs, u"強壮剤"_qs, u"message"_qs,
           sleep);
    choice("VLQ_0 List2, Up", u"VLQ_0"_qs, u"List2"_qs, u"up"_qs, u"Velquin"_qs, u"message"_qs,
           sleep);
    // For Tab the expected text is the object name of the control that has the focus next. On this
    // screen the Tab rows follow the chain List2, DBGrid1, List1, Command2.
    choice("VLQ_0 List2, Tab", u"VLQ_0"_qs, u"List2"_qs, u"tab"_qs, u"睡眠薬"_qs, u"focus"_qs,
           u"DBGrid1"_qs);

    // The steps of Velquin (0000 Velquin_100, 0001 Velquin_200).
    const QString first = u"CUR_ORDER=0000 ▶0 shown 0"_qs;
    // The order number in G, the mark and the selected row have to agree: step 0001 is grid row 1.
    const QString second = u"CUR_ORDER=0001 ▶1 shown 1"_qs;
    choice("VLQ_0 DBGrid1, click on a row selector", u"VLQ_0"_qs, u"DBGrid1"_qs, u"selector"_qs,
           u"1"_qs, u"step"_qs, second);
    choice("VLQ_0 DBGrid1, click on a cell", u"VLQ_0"_qs, u"DBGrid1"_qs, u"click"_qs, u"1"_qs,
           u"step"_qs, second);
    // The answer 500 must land in row 1 and leave row 0 at 15000. The next case uses the other row
    // and another time, so code that changes a fixed row fails one of the two.
    choice("VLQ_0 DBGrid1, double click on a row selector", u"VLQ_0"_qs, u"DBGrid1"_qs,
           u"dblselector"_qs, u"1"_qs, u"time"_qs,
           u"時間変更: 0000 Velquin_100 15000 / 0001 Velquin_200 500, "_qs + second, u"500"_qs);
    choice("VLQ_0 DBGrid1, double click on a cell", u"VLQ_0"_qs, u"DBGrid1"_qs, u"dblclick"_qs,
           u"0"_qs, u"time"_qs,
           u"時間変更: 0000 Velquin_100 700 / 0001 Velquin_200 15000, "_qs + first, u"700"_qs);
    choice("VLQ_0 DBGrid1, Down after a selector", u"VLQ_0"_qs, u"DBGrid1"_qs, u"down"_qs, u"0"_qs,
           u"step"_qs, second);
    choice("VLQ_0 DBGrid1, Up after a selector", u"VLQ_0"_qs, u"DBGrid1"_qs, u"up"_qs, u"1"_qs,
           u"step"_qs, first);
    choice("VLQ_0 DBGrid1, Tab", u"VLQ_0"_qs, u"DBGrid1"_qs, u"tab"_qs, u"0"_qs, u"focus"_qs,
           u"List1"_qs);

    // The component message list.
    const QString part = u"CUR_PART=睡眠薬 shown=睡眠薬"_qs;
    choice("VLQ_0 List1, click", u"VLQ_0"_qs, u"List1"_qs, u"click"_qs, u"睡眠薬"_qs, u"part"_qs,
           part);
    choice("VLQ_0 List1, double click", u"VLQ_0"_qs, u"List1"_qs, u"dblclick"_qs, u"睡眠薬"_qs,
           u"screen"_qs, u"構成ﾒｯｾｰｼﾞ登録 睡眠薬"_qs);
    // Here 睡眠薬 lies between 禁煙 and 扇風機, so Down from the one and Up from the other both arrive at
    // it.
    choice("VLQ_0 List1, Down", u"VLQ_0"_qs, u"List1"_qs, u"down"_qs, u"禁煙"_qs, u"part"_qs, part);
    choice("VLQ_0 List1, Up", u"VLQ_0"_qs, u"List1"_qs, u"up"_qs, u"扇風機"_qs, u"part"_qs, part);
    choice("VLQ_0 List1, Tab", u"VLQ_0"_qs, u"List1"_qs, u"tab"_qs, u"睡眠薬"_qs, u"focus"_qs,
           u"Command2"_qs);

    // The schedule screen's messages and entries (強壮剤 0701-2259, 睡眠薬 2300-0700).
    choice("VLQ_3 List1, click", u"VLQ_3"_qs, u"List1"_qs, u"click"_qs, u"睡眠薬"_qs, u"label"_qs,
           u"Label1=睡眠薬 shown=睡眠薬"_qs);
    // On this screen a double click has the same outcome as a click: the label takes the title,
    // and a dialog box would fail the check at the end of chooses().
    choice("VLQ_3 List1, double click", u"VLQ_3"_qs, u"List1"_qs, u"dblclick"_qs, u"Velquin"_qs,
           u"label"_qs, u"Label1=Velquin shown=Velquin"_qs);
    choice("VLQ_3 List1, Down", u"VLQ_3"_qs, u"List1"_qs, u"down"_qs, u"睡眠薬"_qs, u"label"_qs,
           u"Label1=Velquin shown=Velquin"_qs);
    choice("VLQ_3 List1, Up", u"VLQ_3"_qs, u"List1"_qs, u"up"_qs, u"睡眠薬"_qs, u"label"_qs,
           u"Label1=強壮剤 shown=強壮剤"_qs);
    choice("VLQ_3 List1, Tab", u"VLQ_3"_qs, u"List1"_qs, u"tab"_qs, u"睡眠薬"_qs, u"focus"_qs,
           u"Text1"_qs);
    // SEL= holds the three values in G and fields= the same three as the screen shows them. Naming
    // both catches a click that updates one side and not the other.
    const QString night = u"SEL=睡眠薬 2300 0700 fields=睡眠薬 2300 0700 ▶1 shown 1"_qs;
    const QString day = u"SEL=強壮剤 0701 2259 fields=強壮剤 0701 2259 ▶0 shown 0"_qs;
    choice("VLQ_3 DBGrid1, click on a row selector", u"VLQ_3"_qs, u"DBGrid1"_qs, u"selector"_qs,
           u"1"_qs, u"entry"_qs, night);
    choice("VLQ_3 DBGrid1, click on a cell", u"VLQ_3"_qs, u"DBGrid1"_qs, u"click"_qs, u"0"_qs,
           u"entry"_qs, day);
    choice("VLQ_3 DBGrid1, double click on a row selector", u"VLQ_3"_qs, u"DBGrid1"_qs,
           u"dblselector"_qs, u"1"_qs, u"entry"_qs, night);
    choice("VLQ_3 DBGrid1, Down after a selector", u"VLQ_3"_qs, u"DBGrid1"_qs, u"down"_qs, u"0"_qs,
           u"entry"_qs, night);
    choice("VLQ_3 DBGrid1, Up after a selector", u"VLQ_3"_qs, u"DBGrid1"_qs, u"up"_qs, u"1"_qs,
           u"entry"_qs, day);
    choice("VLQ_3 DBGrid1, Tab", u"VLQ_3"_qs, u"DBGrid1"_qs, u"tab"_qs, u"0"_qs, u"focus"_qs,
           u"Command2"_qs);

    // The file choice for a picture, opened beside the database (a.BMP 40 × 30, b.BMP 20 × 10).
    choice("VLQ_2 Drive1, click", u"VLQ_2"_qs, u"Drive1"_qs, u"click"_qs, u"/"_qs, u"drive"_qs,
           u"drive=/ folder=/"_qs);
    // No item is named, because the keyboard starts from the entry the screen opens on. That is
    // the home folder, second in the list, so a single Up reaches "/".
    choice("VLQ_2 Drive1, Up", u"VLQ_2"_qs, u"Drive1"_qs, u"up"_qs, {}, u"drive"_qs,
           u"drive=/ folder=/"_qs);
    choice("VLQ_2 Drive1, Tab", u"VLQ_2"_qs, u"Drive1"_qs, u"tab"_qs, {}, u"focus"_qs, u"Dir1"_qs);
    choice("VLQ_2 Dir1, click", u"VLQ_2"_qs, u"Dir1"_qs, u"click"_qs, u"sub1"_qs, u"folder"_qs,
           u"folder=~ shown=sub1"_qs);
    // A click merely marks a folder and the current folder stays "~"; the double click enters it.
    // The entered folder is still the one shown as selected, hence shown=sub1 in both cases.
    choice("VLQ_2 Dir1, double click", u"VLQ_2"_qs, u"Dir1"_qs, u"dblclick"_qs, u"sub1"_qs,
           u"folder"_qs, u"folder=~/sub1 shown=sub1"_qs);
    choice("VLQ_2 Dir1, Down", u"VLQ_2"_qs, u"Dir1"_qs, u"down"_qs, u"sub1"_qs, u"folder"_qs,
           u"folder=~ shown=sub2"_qs);
    choice("VLQ_2 Dir1, Tab", u"VLQ_2"_qs, u"Dir1"_qs, u"tab"_qs, u"sub1"_qs, u"focus"_qs,
           u"File1"_qs);
    choice("VLQ_2 File1, click", u"VLQ_2"_qs, u"File1"_qs, u"click"_qs, u"b.BMP"_qs, u"preview"_qs,
           u"preview=20x10 shown=b.BMP"_qs);
    choice("VLQ_2 File1, double click", u"VLQ_2"_qs, u"File1"_qs, u"dblclick"_qs, u"b.BMP"_qs,
           u"screen"_qs, u"絵ｻｲｽﾞ調整(窓枠でｻｲｽﾞを調整) b.BMP"_qs);
    // b.BMP follows a.BMP, and the preview has to change along with the selection: 20x10 after
    // Down, 40x30 after Up in the next case.
    choice("VLQ_2 File1, Down", u"VLQ_2"_qs, u"File1"_qs, u"down"_qs, u"a.BMP"_qs, u"preview"_qs,
           u"preview=20x10 shown=b.BMP"_qs);
    choice("VLQ_2 File1, Up", u"VLQ_2"_qs, u"File1"_qs, u"up"_qs, u"b.BMP"_qs, u"preview"_qs,
           u"preview=40x30 shown=a.BMP"_qs);
    choice("VLQ_2 File1, Tab", u"VLQ_2"_qs, u"File1"_qs, u"tab"_qs, u"a.BMP"_qs, u"focus"_qs,
           u"Command1(0)"_qs);
}

// Runs one row in three stages: reach the screen, give the input, and read the state named by
// "seen" into a single string. Because the string holds several facts, a failure shows at once
// which of them is off.
void tst_ScreenInput::chooses()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(QString, item);
    QFETCH(QString, answer);
    QFETCH(QString, seen);
    QFETCH(QString, expected);

    InputFixture f;
    ChildScreen *s = f.reach(screen);
    QVERIFY(s);
    // The drive list is fetched through its own accessor. The cast holds because the rows naming
    // Drive1 are all on the screen VLQ_2.
    QWidget *w =
        control == u"Drive1" ? static_cast<Vlq2Form *>(s)->Drive1() : s->control<QWidget>(control);
    QVERIFY(w);
    // Boxes shown on the way to the screen must not count. The answer is queued before the input,
    // since the box asks for it while the double click is still being handled.
    f.sb.dialogs.clear();
    if (!answer.isEmpty()) f.sb.dialogs.inputs << answer;

    // Clicking in a combo box takes two steps, opening the list and choosing in it, so it has a
    // branch of its own. The variable drives stays in scope in the else branches, where a combo
    // box means keyboard input.
    if (auto *drives = qobject_cast<QComboBox *>(w); drives && input == u"click") {
        QTest::mouseClick(drives, Qt::LeftButton);
        QAbstractItemView *popup = drives->view();
        QTRY_VERIFY(popup->isVisible());
        // Measured once the list is open, when its items have their places. The check after it
        // clicks this point again on each attempt until the list closes.
        const QPoint at =
            popup->visualRect(drives->model()->index(drives->findText(item), 0)).center();
        // The open list ignores a release within a double click's time of its opening (the
        // release of the opening click); a user's click on an item comes later.
        QTRY_VERIFY(
            (QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, at), !popup->isVisible()));
    } else if (drives) {
        // The drive list is the first control of the screen's tab order.
        drives->setFocus(Qt::TabFocusReason);
        // The focus is given directly, because a click would open the list and the arrow key would
        // then move inside it.
        QTRY_VERIFY(drives->hasFocus());
        QTest::keyClick(drives, input == u"up" ? Qt::Key_Up : Qt::Key_Tab);
    } else {
        // The keyboard inputs begin with a click on the row selector, which sets the row the key
        // starts from. For a list the flag makes no difference.
        const Spot spot = spotOf(w, item,
                                 input == u"selector" || input == u"dblselector" ||
                                     input == u"down" || input == u"up" || input == u"tab");
        QVERIFY2(spot.target, qPrintable(item));
        if (input.startsWith(u"dbl"))
            doubleClick(spot);
        else
            QTest::mouseClick(spot.target, Qt::LeftButton, {}, spot.at);
        // Keys go to the view itself, although the click before went to its viewport: the view is
        // the widget that has the focus and handles them.
        if (input == u"down") QTest::keyClick(w, Qt::Key_Down);
        if (input == u"up") QTest::keyClick(w, Qt::Key_Up);
        if (input == u"tab") QTest::keyClick(w, Qt::Key_Tab);
    }
    f.settle();

    QString got;
    if (seen == u"message") {
        // The screen is looked up again, since the input may have closed it. A closed screen then
        // fails the check on the next line, while the pointer s could no longer be used.
        Form9_0 *s0 = VLQ_0();
        QVERIFY(s0);
        got = QStringLiteral("CUR_MES=%1 shown=%2 grid=%3")
                  .arg(G.CUR_MES, selectedOf(s0->List2), gridText(s0->DBGrid1));
    } else if (seen == u"part") {
        QVERIFY(VLQ_0());
        got = QStringLiteral("CUR_PART=%1 shown=%2").arg(G.CUR_PART, selectedOf(VLQ_0()->List1));
    } else if (seen == u"step") {
        QVERIFY(VLQ_0());
        got = u"CUR_ORDER="_qs + G.CUR_ORDER + u' ' + gridMarks(VLQ_0()->DBGrid1);
    } else if (seen == u"time") {
        QVERIFY(VLQ_0());
        // Exactly one box must have asked for the time: none would mean that the double click was
        // ignored, two that it was taken twice.
        QCOMPARE(f.sb.dialogs.shown.size(), 1);
        got = f.sb.dialogs.shown.first().title + u": "_qs + gridText(VLQ_0()->DBGrid1) +
              u", CUR_ORDER="_qs + G.CUR_ORDER + u' ' + gridMarks(VLQ_0()->DBGrid1);
    } else if (seen == u"label") {
        Vlq3Form *s3 = VLQ_3();
        QVERIFY(s3);
        got = QStringLiteral("Label1=%1 shown=%2").arg(s3->Label1->text(), selectedOf(s3->List1));
    } else if (seen == u"entry") {
        Vlq3Form *s3 = VLQ_3();
        QVERIFY(s3);
        got = QStringLiteral("SEL=%1 %2 %3 fields=%4 %5 %6 ")
                  .arg(G.SEL_TITLE, G.SEL_START, G.SEL_END, s3->Label1->text(), s3->Text1->text(),
                       s3->Text2->text()) +
              gridMarks(s3->DBGrid1);
    } else if (seen == u"screen") {
        const QList<ChildScreen *> open = VLQ_F()->screens();
        QVERIFY(!open.isEmpty());
        // The screen opened last is the one on top. At most one of the comparisons below matches
        // it; for any other screen the text is just the title and a blank, which the comparison
        // then reports.
        ChildScreen *top = open.last();
        QString what;
        if (VLQ_5() == top) what = VLQ_5()->Text2->text();
        if (VLQ_1() == top) what = top->control<QLineEdit>(u"Text2"_qs)->text();
        if (VLQ_4() == top) what = QFileInfo(G.PICTURE_PATH).fileName();
        got = top->windowTitle() + u' ' + what;
    } else if (seen == u"folder") {
        Vlq2Form *s2 = VLQ_2();
        QVERIFY(s2);
        got = QStringLiteral("folder=%1 shown=%2")
                  .arg(f.local(s2->dirPath()), selectedOf(s2->control<QListWidget>(u"Dir1"_qs)));
    } else if (seen == u"drive") {
        Vlq2Form *s2 = VLQ_2();
        QVERIFY(s2);
        got = QStringLiteral("drive=%1 folder=%2")
                  .arg(f.local(s2->Drive1()->currentText()), f.local(s2->dirPath()));
    } else if (seen == u"preview") {
        Vlq2Form *s2 = VLQ_2();
        QVERIFY(s2);
        // Without a loaded picture the size is empty and the text begins "preview=0x0", so a
        // missing preview cannot pass for one of the two files.
        const QSize size = s2->preview()->picture().size();
        got = QStringLiteral("preview=%1x%2 shown=%3")
                  .arg(size.width())
                  .arg(size.height())
                  .arg(selectedOf(s2->control<QListWidget>(u"File1"_qs)));
    } else if (seen == u"focus") {
        QWidget *focus = QApplication::focusWidget();
        got = focus ? focus->objectName() : u"(none)"_qs;
    }
    QCOMPARE(got, expected);
    // Outside the time change no input may open a box. Double clicks that lead to another screen
    // are covered by this too.
    if (seen != u"time") QCOMPARE(f.sb.dialogs.texts(), QStringList());
}

void tst_ScreenInput::actionTakesTheShownRow_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("row");          // the row selector clicked first
    QTest::addColumn<QStringList>("keys"); // then these arrow keys
    QTest::addColumn<QString>("button");
    // The times 1000, 1001 and 1002 identify the steps after renumbering: with row 1 deleted, S2
    // moves up to 0001 but keeps its 1002.
    QTest::addColumn<QStringList>("after"); // the message M, or the schedule

    // M: 0000 S0, 0001 S1, 0002 S2.
    QTest::newRow("削除 after Down") << "VLQ_0" << 0 << QStringList{"down"} << "Command1"
                                     << QStringList{"0000 S0 1000", "0001 S2 1002"};
    // Two presses of Up lead from row 2 to row 0, so S0 goes and the other two close up to 0000
    // and 0001.
    QTest::newRow("削除 after Up, Up") << "VLQ_0" << 2 << QStringList{"up", "up"} << "Command1"
                                       << QStringList{"0000 S1 1001", "0001 S2 1002"};
    // The new step goes in after the shown row: with row 1 chosen it becomes 0002, and S2 moves on
    // to 0003.
    QTest::newRow("←追加 after Down")
        << "VLQ_0" << 0 << QStringList{"down"} << "Command6"
        << QStringList{"0000 S0 1000", "0001 S1 1001", "0002 睡眠薬 500", "0003 S2 1002"};
    QTest::newRow("時間変更 by double click after Down")
        << "VLQ_0" << 0 << QStringList{"down"} << "dblclick"
        << QStringList{"0000 S0 1000", "0001 S1 500", "0002 S2 1002"};
    // The schedule: 強壮剤 0701-2259, 睡眠薬 2300-0700.
    QTest::newRow("VLQ_3 削除 after Down")
        << "VLQ_3" << 0 << QStringList{"down"} << "Command3" << QStringList{"強壮剤 0701 2259"};
    // The end alone is typed anew; the title and the start must come unchanged from the entry that
    // Down brought into the fields.
    QTest::newRow("VLQ_3 変更 after Down") << "VLQ_3" << 0 << QStringList{"down"} << "Command4"
                                           << QStringList{"強壮剤 0701 2259", "睡眠薬 2300 0600"};
}

void tst_ScreenInput::actionTakesTheShownRow()
{
    QFETCH(QString, screen);
    QFETCH(int, row);
    QFETCH(QStringList, keys);
    QFETCH(QString, button);
    QFETCH(QStringList, after);

    InputFixture f;
    f.makeMessage(u"M"_qs, 3);
    // Message and choice are set up before the screen opens, so its grid starts with the three
    // steps of M. The rows on the schedule screen do not depend on them.
    G.CUR_MES = u"M"_qs;
    ChildScreen *s = f.reach(screen);
    QVERIFY(s);
    auto *grid = s->control<ReadOnlyGrid>(u"DBGrid1"_qs);
    const Spot selector = spotOf(grid, QString::number(row), true);
    QTest::mouseClick(selector.target, Qt::LeftButton, {}, selector.at);
    for (const QString &key : keys)
        QTest::keyClick(grid, key == u"down" ? Qt::Key_Down : Qt::Key_Up);
    // Cleared after the arrow keys, so that the answers queued below belong to the action alone.
    f.sb.dialogs.clear();

    if (button == u"Command6") {
        // The component message to add, chosen in its list.
        const Spot part = spotOf(s->control<QWidget>(u"List1"_qs), u"睡眠薬"_qs, false);
        QTest::mouseClick(part.target, Qt::LeftButton, {}, part.at);
        f.sb.dialogs.inputs << u"500"_qs;
    }
    if (button == u"dblclick") {
        f.sb.dialogs.inputs << u"500"_qs;
        // The row is read from the grid's selection, as a user would see it, and not worked out
        // from the keys. If the selection lagged behind, the double click would hit the wrong step
        // and the stored times would show it.
        const int shown = grid->selectionModel()->selectedRows().value(0).row();
        doubleClick(spotOf(grid, QString::number(shown), true));
    } else if (button == u"Command4") {
        // 変更: the end of the entry the fields now show is typed anew.
        auto *end = s->control<QLineEdit>(u"Text2"_qs);
        QTest::mouseClick(end, Qt::LeftButton);
        QTest::keyClicks(end, u"0600"_qs);
        QTest::mouseClick(s->control<QPushButton>(button), Qt::LeftButton);
    } else {
        QTest::mouseClick(s->control<QPushButton>(button), Qt::LeftButton);
    }

    // The result is read from the database and not from the grid, so a grid that merely looks
    // right is not enough.
    if (screen == u"VLQ_0") {
        QCOMPARE(f.steps(u"M"_qs), after);
    } else {
        QStringList table;
        for (const QStringList &r :
             f.rows(u"SELECT ﾀｲﾄﾙ, 開始, 終了 FROM ｽｹｼﾞｭｰﾙ ORDER BY 開始"_qs))
            table << r.join(u' ');
        QCOMPARE(table, after);
    }
}

void tst_ScreenInput::clickedMessageIsTheChosenOne_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("steps"); // of 睡眠薬 afterwards
    QTest::addColumn<QString>("stored");    // 設定.MES afterwards
    // After adding a step the stored setting still names Velquin, although 睡眠薬 is chosen and
    // receives the step. The two rows below show that the choice is stored on leaving the screen.
    QTest::newRow("←追加") << "add" << QStringList{"0000 睡眠薬 60000", "0001 強壮剤 500"}
                           << "Velquin";
    QTest::newRow("ｽｹｼﾞｭｰﾘﾝｸﾞ") << "schedule" << QStringList{"0000 睡眠薬 60000"} << "睡眠薬";
    QTest::newRow("the frame's close") << "close" << QStringList{"0000 睡眠薬 60000"} << "睡眠薬";
}

void tst_ScreenInput::clickedMessageIsTheChosenOne()
{
    QFETCH(QString, action);
    QFETCH(QStringList, steps);
    QFETCH(QString, stored);

    InputFixture f;
    auto *s = static_cast<Form9_0 *>(f.reach(u"VLQ_0"_qs));
    QVERIFY(s);
    const Spot message = spotOf(s->List2, u"睡眠薬"_qs, false);
    QTest::mouseClick(message.target, Qt::LeftButton, {}, message.at);
    f.sb.dialogs.clear();
    if (action == u"add") {
        const Spot part = spotOf(s->List1, u"強壮剤"_qs, false);
        QTest::mouseClick(part.target, Qt::LeftButton, {}, part.at);
        f.sb.dialogs.inputs << u"500"_qs;
        QTest::mouseClick(s->Command6, Qt::LeftButton);
        QCOMPARE(f.sb.dialogs.texts(), QStringList{u"時間を入力して下さい(1/1000秒単位)"_qs});
    } else if (action == u"schedule") {
        // reach() sets the schedule mode for VLQ_3 alone, so on this screen the box is ticked
        // first to make the button available.
        QTest::mouseClick(s->Check1, Qt::LeftButton, {}, QPoint(6, s->Check1->height() / 2));
        QTest::mouseClick(s->Command4, Qt::LeftButton);
        f.settle();
        QVERIFY(VLQ_3());
        QCOMPARE(f.sb.dialogs.texts(), QStringList());
    } else {
        VLQ_F()->close();
        f.settle();
        // After closing, the frame's accessor gives null and the main window is still there. The
        // checks that follow use the database and no longer touch s.
        QVERIFY(!VLQ_F());
        QVERIFY(VLQ_M());
    }
    QCOMPARE(f.steps(u"睡眠薬"_qs), steps);
    QCOMPARE(f.rows(u"SELECT MES FROM 設定"_qs), (QList<QStringList>{{stored}}));
}

void tst_ScreenInput::helpClickOpensNoMenu_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("help"); // the help box's title, empty: none
    QTest::addColumn<bool>("menu");    // Qt's edit menu pops up
    QTest::newRow("a text box with Shift") << "VLQ_3"
                                           << "Text1" << true << 1 << "開始時刻" << false;
    // The counterpart to the row above: the same box without Shift does open the edit menu and
    // shows no help. It proves that the click used here can open a menu, which gives the other
    // rows their meaning.
    QTest::newRow("a text box without Shift") << "VLQ_3"
                                              << "Text1" << false << 1 << "" << true;
    QTest::newRow("a list with Shift") << "VLQ_3"
                                       << "List1" << true << 1 << "ﾒｯｾｰｼﾞ選択ﾘｽﾄ" << false;
    QTest::newRow("a list with Shift, twice quickly")
        << "VLQ_3"
        << "List1" << true << 2 << "ﾒｯｾｰｼﾞ選択ﾘｽﾄ" << false;
    QTest::newRow("an item text box with Shift")
        << "VLQ_2"
        << "Text1(3)" << true << 1 << "構成ﾒｯｾｰｼﾞ入力" << false;
}

void tst_ScreenInput::helpClickOpensNoMenu()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(bool, shift);
    QFETCH(int, clicks);
    QFETCH(QString, help);
    QFETCH(bool, menu);

    InputFixture f;
    ChildScreen *s = f.reach(screen);
    QVERIFY(s);
    // reach() passes through the component message screen to get to the file choice. Command1(1)
    // leaves the file choice again, and the pointer is moved to the screen that is now in front.
    if (screen == u"VLQ_2") { // the component message screen beneath it
        QTest::mouseClick(s->control<QPushButton>(u"Command1(1)"_qs), Qt::LeftButton);
        f.settle();
        s = VLQ_1();
        QVERIFY(s);
    }
    QWidget *w = s->control<QWidget>(control);
    QVERIFY(w);
    // In a list the mouse events belong to the viewport, so the point has to be taken inside it
    // and not in the surrounding frame.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) w = area->viewport();
    f.sb.dialogs.clear();
    // Through the window, as the window system delivers a click: Qt follows a right
    // press with its request for a context menu.
    QWindow *window = VLQ_F()->windowHandle();
    // The click is sent to the top window, so the point is converted from the control's
    // coordinates to the frame's.
    const QPoint at = w->mapTo(VLQ_F(), QPoint(5, w->height() / 2));
    const Qt::KeyboardModifiers keys = shift ? Qt::ShiftModifier : Qt::NoModifier;
    if (clicks == 2)
        QTest::mouseDClick(window, Qt::RightButton, keys, at);
    else
        QTest::mouseClick(window, Qt::RightButton, keys, at);

    QStringList titles;
    for (const auto &box : std::as_const(f.sb.dialogs.shown))
        titles << box.title;
    // The second press of a quick pair comes as a double click: one box.
    QCOMPARE(titles, help.isEmpty() ? QStringList() : QStringList{help});
    // A help click chooses nothing either.
    if (auto *list = qobject_cast<QListWidget *>(s->control<QWidget>(control)); list && shift)
        QVERIFY(list->selectedItems().isEmpty());
    // No popup and a popup of another kind both count as no menu. An open one is closed here, as
    // it would otherwise hold on to the input.
    QWidget *popup = QApplication::activePopupWidget();
    QCOMPARE(bool(qobject_cast<QMenu *>(popup)), menu);
    if (popup) popup->close();
}

void tst_ScreenInput::cutItemShowsWhole_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("tip");

    const QString longName = u"とても長い名前のﾒｯｾｰｼﾞで一覧の幅には収まりません"_qs;
    QTest::newRow("List2, cut") << u"List2"_qs << longName << true;
    QTest::newRow("List2, whole") << u"List2"_qs << u"睡眠薬"_qs << false;
    QTest::newRow("List1, cut") << u"List1"_qs << longName << true;
    QTest::newRow("List1, whole") << u"List1"_qs << u"強壮剤"_qs << false;
}

// The lists do not scroll sideways: the mouse resting on an item that is cut shows
// it whole; an item that fits shows no tip.
void tst_ScreenInput::cutItemShowsWhole()
{
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(bool, tip);

    InputFixture f;
    const QString longName = u"とても長い名前のﾒｯｾｰｼﾞで一覧の幅には収まりません"_qs;
    // The long name has to reach both lists, each with its own source: makeMessage() provides it
    // for List2 and the inserted row for List1. Both come before reach(), because the screen reads
    // its lists when it opens.
    f.makeMessage(longName, 1);
    f.exec({u"INSERT INTO Velq12 (読み, ﾀｲﾄﾙ) VALUES ('ﾄ', '%1')"_qs.arg(longName)});
    auto *s = static_cast<Form9_0 *>(f.reach(u"VLQ_0"_qs));
    QVERIFY(s);
    QListWidget *w = list == u"List2" ? s->List2 : s->List1;
    QCOMPARE(w->horizontalScrollBar()->isVisible(), false);

    // Counts the requests for a tip and passes them on by returning false. Without the count, "no
    // tip is visible" could hold simply because the mouse had not rested long enough.
    struct TipAsked final : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::ToolTip) ++count;
            return false;
        }
    } asked;
    w->viewport()->installEventFilter(&asked);
    const Spot spot = spotOf(w, item, false);
    QVERIFY(spot.target);
    // Two moves to different points inside the item make sure that the mouse really moves there
    // before it rests.
    QTest::mouseMove(spot.target, spot.at - QPoint(2, 0));
    QTest::mouseMove(spot.target, spot.at);
    // The time until a tip is requested depends on the style and the load of the machine. The long
    // limit costs nothing when the request comes early.
    QTRY_VERIFY_WITH_TIMEOUT(asked.count > 0, 20000);
    if (tip)
        QTRY_COMPARE(QToolTip::text(), longName);
    else
        QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    w->viewport()->removeEventFilter(&asked);
    // A tip left open would still be visible in the next row and spoil its check that an item
    // which fits shows none.
    QToolTip::hideText();
}

// Creates the full QApplication that widgets need. The include after it brings in the generated
// code for the Q_OBJECT class, which is declared in a source file and not in a header.
QTEST_MAIN(tst_ScreenInput)
#include "tst_screen_input.moc"
