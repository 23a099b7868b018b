/*
 * Drives the program's own windows for the benchmarks, with dialogs answered from a script and the
 * sound left out. makeDatabase installs the runtime context and creates the data, so it comes
 * before the display or the frame is opened. The screens are then reached through the program's
 * window functions and simulated mouse clicks, with posted events delivered by hand after each
 * step. The widgets handed out by the screen functions belong to the program's windows and must
 * not be used after these close.
 */
#include "BenchSupport.h"

#include "app/Navigator.h"

#include "db/DbCheck.h"
#include "widgets/PictureBox.h"
#include "display/VLQ_M.h"
#include "widgets/ReadOnlyGrid.h"
#include "frame/VLQ_2.h"
#include "frame/VLQ_4.h"
#include "frame/VLQ_F.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/qt/Fonts.h"
#include "platform/Program.h"
#include "platform/qt/QtWavePlayer.h"
#include "screens/VLQ_0.h"
#include "screens/VLQ_1.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace vlq::bench {

namespace {

// A single static object, so the pointer placed in the context stays valid for the whole run and
// dialogTexts() reads the same record.
ScriptedDialogs &scripted()
{
    static ScriptedDialogs d;
    return d;
}

// Deletions posted with deleteLater are delivered by name, since processEvents() alone can leave
// them pending; the remaining events follow.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void clickAt(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
}

} // namespace

bool makeDatabase(const QString &currentMessage)
{
    AppContext context;
    context.dialogs = &scripted();
    context.makeWavePlayer = [] { return std::make_unique<Silent>(); };
    context.endProgram = [](int) {};
    installAppContext(std::move(context));
    scripted().clear();
    scripted().answers << Answer::Ok; // create it
    installFontSubstitutes();
    resetProgramVars();
    resetProgramEnded();
    G.PICTURE_OFFSET_Y = -140; // as the start-up sets it
    if (!DB_CHECK()) return false;
    // Drops the boxes shown by the check itself, so that dialogTexts() starts empty.
    scripted().shown.clear();
    if (!currentMessage.isEmpty()) {
        auto db = Database::open(DB_FILE);
        db->exec(QStringLiteral("UPDATE 設定 SET MES = ?"), {currentMessage});
        G.CUR_MES = currentMessage;
    }
    return true;
}

QStringList dialogTexts()
{
    return scripted().texts();
}

void onItem(std::function<void(bool shown)> observer)
{
    // Changes a copy of the installed context and installs it again, which keeps the dialogs and
    // the sound device as they were. An empty observer switches the reports off.
    AppContext context = appContext();
    context.itemObserver = std::move(observer);
    installAppContext(std::move(context));
}

void startDisplay()
{
    showVLQ_M();
}

void stopDisplay()
{
    // The observer goes first: it may refer to the caller's local variables and must not be called
    // while the window is torn down.
    onItem({});
    destroyVLQ_M();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

MessageScreen openMessageScreen()
{
    showMDIForm1();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MessageScreen s;
    // Without the selection screen the result keeps its null pointers, which the caller has to
    // test for.
    if (Form9_0 *f = VLQ_0()) {
        s.window = VLQ_F();
        s.messages = f->List2;
        s.parts = f->List1;
        s.grid = f->DBGrid1;
    }
    return s;
}

void closeFrame()
{
    destroyWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QListWidget *openPictureChoice()
{
    // The walk through the screens is made only when no frame is open. With a frame already open,
    // the component message screen must be open too, or the result is nullptr.
    if (!VLQ_F()) {
        openMessageScreen();
        Form9_0 *s0 = VLQ_0();
        if (!s0) return nullptr;
        const auto found = s0->List1->findItems(QStringLiteral("Velquin_100"), Qt::MatchExactly);
        if (found.isEmpty()) return nullptr;
        // The click goes to a position in the viewport, so the item has to be scrolled into view
        // before its rectangle is asked for.
        s0->List1->scrollToItem(found.first());
        QTest::mouseClick(s0->List1->viewport(), Qt::LeftButton, {},
                          s0->List1->visualItemRect(found.first()).center());
        clickAt(s0->Command3);
    }
    Form9_2 *s1 = VLQ_1();
    if (!s1) return nullptr;
    auto *tick = s1->control<QCheckBox>(QStringLiteral("Check1(3)"));
    // Clicked only when unticked, as a click on a ticked box would clear it on a second call.
    if (!tick->isChecked()) clickAt(tick);
    auto *field = s1->control<QLineEdit>(QStringLiteral("Text1(3)"));
    QTest::mouseDClick(field, Qt::LeftButton, {}, field->rect().center());
    settle();
    Vlq2Form *s2 = VLQ_2();
    return s2 ? s2->control<QListWidget>(QStringLiteral("File1")) : nullptr;
}

bool sizeWindowShowsPicture()
{
    Vlq4Form *w = VLQ_4();
    return w && w->isVisible() && !w->Picture1Box()->picture().isNull();
}

void closeSizeWindow()
{
    if (Vlq4Form *w = VLQ_4()) w->Command1_Click();
    settle();
}

QTableView *programGrid(const QList<QStringList> &rows, std::function<void(int row)> onRow)
{
    auto *grid = new ReadOnlyGrid;
    grid->setRecords({{QStringLiteral("順番"), 600},
                      {QStringLiteral("ﾒｯｾｰｼﾞ"), 2100},
                      {QStringLiteral("時間"), 700}},
                     rows);
    grid->onRowSelected = std::move(onRow);
    grid->resize(600, 500);
    grid->show();
    return grid;
}

} // namespace vlq::bench
