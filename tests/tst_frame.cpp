// The frame window and its screens driven headless with scripted answers:
// the screen builder and its conventions (panel, help, focus, control list),
// the frame's place and close, the message selection screen and the message
// registration dialog, and all-or-nothing changes of the message table.
#include "FrameFixture.h"
#include "TestSupport.h"

#include "app/Navigator.h"
#include "app/core/SetCore.h"
#include "db/Messages.h"
#include "display/VLQ_M.h"
#include "frame/VLQ_2.h"
#include "frame/VLQ_3.h"
#include "frame/VLQ_4.h"
#include "frame/VLQ_5.h"
#include "frame/VLQ_F.h"
#include "frame/logic/FrameSettings.h"
#include "platform/Twips.h"
#include "platform/qt/Fonts.h"
#include "screens/VLQ_0.h"
#include "screens/VLQ_1.h"
#include "widgets/ReadOnlyGrid.h"
#include "widgets/SetCoreUi.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace vlq;

namespace {

using test::FrameFixture;

// Takes design coordinates in twips and converts each number on its own, so the size is rounded
// apart from the position. At 15 twips to the pixel, the ratio framePlace uses for its screen,
// px(60, 720, 2580, 5340) is 4,48 172x356.
QRect px(double l, double t, double w, double h)
{
    return QRect(Twips::toPx(l), Twips::toPx(t), Twips::toPx(w), Twips::toPx(h));
}

// Clicks the middle of a control, then delivers pending deferred deletes, which ordinary event
// processing may hold back, so a window closed by the click is gone before the next step. The
// widget itself may be gone too: don't use it afterwards.
void click(QWidget *w)
{
    // In a helper QVERIFY marks the test as failed but leaves just this function, so the calling
    // test runs on and later steps may fail as a result of the first.
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Works like click() with a double click, the gesture that opens the file choice from the text
// boxes of VLQ_1.
void doubleClick(QWidget *w)
{
    QVERIFY(w);
    QTest::mouseDClick(w, Qt::LeftButton, {}, w->rect().center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Finds a control by its table name, array members written as "Command1(1)". A screen that is not
// open gives null, which click() and doubleClick() report as a failure instead of crashing.
template <class T = QWidget> T *in(ChildScreen *s, const QString &name)
{
    return s ? s->control<T>(name) : nullptr;
}

// Away from a screen to the next one, and back, with the clicks a user makes.
// The component message screen opens on Velquin_100, whose item 4 is a picture.
void leave(const QString &module)
{
    // The buttons decide where comeBack() has to start: VLQ_0 leads on to VLQ_1, VLQ_2 and VLQ_4
    // end on VLQ_1, and VLQ_1, VLQ_3 and VLQ_5 end on VLQ_0. An unknown name clicks nothing, which
    // the caller notices because no screen was left.
    if (module == u"VLQ_0")
        click(in(VLQ_0(), u"Command3"_qs)); // ﾒﾝﾃﾅﾝｽ
    else if (module == u"VLQ_1")
        click(in(VLQ_1(), u"Command4"_qs)); // 戻る
    else if (module == u"VLQ_2")
        click(in(VLQ_2(), u"Command1(1)"_qs)); // 戻る
    else if (module == u"VLQ_3")
        click(in(VLQ_3(), u"Command1"_qs)); // 戻る
    else if (module == u"VLQ_4")
        click(in(VLQ_4(), u"Command1"_qs)); // 決定
    else if (module == u"VLQ_5")
        click(in(VLQ_5(), u"Command2"_qs)); // 戻る
}

// Counterpart of leave(): it starts on the screen that leave(module) ended on and reopens the
// module by the user's own route. Changing a button in one of the two means checking the other.
void comeBack(const QString &module)
{
    if (module == u"VLQ_0") {
        click(in(VLQ_1(), u"Command4"_qs));
    } else if (module == u"VLQ_1") {
        // Stops here if leave() did not end on VLQ_0, before choosePart() is handed a null screen.
        QVERIFY(VLQ_0());
        FrameFixture::choosePart(VLQ_0(), u"Velquin_100"_qs);
        click(in(VLQ_0(), u"Command3"_qs));
    } else if (module == u"VLQ_2") {
        doubleClick(in(VLQ_1(), u"Text9"_qs));
    } else if (module == u"VLQ_3") {
        click(in(VLQ_0(), u"Command4"_qs)); // ｽｹｼﾞｭｰﾘﾝｸﾞ
    } else if (module == u"VLQ_4") {
        // The size window has no direct way in. It opens after a picture has been chosen, so the
        // route passes through VLQ_2 and confirms Velquin.BMP there.
        doubleClick(in(VLQ_1(), u"Text1(3)"_qs));
        QVERIFY(VLQ_2());
        FrameFixture::clickItem(in<QListWidget>(VLQ_2(), u"File1"_qs), u"Velquin.BMP"_qs);
        click(in(VLQ_2(), u"Command1(0)"_qs)); // 選択
    } else if (module == u"VLQ_5") {
        click(in(VLQ_0(), u"Command5"_qs)); // ﾒﾝﾃﾅﾝｽ
    }
}

// Maps a module name to the screen now open, or null. Null does not mean destroyed: a screen that
// was left can be null here while its object lives on, which screenShownAgainStartsAfresh relies
// on. The table is built at each call, so it holds no old pointers.
ChildScreen *loadedScreen(const QString &module)
{
    const QHash<QString, ChildScreen *> screens{{u"VLQ_0"_qs, VLQ_0()}, {u"VLQ_1"_qs, VLQ_1()},
                                                {u"VLQ_2"_qs, VLQ_2()}, {u"VLQ_3"_qs, VLQ_3()},
                                                {u"VLQ_4"_qs, VLQ_4()}, {u"VLQ_5"_qs, VLQ_5()}};
    return screens.value(module);
}

// What the user changes on a screen without leaving it: a click into every text
// box and a digit typed there, every check box, option button and label clicked,
// the last row of every list and grid scrolled to and chosen, a window of its own
// made larger.
void useEverything(ChildScreen *s)
{
    // A maximised screen takes its size from the frame, so there is nothing for the user to
    // resize. The parent is the MDI window around the screen.
    if (!s->design().maximised) s->parentWidget()->resize(s->parentWidget()->size() + QSize(40, 30));
    for (QWidget *w : controlList(s)) {
        // The state is read when the loop reaches the control, so a box enabled by an earlier
        // click in the same pass is used as well.
        if (!w->isVisibleTo(s) || !w->isEnabled()) continue;
        // Push buttons match none of these branches on purpose of the walk: they could leave the
        // screen, and the rest of the list would then be used on a closed one.
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
            // Where the box accepts it, the digit also leaves undo history and a modified flag
            // behind, two traces that seen() records besides the text.
            QTest::keyClicks(e, u"9"_qs);
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) ||
                   qobject_cast<QLabel *>(w)) {
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        } else if (auto *list = qobject_cast<QListWidget *>(w); list && list->count() > 0) {
            // The count in the condition keeps an empty list out, for which the last index would
            // be -1 and item() would return null.
            QListWidgetItem *last = list->item(list->count() - 1);
            // The row must be scrolled into view first: visualItemRect() answers in viewport
            // coordinates, and a row below the edge would give a point outside the widget. The
            // click goes to the viewport, which is what receives mouse events in a scroll area.
            list->scrollToItem(last);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(last).center());
        } else if (auto *grid = qobject_cast<ReadOnlyGrid *>(w); grid && grid->rows() > 0) {
            FrameFixture::clickRow(grid, grid->rows() - 1);
        }
    }
}

// Gives a rectangle as readable text, for example "4,48 172x356", so that a failed comparison of
// two snapshots shows what moved.
QString rectText(const QRect &r)
{
    return u"%1,%2 %3x%4"_qs.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What the user sees of a screen: its title, its window, the focus, and each
// control of its table as it shows.
QStringList seen(ChildScreen *s)
{
    // A missing screen becomes a line of its own, so comparing it with a real snapshot fails
    // plainly instead of dereferencing null.
    if (!s) return {u"no screen"_qs};
    const QWidget *outer = s->parentWidget();
    const QWidget *focus = QApplication::focusWidget();
    // The first lines describe the screen as a whole. Focus is named when it lies on a control
    // inside the screen and is left empty otherwise, and a missing panel reads 0,0 0x0. A
    // maximised window leaves out its geometry, since that belongs to the frame and not to the
    // screen.
    QStringList out{
        u"title "_qs + s->windowTitle(),
        u"window %1 %2 %3"_qs.arg(outer->isEnabled())
            .arg(outer->windowState())
            .arg(s->design().maximised ? QString() : rectText(outer->geometry())),
        u"focus "_qs + (focus && s->isAncestorOf(focus) ? focus->objectName() : QString()),
        u"panel "_qs + rectText(s->Picture1() ? s->Picture1()->geometry() : QRect())};
    // One line per control in table order, so two snapshots of the same screen line up and a
    // difference points to one control. Visibility is asked relative to the screen, so a hidden
    // window around it does not count.
    for (QWidget *w : controlList(s)) {
        QString line = w->objectName() + u' ' + rectText(w->geometry()) +
                       (w->isEnabled() ? u""_qs : u" disabled"_qs) +
                       (w->isVisibleTo(s) ? u""_qs : u" hidden"_qs);
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // Two boxes with equal text can still differ in cursor, selection, undo history and
            // modified flag, and those are what a reused box is likely to keep from an earlier
            // visit.
            line += u" text %1 cursor %2 selected %3 undo %4 modified %5"_qs.arg(e->text())
                        .arg(e->cursorPosition())
                        .arg(e->selectedText())
                        .arg(e->isUndoAvailable())
                        .arg(e->isModified());
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            line += u" checked %1"_qs.arg(b->isChecked());
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            line += u" text "_qs + l->text();
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            // Qt keeps the current row and the selected rows apart, so clearing one can leave the
            // other. Both are recorded, together with the scroll position that useEverything()
            // moves.
            QStringList chosen;
            for (const QListWidgetItem *item : list->selectedItems())
                chosen << item->text();
            line += u" rows %1 current %2 chosen %3 scrolled %4"_qs.arg(list->count())
                        .arg(list->currentRow())
                        .arg(chosen.join(u'/'))
                        .arg(list->verticalScrollBar()->value());
        } else if (auto *grid = qobject_cast<ReadOnlyGrid *>(w)) {
            line += u" rows %1 current %2 scrolled %3"_qs.arg(grid->rows())
                        .arg(grid->currentRowIndex())
                        .arg(grid->verticalScrollBar()->value());
        }
        out << line;
    }
    return out;
}

} // namespace

// QTest runs the private slots in the order declared here and pairs a slot with the one of the
// same name ending in _data, running it once per row. The test functions build their own
// FrameFixture, so no row depends on what another left in the database or on the screens.
class tst_Frame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builderPlacesControls_data();
    void builderPlacesControls();
    void controlListFollowsTheTable();
    void labelLines_data();
    void labelLines();
    void panelIsCentred_data();
    void panelIsCentred();
    void helpBoxes_data();
    void helpBoxes();
    void selectAllOnFocus_data();
    void selectAllOnFocus();
    void textBoxShowsItsStart_data();
    void textBoxShowsItsStart();
    void accessibleNames_data();
    void accessibleNames();
    void framePlace_data();
    void framePlace();
    void frameSizeStaysUsable_data();
    void frameSizeStaysUsable();
    void frameRecreatesMissingSettings();
    void frameLoadFatal_data();
    void frameLoadFatal();
    void frameCloseFailureKeepsAll();
    void frameCaptionAndOneScreen();
    void frameTitleNamesTheScreen_data();
    void frameTitleNamesTheScreen();
    void frameCloseKeptOpen_data();
    void frameCloseKeptOpen();
    void frameCloseSaves();
    void navigation_data();
    void navigation();
    void roundTripMakesNoWindow();
    void roundTripTellsFocusOnce_data();
    void roundTripTellsFocusOnce();
    void screenShownAgainStartsAfresh_data();
    void screenShownAgainStartsAfresh();
};

// Screen "0" is the message selection and "5" the registration dialog reached from it. The text
// column is compared for push buttons and labels alone, so its empty value for lists, grids and
// text boxes claims nothing.
void tst_Frame::builderPlacesControls_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::newRow("message list") << "0"
                                  << "List2" << px(60, 720, 2580, 5340) << "";
    QTest::newRow("grid") << "0"
                          << "DBGrid1" << px(2685, 720, 4035, 5400) << "";
    QTest::newRow("start button") << "0"
                                  << "Command2" << px(30, 6120, 1215, 375) << "開始";
    QTest::newRow("note label")
        << "0"
        << "Label1(3)" << px(75, 6555, 9390, 360)
        << "※ﾍﾙﾌﾟは各画面の見たい項目上で[Shftｷｰ+ﾏｳｽ右ｸﾘｯｸ]操作によって表示されます";
    // 4000 twips is not a whole number of pixels, 266.67 at 15 twips each, so this row also holds
    // the builder to the same rounding as px().
    QTest::newRow("registration name box") << "5"
                                           << "Text2" << px(3660, 2370, 4000, 510) << "";
    QTest::newRow("registration delete") << "5"
                                         << "Command1" << px(6120, 4560, 1560, 510) << "削除";
}

// Compares the built widgets with the design values. Since VLQ_5 is reached through VLQ_0, the
// fixture opens that first and the row for "5" goes one screen further.
void tst_Frame::builderPlacesControls()
{
    QFETCH(QString, screen);
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    FrameFixture f;
    ChildScreen *s = f.open();
    if (screen == u"5") {
        // The handler is called directly, without a mouse click. settle() has to follow before
        // VLQ_5() is asked for, because the change of screen is finished by events.
        VLQ_0()->Command5_Click();
        f.settle();
        s = VLQ_5();
    }
    QVERIFY(s);
    QWidget *w = s->control<QWidget>(name);
    QVERIFY(w);
    // The design rectangles are relative to the panel, so comparing the geometry means something
    // only once the parent is known to be the panel.
    QCOMPARE(w->parentWidget(), s->Picture1());
    QCOMPARE(w->geometry(), rect);
    if (auto *b = qobject_cast<QPushButton *>(w)) QCOMPARE(b->text(), text);
    if (auto *l = qobject_cast<QLabel *>(w)) {
        QCOMPARE(l->text(), text);
        // Qt's default guesses the format from the text, and a caption with angle brackets could
        // then be drawn as markup. Plain text shows it letter for letter.
        QCOMPARE(l->textFormat(), Qt::PlainText);
    }
}

// The list must come from the screen's table and not from Qt's children: raise() moves List2 to
// the end of the child order and lower() moves Command3 to the front, yet the names keep their
// places. Callers such as focusControl(s, 3) address controls by position.
void tst_Frame::controlListFollowsTheTable()
{
    FrameFixture f;
    Form9_0 *s = f.open();
    s->List2->raise(); // Qt's child order changes; the list does not
    s->Command3->lower();
    QStringList names;
    for (QWidget *w : controlList(s))
        names << w->objectName();
    // Picture1 is not among these names. Code that needs the panel as well has to add it, as
    // accessibleNames does.
    QCOMPARE(names, (QStringList{"Label1(0)", "List2", "Label1(2)", "DBGrid1", "Label1(1)", "List1",
                                 "Command2", "Command5", "Check1", "Command4", "Command1",
                                 "Command6", "Command3", "Label1(3)"}));
}

void tst_Frame::labelLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    // Qt alone would split "(ｸﾘｯ" from "ｸ又はﾀﾞﾌﾞﾙｸﾘｯｸ)".
    QTest::newRow("message list heading")
        << "Label1(0)" << QStringList{"ﾒｯｾｰｼﾞ", "(ｸﾘｯｸ又はﾀﾞﾌﾞﾙｸﾘｯｸ)"};
    QTest::newRow("step grid heading")
        << "Label1(2)" << QStringList{"ﾒｯｾｰｼﾞ構成一覧", "(左端をｸﾘｯｸ又はﾀﾞﾌﾞﾙｸﾘｯｸ)"};
}

// Asks captionLines() with the label's own text, font and inner width, so the expected break has
// to come out of the values the real widget has. A change of font or of the designed width can
// therefore fail this test.
void tst_Frame::labelLines()
{
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    FrameFixture f;
    Form9_0 *s = f.open();
    auto *label = s->control<QLabel>(name);
    QVERIFY(label);
    QCOMPARE(captionLines(label->text(), label->font(), label->contentsRect().width()), lines);
}

void tst_Frame::panelIsCentred_data()
{
    QTest::addColumn<QString>("screen");
    // 9840 x 7350 twips are 656 x 490 pixels, so the inner area is 2 pixels narrower and 25 lower
    // than the whole window.
    QTest::addColumn<QSize>("area"); // the frame's inner area, pixels
    // 設定2's default size, 9840 x 7350 twips, less the window manager's title bar and edges.
    const QSize seen(654, 465);
    // Five screens with three areas each. VLQ_4 is missing because it opens as a window of its own
    // instead of filling the frame, and the test requires a maximised one.
    for (const char *screen : {"VLQ_0", "VLQ_1", "VLQ_2", "VLQ_3", "VLQ_5"}) {
        QTest::addRow("%s, default size as seen", screen) << screen << seen;
        QTest::addRow("%s, room to spare", screen) << screen << QSize(900, 700);
        QTest::addRow("%s, too small", screen) << screen << QSize(500, 400);
    }
}

// Resizes the frame and checks that the panel follows. The expected place is worked out here from
// the design size, independently of the code that moves the panel.
void tst_Frame::panelIsCentred()
{
    QFETCH(QString, screen);
    QFETCH(QSize, area);
    FrameFixture f;
    ChildScreen *s = f.openScreen(screen);
    QVERIFY(s);
    auto *sub = qobject_cast<QMdiSubWindow *>(s->parentWidget());
    QVERIFY(sub && sub->isMaximized());
    VLQ_F()->resize(area);
    // Size changes reach the MDI area and then the maximised window through events, so both are
    // waited for. Reading the panel's place earlier could still give the old one.
    QTRY_COMPARE(VLQ_F()->area()->viewport()->size(), area);
    QTRY_COMPARE(sub->size(), area);
    // In the middle, 140 twips higher, but never above or left of what the user sees.
    const TwipsRect panel = s->designedRect(QStringLiteral("Picture1"));
    // The sums are done in twips and turned into pixels once at the end. With 700 pixels, h is
    // 10500: a panel 9000 high would stand at 5250 - 4500 - 140 = 610, while one 11000 high would
    // come to -390 and is held at 0.
    const double w = Twips::fromPx(area.width()), h = Twips::fromPx(area.height());
    const QPoint expected(Twips::toPx(std::max(0.0, w / 2 - panel.width / 2)),
                          Twips::toPx(std::max(0.0, h / 2 - panel.height / 2 - 140)));
    QCOMPARE(s->Picture1()->pos(), expected);
    // A panel larger than the area cannot lie inside it, so containment is asked for only where
    // both sides fit. For the rest the position above is the whole check.
    if (area.width() >= Twips::toPx(panel.width) && area.height() >= Twips::toPx(panel.height))
        QVERIFY2(
            sub->rect().contains(s->Picture1()->geometry()),
            qPrintable(
                QStringLiteral("panel at %1, %2").arg(s->Picture1()->x()).arg(s->Picture1()->y())));
}

// An empty title stands for "no box may appear", and the text of such a row is not looked at.
void tst_Frame::helpBoxes_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("element");
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QTest::newRow("schedule box")
        << "0"
        << "Check1" << shift << "ｽｹｼﾞｭｰﾙﾁｪｯｸﾎﾞｯｸｽ"
        << "ｽｹｼﾞｭｰﾙﾓｰﾄﾞを設定します\r\nﾁｪｯｸ状態で開始すると､ｽｹｼﾞｭｰﾙに基づいてVelquinを実行します";
    QTest::newRow("message list, over its items")
        << "0"
        << "List2" << shift << "ﾒｯｾｰｼﾞﾘｽﾄ"
        << "一つのﾒｯｾｰｼﾞは1～複数の構成ﾒｯｾｰｼﾞから構成されます\r\nｸﾘｯｸすると選択\r\nﾀﾞﾌﾞﾙｸﾘｯｸすると"
           "選択して\r\nﾒﾝﾃﾅﾝｽ画面(ﾒｯｾｰｼﾞ)に移ります";
    QTest::newRow("grid")
        << "0"
        << "DBGrid1" << shift << "構成一覧"
        << "選択されているﾒｯｾｰｼﾞの構成一覧表です\r\n左端をｸﾘｯｸすると選択\r\n左端をﾀﾞﾌﾞﾙｸﾘｯｸすると\r"
           "\n時間の変更入力となります\r\n時間は1～60000の範囲で指定して下さい";
    // This label and the panel in the next row both expect the help of the screen as a whole, so a
    // click beside the controls still explains something.
    QTest::newRow("a label of the array")
        << "0"
        << "Label1(2)" << shift << "ﾒｯｾｰｼﾞ設定画面"
        << "一つのﾒｯｾｰｼﾞは1～複数の構成ﾒｯｾｰｼﾞから構成されます\r\nこの画面はﾒｯｾｰｼﾞの構成をﾒﾝﾃﾅﾝｽし､"
           "使用するﾒｯｾｰｼﾞを選択します";
    QTest::newRow("the panel") << "0"
                               << "Picture1" << shift << "ﾒｯｾｰｼﾞ設定画面"
                               << "一つのﾒｯｾｰｼﾞは1～複数の構成ﾒｯｾｰｼﾞから構成されます\r\nこの画面はﾒ"
                                  "ｯｾｰｼﾞの構成をﾒﾝﾃﾅﾝｽし､使用するﾒｯｾｰｼﾞを選択します";
    // Qt does not pass mouse events on to the handlers of a disabled widget, so help that lived in
    // the button's own mouse handling would stay silent here. The user must get it all the same.
    QTest::newRow("disabled schedule button")
        << "0"
        << "Command4" << shift << "ｽｹｼﾞｭｰﾙﾎﾞﾀﾝ"
        << "ｽｹｼﾞｭｰﾙ作成画面に移ります\r\nｽｹｼﾞｭｰﾙは一日の中で開始時分～終了時分といった単位で\r\nﾒｯｾ"
           "ｰｼﾞのｽｹｼﾞｭｰﾘﾝｸﾞを行う場合に使用します";
    QTest::newRow("without Shift nothing") << "0"
                                           << "Command2" << Qt::KeyboardModifiers() << ""
                                           << "";
    // Shift has to be the only modifier held; a check for Shift being among the keys would let
    // this row through.
    QTest::newRow("Shift and Ctrl nothing")
        << "0"
        << "Command2" << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << ""
        << "";
    QTest::newRow("registration reading") << "5"
                                          << "Text1" << shift << "ﾒｯｾｰｼﾞ名読み"
                                          << "ﾒｯｾｰｼﾞの読みを入力します\r\n並べ替えを行うためにひら"
                                             "がな又はｶﾀｶﾅ又はｱﾙﾌｧﾍﾞｯﾄで入力して下さい";
    QTest::newRow("registration back") << "5"
                                       << "Command2" << shift << "戻るﾎﾞﾀﾝ"
                                       << "何もしないで前画面に戻ります";
    // The element is the screen's own object name, which the test resolves to the screen itself
    // and not to a control on it.
    QTest::newRow("registration screen") << "5"
                                         << "Vlq5Form" << shift << "ﾒｯｾｰｼﾞ登録画面"
                                         << "ﾒｯｾｰｼﾞを新規で登録又は削除します";
}

// Right-clicks one element with the given keys and reads the box from the scripted dialogs, so no
// real window has to be answered.
void tst_Frame::helpBoxes()
{
    QFETCH(QString, screen);
    QFETCH(QString, element);
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(QString, title);
    QFETCH(QString, text);
    FrameFixture f;
    ChildScreen *s = f.open();
    if (screen == u"5") {
        VLQ_0()->Command5_Click();
        f.settle();
        s = VLQ_5();
    }
    // The screen and its panel are not found through control(), so they are picked out by name
    // first.
    QWidget *w = element == s->objectName() ? s
                 : element == u"Picture1"   ? s->Picture1()
                                            : s->control<QWidget>(element);
    QVERIFY(w);
    // Lists and grids are covered by their viewport, which is what the user's mouse really hits.
    // Clicking the outer widget would miss the path being tested.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) w = area->viewport();
    // Forgets boxes shown while the screens were opening, so the count of one below belongs to the
    // right click.
    f.sb.dialogs.clear();
    QTest::mouseClick(w, Qt::RightButton, keys, QPoint(3, 3));
    if (title.isEmpty()) {
        QVERIFY(f.sb.dialogs.shown.isEmpty());
        return;
    }
    QCOMPARE(f.sb.dialogs.shown.size(), 1);
    QCOMPARE(f.sb.dialogs.shown.first().title, title);
    QCOMPARE(f.sb.dialogs.shown.first().text, text);
}

void tst_Frame::selectAllOnFocus_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Tab") << "tab";
    QTest::newRow("mouse click") << "click";
    QTest::newRow("from the program") << "program";
}

// Entering a text box selects its whole content, however focus gets there. The test uses the
// registration dialog, where Text1 and Text2 follow each other in the tab order.
void tst_Frame::selectAllOnFocus()
{
    QFETCH(QString, how);
    FrameFixture f;
    f.open();
    VLQ_0()->Command5_Click();
    f.settle();
    Vlq5Form *s = VLQ_5();
    QVERIFY(s);
    VLQ_F()->show();
    QApplication::setActiveWindow(VLQ_F());
    // hasFocus() is true only in the active window, so without this wait the focus checks below
    // could fail for reasons that have nothing to do with the boxes.
    QVERIFY(QTest::qWaitForWindowActive(VLQ_F()));
    // The text is set while focus is still to go to Text1, so the later move into Text2 is a real
    // change of focus and the selection comes from that.
    s->Text2->setText(QStringLiteral("ﾍﾞﾙｸｲﾝ睡眠"));
    s->Text1->setFocus();
    QVERIFY(s->Text1->hasFocus());
    if (how == u"tab")
        QTest::keyClick(s->Text1, Qt::Key_Tab);
    else if (how == u"click")
        QTest::mouseClick(s->Text2, Qt::LeftButton, {}, QPoint(8, s->Text2->height() / 2));
    else
        focusControl(s, 3); // Text2 is the fourth control
    QVERIFY(s->Text2->hasFocus());
    QCOMPARE(s->Text2->selectedText(), QStringLiteral("ﾍﾞﾙｸｲﾝ睡眠"));
}

namespace {

// The box as the user sees it matches the same box showing its text from the start.
bool showsStart(QLineEdit *box)
{
    // QLineEdit has no public way to ask how far it is scrolled, so the pictures are compared. The
    // twin shares parent, geometry, font and palette, leaving the scroll position as the
    // difference to be found. The box must not have focus, or its cursor and frame could differ
    // too.
    QLineEdit same(box->text(), box->parentWidget());
    same.setGeometry(box->geometry());
    same.setFont(box->font());
    same.setPalette(box->palette());
    // A line edit made with a text has its cursor at the end and would show the end of a long
    // text. Moving it to 0 scrolls the twin to the start.
    same.setCursorPosition(0);
    return box->grab().toImage() == same.grab().toImage();
}

} // namespace

void tst_Frame::textBoxShowsItsStart_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("how");  // filled; tab or click away after the focus; typed
    QTest::addColumn<QString>("text"); // what the box holds then
    QTest::newRow("filled by the screen") << "Text1(0)"
                                          << "filled"
                                          << "こころがやすらぐ";
    QTest::newRow("left with Tab") << "Text1(0)"
                                   << "tab"
                                   << "こころがやすらぐ";
    QTest::newRow("left with a click") << "Text1(0)"
                                       << "click"
                                       << "こころがやすらぐ";
    // The first part is what Text3 already holds when the screen opens and the rest is typed by
    // the test. If the sample data change, this text has to change with them.
    QTest::newRow("typed, then left") << "Text3"
                                      << "typed"
                                      << "ﾍﾞﾙｸｲﾝ_100 and a reading that goes on and on";
}

// A long text must show its beginning whenever the box is not being edited: after the screen fills
// it and after the user leaves it by key or mouse.
void tst_Frame::textBoxShowsItsStart()
{
    QFETCH(QString, box);
    QFETCH(QString, how);
    QFETCH(QString, text);
    FrameFixture f;
    ChildScreen *s = f.openScreen(QStringLiteral("VLQ_1"));
    QVERIFY(s);
    VLQ_F()->show();
    QApplication::setActiveWindow(VLQ_F());
    QVERIFY(QTest::qWaitForWindowActive(VLQ_F()));
    auto *e = s->control<QLineEdit>(box);
    auto *other = s->control<QLineEdit>(QStringLiteral("Text2"));
    QVERIFY(e && other);
    if (how != u"filled") {
        QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
        QTRY_VERIFY(e->hasFocus());
        if (how == u"typed") {
            // Entering a box selects its content, and typing would then replace it. End drops the
            // selection and puts the new words after the old ones.
            QTest::keyClick(e, Qt::Key_End);
            QTest::keyClicks(e, QStringLiteral(" and a reading that goes on and on"));
        }
        // The "typed" row takes the second branch as well and leaves the box with a click.
        if (how == u"tab")
            QTest::keyClick(e, Qt::Key_Tab);
        else
            QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
        QTRY_VERIFY(!e->hasFocus());
    }
    QCOMPARE(e->text(), text);
    // Guards the test against passing for nothing: a text that fits looks the same from either
    // end. A wider box or smaller font is reported here instead of being missed.
    QVERIFY2(QFontMetrics(e->font()).horizontalAdvance(text) > e->contentsRect().width(),
             "the text fits its box: nothing to see");
    QVERIFY(showsStart(e));
}

// Pairs are written control=label, the part before the sign being the box. An empty list still
// runs the checks of names and descriptions for that screen.
void tst_Frame::accessibleNames_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("labels"); // control=label, as the screen shows them side by side
    QTest::newRow("message settings") << "VLQ_0" << QStringList{};
    QTest::newRow("component message")
        << "VLQ_1" << QStringList{"Text3=Label5", "Text2=Label2",   "Text6=Label6",
                                  "Text7=Label8", "Text4=Label3",   "Text5=Label7",
                                  "Text9=Label9", "Text10=Label11", "Text8=Label10"};
    QTest::newRow("file choice") << "VLQ_2(picture)" << QStringList{"Drive1=Label1(0)"};
    // Label2(1) names both time fields at once; their own names are the words it shows.
    QTest::newRow("schedule") << "VLQ_3" << QStringList{};
    QTest::newRow("picture size") << "VLQ_4" << QStringList{};
    QTest::newRow("message registration")
        << "VLQ_5" << QStringList{"Text1=Label1(0)", "Text2=Label1(1)"};
}

// Works in two passes: the first checks that what a screen reader hears is present, distinct and
// agrees with the help, and the second that the boxes are tied to the labels beside them.
void tst_Frame::accessibleNames()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, labels);
    FrameFixture f;
    ChildScreen *s = f.openScreen(screen);
    QVERIFY(s);
    QList<QWidget *> controls = controlList(s);
    // The panel and the drive box are not part of the control list, so they are added by hand to
    // be checked like the others.
    if (s->Picture1()) controls << s->Picture1();
    if (QWidget *drive = s->findChild<QWidget *>(QStringLiteral("Drive1"))) controls << drive;
    QHash<QString, QString> seen; // name -> the control that has it
    for (QWidget *w : controls) {
        const QString element = w->objectName();
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        const QString name = a->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(element + u" has no name"_qs));
        // Only a label and the box it names may share a name.
        QWidget *before = s->findChild<QWidget *>(seen.value(name));
        // Inside the loop this name hides the list of pairs fetched above, which is used again
        // after the loop. A label names its box by having it as its buddy.
        const auto labels = [](QWidget *l, QWidget *box) {
            return qobject_cast<QLabel *>(l) && qobject_cast<QLabel *>(l)->buddy() == box;
        };
        // The widget found as "before" means something only if the name is already taken, which is
        // why contains() is asked first. The pair is tried both ways round, as the label may come
        // before or after its box in the table.
        QVERIFY2(!seen.contains(name) || labels(before, w) || labels(w, before),
                 qPrintable(u"%1 and %2 are both \"%3\""_qs.arg(seen.value(name), element, name)));
        seen.insert(name, element);
        // The help names the element and explains it; a caption the user sees is read too.
        if (const HelpEntry *h = s->helpFor(element)) {
            // The accessible description joins the help lines with a plain line feed, while the
            // help box shown to the user has \r\n between them.
            QCOMPARE(a->text(QAccessible::Description), h->lines.join(u'\n'));
            const QString shown =
                qobject_cast<QAbstractButton *>(w) ? qobject_cast<QAbstractButton *>(w)->text()
                : qobject_cast<QLabel *>(w)        ? qobject_cast<QLabel *>(w)->text()
                : qobject_cast<QGroupBox *>(w)     ? qobject_cast<QGroupBox *>(w)->title()
                                                   : QString();
            // A control with a caption must be announced with the words on the screen, so 開始 has
            // to occur in the name of that button. Without a caption, as for a list or text box,
            // the title of its help is expected. The name may say more than that.
            QVERIFY2(name.contains(shown.isEmpty() ? h->title : shown),
                     qPrintable(element + u": "_qs + name));
        }
    }
    for (const QString &pair : labels) {
        const QStringList p = pair.split(u'=');
        QWidget *w = s->findChild<QWidget *>(p.at(0));
        QVERIFY(w);
        // Asks Qt for the objects that label this widget, a relation it derives from the buddy of
        // a QLabel. There can be several, so the expected one only has to be among them.
        const auto rel = QAccessible::queryAccessibleInterface(w)->relations(QAccessible::Label);
        QStringList by;
        for (const auto &[other, kind] : rel)
            by << other->object()->objectName();
        QVERIFY2(by.contains(p.at(1)), qPrintable(pair + u": labelled by "_qs + by.join(u", ")));
        // The label still shows its text as designed.
        auto *label = s->control<QLabel>(p.at(1));
        QVERIFY(label && !label->text().isEmpty());
        // Tying a label to a box must not change how the label itself is read: its name stays
        // equal to its visible text.
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name),
                 label->text());
    }
}

// The stored values are texts and may carry blanks. A left or top edge off the screen becomes 0
// without touching the size: 20000 lies beyond the height of 15360, and -15 is below 0. An empty
// MES gives a STEP_TIME of 0.
void tst_Frame::framePlace_data()
{
    QTest::addColumn<QStringList>("stored");  // S_LEFT, S_TOP, WIDTH, HEIGHT, MES
    QTest::addColumn<QList<double>>("place"); // left, top, width, height, STEP_TIME
    QTest::newRow("as stored") << QStringList{"300", "450", "9840", "7350", ""}
                               << QList<double>{300, 450, 9840, 7350, 0};
    QTest::newRow("padded texts") << QStringList{"  300 ", " 450", "9840  ", " 7350 ", " 2500 "}
                                  << QList<double>{300, 450, 9840, 7350, 2500};
    QTest::newRow("left negative")
        << QStringList{"-15", "450", "9840", "7350", ""} << QList<double>{0, 450, 9840, 7350, 0};
    QTest::newRow("top beyond the screen")
        << QStringList{"300", "20000", "9840", "7350", ""} << QList<double>{300, 0, 9840, 7350, 0};
    QTest::newRow("both off, size kept")
        << QStringList{"99999", "-1", "12000", "9000", ""} << QList<double>{0, 0, 12000, 9000, 0};
}

void tst_Frame::framePlace()
{
    QFETCH(QStringList, stored);
    QFETCH(QList<double>, place);
    FrameFixture f;
    // The place is read straight from the stored row and no frame is opened, so window manager and
    // screen size have no part in the result.
    f.exec({QStringLiteral("UPDATE 設定2 SET S_LEFT = '%1', S_TOP = '%2', WIDTH = '%3', HEIGHT = "
                           "'%4', MES = '%5'")
                .arg(stored.at(0), stored.at(1), stored.at(2), stored.at(3), stored.at(4))});
    const auto got = loadFramePlace(19200, 15360); // a screen of 1280 × 1024 pixels
    QVERIFY(got);
    // STEP_TIME is not part of the returned place but is set in the shared state by the same call,
    // so it is compared along with it. Values are corrected silently: no dialog may appear.
    QCOMPARE((QList<double>{got->left, got->top, got->width, got->height, G.STEP_TIME}), place);
    QVERIFY(f.sb.dialogs.shown.isEmpty());
}

void tst_Frame::frameSizeStaysUsable_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("negative") << "-4000"
                              << "-1";
    QTest::newRow("far larger than the screen") << "9999999"
                                                << "9999999";
}

// Whatever the row holds, the frame must open at a size the user can work with: at least 320 x 240
// pixels inside and, with title bar and edges, no larger than the free part of the screen.
void tst_Frame::frameSizeStaysUsable()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    FrameFixture f;
    f.exec({QStringLiteral("UPDATE 設定2 SET WIDTH = '%1', HEIGHT = '%2'").arg(width, height)});
    f.open();
    MDIForm1 *frame = VLQ_F();
    const QSize room = frame->screen()->availableGeometry().size();
    QVERIFY(frame->width() >= 320 && frame->height() >= 240);
    QVERIFY(frame->frameGeometry().width() <= room.width());
    QVERIFY(frame->frameGeometry().height() <= room.height());
    // What is saved is what was shown.
    const QSize shown = frame->frameGeometry().size();
    frame->close();
    f.settle();
    // The row is rewritten in twips from the outer size, so an unusable value is replaced at the
    // first close and does not return at the next start.
    QCOMPARE(f.rows(QStringLiteral("SELECT WIDTH, HEIGHT FROM 設定2")),
             (QList<QStringList>{{QString::number(Twips::fromPx(shown.width())),
                                  QString::number(Twips::fromPx(shown.height()))}}));
}

// A missing settings table is not fatal, unlike a missing row: the user is told once, the table is
// made with default values and the frame opens as usual.
void tst_Frame::frameRecreatesMissingSettings()
{
    FrameFixture f;
    f.exec({QStringLiteral("DROP TABLE 設定2")});
    f.open();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{"設定2がありません､新規作成します"});
    QCOMPARE(
        f.rows(QStringLiteral("SELECT S_LEFT, S_TOP, WIDTH, HEIGHT, SCHEDULE, MES FROM 設定2")),
        (QList<QStringList>{{"0", "0", "9840", "7350", "0", ""}}));
    QVERIFY(VLQ_0());
    QCOMPARE(f.sb.endCount, 0);
}

void tst_Frame::frameLoadFatal_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("text");
    QTest::newRow("database gone") << "file"
                                   << "Velquin.MDBがありません";
    QTest::newRow("settings row gone") << "DELETE FROM 設定2"
                                       << "設定2ﾚｺｰﾄﾞがないため処理を続行できません";
}

// Damage is either the word "file" or an SQL statement to run. The frame is shown directly, since
// no screen will come that could be waited for. Expected are one message, one request to end with
// code 1, and neither frame nor screen left.
void tst_Frame::frameLoadFatal()
{
    QFETCH(QString, damage);
    QFETCH(QString, text);
    FrameFixture f;
    if (damage == u"file")
        QVERIFY(QFile::remove(f.sb.path(test::kDb)));
    else
        f.exec({damage});
    showMDIForm1();
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(), QStringList{text});
    QCOMPARE(f.sb.endCount, 1);
    QCOMPARE(f.sb.lastExitCode, 1);
    QVERIFY(!VLQ_F());
    QVERIFY(!VLQ_0());
}

void tst_Frame::frameCloseFailureKeepsAll()
{
    FrameFixture f;
    f.open();
    // 設定2 is written after 設定: its failure must take the first write back too.
    f.exec({QStringLiteral(
        "CREATE TRIGGER fail BEFORE UPDATE ON 設定2 BEGIN SELECT RAISE(ABORT, 'disk full'); END")});
    // Taken after the trigger is created, as that itself changes the file. From here on the bytes
    // must stay the same.
    const QByteArray before = test::fileBytes(f.sb.path(test::kDb));
    // Gives the first write a new value. Were 設定 written back as it was, an unchanged file would
    // prove nothing about taking the write back.
    G.SCHEDULE_MODE = 1;
    f.sb.dialogs.answers << Answer::Cancel; // stay, rather than leave without saving
    VLQ_F()->close();
    f.settle();
    QCOMPARE(f.sb.dialogs.texts().size(), 1);
    // The opening words are the program's own and are compared exactly. The detail after them
    // comes from the database layer, so only the trigger's text is looked for.
    QVERIFY(f.sb.dialogs.texts().first().startsWith(
        QStringLiteral("設定を保存できませんでした\r\n詳細: ")));
    QVERIFY(f.sb.dialogs.texts().first().contains(u"disk full"));
    // Comparing the whole file also finds a change left in a table this test does not name.
    QCOMPARE(test::fileBytes(f.sb.path(test::kDb)), before);
    QVERIFY(VLQ_F() && VLQ_F()->isVisible());
    QVERIFY(VLQ_0());
    QVERIFY(!VLQ_M());
}

void tst_Frame::frameCaptionAndOneScreen()
{
    FrameFixture f;
    f.open();
    // Caption() is the frame's own title and stays without the bracketed part, which is added for
    // the screen filling the frame.
    QCOMPARE(VLQ_F()->Caption(), QStringLiteral("Velquin V980628"));
    QCOMPARE(VLQ_F()->windowTitle(), QStringLiteral("Velquin V980628 - [ﾒｯｾｰｼﾞ設定]"));
    QCOMPARE(VLQ_F()->screens().size(), 1);
    QCOMPARE(VLQ_0()->windowTitle(), QStringLiteral("ﾒｯｾｰｼﾞ設定"));
}

void tst_Frame::frameTitleNamesTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("caption"); // in the frame's title
    QTest::addColumn<QString>("back");    // the button that leaves; empty: none
    QTest::addColumn<QString>("after");   // the caption then
    QTest::newRow("message settings") << "VLQ_0"
                                      << "ﾒｯｾｰｼﾞ設定"
                                      << ""
                                      << "";
    QTest::newRow("component message") << "VLQ_1"
                                       << "構成ﾒｯｾｰｼﾞ登録"
                                       << "Command4"
                                       << "ﾒｯｾｰｼﾞ設定";
    QTest::newRow("choice of a sound") << "VLQ_2"
                                       << "音選択"
                                       << "Command1(1)"
                                       << "構成ﾒｯｾｰｼﾞ登録";
    QTest::newRow("choice of a picture") << "VLQ_2(picture)"
                                         << "絵選択"
                                         << "Command1(1)"
                                         << "構成ﾒｯｾｰｼﾞ登録";
    QTest::newRow("schedule") << "VLQ_3"
                              << "ｽｹｼﾞｭｰﾙ登録"
                              << "Command1"
                              << "ﾒｯｾｰｼﾞ設定";
    // The size window opens in normal state with a title bar of its own, over the
    // component message screen that still fills the frame.
    QTest::newRow("picture size") << "VLQ_4"
                                  << "構成ﾒｯｾｰｼﾞ登録"
                                  << ""
                                  << "";
    QTest::newRow("message registration") << "VLQ_5"
                                          << "ﾒｯｾｰｼﾞ登録"
                                          << "Command2"
                                          << "ﾒｯｾｰｼﾞ設定";
}

// The title must follow the screen in both directions, on entering and on going back. The two
// VLQ_2 rows are the same screen opened for a sound and for a picture, told apart by caption.
void tst_Frame::frameTitleNamesTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(QString, caption);
    QFETCH(QString, back);
    QFETCH(QString, after);
    FrameFixture f;
    ChildScreen *s = f.openScreen(screen);
    QVERIFY(s);
    const QString head = QStringLiteral("Velquin V980628");
    QCOMPARE(VLQ_F()->windowTitle(), head + QStringLiteral(" - [") + caption + u']');
    QCOMPARE(VLQ_F()->Caption(), head);
    if (back.isEmpty()) return;
    auto *button = s->control<QPushButton>(back);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    f.settle();
    // Waits for the title, since it changes through events after the old screen has gone. The
    // clicked button may be gone with that screen and is not touched again.
    QTRY_COMPARE(VLQ_F()->windowTitle(), head + QStringLiteral(" - [") + after + u']');
}

void tst_Frame::frameCloseKeptOpen_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("fromRegistration");
    QTest::newRow("no message chosen") << "" << false;
    QTest::newRow("message without steps") << "ない" << false;
    QTest::newRow("no message, registration open") << "" << true;
}

// Closing is refused while the chosen message has no steps to show. The frame must then be usable
// again, with the message selection as its one screen, even if the registration dialog was open.
void tst_Frame::frameCloseKeptOpen()
{
    QFETCH(QString, message);
    QFETCH(bool, fromRegistration);
    FrameFixture f;
    f.open();
    if (fromRegistration) {
        VLQ_0()->Command5_Click();
        f.settle();
        QVERIFY(VLQ_5());
    }
    // Set once the screens are up, so that closing meets exactly this value in the shared state.
    G.CUR_MES = message;
    const QByteArray before = test::fileBytes(f.sb.path(test::kDb));
    f.sb.dialogs.clear();
    VLQ_F()->close();
    f.settle();
    QCOMPARE(f.sb.dialogs.texts(),
             QStringList{QStringLiteral("ﾒｯｾｰｼﾞ<%1>がありません").arg(message)});
    QVERIFY(VLQ_F() && VLQ_F()->isVisible());
    QVERIFY(VLQ_0());
    QVERIFY(!VLQ_5());
    QCOMPARE(VLQ_F()->screens().size(), 1);
    QVERIFY(!VLQ_M());
    // The refusal must come before anything is saved, so the database is the same byte for byte.
    QCOMPARE(test::fileBytes(f.sb.path(test::kDb)), before);
}

// 開始 closes the frame, saves both settings tables and starts the display. The choice, the check
// box and the place are therefore all set before that click.
void tst_Frame::frameCloseSaves()
{
    FrameFixture f;
    Form9_0 *s = f.open();
    FrameFixture::chooseMessage(s, QStringLiteral("睡眠薬"));
    s->Check1->click();
    // Twips, chosen as multiples of 15: 600, 900, 9000 and 7200 are 40, 60, 600 and 480 pixels, so
    // the way through whole pixels and back loses nothing.
    VLQ_F()->setOuterGeometry({600, 900, 9000, 7200});
    s->Command2_Click(); // 開始
    f.settle();
    QVERIFY(!VLQ_F());
    QCOMPARE(f.rows(QStringLiteral("SELECT SCHEDULE, MES FROM 設定")),
             (QList<QStringList>{{"1", "睡眠薬"}}));
    QCOMPARE(f.rows(QStringLiteral("SELECT S_LEFT, S_TOP, WIDTH, HEIGHT FROM 設定2")),
             (QList<QStringList>{{"600", "900", "9000", "7200"}}));
    QVERIFY(VLQ_M());
}

void tst_Frame::navigation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::newRow("component message maintenance") << "Command3"
                                                   << "構成ﾒｯｾｰｼﾞ登録";
    QTest::newRow("message maintenance") << "Command5"
                                         << "ﾒｯｾｰｼﾞ登録";
    QTest::newRow("scheduling") << "Command4"
                                << "ｽｹｼﾞｭｰﾙ登録";
}

void tst_Frame::navigation()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    FrameFixture f;
    // Must come before open(), as the screen decides while it opens whether the button is enabled,
    // and a click on a disabled button does nothing.
    G.SCHEDULE_MODE = 1; // the scheduling button is available
    Form9_0 *s = f.open();
    s->control<QPushButton>(button)->click();
    f.settle();
    // The new screen takes the place of the old one: VLQ_0 is no longer open, one screen remains,
    // and it fills the frame.
    QVERIFY(!VLQ_0());
    const QList<ChildScreen *> open = VLQ_F()->screens();
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first()->windowTitle(), caption);
    QVERIFY(qobject_cast<QMdiSubWindow *>(open.first()->parentWidget())->isMaximized());
}

void tst_Frame::roundTripMakesNoWindow()
{
    // 設定, every screen and back, 開始: the windows of the first round are the
    // windows of every later one.
    FrameFixture f;
    f.sb.copySampleMedia();
    G.SCHEDULE_MODE = 1; // the scheduling button is available
    showVLQ_M();
    // Guarded pointers turn null when their window is deleted, so a new window that happens to get
    // the same address is still recognised as another one.
    QMap<QString, QPointer<QWidget>> first;
    // False when the window is missing, or another than in the first round.
    const auto same = [&first](const QString &name, QWidget *w) {
        // A missing window has to be turned away first. Otherwise null could be recorded and would
        // then match at every later round.
        if (!w) return false;
        if (!first.contains(name)) first.insert(name, w);
        return first.value(name) == w;
    };
    qsizetype widgets = 0;
    qint64 icon = 0;
    // The first round records the windows, the other two are compared with it.
    for (int round = 0; round < 3; ++round) {
        QVERIFY2(same(u"VLQ_M"_qs, VLQ_M()), "VLQ_M");
        QTest::mouseClick(VLQ_M()->Command2Widget(), Qt::LeftButton);
        f.settle();
        QVERIFY2(same(u"MDIForm1"_qs, VLQ_F()), "MDIForm1");
        // Its child windows share one icon: Qt's pixmap cache keeps a key for each
        // icon it ever drew, so a new one per visit would grow it for good.
        const qint64 shown = VLQ_0()->parentWidget()->windowIcon().cacheKey();
        if (round == 0) icon = shown;
        QCOMPARE(shown, icon);
        // Left maximised by the user, the frame comes back as a new one would.
        QVERIFY(!VLQ_F()->isMaximized());
        // Done after the check above, so at the next round that check shows whether the state was
        // reset.
        VLQ_F()->showMaximized();
        QVERIFY2(same(u"VLQ_0"_qs, VLQ_0()), "VLQ_0");
        FrameFixture::choosePart(VLQ_0(), u"Velquin_100"_qs);
        click(in(VLQ_0(), u"Command3"_qs));
        QVERIFY2(same(u"VLQ_1"_qs, VLQ_1()), "VLQ_1");
        doubleClick(in(VLQ_1(), u"Text9"_qs));
        QVERIFY2(same(u"VLQ_2"_qs, VLQ_2()), "VLQ_2");
        click(in(VLQ_2(), u"Command1(1)"_qs));
        // A click toggles, and a later round may find the box already ticked, so it is clicked
        // only when needed. The same holds for Check1 of VLQ_0 further down.
        if (auto *tick = in<QCheckBox>(VLQ_1(), u"Check1(3)"_qs); !tick->isChecked()) click(tick);
        doubleClick(in(VLQ_1(), u"Text1(3)"_qs));
        // Now opened from Text1(3) instead of Text9, and it must still be the one window from
        // before.
        QVERIFY2(same(u"VLQ_2"_qs, VLQ_2()), "VLQ_2");
        FrameFixture::clickItem(in<QListWidget>(VLQ_2(), u"File1"_qs), u"Velquin.BMP"_qs);
        click(in(VLQ_2(), u"Command1(0)"_qs));
        QVERIFY2(same(u"VLQ_4"_qs, VLQ_4()), "VLQ_4");
        click(in(VLQ_4(), u"Command1"_qs));
        click(in(VLQ_1(), u"Command4"_qs));
        if (auto *on = in<QCheckBox>(VLQ_0(), u"Check1"_qs); !on->isChecked()) click(on);
        click(in(VLQ_0(), u"Command4"_qs));
        QVERIFY2(same(u"VLQ_3"_qs, VLQ_3()), "VLQ_3");
        click(in(VLQ_3(), u"Command1"_qs));
        click(in(VLQ_0(), u"Command5"_qs));
        QVERIFY2(same(u"VLQ_5"_qs, VLQ_5()), "VLQ_5");
        click(in(VLQ_5(), u"Command2"_qs));
        click(in(VLQ_0(), u"Command2"_qs)); // 開始
        // The accessor is null once the frame is closed, though the object has to live on for the
        // comparison in the next round.
        QVERIFY(!VLQ_F());
        QVERIFY(VLQ_M() && VLQ_M()->isVisible());
        // allWidgets() counts hidden ones too. The number is taken at the end of the first round,
        // when all windows on the route have been made, so any later growth is a widget made per
        // visit.
        if (round == 0)
            widgets = QApplication::allWidgets().size();
        else
            QCOMPARE(QApplication::allWidgets().size(), widgets);
    }
    QCOMPARE(f.sb.dialogs.texts(), QStringList{});
}

void tst_Frame::roundTripTellsFocusOnce_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("frame, on 設定") << u"MDIForm1"_qs;
    QTest::newRow("display, on 開始") << u"VLQ_M"_qs;
}

// Counts changes of the focus object at each showing over four rounds. The row chooses which half
// of the round is counted, the way to the frame or the way back to the display.
void tst_Frame::roundTripTellsFocusOnce()
{
    // A window shown again tells the program of its focus as often at every visit
    // (input methods and screen readers follow these changes); a link
    // left from an earlier showing would tell it once more at every visit.
    QFETCH(QString, window);
    FrameFixture f;
    showVLQ_M();
    f.settle();
    QSignalSpy told(qApp, &QGuiApplication::focusObjectChanged);
    QList<qsizetype> counts;
    for (int round = 0; round < 4; ++round) {
        QVERIFY(VLQ_M());
        told.clear();
        QTest::mouseClick(VLQ_M()->Command2Widget(), Qt::LeftButton); // 設定
        f.settle();
        // Focus changes may arrive until the window is active, so the count is read after that and
        // not straight after the click.
        QTRY_VERIFY(VLQ_F() && VLQ_F()->isActiveWindow());
        if (window == u"MDIForm1") counts << told.size();
        told.clear();
        click(in(VLQ_0(), u"Command2"_qs)); // 開始
        f.settle();
        QTRY_VERIFY(VLQ_M() && VLQ_M()->isActiveWindow());
        if (window == u"VLQ_M") counts << told.size();
    }
    // The first showing of the frame also makes its screen; the later ones are alike.
    QVERIFY(counts.at(1) > 0);
    // Two rounds lie between the compared counts, so one extra link per visit would show as a
    // difference of at least two. The check for more than 0 keeps two silent rounds from passing
    // as equal.
    QCOMPARE(counts.last(), counts.at(1));
}

void tst_Frame::screenShownAgainStartsAfresh_data()
{
    QTest::addColumn<QString>("module");
    QTest::newRow("message selection") << u"VLQ_0"_qs;
    QTest::newRow("component message") << u"VLQ_1"_qs;
    QTest::newRow("file choice") << u"VLQ_2"_qs;
    QTest::newRow("schedule") << u"VLQ_3"_qs;
    QTest::newRow("picture size") << u"VLQ_4"_qs;
    QTest::newRow("message registration") << u"VLQ_5"_qs;
}

void tst_Frame::screenShownAgainStartsAfresh()
{
    // A screen the user has used, left and come back to shows what a screen made
    // anew shows on the same way back: nothing of the user's visit stays.
    QFETCH(QString, module);
    FrameFixture f;
    // VLQ_2 has to be opened for a sound, because comeBack() returns to it through Text9 and both
    // snapshots must show the same use of it.
    QVERIFY(f.openScreen(module == u"VLQ_2" ? u"VLQ_2(sound)"_qs : module));
    VLQ_F()->show();
    QApplication::setActiveWindow(VLQ_F());
    QVERIFY(QTest::qWaitForWindowActive(VLQ_F()));
    // Turns null if leaving deletes the screen, so the identity check after coming back fails
    // instead of using a dead pointer.
    QPointer<ChildScreen> used = loadedScreen(module);
    useEverything(used);
    leave(module);
    QVERIFY(!loadedScreen(module));
    comeBack(module);
    // First the screen must really be the same object, otherwise the comparison at the end would
    // be between two new screens and say nothing about leftovers.
    QVERIFY(used && loadedScreen(module) == used);
    const QStringList again = seen(used);

    // The same way once more, to a screen made anew.
    leave(module);
    QVERIFY(!loadedScreen(module));
    // The screen has been left but still exists, so deleting it here forces comeBack() to have a
    // new one made. That one serves as the standard.
    delete used.data();
    comeBack(module);
    ChildScreen *made = loadedScreen(module);
    QVERIFY(made);
    // Both snapshots follow the same clicks from the same neighbouring screen, so a line that
    // differs points to something the reused screen kept from the user's visit.
    QCOMPARE(seen(made), again);
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it has to
// stay, because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_Frame)
#include "tst_frame.moc"
